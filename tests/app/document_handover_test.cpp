// The previewed document handed to other programs: the clipboard's three flavours, copies without the
// line ends' spaces, and the print preview.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "in_temporary_directory.h"
#include "parser_engine.h"
#include "rtf_reader.h"
#include "uparser.h"

namespace vornikel {
namespace {

using test::ReadFile;

// Trailing spaces of its own on two lines, a tab, and a Latin-1 letter: what a copy must keep as it is.
constexpr char kSource[] = "program P;  \r\n\tbegin { \xE9\xE9n }   \r\nend.\r\n";
constexpr char kSourceText[] = "program P;  \n\tbegin { \xC3\xA9\xC3\xA9n }   \nend.\n";

class DocumentHandoverTest : public test::InTemporaryDirectory {
protected:
    void TearDown() override {
        form_.reset();
        InTemporaryDirectory::TearDown();
    }

    // An RTF run of p.pas, ending in its preview.
    TForm1& Previewed() {
        test::WriteFile(root_ / "p.pas", kSource);
        form_ = std::make_unique<TForm1>();
        form_->FileListBox1->selectionModel()->select(form_->FileListBox1->model()->index(0, 0),
                                                      QItemSelectionModel::Select);
        form_->ParseRtfBtn->click();
        EXPECT_FALSE(form_->RichEdit1->isHidden());
        // The keys work in an active window.
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }
    QAction* Action(const char* name) { return form_->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<TForm1> form_;
};

TEST_F(DocumentHandoverTest, CopyPutsRtfHtmlAndTheSourceTextOnTheClipboard) {
    TForm1& f = Previewed();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(f.RichEdit1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/html")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/plain")));

    // The RTF is the document as written, which our reader reads back as the preview shows it.
    const std::string rtf = data->data(QStringLiteral("text/rtf")).toStdString();
    EXPECT_EQ(rtf, ReadFile(root_ / "p.pas.rtf"));
    EXPECT_EQ(QString::fromStdString(rtf::Read(rtf).PlainText()), f.RichEdit1->toPlainText());

    // The plain text is the source's: its own trailing spaces kept, the line ends' left out.
    EXPECT_EQ(data->text().toStdString(), kSourceText);

    // The HTML is the highlighted block alone, styled on its elements, in UTF-8.
    const std::string html = data->data(QStringLiteral("text/html")).toStdString();
    EXPECT_TRUE(html.starts_with("<meta charset=\"utf-8\">")) << html;
    EXPECT_EQ(html.find("<html"), std::string::npos) << html;
    EXPECT_EQ(html.find("class="), std::string::npos) << html;
    EXPECT_NE(html.find("<pre"), std::string::npos) << html;
    EXPECT_NE(html.find("style="), std::string::npos) << html;
    EXPECT_NE(html.find("\xC3\xA9\xC3\xA9n"), std::string::npos) << "Latin-1 made UTF-8: " << html;
}

TEST_F(DocumentHandoverTest, CopiedSelectionLeavesTheLineEndSpacesOut) {
    TForm1& f = Previewed();
    QTest::keyClick(f.RichEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.RichEdit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kSourceText);

    // The second line from its tab to its end: the source's three spaces, not four.
    QTextCursor cursor = f.RichEdit1->textCursor();
    cursor.setPosition(f.RichEdit1->document()->findBlockByNumber(1).position());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    f.RichEdit1->setTextCursor(cursor);
    QTest::keyClick(f.RichEdit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "\tbegin { \xC3\xA9\xC3\xA9n }   ");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

// Copy and print are there in preview mode only; the print preview shows the document's pages, and
// cancelling it leaves nothing behind.
TEST_F(DocumentHandoverTest, PrintOpensThePreviewOfThePages) {
    TForm1& f = Previewed();
    ASSERT_NE(Action("PrintAction"), nullptr);
    EXPECT_TRUE(Action("PrintAction")->isEnabled());
    EXPECT_TRUE(Action("CopyDocumentAction")->isEnabled());

    const auto before = test::Names(root_);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        shown = dialog->windowTitle();
        dialog->reject();
    });
    QTest::keyClick(f.RichEdit1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shown, QStringLiteral("Afdrukvoorbeeld - p.pas"));
    EXPECT_EQ(test::Names(root_), before);

    f.CloseBtn->click();
    EXPECT_FALSE(Action("PrintAction")->isEnabled());
    EXPECT_FALSE(Action("CopyDocumentAction")->isEnabled());
}

}  // namespace
}  // namespace vornikel
