#include "uparser.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Misc.h"
#include "application.h"
#include "busy_cursor.h"
#include "file_chooser.h"
#include "file_lister.h"
#include "io_error.h"
#include "make_folders.h"
#include "nldlg32.h"
#include "options_menu.h"
#include "preview_pane.h"
#include "run_texts.h"
#include "start_arguments.h"
#include "watched_file_list.h"
#include "widgets.h"

namespace vornikel {

namespace {

// Below these the controls would overlap or become too small to use.
constexpr int kMinColumnWidth = 150;
constexpr int kMinListHeight = 100;

// `wanted`, made no larger than `room` allows, and no smaller than `minimum`.
QSize FittedSize(QSize wanted, QSize minimum, QSize room) {
    return {std::max(minimum.width(), std::min(wanted.width(), room.width())),
            std::max(minimum.height(), std::min(wanted.height(), room.height()))};
}

// The not-text message's own button: skip every further file that is not text without asking.
constexpr int kSkipAll = mrYesToAll + 100;
// The unwritable folder message's own button: choose an output folder.
constexpr int kChooseFolder = mrYesToAll + 101;

// A shared sentence (run_texts.h) for a dialog.
QString Dialog(const std::string& text) { return QString::fromUtf8(text); }

QString SkippedText(std::size_t count) {
    if (count == 1) return QStringLiteral("1 bestand is overgeslagen omdat het geen ASCII bestand is.");
    return QString::number(count) + QStringLiteral(" bestanden zijn overgeslagen omdat ze geen ASCII bestand zijn.");
}

// Files and folders of this machine may be dropped; anything else (text, web addresses) is refused
// without a word, as the desktop shows while it is dragged.
std::optional<std::vector<std::string>> DroppedPaths(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return std::nullopt;
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vornikel"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    app::SetMainForm(this);
    setAcceptDrops(true);

    CreateMenus();
    optionsMenu_->Restore();
    CreateControls();
    // The controls' area below the menu bar is the window the resize arithmetic knows. On a small or
    // strongly scaled screen as much of it as fits; the frame is not known until the window is shown,
    // when KeepOnScreen takes it into account.
    resize(556, 480 + MenuBarHeight());
    if (const QScreen* s = screen()) resize(FittedSize(size(), minimumSize(), s->availableGeometry().size()));

    connect(FileList(), &app::WatchedFileList::refreshed, this, [this] { SelectionButtonsFollow(); });
    connect(chooser_, &app::FileChooser::entered, this, [this] { DirectoryListBox1Change(); });

    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    chooser_->FillDrives();
    if (ec || !ChangeDirectory(cwd.string())) ChangeDirectory("/");

    FormCreate();
}

TForm1::~TForm1() {
    if (app::MainForm() == this) app::SetMainForm(nullptr);
}

void TForm1::CreateMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    // The previewed document's entries (the preview pane's) come first, once the pane is made.
    fileMenu_ = menuBar_->addMenu(QStringLiteral("&Bestand"));
    fileMenu_->setObjectName(QStringLiteral("FileMenu"));
    fileMenu_->addSeparator();
    QAction* quit = fileMenu_->addAction(QStringLiteral("A&fsluiten"));
    quit->setObjectName(QStringLiteral("QuitAction"));
    // Ctrl+Q itself: not every platform theme names a standard key for quitting.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    optionsMenu_ = new app::OptionsMenu(menuBar_, *this, this, [this] { return Directory(); });
    connect(optionsMenu_, &app::OptionsMenu::documentsChosen, this,
            [this](const DocumentOptions& documents) { SetOptions(documents); });
}

bool TForm1::SetLook(const Look& look) { return optionsMenu_->SetLook(look); }

int TForm1::MenuBarHeight() const { return menuBar_->sizeHint().height(); }

void TForm1::CreateControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    QWidget* const area = client_;
    ParseRtfBtn = app::MakeRedButton(QStringLiteral("ParseRtfBtn"), QStringLiteral("Pas -> RTF"), area);
    ParseRtfBtn->setGeometry(8, 392, 529, 25);

    preview_ = new app::PreviewPane(area, this);
    RichEdit1 = preview_->View();
    RichEdit1->setGeometry(160, 64, 153, 105);
    fileMenu_->insertActions(fileMenu_->actions().value(0), {preview_->CopyAction(), preview_->PrintAction()});

    chooser_ = new app::FileChooser(area);
    DriveComboBox1 = chooser_->Drives();
    DriveComboBox1->setGeometry(8, 360, 233, 19);
    DirectoryListBox1 = chooser_->Tree();
    DirectoryListBox1->setGeometry(8, 8, 233, 345);
    FileListBox1 = chooser_->Files();
    FileListBox1->setGeometry(256, 8, 281, 345);
    FilterComboBox1 = chooser_->Filters();
    FilterComboBox1->setGeometry(256, 360, 281, 21);

    CloseBtn = app::MakeRedButton(QStringLiteral("CloseBtn"), QStringLiteral("Voorbeelvenster sluiten"), area);
    CloseBtn->setGeometry(64, 392, 153, 55);

    ParseHtmlBtn = app::MakeRedButton(QStringLiteral("ParseHtmlBtn"), QStringLiteral("Pas -> HTML"), area);
    ParseHtmlBtn->setGeometry(8, 424, 529, 25);

    // Tab order: the buttons and the preview first, then the controls that choose files, left to right.
    QWidget::setTabOrder(ParseRtfBtn, RichEdit1);
    QWidget::setTabOrder(RichEdit1, DriveComboBox1);
    QWidget::setTabOrder(DriveComboBox1, DirectoryListBox1);
    QWidget::setTabOrder(DirectoryListBox1, FileListBox1);
    QWidget::setTabOrder(FileListBox1, CloseBtn);
    QWidget::setTabOrder(CloseBtn, FilterComboBox1);
    QWidget::setTabOrder(FilterComboBox1, ParseHtmlBtn);

    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refreshKey, &QShortcut::activated, this, [this] { app::RunHandler([this] { RefreshFileList(true); }); });
    closeKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    closeKey_->setEnabled(false);  // only in preview mode
    connect(closeKey_, &QShortcut::activated, CloseBtn, &QPushButton::click);

    // Each column as wide as a usable selector and the buttons as wide as their captions; the lists a few
    // rows tall under the margins, selectors and buttons that the resize arithmetic puts around them.
    int buttonWidth = 0;
    for (QPushButton* b : {ParseRtfBtn, ParseHtmlBtn, CloseBtn})
        buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    setMinimumSize(std::max(2 * kMinColumnWidth + 2 * 8 + 15, buttonWidth + 2 * 8 + 1),
                   MenuBarHeight() + 8 + kMinListHeight + 8 + DriveComboBox1->height() + 8 + ParseRtfBtn->height() + 5 +
                       ParseHtmlBtn->height() + 8);

    connect(ParseRtfBtn, &QPushButton::clicked, this, [this] { app::RunHandler([this] { ParseRtfBtnClick(); }); });
    connect(ParseHtmlBtn, &QPushButton::clicked, this, [this] { app::RunHandler([this] { ParseHtmlBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { app::RunHandler([this] { CloseBtnClick(); }); });
}

void TForm1::FormCreate() {
    MaakPascalLijst();
    // The close button covers both conversion buttons and the gap between them.
    CloseBtn->setGeometry(ParseRtfBtn->x(), ParseRtfBtn->y(), ParseRtfBtn->width(), CloseBtn->height());
    CloseBtn->hide();
    RichEdit1->setGeometry(DirectoryListBox1->x(), DirectoryListBox1->y(), 529, 377);
    RichEdit1->hide();
    DirectoryListBox1Change();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedPaths(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const auto paths = DroppedPaths(event->mimeData());
    if (!paths) return;
    event->acceptProposedAction();
    app::RunHandler([&] {
        // As the same paths on the command line: a folder is opened, files are selected in the first
        // one's folder, and what cannot be opened so is named in one message.
        const app::StartFiles files = app::ResolveStartFiles(*paths);
        SetPreviewMode(false);
        OpenStartFiles(files);
        app::ReportRefused(files);
    });
}

void TForm1::OpenStartFiles(const app::StartFiles& files) {
    if (files.directory.empty() || !ChangeDirectory(files.directory)) return;
    if (files.names.empty()) {
        DirectoryListBox1Change();
    } else {
        SelectFiles(files.names);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownAt_.isValid()) return;
    shownAt_.start();
    QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager frames and places the window a little after it is shown, and only then is the
    // frame known; later moves are the user's own.
    if (shownAt_.isValid() && shownAt_.elapsed() < 1000) KeepOnScreen();
}

void TForm1::KeepOnScreen() {
    const QScreen* s = screen();
    if (!s || isMaximized() || isFullScreen()) return;
    const QRect available = s->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame)) return;
    const QSize margins = frame.size() - size();
    // Where not even the minimum fits, the window system has the last word.
    if (available.width() < minimumWidth() + margins.width() ||
        available.height() < minimumHeight() + margins.height()) {
        return;
    }
    const QSize fitted = FittedSize(size(), minimumSize(), available.size() - margins);
    resize(fitted);
    const QSize outer = fitted + margins;
    move(std::clamp(frame.x(), available.left(), available.left() + available.width() - outer.width()),
         std::clamp(frame.y(), available.top(), available.top() + available.height() - outer.height()));
}

void TForm1::FormResize() {
    const int bar = MenuBarHeight();
    menuBar_->setGeometry(0, 0, width(), bar);
    client_->setGeometry(0, bar, width(), height() - bar);
    const int w = client_->width();
    const int h = client_->height();
    QWidget* tree = DirectoryListBox1;
    QWidget* list = FileListBox1;

    tree->resize((w - 2 * tree->x() - 15) / 2, tree->height());
    list->setGeometry(tree->width() + tree->x() + 15, list->y(), tree->width(), list->height());
    DriveComboBox1->resize(tree->width(), DriveComboBox1->height());
    FilterComboBox1->setGeometry(list->x(), FilterComboBox1->y(), list->width(), FilterComboBox1->height());

    const int wide = tree->width() + list->width() + 15;
    RichEdit1->resize(wide, RichEdit1->height());
    for (QWidget* b :
         {static_cast<QWidget*>(CloseBtn), static_cast<QWidget*>(ParseRtfBtn), static_cast<QWidget*>(ParseHtmlBtn)}) {
        b->resize(wide, b->height());
    }

    ParseHtmlBtn->move(ParseHtmlBtn->x(), h - ParseHtmlBtn->height() - 8);
    ParseRtfBtn->move(ParseRtfBtn->x(), ParseHtmlBtn->y() - ParseRtfBtn->height() - 5);
    CloseBtn->move(CloseBtn->x(), ParseRtfBtn->y());
    DriveComboBox1->move(DriveComboBox1->x(), CloseBtn->y() - DriveComboBox1->height() - 8);
    FilterComboBox1->move(FilterComboBox1->x(), DriveComboBox1->y());
    tree->resize(tree->width(), DriveComboBox1->y() - tree->y() - 8);
    list->resize(list->width(), tree->height());
    RichEdit1->resize(RichEdit1->width(), CloseBtn->y() - RichEdit1->y() - 8);
}

void TForm1::DirectoryListBox1Change() {
    // Adds the first entry to whatever is selected: after a refill nothing is.
    chooser_->SelectFirstEntry();
    SelectionButtonsFollow();
}

void TForm1::CloseBtnClick() { SetPreviewMode(false); }

void TForm1::SetPreviewMode(bool preview) {
    RichEdit1->setVisible(preview);
    CloseBtn->setVisible(preview);
    for (QWidget* w : {static_cast<QWidget*>(ParseRtfBtn), static_cast<QWidget*>(ParseHtmlBtn),
                       static_cast<QWidget*>(FileListBox1), static_cast<QWidget*>(DirectoryListBox1),
                       static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(FilterComboBox1)}) {
        w->setVisible(!preview);
    }
    closeKey_->setEnabled(preview);
    preview_->EnableActions(preview);
    // The keyboard goes where there is something to read or to choose.
    if (preview) {
        RichEdit1->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Vornikel"));
        FileListBox1->setFocus();
    }
}

void TForm1::SelectionButtonsFollow() {
    const bool any = FileListBox1->selectionModel()->hasSelection();
    ParseRtfBtn->setEnabled(any);
    ParseHtmlBtn->setEnabled(any);
}

void TForm1::ParseRtfBtnClick() {
    RtfOutput = true;
    Parse();
}

void TForm1::ParseHtmlBtnClick() {
    RtfOutput = false;
    Parse();
}

void TForm1::Parse() {
    app::BusyCursor busy;
    // The directory's changes wait until the run has ended, then its documents are listed.
    FileList()->Hold(true);
    struct RunEnd {
        app::WatchedFileList* list;
        ~RunEnd() {
            try {
                list->Hold(false);
            } catch (...) {  // NOLINT(bugprone-empty-catch): the next change or F5 refreshes
            }
        }
    } runEnd{FileList()};

    // The selected entries in list order, taken once: the list is not refreshed while the run goes on.
    QModelIndexList rows = FileListBox1->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> selected;
    selected.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows) {
        if (row.row() < static_cast<int>(FileNames().size())) selected.push_back(FileNames()[row.row()]);
    }

    // The run's options, read once: the format of every document and what the run ends in.
    const DocumentOptions options = Options();
    std::string outputName;
    std::string outputSource;  // outputName's source
    std::size_t notText = 0;
    bool skipAll = false;  // no more not-text messages in this run
    bool stopped = false;  // the user chose to stop: nothing more is said
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const std::string& name = selected[i];
        const std::string document = optionsMenu_->DocumentNameFor(name, options.format);
        // One open of the source for the text test and the conversion. An input/output failure ends the
        // run where it happens, said in the run's own dialog.
        bool converted = false;
        try {
            converted = ConvertFileIfText(name, document);
        } catch (const IoError& e) {
            if (e.Path() == document && !optionsMenu_->HasOutputFolder() && texts::FolderRefuses(e.Kind())) {
                // The folder beside the source takes no documents: the user may send them elsewhere, and
                // converts again.
                const std::string folder = app::NormalisedPath(Directory(), FolderOf(document));
                const int answer =
                    busy.MessageDlg(Dialog(texts::FolderRefusedText(texts::kDialog, folder, e.Reason())),
                                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK},
                                    {{QStringLiteral("ChooseFolder"), QStringLiteral("&Uitvoermap kiezen..."),
                                      kChooseFolder, TMsgDlgBtn::mbOK}});
                if (answer == kChooseFolder) optionsMenu_->ChooseOutputFolder();
                return;
            }
            busy.MessageDlg(Dialog(texts::ConversionFailedText(texts::kDialog, name, e, document)),
                            TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
        if (!converted) {
            ++notText;
            if (skipAll) continue;
            // While more entries follow, the user can skip the rest that are not text, or stop here, rather
            // than answer one dialog per file.
            const bool more = i + 1 < selected.size();
            const int answer = busy.MessageDlg(
                Dialog(texts::NotTextText(texts::kDialog, name)), TMsgDlgType::mtError,
                more ? TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort} : TMsgDlgButtons{TMsgDlgBtn::mbOK},
                more ? std::vector<NlOwnButton>{{QStringLiteral("SkipAll"), QStringLiteral("&Alles overslaan"),
                                                 kSkipAll, TMsgDlgBtn::mbOK}}
                     : std::vector<NlOwnButton>{});
            if (answer == mrAbort) {
                stopped = true;
                break;
            }
            skipAll = answer == kSkipAll;
            continue;
        }
        outputName = document;
        outputSource = name;
    }

    std::error_code ec;
    const bool haveDocument = !outputName.empty() && std::filesystem::exists(outputName, ec);
    // A stopped run ends quietly: the user chose to stop, so neither that nothing can be shown nor the note.
    if (!stopped) {
        // At most one closing message: how many were skipped, after Alles overslaan, then what the run ends in.
        QStringList closing;
        if (skipAll) closing << SkippedText(notText);
        if (!haveDocument) {
            closing << QStringLiteral("Er is geen bestand beschikbaar om als voorbeeld te tonen.");
            busy.MessageDlg(closing.join(QLatin1Char('\r')), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
        if (selected.size() > 1)
            closing << QStringLiteral("Alleen het laatste bestand uit de lijst wordt als voorbeeld getoond !");
        if (!closing.isEmpty()) {
            busy.MessageDlg(closing.join(QLatin1Char('\r')), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        }
    }
    if (!haveDocument) return;
    if (options.format == OutputFormat::kRtf) {
        try {
            ShowPreview(outputName, outputSource);
        } catch (const IoError& e) {
            busy.MessageDlg(Dialog(texts::ConversionFailedText(texts::kDialog, outputName, e, {})),
                            TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    } else {
        // The opener is not waited for (it may last as long as the browser); if it fails, that is said
        // later, so that the user does not take the silence for success.
        ShellOpen(outputName, [](const QString& path) {
            NlMessageDlg(
                QStringLiteral("\"") + path + QStringLiteral("\"\ris geschreven, maar kon niet worden geopend."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
        });
    }
}

void TForm1::ShowPreview(const std::string& documentName, const std::string& sourceName) {
    preview_->Show(documentName, sourceName, Options());
    SetPreviewMode(true);
    setWindowTitle(QStringLiteral("Vornikel - ") +
                   QFile::decodeName(std::filesystem::path(documentName).filename().c_str()));
}

void TForm1::CopyDocument() { preview_->CopyDocument(); }

void TForm1::PrintDocument() { preview_->PrintDocument(); }

const std::string& TForm1::Directory() const { return chooser_->Directory(); }

bool TForm1::ChangeDirectory(const std::string& path) { return chooser_->ChangeDirectory(path); }

const std::vector<std::string>& TForm1::FileNames() const { return chooser_->FileNames(); }

app::WatchedFileList* TForm1::FileList() const noexcept { return chooser_->FileList(); }

void TForm1::SelectFiles(const std::vector<std::string>& names) {
    chooser_->SelectFiles(names);
    SelectionButtonsFollow();
}

void TForm1::RefreshFileList(bool reportErrors) { chooser_->RefreshFileList(reportErrors); }

}  // namespace vornikel
