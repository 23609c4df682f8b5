#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "look_texts.h"
#include "messages.h"
#include "option_table.h"
#include "parser_engine.h"
#include "platform.h"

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

Options Usage(std::string message) {
    Options o;
    o.action = Options::Action::UsageError;
    o.error = std::move(message);
    return o;
}

// What the options said that the rules between them look at once all are read.
struct Seen {
    bool rtf = false;
    bool html = false;
    bool ansi = false;
    bool latex = false;
    bool noWrap = false;
    bool font = false;
    bool css = false;
    bool optionsEnded = false;
};

// The usage error for an option called `name` whose value is missing or empty.
std::string ValueMissing(const OptionSpec& option, std::string_view name) {
    return "optie " + std::string(name) + " verwacht " + std::string(option.expects);
}

// Applies an option the table recognised, called `name` on the command line; `value` is there whenever
// the option requires one. A usage error, or empty.
std::string Apply(const OptionSpec& option, std::string_view name, std::optional<std::string_view> value,
                  Program program, Options& o, Seen& seen) {
    const bool pdf = program == Program::kPdf;
    switch (option.id) {
        case OptionId::kHelp: o.action = Options::Action::Help; break;
        case OptionId::kVersion: o.action = Options::Action::Version; break;
        case OptionId::kEndOfOptions: seen.optionsEnded = true; break;
        case OptionId::kPdf:
            if (!pdf) return "PDF maakt vornikel --pdf, niet vornikel-cli";
            break;
        case OptionId::kRtf:
        case OptionId::kHtml:
            if (pdf) return "optie " + std::string(name) + " hoort bij vornikel-cli: vornikel --pdf maakt PDF";
            seen.rtf |= option.id == OptionId::kRtf;
            seen.html |= option.id == OptionId::kHtml;
            break;
        case OptionId::kAnsi:
            if (pdf) return "optie " + std::string(name) + " hoort bij vornikel-cli: vornikel --pdf maakt PDF";
            seen.ansi = true;
            if (!value) {
                // As terminals announce 24-bit colour (and as other highlighters read it).
                const char* colourTerm = std::getenv("COLORTERM");
                const std::string_view announced = colourTerm != nullptr ? colourTerm : "";
                o.documents.ansiColours =
                    announced == "truecolor" || announced == "24bit" ? AnsiColours::kTrueColour : AnsiColours::k256;
            } else if (*value == "16" || *value == "256" || *value == "truecolor") {
                o.documents.ansiColours = *value == "16"    ? AnsiColours::k16
                                          : *value == "256" ? AnsiColours::k256
                                                            : AnsiColours::kTrueColour;
            } else {
                return "onbekend aantal kleuren \"" + std::string(*value) + "\" bij --ansi (kies 16, 256 of truecolor)";
            }
            break;
        case OptionId::kLatex:
            if (pdf) return "optie " + std::string(name) + " hoort bij vornikel-cli: vornikel --pdf maakt PDF";
            seen.latex = true;
            break;
        case OptionId::kNoWrap:
            seen.noWrap = true;
            o.documents.wrap = false;
            break;
        case OptionId::kRecursive: o.recursive = true; break;
        case OptionId::kLineNumbers: o.documents.lineNumbers = true; break;
        case OptionId::kFragment: o.documents.fragment = true; break;
        case OptionId::kInlineCss: o.documents.inlineCss = true; break;
        case OptionId::kCss: seen.css = true; break;
        case OptionId::kPascal:
            o.documents.highlighting = Highlighting::kPascal;
            o.documents.dialect = PascalDialect::kDelphi;
            if (value) {
                const auto dialect = ParseDialect(*value);
                if (!dialect)
                    return "onbekend dialect \"" + std::string(*value) + "\" bij --pascal (kies " + DialectList() + ")";
                o.documents.dialect = *dialect;
            }
            break;
        case OptionId::kFont:
            if (value->empty()) return ValueMissing(option, name);
            o.documents.look.font = *value;
            seen.font = true;
            break;
        case OptionId::kSize: {
            const auto halfPoints = ParseSize(*value);
            if (!halfPoints) return texts::BadSizeText(std::string(*value));
            o.documents.look.halfPoints = *halfPoints;
            break;
        }
        case OptionId::kStyle:
            if (value->empty()) return ValueMissing(option, name);
            o.documents.look.style = *value;
            break;
        case OptionId::kStdout:
        case OptionId::kOutput: {
            // --stdout is -o -. Like GNU tools, the last output named counts.
            const std::string_view output = option.id == OptionId::kStdout ? "-" : *value;
            if (output.empty()) return ValueMissing(option, name);
            o.output = output;
            o.outputOption = name;
            break;
        }
        case OptionId::kOutputDir:
            if (value->empty()) return ValueMissing(option, name);
            o.outputDir = *value;
            o.outputDirOption = name;
            break;
        case OptionId::kMask: o.mask = *value; break;
        case OptionId::kJobs: {
            const auto jobs = ParseJobs(*value);
            if (!jobs) {
                return "ongeldig aantal taken " + QuotedName(*value) + " (1 tot en met " + std::to_string(kMaxJobs) +
                       ")";
            }
            o.jobs = *jobs;
            break;
        }
    }
    return {};
}

}  // namespace

Options ParseArguments(int argc, const char* const* argv, bool inputWaiting, Program program) {
    const bool pdf = program == Program::kPdf;
    Options o;
    Seen seen;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is a name (standard input), as in most tools; "--" ends the options so names may
        // start with a dash.
        if (seen.optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.paths.emplace_back(arg);
            continue;
        }

        // Options that take a value accept it attached (--mask=X, -j4) or as the next argument.
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            if (const OptionSpec* shortOption = FindOption(arg.substr(0, 2));
                shortOption && shortOption->value == OptionValue::kRequired) {
                name = arg.substr(0, 2);
                value = arg.substr(2);
            }
        }
        const OptionSpec* const option = FindOption(name);
        if (value && (!option || option->value == OptionValue::kNone)) {
            return Usage("optie " + QuotedName(name) + " neemt geen waarde");
        }
        if (!option) return Usage("onbekende optie " + QuotedName(arg));
        if (option->value == OptionValue::kRequired && !value) {
            if (i + 1 == argc) return Usage(ValueMissing(*option, name));
            value = argv[++i];
        }
        if (std::string error = Apply(*option, name, value, program, o, seen); !error.empty()) {
            return Usage(std::move(error));
        }
        // Help and the version need nothing more: the rest of the line goes unread.
        if (o.action != Options::Action::Convert) return o;
    }

    if (int{seen.rtf} + int{seen.html} + int{seen.ansi} + int{seen.latex} > 1)
        return Usage("kies één formaat: --rtf, --html, --ansi of --latex");
    if (seen.noWrap && !seen.latex) return Usage("--no-wrap werkt alleen met --latex");
    if (seen.latex) {
        // A listing has its fonts (latex_writer.h) and no inline styles.
        if (seen.font) return Usage("--font werkt niet met --latex: LaTeX zet de listing in zijn eigen lettertype");
        if (o.documents.inlineCss) return Usage("--inline-css werkt alleen met --html");
    }
    if (seen.ansi) {
        // The terminal's text has no classes, fragments or style rules, and goes to standard output.
        for (const auto& [given, option] : {std::pair{o.documents.fragment, "--fragment"},
                                            {o.documents.inlineCss, "--inline-css"},
                                            {seen.css, "--css"}}) {
            if (given) return Usage(std::string(option) + " werkt niet met --ansi");
        }
        if (!o.outputDir.empty())
            return Usage(o.outputDirOption + " werkt niet met --ansi: dat schrijft naar de standaarduitvoer of -o");
    }
    if (seen.rtf || pdf) {
        // All three belong to HTML; RTF (and the PDF drawn from it) has no classes or fragments.
        const std::string with =
            pdf ? " hoort bij vornikel-cli --html, niet bij vornikel --pdf" : " werkt alleen met --html";
        if (o.documents.fragment) return Usage("--fragment" + with);
        if (o.documents.inlineCss) return Usage("--inline-css" + with);
        if (seen.css)
            return Usage(pdf ? "--css" + with : "--css geeft de stijlregels van HTML en werkt niet met --rtf");
    }
    if (seen.css) {
        // The rules go to standard output only: a PATH or an output named would be left untouched.
        if (!o.paths.empty()) return Usage("--css neemt geen PAD: het schrijft alleen de stijlregels");
        if (!o.output.empty())
            return Usage("--css schrijft naar de standaarduitvoer en werkt niet met " + o.outputOption);
        if (!o.outputDir.empty()) return Usage("--css werkt niet met " + o.outputDirOption);
        o.documents.format = seen.latex ? OutputFormat::kLatex : OutputFormat::kHtml;
        o.action = Options::Action::Css;
        return o;
    }
    if (!pdf && !seen.rtf && !seen.html && !seen.ansi && !seen.latex)
        return Usage("kies het formaat: --rtf, --html, --ansi of --latex");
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
    o.documents.format = seen.rtf || pdf ? OutputFormat::kRtf
                         : seen.ansi     ? OutputFormat::kAnsi
                         : seen.latex    ? OutputFormat::kLatex
                                         : OutputFormat::kHtml;
    o.suffix = std::string(pdf ? kPdfSuffix : TParserEngine::SuffixFor(o.documents.format));
    return o;
}

unsigned DefaultJobs() { return platform::ProcessorCount(); }

}  // namespace vornikel::cli
