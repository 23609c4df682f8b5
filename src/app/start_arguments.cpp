/*
 * Turns the program's arguments into a decision and then into files the window can open.
 * ParseCommandLine only sorts the words into options and paths and never touches the disk, while
 * ResolveStartFiles checks each path against the file system. What it cannot use becomes a
 * finished Dutch line in the result instead of an exception, and ReportRefused shows those lines
 * together. The window also runs dropped files through the last two steps, so a change there
 * affects dropping as well.
 */
#include "start_arguments.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#include "file_lister.h"
#include "nldlg32.h"

namespace vornikel::app {

namespace fs = std::filesystem;

namespace {

// Where relative names on the command line are taken from.
std::string CurrentDirectory() {
    // With the error code, a current directory that has been removed gives an empty string instead
    // of an exception.
    std::error_code ec;
    return fs::current_path(ec).string();
}

QString Quoted(const fs::path& path) {
    // decodeName turns the path's raw bytes into Unicode with Qt's file name encoding.
    return QStringLiteral("\"") + QFile::decodeName(path.c_str()) + QStringLiteral("\"");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Turns false at the first "--"; after that every word is a path, so "-- -h" yields the path
    // "-h" and a second "--" is a path too.
    bool options = true;
    for (const std::string& arg : arguments) {
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            // Returns a fresh result, dropping paths and any error gathered so far.
            return {CommandLine::Action::Help, {}, {}};
        } else if (options && (arg == "-V" || arg == "--version")) {
            return {CommandLine::Action::Version, {}, {}};
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // Noted, not returned yet: a later --help still answers.
            if (line.error.empty()) line.error = "onbekende optie \"" + arg + "\"";
        } else {
            // A lone "-" and an empty argument also land here, because an option needs at least
            // two characters.
            line.paths.push_back(arg);
        }
    }
    if (!line.error.empty()) line.action = CommandLine::Action::UsageError;
    return line;
}

std::string HelpText() {
    // The ë is spelled as its two UTF-8 bytes. The "r" after it ends the hex escape; a letter from
    // a to f there would be read as part of it.
    return "Gebruik: vornikel [BESTAND...|MAP]\n"
           "Het venster van Vornikel: kies een map, een filter en bestanden, en zet ze met \"Pas -> RTF\" of\n"
           "\"Pas -> HTML\" om in documenten met syntaxiskleuring naast de bron (NAAM.rtf of NAAM.htm).\n"
           "Zonder argumenten toont het venster de huidige map.\n"
           "\n"
           "  BESTAND...         de map van het eerste bestand tonen, met elk genoemd bestand uit die map\n"
           "                     geselecteerd; het filter wordt het eerste dat ze allemaal toont\n"
           "  MAP                deze map tonen\n"
           "  --pdf [OPTIE]... PAD...\n"
           "                     zonder venster van elke bron PAD het document PAD.pdf maken, met de\n"
           "                     pagina's van Afdrukken... en de opties van vornikel-cli\n"
           "                     (vornikel --pdf --help somt ze op)\n"
           "  -h, --help         deze hulp tonen\n"
           "  -V, --version      de versie tonen\n"
           "  --                 einde van de opties, voor namen die met '-' beginnen\n"
           "\n"
           "Een bestand dat niet bestaat, geen gewoon bestand is of in een andere map staat dan het eerste,\n"
           "wordt na de start in een melding genoemd; de andere bestanden worden geopend.\n"
           "In het venster zet Bestand > Document kopi\xC3\xABren (Ctrl+Shift+C) het getoonde document op het\n"
           "klembord (RTF, HTML en tekst) en drukt Bestand > Afdrukken... (Ctrl+P) het af.\n"
           "Omzetten zonder venster: vornikel-cli, of vornikel --pdf.\n"
           "\n"
           "Afsluitstatus: 0 na het sluiten van het venster; 2 een fout in de opdracht.\n"
           "Met --pdf: 0 alles omgezet, 1 niet alles was tekst, 2 een fout.\n";
}

// Literals are joined by the compiler here, so VORNIKEL_VERSION must be a string literal.
std::string VersionText() { return "vornikel " VORNIKEL_VERSION "\n"; }

std::string UsageErrorText(const std::string& error) {
    return "vornikel: " + error +
           "\nGebruik: vornikel [BESTAND...|MAP]\n"
           "Meer uitleg: vornikel --help\n";
}

StartFiles ResolveStartFiles(const std::vector<std::string>& paths) {
    StartFiles start;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const fs::path path(paths[i]);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        // Only the first path may be a directory; a later one is refused below as not a regular
        // file. Files after it can still be selected if they are in it.
        if (i == 0 && fs::is_directory(status)) {
            start.directory = NormalisedPath(CurrentDirectory(), path);
            continue;
        }
        if (!fs::exists(status)) {
            // Anything but absence (a directory on the way that cannot be searched) says its reason.
            const bool absent = !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
            start.refused.push_back(Quoted(path) + (absent
                                                        ? QStringLiteral(" bestaat niet.")
                                                        : QStringLiteral(": ") + QString::fromLocal8Bit(ec.message())));
            continue;
        }
        if (!fs::is_regular_file(status)) {
            start.refused.push_back(Quoted(path) + QStringLiteral(" is geen gewoon bestand."));
            continue;
        }
        const std::string directory = NormalisedPath(CurrentDirectory(), path.parent_path().string());
        // The first accepted file sets the directory, not the first path: with "missing.pas
        // /a/x.pas" the first is refused and /a is shown.
        if (start.directory.empty()) {
            start.directory = directory;
        } else if (!fs::equivalent(directory, start.directory, ec)) {
            start.refused.push_back(Quoted(path) + QStringLiteral(" staat niet in de map ") + Quoted(start.directory) +
                                    QStringLiteral("."));
            continue;
        }
        // Reached only by regular files in start.directory, so the bare name is enough; a path
        // given twice is listed twice.
        start.names.push_back(path.filename().string());
    }
    return start;
}

void ReportRefused(const StartFiles& files) {
    if (files.refused.empty()) return;
    // The carriage return separates the lines within the dialog's text.
    NlMessageDlg(files.refused.join(QLatin1Char('\r')), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
}

}  // namespace vornikel::app
