// vornikel-cli --pascal[=DIALECT]: the documents are the engine's Pascal reading of the same bytes, in
// every way a source can come in and a document go out; a dialect the option does not know is a usage
// error, and the dialect is only ever attached.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_process.h"
#include "parser_engine.h"
#include "test_support.h"

namespace vornikel::test {
namespace {

class PascalOptionTest : public CliTest {};

// try, class and operator are reserved in some dialects and not in others; the directive opens a
// string in none of them.
constexpr std::string_view kSource =
    "program P;\r\n{$H+}\r\nvar S: string = 'x'#13; try, class, operator: Byte;\r\n"
    "procedure Q; overload;\r\nbegin S := $FF; end.\r\n";

std::string Expected(bool rtf, PascalDialect dialect, bool lineNumbers = false) {
    return ConvertedText(kSource, {.format = FormatOf(rtf),
                                   .lineNumbers = lineNumbers,
                                   .highlighting = Highlighting::kPascal,
                                   .dialect = dialect});
}

TEST_F(PascalOptionTest, EachDialectInBothFormats) {
    Put("a.pas", kSource);
    for (const bool rtf : {false, true}) {
        const CliResult plain = Run({rtf ? "--rtf" : "--html", "--pascal", "a.pas"});
        EXPECT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(Read(rtf ? "a.pas.rtf" : "a.pas.htm"), Expected(rtf, PascalDialect::kDelphi)) << "delphi by default";
        for (const PascalDialectName& d : kPascalDialects) {
            SCOPED_TRACE(d.name);
            const CliResult r = Run({"--pascal=" + std::string(d.name), rtf ? "--rtf" : "--html", "a.pas"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(Read(rtf ? "a.pas.rtf" : "a.pas.htm"), Expected(rtf, d.dialect));
        }
    }
    // The dialects differ where the source says they should.
    EXPECT_NE(Expected(false, PascalDialect::kDelphi), Expected(false, PascalDialect::kTp));
    EXPECT_NE(Expected(false, PascalDialect::kObjFpc), Expected(false, PascalDialect::kFpc));
}

TEST_F(PascalOptionTest, WithTheOtherOptions) {
    Put("a.pas", kSource);
    Put("d/b.pas", kSource);
    Put("d/e/c.pas", kSource);
    const std::string html = Expected(false, PascalDialect::kObjFpc);

    const CliResult numbered = Run({"--rtf", "-n", "--pascal=objfpc", "-o", "out.rtf", "a.pas"});
    EXPECT_EQ(numbered.exitCode, 0) << numbered.err;
    EXPECT_EQ(Read("out.rtf"), Expected(true, PascalDialect::kObjFpc, true));

    const CliResult piped = Run({"--html", "--pascal=objfpc"}, {.input = Stdin::Bytes(std::string(kSource))});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, html);
    const CliResult dash = Run({"--html", "--pascal=objfpc", "-"}, {.input = Stdin::Bytes(std::string(kSource))});
    EXPECT_EQ(dash.out, html);
    const CliResult toStdout = Run({"--html", "--pascal=objfpc", "--stdout", "a.pas"});
    EXPECT_EQ(toStdout.out, html);

    for (const char* jobs : {"-j1", "-j2"}) {
        SCOPED_TRACE(jobs);
        const CliResult tree = Run({"--html", "--pascal=objfpc", "-r", jobs, "d"});
        EXPECT_EQ(tree.exitCode, 0) << tree.err;
        EXPECT_EQ(Read("d/b.pas.htm"), html);
        EXPECT_EQ(Read("d/e/c.pas.htm"), html);
    }
}

TEST_F(PascalOptionTest, DialectOnlyAttachedAndOnlyKnownOnes) {
    Put("a.pas", kSource);
    Put("fpc", kSource);
    for (const std::string bad : {"--pascal=", "--pascal=Delphi", "--pascal=iso", "--pascal=fpc,tp"}) {
        SCOPED_TRACE(bad);
        const CliResult r = Run({"--html", bad, "a.pas"});
        ExpectUsageError(r, "bij --pascal (kies delphi, objfpc, fpc of tp)");
    }
    EXPECT_FALSE(Exists("a.pas.htm"));

    // In "--pascal fpc" the fpc is a source, read in the default dialect.
    const CliResult r = Run({"--html", "--pascal", "fpc"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read("fpc.htm"), Expected(false, PascalDialect::kDelphi));

    // Without the option, the classic document, byte for byte.
    EXPECT_EQ(Run({"--html", "a.pas"}).exitCode, 0);
    EXPECT_EQ(Read("a.pas.htm"), ConvertedText(kSource, false));
    EXPECT_NE(Read("a.pas.htm"), Expected(false, PascalDialect::kDelphi));
}

TEST_F(PascalOptionTest, HelpNamesTheOptionAndItsDialects) {
    const CliResult r = Run({"--help"});
    EXPECT_NE(r.out.find("--pascal[=DIALECT]"), std::string::npos);
    EXPECT_NE(r.out.find("objfpc, fpc of tp"), std::string::npos);
}

}  // namespace
}  // namespace vornikel::test
