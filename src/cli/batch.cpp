#include "batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "io_error.h"
#include "messages.h"
#include "parser_engine.h"
#include "text_test.h"

namespace vornikel::cli {

namespace {

// How far the workers may run ahead of the oldest file not yet reported. Outcomes are a status and
// usually no message, so this costs little, and it lets the others go on past one very large file.
constexpr std::size_t kWindow = 1024;

void Prepare(TParserEngine& engine, bool rtf) {
    engine.MaakPascalLijst();
    engine.RtfOutput = rtf;
}

// Files that read a document an earlier file of the list writes, or write one that an earlier file reads
// ("a.pas" and "a.pas.htm" under the mask "*"): on one thread they see the earlier file's effect, so in
// parallel they wait until every earlier file is done. Names are compared as given.
std::vector<bool> MustWaitForEarlier(const std::vector<WorkItem>& work, bool rtf) {
    std::vector<bool> waits(work.size());
    std::unordered_set<std::string> sources;
    std::unordered_set<std::string> documents;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (!work[i].failure.empty()) continue;
        std::string document = TParserEngine::OutputNameFor(work[i].path, rtf);
        waits[i] = documents.contains(work[i].path) || sources.contains(document);
        sources.insert(work[i].path);
        documents.insert(std::move(document));
    }
    return waits;
}

class ParallelRun {
public:
    ParallelRun(const std::vector<WorkItem>& work, bool rtf)
        : work_(work), rtf_(rtf), waits_(MustWaitForEarlier(work, rtf)), ring_(kWindow) {}

    void Run(unsigned jobs, const std::function<void(const Outcome&)>& report) {
        std::vector<std::jthread> workers;
        workers.reserve(jobs);
        for (unsigned w = 0; w < jobs; ++w) workers.emplace_back([this] { Work(); });

        const std::size_t n = work_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Outcome outcome;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return ring_[i % kWindow].has_value(); });
                outcome = std::move(*ring_[i % kWindow]);
                ring_[i % kWindow].reset();
                reported_ = i + 1;
            }
            space_.notify_all();  // wakes workers waiting for space and those waiting for earlier files
            report(outcome);
        }
    }

private:
    void Work() {
        TParserEngine engine;
        Prepare(engine, rtf_);
        const std::size_t n = work_.size();
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex_);
                space_.wait(lock, [&] { return next_ >= n || next_ < reported_ + kWindow; });
                if (next_ >= n) break;
                i = next_++;
                if (waits_[i]) space_.wait(lock, [&] { return reported_ >= i; });
            }
            Outcome outcome = ConvertOne(engine, work_[i]);
            bool oldest;
            {
                std::lock_guard lock(mutex_);
                ring_[i % kWindow] = std::move(outcome);
                oldest = i == reported_;
            }
            if (oldest) ready_.notify_one();
        }
        // The last claims are gone: let any worker still waiting for space see that too.
        space_.notify_all();
    }

    const std::vector<WorkItem>& work_;
    const bool rtf_;
    const std::vector<bool> waits_;
    std::mutex mutex_;
    std::condition_variable ready_;  // the oldest unreported outcome has arrived
    std::condition_variable space_;  // the window moved on
    std::vector<std::optional<Outcome>> ring_;
    std::size_t next_ = 0;      // the next item to claim
    std::size_t reported_ = 0;  // items reported so far
};

}  // namespace

Outcome ConvertOne(TParserEngine& engine, const WorkItem& item) noexcept {
    using Status = Outcome::Status;
    try {
        if (!item.failure.empty()) return {Status::Failed, item.failure};
        if (!IsAsciiFile(item.path)) return {Status::NotText, NotTextMessage(item.path)};
        engine.ConvertFile(item.path, TParserEngine::OutputNameFor(item.path, engine.RtfOutput));
        return {Status::Converted, {}};
    } catch (const IoError& e) {
        return {Status::Failed, ConversionFailedMessage(item.path, e)};
    } catch (const std::exception& e) {
        // Out of memory on an enormous line, say: this file fails, the others may still fit.
        try {
            return {Status::Failed, ConversionFailedMessage(item.path, e.what())};
        } catch (...) {
            return {Status::Failed, {}};
        }
    } catch (...) {
        return {Status::Failed, {}};
    }
}

void RunBatch(const std::vector<WorkItem>& work, bool rtf, unsigned jobs,
              const std::function<void(const Outcome&)>& report) {
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1u), work.size()));
    if (workers <= 1) {
        // One worker: no threads, the calling thread converts and reports as it goes.
        TParserEngine engine;
        Prepare(engine, rtf);
        for (const auto& item : work) report(ConvertOne(engine, item));
        return;
    }
    ParallelRun(work, rtf).Run(workers, report);
}

}  // namespace vornikel::cli
