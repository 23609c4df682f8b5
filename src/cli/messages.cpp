#include "messages.h"

#include "io_error.h"

namespace vornikel::cli {

namespace {
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }
}  // namespace

std::string HelpText() {
    return "Gebruik: vornikel-cli --rtf|--html [opties] PAD...\n"
           "Zet Pascal-broncode om in documenten met syntaxiskleuring: gereserveerde woorden vet,\n"
           "commentaar blauw en cursief. Het document van NAAM komt naast de bron als NAAM.rtf of NAAM.htm;\n"
           "een bestaand document met die naam wordt vervangen.\n"
           "\n"
           "  --rtf              RTF-documenten schrijven (NAAM.rtf)\n"
           "  --html             HTML-documenten schrijven (NAAM.htm)\n"
           "  --mask PATRONEN    welke bestanden van een map: patronen gescheiden door ';'\n"
           "                     (standaard \"*.pas;*.dpr\"); hoofdletters en kleine letters tellen gelijk\n"
           "  -r, --recursive    ook de submappen van een map; koppelingen naar mappen worden niet gevolgd\n"
           "  -o, --output BESTAND\n"
           "                     het document van de enige bron naar BESTAND schrijven in plaats van\n"
           "                     ernaast; met -o - naar de standaarduitvoer\n"
           "  --stdout           hetzelfde als -o -\n"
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
           "                     Kate (een BESTAND: een pad met '/' of een naam op .theme). RTF wordt op\n"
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
           "de reden gemeld en gaat het omzetten door met het volgende bestand.\n"
           "\n"
           "Het PAD - is de standaardinvoer; het document daarvan gaat naar de standaarduitvoer. Zonder PAD\n"
           "wordt de standaardinvoer gelezen als die een pijp of een bestand is. Een bestand dat echt - heet,\n"
           "is bereikbaar als ./-.\n"
           "\n"
           "Afsluitstatus: 0 alles omgezet; 1 een of meer bestanden overgeslagen omdat ze geen tekst zijn;\n"
           "2 een fout in de opdracht of een lees- of schrijffout.\n";
}

std::string VersionText() { return "vornikel-cli " VORNIKEL_VERSION "\n"; }

std::string UsageErrorText(const std::string& error) {
    return "vornikel-cli: " + error +
           "\nGebruik: vornikel-cli --rtf|--html [opties] PAD...\n"
           "Meer uitleg: vornikel-cli --help\n";
}

std::string NotTextMessage(const std::string& name) { return Quoted(name) + "\nis geen ASCII bestand.\n"; }

std::string ConversionFailedMessage(const std::string& name, const IoError& error, const std::string& document) {
    const std::string& path = error.Path();
    std::string what;
    if (path == name) {
        what = "kan niet worden gelezen";
    } else if (path == document) {
        what = "kan niet worden omgezet naar " + Quoted(path);
    } else {
        what = "kan niet worden omgezet: " + Quoted(path);
    }
    return Quoted(name) + "\n" + what + ": " + error.Reason() + "\n";
}

std::string ConversionFailedMessage(const std::string& name, const std::string& what) {
    return Quoted(name) + "\nkan niet worden omgezet: " + what + "\n";
}

std::string CannotReadMessage(const std::string& name, const std::string& reason) {
    return Quoted(name) + "\nkan niet worden gelezen: " + reason + "\n";
}

std::string CannotReadDirectoryMessage(const std::string& name, const std::string& reason) {
    return Quoted(name) + "\nmap kan niet worden gelezen: " + reason + "\n";
}

std::string ProgressText(std::size_t done, std::size_t total) {
    return std::to_string(done) + " van " + std::to_string(total) + " bestanden";
}

}  // namespace vornikel::cli
