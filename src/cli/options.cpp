#include "options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sched.h>
#include <string_view>
#include <thread>

#include "look_messages.h"
#include "messages.h"
#include "parser_engine.h"

namespace vornikel::cli {

namespace {

std::optional<unsigned> ParseJobs(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) {
        return std::nullopt;
    }
    return value;
}

// The dialect named after --pascal=, or nothing for a name the option does not know.
std::optional<PascalDialect> ParseDialect(std::string_view name) {
    for (const PascalDialectName& d : kPascalDialects) {
        if (d.name == name) return d.dialect;
    }
    return std::nullopt;
}

// "delphi, objfpc, fpc of tp"
std::string DialectList() {
    std::string list;
    const std::size_t n = std::size(kPascalDialects);
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0) list += k + 1 == n ? " of " : ", ";
        list += kPascalDialects[k].name;
    }
    return list;
}

// "10", "10.5" (or "10,5"): whole or half points from 6 to 72, as half points.
std::optional<int> ParseSize(std::string_view text) {
    int points = 0;
    const char* const end = text.data() + text.size();
    const auto [rest, ec] = std::from_chars(text.data(), end, points);
    if (ec != std::errc() || rest == text.data()) return std::nullopt;
    int half = 0;
    const std::string_view fraction(rest, static_cast<std::size_t>(end - rest));
    if (fraction == ".5" || fraction == ",5") {
        half = 1;
    } else if (!fraction.empty() && fraction != ".0" && fraction != ",0") {
        return std::nullopt;
    }
    const int halfPoints = points * 2 + half;
    if (points > kMostHalfPoints || halfPoints < kLeastHalfPoints || halfPoints > kMostHalfPoints) return std::nullopt;
    return halfPoints;
}

// --font, --size and --style: the document's look. A usage error, or empty.
std::string ParseLookOption(std::string_view name, std::optional<std::string_view> value, Look& look) {
    if (!value) {
        if (name == "--font") return "optie --font verwacht de naam van een lettertype";
        if (name == "--size") return "optie --size verwacht een lettergrootte in punten, bijvoorbeeld 10 of 10.5";
        return "optie --style verwacht een stijl (klassiek, zwartwit of donker) of een themabestand";
    }
    const std::string v(*value);
    if (name == "--font") {
        if (v.empty()) return "optie --font verwacht de naam van een lettertype";
        look.font = v;
    } else if (name == "--size") {
        const auto halfPoints = ParseSize(v);
        if (!halfPoints) return BadSizeText(v);
        look.halfPoints = *halfPoints;
    } else {
        if (v.empty()) return "optie --style verwacht een stijl (klassiek, zwartwit of donker) of een themabestand";
        look.style = v;
    }
    return {};
}

Options Usage(std::string message) {
    Options o;
    o.action = Options::Action::UsageError;
    o.error = std::move(message);
    return o;
}

}  // namespace

Options ParseArguments(int argc, const char* const* argv, bool inputWaiting, Program program) {
    const bool pdf = program == Program::kPdf;
    Options o;
    bool sawRtf = false;
    bool sawHtml = false;
    bool optionsEnded = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is a name (standard input), as in most tools; "--" ends the options so names may
        // start with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.paths.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // Options that take a value accept it attached (--mask=X, -j4) or as the next argument.
        std::string_view name = arg;
        std::optional<std::string_view> attached;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                attached = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2 && (arg.starts_with("-j") || arg.starts_with("-o") || arg.starts_with("-d"))) {
            name = arg.substr(0, 2);
            attached = arg.substr(2);
        }
        const auto value = [&]() -> std::optional<std::string_view> {
            if (attached) return attached;
            if (i + 1 < argc) return std::string_view(argv[++i]);
            return std::nullopt;
        };
        const bool isLook = name == "--font" || name == "--size" || name == "--style";
        const bool takesValue = name == "--mask" || name == "-j" || name == "--jobs" || name == "-o" ||
                                name == "--output" || name == "-d" || name == "--output-dir" || isLook;
        // --pascal takes its dialect attached only: in "--pascal fpc" the fpc is a file.
        const bool takesAttached = takesValue || name == "--pascal";
        if (attached && !takesAttached) return Usage("optie " + QuotedName(name) + " neemt geen waarde");

        if (name == "-h" || name == "--help") {
            o.action = Options::Action::Help;
            return o;
        }
        if (name == "-V" || name == "--version") {
            o.action = Options::Action::Version;
            return o;
        }
        if (pdf && (name == "--rtf" || name == "--html")) {
            return Usage("optie " + std::string(name) + " hoort bij vornikel-cli: vornikel --pdf maakt PDF");
        }
        if (name == "--pdf") {
            if (!pdf) return Usage("PDF maakt vornikel --pdf, niet vornikel-cli");
        } else if (name == "--rtf") {
            sawRtf = true;
        } else if (name == "--html") {
            sawHtml = true;
        } else if (name == "-r" || name == "--recursive") {
            o.recursive = true;
        } else if (name == "-n" || name == "--line-numbers") {
            o.documents.lineNumbers = true;
        } else if (name == "--pascal") {
            o.documents.highlighting = Highlighting::kPascal;
            o.documents.dialect = PascalDialect::kDelphi;
            if (attached) {
                const auto dialect = ParseDialect(*attached);
                if (!dialect) {
                    return Usage("onbekend dialect \"" + std::string(*attached) + "\" bij --pascal (kies " +
                                 DialectList() + ")");
                }
                o.documents.dialect = *dialect;
            }
        } else if (isLook) {
            if (std::string error = ParseLookOption(name, value(), o.documents.look); !error.empty()) {
                return Usage(std::move(error));
            }
        } else if (name == "--stdout") {
            o.output = "-";
            o.outputOption = name;
        } else if (name == "-o" || name == "--output") {
            // Like GNU tools, the last output named counts.
            const auto v = value();
            if (!v || v->empty()) return Usage("optie " + std::string(name) + " verwacht een bestandsnaam");
            o.output = std::string(*v);
            o.outputOption = name;
        } else if (name == "-d" || name == "--output-dir") {
            const auto v = value();
            if (!v || v->empty()) return Usage("optie " + std::string(name) + " verwacht een mapnaam");
            o.outputDir = std::string(*v);
            o.outputDirOption = name;
        } else if (name == "--mask") {
            const auto v = value();
            if (!v) return Usage("optie --mask verwacht patronen, bijvoorbeeld --mask \"*.pas;*.pp\"");
            o.mask = std::string(*v);
        } else if (name == "-j" || name == "--jobs") {
            const auto v = value();
            if (!v) return Usage("optie " + std::string(name) + " verwacht een aantal");
            const auto jobs = ParseJobs(*v);
            if (!jobs) {
                return Usage("ongeldig aantal taken " + QuotedName(*v) + " (1 tot en met " + std::to_string(kMaxJobs) +
                             ")");
            }
            o.jobs = *jobs;
        } else {
            return Usage("onbekende optie " + QuotedName(arg));
        }
    }

    if (sawRtf && sawHtml) return Usage("kies --rtf of --html, niet allebei");
    if (!pdf && !sawRtf && !sawHtml) return Usage("kies het formaat: --rtf of --html");
    if (o.paths.empty()) {
        if (!inputWaiting) return Usage("geef minstens één bestand of map op");
        o.paths.emplace_back("-");
    }
    if (std::count(o.paths.begin(), o.paths.end(), "-") > 1) {
        return Usage("\"-\" (de standaardinvoer) kan maar één keer worden gelezen");
    }
    if (!o.outputDir.empty()) {
        // Each document has one place: a named output, standard output or the folder, not two.
        if (!o.output.empty()) return Usage(o.outputDirOption + " en " + o.outputOption + " gaan niet samen");
        if (std::find(o.paths.begin(), o.paths.end(), "-") != o.paths.end()) {
            return Usage(o.outputDirOption + " werkt niet met de standaardinvoer (-)");
        }
    }
    if (!o.output.empty() && o.paths.size() != 1) return Usage(o.outputOption + " werkt met precies één bestand");
    // A PDF is drawn from the RTF document.
    o.documents.format = sawRtf || pdf ? OutputFormat::kRtf : OutputFormat::kHtml;
    o.suffix = std::string(pdf ? kPdfSuffix : TParserEngine::SuffixFor(o.documents.format));
    return o;
}

unsigned DefaultJobs() {
    // The affinity mask, not the machine's total: under taskset or a container quota fewer cores are ours.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace vornikel::cli
