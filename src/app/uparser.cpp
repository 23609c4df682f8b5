#include "uparser.h"

#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QStorageInfo>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "Misc.h"
#include "application.h"
#include "io_error.h"
#include "nldlg32.h"
#include "preview.h"

namespace vornikel {

namespace {

constexpr int kPathRole = Qt::UserRole;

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

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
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
    const bool any = selection->hasSelection();
    ParseRtfBtn->setEnabled(any);
    ParseHtmlBtn->setEnabled(any);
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
    // The selected entries in list order. Nothing can change the list during the run (its dialogs are
    // modal), so taking them once is the same as looking at each entry as the run reaches it.
    QModelIndexList rows = FileListBox1->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> selected;
    selected.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows) {
        if (row.row() < static_cast<int>(fileNames_.size())) selected.push_back(fileNames_[row.row()]);
    }

    std::string outputName;
    for (const std::string& name : selected) {
        if (!IsAsciiFile(name)) {
            NlMessageDlg(QStringLiteral("\"") + Decoded(name) + QStringLiteral("\"\ris geen ASCII bestand."),
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
            continue;
        }
        outputName = OutputNameFor(name, RtfOutput);
        // An input/output failure throws and so ends the run: it goes to the top-level error display.
        ConvertFile(name, outputName);
    }

    std::error_code ec;
    if (outputName.empty() || !std::filesystem::exists(outputName, ec)) {
        NlMessageDlg(QStringLiteral("Er is geen bestand beschikbaar om als voorbeeld te tonen."),
                     TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        return;
    }
    if (selected.size() > 1) {
        NlMessageDlg(QStringLiteral("Alleen het laatste bestand uit de lijst wordt als voorbeeld getoond !"),
                     TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
    }
    if (RtfOutput) {
        ShowPreview(outputName);
    } else {
        ShellOpen(outputName);  // whether the desktop managed is not looked at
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
    ShowFiles(std::move(files));
    ShowDirectoryTree(dir, subdirs);
    SelectDriveOf(dir);
    return true;
}

void TForm1::ShowFiles(std::vector<std::string> names) {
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

    // One pass over the list, in runs of neighbouring rows: a file manager may hand over thousands.
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    QItemSelection rows;
    int first = -1;
    for (int row = 0; row < static_cast<int>(fileNames_.size()); ++row) {
        if (!wanted.count(fileNames_[row])) continue;
        if (first < 0) first = row;
        if (!rows.isEmpty() && rows.last().bottom() == row - 1) {
            rows.last() = QItemSelectionRange(rows.last().topLeft(), fileModel_->index(row));
        } else {
            rows.select(fileModel_->index(row), fileModel_->index(row));
        }
    }
    if (first < 0) return;  // none listed after all: the first entry stays selected
    QItemSelectionModel* selection = FileListBox1->selectionModel();
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(fileModel_->index(first), QItemSelectionModel::NoUpdate);
    FileListBox1->scrollTo(fileModel_->index(first));
    ParseRtfBtn->setEnabled(true);
    ParseHtmlBtn->setEnabled(true);
}

}  // namespace vornikel
