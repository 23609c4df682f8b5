// The window's file list as it follows its directory: the entries of the shown directory that match the
// filter's mask, read again when the directory changes, with the selection kept on the entries that
// remain. The window wires it to its list view and tells it which directory and mask to show; it says
// when a refresh changed the entries (refreshed), so the window's buttons can follow the selection.
//
// Changes of the directory are taken together: one reading at most every kRefreshDelayMs, however busy
// the directory is, done on a worker thread so only showing the result costs the window's thread. A
// reading overtaken by one on the window's thread (another directory or filter, F5, a run) is dropped.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "file_mask.h"

class QFileSystemWatcher;
class QListView;
class QStringListModel;

namespace vornikel::app {

class WatchedFileList : public QObject {
    Q_OBJECT

public:
    // How long changes of the directory are gathered before it is read again: soon enough to look
    // immediate, rare enough that a directory changing all the time costs little.
    static constexpr int kRefreshDelayMs = 250;

    // Reads the files of a directory that match a mask, sorted as the list is; throws IoError.
    using Reader = std::function<std::vector<std::string>(const std::string& dir, const FileMask& mask)>;

    // Shows its entries in `view`, which it gives its model.
    WatchedFileList(QListView* view, FileMask mask);

    const std::string& Directory() const noexcept { return directory_; }
    const FileMask& Mask() const noexcept { return mask_; }
    // The entries, as the file system names them.
    const std::vector<std::string>& Names() const noexcept { return names_; }
    QStringListModel* Model() const noexcept { return model_; }

    // Shows `files`, just read from `dir` under `mask`, as a new list: nothing selected. From here on the
    // list follows `dir`.
    void Show(const std::string& dir, const FileMask& mask, std::vector<std::string> files);
    // Reads the directory again now, on the calling thread. A directory that has gone empties the list
    // and throws IoError.
    void Refresh();
    // Shows `files`, a fresh reading of the directory: the entries that remain keep their selection, the
    // current one stays current, and the view stays where it was scrolled to.
    void ShowRefreshed(std::vector<std::string> files);
    // Selects `rows` (ascending) in place of the selection and makes the first current.
    void SelectRows(const std::vector<int>& rows);

    // While held (a conversion run), changes wait; releasing reads the directory again.
    void Hold(bool hold);
    // What reads the directory on the worker thread; tests hold a reading back with it.
    void SetReader(Reader reader) { reader_ = std::move(reader); }

signals:
    // A refresh changed the entries or the selection.
    void refreshed();

private:
    void Watch();
    void RefreshSoon();
    void RefreshInBackground();

    QListView* view_;
    QStringListModel* model_;
    QFileSystemWatcher* watcher_;
    QTimer timer_;
    Reader reader_;
    std::string directory_;
    FileMask mask_;
    std::vector<std::string> names_;
    bool held_ = false;
    bool reading_ = false;    // a background reading is under way
    bool readAgain_ = false;  // and the directory changed meanwhile
    unsigned version_ = 0;    // counts the readings on the window's thread
};

}  // namespace vornikel::app
