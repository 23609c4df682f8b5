/*
 * Builds the whole help as one string and leaves the writing to the caller. HelpText strings
 * together the usage line, an intro chosen by program, the options in table order and the shared
 * rules. Each option that applies to the program goes through AppendOption, which sets the names
 * from Names beside the text from FilledIn. No state is kept, so the result depends on the program
 * argument and the constant texts and table.
 */
#include "help_text.h"

#include "option_table.h"
#include "options.h"

namespace vornikel::cli {

namespace {

// Where the options' help begins; names that reach it stand on a line of their own.
constexpr std::size_t kHelpColumn = 21;

constexpr std::string_view kCliIntro =
    "Zet Pascal-broncode om in documenten met syntaxiskleuring: gereserveerde woorden vet,\n"
    "commentaar blauw en cursief. Het document van NAAM komt naast de bron als NAAM.rtf, NAAM.htm of\n"
    "NAAM.tex, of met -d in een andere map; een bestaand document met die naam wordt vervangen.\n"
    "Met --ansi gaat de bron in kleur naar de terminal.\n";

constexpr std::string_view kPdfIntro =
    "Zet Pascal-broncode om in PDF-documenten met syntaxiskleuring: gereserveerde woorden vet,\n"
    "commentaar blauw en cursief, op pagina's zoals bij afdrukken. Het document van NAAM komt naast\n"
    "de bron als NAAM.pdf, of met -d in een andere map; een bestaand document met die naam wordt\n"
    "vervangen. Er is geen beeldscherm voor nodig.\n";

// The rules both programs follow, below the options.
constexpr std::string_view kRules =
    "Een PAD is een bestand of een map. Bestanden worden omgezet in de opgegeven volgorde, de\n"
    "bestanden van een map op naam (per map eerst de bestanden, dan de submappen). Een bestand dat\n"
    "geen tekst is, wordt gemeld en overgeslagen; bij een lees- of schrijffout worden het bestand en\n"
    "de reden gemeld en gaat het omzetten door met het volgende bestand. Een map zonder bestanden\n"
    "die bij het masker passen, wordt ook gemeld.\n"
    "\n"
    "Het PAD - is de standaardinvoer; het document daarvan gaat naar de standaarduitvoer. Zonder PAD\n"
    "wordt de standaardinvoer gelezen als die een pijp of een bestand is. Een bestand dat echt - heet,\n"
    "is bereikbaar als ./-.\n"
    "\n"
    "Afsluitstatus: 0 alles omgezet; 1 een of meer bestanden overgeslagen omdat ze geen tekst zijn;\n"
    "2 een fout in de opdracht of een lees- of schrijffout.\n";

// "  -o, --output BESTAND", "  --pascal[=DIALECT]"
std::string Names(const OptionSpec& option) {
    std::string names = "  ";
    if (!option.shortName.empty()) {
        names += option.shortName;
        names += ", ";
    }
    names += option.longName;
    // A required value follows after a space. An attached one is shown in brackets with its equals
    // sign, because it may be left out and is not a separate word. Other kinds of option end at
    // the long name.
    if (option.value == OptionValue::kRequired) {
        names += ' ';
        names += option.valueName;
    } else if (option.value == OptionValue::kAttached) {
        names += "[=";
        names += option.valueName;
        names += ']';
    }
    return names;
}

// The option's help with its placeholders filled in for `program`.
std::string FilledIn(std::string_view help, Program program) {
    const bool pdf = program == Program::kPdf;
    const std::pair<std::string_view, std::string_view> fills[] = {
        {"{mask}", kDefaultMask},
        {"{document}", pdf ? "MAP/NAAM.pdf" : "MAP/NAAM.htm (of .rtf, .tex)"},
        {"{paper}", pdf ? "PDF" : "RTF"},
    };
    std::string text(help);
    // Each placeholder is replaced at its first occurrence only, so a help text that names one
    // twice keeps the second as written. Text without placeholders passes through unchanged.
    for (const auto& [placeholder, fill] : fills) {
        if (const auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), fill);
    }
    return text;
}

void AppendOption(std::string& out, const OptionSpec& option, Program program) {
    const std::string names = Names(option);
    out += names;
    // Names of 20 bytes still fit, with one space before the help: "  --pascal[=DIALECT]" is such
    // a case. "  -o, --output BESTAND" has 22, so its help starts on the next line. The test also
    // keeps the subtraction below from wrapping around, as both sides are unsigned. Lengths are
    // bytes, so the columns line up for ASCII names.
    if (option.namesAlone || names.size() >= kHelpColumn) {
        out += '\n';
        out.append(kHelpColumn, ' ');
    } else {
        out.append(kHelpColumn - names.size(), ' ');
    }
    // Placeholders are filled before the indenting, so a line break from either the help or a fill
    // starts its next line at the help column. Help text should not end in a line break, since the
    // closing one is added below.
    for (const char c : FilledIn(option.help, program)) {
        out += c;
        if (c == '\n') out.append(kHelpColumn, ' ');
    }
    out += '\n';
}

}  // namespace

std::string HelpText(Program program) {
    const ShownBy own = program == Program::kPdf ? ShownBy::kPdf : ShownBy::kCli;
    std::string text(UsageLine(program));
    text += program == Program::kPdf ? kPdfIntro : kCliIntro;
    text += '\n';
    for (const OptionSpec& option : OptionTable()) {
        // An option meant for the other program alone is left out here; changing its shownBy in
        // the table is enough to move it.
        if (option.shownBy == ShownBy::kBoth || option.shownBy == own) AppendOption(text, option, program);
    }
    text += '\n';
    text += kRules;
    return text;
}

}  // namespace vornikel::cli
