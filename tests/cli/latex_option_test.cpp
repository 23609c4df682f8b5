// vornikel-cli --latex: where its documents go, the rules it shares with the other formats, the
// definitions --css prints for it and the one notice for sources only lualatex sets. What TeX makes of
// the documents: tests/engine/latex_document_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"

namespace vornikel::test {
namespace {

class LatexOption : public CliTest {};

TEST_F(LatexOption, UsageErrors) {
    Put("a.pas");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--latex", "--html", "a.pas"}, "kies één formaat"},
        {{"--no-wrap", "--html", "a.pas"}, "--no-wrap werkt alleen met --latex"},
        {{"--latex", "--inline-css", "a.pas"}, "--inline-css werkt alleen met --html"},
        {{"--latex", "--font", "Courier", "a.pas"}, "--font werkt niet met --latex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ExpectUsageError(Run(c.args), c.message);
    }
}

// NAME.tex beside the source, in -d's folder, in -o's file or on standard output; a fragment is the
// listing alone; --css prints the preamble's definitions, which a whole document holds too.
TEST_F(LatexOption, DocumentsFragmentsAndDefinitions) {
    Put("a.pas", "begin end.\r\n");
    CliResult r = Run({"--latex", "a.pas"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string document = Read("a.pas.tex");
    EXPECT_TRUE(document.starts_with("% A listing made by Vornikel.")) << document;
    EXPECT_TRUE(
        document.ends_with("\\begin{VkListing}\n\\VkL{\\VkKeyword{begin }\\VkKeyword{end.}}\n\\end{VkListing}\n"
                           "\\end{document}\n"))
        << document;

    r = Run({"--latex", "--fragment", "-o", "-", "a.pas"});
    EXPECT_EQ(r.out, "\\begin{VkListing}\n\\VkL{\\VkKeyword{begin }\\VkKeyword{end.}}\n\\end{VkListing}\n");
    r = Run({"--latex", "-d", "out", "a.pas"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read("out/a.pas.tex"), document);

    r = Run({"--latex", "--css"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("% The definitions of Vornikel's listings")) << r.out;
    EXPECT_NE(document.find(r.out), std::string::npos) << "the document holds the definitions --css prints";
    EXPECT_NE(r.out.find("\\newcommand*{\\VkComment}[1]{{\\color[HTML]{0000FF}\\itshape#1}}"), std::string::npos);
    r = Run({"--latex", "--css", "--style", "zwartwit", "--no-wrap"});
    EXPECT_NE(r.out.find("\\newcommand*{\\VkComment}[1]{{\\itshape#1}}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\newcommand*{\\VkB}{}"), std::string::npos) << r.out;
}

// Characters beyond pdflatex's: said once per run, naming the first document; Western European ones
// (here in Windows-1252) need nothing said.
TEST_F(LatexOption, SaysOnceWhenOnlyLuaLatexSetsTheSource) {
    Put("west.pas", "{ caf\xe9 \x80 }\r\n");
    Put("greek1.pas", "{ \xce\xb1\xce\xb2 }\r\n");
    Put("greek2.pas", "{ \xce\xb3 }\r\n");
    CliResult r = Run({"--latex", "west.pas"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    r = Run({"--latex", "-j2", "west.pas", "greek1.pas", "greek2.pas"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "vornikel-cli: \"greek1.pas.tex\" bevat tekens die pdflatex niet kan zetten: compileer het met "
              "lualatex\n");
}

}  // namespace
}  // namespace vornikel::test
