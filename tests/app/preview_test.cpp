#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "io_error.h"
#include "parser_engine.h"
#include "preview.h"

namespace vornikel::app {
namespace {

// The format of the character at `pos` of the document's plain text.
QTextCharFormat FormatAt(QTextDocument& doc, qsizetype pos) {
    QTextCursor cursor(&doc);
    cursor.setPosition(static_cast<int>(pos) + 1);  // the format of the character before the cursor
    return cursor.charFormat();
}

TEST(MakePreviewDocument, RunsKeepTheirStyleAndLinesBecomeParagraphs) {
    rtf::CharStyle plain;
    plain.font = "Courier New";
    plain.halfPoints = 18;
    rtf::CharStyle bold = plain;
    bold.bold = true;
    rtf::CharStyle comment = plain;
    comment.italic = true;
    comment.color = 0x0000FF;
    rtf::Document d;
    d.runs = {{"begin", bold}, {" x\t:= 1; ", plain}, {"{ uitleg }", comment}, {"\nend.\n", plain}};

    auto doc = MakePreviewDocument(d);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("begin x\t:= 1; { uitleg }\nend.\n"));
    EXPECT_EQ(doc->blockCount(), 3);

    const QTextCharFormat b = FormatAt(*doc, 0);
    EXPECT_EQ(b.fontWeight(), QFont::Bold);
    EXPECT_FALSE(b.fontItalic());
    EXPECT_EQ(b.fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_DOUBLE_EQ(b.fontPointSize(), 9.0);

    const QTextCharFormat p = FormatAt(*doc, 6);
    EXPECT_EQ(p.fontWeight(), QFont::Normal);
    EXPECT_FALSE(p.hasProperty(QTextFormat::ForegroundBrush));  // the automatic colour

    const QTextCharFormat c = FormatAt(*doc, 15);
    EXPECT_TRUE(c.fontItalic());
    EXPECT_EQ(c.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::NoWrap);
}

// Our own RTF documents, read back: the lines of the source with bold reserved words and blue comments.
TEST(LoadPreviewDocument, ShowsAnEngineDocument) {
    TParserEngine engine({.format = OutputFormat::kRtf});
    const std::string source = "program P; { note }\r\nbegin\r\n  Write('x');\r\nend.\r\n";
    const std::string rtf = engine.ConvertText(source);
    auto doc = MakePreviewDocument(rtf::Read(rtf));

    const QString text = doc->toPlainText();
    // Every line ends in " \\par", so in a space.
    EXPECT_TRUE(text.startsWith(QStringLiteral("program P; { note } \nbegin \n  Write('x'); \nend. ")))
        << text.toStdString();
    EXPECT_EQ(FormatAt(*doc, 0).fontWeight(), QFont::Bold);       // "program"
    EXPECT_EQ(FormatAt(*doc, 8).fontWeight(), QFont::Normal);     // "P"
    EXPECT_TRUE(FormatAt(*doc, text.indexOf('{')).fontItalic());  // the comment
    EXPECT_EQ(FormatAt(*doc, text.indexOf('{')).foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatAt(*doc, text.indexOf("begin")).fontWeight(), QFont::Bold);
}

TEST(LoadPreviewDocument, MissingFileIsAnIoError) {
    EXPECT_THROW(LoadPreviewDocument("/nonexistent/doc.rtf"), IoError);
}

}  // namespace
}  // namespace vornikel::app
