// The LaTeX goldens (data/latex/) as TeX reads them: pdflatex and lualatex compile each without a
// warning, and the PDF's text (pdftotext) gives the source's characters back line by line. The listing
// alone (fragment) is compiled the way its user would: \input into a document whose preamble holds the
// definitions `--latex --css` prints.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "characters.h"
#include "parser_engine.h"
#include "source_reader.h"
#include "test_support.h"

namespace vornikel {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* program) { return ::access((std::string("/usr/bin/") + program).c_str(), X_OK) == 0; }

// The source's lines as UTF-8 without white space (which the PDF keeps only as distances), empty ones
// left out.
std::vector<std::string> SourceCharacters(const std::string& source) {
    SourceReader reader = SourceReader::FromMemory(source);
    std::vector<std::string> lines;
    for (std::string_view line; reader.NextLine(line);) {
        std::string text;
        for (std::size_t i = 0; i < line.size();) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c < 0x80) {
                if (c > ' ') text += static_cast<char>(c);
                ++i;
                continue;
            }
            const characters::Character ch = characters::HighCharacterAt(line, i, reader.Utf8());
            char bytes[4];
            text.append(bytes, characters::PutUtf8(ch.cp, bytes));
            i += ch.length;
        }
        if (!text.empty()) lines.push_back(text);
    }
    return lines;
}

// pdftotext's lines (as laid out: a wide gap is no column break) the same way, a line that wrapped
// (its end marked) joined with the next.
std::vector<std::string> PdfCharacters(const std::string& text) {
    constexpr std::string_view kMark = "\xe2\x86\x90-";  // the hooked arrow, as pdftotext reads it
    std::vector<std::string> lines;
    bool joinNext = false;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (std::size_t i = from; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c > ' ') line += static_cast<char>(c);
        }
        from = end + 1;
        const bool wrapped = line.ends_with(kMark);
        if (wrapped) line.resize(line.size() - kMark.size());
        if (joinNext && !lines.empty()) {
            lines.back() += line;
        } else if (!line.empty()) {
            lines.push_back(line);
        }
        joinNext = wrapped;
    }
    return lines;
}

struct Compiled {
    int status;
    std::string log, text;
};

// Compiles `document` (main.tex in `dir`) with `engine`; the PDF's text by pdftotext.
Compiled Compile(const fs::path& dir, const char* engine) {
    const std::string run = "cd '" + dir.string() + "' && " + engine +
                            " -interaction=nonstopmode -halt-on-error main.tex > /dev/null 2>&1 && pdftotext "
                            "-layout -enc UTF-8 main.pdf main.txt";
    Compiled c{std::system(run.c_str()), test::ReadFile(dir / "main.log"), {}};
    if (fs::exists(dir / "main.txt")) c.text = test::ReadFile(dir / "main.txt");
    return c;
}

// What in a log tells of a fault in the listing: a warning (a font shape substituted, say), a box that
// does not fit, a character the font lacks.
std::vector<std::string> Complaints(const std::string& log) {
    std::vector<std::string> found;
    for (const char* sign : {"Warning", "Overfull", "Underfull", "Missing character"}) {
        for (std::size_t at = log.find(sign); at != std::string::npos; at = log.find(sign, at + 1)) {
            found.push_back(log.substr(at, log.find('\n', at) - at));
        }
    }
    return found;
}

struct Case {
    const char* name;
    const char* source;  // below data/latex/
    bool pdflatex;       // pdflatex sets its characters; lualatex sets every case
};

class LatexDocument : public testing::TestWithParam<Case> {};

TEST_P(LatexDocument, CompilesWithoutWarningAndGivesTheSourceBack) {
    const Case& c = GetParam();
    const fs::path source = fs::path(VORNIKEL_TEST_DATA) / "latex" / c.source;
    const std::string tex = test::ReadFile(source.string() + ".tex");
    test::TempDir dir;
    std::vector<std::string> expected = SourceCharacters(test::ReadFile(source));
    if (tex.starts_with("\\begin{VkListing}")) {
        // The listing alone, in a document of its user's; the golden's options are the fragment case's
        // of document_test.cpp.
        DocumentOptions options;
        options.highlighting = Highlighting::kPascal;
        options.lineNumbers = true;
        options.look.style = "zwartwit";
        options.wrap = false;
        test::WriteFile(dir.Path() / "listing.tex", tex);
        test::WriteFile(dir.Path() / "main.tex",
                        "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n"
                        "\\usepackage{lmodern}\n" +
                            LatexDefinitionsOf(options) +
                            "\\begin{document}\nThe listing:\n\\input{listing}\n"
                            "\\end{document}\n");
        for (std::size_t k = 0; k < expected.size(); ++k) expected[k] = std::to_string(k + 1) + expected[k];
        expected.insert(expected.begin(), "Thelisting:");
    } else {
        test::WriteFile(dir.Path() / "main.tex", tex);
    }
    for (const char* engine : {"pdflatex", "lualatex"}) {
        if (std::string_view(engine) == "pdflatex" && !c.pdflatex) continue;
        SCOPED_TRACE(engine);
        if (!Installed(engine) || !Installed("pdftotext")) {
            GTEST_SKIP() << engine << " or pdftotext is not installed (build.sh test installs them)";
        }
        const Compiled compiled = Compile(dir.Path(), engine);
        ASSERT_EQ(compiled.status, 0) << compiled.log;
        EXPECT_EQ(Complaints(compiled.log), std::vector<std::string>{});
        std::vector<std::string> text = PdfCharacters(compiled.text);
        if (!text.empty() && text.back() == "1") text.pop_back();  // the page number
        EXPECT_EQ(text, expected) << compiled.text;
    }
}

const Case kCases[] = {
    {"document", "document/specials.pas", true},
    {"unicode", "unicode/greek.pas", false},
    {"fragment", "fragment/show.pp", true},
};
INSTANTIATE_TEST_SUITE_P(Goldens, LatexDocument, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vornikel
