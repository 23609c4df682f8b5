#include "messages.h"

#include <atomic>

#include "io_error.h"

namespace vornikel::cli {

namespace {
std::atomic<Program> gProgram{Program::kCli};

std::string Diagnostic(const std::string& text) {
    std::string line = DiagnosticPrefix();
    line += text;
    line += '\n';
    return line;
}

void AppendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}
}  // namespace

void SetProgram(Program program) noexcept { gProgram.store(program, std::memory_order_relaxed); }

Program CurrentProgram() noexcept { return gProgram.load(std::memory_order_relaxed); }

std::string DiagnosticPrefix() {
    std::string prefix(ProgramName(CurrentProgram()));
    prefix += ": ";
    return prefix;
}

std::string QuotedName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\v': out += "\\v"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    AppendOctal(out, c);
                } else if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                           static_cast<unsigned char>(name[i + 1]) <= 0x9f) {
                    // U+0080 to U+009F: a terminal may take them for its own commands.
                    AppendOctal(out, c);
                    AppendOctal(out, static_cast<unsigned char>(name[++i]));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string VersionText(Program program) {
    std::string text(ProgramName(program));
    text += " " VORNIKEL_VERSION "\n";
    return text;
}

std::string UsageErrorText(const std::string& error) {
    const Program program = CurrentProgram();
    const std::string name(ProgramName(program));
    return Diagnostic(error) + std::string(UsageLine(program)) + "Meer uitleg: " + name +
           (program == Program::kPdf ? " --pdf --help\n" : " --help\n");
}

std::string NotTextMessage(const std::string& name) { return Diagnostic(QuotedName(name) + " is geen ASCII bestand."); }

std::string ConversionFailedMessage(const std::string& name, const IoError& error, const std::string& document) {
    const std::string& path = error.Path();
    std::string what;
    if (path == name) {
        what = "kan niet worden gelezen";
    } else if (path == document) {
        what = "kan niet worden omgezet naar " + QuotedName(path);
    } else {
        what = "kan niet worden omgezet: " + QuotedName(path);
    }
    return Diagnostic(QuotedName(name) + " " + what + ": " + error.Reason());
}

std::string ConversionFailedMessage(const std::string& name, const std::string& what) {
    return Diagnostic(QuotedName(name) + " kan niet worden omgezet: " + what);
}

std::string CannotReadMessage(const std::string& name, const std::string& reason) {
    return Diagnostic(QuotedName(name) + " kan niet worden gelezen: " + reason);
}

std::string CannotReadDirectoryMessage(const std::string& name, const std::string& reason) {
    return Diagnostic("map " + QuotedName(name) + " kan niet worden gelezen: " + reason);
}

std::string NoMatchingFilesMessage(const std::string& dir, const std::string& mask, bool recursive) {
    return Diagnostic("map " + QuotedName(dir) + (recursive ? " en haar submappen bevatten" : " bevat") +
                      " geen bestanden die passen bij " + QuotedName(mask));
}

std::string OutputFolderFailedMessage(const std::string& name, const std::string& folder, const std::string& what,
                                      const std::string& reason) {
    return Diagnostic(QuotedName(name) + " kan niet worden omgezet: map " + QuotedName(folder) + " " + what + ": " +
                      reason);
}

std::string SameDocumentError(const std::string& first, const std::string& second, const std::string& document) {
    return QuotedName(first) + " en " + QuotedName(second) + " zouden allebei het document " + QuotedName(document) +
           " worden";
}

std::string ProgressText(std::size_t done, std::size_t total) {
    return std::to_string(done) + " van " + std::to_string(total) + " bestanden";
}

std::string LuaLatexNotice(const std::string& document) {
    return DiagnosticPrefix() + QuotedName(document) +
           " bevat tekens die pdflatex niet kan zetten: compileer het met lualatex\n";
}

}  // namespace vornikel::cli
