/*
 * Ties a volume selector, a directory tree, a file list and a filter selector into one chooser.
 * ChangeDirectory is the centre: it reads the new directory first, then updates the file list, the
 * tree and the volume selector together. The watched file list holds the current directory and
 * mask, which the other methods read back from it. Picks by the user arrive through the activated
 * signals, and `entered` tells the owner that one has been handled.
 */
#include "file_chooser.h"

#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QMetaObject>
#include <QStorageInfo>
#include <QStringListModel>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "application.h"
#include "file_lister.h"
#include "io_error.h"
#include "watched_file_list.h"
#include "widgets.h"

namespace vornikel::app {

namespace {

// Tree items keep their full path here as undecoded bytes, because decoding a file name for
// display need not be reversible.
constexpr int kPathRole = Qt::UserRole;

struct Filter {
    const char* description;
    const char* mask;
};

// The order matters: the first entry is the mask the list starts with, SelectFiles takes the first
// one that fits, and it falls back on the last.
constexpr Filter kFilters[] = {
    {"Delphi units en projects (*.pas; *.dpr)", "*.pas;*.dpr"},
    {"Delphi units, projects en forms (*.pas;*.dpr;*.dfm)", "*.pas;*.dpr;*.dfm"},
    {"Text bestanden (*.txt)", "*.txt"},
    {"Free Pascal (*.pas;*.pp;*.dpr;*.lpr;*.inc)", kPascalSourcesMask},
    {"Alle bestanden (*.*)", "*.*"},
};

QString Decoded(const std::string& name) { return QFile::decodeName(name.c_str()); }

// The character after the root must be a slash, so "/home/ann" is within "/home" but "/home2" is
// not. "/" is handled apart because it already ends in the slash.
bool IsWithin(const std::string& dir, const std::string& root) {
    if (root == "/") return true;
    return dir.compare(0, root.size(), root) == 0 && (dir.size() == root.size() || dir[root.size()] == '/');
}

}  // namespace

FileChooser::FileChooser(QWidget* area) : QObject(area) {
    drives_ = new QComboBox(area);
    drives_->setObjectName(QStringLiteral("DriveComboBox1"));

    tree_ = new DirectoryTree(area);
    tree_->setObjectName(QStringLiteral("DirectoryListBox1"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setIndentation(10);
    tree_->setUniformRowHeights(true);
    tree_->setItemDelegate(new FixedRowDelegate(16, tree_));
    tree_->setExpandsOnDoubleClick(false);
    tree_->setItemsExpandable(false);

    files_ = new QListView(area);
    files_->setObjectName(QStringLiteral("FileListBox1"));
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    files_->setUniformItemSizes(true);
    files_->setItemDelegate(new FixedRowDelegate(13, files_));

    filters_ = new QComboBox(area);
    filters_->setObjectName(QStringLiteral("FilterComboBox1"));
    for (const Filter& f : kFilters) filters_->addItem(QString::fromLatin1(f.description), QString::fromLatin1(f.mask));
    // Its popup shows the entries whole however narrow the selector is.
    QAbstractItemView* popup = filters_->view();
    popup->setMinimumWidth(popup->sizeHintForColumn(0) + 2 * popup->frameWidth());
    fileList_ = new WatchedFileList(files_, FileMask(kFilters[0].mask));

    // QComboBox sends `activated` only for a choice by the user, so the setCurrentIndex calls in
    // SelectDriveOf and SelectFiles do not come back into these handlers.
    connect(drives_, &QComboBox::activated, this, [this](int i) { RunHandler([&] { DriveChosen(i); }); });
    connect(filters_, &QComboBox::activated, this, [this](int i) { RunHandler([&] { FilterChosen(i); }); });
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { DirectoryChosen(item); });
}

const std::string& FileChooser::Directory() const { return fileList_->Directory(); }

const std::vector<std::string>& FileChooser::FileNames() const { return fileList_->Names(); }

bool FileChooser::ChangeDirectory(const std::string& path) {
    // A relative path counts from the directory shown, or from "/" before any has been shown.
    const std::string dir = NormalisedPath(Directory().empty() ? std::string("/") : Directory(), path);
    std::vector<std::string> files, subdirs;
    try {
        // Both lists first: a directory that cannot be read is not entered.
        subdirs = ListSubdirectories(dir);
        files = ListFiles(dir, fileList_->Mask());
        // The process's current directory follows the one shown. This is the last step that
        // reports an IoError, so after such a failure the list, the tree and the volume selector
        // still show the old directory.
        if (::chdir(dir.c_str()) != 0) throw IoError(dir, errno);
    } catch (const IoError& e) {
        ShowError(ErrorText(e));
        return false;
    }
    fileList_->Show(dir, fileList_->Mask(), std::move(files));
    ShowDirectoryTree(dir, subdirs);
    SelectDriveOf(dir);
    return true;
}

void FileChooser::ShowDirectoryTree(const std::string& dir, const std::vector<std::string>& subdirs) {
    tree_->clear();
    QTreeWidgetItem* item = nullptr;
    const QIcon open = tree_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = tree_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    std::string sofar;
    // For "/home/ann" the parts are "/", "home" and "ann", and `sofar` grows through "/", "/home"
    // and "/home/ann", each item becoming the parent of the next.
    for (const auto& part : std::filesystem::path(dir)) {
        sofar = NormalisedPath("/", (std::filesystem::path(sofar.empty() ? "/" : sofar) / part).string());
        // A part that leaves the normalised path unchanged adds no level of its own.
        if (item && sofar == item->data(0, kPathRole).toByteArray().toStdString()) continue;
        const QString text = sofar == "/" ? QStringLiteral("/") : Decoded(part.string());
        auto* next = item ? new QTreeWidgetItem(item, {text}) : new QTreeWidgetItem(tree_, {text});
        next->setData(0, kPathRole, QByteArray::fromStdString(sofar));
        next->setIcon(0, open);
        item = next;
    }
    // `item` is now the directory itself, so its subdirectories become its children.
    for (const std::string& sub : subdirs) {
        auto* child = new QTreeWidgetItem(item, {Decoded(sub)});
        child->setData(0, kPathRole, QByteArray::fromStdString(NormalisedPath(dir, sub)));
        child->setIcon(0, closed);
    }
    // The user cannot expand items in this tree, so every level has to be opened here.
    tree_->expandAll();
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item);
}

// Filling the empty selector makes its first volume current, whatever directory is shown;
// SelectDriveOf sets the right one.
void FileChooser::FillDrives() {
    drives_->clear();
    std::vector<std::pair<std::string, QString>> volumes;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const std::string root = QFile::encodeName(v.rootPath()).toStdString();
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;  // a mounted single file is no volume
        // A mount point listed twice is offered once, with the label found first.
        if (std::any_of(volumes.begin(), volumes.end(), [&](const auto& x) { return x.first == root; })) continue;
        QString label = v.rootPath();
        if (!v.name().isEmpty()) label += QStringLiteral(" [%1]").arg(v.name());
        volumes.emplace_back(root, label);
    }
    std::sort(volumes.begin(), volumes.end());
    for (const auto& [root, label] : volumes) drives_->addItem(label, QByteArray::fromStdString(root));
}

// The longest matching root wins: for "/home/ann" with volumes "/" and "/home", the lengths are 1
// and 5, so "/home" is selected. With no match the index stays -1, which clears the selection.
void FileChooser::SelectDriveOf(const std::string& dir) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < drives_->count(); ++i) {
        const std::string root = drives_->itemData(i).toByteArray().toStdString();
        if (IsWithin(dir, root) && (best < 0 || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    drives_->setCurrentIndex(best);
    // DriveChosen returns to this directory when the volume is picked again.
    if (best >= 0) lastDirectoryOnVolume_[drives_->itemData(best).toByteArray().toStdString()] = dir;
}

void FileChooser::DriveChosen(int index) {
    const std::string root = drives_->itemData(index).toByteArray().toStdString();
    const auto last = lastDirectoryOnVolume_.find(root);
    const std::string target = last != lastDirectoryOnVolume_.end() ? last->second : root;
    // The selector already shows the volume picked, so after a failure it is set back to that of
    // the directory still shown.
    if (!ChangeDirectory(target)) SelectDriveOf(Directory());
    emit entered();
}

void FileChooser::FilterChosen(int index) {
    // Choosing the current filter again does not read the directory, but still counts as an entry.
    if (index != filterIndex_) {
        filterIndex_ = index;
        FillFileList(FileMask(filters_->itemData(index).toString().toStdString()));
    }
    emit entered();
}

void FileChooser::DirectoryChosen(QTreeWidgetItem* item) {
    // The tree is rebuilt by the change, so it happens after the view has finished with the item.
    const QByteArray path = item->data(0, kPathRole).toByteArray();
    // The call carries a copy of the path, not the item, which a rebuild of the tree may have
    // deleted by then. RunHandler is inside it because the work runs after this method has
    // returned.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            RunHandler([&] {
                if (ChangeDirectory(path.toStdString())) emit entered();
            });
        },
        Qt::QueuedConnection);
}

void FileChooser::SelectFirstEntry() {
    QItemSelectionModel* selection = files_->selectionModel();
    const QModelIndex first = fileList_->Model()->index(0);
    // In an empty list the index is invalid, so the current entry is cleared and the selection
    // left alone.
    selection->setCurrentIndex(first, first.isValid() ? QItemSelectionModel::Select : QItemSelectionModel::NoUpdate);
}

void FileChooser::RefreshFileList(bool reportErrors) {
    try {
        fileList_->Refresh();
    } catch (const IoError& e) {
        // Without `reportErrors` a failed read passes silently; exceptions other than IoError
        // still reach the caller.
        if (reportErrors) ShowError(ErrorText(e));
    }
}

void FileChooser::FillFileList(const FileMask& mask) {
    std::vector<std::string> files;
    try {
        files = ListFiles(Directory(), mask);
    } catch (const IoError& e) {
        // The shown directory has gone: its old entries are of no use any more.
        fileList_->Show(Directory(), mask, {});
        ShowError(ErrorText(e));
        return;
    }
    fileList_->Show(Directory(), mask, std::move(files));
}

void FileChooser::SelectFiles(const std::vector<std::string>& names) {
    int index = filters_->count() - 1;  // the last filter lists every file
    for (int i = 0; i < filters_->count(); ++i) {
        const FileMask mask(filters_->itemData(i).toString().toStdString());
        // Every name must match: "a.pas" with "b.dpr" gives the first filter, "a.pas" with "b.dfm"
        // the second. An empty `names` matches at once and gives the first.
        if (std::all_of(names.begin(), names.end(), [&](const std::string& n) { return mask.Matches(n); })) {
            index = i;
            break;
        }
    }
    filters_->setCurrentIndex(index);
    // Called directly because setCurrentIndex sends no `activated`. The list must have the new
    // filter before the rows are looked up.
    FilterChosen(index);

    // One pass over the list: a file manager may hand over thousands.
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    std::vector<int> rows;
    const std::vector<std::string>& listed = FileNames();
    for (int row = 0; row < static_cast<int>(listed.size()); ++row) {
        // Rows are collected in ascending list order, whatever the order of `names`, and names
        // that are not listed are dropped.
        if (wanted.count(listed[row])) rows.push_back(row);
    }
    if (rows.empty()) return;  // none listed after all: the first entry stays selected
    fileList_->SelectRows(rows);
}

}  // namespace vornikel::app
