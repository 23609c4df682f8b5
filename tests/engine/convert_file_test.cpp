// Converting files on disk: where the document goes, what replaces what, and what a failure leaves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"
#include "parser_engine.h"
#include "safe_file.h"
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

// A converter that makes its documents itself reads and writes them apart: it must see the same text test
// as ConvertIfText, and the bytes it reads must give the document ConvertIfText writes.
TEST_F(ConvertFileTest, SourceReadApartPassesTheSameTextTest) {
    std::string large;  // past the first read buffer, with UTF-8 only near its end
    while (large.size() < (600u << 10)) large += "begin { comment } end;\r\n";
    large += "s := 'café';\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "unit A;\n{ c }\nend.\n"},
        {"end mark inside", "begin\x1a after the mark"},
        {"large UTF-8", large},
        {"not text",
         "\x7f"
         "ELF\x02\x01"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = dir.File("src.pas");
        const std::string out = dir.File("src.pas.htm");
        test::WriteFile(src, c.bytes);
        fs::remove(out);
        const bool text = engine.ConvertIfText({src}, {out});
        const std::optional<std::string> read = ReadSourceIfText({src});
        ASSERT_EQ(read.has_value(), text);
        if (!text) continue;
        EXPECT_TRUE(*read == c.bytes) << "the whole file, as it is";
        EXPECT_TRUE(engine.ConvertText(*read) == test::ReadFile(out));
        // The same from a descriptor: a redirected file, read from where it stands.
        const int fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, 1, SEEK_SET), 1);
        const std::optional<std::string> rest = ReadSourceIfText({"-", fd});
        ::close(fd);
        ASSERT_TRUE(rest.has_value());
        EXPECT_TRUE(*rest == c.bytes.substr(1));
    }
    EXPECT_FALSE(ReadSourceIfText({dir.File("missing.pas")})) << "as ConvertIfText: no text to convert";

    // A pipe, with a control byte first: not text.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "\x01x", 2), 2);
    ::close(fds[1]);
    EXPECT_FALSE(ReadSourceIfText({"-", fds[0]}));
    ::close(fds[0]);
}

TEST_F(ConvertFileTest, DocumentBytesWrittenSafely) {
    // Into missing folders, replacing an older document.
    const std::string doc = dir.File("x/y/a.pdf");
    WriteDocumentBytes({doc, -1, true}, "old");
    WriteDocumentBytes({doc, -1, true}, "%PDF new");
    EXPECT_EQ(test::ReadFile(doc), "%PDF new");
    EXPECT_EQ(test::Names(dir.Path() / "x/y"), std::vector<std::string>{"a.pdf"}) << "no temporary file stays";

    // A target that cannot be replaced (a folder in its place) and a folder that cannot be made (a file in
    // its place): the IoError names it, and nothing is left behind.
    fs::create_directory(dir.File("b.pdf"));
    test::WriteFile(dir.File("file"), "mine");
    const struct {
        const char* name;
        std::string target;
        bool makeFolders;
        std::string named;
    } failures[] = {
        {"folder in the place", dir.File("b.pdf"), false, dir.File("b.pdf")},
        {"file where a folder goes", dir.File("file/c.pdf"), true, dir.File("file")},
        {"missing folder not made", dir.File("none/c.pdf"), false, dir.File("none/c.pdf")},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        try {
            WriteDocumentBytes({f.target, -1, f.makeFolders}, "%PDF");
            ADD_FAILURE() << "written";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Path(), f.named);
        }
    }
    EXPECT_EQ(test::Names(dir.Path()), (std::vector<std::string>{"b.pdf", "file", "x"}));
    EXPECT_TRUE(fs::is_empty(dir.File("b.pdf")));

    // A descriptor is written through, as standard output is.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    WriteDocumentBytes({"standaarduitvoer", fds[1]}, "%PDF on a pipe");
    ::close(fds[1]);
    char buf[64];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "%PDF on a pipe");
}

// A large source whose first byte from 128 up comes after its first read buffer (or never comes), in
// the formats and options that let it decide late (RTF's lines, HTML's head written again) and in those
// that decide first: the document is the one made from the same bytes in memory, where the encoding is
// known from the start, by name, through a file destination and to a descriptor.
TEST_F(ConvertFileTest, LargeSourceWithALateCharacterAsInMemory) {
    // Short lines, so that much of the document is written by the time the late character is read.
    std::string lines;
    while (lines.size() < 300000) lines += "begin { x } end; s := 'y';\n";
    const std::string late = "var s: string; { caf\xc3\xa9 }\n";
    struct Case {
        std::string name;
        DocumentOptions options;
        std::string_view utf8Sign, latin1Sign;  // how the late character comes out
    };
    const Look other{.font = "DejaVu Sans Mono", .halfPoints = 21, .style = "donker"};
    const std::vector<Case> cases = {
        {"rtf", {.format = OutputFormat::kRtf}, "caf\\u233?", "caf\xc3\xa9"},
        {"html", {.format = OutputFormat::kHtml}, "charset=UTF-8", "charset=ISO-8859-1"},
        {"html look", {.format = OutputFormat::kHtml, .look = other}, "charset=UTF-8", "charset=ISO-8859-1"},
        {"html inline", {.format = OutputFormat::kHtml, .inlineCss = true}, "charset=UTF-8", "charset=ISO-8859-1"},
        {"html pascal",
         {.format = OutputFormat::kHtml, .highlighting = Highlighting::kPascal},
         "charset=UTF-8",
         "charset=ISO-8859-1"},
        {"html fragment", {.format = OutputFormat::kHtml, .fragment = true}, "caf\xc3\xa9", "caf\xc3\xa9"},
        {"rtf pascal (decides first)",
         {.format = OutputFormat::kRtf, .highlighting = Highlighting::kPascal},
         "\\u233?",
         "caf\xc3\xa9"},
        {"html numbered (decides first)",
         {.format = OutputFormat::kHtml, .lineNumbers = true},
         "charset=UTF-8",
         "charset=ISO-8859-1"},
    };
    const std::string src = dir.File("late.pas");
    for (const Case& c : cases) {
        engine.SetOptions(c.options);
        // ASCII throughout; UTF-8 from a late character on; the same with an invalid byte after it.
        for (const std::string& bytes : {lines + lines, lines + late + lines, lines + late + lines + "\xe9\n"}) {
            test::WriteFile(src, bytes);
            const std::string expected = engine.ConvertText(bytes);
            const bool utf8 = engine.Utf8Source;
            if (bytes.size() > 2 * lines.size()) {
                EXPECT_NE(expected.find(utf8 ? c.utf8Sign : c.latin1Sign), std::string::npos) << c.name << utf8;
            }
            engine.ConvertFile(src, src + ".out");
            // Compared as a whole, not printed: the documents are large.
            EXPECT_TRUE(test::ReadFile(src + ".out") == expected) << c.name << ", by name, UTF-8 " << utf8;
            EXPECT_EQ(engine.Utf8Source, utf8) << c.name;
            ASSERT_TRUE(engine.ConvertIfText({src}, {src + ".if"}));
            EXPECT_TRUE(test::ReadFile(src + ".if") == expected) << c.name << ", ConvertIfText, UTF-8 " << utf8;
            // To a descriptor, as standard output is: written straight through, never read back.
            const int fd = ::open((src + ".fd").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            const bool converted = engine.ConvertIfText({src}, {"stdout", fd});
            ::close(fd);
            ASSERT_TRUE(converted);
            EXPECT_TRUE(test::ReadFile(src + ".fd") == expected) << c.name << ", to a descriptor, UTF-8 " << utf8;
        }
    }
    EXPECT_EQ(FilesInDir(), 4u) << "no temporary file stays behind";
}

// A document's head written again after its body: the body moves by the difference, in either direction,
// over more than the pieces it is moved in, and writing goes on at its new end.
TEST_F(ConvertFileTest, HeadReplacedMovesTheRest) {
    std::string body;
    for (int k = 0; body.size() < 700000; ++k) body += std::to_string(k) + ',';
    for (const std::string_view head : {"", "h", "a much longer head than before"}) {
        const std::string out = dir.File("head.htm");
        SafeFile file(out);
        file.Writer().Write("<old head>");
        file.Writer().Write(body);
        file.Writer().ReplaceHead(std::string_view("<old head>").size(), head);
        file.Writer().Buffer().Append(std::string_view("tail"));
        file.Commit();
        EXPECT_TRUE(test::ReadFile(out) == std::string(head) + body + "tail") << "head \"" << head << '"';
    }
}

}  // namespace
}  // namespace vornikel
