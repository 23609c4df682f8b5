/*
 * Reaches the window through Form(), so the first call that needs a control also constructs the
 * window, and files a test writes before that call are already on disk when the constructor runs.
 */
#include "window_test.h"

#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace vornikel::test {

void WindowTest::SetUp() {
    InTemporaryDirectory::SetUp();
    dir_ = root_;
}

void WindowTest::TearDown() {
    form_.reset();
    InTemporaryDirectory::TearDown();
}

void WindowTest::Write(const std::string& name, std::string_view bytes) { WriteFile(dir_ / name, bytes); }

TForm1& WindowTest::Form() {
    if (!form_) form_ = std::make_unique<TForm1>();
    return *form_;
}

QStringList WindowTest::Entries() {
    QStringList entries;
    const QAbstractItemModel* model = Form().FileListBox1->model();
    for (int i = 0; i < model->rowCount(); ++i) entries << model->index(i, 0).data().toString();
    return entries;
}

void WindowTest::ChooseFilter(int index) {
    Form().FilterComboBox1->setCurrentIndex(index);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is emitted
    // by hand.
    emit Form().FilterComboBox1->activated(index);
}

bool WindowTest::InPreview() {
    TForm1& f = Form();
    // isHidden() looks at the control's own flag; isVisible() would be false for every control
    // while the window itself is not shown.
    const bool preview = !f.RichEdit1->isHidden() && !f.CloseBtn->isHidden();
    const bool selection = !f.ParseRtfBtn->isHidden() && !f.ParseHtmlBtn->isHidden() && !f.FileListBox1->isHidden() &&
                           !f.DirectoryListBox1->isHidden() && !f.DriveComboBox1->isHidden() &&
                           !f.FilterComboBox1->isHidden();
    EXPECT_NE(preview, selection) << "controls of both modes shown or hidden together";
    return preview;
}

}  // namespace vornikel::test
