// The main window. TForm1 is the window and the conversion engine at once: it derives from the engine
// (parser_engine.h), so a run converts with the window's own engine state, and it wires the controls to
// it. What it draws on:
//
//   file_lister.h   the directory's files and subdirectories for the file controls
//   Misc.h          the text test and handing a document to the desktop
//   nldlg32.h       the Dutch message dialogs of the run
//   preview.h       an RTF document made into the preview's rich text
//   application.h   the main window and the top-level error display
//
// Two modes: selection (lists, selectors and the two conversion buttons) and preview (the rich-text view
// and the button that closes it). Every handler runs on the window's thread; a run is synchronous.
#pragma once

#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "file_lister.h"
#include "parser_engine.h"

class QComboBox;
class QFileSystemWatcher;
class QListView;
class QPushButton;
class QShortcut;
class QStringListModel;
class QTextDocument;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vornikel {

class TForm1 : public QWidget, public TParserEngine {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, named as in the design; each has its name as objectName.
    QPushButton* ParseRtfBtn;
    QTextEdit* RichEdit1;
    QComboBox* DriveComboBox1;
    QTreeWidget* DirectoryListBox1;
    QListView* FileListBox1;
    QPushButton* CloseBtn;
    QComboBox* FilterComboBox1;
    QPushButton* ParseHtmlBtn;

    // Event handlers.
    void FormCreate();
    void FormResize();
    void DirectoryListBox1Change();
    void CloseBtnClick();
    void ParseRtfBtnClick();
    void ParseHtmlBtnClick();

    // The conversion run over the selected entries of the file list.
    void Parse();
    // Loads the RTF document `documentName` into RichEdit1 and enters preview mode. Throws IoError.
    void ShowPreview(const std::string& documentName);

    // The directory the controls show, which is the process's current directory. Entering another one
    // refills the lists; one that cannot be entered is reported and nothing changes (false).
    const std::string& Directory() const { return directory_; }
    bool ChangeDirectory(const std::string& path);
    // The file list's entries, as the file system names them.
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    // Selects the entries named `names` (files of the shown directory) in place of the selection, under
    // the first filter that lists all of them, and enables the buttons; for files given at start.
    void SelectFiles(const std::vector<std::string>& names);
    // Reads the shown directory again. The entries that remain keep their selection and the current one
    // stays current; the conversion buttons follow the selection. A directory that has gone empties the
    // list, and is reported when `reportErrors`. The list follows its directory by itself (a change is
    // picked up within a second); F5 calls this at once.
    void RefreshFileList(bool reportErrors);
    // Shows `files`, a fresh reading of the shown directory sorted as the list is, as RefreshFileList does.
    void ShowRefreshedFiles(std::vector<std::string> files);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void FillDrives();
    void FillFileList();
    void WatchDirectory();
    void RefreshSoon();
    void RefreshInBackground();
    void SelectionButtonsFollow();
    void ShowFiles(std::vector<std::string> names);
    void ShowDirectoryTree(const std::string& dir, const std::vector<std::string>& subdirs);
    void SetPreviewMode(bool preview);
    void SelectDriveOf(const std::string& dir);
    void DriveChosen(int index);
    void FilterChosen(int index);
    void DirectoryChosen(QTreeWidgetItem* item);

    QStringListModel* fileModel_;
    std::vector<std::string> fileNames_;
    std::string directory_;
    FileMask mask_;
    int filterIndex_ = 0;
    // The directory last shown on each volume, by the volume's root.
    std::map<std::string, std::string> lastDirectoryOnVolume_;
    QTextDocument* previewDocument_ = nullptr;
    // Changes of the shown directory, taken together: one refresh at most every kRefreshDelayMs, however
    // busy the directory is, read on a worker thread. None during a run; the run's end refreshes.
    QFileSystemWatcher* watcher_;
    QTimer refreshTimer_;
    QShortcut* closeKey_;
    bool running_ = false;
    bool reading_ = false;    // a background read is under way
    bool readAgain_ = false;  // and the directory changed meanwhile
    unsigned listVersion_ = 0;  // counts the readings of the list on the window's thread
};

}  // namespace vornikel
