// A UTF-8 source's RTF document as a real word processor reads it: LibreOffice, headless, turns it into
// plain text, which must be the source's text. Skipped where LibreOffice is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "parser_engine.h"
#include "test_support.h"

namespace vornikel {
namespace {

TEST(WordProcessor, LibreOfficeReadsUtf8DocumentAsTheSource) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
    test::TempDir dir;
    const std::string source = test::ReadFile(std::string(VORNIKEL_SOURCE_DIR) + "/samples/groeten.pas");
    test::WriteFile(dir.File("utf8.pas"), source);
    TParserEngine engine({.format = OutputFormat::kRtf});
    engine.ConvertFile(dir.File("utf8.pas"), dir.File("utf8.pas.rtf"));

    const std::string command = "cd '" + dir.Path().string() +
                                "' && HOME=\"$PWD\" timeout 120 soffice --headless --convert-to "
                                "'txt:Text (encoded):UTF8' utf8.pas.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text = test::ReadFile(dir.File("utf8.pas.txt"));
    // LibreOffice writes its own byte-order mark and ends lines in its own way; every line of ours also
    // ends in the space before \par.
    if (text.rfind("\xef\xbb\xbf", 0) == 0) text.erase(0, 3);
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.back() == ' ') line.pop_back();
        lines += line + "\n";
        at = end + 1;
    }
    EXPECT_EQ(lines, source + "\n") << "the document's end adds one empty paragraph";
}

}  // namespace
}  // namespace vornikel
