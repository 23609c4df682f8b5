#include "batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "io_error.h"
#include "make_folders.h"
#include "messages.h"
#include "parser_engine.h"
#include "platform.h"
#include "run_texts.h"

namespace vornikel::cli {

namespace {

// How far the workers may run ahead of the oldest file not yet reported. Outcomes are a status and
// usually no message, so this costs little, and it lets the others go on past one very large file.
constexpr std::size_t kWindow = 1024;

// The suffix of the run's documents.
std::string_view SuffixOf(const Conversion& conversion, OutputFormat format) {
    return conversion.suffix.empty() ? TParserEngine::SuffixFor(format) : std::string_view(conversion.suffix);
}

// The document's name in messages, and the file it is written to.
std::string DocumentName(const WorkItem& item, std::string_view suffix) {
    if (item.output.empty()) return item.path + std::string(suffix);
    if (item.output == kStandardInput) return std::string(kStandardOutputName);
    return item.output;
}

// Files that read a document an earlier file of the list writes, or write one that an earlier file reads
// ("a.pas" and "a.pas.htm" under the mask "*"): on one thread they see the earlier file's effect, so in
// parallel they wait until every earlier file is done. Names are compared as given.
std::vector<bool> MustWaitForEarlier(const std::vector<WorkItem>& work, std::string_view suffix) {
    std::vector<bool> waits(work.size());
    std::unordered_set<std::string> sources;
    std::unordered_set<std::string> documents;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (!work[i].Convertible()) continue;
        std::string document = DocumentName(work[i], suffix);
        waits[i] = documents.contains(work[i].path) || sources.contains(document);
        sources.insert(work[i].path);
        documents.insert(std::move(document));
    }
    return waits;
}

// The calling thread and jobs - 1 more each claim the next file, convert it and leave its outcome in a
// ring. Whoever leaves the oldest outcome reports it, and those after it that are done, under one lock,
// so reports come in list order and one at a time. Threads block only when they are a whole ring ahead
// of the oldest file, or must wait for an earlier file: a hand-over per file to a reporting thread cost
// a context switch per file, and in the kernel more than the files' own system calls.
class ParallelRun {
public:
    ParallelRun(const std::vector<WorkItem>& work, const DocumentOptions& documents,
                const std::function<void(const Outcome&)>& report, const Conversion& conversion)
        : work_(work),
          documents_(documents),
          report_(report),
          conversion_(conversion),
          waits_(MustWaitForEarlier(work, SuffixOf(conversion, documents.format))),
          ring_(kWindow) {}

    void Run(unsigned jobs) {
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(jobs - 1);
            for (unsigned w = 1; w < jobs; ++w) helpers.emplace_back([this] { Work(); });
            Work();
        }  // joined here
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    void Work() {
        TParserEngine engine(documents_);
        const std::size_t n = work_.size();
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex_);
                if (next_ >= n) break;
                i = next_++;
                // A whole ring ahead, or an earlier file first: wait until the reports get there.
                const std::size_t until = waits_[i] ? i : i + 1 > kWindow ? i + 1 - kWindow : 0;
                reported_changed_.wait(lock, [&] { return reported_ >= until; });
            }
            Outcome outcome = ConvertOne(engine, work_[i], conversion_);
            std::lock_guard lock(mutex_);
            ring_[i % kWindow] = std::move(outcome);
            if (i != reported_) continue;
            // This was the oldest: report it and every later one that is done.
            const std::size_t before = reported_;
            while (reported_ < n && ring_[reported_ % kWindow]) {
                auto& slot = ring_[reported_ % kWindow];
                if (!failure_) {
                    try {
                        report_(*slot);
                    } catch (...) {
                        failure_ = std::current_exception();
                    }
                }
                slot.reset();
                ++reported_;
            }
            if (reported_ != before) reported_changed_.notify_all();
        }
    }

    const std::vector<WorkItem>& work_;
    const DocumentOptions documents_;
    const std::function<void(const Outcome&)>& report_;
    const Conversion& conversion_;
    const std::vector<bool> waits_;
    std::mutex mutex_;
    std::condition_variable reported_changed_;
    std::vector<std::optional<Outcome>> ring_;
    std::size_t next_ = 0;        // the next item to claim
    std::size_t reported_ = 0;    // items reported so far
    std::exception_ptr failure_;  // thrown by report_: passed on after the run
};

// A failed conversion with the message `make` builds. Building it takes memory, which may be what ran
// out; by now the conversion's buffers are freed, so a plain message with the file's name is tried next.
// Only with not even that much memory left does the file fail without one.
template <class Make>
Outcome Failure(const std::string& name, Make make) noexcept {
    try {
        return {Outcome::Status::Failed, make()};
    } catch (...) {}
    try {
        return {Outcome::Status::Failed, ConversionFailedMessage(name, "onvoldoende geheugen")};
    } catch (...) {
        return {Outcome::Status::Failed, {}};
    }
}

}  // namespace

Outcome ConvertOne(TParserEngine& engine, const WorkItem& item, const Conversion& conversion) noexcept {
    using Status = Outcome::Status;
    const std::string_view suffix = SuffixOf(conversion, engine.Options().format);
    try {
        if (!item.failure.empty()) return {Status::Failed, item.failure};
        if (!item.notice.empty()) return {Status::Noted, item.notice};
        TParserEngine::Source source{item.path};
        if (item.path == kStandardInput) source.fd = platform::kStandardInput;
        TParserEngine::Destination destination{DocumentName(item, suffix)};
        if (item.output == kStandardInput) destination.fd = platform::kStandardOutput;
        // -o naming a device or a named pipe (/dev/null, a FIFO) writes into it, as a shell's redirection
        // does: a document renamed over it would replace the device itself.
        struct Device {
            platform::Handle fd = platform::kNoHandle;
            ~Device() { platform::Close(fd); }
        } device;
        platform::FileInfo info;
        if (!item.output.empty() && destination.fd < 0 && platform::InfoOf(item.output, info) &&
            info.type != platform::FileType::kFile && info.type != platform::FileType::kDirectory) {
            device.fd = platform::OpenForWriting(item.output);
            if (device.fd == platform::kNoHandle) throw IoError(item.output, platform::LastError());
            destination.fd = device.fd;
        }
        destination.makeFolders = item.makeFolder;
        destination.heading = item.heading;
        const bool text = conversion.convert ? conversion.convert(engine, source, destination)
                                             : engine.ConvertIfText(source, destination);
        if (!text) return {Status::NotText, NotTextMessage(item.path)};
        if (engine.LastDocumentNeedsLuaLatex() && engine.Options().format == OutputFormat::kLatex)
            return {Status::Converted, {}, destination.name};
        return {Status::Converted, {}};
    } catch (const IoError& e) {
        if (item.makeFolder) {
            // In an output folder, a folder that cannot be made or written into is what the user must
            // change, so the message names it.
            if (e.Path() != item.path && e.Path() != item.output) {
                return Failure(item.path, [&] {
                    return OutputFolderFailedMessage(item.path, e.Path(), "kan niet worden gemaakt", e.Reason());
                });
            }
            if (e.Path() == item.output && texts::FolderRefuses(e.Kind())) {
                return Failure(item.path, [&] {
                    return OutputFolderFailedMessage(item.path, FolderOf(item.output), "kan niet worden beschreven",
                                                     e.Reason());
                });
            }
        }
        return Failure(item.path, [&] { return ConversionFailedMessage(item.path, e, DocumentName(item, suffix)); });
    } catch (const std::exception& e) {
        // Out of memory on an enormous line, say: this file fails, the others may still fit.
        return Failure(item.path, [&] { return ConversionFailedMessage(item.path, ReasonOf(e)); });
    } catch (...) {
        return Failure(item.path, [&] { return ConversionFailedMessage(item.path, "onbekende fout"); });
    }
}

void RunBatch(const std::vector<WorkItem>& work, const DocumentOptions& documents, unsigned jobs,
              const std::function<void(const Outcome&)>& report, const Conversion& conversion) {
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1u), work.size()));
    if (workers <= 1) {
        // One worker: no threads, the calling thread converts and reports as it goes.
        TParserEngine engine(documents);
        for (const auto& item : work) report(ConvertOne(engine, item, conversion));
        return;
    }
    ParallelRun(work, documents, report, conversion).Run(workers);
}

}  // namespace vornikel::cli
