// What the window tells and lets the user do around a run: the opener's failure, stopping a run over
// files that are not text, the minimum size, a list that follows its directory, the keyboard, the busy
// cursor, the preview's title, the toolkit's Dutch texts and long names in dialogs. Waits use
// QTest::qWaitFor and a GoogleTest check, since Qt's QTRY macros do not fail a GoogleTest.
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Misc.h"
#include "application.h"
#include "dialog_recorder.h"
#include "nldlg32.h"
#include "test_support.h"
#include "window_test.h"

namespace vornikel {
namespace {

namespace fs = std::filesystem;
using test::DialogRecorder;

constexpr char kSource[] = "unit A;\r\ninterface\r\nend.\r\n";
constexpr char kNotText[] = "\a";
// The window reads a changed directory within a quarter of a second; the rest is slack for slow builds.
constexpr int kListFollowsMs = 2000;

// The window's fixture (window_test.h) in a directory work/ of its own, with a bin/ directory for a fake
// desktop opener first in PATH.
class WindowFeedbackTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        oldPath_ = qgetenv("PATH");
        fs::create_directories(root_ / "bin");
        dir_ = Enter("work");
    }
    void TearDown() override {
        WindowTest::TearDown();
        qputenv("PATH", oldPath_);
    }

    // An xdg-open that notes its arguments and pid, waits, then exits with `status`.
    void FakeOpener(int status, int seconds = 0) {
        const fs::path script = root_ / "bin" / "xdg-open";
        // The arguments first: the pid file says that both are there.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (root_ / "args").string() << "'\necho $$ > '"
                              << (root_ / "pid").string() << "'\nsleep " << seconds << "\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString((root_ / "bin").string()) + ":" + oldPath_);
    }
    pid_t OpenerPid() {
        std::error_code ec;
        if (fs::file_size(root_ / "pid", ec) == 0 || ec) return 0;  // not yet started, or still writing
        return static_cast<pid_t>(std::stol(test::ReadFile(root_ / "pid")));
    }
    void ShowActive() {
        Form().show();
        Form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    }
    QStringList Selected() {
        QModelIndexList rows = Form().FileListBox1->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end());
        QStringList names;
        for (const QModelIndex& i : rows) names << i.data().toString();
        return names;
    }
    QString Current() { return Form().FileListBox1->currentIndex().data().toString(); }
    void SelectAll() { Form().FileListBox1->selectAll(); }

    QByteArray oldPath_;
};

// The opener runs without a shell, gets the absolute path, is not waited for and is reaped; a failure is
// said once, in Dutch, with the document's full path.
TEST_F(WindowFeedbackTest, HtmlRunReportsAnOpenerThatFails) {
    struct Case {
        const char* name;
        int status;  // -1: no opener in PATH at all
        bool reported;
    };
    const Case cases[] = {{"opens", 0, false}, {"fails", 3, true}, {"missing", -1, true}};
    Write("it's $(touch x) a.pas", kSource);
    const QString document = QString::fromStdString((dir_ / "it's $(touch x) a.pas.htm").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ / "pid");
        if (c.status < 0) {
            qputenv("PATH", QByteArray::fromStdString((root_ / "empty").string()));
        } else {
            FakeOpener(c.status);
        }
        DialogRecorder dialogs;
        Form().ParseHtmlBtn->click();
        if (c.status >= 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return OpenerPid() != 0; }));
            EXPECT_EQ(test::ReadFile(root_ / "args"), document.toStdString() + "\n");
            // Reaped once it ended: not even a zombie answers.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(OpenerPid(), 0) != 0; }));
        }
        if (c.reported) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.dialogs.empty(); }));
            EXPECT_EQ(dialogs.dialogs[0].title, QStringLiteral("Informatie"));
            EXPECT_EQ(dialogs.dialogs[0].text,
                      QLatin1Char('"') + document + QStringLiteral("\"\nis geschreven, maar kon niet worden geopend."));
            EXPECT_EQ(dialogs.dialogs[0].buttons, QStringList{"OK"});
        }
        QTest::qWait(100);  // nothing more comes
        EXPECT_EQ(dialogs.dialogs.size(), c.reported ? 1u : 0u);
        EXPECT_FALSE(fs::exists(dir_ / "x"));
        EXPECT_FALSE(InPreview());
    }
}

TEST_F(WindowFeedbackTest, OpenerThatStaysIsNotWaitedForNorKilledWithTheWindow) {
    Write("a.pas", kSource);
    FakeOpener(0, 2);
    DialogRecorder dialogs;
    Form().ParseHtmlBtn->click();  // returns while the opener runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenerPid() != 0; }));
    const pid_t pid = OpenerPid();
    EXPECT_EQ(::kill(pid, 0), 0);
    form_.reset();
    QTest::qWait(200);
    EXPECT_EQ(::kill(pid, 0), 0) << "the opener went with the window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, 5000));  // ended by itself and reaped
    EXPECT_TRUE(dialogs.dialogs.empty());
}

const QStringList kNotTextButtons = {"OK", "&Alles overslaan", "Af&breken"};

// Many files that are not text: the first dialog offers to skip them all or to stop. Stopping (Afbreken
// or Escape) ends the run quietly: no note and no "nothing to show", but the last document finished
// before the stop is previewed as usual.
TEST_F(WindowFeedbackTest, RunOverFilesThatAreNotTextCanBeStopped) {
    Write("a.pas", kSource);
    for (const char* name : {"b.pas", "c.pas", "d.pas"}) Write(name, kNotText);
    Write("z.pas", kSource);
    for (const char* answer : {"Abort", "Escape"}) {
        SCOPED_TRACE(answer);
        fs::remove(dir_ / "a.pas.rtf");
        fs::remove(dir_ / "z.pas.rtf");
        Form().CloseBtnClick();
        SelectAll();
        DialogRecorder dialogs{QString::fromLatin1(answer)};
        Form().ParseRtfBtn->click();

        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        EXPECT_EQ(dialogs.dialogs[0].title, QStringLiteral("Fout"));
        EXPECT_EQ(dialogs.dialogs[0].text, QStringLiteral("\"b.pas\"\nis geen ASCII bestand."));
        EXPECT_EQ(dialogs.dialogs[0].buttons, kNotTextButtons);
        EXPECT_TRUE(fs::exists(dir_ / "a.pas.rtf"));
        EXPECT_FALSE(fs::exists(dir_ / "z.pas.rtf"));
        EXPECT_TRUE(InPreview());
        EXPECT_TRUE(Form().RichEdit1->toPlainText().startsWith(QStringLiteral("unit A;")));
    }

    // Stopped before any document: nothing at all follows, and the window stays as it was.
    Form().CloseBtnClick();
    Form().FileListBox1->clearSelection();
    for (int row : {1, 2}) {
        Form().FileListBox1->selectionModel()->select(Form().FileListBox1->model()->index(row, 0),
                                                      QItemSelectionModel::Select);
    }
    DialogRecorder dialogs{QStringLiteral("Abort")};
    Form().ParseHtmlBtn->click();
    EXPECT_EQ(dialogs.dialogs.size(), 1u);
    EXPECT_FALSE(InPreview());
}

// "Alles overslaan" converts every remaining text file without another not-text message, and the run
// ends in one message that says how many were skipped, with the note where there is a document: before
// the preview or the hand-over, or as the error that there is nothing to show. The button keeps its
// caption, which the Dutch caption rules would have made "A&lle(n)".
TEST_F(WindowFeedbackTest, SkipAllConvertsTheRestWithOneClosingMessage) {
    for (int i = 100; i < 130; ++i) Write(QStringLiteral("n%1.pas").arg(i).toStdString(), kNotText);
    Write("a.pas", kSource);
    Write("z.pas", kSource);
    const QString skipped = QStringLiteral("30 bestanden zijn overgeslagen omdat ze geen ASCII bestand zijn.");
    struct Case {
        const char* name;
        bool rtf;
        std::vector<int> rows;  // of a.pas, n100 ... n129.pas, z.pas
        QString title, closing;
        std::vector<std::string> documents;
    };
    const Case cases[] = {
        {"RTF, text files around them",
         true,
         {0, 1, 2, 30, 31},
         "Informatie",
         QStringLiteral("3 bestanden zijn overgeslagen omdat ze geen ASCII bestand zijn.\n") +
             "Alleen het laatste bestand uit de lijst wordt als voorbeeld getoond !",
         {"a.pas.rtf", "z.pas.rtf"}},
        {"HTML, the one text file last",
         false,
         {},
         "Informatie",
         skipped + "\nAlleen het laatste bestand uit de lijst wordt als voorbeeld getoond !",
         {"z.pas.htm"}},
        {"nothing but files that are not text",
         true,
         {},
         "Fout",
         skipped + "\nEr is geen bestand beschikbaar om als voorbeeld te tonen.",
         {}},
    };
    std::vector<QUrl> opened;
    SetShellOpenHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form().CloseBtnClick();
        Form().FileListBox1->clearSelection();
        std::vector<int> rows = c.rows;
        if (rows.empty()) {
            for (int row = 1; row <= 30; ++row) rows.push_back(row);
            if (c.documents.size() == 1) rows.push_back(31);
        }
        for (int row : rows) {
            Form().FileListBox1->selectionModel()->select(Form().FileListBox1->model()->index(row, 0),
                                                          QItemSelectionModel::Select);
        }
        opened.clear();
        DialogRecorder dialogs{QStringLiteral("SkipAll")};
        (c.rtf ? Form().ParseRtfBtn : Form().ParseHtmlBtn)->click();

        ASSERT_EQ(dialogs.dialogs.size(), 2u);
        EXPECT_EQ(dialogs.dialogs[0].text, QStringLiteral("\"n100.pas\"\nis geen ASCII bestand."));
        EXPECT_EQ(dialogs.dialogs[0].buttons, kNotTextButtons);
        EXPECT_EQ(dialogs.dialogs[1].title, c.title);
        EXPECT_EQ(dialogs.dialogs[1].text, c.closing);
        EXPECT_EQ(dialogs.dialogs[1].buttons, QStringList{"OK"});
        for (const auto& d : c.documents) EXPECT_TRUE(fs::exists(dir_ / d)) << d;
        EXPECT_EQ(InPreview(), c.rtf && !c.documents.empty());
        EXPECT_EQ(opened.size(), !c.rtf && !c.documents.empty() ? 1u : 0u);
        for (const auto& d : c.documents) fs::remove(dir_ / d);
    }
    SetShellOpenHandler({});
}

TEST_F(WindowFeedbackTest, OnlyOkWhereNoSelectedEntryFollows) {
    for (const char* name : {"b.pas", "c.pas"}) Write(name, kNotText);
    Write("d.pas", kSource);
    struct Case {
        const char* name;
        QStringList select;
        std::vector<QStringList> buttons;
    };
    const Case cases[] = {
        {"one file", {"b.pas"}, {{"OK"}}},
        {"the last of two", {"b.pas", "c.pas"}, {kNotTextButtons, {"OK"}}},
        {"a text file follows", {"c.pas", "d.pas"}, {kNotTextButtons}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form().CloseBtnClick();
        Form().FileListBox1->clearSelection();
        for (const QString& name : c.select) {
            const int row = static_cast<int>(Entries().indexOf(name));
            Form().FileListBox1->selectionModel()->select(Form().FileListBox1->model()->index(row, 0),
                                                          QItemSelectionModel::Select);
        }
        DialogRecorder dialogs;  // OK: the run goes on
        Form().ParseRtfBtn->click();
        ASSERT_GE(dialogs.dialogs.size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i) EXPECT_EQ(dialogs.dialogs[i].buttons, c.buttons[i]) << i;
    }
}

// The busy cursor while the run works, gone for each dialog and at the end, also after a failure.
TEST_F(WindowFeedbackTest, BusyCursorDuringTheRunOnly) {
    Write("a.pas", kSource);
    Write("b.pas", kNotText);
    Write("c.pas", kSource);
    fs::create_directory(dir_ / "c.pas.htm");  // the run ends in an error there
    std::vector<bool> busyAtHandover;
    SetShellOpenHandler([&](const QUrl&) {
        const QCursor* cursor = QApplication::overrideCursor();
        busyAtHandover.push_back(cursor && cursor->shape() == Qt::WaitCursor);
        return true;
    });
    DialogRecorder dialogs;
    Form().FileListBox1->selectionModel()->select(Form().FileListBox1->model()->index(0, 0),
                                                  QItemSelectionModel::Select);
    Form().ParseHtmlBtn->click();
    EXPECT_EQ(busyAtHandover, std::vector<bool>{true});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    SelectAll();
    Form().ParseHtmlBtn->click();
    SetShellOpenHandler({});
    ASSERT_EQ(dialogs.dialogs.size(), 2u);  // b is not text; then the failure for c
    EXPECT_EQ(dialogs.dialogs[1].title, QStringLiteral("Fout"));
    for (const auto& d : dialogs.dialogs) EXPECT_FALSE(d.busyCursor) << d.text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Smaller than the minimum cannot be had; at the minimum the resize arithmetic still holds and no two
// controls overlap or shrink below use, in either mode.
TEST_F(WindowFeedbackTest, MinimumSizeKeepsEveryControlUsable) {
    Write("a.pas", kSource);
    ShowActive();
    TForm1& f = Form();
    f.resize(50, 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.size() == f.minimumSize(); }));
    QWidget* area = f.ClientArea();
    EXPECT_EQ(area->geometry(), QRect(0, f.MenuBar()->height(), f.width(), f.height() - f.MenuBar()->height()));
    const int w = area->width(), h = area->height();
    const int column = (w - 31) / 2;
    EXPECT_EQ(f.DirectoryListBox1->geometry(), QRect(8, 8, column, h - 106));
    EXPECT_EQ(f.FileListBox1->geometry(), QRect(column + 23, 8, column, h - 106));
    EXPECT_EQ(f.ParseHtmlBtn->geometry(), QRect(8, h - 33, 2 * column + 15, 25));

    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "selection");
        if (preview) f.ParseRtfBtn->click();
        ASSERT_EQ(InPreview(), preview);
        std::vector<QWidget*> shown;
        for (QWidget* c : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (c->isVisible()) shown.push_back(c);
        }
        ASSERT_EQ(shown.size(), preview ? 2u : 6u);
        for (QWidget* c : shown) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_TRUE(area->rect().contains(c->geometry()));
            EXPECT_GE(c->width(), 150);
            EXPECT_GE(c->height(), 19);
            if (auto* b = qobject_cast<QPushButton*>(c)) {
                EXPECT_GE(b->width(), b->sizeHint().width());
            }
            if (qobject_cast<QAbstractItemView*>(c)) {
                EXPECT_GE(c->height(), 100);
            }
            for (QWidget* other : shown) {
                if (other != c) {
                    EXPECT_FALSE(c->geometry().intersects(other->geometry())) << other->objectName().toStdString();
                }
            }
        }
    }
}

// Files created, removed and renamed while the list is shown: listed within a second, the remaining
// selection and current entry kept, the buttons following the selection.
TEST_F(WindowFeedbackTest, ListFollowsItsDirectory) {
    for (const char* name : {"a.pas", "b.pas", "c.pas", "d.pas"}) Write(name, kSource);
    TForm1& f = Form();
    QItemSelectionModel* selection = f.FileListBox1->selectionModel();
    selection->clearSelection();
    for (int row : {1, 2}) selection->select(f.FileListBox1->model()->index(row, 0), QItemSelectionModel::Select);
    selection->setCurrentIndex(f.FileListBox1->model()->index(2, 0), QItemSelectionModel::NoUpdate);

    Write("0.pas", kSource);
    Write("notes.txt", "not shown by the filter\r\n");
    fs::remove(dir_ / "a.pas");
    fs::rename(dir_ / "b.pas", dir_ / "e.pas");
    const QStringList followed{"0.pas", "c.pas", "d.pas", "e.pas"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries() == followed; }, kListFollowsMs))
        << Entries().join(' ').toStdString();
    EXPECT_EQ(Selected(), QStringList{"c.pas"});
    EXPECT_EQ(Current(), QStringLiteral("c.pas"));
    EXPECT_TRUE(f.ParseRtfBtn->isEnabled());

    // The last selected entry goes: nothing is selected, so the buttons are disabled.
    fs::remove(dir_ / "c.pas");
    const QStringList lessFollowed{"0.pas", "d.pas", "e.pas"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries() == lessFollowed; }, kListFollowsMs))
        << Entries().join(' ').toStdString();
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_FALSE(f.ParseRtfBtn->isEnabled());
    EXPECT_FALSE(f.ParseHtmlBtn->isEnabled());

    // A new file selected by the user: the enabling follows the next change.
    selection->select(f.FileListBox1->model()->index(1, 0), QItemSelectionModel::Select);
    Write("f.pas", kSource);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries().size() == 4; }, kListFollowsMs));
    EXPECT_EQ(Selected(), QStringList{"d.pas"});
    EXPECT_TRUE(f.ParseRtfBtn->isEnabled());
}

TEST_F(WindowFeedbackTest, RunsDocumentsAreListedAndF5RefreshesAtOnce) {
    Write("a.pas", kSource);
    ShowActive();
    ChooseFilter(4);  // every file
    ASSERT_EQ(Entries(), QStringList{"a.pas"});
    DialogRecorder dialogs;
    Form().ParseRtfBtn->click();
    EXPECT_EQ(Entries(), (QStringList{"a.pas", "a.pas.rtf"}));
    EXPECT_EQ(Selected(), QStringList{"a.pas"});
    Form().CloseBtnClick();

    Write("b.pas", kSource);
    QTest::keyClick(&Form(), Qt::Key_F5);  // no event has reached the watcher yet
    EXPECT_EQ(Entries(), (QStringList{"a.pas", "a.pas.rtf", "b.pas"}));
    EXPECT_TRUE(dialogs.dialogs.empty());
}

// Return and Enter press the focused button; Escape closes the preview; the title names its document.
TEST_F(WindowFeedbackTest, KeyboardDrivesTheWindowAndTheTitleNamesThePreview) {
    Write("a.pas", kSource);
    ShowActive();
    TForm1& f = Form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Vornikel"));
    QTest::keyClick(&f, Qt::Key_Escape);  // nothing to close
    EXPECT_FALSE(InPreview());

    f.ParseRtfBtn->setFocus();
    QTest::keyClick(f.ParseRtfBtn, Qt::Key_Return);
    ASSERT_TRUE(InPreview());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Vornikel - a.pas.rtf"));
    EXPECT_TRUE(f.RichEdit1->hasFocus());
    QTest::keyClick(f.RichEdit1, Qt::Key_Escape);
    EXPECT_FALSE(InPreview());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Vornikel"));

    f.ParseRtfBtn->setFocus();
    QTest::keyClick(f.ParseRtfBtn, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(InPreview());
    f.CloseBtn->setFocus();
    QTest::keyClick(f.CloseBtn, Qt::Key_Return);
    EXPECT_FALSE(InPreview());
}

TEST_F(WindowFeedbackTest, PreviewIsReadWithTheKeyboard) {
    std::string source;
    for (int i = 0; i < 300; ++i) source += "writeln(" + std::to_string(i) + ");\r\n";
    Write("long.pas", source);
    ShowActive();
    TForm1& f = Form();
    f.ParseRtfBtn->click();
    ASSERT_TRUE(InPreview());
    QTextEdit* view = f.RichEdit1;
    ASSERT_TRUE(view->hasFocus());

    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->textCursor().blockNumber(), 1);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(view->textCursor().atEnd());
    EXPECT_GT(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum() - view->viewport()->height());
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(view->textCursor().atStart());
    EXPECT_LT(view->verticalScrollBar()->value(), view->viewport()->height());

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The source's lines: the space before each RTF line end is the document's, not the source's.
    std::string lines = source;
    std::erase(lines, '\r');
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), lines);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("writeln(299);")));
    EXPECT_EQ(test::ReadFile(dir_ / "long.pas"), source) << "the read-only view changed nothing";
}

// The entry the keyboard is on is framed in the list and in the tree while the view has the focus.
TEST_F(WindowFeedbackTest, FocusedEntryIsFramed) {
    fs::create_directory(dir_ / "sub");
    Write("a.pas", kSource);
    Write("b.pas", kSource);
    ShowActive();
    TForm1& f = Form();
    struct Case {
        QAbstractItemView* view;
        int moveDown;  // rows the keyboard moves without selecting
        bool selected;
    };
    const Case cases[] = {{f.FileListBox1, 0, true}, {f.FileListBox1, 1, false}, {f.DirectoryListBox1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view->objectName().toStdString() + " " + std::to_string(c.moveDown));
        QModelIndex current = c.view->currentIndex();
        for (int i = 0; i < c.moveDown; ++i) current = c.view->model()->index(current.row() + 1, 0);
        c.view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        ASSERT_EQ(c.view->selectionModel()->isSelected(current), c.selected);
        const QRect rect = c.view->visualRect(current);
        const int top = rect.top() + (c.selected ? 1 : 0);  // a selected row's frame stands inside it
        const auto pixel = [&] { return c.view->viewport()->grab().toImage().pixelColor(rect.center().x(), top); };
        f.ParseHtmlBtn->setFocus();
        const QColor unfocused = pixel();
        c.view->setFocus();
        ASSERT_TRUE(c.view->hasFocus());
        const QColor frame = c.view->palette().color(c.selected ? QPalette::HighlightedText : QPalette::Text);
        EXPECT_EQ(pixel(), frame);
        EXPECT_NE(unfocused, frame);
    }
}

TEST_F(WindowFeedbackTest, ToolkitTextsInDutch) {
    QTranslator* translator = app::InstallToolkitTranslations();
    if (!translator) GTEST_SKIP() << "the toolkit's Dutch translations (qtbase_nl.qm) are not installed";
    std::unique_ptr<QMenu> menu(Form().RichEdit1->createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_TRUE(texts.contains(QStringLiteral("Kopiëren"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Alles selecteren"))) << texts.join(QLatin1Char('|')).toStdString();
}

// A name without spaces, longer than any line, is wrapped inside itself: the dialog fits the screen and
// its message has the height of all its lines.
TEST_F(WindowFeedbackTest, LongNamesInDialogsAreWrappedWhole) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        QString msg;
        bool wraps;
    };
    const Case cases[] = {
        {"short", QStringLiteral("\"a.pas\"\ris geen ASCII bestand."), false},
        {"200 letters",
         QStringLiteral("\"") + QString(200, QLatin1Char('x')) + QStringLiteral(".pas\"\ris geen ASCII bestand."),
         true},
        {"a long path",
         QStringLiteral("\"") + QStringLiteral("/map").repeated(300) + QStringLiteral("\"\ris geschreven."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = NlCreateDialog(c.msg, QStringLiteral("Fout"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, -1, -1);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("Message"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString(c.msg).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        EXPECT_LE(dialog->width(), screen.width());
        EXPECT_LE(dialog->height(), screen.height());

        const QFontMetrics metrics(label->font());
        int lines = 0;
        for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
            lines += static_cast<int>(std::ceil(metrics.horizontalAdvance(paragraph) / double(label->width())));
        }
        EXPECT_GE(label->height(), lines * metrics.height());
        EXPECT_EQ(lines > 2, c.wraps);
    }
}

// The tooltip the view shows over `index`, brought into sight first; empty when it shows none.
QString TooltipOver(QAbstractItemView* view, const QModelIndex& index) {
    view->scrollTo(index);
    QToolTip::hideText();  // it fades out
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
    const QPoint pos = rect.center();
    QHelpEvent event(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QModelIndex Find(const QAbstractItemModel* model, const QString& text, const QModelIndex& parent = {}) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == text) return index;
        if (const QModelIndex found = Find(model, text, index); found.isValid()) return found;
    }
    return {};
}

// An entry cut short in the file list or the folder tree shows its whole name as a tooltip, one shown
// whole shows none; the filter selector's popup shows its entries whole, however narrow the selector.
TEST_F(WindowFeedbackTest, LongNamesShowWhole) {
    const QString longFile = QStringLiteral("a unit whose name is far too long for the list beside it ") +
                             QString(30, QLatin1Char('x')) + QStringLiteral(".pas");
    const QString longDir = QStringLiteral("a folder whose name is far too long for the tree ") + QString(30, 'y');
    Write(longFile.toStdString(), kSource);
    Write("b.pas", kSource);
    fs::create_directory(dir_ / longDir.toStdString());
    ShowActive();
    Form().resize(Form().minimumSize());
    QApplication::processEvents();

    QListView* list = Form().FileListBox1;
    QTreeWidget* tree = Form().DirectoryListBox1;
    EXPECT_EQ(TooltipOver(list, Find(list->model(), longFile)), longFile);
    EXPECT_EQ(TooltipOver(list, Find(list->model(), QStringLiteral("b.pas"))), QString());
    EXPECT_EQ(TooltipOver(tree, Find(tree->model(), longDir)), longDir);
    EXPECT_EQ(TooltipOver(tree, Find(tree->model(), QStringLiteral("work"))), QString());
    QToolTip::hideText();

    QComboBox* filters = Form().FilterComboBox1;
    filters->showPopup();
    const QFontMetrics metrics(filters->view()->font());
    int widest = 0;
    for (int i = 0; i < filters->count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(filters->itemText(i)));
    }
    EXPECT_GT(widest, filters->width());  // the case in point: entries wider than the selector
    EXPECT_GE(filters->view()->viewport()->width(), widest);
    filters->hidePopup();
}

}  // namespace
}  // namespace vornikel
