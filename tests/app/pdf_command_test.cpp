// `vornikel --pdf` run as a user runs it, without a display: the PDFs read back with poppler's tools, and
// the command-line converter's rules (text test, safe writing, exit statuses) as vornikel-cli has them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

namespace fs = std::filesystem;

// The words of each non-empty line: what a reader finds when searching, whatever the spacing.
std::vector<std::string> WordLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string joined;
        for (std::string w; words >> w;) joined += (joined.empty() ? "" : " ") + w;
        if (!joined.empty()) lines.push_back(joined);
    }
    return lines;
}

CliResult Pdf(const fs::path& cwd, std::vector<std::string> args, Stdin input = {}) {
    args.insert(args.begin(), "--pdf");
    // No display and no platform chosen: the command picks its own.
    return RunCli(cwd, args, {.input = std::move(input), .program = "vornikel"});
}

class PdfCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CommandOutput("pdftotext -v 2>&1")) GTEST_SKIP() << "poppler-utils not installed";
    }
    std::string Text(const fs::path& pdf, const char* how = "") {
        return CommandOutput(std::string("pdftotext ") + how + " '" + pdf.string() + "' -").value_or("");
    }
    TempDir dir_;
};

TEST_F(PdfCommandTest, WritesSearchablePagesBesideEachTextSource) {
    std::string longer = "program Lang;\r\nbegin\r\n";
    for (int i = 0; i < 120; ++i) longer.append("  WriteLn('regel ").append(std::to_string(i)).append("');\r\n");
    longer += "end.\r\n";
    WriteFile(dir_.Path() / "lang.pas", longer);
    WriteFile(dir_.Path() / "kort.pas", "unit Kort; { uitleg }\ninterface\nend.\n");
    WriteFile(dir_.Path() / "data.pas", std::string("\x01\x02\x03", 3));

    const CliResult r = Pdf(dir_.Path(), {"-j", "2", "lang.pas", "kort.pas", "data.pas"});
    EXPECT_EQ(r.exitCode, 1) << r.err;  // one source was no text
    EXPECT_EQ(r.err, "vornikel: \"data.pas\" is geen ASCII bestand.\n");
    EXPECT_FALSE(fs::exists(dir_.Path() / "data.pas.pdf"));

    const std::string info = CommandOutput("pdfinfo '" + (dir_.Path() / "lang.pas.pdf").string() + "'").value_or("");
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    const int pages = std::stoi(info.substr(pagesAt + 6));
    EXPECT_GE(pages, 2) << "123 lines at 9 points";
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string text = Text(dir_.Path() / "lang.pas.pdf");
    for (int p = 1; p <= pages; ++p) {
        const std::string header = "pagina " + std::to_string(p) + " van " + std::to_string(pages);
        EXPECT_NE(text.find(header), std::string::npos) << header;
    }
    EXPECT_NE(text.find("WriteLn('regel 119');"), std::string::npos);

    // The source comes back line by line, once the pages' headers are taken out.
    std::vector<std::string> lines;
    for (const std::string& line : WordLines(Text(dir_.Path() / "kort.pas.pdf", "-layout"))) {
        if (line.find("pagina ") == std::string::npos) lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"unit Kort; { uitleg }", "interface", "end."}));
}

TEST_F(PdfCommandTest, FollowsTheConvertersRules) {
    WriteFile(dir_.Path() / "a.pas", "begin end.\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {{"--html", "a.pas"}, 2, "vornikel: optie --html hoort bij vornikel-cli"},
        {{"--fragment", "a.pas"}, 2, "vornikel: "},
        {{"--size", "0", "a.pas"}, 2, "vornikel: "},
        {{"weg.pas"}, 2, "vornikel: "},
    };
    for (const Case& c : cases) {
        const CliResult r = Pdf(dir_.Path(), c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.args.front() << "\n" << r.err;
        EXPECT_TRUE(r.err.starts_with(c.errStart)) << c.args.front() << "\n" << r.err;
        EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"a.pas"}) << c.args.front();
    }

    // Standard input to standard output.
    const CliResult piped = Pdf(dir_.Path(), {"-n"}, Stdin::Bytes("program P;\nbegin end.\n"));
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(piped.out.starts_with("%PDF-")) << piped.out.substr(0, 20);
}

// A PDF that cannot be written is said with the system's reason, naming it, and leaves no half of one.
TEST_F(PdfCommandTest, UnwritableDocumentLeavesNothingBehind) {
    WriteFile(dir_.Path() / "a.pas", "begin end.\n");
    fs::create_directory(dir_.Path() / "a.pas.pdf");
    const CliResult r = Pdf(dir_.Path(), {"a.pas"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("\"a.pas.pdf\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Is een map"), std::string::npos) << r.err;
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"a.pas", "a.pas.pdf"}));
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "a.pas.pdf"));
}

}  // namespace
}  // namespace vornikel::test
