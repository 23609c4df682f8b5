// A source that grows or shrinks while it is being converted, by the engine and by the CLI: no crash
// and a complete, well-formed document whose text is the file as it was up to some point, read whole
// lines at a time (only the last line may be cut where the file then ended).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "fault_support.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::faults {
namespace {

std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += "  if x < " + std::to_string(i) + " then WriteLn('a&b'); { c }\r\n";
    return s;
}

// Changes the file at `path` on a thread of its own until stopped; `content` ends as everything the file
// ever held at each offset (what it starts with plus whatever was appended).
class Changer {
public:
    Changer(std::string path, bool grow, std::string& content)
        : path_(std::move(path)), grow_(grow), content_(content) {}
    ~Changer() { Stop(); }
    void Start() {
        thread_ = std::thread([this] { grow_ ? Grow() : Shrink(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Grow() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // Bounded, so that a reader slower than the writer still reaches an end.
        for (int n = 1'000'000; !stop_ && content_.size() < (64u << 20); n += 50) {
            const std::string more = Lines(n, n + 50);
            if (::write(fd, more.data(), more.size()) != static_cast<ssize_t>(more.size())) break;
            content_ += more;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::close(fd);
    }
    void Shrink() {
        // Not to nothing: an empty file is rightly no text at all, and nothing would be converted.
        for (auto size = static_cast<off_t>(content_.size()); !stop_ && size > (1 << 20);) {
            size -= 256 << 10;
            if (::truncate(path_.c_str(), size) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string path_;
    bool grow_;
    std::string& content_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

struct Case {
    const char* name;
    bool grow;
    bool cli;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ChangingSource : public testing::TestWithParam<Case> {};

TEST_P(ChangingSource, DocumentIsCompleteAndReadsAPrefix) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string src = dir.File("moving.pas");
    const std::string doc = src + ".htm";
    const std::string original = Lines(0, 120'000);  // about 8 MiB: several read buffers
    test::WriteFile(src, original);
    std::string content = original;

    TParserEngine engine({.format = OutputFormat::kHtml});
    Changer changer(src, c.grow, content);
    if (c.cli) {
        CliProcess cli(dir.Path(), {"--html", "moving.pas"});
        // Changes start once the document is being written, so that the text test sees the file whole.
        while (!WritesADocumentIn(cli.Pid(), dir.Path()) && cli.Running()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        changer.Start();
        const CliResult r = cli.Wait();
        changer.Stop();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
    } else {
        changer.Start();
        EXPECT_NO_THROW(engine.ConvertFile(src, doc));
        changer.Stop();
    }

    const std::string html = test::ReadFile(doc);
    ASSERT_TRUE(html.starts_with(engine.ConvertText("").substr(0, 200)));
    ASSERT_TRUE(html.ends_with("</html>\r\n"));
    std::string text;
    ASSERT_NO_THROW(text = test::HtmlBodyText(html)) << "tags or entities broken";
    // A line cut by the end of the file still gets its line end in the document.
    const bool whole = content.starts_with(text);
    const bool cut = text.ends_with("\r\n") && content.starts_with(std::string_view(text).substr(0, text.size() - 2));
    if (!whole && !cut) {
        // Where they part, to tell a byte read wrong from a line lost or repeated.
        std::size_t at = 0;
        while (at < text.size() && at < content.size() && text[at] == content[at]) ++at;
        ADD_FAILURE() << "the document's text is not what the file held, read in order: they part at byte " << at
                      << " of " << text.size() << " (the file held " << content.size() << "); the text there "
                      << testing::PrintToString(text.substr(at, 80)) << ", the file "
                      << testing::PrintToString(content.substr(at, 80));
    }
    if (c.grow) {
        EXPECT_GE(text.size(), original.size()) << "what was there from the start is all in the document";
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"moving.pas", "moving.pas.htm"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, ChangingSource,
                         testing::Values(Case{"EngineGrowing", true, false}, Case{"EngineShrinking", false, false},
                                         Case{"CliGrowing", true, true}, Case{"CliShrinking", false, true}),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vornikel::faults
