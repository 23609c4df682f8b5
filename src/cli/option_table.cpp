/*
 * Holds the command line's options as constant data and looks them up by exact name.
 * ParseArguments calls FindOption to turn a word such as --jobs or -j into a row; the row's value
 * kind decides where a value may come from, and its id picks the case in Apply that changes the
 * Options. OptionTable hands out the same rows in order. Nothing here changes at run time, so both
 * functions can be called at any moment, and the pointers and views they return stay valid for the
 * whole run.
 */
#include "option_table.h"

namespace vornikel::cli {

namespace {

// A new option needs an OptionId, a row here and a case in Apply: an id without a case would be
// accepted and do nothing. Fields left out of a row keep the defaults of OptionSpec, so a plain
// switch gives no value kind. Rows with kRequired also fill in expects, because ValueMissing puts
// it after "verwacht" and the sentence would otherwise stop there. Limits and choices in the help,
// such as 6 to 72 points or 16, 256 and truecolor, are plain text: change them together with
// ParseSize, Apply and the tables those read.
constexpr OptionSpec kOptions[] = {
    {.id = OptionId::kRtf,
     .longName = "--rtf",
     .help = "RTF-documenten schrijven (NAAM.rtf)",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kHtml,
     .longName = "--html",
     .help = "HTML-documenten schrijven (NAAM.htm)",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kAnsi,
     .longName = "--ansi",
     .value = OptionValue::kAttached,
     .valueName = "KLEUREN",
     .help = "de bron in kleur voor de terminal naar de standaarduitvoer schrijven (of met\n"
             "-o naar een bestand); van meer bestanden elk na een kopregel met zijn naam.\n"
             "KLEUREN is 16, 256 of truecolor; standaard truecolor als COLORTERM dat\n"
             "noemt, anders 256. Bijvoorbeeld: vornikel-cli --ansi unit.pas | less -R",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kLatex,
     .longName = "--latex",
     .help = "LaTeX-documenten schrijven (NAAM.tex) die pdflatex zet in Latin Modern Mono\n"
             "(vet en cursief) en lualatex in DejaVu Sans Mono; een bron met tekens buiten\n"
             "West-Europees schrift vraagt lualatex, wat eenmaal wordt gemeld. Met --fragment\n"
             "alleen de listing, om met \\input in een eigen document te zetten; --css geeft\n"
             "de definities die dat document in zijn preambule nodig heeft",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kNoWrap,
     .longName = "--no-wrap",
     .help = "LaTeX: lange regels heel laten (in de marge) in plaats van ze aan de rand\n"
             "af te breken met een teken; alleen met --latex",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kFragment,
     .longName = "--fragment",
     .help = "alleen het gekleurde blok schrijven (het element <pre> met zijn inhoud,\n"
             "of de listing van LaTeX), zonder het document eromheen, om in een webpagina,\n"
             "mail of LaTeX-document te zetten; alleen met --html of --latex",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kInlineCss,
     .longName = "--inline-css",
     .help = "elke stijl op zijn element (style=\"...\") in plaats van klassen en een\n"
             "stijlblok; het blok <pre> draagt zelf lettertype, grootte en kleuren;\n"
             "alleen met --html",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kCss,
     .longName = "--css",
     .help = "alleen de stijlregels van de gekozen opmaak (stijl, lettertype, grootte,\n"
             "regelnummers, Pascal-syntaxis) naar de standaarduitvoer schrijven, voor\n"
             "een pagina met fragmenten; zonder PAD, en --html is dan niet nodig. Met\n"
             "--latex de definities voor de preambule van een document met listings",
     .shownBy = ShownBy::kCli},
    {.id = OptionId::kPdf,
     .longName = "--pdf",
     .help = "PDF-documenten schrijven (NAAM.pdf); zonder deze optie opent vornikel\n"
             "zijn venster",
     .shownBy = ShownBy::kPdf},
    {.id = OptionId::kMask,
     .longName = "--mask",
     .value = OptionValue::kRequired,
     .valueName = "PATRONEN",
     .expects = "patronen, bijvoorbeeld --mask \"*.pas;*.pp\"",
     .help = "welke bestanden van een map: patronen gescheiden door ';'\n"
             "(standaard \"{mask}\"); hoofdletters en kleine\n"
             "letters tellen gelijk"},
    {.id = OptionId::kRecursive,
     .longName = "--recursive",
     .shortName = "-r",
     .help = "ook de submappen van een map; koppelingen naar mappen worden niet gevolgd"},
    {.id = OptionId::kOutput,
     .longName = "--output",
     .shortName = "-o",
     .value = OptionValue::kRequired,
     .valueName = "BESTAND",
     .expects = "een bestandsnaam",
     .help = "het document van de enige bron naar BESTAND schrijven in plaats van\n"
             "ernaast; met -o - naar de standaarduitvoer"},
    {.id = OptionId::kStdout, .longName = "--stdout", .help = "hetzelfde als -o -"},
    {.id = OptionId::kOutputDir,
     .longName = "--output-dir",
     .shortName = "-d",
     .value = OptionValue::kRequired,
     .valueName = "MAP",
     .expects = "een mapnaam",
     .help = "de documenten in MAP zetten in plaats van naast de bronnen: dat van een\n"
             "bestand als {document}, die van een map op dezelfde plaats onder\n"
             "MAP als hun bronnen onder die map; ontbrekende mappen worden gemaakt, en MAP\n"
             "wordt zelf nooit doorlopen. Twee bronnen voor hetzelfde document zijn een\n"
             "fout in de opdracht; een bestand dat twee keer is genoemd, wordt één keer\n"
             "omgezet"},
    {.id = OptionId::kLineNumbers,
     .longName = "--line-numbers",
     .shortName = "-n",
     .help = "elke regel laten beginnen met zijn regelnummer (grijs)",
     .namesAlone = true},
    {.id = OptionId::kPascal,
     .longName = "--pascal",
     .value = OptionValue::kAttached,
     .valueName = "DIALECT",
     .help = "de bron lezen zoals Free Pascal hem leest: gereserveerde woorden van het\n"
             "dialect en directieven waar ze als directief staan vet, compilerdirectieven,\n"
             "strings, getallen en asm-blokken elk in een eigen kleur; DIALECT is delphi\n"
             "(standaard), objfpc, fpc of tp, en {$mode ...} in de bron wisselt het.\n"
             "Alleen vast aan de optie: in --pascal fpc is fpc een bestand"},
    {.id = OptionId::kFont,
     .longName = "--font",
     .value = OptionValue::kRequired,
     .valueName = "NAAM",
     .expects = "de naam van een lettertype",
     .help = "het lettertype van de documenten (standaard Courier New); alleen\n"
             "ASCII-tekens, zonder \\ { } ; < > \" '"},
    {.id = OptionId::kSize,
     .longName = "--size",
     .value = OptionValue::kRequired,
     .valueName = "PUNTEN",
     .expects = "een lettergrootte in punten, bijvoorbeeld 10 of 10.5",
     .help = "de lettergrootte in hele of halve punten van 6 tot en met 72, zoals 10\n"
             "of 10.5 (standaard 9)"},
    {.id = OptionId::kStyle,
     .longName = "--style",
     .value = OptionValue::kRequired,
     .valueName = "STIJL|BESTAND",
     .expects = "een stijl (klassiek, zwartwit of donker) of een themabestand",
     .help = "de kleuren: klassiek (standaard), zwartwit (zonder kleur, om af te\n"
             "drukken) of donker (een donkere pagina in HTML), of een kleurthema van\n"
             "Kate (een BESTAND: een pad met '/' of een naam op .theme). {paper} wordt op\n"
             "wit papier gelezen: daar vervalt de paginakleur en wijkt een te lichte\n"
             "tekstkleur voor de klassieke kleur, wat eenmaal wordt gemeld"},
    {.id = OptionId::kJobs,
     .longName = "--jobs",
     .shortName = "-j",
     .value = OptionValue::kRequired,
     .valueName = "N",
     .expects = "een aantal",
     .help = "N bestanden tegelijk omzetten (standaard: het aantal processorkernen);\n"
             "de documenten en meldingen zijn dezelfde als met -j 1"},
    {.id = OptionId::kHelp, .longName = "--help", .shortName = "-h", .help = "deze hulp tonen"},
    {.id = OptionId::kVersion, .longName = "--version", .shortName = "-V", .help = "de versie tonen"},
    {.id = OptionId::kEndOfOptions, .longName = "--", .help = "einde van de opties, voor namen die met '-' beginnen"},
};

}  // namespace

// The span views the static array itself, so nothing is copied and callers need not keep anything
// alive. Moving a row changes the order callers see, but not what FindOption finds, since no two
// rows share a name.
std::span<const OptionSpec> OptionTable() noexcept { return kOptions; }

// Matching is exact and case-sensitive: -V is the version and -v is unknown, and a shortened --out
// does not find --output. The caller cuts off an attached value first. For -j4 ParseArguments
// looks up -j, sees that it requires a value and takes 4. For -nr it finds -n, which takes none,
// so it looks up the whole word -nr and gets null: short options cannot be joined. The shownBy
// field plays no part, so --rtf is found under vornikel --pdf too, and Apply can say which program
// it belongs to.
const OptionSpec* FindOption(std::string_view name) noexcept {
    // The loop variable must stay a reference: the address returned below has to be that of the
    // row in the static array, not of a copy that ends with the iteration.
    for (const OptionSpec& option : kOptions) {
        // Many rows have no short name and hold an empty view there. Without the emptiness test,
        // an empty name would equal the first of these and come back as --rtf.
        if (name == option.longName || (!option.shortName.empty() && name == option.shortName)) return &option;
    }
    // Null is an ordinary answer that callers test before use. ParseArguments then reports --foo
    // as an unknown option, but --foo=1 as an option that takes no value, because it checks for an
    // attached value first.
    return nullptr;
}

}  // namespace vornikel::cli
