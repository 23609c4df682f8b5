// The file chooser: the controls that choose the files of a run. The drive selector (the mounted
// volumes), the directory tree (the path to the shown directory and its subdirectories), the file list
// (the shown directory's files that match the filter, following the directory) and the filter selector.
// The shown directory is the process's current directory. It tells the window when the user has chosen
// another directory, drive or filter (entered), and the window follows with its selection and buttons.
#pragma once

#include <QObject>

#include <map>
#include <string>
#include <vector>

#include "file_mask.h"

class QComboBox;
class QListView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vornikel::app {

class WatchedFileList;

class FileChooser : public QObject {
    Q_OBJECT

public:
    // Makes the four controls in `area`, named as the program's users and its tests know them
    // (DriveComboBox1, DirectoryListBox1, FileListBox1, FilterComboBox1), in that order; the window lays
    // them out.
    explicit FileChooser(QWidget* area);

    QComboBox* Drives() const noexcept { return drives_; }
    QTreeWidget* Tree() const noexcept { return tree_; }
    QListView* Files() const noexcept { return files_; }
    QComboBox* Filters() const noexcept { return filters_; }
    WatchedFileList* FileList() const noexcept { return fileList_; }

    // The shown directory; entering another one refills the lists; one that cannot be entered is reported
    // and nothing changes (false).
    const std::string& Directory() const;
    bool ChangeDirectory(const std::string& path);
    // The file list's entries, as the file system names them.
    const std::vector<std::string>& FileNames() const;
    // The mounted volumes into the drive selector.
    void FillDrives();
    // Adds the list's first entry to the selection and makes it current: after a refill nothing is selected.
    void SelectFirstEntry();
    // Selects the entries named `names` in place of the selection, under the first filter that lists all
    // of them.
    void SelectFiles(const std::vector<std::string>& names);
    // Reads the shown directory again; a directory that has gone is reported when `reportErrors`.
    void RefreshFileList(bool reportErrors);

signals:
    // The user chose a drive, a directory or a filter (the list may be refilled): the window's
    // DirectoryListBox1Change follows.
    void entered();

private:
    void ShowDirectoryTree(const std::string& dir, const std::vector<std::string>& subdirs);
    void SelectDriveOf(const std::string& dir);
    void FillFileList(const FileMask& mask);
    void DriveChosen(int index);
    void FilterChosen(int index);
    void DirectoryChosen(QTreeWidgetItem* item);

    QComboBox* drives_;
    QTreeWidget* tree_;
    QListView* files_;
    QComboBox* filters_;
    WatchedFileList* fileList_;
    int filterIndex_ = 0;
    // The directory last shown on each volume, by the volume's root.
    std::map<std::string, std::string> lastDirectoryOnVolume_;
};

}  // namespace vornikel::app
