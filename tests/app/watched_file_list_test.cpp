// The file list that follows its directory, on its own: a reading that a newer one on the window's
// thread overtook must not replace what that newer one shows.
#include <QListView>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "file_lister.h"
#include "test_support.h"
#include "watched_file_list.h"

namespace vornikel::app {
namespace {

namespace fs = std::filesystem;

TEST(WatchedFileList, ReadingOvertakenByANewerOneIsDropped) {
    test::TempDir tmp;
    const fs::path a = tmp.Path() / "a", b = tmp.Path() / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    test::WriteFile(a / "a1.pas", "x");
    for (const char* name : {"b1.pas", "b2.pas"}) test::WriteFile(b / name, "x");

    QListView view;
    const FileMask mask("*.pas");
    WatchedFileList list(&view, mask);
    list.Show(a.string(), mask, ListFiles(a.string(), mask));

    // The background reading of folder a is held back until folder b is shown.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> entered = false, returned = false;
    list.SetReader([&, released](const std::string& dir, const FileMask& m) {
        entered = true;
        released.wait();
        auto files = ListFiles(dir, m);
        returned = true;
        return files;
    });
    test::WriteFile(a / "a2.pas", "x");  // a change in a starts a reading of it
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 5000)) << "the change was not read";

    // The user enters b and selects b2 while a's reading is under way.
    list.Show(b.string(), mask, ListFiles(b.string(), mask));
    view.selectionModel()->select(list.Model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    QTest::qWait(WatchedFileList::kRefreshDelayMs);  // time for a's listing to arrive on the window's thread

    EXPECT_EQ(list.Directory(), b.string());
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"b1.pas", "b2.pas"}));
    EXPECT_EQ(list.Model()->stringList(), (QStringList{"b1.pas", "b2.pas"}));
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), QStringLiteral("b2.pas"));
}

}  // namespace
}  // namespace vornikel::app
