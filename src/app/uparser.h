// The main window. TForm1 is the window and the conversion engine at once: it derives from the engine
// (parser_engine.h), so a run converts with the window's own engine state, and it wires the controls to
// it. What it draws on:
//
//   file_lister.h   the directory's files and subdirectories for the file controls
//   watched_file_list.h  the file list that follows its directory
//   Misc.h          the text test and handing a document to the desktop
//   nldlg32.h       the Dutch message dialogs of the run
//   preview.h       an RTF document made into the preview's rich text
//   application.h   the main window and the top-level error display
//
// TForm1 and the given interface's other names (NlMessageDlg, ShellOpen) live in namespace vornikel
// beside the engine they share it with; the window's own helpers are in vornikel::app.
//
// Two modes: selection (lists, selectors and the two conversion buttons) and preview (the rich-text view
// and the button that closes it). Every handler runs on the window's thread; a run is synchronous.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "file_mask.h"
#include "parser_engine.h"

class QAction;
class QComboBox;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QTextDocument;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vornikel {

namespace app {
class WatchedFileList;
struct KeptChoices;
}  // namespace app

class TForm1 : public QWidget, public TParserEngine {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, named after their kind with a number or after their role with "Btn", as the
    // program's users and its tests know them; each has its name as objectName.
    QPushButton* ParseRtfBtn;
    QTextEdit* RichEdit1;
    QComboBox* DriveComboBox1;
    QTreeWidget* DirectoryListBox1;
    QListView* FileListBox1;
    QPushButton* CloseBtn;
    QComboBox* FilterComboBox1;
    QPushButton* ParseHtmlBtn;

    // The menu bar above the controls, the one place for the choices beyond the two buttons, and the
    // area below it where the controls stand.
    QMenuBar* MenuBar() const noexcept { return menuBar_; }
    QWidget* ClientArea() const noexcept { return client_; }

    // Takes `look` (font, size, style) for the next runs when it is sound; a bad font, size or theme file
    // is said in a message and the look stays. True when taken. The Opties menu's font and style end here.
    bool SetLook(const Look& look);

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
    // `sourceName` is the source it was made from (by default the document's name without ".rtf"), read
    // again when the document is copied as HTML, and named in the printed pages' header.
    void ShowPreview(const std::string& documentName, const std::string& sourceName = {});
    // In preview mode: the document onto the clipboard as RTF, HTML and plain text (Document kopiëren),
    // and the document to the printer through the print preview (Afdrukken...).
    void CopyDocument();
    void PrintDocument();

    // The directory the controls show, which is the process's current directory. Entering another one
    // refills the lists; one that cannot be entered is reported and nothing changes (false).
    const std::string& Directory() const;
    bool ChangeDirectory(const std::string& path);
    // The file list's entries, as the file system names them.
    const std::vector<std::string>& FileNames() const;
    // The file list that follows the shown directory.
    app::WatchedFileList* FileList() const noexcept { return fileList_; }
    // Selects the entries named `names` (files of the shown directory) in place of the selection, under
    // the first filter that lists all of them, and enables the buttons; for files given at start.
    void SelectFiles(const std::vector<std::string>& names);
    // Reads the shown directory again. The entries that remain keep their selection and the current one
    // stays current; the conversion buttons follow the selection. A directory that has gone empties the
    // list, and is reported when `reportErrors`. The list follows its directory by itself (a change is
    // picked up within a second); F5 calls this at once.
    void RefreshFileList(bool reportErrors);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Just after the first show: keep the framed window inside the screen's free area where that can
    // hold it.
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    // Sets the menu's choices (and the engine's options they stand for), kept for the next start when
    // `keep`.
    void ApplyChoices(const app::KeptChoices& choices, bool keep);
    void KeepChoices() const;
    // Asks for the folder the documents go to; false when the user cancels.
    bool ChooseOutputFolder();
    void ShowOutputFolder();
    void ShowLook();
    void ChooseFont();
    void ChooseThemeFile();
    // Where the run writes the document of `source`: beside it, or in the output folder.
    std::string DocumentNameFor(const std::string& source, OutputFormat format) const;
    void CreateControls();
    void KeepOnScreen();
    int MenuBarHeight() const;
    void FillDrives();
    void FillFileList(const FileMask& mask);
    void SelectionButtonsFollow();
    void ShowDirectoryTree(const std::string& dir, const std::vector<std::string>& subdirs);
    void SetPreviewMode(bool preview);
    void SelectDriveOf(const std::string& dir);
    void DriveChosen(int index);
    void FilterChosen(int index);
    void DirectoryChosen(QTreeWidgetItem* item);

    QMenuBar* menuBar_;
    QAction* copyAction_;
    QAction* printAction_;
    QMenu* optionsMenu_;
    QAction* lineNumbersAction_;
    QAction* pascalAction_;
    QMenu* dialectMenu_;
    QMenu* styleMenu_;
    QAction* themeAction_;
    QAction* besideAction_;
    QAction* folderAction_;
    std::string outputFolder_;  // empty: beside the sources
    QWidget* client_;
    app::WatchedFileList* fileList_;
    int filterIndex_ = 0;
    QElapsedTimer shownAt_;  // since the first show
    // The directory last shown on each volume, by the volume's root.
    std::map<std::string, std::string> lastDirectoryOnVolume_;
    QTextDocument* previewDocument_ = nullptr;
    // What the preview shows: the document's bytes, its source and the options it was made with.
    std::string previewRtf_;
    std::string previewSource_;
    DocumentOptions previewOptions_;
    QShortcut* closeKey_;
};

}  // namespace vornikel
