#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <new>

#include "Misc.h"
#include "application.h"
#include "dialog_recorder.h"
#include "io_error.h"
#include "kept_choices.h"
#include "parser_engine.h"
#include "test_support.h"
#include "window_test.h"

namespace vornikel {
namespace {

namespace fs = std::filesystem;
using test::DialogRecorder;
using test::ReadFile;

constexpr char kSourceA[] = "unit A;\r\ninterface\r\nend.\r\n";
constexpr char kSourceB[] = "program B; { b }\r\nbegin\r\nend.\r\n";
constexpr char kNotText[] = "program C;\a\r\n";

// The window's fixture (window_test.h) with a recorder that answers every dialog, and a desktop that only
// notes what it was asked to open.
class FormTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetShellOpenHandler([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        WindowTest::TearDown();
        SetShellOpenHandler({});
    }

    std::vector<int> SelectedRows() {
        std::vector<int> rows;
        for (const QModelIndex& i : Form().FileListBox1->selectionModel()->selectedRows()) rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void Select(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = Form().FileListBox1->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(Form().FileListBox1->model()->index(row, 0), QItemSelectionModel::Select);
        }
    }
    void ActivateDirectory(const QString& text) {
        const auto items = Form().DirectoryListBox1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        emit Form().DirectoryListBox1->itemActivated(items.front(), 0);
        QCoreApplication::processEvents();  // the change is queued after the view's event
    }
    bool ButtonsEnabled() {
        EXPECT_EQ(Form().ParseRtfBtn->isEnabled(), Form().ParseHtmlBtn->isEnabled());
        return Form().ParseRtfBtn->isEnabled();
    }

    std::vector<QUrl> opened_;
    DialogRecorder dialogs_;
};

TEST_F(FormTest, DesignControls) {
    TForm1& f = Form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Vornikel"));
    for (const char* name : {"ParseRtfBtn", "RichEdit1", "DriveComboBox1", "DirectoryListBox1", "FileListBox1",
                             "CloseBtn", "FilterComboBox1", "ParseHtmlBtn"}) {
        EXPECT_NE(f.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    }
    EXPECT_EQ(f.ParseRtfBtn->text(), QStringLiteral("Pas -> RTF"));
    EXPECT_EQ(f.ParseHtmlBtn->text(), QStringLiteral("Pas -> HTML"));
    EXPECT_EQ(f.CloseBtn->text(), QStringLiteral("Voorbeelvenster sluiten"));
    // The buttons stand out: bold captions larger than the window's text, red while they can be pressed,
    // the style's own colour when they cannot.
    for (QPushButton* b : {f.ParseRtfBtn, f.ParseHtmlBtn, f.CloseBtn}) {
        EXPECT_TRUE(QFontInfo(b->font()).bold());
        EXPECT_GT(QFontInfo(b->font()).pixelSize(), QFontInfo(f.font()).pixelSize());
        const QColor usable = b->palette().color(QPalette::Active, QPalette::ButtonText);
        EXPECT_EQ(usable.hslHue(), 0);
        EXPECT_GT(usable.hslSaturation(), 200);
        EXPECT_NE(b->palette().color(QPalette::Disabled, QPalette::ButtonText), usable);
    }
    EXPECT_EQ(f.FilterComboBox1->currentIndex(), 0);
    EXPECT_TRUE(f.RichEdit1->isReadOnly());
    EXPECT_EQ(f.RichEdit1->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(f.FileListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The tab order, following the chain from the first control.
    QStringList order;
    QWidget* w = f.ParseRtfBtn;
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || w->objectName().isEmpty()) w = w->nextInFocusChain();
        order << w->objectName();
    }
    EXPECT_EQ(order, (QStringList{"ParseRtfBtn", "RichEdit1", "DriveComboBox1", "DirectoryListBox1", "FileListBox1",
                                  "CloseBtn", "FilterComboBox1", "ParseHtmlBtn"}));
    EXPECT_TRUE(dialogs_.dialogs.empty());
}

// On a dark desktop theme the preview stays a light page with dark text, and the buttons' red captions
// keep a contrast of 3:1 at least against the buttons.
TEST_F(FormTest, DarkThemeKeepsThePreviewAPageAndTheCaptionsLegible) {
    const QPalette original = QApplication::palette();
    QPalette dark;
    for (const auto& [role, colour] :
         {std::pair{QPalette::Window, QColor(0x35, 0x35, 0x35)}, std::pair{QPalette::Base, QColor(0x2a, 0x2a, 0x2a)},
          std::pair{QPalette::Button, QColor(0x3d, 0x3d, 0x3d)}, std::pair{QPalette::Text, QColor(Qt::white)},
          std::pair{QPalette::WindowText, QColor(Qt::white)}, std::pair{QPalette::ButtonText, QColor(Qt::white)}}) {
        dark.setColor(role, colour);
    }
    QApplication::setPalette(dark);
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{original};

    Write("b.pas", kSourceB);
    TForm1& f = Form();
    Select({0});
    f.ParseRtfBtn->click();
    ASSERT_TRUE(InPreview());
    const QPalette page = f.RichEdit1->viewport()->palette();
    EXPECT_GT(page.color(QPalette::Base).lightness(), 240);
    EXPECT_LT(page.color(QPalette::Text).lightness(), 40);
    for (QPushButton* b : {f.ParseRtfBtn, f.ParseHtmlBtn, f.CloseBtn}) {
        SCOPED_TRACE(b->objectName().toStdString());
        const QColor caption = b->palette().color(QPalette::Active, QPalette::ButtonText);
        const QColor button = b->palette().color(QPalette::Active, QPalette::Button);
        EXPECT_EQ(caption.hslHue(), 0);
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const double hi = std::max(luminance(caption), luminance(button));
        const double lo = std::min(luminance(caption), luminance(button));
        EXPECT_GE((hi + 0.05) / (lo + 0.05), 3.0)
            << caption.name().toStdString() << " on " << button.name().toStdString();
    }
}

// Each filter names the patterns it lists, and lists the files they match; the last lists every file.
TEST_F(FormTest, FiltersListWhatTheyName) {
    for (const char* name : {"a.pas", "B.DPR", "c.dfm", "d.txt", "README", "e.pp", "f.LPR", "g.inc"}) {
        Write(name, kSourceA);
    }
    TForm1& f = Form();
    const QStringList expected[] = {
        {"a.pas", "B.DPR"}, {"a.pas", "B.DPR", "c.dfm"}, {"d.txt"}, {"a.pas", "B.DPR", "e.pp", "f.LPR", "g.inc"}};
    const int filters = f.FilterComboBox1->count();
    ASSERT_EQ(filters, 5);
    // Free Pascal's sources just before every file, which stays last (the files given at start need it).
    EXPECT_EQ(f.FilterComboBox1->itemText(3), QStringLiteral("Free Pascal (*.pas;*.pp;*.dpr;*.lpr;*.inc)"));
    EXPECT_EQ(f.FilterComboBox1->itemText(4), QStringLiteral("Alle bestanden (*.*)"));
    for (int i = 0; i < filters; ++i) {
        const QString description = f.FilterComboBox1->itemText(i);
        SCOPED_TRACE(description.toStdString());
        const QString mask = f.FilterComboBox1->itemData(i).toString();
        for (const QString& pattern : mask.split(';')) EXPECT_TRUE(description.contains(pattern));
        ChooseFilter(i);
        if (i < 4) {
            EXPECT_EQ(Entries(), expected[i]);
        }
    }
    EXPECT_EQ(Entries(), (QStringList{"a.pas", "B.DPR", "c.dfm", "d.txt", "e.pp", "f.LPR", "g.inc", "README"}));
}

TEST_F(FormTest, FormResizeLaysOutExactly) {
    struct Case {
        int w, h;
        int treeWidth, listLeft, wide, htmlTop, rtfTop, selectorTop, listHeight, richHeight;
    };
    const Case cases[] = {
        {556, 480, 262, 285, 539, 447, 417, 390, 374, 401},
        {656, 480, 312, 335, 639, 447, 417, 390, 374, 401},  // 100 wider: columns +50, buttons +100
        {557, 600, 263, 286, 541, 567, 537, 510, 494, 521},  // odd width: the half is truncated
        {1200, 900, 584, 607, 1183, 867, 837, 810, 794, 821},
    };
    TForm1& f = Form();
    // The first window: the controls' area below the menu bar is the classic 556 x 480.
    f.FormResize();
    EXPECT_EQ(f.ClientArea()->size(), QSize(556, 480));
    EXPECT_EQ(f.ClientArea()->y(), f.MenuBar()->height());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        f.resize(c.w, c.h + f.MenuBar()->height());
        f.FormResize();
        EXPECT_EQ(f.DirectoryListBox1->geometry(), QRect(8, 8, c.treeWidth, c.listHeight));
        EXPECT_EQ(f.FileListBox1->geometry(), QRect(c.listLeft, 8, c.treeWidth, c.listHeight));
        EXPECT_EQ(f.DriveComboBox1->geometry(), QRect(8, c.selectorTop, c.treeWidth, 19));
        EXPECT_EQ(f.FilterComboBox1->geometry(), QRect(c.listLeft, c.selectorTop, c.treeWidth, 21));
        EXPECT_EQ(f.RichEdit1->geometry(), QRect(8, 8, c.wide, c.richHeight));
        EXPECT_EQ(f.ParseRtfBtn->geometry(), QRect(8, c.rtfTop, c.wide, 25));
        EXPECT_EQ(f.ParseHtmlBtn->geometry(), QRect(8, c.htmlTop, c.wide, 25));
        // The close button covers both conversion buttons and their gap exactly.
        EXPECT_EQ(f.CloseBtn->geometry(), f.ParseRtfBtn->geometry().united(f.ParseHtmlBtn->geometry()));
    }
}

TEST_F(FormTest, ResizingTheShownWindowLaysItOut) {
    TForm1& f = Form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.resize(700, 500 + f.MenuBar()->height());
    // qWaitFor with a GoogleTest check: Qt's QTRY macros would not fail a GoogleTest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ParseHtmlBtn->y() == 500 - 25 - 8; })) << f.ParseHtmlBtn->y();
    EXPECT_EQ(f.ParseHtmlBtn->width(), (700 - 31) / 2 * 2 + 15);
}

TEST_F(FormTest, ButtonsFollowTheChangeEvents) {
    Write("notes.txt", "text\r\n");
    Write("form.dfm", "object F: TF\r\nend\r\n");
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(ButtonsEnabled());  // nothing matches the first filter

    struct Step {
        int filter;
        QStringList entries;
        bool enabled;
    };
    const Step steps[] = {
        {1, {"form.dfm"}, true},
        {4, {"form.dfm", "notes.txt"}, true},
        {2, {"notes.txt"}, true},
        {0, {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.filter);
        ChooseFilter(s.filter);
        EXPECT_EQ(Entries(), s.entries);
        EXPECT_EQ(ButtonsEnabled(), s.enabled);
        if (s.enabled) {
            EXPECT_EQ(SelectedRows(), std::vector<int>{0});
        }
    }
    EXPECT_TRUE(dialogs_.dialogs.empty());
}

TEST_F(FormTest, ChoosingTheSameFilterAddsTheFirstEntryToTheSelection) {
    for (const char* name : {"a.pas", "b.pas", "c.pas"}) Write(name, kSourceA);
    Select({2});
    ChooseFilter(0);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
}

TEST_F(FormTest, ChangingDirectorySelectsExactlyTheFirstFile) {
    fs::create_directory(dir_ / "sub");
    fs::create_directory(dir_ / "sub" / "x.pas");  // a directory is no entry of the file list
    for (const char* name : {"sub/z.pas", "sub/b.pas", "sub/A.pas", "sub/.hidden.pas", "sub/readme.txt"}) {
        Write(name, kSourceA);
    }
    fs::permissions(dir_ / "sub" / "b.pas", fs::perms::owner_read);
    Write("top.pas", kSourceA);
    Write("top2.pas", kSourceA);
    Select({0, 1});

    ActivateDirectory(QStringLiteral("sub"));
    EXPECT_EQ(Form().Directory(), (dir_ / "sub").string());
    EXPECT_EQ(fs::current_path(), dir_ / "sub");
    EXPECT_EQ(Entries(), (QStringList{".hidden.pas", "A.pas", "b.pas", "z.pas"}));
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(ButtonsEnabled());

    // And back up through the tree's path.
    ActivateDirectory(QString::fromStdString(dir_.filename().string()));
    EXPECT_EQ(fs::current_path(), dir_);
    EXPECT_EQ(Entries(), (QStringList{"top.pas", "top2.pas"}));
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(dialogs_.dialogs.empty());
}

TEST_F(FormTest, ChoosingAVolumeGoesToTheDirectoryLastShownOnIt) {
    fs::create_directory(dir_ / "sub");
    Write("sub/a.pas", kSourceA);
    TForm1& f = Form();
    ASSERT_GT(f.DriveComboBox1->count(), 0);
    ActivateDirectory(QStringLiteral("sub"));
    const int volume = f.DriveComboBox1->currentIndex();
    ASSERT_GE(volume, 0);
    const std::string root = f.DriveComboBox1->itemData(volume).toByteArray().toStdString();
    EXPECT_EQ((dir_ / "sub").string().rfind(root, 0), 0u) << root;

    emit f.DriveComboBox1->activated(volume);
    EXPECT_EQ(f.Directory(), (dir_ / "sub").string());
    EXPECT_EQ(Entries(), QStringList{"a.pas"});
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
}

TEST_F(FormTest, DirectoryThatCannotBeEnteredIsReported) {
    fs::create_directory(dir_ / "gone");
    Write("a.pas", kSourceA);
    Form();
    fs::remove(dir_ / "gone");
    ActivateDirectory(QStringLiteral("gone"));

    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    const auto& box = dialogs_.dialogs[0];
    EXPECT_EQ(box.title, QStringLiteral("Vornikel"));
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.text, QString::fromStdString((dir_ / "gone").string() + ": Bestand of map bestaat niet"));
    // Nothing changed, and the window goes on.
    EXPECT_EQ(Form().Directory(), dir_.string());
    EXPECT_EQ(Entries(), QStringList{"a.pas"});
    Form().ParseRtfBtn->click();
    EXPECT_TRUE(InPreview());
}

TEST_F(FormTest, ShownDirectoryRemoved) {
    fs::create_directory(dir_ / "sub");
    Write("sub/a.pas", kSourceA);
    ActivateDirectory(QStringLiteral("sub"));
    ASSERT_EQ(Entries(), QStringList{"a.pas"});
    fs::remove_all(dir_ / "sub");

    // A run finds the file gone: the not-text message, then there is nothing to show.
    Form().ParseRtfBtn->click();
    ASSERT_EQ(dialogs_.dialogs.size(), 2u);
    EXPECT_EQ(dialogs_.dialogs[0].text, QStringLiteral("\"a.pas\"\nis geen ASCII bestand."));
    EXPECT_EQ(dialogs_.dialogs[1].text, QStringLiteral("Er is geen bestand beschikbaar om als voorbeeld te tonen."));

    // Refilling the list reports the directory and empties the list.
    ChooseFilter(4);
    ASSERT_EQ(dialogs_.dialogs.size(), 3u);
    EXPECT_EQ(dialogs_.dialogs[2].title, QStringLiteral("Vornikel"));
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(ButtonsEnabled());

    ActivateDirectory(QString::fromStdString(dir_.filename().string()));
    EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(FormTest, RtfRunPreviewsTheDocumentAndCloseReturns) {
    Write("a.pas", kSourceA);
    Write("b.pas", kSourceB);
    Select({1});
    Form().ParseRtfBtn->click();

    EXPECT_TRUE(dialogs_.dialogs.empty());
    TParserEngine engine({.format = OutputFormat::kRtf});
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), engine.ConvertText(kSourceB));
    EXPECT_FALSE(fs::exists(dir_ / "a.pas.rtf"));
    EXPECT_TRUE(InPreview());
    EXPECT_TRUE(Form().RichEdit1->toPlainText().startsWith(QStringLiteral("program B; { b } \nbegin \nend. ")));
    // Tabs stand where the document's default tab width (\deftabN, in twips) puts them, at 96 pixels an inch.
    const std::string rtf = ReadFile(dir_ / "b.pas.rtf");
    const std::size_t deftab = rtf.find("\\deftab");
    ASSERT_NE(deftab, std::string::npos);
    EXPECT_DOUBLE_EQ(Form().RichEdit1->tabStopDistance(), std::stod(rtf.substr(deftab + 7)) / 1440.0 * 96.0);

    Form().CloseBtn->click();
    EXPECT_FALSE(InPreview());
    EXPECT_EQ(Entries(), (QStringList{"a.pas", "b.pas"}));
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
}

// The "Opties" menu is reached with the keyboard, and its choices go into the documents of the next run.
TEST_F(FormTest, OptionsMenuChoicesGoIntoTheDocuments) {
    Write("b.pas", kSourceB);
    TForm1& f = Form();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* options = f.findChild<QMenu*>(QStringLiteral("OptionsMenu"));
    ASSERT_NE(options, nullptr);
    QStringList menus;
    for (const QAction* menu : f.MenuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Bestand"), QStringLiteral("&Opties")}));
    QTest::keyClick(&f, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); })) << "Alt+O opens the menu";
    options->close();

    auto* lineNumbers = f.findChild<QAction*>(QStringLiteral("LineNumbersAction"));
    ASSERT_NE(lineNumbers, nullptr);
    EXPECT_FALSE(lineNumbers->isChecked()) << "a first window writes the classic documents";
    lineNumbers->trigger();
    Select({0});
    f.ParseRtfBtn->click();
    TParserEngine engine({.format = OutputFormat::kRtf, .lineNumbers = true});
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), engine.ConvertText(kSourceB));
    EXPECT_TRUE(f.RichEdit1->toPlainText().startsWith(QStringLiteral("1 program B;")));

    f.CloseBtn->click();
    lineNumbers->trigger();
    f.ParseHtmlBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.htm"), TParserEngine({.format = OutputFormat::kHtml}).ConvertText(kSourceB));
}

// Pascal-syntaxis reads the sources as Free Pascal does, in the dialect chosen below it; the preview shows
// the new kinds in their colours, and the choice is kept.
TEST_F(FormTest, PascalReadingInTheChosenDialect) {
    constexpr char kSource[] = "unit C;\r\ninterface\r\ntype T = class end;\r\nconst S = 'x';\r\nend.\r\n";
    Write("c.pas", kSource);
    TForm1& f = Form();
    auto* pascal = f.findChild<QAction*>(QStringLiteral("PascalAction"));
    auto* dialects = f.findChild<QMenu*>(QStringLiteral("DialectMenu"));
    ASSERT_NE(pascal, nullptr);
    ASSERT_NE(dialects, nullptr);
    EXPECT_FALSE(pascal->isChecked());
    EXPECT_FALSE(dialects->isEnabled()) << "the dialect means nothing to the classic reading";
    pascal->trigger();
    EXPECT_TRUE(dialects->isEnabled());
    QAction* tp = nullptr;
    for (QAction* a : dialects->actions()) {
        if (a->text() == QStringLiteral("&Turbo Pascal")) tp = a;
    }
    ASSERT_NE(tp, nullptr);
    tp->trigger();

    Select({0});
    f.ParseRtfBtn->click();
    const std::string tpDocument =
        TParserEngine(
            {.format = OutputFormat::kRtf, .highlighting = Highlighting::kPascal, .dialect = PascalDialect::kTp})
            .ConvertText(kSource);
    EXPECT_EQ(ReadFile(dir_ / "c.pas.rtf"), tpDocument);
    EXPECT_NE(tpDocument,
              TParserEngine({.format = OutputFormat::kRtf, .highlighting = Highlighting::kPascal}).ConvertText(kSource))
        << "the source must tell the dialects apart";
    // The string's colour in the preview is none of the classic ones.
    QTextCursor string = f.RichEdit1->document()->find(QStringLiteral("'x'"));
    ASSERT_FALSE(string.isNull());
    const QColor colour = string.charFormat().foreground().color();
    EXPECT_NE(colour, QColor(Qt::black));
    EXPECT_NE(colour, QColor(Qt::blue));

    form_ = std::make_unique<TForm1>();  // the next start
    EXPECT_TRUE(form_->findChild<QAction*>(QStringLiteral("PascalAction"))->isChecked());
    Select({0});
    form_->ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "c.pas.rtf"), tpDocument);
}

// The menu's choices are kept for the next start, in the user's settings; "Standaard herstellen" returns
// to the classic documents, for this window and the next.
TEST_F(FormTest, ChoicesAreKeptBetweenStartsUntilDefaultsAreRestored) {
    Write("b.pas", kSourceB);
    const auto lineNumbers = [](TForm1& f) { return f.findChild<QAction*>(QStringLiteral("LineNumbersAction")); };
    lineNumbers(Form())->trigger();
    EXPECT_TRUE(fs::exists(root_ / "config" / "vornikel" / "vornikel.conf"));

    form_ = std::make_unique<TForm1>();  // the next start
    EXPECT_TRUE(lineNumbers(*form_)->isChecked());
    Select({0});
    form_->ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"),
              TParserEngine({.format = OutputFormat::kRtf, .lineNumbers = true}).ConvertText(kSourceB));
    form_->CloseBtn->click();

    form_->findChild<QAction*>(QStringLiteral("DefaultsAction"))->trigger();
    EXPECT_FALSE(lineNumbers(*form_)->isChecked());
    form_->ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), TParserEngine({.format = OutputFormat::kRtf}).ConvertText(kSourceB));
    form_ = std::make_unique<TForm1>();
    EXPECT_FALSE(lineNumbers(*form_)->isChecked());
}

// A kept output folder takes every run's documents; "Naast de bron" puts them beside their sources again.
// A kept folder that has gone is said once, and the documents go beside their sources.
TEST_F(FormTest, OutputFolderTakesTheDocuments) {
    Write("b.pas", kSourceB);
    const fs::path out = root_ / "out";
    fs::create_directory(out);
    app::KeptChoices kept;
    kept.outputFolder = out.string();
    app::SaveKeptChoices(kept);

    TForm1& f = Form();
    EXPECT_TRUE(f.findChild<QAction*>(QStringLiteral("OutputFolderAction"))->isChecked());
    Select({0});
    f.ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(out / "b.pas.rtf"), TParserEngine({.format = OutputFormat::kRtf}).ConvertText(kSourceB));
    EXPECT_FALSE(fs::exists(dir_ / "b.pas.rtf"));
    EXPECT_TRUE(InPreview());
    f.CloseBtn->click();

    f.findChild<QAction*>(QStringLiteral("BesideSourceAction"))->trigger();
    f.ParseHtmlBtn->click();
    EXPECT_TRUE(fs::exists(dir_ / "b.pas.htm"));
    EXPECT_FALSE(fs::exists(out / "b.pas.htm"));
    EXPECT_TRUE(dialogs_.dialogs.empty());

    app::SaveKeptChoices(kept);
    fs::remove_all(out);
    form_ = std::make_unique<TForm1>();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    EXPECT_TRUE(dialogs_.dialogs[0].text.contains(QString::fromStdString(out.string())));
    EXPECT_TRUE(form_->findChild<QAction*>(QStringLiteral("BesideSourceAction"))->isChecked());
    EXPECT_TRUE(app::LoadKeptChoices().outputFolder.empty()) << "said once: the default is kept";
}

// Opties > Stijl and the look behind Lettertype...: a sound look goes into the next runs and is kept; a bad
// one is said and the look stays; a kept theme file that has gone is said once and the classic look
// takes its place.
TEST_F(FormTest, LookOfTheDocumentsIsChosenCheckedAndKept) {
    Write("b.pas", kSourceB);
    const fs::path theme = root_ / "mine.theme";
    fs::copy_file(fs::path(VORNIKEL_SOURCE_DIR) / "tests/engine/data/look/small.theme", theme);
    const auto document = [&](const Look& look) {
        return TParserEngine({.format = OutputFormat::kRtf, .look = look}).ConvertText(kSourceB);
    };
    TForm1& f = Form();
    Select({0});

    f.findChild<QAction*>(QStringLiteral("Style_zwartwit"))->trigger();
    f.ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), document({.style = "zwartwit"}));
    f.CloseBtn->click();

    EXPECT_FALSE(f.SetLook({.font = "Mono;Evil", .style = "zwartwit"}));
    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    EXPECT_TRUE(dialogs_.dialogs[0].text.contains(QStringLiteral("Mono;Evil")));
    EXPECT_TRUE(f.findChild<QAction*>(QStringLiteral("Style_zwartwit"))->isChecked()) << "the look stays";

    const Look themed{.font = "DejaVu Sans Mono", .halfPoints = 21, .style = theme.string()};
    EXPECT_TRUE(f.SetLook(themed));
    EXPECT_TRUE(f.findChild<QAction*>(QStringLiteral("ThemeFileAction"))->isChecked());
    f.ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), document(themed));
    f.CloseBtn->click();

    form_ = std::make_unique<TForm1>();  // the next start keeps it
    Select({0});
    form_->ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), document(themed));
    form_->CloseBtn->click();

    fs::remove(theme);
    dialogs_.dialogs.clear();
    form_ = std::make_unique<TForm1>();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    EXPECT_TRUE(dialogs_.dialogs[0].text.contains(QStringLiteral("mine.theme")));
    EXPECT_TRUE(form_->findChild<QAction*>(QStringLiteral("Style_klassiek"))->isChecked());
    Select({0});
    form_->ParseRtfBtn->click();
    EXPECT_EQ(ReadFile(dir_ / "b.pas.rtf"), document({}));
}

// Selected in the order c, b, a; converted in list order. The last, c, is not text: its message, then the
// note, then the preview of b's document.
TEST_F(FormTest, RunOverSeveralFilesInListOrder) {
    Write("a.pas", kSourceA);
    Write("b.pas", kSourceB);
    Write("c.pas", kNotText);
    Select({2, 1, 0});
    std::vector<bool> previewShown;
    dialogs_.whileShown = [&] {
        previewShown.push_back(!Form().RichEdit1->isHidden() || !Form().RichEdit1->toPlainText().isEmpty());
    };
    Form().ParseRtfBtn->click();
    EXPECT_EQ(previewShown, (std::vector<bool>{false, false})) << "the preview comes after the dialogs";

    ASSERT_EQ(dialogs_.dialogs.size(), 2u);
    EXPECT_EQ(dialogs_.dialogs[0].title, QStringLiteral("Fout"));
    EXPECT_EQ(dialogs_.dialogs[0].text, QStringLiteral("\"c.pas\"\nis geen ASCII bestand."));
    EXPECT_EQ(dialogs_.dialogs[0].buttons, QStringList{"OK"});
    EXPECT_EQ(dialogs_.dialogs[1].title, QStringLiteral("Informatie"));
    EXPECT_EQ(dialogs_.dialogs[1].text,
              QStringLiteral("Alleen het laatste bestand uit de lijst wordt als voorbeeld getoond !"));
    EXPECT_EQ(dialogs_.dialogs[1].buttons, QStringList{"OK"});

    EXPECT_TRUE(fs::exists(dir_ / "a.pas.rtf"));
    EXPECT_TRUE(fs::exists(dir_ / "b.pas.rtf"));
    EXPECT_FALSE(fs::exists(dir_ / "c.pas.rtf"));
    EXPECT_TRUE(InPreview());
    EXPECT_TRUE(Form().RichEdit1->toPlainText().startsWith(QStringLiteral("program B;")));
}

TEST_F(FormTest, HtmlRunHandsTheLastDocumentToTheDesktop) {
    Write("a.pas", kSourceA);
    Write("a.pas.htm", "older document");
    Write("b.pas", kSourceB);
    Select({0, 1});
    std::size_t openedWhileNoteShown = 99;
    dialogs_.whileShown = [&] { openedWhileNoteShown = opened_.size(); };
    Form().ParseHtmlBtn->click();

    ASSERT_EQ(dialogs_.dialogs.size(), 1u);  // the note that only the last is shown
    EXPECT_EQ(openedWhileNoteShown, 0u) << "the document is opened after the note";
    EXPECT_EQ(dialogs_.dialogs[0].title, QStringLiteral("Informatie"));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString((dir_ / "b.pas.htm").string())));
    EXPECT_EQ(ReadFile(dir_ / "a.pas.htm").rfind("<!DOCTYPE HTML", 0), 0u);  // replaced
    EXPECT_FALSE(InPreview());
}

TEST_F(FormTest, NothingToShow) {
    Write("a.pas", kSourceA);
    Write("b.pas", kNotText);
    struct Case {
        const char* name;
        std::initializer_list<int> rows;
        QStringList texts;
        const char* removeFirst = nullptr;  // deleted after listing, before the run
    };
    const QString none = QStringLiteral("Er is geen bestand beschikbaar om als voorbeeld te tonen.");
    const Case cases[] = {
        // Deselecting leaves the buttons as the last change event set them.
        {"nothing selected", {}, {none}},
        {"only a file that is not text", {1}, {QStringLiteral("\"b.pas\"\nis geen ASCII bestand."), none}},
        {"a selected file deleted before the run",
         {0},
         {QStringLiteral("\"a.pas\"\nis geen ASCII bestand."), none},
         "a.pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.dialogs.clear();
        Select(c.rows);
        if (c.removeFirst) {
            ASSERT_TRUE(fs::remove(dir_ / c.removeFirst));
        }
        ASSERT_TRUE(Form().ParseRtfBtn->isEnabled());
        Form().ParseRtfBtn->click();
        QStringList texts;
        for (const auto& d : dialogs_.dialogs) {
            EXPECT_EQ(d.title, QStringLiteral("Fout"));
            texts << d.text;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_FALSE(InPreview());
    }
}

// The window shows the system's reason in Dutch whatever the user's locale (the toolkit set it from the
// environment), under the name of the file concerned.
TEST(WindowErrorText, ReasonsInDutch) {
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOENT, "map: Bestand of map bestaat niet"},
        {EACCES, "map: Toegang geweigerd"},
        {EISDIR, "map: Is een map"},
        {ENOSPC, "map: Geen ruimte meer over op apparaat"},
        {EROFS, "map: Bestandssysteem is alleen-lezen"},
        {ENAMETOOLONG, "map: Bestandsnaam is te lang"},
        {ENOPKG, "map: Pakket is niet ge\u00efnstalleerd"},
        {4095, "map: systeemfout 4095"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(app::ErrorText(IoError("map", c.error)), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(app::ErrorText(std::bad_alloc()), QStringLiteral("Onvoldoende geheugen beschikbaar"));
    std::setlocale(LC_ALL, locale.c_str());
}

TEST_F(FormTest, IoFailureEndsTheRun) {
    for (const char* name : {"a.pas", "b.pas", "c.pas"}) Write(name, kSourceA);
    fs::create_directory(dir_ / "b.pas.rtf");  // no document can take its place (root ignores permissions)
    Select({0, 1, 2});
    Form().ParseRtfBtn->click();

    ASSERT_EQ(dialogs_.dialogs.size(), 1u);  // no note, no preview
    const auto& box = dialogs_.dialogs[0];
    // In the run's own Dutch dialog, naming the source and the document, with the reason in Dutch.
    EXPECT_EQ(box.title, QStringLiteral("Fout"));
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_EQ(box.text, QStringLiteral("\"b.pas\"\nkan niet worden omgezet naar \"b.pas.rtf\": Is een map"));
    EXPECT_TRUE(fs::exists(dir_ / "a.pas.rtf"));
    EXPECT_FALSE(fs::exists(dir_ / "c.pas.rtf"));
    EXPECT_FALSE(InPreview());
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_NE(e.path().filename().string().rfind(".vornikel-", 0), 0u) << "temporary file left behind";
    }

    // The window goes on.
    fs::remove(dir_ / "b.pas.rtf");
    dialogs_.dialogs.clear();
    Select({1});
    Form().ParseRtfBtn->click();
    EXPECT_TRUE(dialogs_.dialogs.empty());
    EXPECT_TRUE(InPreview());
}

// A folder that takes no documents (here a kernel one that refuses new files, even to root): the window
// names it and offers to choose an output folder; the run ends there.
TEST_F(FormTest, UnwritableFolderOffersAnOutputFolder) {
    const fs::path folder = "/sys/kernel";
    std::error_code ec;
    if (!fs::is_regular_file(folder / "uevent_seqnum", ec) || ::access((folder / "uevent_seqnum").c_str(), R_OK) != 0 ||
        fs::exists(folder / "uevent_seqnum.rtf", ec)) {
        GTEST_SKIP() << "no readable file in a folder that refuses new files";
    }
    TForm1& f = Form();
    ASSERT_TRUE(f.ChangeDirectory(folder.string()));
    f.SelectFiles({"uevent_seqnum"});
    f.ParseRtfBtn->click();

    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    const auto& box = dialogs_.dialogs[0];
    EXPECT_EQ(box.title, QStringLiteral("Fout"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("In de map \"/sys/kernel\" kan geen document worden geschreven")))
        << box.text.toStdString();
    EXPECT_EQ(box.buttons, (QStringList{"OK", "&Uitvoermap kiezen..."}));
    EXPECT_FALSE(InPreview());
    EXPECT_FALSE(fs::exists(folder / "uevent_seqnum.rtf", ec));
}

// The document gone between the run and its preview (while the note is up): said in the run's dialog.
TEST_F(FormTest, PreviewThatCannotBeReadIsSaidInTheRunsDialog) {
    for (const char* name : {"a.pas", "b.pas"}) Write(name, kSourceA);
    Select({0, 1});
    dialogs_.whileShown = [this] { fs::remove(dir_ / "b.pas.rtf"); };
    Form().ParseRtfBtn->click();
    ASSERT_EQ(dialogs_.dialogs.size(), 2u);
    EXPECT_EQ(dialogs_.dialogs[1].title, QStringLiteral("Fout"));
    EXPECT_EQ(dialogs_.dialogs[1].text,
              QStringLiteral("\"b.pas.rtf\"\nkan niet worden gelezen: Bestand of map bestaat niet"));
    EXPECT_FALSE(InPreview());
}

}  // namespace
}  // namespace vornikel
