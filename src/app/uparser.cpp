#include "uparser.h"

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStorageInfo>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QThreadPool>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "Misc.h"
#include "application.h"
#include "io_error.h"
#include "nldlg32.h"
#include "preview.h"

namespace vornikel {

namespace {

constexpr int kPathRole = Qt::UserRole;

// How long changes of the shown directory are gathered before the list is read again: soon enough to
// look immediate, rare enough that a directory changing all the time costs little.
constexpr int kRefreshDelayMs = 250;

// Below these the controls would overlap or become too small to use.
constexpr int kMinColumnWidth = 150;
constexpr int kMinListHeight = 100;

struct Filter {
    const char* description;
    const char* mask;
};

constexpr Filter kFilters[] = {
    {"Delphi units en projects (*.pas; *.dpr)", "*.pas;*.dpr"},
    {"Delphi units, projects en forms (*.pas;*.dpr;*.dfm)", "*.pas;*.dpr;*.dfm"},
    {"Text bestanden (*.txt)", "*.txt"},
    {"Alle bestanden (*.*)", "*.*"},
};

// Rows of one fixed height, as designed; also lets the list skip measuring 100,000 rows.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

    // The entry the keyboard is on, framed whenever the view has the focus: not every style draws it, and
    // some only after a Tab.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!(option.state & QStyle::State_HasFocus)) return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1));
        painter->setBrush(Qt::NoBrush);
        // On a selected row the frame stands one pixel inside, so that it does not meet the white around it.
        const int inset = selected ? 1 : 0;
        painter->drawRect(option.rect.adjusted(inset, inset, -1 - inset, -1 - inset));
        painter->restore();
    }

private:
    int height_;
};

// The directory path reads as a tree by its indentation alone: no branch lines or expand arrows, since
// every level is always open.
class DirectoryTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

QString Decoded(const std::string& name) { return QFile::decodeName(name.c_str()); }

// An absolute, normalised path without a trailing "/" (except the root itself).
std::string Normalised(const std::string& base, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(base) / p;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool IsWithin(const std::string& dir, const std::string& root) {
    if (root == "/") return true;
    return dir.compare(0, root.size(), root) == 0 && (dir.size() == root.size() || dir[root.size()] == '/');
}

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

// Return and Enter press a focused button, as Space does.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The busy cursor for the length of a run. A dialog of the run takes it away while it waits for the user,
// and it goes at the end, whichever way the run ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() {
        if (busy_) QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    int MessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons) {
        QApplication::restoreOverrideCursor();
        busy_ = false;
        const int result = NlMessageDlg(msg, kind, buttons, 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
        return result;
    }

private:
    bool busy_ = true;
};

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new PushButton(caption, parent);
    button->setObjectName(name);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    button->setFont(font);
    // Red while usable; a disabled button keeps the style's grey so that the state can be seen.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::red);
    button->setPalette(palette);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vornikel"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    resize(556, 480);
    app::SetMainForm(this);

    CreateControls();

    watcher_ = new QFileSystemWatcher(this);
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshDelayMs);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { RefreshSoon(); });
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { RefreshInBackground(); });

    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    FillDrives();
    if (ec || !ChangeDirectory(cwd.string())) ChangeDirectory("/");

    FormCreate();
}

TForm1::~TForm1() {
    if (app::MainForm() == this) app::SetMainForm(nullptr);
}

void TForm1::CreateControls() {
    ParseRtfBtn = MakeButton(QStringLiteral("ParseRtfBtn"), QStringLiteral("Pas -> RTF"), this);
    ParseRtfBtn->setGeometry(8, 392, 529, 25);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(160, 64, 153, 105);
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only, yet read with the keyboard: cursor keys, pages, select all and copy.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    RichEdit1->setFocusPolicy(Qt::StrongFocus);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(8, 360, 233, 19);

    DirectoryListBox1 = new DirectoryTree(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 8, 233, 345);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setRootIsDecorated(false);
    DirectoryListBox1->setIndentation(10);
    DirectoryListBox1->setUniformRowHeights(true);
    DirectoryListBox1->setItemDelegate(new FixedRowDelegate(16, DirectoryListBox1));
    DirectoryListBox1->setExpandsOnDoubleClick(false);
    DirectoryListBox1->setItemsExpandable(false);

    fileModel_ = new QStringListModel(this);
    FileListBox1 = new QListView(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(256, 8, 281, 345);
    FileListBox1->setModel(fileModel_);
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setItemDelegate(new FixedRowDelegate(13, FileListBox1));

    CloseBtn = MakeButton(QStringLiteral("CloseBtn"), QStringLiteral("Voorbeelvenster sluiten"), this);
    CloseBtn->setGeometry(64, 392, 153, 55);

    FilterComboBox1 = new QComboBox(this);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setGeometry(256, 360, 281, 21);
    for (const Filter& f : kFilters) {
        FilterComboBox1->addItem(QString::fromLatin1(f.description), QString::fromLatin1(f.mask));
    }
    mask_ = FileMask(kFilters[0].mask);

    ParseHtmlBtn = MakeButton(QStringLiteral("ParseHtmlBtn"), QStringLiteral("Pas -> HTML"), this);
    ParseHtmlBtn->setGeometry(8, 424, 529, 25);

    // Tab order of the design.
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
    for (QPushButton* b : {ParseRtfBtn, ParseHtmlBtn, CloseBtn}) buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    setMinimumSize(std::max(2 * kMinColumnWidth + 2 * 8 + 15, buttonWidth + 2 * 8 + 1),
                   8 + kMinListHeight + 8 + DriveComboBox1->height() + 8 + ParseRtfBtn->height() + 5 +
                       ParseHtmlBtn->height() + 8);

    connect(ParseRtfBtn, &QPushButton::clicked, this, [this] { app::RunHandler([this] { ParseRtfBtnClick(); }); });
    connect(ParseHtmlBtn, &QPushButton::clicked, this, [this] { app::RunHandler([this] { ParseHtmlBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { app::RunHandler([this] { CloseBtnClick(); }); });
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int i) { app::RunHandler([&] { DriveChosen(i); }); });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int i) { app::RunHandler([&] { FilterChosen(i); }); });
    connect(DirectoryListBox1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // The tree is rebuilt by the change, so it happens after the view has finished with the item.
        const QByteArray path = item->data(0, kPathRole).toByteArray();
        QMetaObject::invokeMethod(this, [this, path] {
            app::RunHandler([&] {
                if (ChangeDirectory(path.toStdString())) DirectoryListBox1Change();
            });
        }, Qt::QueuedConnection);
    });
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

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize() {
    const int w = width();
    const int h = height();
    QWidget* tree = DirectoryListBox1;
    QWidget* list = FileListBox1;

    tree->resize((w - 2 * tree->x() - 15) / 2, tree->height());
    list->setGeometry(tree->width() + tree->x() + 15, list->y(), tree->width(), list->height());
    DriveComboBox1->resize(tree->width(), DriveComboBox1->height());
    FilterComboBox1->setGeometry(list->x(), FilterComboBox1->y(), list->width(), FilterComboBox1->height());

    const int wide = tree->width() + list->width() + 15;
    RichEdit1->resize(wide, RichEdit1->height());
    for (QWidget* b : {static_cast<QWidget*>(CloseBtn), static_cast<QWidget*>(ParseRtfBtn),
                       static_cast<QWidget*>(ParseHtmlBtn)}) {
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
    QItemSelectionModel* selection = FileListBox1->selectionModel();
    const QModelIndex first = fileModel_->index(0);
    // Adds the first entry to whatever is selected: after a refill nothing is.
    selection->setCurrentIndex(first, first.isValid() ? QItemSelectionModel::Select : QItemSelectionModel::NoUpdate);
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
    // The keyboard goes where there is something to read or to choose.
    if (preview) {
        RichEdit1->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Vornikel"));
        FileListBox1->setFocus();
    }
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
    BusyCursor busy;
    // The directory's changes wait until the run has ended, then its documents are listed.
    running_ = true;
    struct RunEnd {
        TForm1* form;
        ~RunEnd() {
            form->running_ = false;
            try {
                form->RefreshFileList(false);
            } catch (...) {  // NOLINT(bugprone-empty-catch): the next change or F5 refreshes
            }
        }
    } runEnd{this};

    // The selected entries in list order, taken once: the list is not refreshed while the run goes on.
    QModelIndexList rows = FileListBox1->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> selected;
    selected.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows) {
        if (row.row() < static_cast<int>(fileNames_.size())) selected.push_back(fileNames_[row.row()]);
    }

    // The run's options, read once: the format of every document and what the run ends in.
    const DocumentOptions options = Options();
    std::string outputName;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const std::string& name = selected[i];
        const std::string document = OutputNameFor(name, options.format);
        // One open of the source for the text test and the conversion. An input/output failure throws and
        // so ends the run: it goes to the top-level error display.
        if (!ConvertFileIfText(name, document)) {
            // While more entries follow, the user can stop here rather than answer one dialog per file.
            const bool more = i + 1 < selected.size();
            const int answer = busy.MessageDlg(
                QStringLiteral("\"") + Decoded(name) + QStringLiteral("\"\ris geen ASCII bestand."), TMsgDlgType::mtError,
                more ? TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort} : TMsgDlgButtons{TMsgDlgBtn::mbOK});
            if (answer == mrAbort) break;
            continue;
        }
        outputName = document;
    }

    std::error_code ec;
    if (outputName.empty() || !std::filesystem::exists(outputName, ec)) {
        busy.MessageDlg(QStringLiteral("Er is geen bestand beschikbaar om als voorbeeld te tonen."),
                        TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (selected.size() > 1) {
        busy.MessageDlg(QStringLiteral("Alleen het laatste bestand uit de lijst wordt als voorbeeld getoond !"),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    if (options.format == OutputFormat::kRtf) {
        ShowPreview(outputName);
    } else {
        // The opener is not waited for (it may last as long as the browser); if it fails, that is said
        // later, so that the user does not take the silence for success.
        ShellOpen(outputName, [](const QString& path) {
            NlMessageDlg(QStringLiteral("\"") + path + QStringLiteral("\"\ris geschreven, maar kon niet worden geopend."),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
        });
    }
}

void TForm1::ShowPreview(const std::string& documentName) {
    std::unique_ptr<QTextDocument> document = app::LoadPreviewDocument(documentName);
    document->setParent(this);
    QTextDocument* old = previewDocument_;
    previewDocument_ = document.release();
    RichEdit1->setDocument(previewDocument_);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    delete old;
    SetPreviewMode(true);
    setWindowTitle(QStringLiteral("Vornikel - ") + Decoded(std::filesystem::path(documentName).filename().string()));
}

bool TForm1::ChangeDirectory(const std::string& path) {
    const std::string dir = Normalised(directory_.empty() ? std::string("/") : directory_, path);
    std::vector<std::string> files, subdirs;
    try {
        // Both lists first: a directory that cannot be read is not entered.
        subdirs = app::ListSubdirectories(dir);
        files = app::ListFiles(dir, mask_);
        if (::chdir(dir.c_str()) != 0) throw IoError(dir, errno);
    } catch (const IoError& e) {
        app::ShowError(app::ErrorText(e));
        return false;
    }
    directory_ = dir;
    WatchDirectory();
    ShowFiles(std::move(files));
    ShowDirectoryTree(dir, subdirs);
    SelectDriveOf(dir);
    return true;
}

void TForm1::ShowFiles(std::vector<std::string> names) {
    ++listVersion_;
    fileNames_ = std::move(names);
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(fileNames_.size()));
    for (const std::string& name : fileNames_) entries.push_back(Decoded(name));
    fileModel_->setStringList(entries);
}

void TForm1::ShowDirectoryTree(const std::string& dir, const std::vector<std::string>& subdirs) {
    DirectoryListBox1->clear();
    QTreeWidgetItem* item = nullptr;
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    std::string sofar;
    for (const auto& part : std::filesystem::path(dir)) {
        sofar = Normalised("/", (std::filesystem::path(sofar.empty() ? "/" : sofar) / part).string());
        if (item && sofar == item->data(0, kPathRole).toByteArray().toStdString()) continue;
        const QString text = sofar == "/" ? QStringLiteral("/") : Decoded(part.string());
        auto* next = item ? new QTreeWidgetItem(item, {text}) : new QTreeWidgetItem(DirectoryListBox1, {text});
        next->setData(0, kPathRole, QByteArray::fromStdString(sofar));
        next->setIcon(0, open);
        item = next;
    }
    for (const std::string& sub : subdirs) {
        auto* child = new QTreeWidgetItem(item, {Decoded(sub)});
        child->setData(0, kPathRole, QByteArray::fromStdString(Normalised(dir, sub)));
        child->setIcon(0, closed);
    }
    DirectoryListBox1->expandAll();
    DirectoryListBox1->setCurrentItem(item);
    DirectoryListBox1->scrollToItem(item);
}

void TForm1::FillDrives() {
    DriveComboBox1->clear();
    std::vector<std::pair<std::string, QString>> volumes;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const std::string root = QFile::encodeName(v.rootPath()).toStdString();
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;  // a mounted single file is no volume
        if (std::any_of(volumes.begin(), volumes.end(), [&](const auto& x) { return x.first == root; })) continue;
        QString label = v.rootPath();
        if (!v.name().isEmpty()) label += QStringLiteral(" [%1]").arg(v.name());
        volumes.emplace_back(root, label);
    }
    std::sort(volumes.begin(), volumes.end());
    for (const auto& [root, label] : volumes) DriveComboBox1->addItem(label, QByteArray::fromStdString(root));
}

void TForm1::SelectDriveOf(const std::string& dir) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const std::string root = DriveComboBox1->itemData(i).toByteArray().toStdString();
        if (IsWithin(dir, root) && (best < 0 || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    DriveComboBox1->setCurrentIndex(best);
    if (best >= 0) lastDirectoryOnVolume_[DriveComboBox1->itemData(best).toByteArray().toStdString()] = dir;
}

void TForm1::DriveChosen(int index) {
    const std::string root = DriveComboBox1->itemData(index).toByteArray().toStdString();
    const auto last = lastDirectoryOnVolume_.find(root);
    const std::string target = last != lastDirectoryOnVolume_.end() ? last->second : root;
    if (!ChangeDirectory(target)) SelectDriveOf(directory_);
    DirectoryListBox1Change();
}

void TForm1::FilterChosen(int index) {
    if (index != filterIndex_) {
        filterIndex_ = index;
        mask_ = FileMask(FilterComboBox1->itemData(index).toString().toStdString());
        FillFileList();
    }
    DirectoryListBox1Change();
}

void TForm1::WatchDirectory() {
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    // Without a watch (the system's limit reached) the list still refreshes on F5 and after each run.
    watcher_->addPath(Decoded(directory_));
}

void TForm1::RefreshSoon() {
    // Not restarted by later changes: a directory that never rests is still read at this pace.
    if (!refreshTimer_.isActive()) refreshTimer_.start();
}

void TForm1::RefreshInBackground() {
    if (running_) return;  // the run's end refreshes
    if (reading_) {
        readAgain_ = true;
        return;
    }
    // Reading and sorting a large directory is most of a refresh; it happens on a worker thread, so only
    // showing the result costs the window's thread. A result overtaken by a reading on the window's
    // thread (another directory or filter, F5, a run) is dropped.
    reading_ = true;
    QThreadPool::globalInstance()->start([form = QPointer<TForm1>(this), dir = directory_, mask = mask_,
                                          version = listVersion_] {
        std::optional<std::vector<std::string>> files;
        try {
            files = app::ListFiles(dir, mask);
        } catch (const std::exception&) {  // the directory has gone: shown as empty
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [form, version, files = std::move(files)]() mutable {
            if (!form) return;
            form->reading_ = false;
            // Otherwise stale: what is shown was read later (and a run's end reads again).
            if (!form->running_ && version == form->listVersion_) {
                form->ShowRefreshedFiles(files ? std::move(*files) : std::vector<std::string>());
            }
            if (std::exchange(form->readAgain_, false)) form->RefreshSoon();
        }, Qt::QueuedConnection);
    });
}

void TForm1::SelectionButtonsFollow() {
    const bool any = FileListBox1->selectionModel()->hasSelection();
    ParseRtfBtn->setEnabled(any);
    ParseHtmlBtn->setEnabled(any);
}

void TForm1::RefreshFileList(bool reportErrors) {
    refreshTimer_.stop();
    ++listVersion_;
    std::vector<std::string> files;
    try {
        files = app::ListFiles(directory_, mask_);
    } catch (const IoError& e) {
        ShowRefreshedFiles({});
        if (reportErrors) app::ShowError(app::ErrorText(e));
        return;
    }
    ShowRefreshedFiles(std::move(files));
}

void TForm1::ShowRefreshedFiles(std::vector<std::string> files) {
    if (files == fileNames_) return;

    // Both lists are sorted by name, so one walk finds the entries that remain and their new rows.
    QItemSelectionModel* selection = FileListBox1->selectionModel();
    std::vector<bool> wasSelected(fileNames_.size());
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) wasSelected[static_cast<std::size_t>(row)] = true;
    }
    const int oldCurrent = selection->currentIndex().row();
    std::vector<int> selectedRows;
    int current = -1;
    // An entry that remains keeps its decoded text, so only new names cost a conversion.
    const QStringList oldEntries = fileModel_->stringList();
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(files.size()));
    std::size_t i = 0;
    for (std::size_t j = 0; j < files.size(); ++j) {
        while (i < fileNames_.size() && app::NameLess(fileNames_[i], files[j])) ++i;
        if (i < fileNames_.size() && fileNames_[i] == files[j]) {
            entries.push_back(oldEntries[static_cast<qsizetype>(i)]);
            if (wasSelected[i]) selectedRows.push_back(static_cast<int>(j));
            if (static_cast<int>(i) == oldCurrent) current = static_cast<int>(j);
            ++i;
        } else {
            entries.push_back(Decoded(files[j]));
        }
    }

    const int scrolled = FileListBox1->verticalScrollBar()->value();
    fileNames_ = std::move(files);
    fileModel_->setStringList(entries);
    selection->select(RowRuns(*fileModel_, selectedRows), QItemSelectionModel::Select);
    if (current >= 0) selection->setCurrentIndex(fileModel_->index(current), QItemSelectionModel::NoUpdate);
    FileListBox1->verticalScrollBar()->setValue(scrolled);  // the view stays where the user left it
    SelectionButtonsFollow();
}

void TForm1::FillFileList() {
    std::vector<std::string> files;
    try {
        files = app::ListFiles(directory_, mask_);
    } catch (const IoError& e) {
        // The shown directory has gone: its old entries are of no use any more.
        ShowFiles({});
        app::ShowError(app::ErrorText(e));
        return;
    }
    ShowFiles(std::move(files));
}

void TForm1::SelectFiles(const std::vector<std::string>& names) {
    int index = FilterComboBox1->count() - 1;  // the last filter lists every file
    for (int i = 0; i < FilterComboBox1->count(); ++i) {
        const FileMask mask(FilterComboBox1->itemData(i).toString().toStdString());
        if (std::all_of(names.begin(), names.end(), [&](const std::string& n) { return mask.Matches(n); })) {
            index = i;
            break;
        }
    }
    FilterComboBox1->setCurrentIndex(index);
    FilterChosen(index);

    // One pass over the list: a file manager may hand over thousands.
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    std::vector<int> rows;
    for (int row = 0; row < static_cast<int>(fileNames_.size()); ++row) {
        if (wanted.count(fileNames_[row])) rows.push_back(row);
    }
    if (rows.empty()) return;  // none listed after all: the first entry stays selected
    QItemSelectionModel* selection = FileListBox1->selectionModel();
    selection->select(RowRuns(*fileModel_, rows), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(fileModel_->index(rows.front()), QItemSelectionModel::NoUpdate);
    FileListBox1->scrollTo(fileModel_->index(rows.front()));
    SelectionButtonsFollow();
}

}  // namespace vornikel
