// Converting files on disk: where the document goes, what replaces what, and what a failure leaves.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io_error.h"
#include "parser_engine.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace vornikel {
namespace {

class ConvertFileTest : public testing::Test {
protected:
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
    }
    TParserEngine engine{DocumentOptions{}};
    test::TempDir dir;
};

TEST_F(ConvertFileTest, WritesTheDocumentBesideAndReplacesAnOlderOne) {
    const std::string src = dir.File("main.pas");
    test::WriteFile(src, "begin\nend.\n");
    EXPECT_EQ(TParserEngine::OutputNameFor(src, OutputFormat::kRtf), src + ".rtf");
    EXPECT_EQ(TParserEngine::OutputNameFor("a.pas.htm", OutputFormat::kHtml), "a.pas.htm.htm");
    for (const bool rtf : {true, false}) {
        engine.RtfOutput = rtf;
        const std::string out = TParserEngine::OutputNameFor(src, test::FormatOf(rtf));
        test::WriteFile(out, "old");
        engine.ConvertFile(src, out);
        EXPECT_EQ(test::ReadFile(out), engine.ConvertText("begin\nend.\n"));
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "an ordinary file's permissions, not a temporary file's";
    }
    EXPECT_EQ(FilesInDir(), 3u) << "no temporary file stays behind";
}

TEST_F(ConvertFileTest, FailureKeepsTheOlderStateAndNamesFileAndReason) {
    const std::string src = dir.File("a.pas");
    test::WriteFile(src, "x");
    const std::string out = dir.File("a.pas.htm");
    fs::create_directory(out);
    test::WriteFile(out + "/keep", "mine");
    try {
        engine.ConvertFile(src, out);
        FAIL() << "a directory in the document's place cannot be replaced";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), out);
        EXPECT_FALSE(e.Reason().empty());
        EXPECT_NE(std::string(e.what()).find(out), std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(out + "/keep"), "mine");
    EXPECT_EQ(FilesInDir(), 2u) << "no temporary file stays behind";
    EXPECT_THROW(engine.ConvertFile(dir.File("missing.pas"), dir.File("missing.pas.htm")), IoError);
    EXPECT_FALSE(fs::exists(dir.File("missing.pas.htm")));
}

TEST_F(ConvertFileTest, LinkInTheDocumentsPlaceIsReplacedNotFollowed) {
    const std::string src = dir.File("a.pas");
    test::WriteFile(src, "begin");
    const std::string victim = dir.File("victim.txt");
    test::WriteFile(victim, "precious");
    const std::string out = dir.File("a.pas.htm");
    fs::create_symlink(victim, out);
    engine.ConvertFile(src, out);
    EXPECT_EQ(test::ReadFile(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_NE(test::ReadFile(out).find("<b>begin</b>"), std::string::npos);
}

TEST_F(ConvertFileTest, ToDescriptor) {
    const std::string src = dir.File("a.pas");
    test::WriteFile(src, "end.");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(engine.ConvertIfText({src}, {"stdout", fds[1]}));
    ::close(fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    EXPECT_EQ(got, engine.ConvertText("end."));
}

}  // namespace
}  // namespace vornikel
