// The main window. TForm1 is the window and the conversion engine at once: it derives from the engine
// (parser_engine.h), so a run converts with the window's own engine state. It lays out the controls,
// wires its parts to each other and to the engine, and runs the conversion; the parts do the rest:
//
//   file_chooser.h  drive, directory tree, file list and filter: the files of a run
//   options_menu.h  the Opties menu, its choices kept between starts, where the documents go
//   preview_pane.h  the preview of the last RTF document, copied and printed from the Bestand menu
//   widgets.h       the controls' small widgets: fixed rows, the tree, the red buttons
//   busy_cursor.h   the busy cursor of a run, lifted while its dialogs wait
//   nldlg32.h       the Dutch message dialogs of the run; run_texts.h their sentences about files
//   start_arguments.h  files or a directory to open, from the command line or dropped on the window
//   application.h   the main window and the top-level error display
//
// TForm1 and the given interface's other names (NlMessageDlg, ShellOpen) live in namespace vornikel
// beside the engine they share it with; the window's own parts are in vornikel::app.
//
// Two modes: selection (lists, selectors and the two conversion buttons) and preview (the rich-text view
// and the button that closes it). Every handler runs on the window's thread; a run is synchronous.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "parser_engine.h"

class QComboBox;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QTextEdit;
class QTreeWidget;

namespace vornikel {

namespace app {
class FileChooser;
class OptionsMenu;
class PreviewPane;
class WatchedFileList;
struct StartFiles;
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
    // is said in a message and the look stays. True when taken. Done by the Opties menu (options_menu.h),
    // whose font and style entries end there too.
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
    // In preview mode, by the preview pane (preview_pane.h): the document onto the clipboard as RTF, HTML
    // and plain text (Document kopiëren), and the document to the printer through the print preview.
    void CopyDocument();
    void PrintDocument();

    // By the file chooser (file_chooser.h): the directory the controls show, which is the process's current
    // directory. Entering another one refills the lists; one that cannot be entered is reported and
    // nothing changes (false).
    const std::string& Directory() const;
    bool ChangeDirectory(const std::string& path);
    // The file list's entries, as the file system names them.
    const std::vector<std::string>& FileNames() const;
    // The file list that follows the shown directory.
    app::WatchedFileList* FileList() const noexcept;
    // Selects the entries named `names` (files of the shown directory) in place of the selection, under
    // the first filter that lists all of them, and enables the buttons; for files given at start.
    void SelectFiles(const std::vector<std::string>& names);
    // Reads the shown directory again. The entries that remain keep their selection and the current one
    // stays current; the conversion buttons follow the selection. A directory that has gone empties the
    // list, and is reported when `reportErrors`. The list follows its directory by itself (a change is
    // picked up within a second); F5 calls this at once.
    void RefreshFileList(bool reportErrors);
    // Shows the directory and selects the files given at start or dropped; the window need not be shown
    // yet.
    void OpenStartFiles(const app::StartFiles& files);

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
    void CreateControls();
    void KeepOnScreen();
    int MenuBarHeight() const;
    void SelectionButtonsFollow();
    void SetPreviewMode(bool preview);

    QMenuBar* menuBar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    app::OptionsMenu* optionsMenu_ = nullptr;
    QWidget* client_ = nullptr;
    app::FileChooser* chooser_ = nullptr;
    app::PreviewPane* preview_ = nullptr;
    QElapsedTimer shownAt_;  // since the first show
    QShortcut* closeKey_ = nullptr;
};

}  // namespace vornikel
