#include "watched_file_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QListView>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QStringListModel>
#include <QThreadPool>

#include <optional>
#include <utility>

#include "file_lister.h"
#include "io_error.h"

namespace vornikel::app {

namespace {

QString Decoded(const std::string& name) { return QFile::decodeName(name.c_str()); }

// The rows (ascending) as a selection of runs of neighbouring rows: one range per run rather than per
// row, which keeps selecting thousands of entries cheap.
QItemSelection RowRuns(const QAbstractItemModel& model, const std::vector<int>& rows) {
    QItemSelection runs;
    for (std::size_t k = 0; k < rows.size();) {
        std::size_t end = k;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        runs.select(model.index(rows[k], 0), model.index(rows[end], 0));
        k = end + 1;
    }
    return runs;
}

}  // namespace

WatchedFileList::WatchedFileList(QListView* view, FileMask mask)
    : QObject(view),
      view_(view),
      model_(new QStringListModel(this)),
      watcher_(new QFileSystemWatcher(this)),
      reader_(ListFiles),
      mask_(std::move(mask)) {
    view_->setModel(model_);
    timer_.setSingleShot(true);
    timer_.setInterval(kRefreshDelayMs);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { RefreshSoon(); });
    connect(&timer_, &QTimer::timeout, this, [this] { RefreshInBackground(); });
}

void WatchedFileList::Show(const std::string& dir, const FileMask& mask, std::vector<std::string> files) {
    ++version_;
    const bool moved = dir != directory_;
    directory_ = dir;
    mask_ = mask;
    if (moved) Watch();
    names_ = std::move(files);
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(names_.size()));
    for (const std::string& name : names_) entries.push_back(Decoded(name));
    model_->setStringList(entries);
}

void WatchedFileList::Watch() {
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    // Without a watch (the system's limit reached) the list still refreshes on F5 and after each run.
    watcher_->addPath(Decoded(directory_));
}

void WatchedFileList::RefreshSoon() {
    // Not restarted by later changes: a directory that never rests is still read at this pace.
    if (!timer_.isActive()) timer_.start();
}

void WatchedFileList::Hold(bool hold) {
    held_ = hold;
    if (!hold) Refresh();
}

void WatchedFileList::RefreshInBackground() {
    if (held_) return;  // the release reads again
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    QThreadPool::globalInstance()->start(
        [list = QPointer<WatchedFileList>(this), read = reader_, dir = directory_, mask = mask_, version = version_] {
            std::optional<std::vector<std::string>> files;
            try {
                files = read(dir, mask);
            } catch (const std::exception&) {  // the directory has gone: shown as empty
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [list, version, files = std::move(files)]() mutable {
                    if (!list) return;
                    list->reading_ = false;
                    // Otherwise stale: what is shown was read later (and a run's end reads again).
                    if (!list->held_ && version == list->version_) {
                        list->ShowRefreshed(files ? std::move(*files) : std::vector<std::string>());
                    }
                    if (std::exchange(list->readAgain_, false)) list->RefreshSoon();
                },
                Qt::QueuedConnection);
        });
}

void WatchedFileList::Refresh() {
    timer_.stop();
    ++version_;
    std::vector<std::string> files;
    try {
        files = reader_(directory_, mask_);
    } catch (const IoError&) {
        ShowRefreshed({});
        throw;
    }
    ShowRefreshed(std::move(files));
}

void WatchedFileList::ShowRefreshed(std::vector<std::string> files) {
    if (files == names_) return;

    // Both lists are sorted by name, so one walk finds the entries that remain and their new rows.
    QItemSelectionModel* selection = view_->selectionModel();
    std::vector<bool> wasSelected(names_.size());
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) wasSelected[static_cast<std::size_t>(row)] = true;
    }
    const int oldCurrent = selection->currentIndex().row();
    std::vector<int> selectedRows;
    int current = -1;
    // An entry that remains keeps its decoded text, so only new names cost a conversion.
    const QStringList oldEntries = model_->stringList();
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(files.size()));
    std::size_t i = 0;
    for (std::size_t j = 0; j < files.size(); ++j) {
        while (i < names_.size() && NameLess(names_[i], files[j])) ++i;
        if (i < names_.size() && names_[i] == files[j]) {
            entries.push_back(oldEntries[static_cast<qsizetype>(i)]);
            if (wasSelected[i]) selectedRows.push_back(static_cast<int>(j));
            if (static_cast<int>(i) == oldCurrent) current = static_cast<int>(j);
            ++i;
        } else {
            entries.push_back(Decoded(files[j]));
        }
    }

    const int scrolled = view_->verticalScrollBar()->value();
    names_ = std::move(files);
    model_->setStringList(entries);
    selection->select(RowRuns(*model_, selectedRows), QItemSelectionModel::Select);
    if (current >= 0) selection->setCurrentIndex(model_->index(current), QItemSelectionModel::NoUpdate);
    view_->verticalScrollBar()->setValue(scrolled);  // the view stays where the user left it
    emit refreshed();
}

void WatchedFileList::SelectRows(const std::vector<int>& rows) {
    if (rows.empty()) return;
    QItemSelectionModel* selection = view_->selectionModel();
    selection->select(RowRuns(*model_, rows), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_->index(rows.front()), QItemSelectionModel::NoUpdate);
    view_->scrollTo(model_->index(rows.front()));
}

}  // namespace vornikel::app
