#include "command_line.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "file_list.h"
#include "help_text.h"
#include "look_texts.h"
#include "messages.h"
#include "options.h"
#include "parser_engine.h"
#include "platform.h"
#include "write_all.h"

namespace vornikel::cli {
namespace {

// Below this many files a run is over before a progress line could tell anyone anything.
constexpr std::size_t kManyFiles = 50;

// Writes the outcomes' messages to standard error and, on a terminal, keeps a progress line below them.
class Reporter {
public:
    explicit Reporter(std::size_t total)
        : total_(total), progress_(total >= kManyFiles && platform::IsTerminal(platform::kStandardError)) {}

    void Report(const Outcome& outcome) {
        switch (outcome.status) {
            case Outcome::Status::Converted: break;
            case Outcome::Status::NotText: notText_ = true; break;
            case Outcome::Status::Failed: failed_ = true; break;
            case Outcome::Status::Noted: break;
        }
        ++done_;
        if (!outcome.message.empty()) {
            ClearProgress();
            WriteAll(platform::kStandardError, outcome.message);
        }
        if (!outcome.luaLatexDocument.empty() && !luaLatexSaid_) {  // said once, for the first such document
            ClearProgress();
            WriteAll(platform::kStandardError, LuaLatexNotice(outcome.luaLatexDocument));
            luaLatexSaid_ = true;
        }
        if (progress_) {
            const auto now = std::chrono::steady_clock::now();
            if (!shown_ || now - lastDrawn_ >= std::chrono::milliseconds(100)) {
                // Appended piece by piece: "literal" + std::string trips a false -Wrestrict in GCC 12.
                std::string line(1, '\r');
                line += ProgressText(done_, total_);
                line += "\x1b[K";
                WriteAll(platform::kStandardError, line);
                shown_ = true;
                lastDrawn_ = now;
            }
        }
    }

    int Finish() {
        ClearProgress();
        if (failed_) return kFailure;
        return notText_ ? kSomeNotText : kAllConverted;
    }

private:
    void ClearProgress() {
        if (shown_) WriteAll(platform::kStandardError, "\r\x1b[K");
        shown_ = false;
    }

    std::size_t total_;
    bool progress_;
    std::size_t done_ = 0;
    bool notText_ = false;
    bool failed_ = false;
    bool shown_ = false;
    bool luaLatexSaid_ = false;
    std::chrono::steady_clock::time_point lastDrawn_;
};

bool StandardInputWaiting() {
    using enum platform::FileType;
    platform::FileInfo info;
    return platform::InfoOf(platform::kStandardInput, info) &&
           (info.type == kPipe || info.type == kSocket || info.type == kFile);
}

// What the batch cannot tell about a named output: a directory as the source, or the output being the
// source itself (whose text would be lost). The usage error, or empty.
std::string OutputUsageError(const Options& options) {
    const std::string& path = options.paths.front();
    platform::FileInfo source;
    if (path == kStandardInput || !platform::InfoOf(path, source)) return {};  // reported when converted
    if (source.type == platform::FileType::kDirectory) {
        return options.outputOption + " werkt met één bestand, niet met een map";
    }
    platform::FileInfo output;
    if (options.output != kStandardInput && platform::InfoOf(options.output, output, false) && output.id == source.id) {
        return "het document zou de bron " + QuotedName(path) + " zelf vervangen";
    }
    return {};
}

// An output folder that is a file already: each document would fail alike, so it is said once, up front.
std::string OutputDirUsageError(const Options& options) {
    platform::FileInfo info;
    if (platform::InfoOf(options.outputDir, info) && info.type != platform::FileType::kDirectory) {
        return options.outputDirOption + ": \"" + options.outputDir + "\" is geen map";
    }
    return {};
}

// The look checked before anything is written (its theme file read): a bad one is a usage error. In RTF,
// the colours that give way on white paper are said once, here, rather than per document.
int CheckTheLook(const DocumentOptions& documents) {
    try {
        const std::vector<GivenWay> given = CheckLook(documents.look);
        if (documents.format == OutputFormat::kRtf) {
            if (const std::string text = texts::GivenWayText(documents.look.style, given); !text.empty()) {
                WriteAll(platform::kStandardError, DiagnosticPrefix() + text);
            }
        }
    } catch (const LookError& e) {
        WriteAll(platform::kStandardError, UsageErrorText(texts::LookErrorText(e)));
        return kFailure;
    }
    return kAllConverted;
}

// --css: the style block's rules of the chosen look on standard output (with --latex: the preamble's
// definitions).
int PrintStyleRules(const DocumentOptions& documents) {
    if (const int status = CheckTheLook(documents); status != kAllConverted) return status;
    try {
        WriteAll(platform::kStandardOutput,
                 documents.format == OutputFormat::kLatex ? LatexDefinitionsOf(documents) : StyleRulesOf(documents));
    } catch (const LookError& e) {
        WriteAll(platform::kStandardError, UsageErrorText(texts::LookErrorText(e)));
        return kFailure;
    }
    return kAllConverted;
}

// A file's name as a heading shows it: as it is, or quoted and escaped where it holds a control.
std::string ShownName(const std::string& name) {
    const std::string quoted = QuotedName(name);
    const bool plain = quoted.size() == name.size() + 2 && quoted.compare(1, name.size(), name) == 0;
    return plain ? name : quoted;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, Program program, const Converter& convert) {
    if (program == Program::kPdf && !convert) throw std::invalid_argument("PDF documents need a converter");
    SetProgram(program);
    const Options options = ParseArguments(argc, argv, StandardInputWaiting(), program);
    switch (options.action) {
        case Options::Action::Help: WriteAll(platform::kStandardOutput, HelpText(program)); return kAllConverted;
        case Options::Action::Version: WriteAll(platform::kStandardOutput, VersionText(program)); return kAllConverted;
        case Options::Action::UsageError:
            WriteAll(platform::kStandardError, UsageErrorText(options.error));
            return kFailure;
        case Options::Action::Css: return PrintStyleRules(options.documents);
        case Options::Action::Convert: break;
    }
    const auto usageError = [](const std::string& error) {
        WriteAll(platform::kStandardError, UsageErrorText(error));
        return kFailure;
    };
    if (!options.output.empty()) {
        if (const std::string error = OutputUsageError(options); !error.empty()) return usageError(error);
    }
    if (!options.outputDir.empty()) {
        if (const std::string error = OutputDirUsageError(options); !error.empty()) return usageError(error);
    }

    if (const int status = CheckTheLook(options.documents); status != kAllConverted) return status;

    std::vector<WorkItem> work =
        CollectWork(options.paths, FileMask(options.mask), options.recursive, {options.outputDir, options.suffix});
    if (!options.outputDir.empty()) {
        if (const std::string error = KeepOneSourcePerDocument(work); !error.empty()) return usageError(error);
    }
    if (!options.output.empty() && work.size() == 1) work.front().output = options.output;  // the one source's
    unsigned jobs = options.jobs > 0 ? options.jobs : DefaultJobs();
    if (options.documents.format == OutputFormat::kAnsi && options.output.empty()) {
        // The terminal's documents go to standard output one after another, each under its name when
        // there are more, as head(1) shows them: one at a time, so that none runs into another.
        const bool named = work.size() > 1;
        const std::string standardOutput(kStandardInput);
        bool first = true;
        for (WorkItem& item : work) {
            item.output = standardOutput;
            if (!named || !item.Convertible()) continue;
            // Appended piece by piece: "literal" + std::string trips a false -Wrestrict in GCC 12.
            item.heading = first ? "==> " : "\n==> ";
            item.heading += ShownName(item.path);
            item.heading += " <==\n";
            first = false;
        }
        jobs = 1;
    }
    Reporter reporter(work.size());
    RunBatch(work, options.documents, jobs, [&](const Outcome& outcome) { reporter.Report(outcome); },
             {convert, options.suffix});
    return reporter.Finish();
}

}  // namespace vornikel::cli
