#include "messages.h"

#include <atomic>
#include <string_view>

#include "options.h"

namespace vornikel::cli {

namespace {
std::atomic<Program> gProgram{Program::kCli};

std::string Diagnostic(const std::string& text) {
    std::string line = DiagnosticPrefix();
    line += text;
    line += '\n';
    return line;
}
}  // namespace

void SetProgram(Program program) noexcept { gProgram.store(program, std::memory_order_relaxed); }

Program CurrentProgram() noexcept { return gProgram.load(std::memory_order_relaxed); }

std::string DiagnosticPrefix() {
    std::string prefix(ProgramName(CurrentProgram()));
    prefix += ": ";
    return prefix;
}

namespace {

// The options and rules both programs share, from --mask on. `documents` is what -d's line calls the
// document of a file in MAP; `paper` the format read on white paper.
std::string SharedHelp(std::string_view documents, std::string_view paper) {
    return "  --mask PATRONEN    welke bestanden van een map: patronen gescheiden door ';'\n"
           "                     (standaard \"" +
           std::string(kDefaultMask) +
           "\"); hoofdletters en kleine\n"
           "                     letters tellen gelijk\n"
           "  -r, --recursive    ook de submappen van een map; koppelingen naar mappen worden niet gevolgd\n"
           "  -o, --output BESTAND\n"
           "                     het document van de enige bron naar BESTAND schrijven in plaats van\n"
           "                     ernaast; met -o - naar de standaarduitvoer\n"
           "  --stdout           hetzelfde als -o -\n"
           "  -d, --output-dir MAP\n"
           "                     de documenten in MAP zetten in plaats van naast de bronnen: dat van een\n"
           "                     bestand als " +
           std::string(documents) +
           ", die van een map op dezelfde plaats onder\n"
           "                     MAP als hun bronnen onder die map; ontbrekende mappen worden gemaakt, en MAP\n"
           "                     wordt zelf nooit doorlopen. Twee bronnen voor hetzelfde document zijn een\n"
           "                     fout in de opdracht; een bestand dat twee keer is genoemd, wordt één keer\n"
           "                     omgezet\n"
           "  -n, --line-numbers\n"
           "                     elke regel laten beginnen met zijn regelnummer (grijs)\n"
           "  --pascal[=DIALECT] de bron lezen zoals Free Pascal hem leest: gereserveerde woorden van het\n"
           "                     dialect en directieven waar ze als directief staan vet, compilerdirectieven,\n"
           "                     strings, getallen en asm-blokken elk in een eigen kleur; DIALECT is delphi\n"
           "                     (standaard), objfpc, fpc of tp, en {$mode ...} in de bron wisselt het.\n"
           "                     Alleen vast aan de optie: in --pascal fpc is fpc een bestand\n"
           "  --font NAAM        het lettertype van de documenten (standaard Courier New); alleen\n"
           "                     ASCII-tekens, zonder \\ { } ; < > \" '\n"
           "  --size PUNTEN      de lettergrootte in hele of halve punten van 6 tot en met 72, zoals 10\n"
           "                     of 10.5 (standaard 9)\n"
           "  --style STIJL|BESTAND\n"
           "                     de kleuren: klassiek (standaard), zwartwit (zonder kleur, om af te\n"
           "                     drukken) of donker (een donkere pagina in HTML), of een kleurthema van\n"
           "                     Kate (een BESTAND: een pad met '/' of een naam op .theme). " +
           std::string(paper) +
           " wordt op\n"
           "                     wit papier gelezen: daar vervalt de paginakleur en wijkt een te lichte\n"
           "                     tekstkleur voor de klassieke kleur, wat eenmaal wordt gemeld\n"
           "  -j, --jobs N       N bestanden tegelijk omzetten (standaard: het aantal processorkernen);\n"
           "                     de documenten en meldingen zijn dezelfde als met -j 1\n"
           "  -h, --help         deze hulp tonen\n"
           "  -V, --version      de versie tonen\n"
           "  --                 einde van de opties, voor namen die met '-' beginnen\n"
           "\n"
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
}

constexpr std::string_view kCliUsage = "Gebruik: vornikel-cli --rtf|--html [opties] PAD...\n";
constexpr std::string_view kPdfUsage = "Gebruik: vornikel --pdf [opties] PAD...\n";

}  // namespace

std::string HelpText(Program program) {
    if (program == Program::kPdf) {
        return std::string(kPdfUsage) +
               "Zet Pascal-broncode om in PDF-documenten met syntaxiskleuring: gereserveerde woorden vet,\n"
               "commentaar blauw en cursief, op pagina's zoals bij afdrukken. Het document van NAAM komt naast\n"
               "de bron als NAAM.pdf, of met -d in een andere map; een bestaand document met die naam wordt\n"
               "vervangen. Er is geen beeldscherm voor nodig.\n"
               "\n"
               "  --pdf              PDF-documenten schrijven (NAAM.pdf); zonder deze optie opent vornikel\n"
               "                     zijn venster\n" +
               SharedHelp("MAP/NAAM.pdf", "PDF");
    }
    return std::string(kCliUsage) +
           "Zet Pascal-broncode om in documenten met syntaxiskleuring: gereserveerde woorden vet,\n"
           "commentaar blauw en cursief. Het document van NAAM komt naast de bron als NAAM.rtf of NAAM.htm,\n"
           "of met -d in een andere map; een bestaand document met die naam wordt vervangen.\n"
           "\n"
           "  --rtf              RTF-documenten schrijven (NAAM.rtf)\n"
           "  --html             HTML-documenten schrijven (NAAM.htm)\n"
           "  --fragment         alleen het gekleurde blok schrijven (het element <pre> met zijn inhoud),\n"
           "                     zonder het document eromheen, om in een webpagina of mail te plakken;\n"
           "                     alleen met --html\n"
           "  --inline-css       elke stijl op zijn element (style=\"...\") in plaats van klassen en een\n"
           "                     stijlblok; het blok <pre> draagt zelf lettertype, grootte en kleuren;\n"
           "                     alleen met --html\n"
           "  --css              alleen de stijlregels van de gekozen opmaak (stijl, lettertype, grootte,\n"
           "                     regelnummers, Pascal-syntaxis) naar de standaarduitvoer schrijven, voor\n"
           "                     een pagina met fragmenten; zonder PAD, en --html is dan niet nodig\n" +
           SharedHelp("MAP/NAAM.htm (of .rtf)", "RTF");
}

std::string VersionText(Program program) {
    std::string text(ProgramName(program));
    text += " " VORNIKEL_VERSION "\n";
    return text;
}

std::string UsageErrorText(const std::string& error) {
    const Program program = CurrentProgram();
    const std::string name(ProgramName(program));
    return Diagnostic(error) + std::string(program == Program::kPdf ? kPdfUsage : kCliUsage) + "Meer uitleg: " + name +
           (program == Program::kPdf ? " --pdf --help\n" : " --help\n");
}

std::string NotTextMessage(const std::string& name) { return Diagnostic(texts::NotTextText(texts::kOneLine, name)); }

std::string ConversionFailedMessage(const std::string& name, const IoError& error, const std::string& document) {
    return Diagnostic(texts::ConversionFailedText(texts::kOneLine, name, error, document));
}

std::string ConversionFailedMessage(const std::string& name, const std::string& what) {
    return Diagnostic(texts::ConversionFailedText(texts::kOneLine, name, what));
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
    return Diagnostic(texts::OutputFolderFailedText(texts::kOneLine, name, folder, what, reason));
}

std::string SameDocumentError(const std::string& first, const std::string& second, const std::string& document) {
    return QuotedName(first) + " en " + QuotedName(second) + " zouden allebei het document " + QuotedName(document) +
           " worden";
}

std::string ProgressText(std::size_t done, std::size_t total) {
    return std::to_string(done) + " van " + std::to_string(total) + " bestanden";
}

}  // namespace vornikel::cli
