// The printed pages, read back from a PDF by poppler's tools: as many pages as the document needs, each
// with its header, the document's text whole (long lines wrapped, not cut), A4 and embedded fonts.
#include <QDateTime>
#include <QPdfWriter>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pages.h"
#include "parser_engine.h"
#include "preview.h"
#include "rtf_reader.h"
#include "test_support.h"

namespace vornikel::app {
namespace {

namespace fs = std::filesystem;

// The standard output of `command`, or nullopt when it could not run.

bool HavePoppler() { return test::CommandOutput("pdftotext -v 2>&1").has_value(); }

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    }

    // `source` converted as the window does, printed into a PDF; the number of pages PrintPages drew.
    int Print(const std::string& source, const DocumentOptions& options, const PageHeader& header) {
        TParserEngine engine(options);
        const auto document = MakePreviewDocument(rtf::Read(engine.ConvertText(source)));
        QPdfWriter writer(QString::fromStdString(pdf_.string()));
        writer.setPageLayout(DefaultPageLayout());
        return PrintPages(*document, header, writer);
    }
    std::string Text(const char* how = "-layout") {
        return test::CommandOutput(std::string("pdftotext ") + how + " " + pdf_.string() + " -").value_or("");
    }

    test::TempDir dir_;
    fs::path pdf_ = dir_.Path() / "out.pdf";
};

TEST_F(PagesTest, EveryPageHasItsHeaderAndTheTextIsWhole) {
    std::string source;
    for (int i = 1; i <= 150; ++i) source.append("  writeln('regel ").append(std::to_string(i)).append("');\r\n");
    // Far wider than the page: wrapped onto rows of its own, never cut.
    std::string wide = "{ lang:";
    for (int i = 0; i < 60; ++i) wide.append(" woord").append(std::to_string(i));
    wide += " }";
    source += wide + "\r\nend.\r\n";
    const QDateTime date(QDate(2026, 12, 15), QTime(10, 0));
    const int pages = Print(source, {.format = OutputFormat::kRtf}, {QStringLiteral("proef.pas"), date});
    ASSERT_GE(pages, 2);

    const std::string info = test::CommandOutput("pdfinfo " + pdf_.string()).value_or("");
    EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string fonts = test::CommandOutput("pdffonts " + pdf_.string()).value_or("");
    // Every font embedded: the column "emb" (the fourth from the right) says yes.
    std::istringstream fontRows(fonts);
    int embedded = 0;
    for (std::string row; std::getline(fontRows, row);) {
        if (row.find("TrueType") == std::string::npos) continue;
        EXPECT_NE(row.find(" yes "), std::string::npos) << row;
        ++embedded;
    }
    EXPECT_GE(embedded, 2) << fonts;  // the plain and the bold text at least

    const std::string text = Text();
    EXPECT_EQ(Count(text, "proef.pas"), static_cast<std::size_t>(pages));
    EXPECT_EQ(Count(text, "15 december 2026"), static_cast<std::size_t>(pages));
    for (int p = 1; p <= pages; ++p) {
        EXPECT_EQ(Count(text, "pagina " + std::to_string(p) + " van " + std::to_string(pages)), 1u) << p;
    }
    for (int i = 1; i <= 150; ++i) {
        EXPECT_EQ(Count(text, "writeln('regel " + std::to_string(i) + "');"), 1u) << i;
    }
    // The wide line whole, over more than one row.
    const std::string raw = Text("-raw");
    const std::size_t from = raw.find("{ lang:");
    const std::size_t to = raw.find("woord59 }", from);
    ASSERT_NE(to, std::string::npos) << raw;
    std::string rows = raw.substr(from, to + 9 - from);
    EXPECT_GE(Count(rows, "\n"), 1u) << "the wide line stayed on one row";
    std::replace(rows.begin(), rows.end(), '\n', ' ');
    EXPECT_EQ(rows, wide);
}

// With numbers, a wrapped line's second row has none: the numbers count the source's lines.
TEST_F(PagesTest, AWrappedLineKeepsOneNumber) {
    std::string source = "begin\n";
    for (int i = 0; i < 40; ++i) source.append("x").append(std::to_string(i)).append(" := 1; ");
    source += "\nend.\n";
    ASSERT_EQ(Print(source, {.format = OutputFormat::kRtf, .lineNumbers = true}, {QStringLiteral("n.pas"), {}}), 1);
    // The rows below the header that begin with a number and a space.
    std::vector<std::string> numbered;
    std::istringstream rows(Text("-raw"));
    std::string header;
    std::getline(rows, header);
    for (std::string row; std::getline(rows, row);) {
        const std::size_t digits = row.find_first_not_of("0123456789");
        if (digits > 0 && digits != std::string::npos && row[digits] == ' ') numbered.push_back(row.substr(0, 8));
    }
    EXPECT_EQ(numbered, (std::vector<std::string>{"1 begin", "2 x0 := ", "3 end."}));
}

}  // namespace
}  // namespace vornikel::app
