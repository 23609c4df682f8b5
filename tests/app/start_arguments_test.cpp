/*
 * Tests how start arguments become an open window: option parsing on its own, then the path from
 * parsed arguments through resolved files to a real window and the message about what was refused.
 * The window tests share one temporary tree, the process's current directory and one recorder of
 * dialogs. Start runs the steps in their required order, and the tests then read the outcome from
 * the window's widgets and from the recorder. Drag and drop is tested against the same
 * expectations, and the application's identity and icon are checked separately at the end.
 */
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_identity.h"
#include "dialog_recorder.h"
#include "in_temporary_directory.h"
#include "start_arguments.h"
#include "uparser.h"

namespace vornikel::app {
namespace {

namespace fs = std::filesystem;
using test::DialogRecorder;

TEST(CommandLineTest, OptionsAndPaths) {
    using A = CommandLine::Action;
    // A lone "-" counts as a path, and "--" ends the options, so "--help" after it is a path too.
    // A usage error still carries the paths found: "a.pas" before "--bogus" stays in the list.
    const struct {
        std::vector<std::string> args;
        A action;
        std::vector<std::string> paths;
    } cases[] = {
        {{}, A::Open, {}},
        {{"a.pas", "-", "b.pas"}, A::Open, {"a.pas", "-", "b.pas"}},
        {{"--help"}, A::Help, {}},
        {{"a.pas", "-h"}, A::Help, {}},
        {{"--version"}, A::Version, {}},
        {{"-x", "--help"}, A::Help, {}},  // help wins over a wrong option before it
        {{"--", "--help", "-x"}, A::Open, {"--help", "-x"}},
        {{"a.pas", "--bogus"}, A::UsageError, {"a.pas"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.paths, c.paths);
    }
    // With several wrong options the message names the first one only, here "-q".
    EXPECT_EQ(ParseCommandLine({"-q", "--bogus"}).error, "onbekende optie \"-q\"");
}

// The process's current directory is `home`; the files given at start are in `proj`, with a file in
// `other` and a link `alias` to `proj`.
class StartArgumentsTest : public test::InTemporaryDirectory {
protected:
    // The base set-up must run first, since root_ is used right after it. The current directory
    // moves to home last, so relative arguments such as "../proj/z.pas" start from there.
    void SetUp() override {
        InTemporaryDirectory::SetUp();
        for (const char* d : {"home", "proj", "proj/sub", "other"}) fs::create_directory(root_ / d);
        for (const char* f : {"home/h.pas", "proj/a.pas", "proj/b.dpr", "proj/c.dfm", "proj/notes.txt", "proj/README",
                              "proj/u.pp", "proj/z.pas", "other/y.pas"}) {
            std::ofstream(root_ / f) << "unit X;\n";
        }
        fs::create_directory_symlink(root_ / "proj", root_ / "alias");
        fs::current_path(root_ / "home");
    }
    // The window goes before the base's clean-up, so it does not outlive the fixture's set-up.
    void TearDown() override {
        form_.reset();
        InTemporaryDirectory::TearDown();
    }

    // The window as the program start makes it for these arguments, and the message it then shows.
    TForm1& Start(const std::vector<std::string>& args) {
        // Opening files moves the process to their directory, so each start has to go back.
        // Without this, a start with no arguments after one on "../proj/" would show proj instead
        // of home.
        fs::current_path(root_ / "home");
        const StartFiles files = ResolveStartFiles(ParseCommandLine(args).paths);
        // The new window is built before the assignment destroys the previous one, so a reference
        // returned by an earlier Start dangles from here on.
        form_ = std::make_unique<TForm1>();
        form_->OpenStartFiles(files);
        ReportRefused(files);
        return *form_;
    }
    // selectedRows promises no order. Indexes of one list sort by row, so the names come out in
    // list order, whatever order they were selected in.
    QStringList Selected() {
        QModelIndexList rows = form_->FileListBox1->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end());
        QStringList names;
        for (const QModelIndex& i : rows) names << i.data().toString();
        return names;
    }
    QString Current() { return form_->FileListBox1->currentIndex().data().toString(); }
    std::string P(const char* relative) { return (root_ / relative).string(); }

    // Not emptied between starts within one test, so a check for no dialogs covers every start
    // made so far.
    DialogRecorder dialogs_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(StartArgumentsTest, FilesAreSelectedUnderTheFirstFilterThatListsThemAll) {
    // The expected filter is the lowest index that lists all the files together: notes.txt alone
    // gives 2, but with a.pas beside it 4. Index 4 also lists README, which has no extension.
    const struct {
        std::vector<std::string> args;
        int filter;
        QStringList selected;
    } cases[] = {
        {{"../proj/z.pas", "../proj/b.dpr"}, 0, {"b.dpr", "z.pas"}},  // relative, in list order
        {{P("proj/c.dfm"), P("proj/a.pas")}, 1, {"a.pas", "c.dfm"}},
        {{P("proj/notes.txt")}, 2, {"notes.txt"}},
        {{P("proj/u.pp"), P("proj/b.dpr")}, 3, {"b.dpr", "u.pp"}},
        {{P("proj/a.pas"), P("proj/notes.txt")}, 4, {"a.pas", "notes.txt"}},
        {{P("proj/README")}, 4, {"README"}},
        {{P("proj/a.pas"), P("alias/b.dpr"), P("proj/a.pas")}, 0, {"a.pas", "b.dpr"}},  // the same directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        TForm1& f = Start(c.args);
        EXPECT_EQ(f.Directory(), P("proj"));
        EXPECT_EQ(fs::current_path(), root_ / "proj");
        EXPECT_EQ(f.FilterComboBox1->currentIndex(), c.filter);
        EXPECT_EQ(Selected(), c.selected);
        // The current entry is the first in the list, not the first argument: z.pas followed by
        // b.dpr makes b.dpr current.
        EXPECT_EQ(Current(), c.selected.front());
        EXPECT_TRUE(f.ParseRtfBtn->isEnabled());
        EXPECT_TRUE(f.ParseHtmlBtn->isEnabled());
        EXPECT_TRUE(dialogs_.dialogs.empty());
    }
}

// Dropped on the window, files and folders open as the same paths on the command line do; anything but
// local files is refused while it is dragged, and a drop of it does nothing.
TEST_F(StartArgumentsTest, DroppedFilesOpenAsAtStart) {
    TForm1& f = Start({});
    // Sends the drop even when the drag was refused, to show that such a drop changes nothing. The
    // result tells only whether the drag was accepted. The events point to the local data, which
    // is enough because sendEvent delivers before it returns.
    const auto drop = [&](const QList<QUrl>& urls, const QString& text = {}) {
        QMimeData data;
        if (!urls.isEmpty()) data.setUrls(urls);
        if (!text.isEmpty()) data.setText(text);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&f, &enter);
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&f, &dropped);
        return enter.isAccepted();
    };
    const auto local = [&](const char* relative) { return QUrl::fromLocalFile(QString::fromStdString(P(relative))); };

    EXPECT_FALSE(drop({}, QStringLiteral("unit X;")));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/a.pas"))}));
    // One remote address refuses the whole drag, including the local file beside it.
    EXPECT_FALSE(drop({local("proj/a.pas"), QUrl(QStringLiteral("https://example.org/b.pas"))}));
    EXPECT_EQ(f.Directory(), P("home"));
    EXPECT_TRUE(dialogs_.dialogs.empty());

    // The files are split over two directories: proj, that of the first, is opened, and y.pas from
    // other is left out and reported.
    EXPECT_TRUE(drop({local("proj/z.pas"), local("other/y.pas"), local("proj/a.pas")}));
    EXPECT_EQ(f.Directory(), P("proj"));
    EXPECT_EQ(Selected(), (QStringList{"a.pas", "z.pas"}));
    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    EXPECT_TRUE(dialogs_.dialogs[0].text.contains(QStringLiteral("y.pas")));

    EXPECT_TRUE(drop({local("other")}));
    EXPECT_EQ(f.Directory(), P("other"));
    EXPECT_EQ(Selected(), QStringList{"y.pas"});
}

TEST_F(StartArgumentsTest, DirectoryIsShownAsTheCurrentOneIsWithoutArguments) {
    // The trailing slash of "../proj/" does not show up in the directory the window reports.
    for (const auto& [args, dir] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{{{"../proj/"}, P("proj")}, {{}, P("home")}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        TForm1& f = Start(args);
        EXPECT_EQ(f.Directory(), dir);
        EXPECT_EQ(f.FilterComboBox1->currentIndex(), 0);
        // With no file named, the first entry of the list is selected, which is what enables the
        // buttons.
        EXPECT_EQ(Selected().size(), 1);
        EXPECT_EQ(Selected().front(), f.FileListBox1->model()->index(0, 0).data().toString());
        EXPECT_TRUE(f.ParseRtfBtn->isEnabled());
        EXPECT_TRUE(dialogs_.dialogs.empty());
    }
}

TEST_F(StartArgumentsTest, WhatCannotBeOpenedIsReportedOnceAndTheRestOpens) {
    TForm1& f = Start({P("proj/missing.pas"), P("proj/a.pas"), P("proj/sub"), P("other/y.pas"), P("proj/z.pas")});

    EXPECT_EQ(f.Directory(), P("proj"));
    EXPECT_EQ(Selected(), (QStringList{"a.pas", "z.pas"}));
    EXPECT_TRUE(f.ParseRtfBtn->isEnabled());
    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    const auto& box = dialogs_.dialogs[0];
    EXPECT_EQ(box.title, QStringLiteral("Fout"));
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    const QString q = QStringLiteral("\"");
    // One box holds a line for each refused path, in argument order. A directory among files is
    // refused, though given alone it opens.
    EXPECT_EQ(box.text, q + P("proj/missing.pas").c_str() + q + " bestaat niet.\n" +        //
                            q + P("proj/sub").c_str() + q + " is geen gewoon bestand.\n" +  //
                            q + P("other/y.pas").c_str() + q + " staat niet in de map " + q + P("proj").c_str() + q +
                            ".");
}

TEST_F(StartArgumentsTest, NothingOpensWhenNoFileCan) {
    TForm1& f = Start({"gone.pas"});
    EXPECT_EQ(f.Directory(), P("home"));
    EXPECT_EQ(Selected(), QStringList{"h.pas"});
    ASSERT_EQ(dialogs_.dialogs.size(), 1u);
    // The message repeats the path as it was typed, not made absolute.
    EXPECT_EQ(dialogs_.dialogs[0].text, QStringLiteral("\"gone.pas\" bestaat niet."));
}

TEST(AppIdentityTest, DesktopFileNameNamesTheBuiltEntryAndTheWindowCarriesTheIcon) {
    // Must come first: the desktop file name and the icon are both read back from application-wide
    // state.
    SetApplicationIdentity();
    const QString id = QGuiApplication::desktopFileName();
    EXPECT_TRUE(fs::exists(fs::path(VORNIKEL_BINARY_DIR) / "data" / (id + ".desktop").toStdString()))
        << id.toStdString();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // QIcon may return a smaller pixmap than asked for, so this proves only that there is
    // something to draw at each size.
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    EXPECT_FALSE(icon.pixmap(256, 256).isNull());
}

}  // namespace
}  // namespace vornikel::app
