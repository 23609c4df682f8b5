#include "uparser.h"

#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QFontDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStringList>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "Misc.h"
#include "application.h"
#include "file_lister.h"
#include "io_error.h"
#include "kept_choices.h"
#include "look.h"
#include "look_messages.h"
#include "make_folders.h"
#include "nldlg32.h"
#include "pages.h"
#include "preview.h"
#include "start_arguments.h"
#include "watched_file_list.h"

namespace vornikel {

namespace {

constexpr int kPathRole = Qt::UserRole;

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
    {"Free Pascal (*.pas;*.pp;*.dpr;*.lpr;*.inc)", kPascalSourcesMask},
    {"Alle bestanden (*.*)", "*.*"},
};

// Rows of one fixed height, as tight as the list's small font allows; also lets the list skip measuring
// 100,000 rows.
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

    // An entry cut short, by the column's width or the view's edge, shows its whole name as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid()) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        // The styles draw the text this far inside its rectangle.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        text = text.adjusted(margin, 0, -margin, 0).intersected(view->viewport()->rect());
        if (item.fontMetrics.horizontalAdvance(item.text) > text.width()) {
            QToolTip::showText(event->globalPos(), item.text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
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
QString Quoted(const std::string& name) { return QLatin1Char('"') + Decoded(name) + QLatin1Char('"'); }

// `wanted`, made no larger than `room` allows, and no smaller than `minimum`.
QSize FittedSize(QSize wanted, QSize minimum, QSize room) {
    return {std::max(minimum.width(), std::min(wanted.width(), room.width())),
            std::max(minimum.height(), std::min(wanted.height(), room.height()))};
}

// The not-text message's own button: skip every further file that is not text without asking.
constexpr int kSkipAll = mrYesToAll + 100;
// The unwritable folder message's own button: choose an output folder.
constexpr int kChooseFolder = mrYesToAll + 101;

QString SkippedText(std::size_t count) {
    if (count == 1) return QStringLiteral("1 bestand is overgeslagen omdat het geen ASCII bestand is.");
    return QString::number(count) + QStringLiteral(" bestanden zijn overgeslagen omdat ze geen ASCII bestand zijn.");
}

// An input/output failure of a run in the window's words: the source and, where it was the document that
// failed, the document, with the system's reason.
QString RunFailureText(const std::string& source, const std::string& document, const IoError& e) {
    const QString reason = QString::fromUtf8(e.Reason());
    if (!document.empty() && e.Path() == document) {
        return Quoted(source) + QStringLiteral("\rkan niet worden omgezet naar ") + Quoted(document) +
               QStringLiteral(": ") + reason;
    }
    if (e.Path() == source) return Quoted(source) + QStringLiteral("\rkan niet worden gelezen: ") + reason;
    return Quoted(source) + QStringLiteral("\rkan niet worden omgezet: ") + Quoted(e.Path()) + QStringLiteral(": ") +
           reason;
}

bool IsWithin(const std::string& dir, const std::string& root) {
    if (root == "/") return true;
    return dir.compare(0, root.size(), root) == 0 && (dir.size() == root.size() || dir[root.size()] == '/');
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

    int MessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                   const std::vector<NlOwnButton>& own = {}) {
        QApplication::restoreOverrideCursor();
        busy_ = false;
        const int result = NlMessageDlg(msg, kind, buttons, 0, own);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
        return result;
    }

private:
    bool busy_ = true;
};

// The contrast of two colours as WCAG defines it, from 1 (the same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Red that reads on `background` (a contrast of 3:1 at least): pure red where it does, as on the light
// buttons of most themes; on a dark button a lighter red.
QColor LegibleRed(const QColor& background) {
    for (int lightness = 128; lightness < 255; lightness += 4) {
        const QColor red = QColor::fromHsl(0, 255, lightness);
        if (Contrast(red, background) >= 3.0) return red;
    }
    return QColor::fromHsl(0, 255, 230);
}

// A checkable entry of `menu`, named for the tests, in `group` when it is one of several choices.
QAction* AddCheckable(QMenu* menu, const QString& caption, const QString& name, QActionGroup* group = nullptr) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    if (group != nullptr) group->addAction(action);
    return action;
}

// The built-in styles as the Opties menu shows them.
constexpr std::pair<const char*, const char*> kStyleCaptions[] = {
    {"klassiek", "&Klassiek"}, {"zwartwit", "&Zwart-wit"}, {"donker", "&Donker"}};

// The Pascal dialects as the Opties menu shows them.
constexpr std::pair<PascalDialect, const char*> kDialectCaptions[] = {{PascalDialect::kDelphi, "&Delphi"},
                                                                      {PascalDialect::kObjFpc, "&ObjFPC"},
                                                                      {PascalDialect::kFpc, "&FPC"},
                                                                      {PascalDialect::kTp, "&Turbo Pascal"}};

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new PushButton(caption, parent);
    button->setObjectName(name);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    button->setFont(font);
    // Red while usable; a disabled button keeps the style's grey so that the state can be seen.
    QPalette palette = button->palette();
    const QColor red = LegibleRed(palette.color(QPalette::Active, QPalette::Button));
    palette.setColor(QPalette::Active, QPalette::ButtonText, red);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, red);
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
    app::SetMainForm(this);
    setAcceptDrops(true);

    CreateMenus();
    app::KeptChoices kept = app::LoadKeptChoices();
    try {
        CheckLook(kept.documents.look);
    } catch (const LookError& e) {
        // A theme file that has gone, or an edited settings file: said once, and the classic look kept in
        // its place.
        const QString text = QString::fromUtf8(cli::LookErrorText(e));
        kept.documents.look = {};
        QTimer::singleShot(0, this, [text] {
            NlMessageDlg(text + QStringLiteral("\rDe documenten krijgen weer de klassieke opmaak."),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
        });
        app::SaveKeptChoices(kept);
    }
    std::error_code gone;
    if (!kept.outputFolder.empty() && !std::filesystem::is_directory(kept.outputFolder, gone)) {
        // Said once: the default is kept in its place. Shown when the event loop runs, over the window.
        const QString folder = Decoded(kept.outputFolder);
        kept.outputFolder.clear();
        QTimer::singleShot(0, this, [folder] {
            NlMessageDlg(QStringLiteral("De uitvoermap \"") + folder +
                             QStringLiteral("\" bestaat niet meer.\rDe documenten komen weer naast de bron."),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
        });
        ApplyChoices(kept, true);
    } else {
        ApplyChoices(kept, false);
    }
    CreateControls();
    // The controls' area below the menu bar is the window the resize arithmetic knows. On a small or
    // strongly scaled screen as much of it as fits; the frame is not known until the window is shown,
    // when KeepOnScreen takes it into account.
    resize(556, 480 + MenuBarHeight());
    if (const QScreen* s = screen()) resize(FittedSize(size(), minimumSize(), s->availableGeometry().size()));

    connect(fileList_, &app::WatchedFileList::refreshed, this, [this] { SelectionButtonsFollow(); });

    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    FillDrives();
    if (ec || !ChangeDirectory(cwd.string())) ChangeDirectory("/");

    FormCreate();
}

TForm1::~TForm1() {
    if (app::MainForm() == this) app::SetMainForm(nullptr);
}

void TForm1::CreateMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    // The previewed document, handed to other programs: the clipboard and the printer. Their access keys
    // differ from those of the preview context menu's own entries, where they stand as well.
    QMenu* fileMenu = menuBar_->addMenu(QStringLiteral("&Bestand"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    copyAction_ = fileMenu->addAction(QStringLiteral("&Document kopi\u00EBren"));
    copyAction_->setObjectName(QStringLiteral("CopyDocumentAction"));
    copyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(copyAction_, &QAction::triggered, this, [this] { app::RunHandler([this] { CopyDocument(); }); });
    printAction_ = fileMenu->addAction(QStringLiteral("Afd&rukken..."));
    printAction_->setObjectName(QStringLiteral("PrintAction"));
    printAction_->setShortcut(QKeySequence::Print);
    connect(printAction_, &QAction::triggered, this, [this] { app::RunHandler([this] { PrintDocument(); }); });
    for (QAction* action : {copyAction_, printAction_}) {
        action->setEnabled(false);  // only in preview mode
        addAction(action);          // so that their keys work while the menu bar is closed
    }
    fileMenu->addSeparator();
    QAction* quit = fileMenu->addAction(QStringLiteral("A&fsluiten"));
    quit->setObjectName(QStringLiteral("QuitAction"));
    // Ctrl+Q itself: not every platform theme names a standard key for quitting.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    optionsMenu_ = menuBar_->addMenu(QStringLiteral("&Opties"));
    optionsMenu_->setObjectName(QStringLiteral("OptionsMenu"));
    lineNumbersAction_ =
        AddCheckable(optionsMenu_, QStringLiteral("&Regelnummers"), QStringLiteral("LineNumbersAction"));
    connect(lineNumbersAction_, &QAction::toggled, this, [this](bool on) {
        LineNumbers = on;
        KeepChoices();
    });
    pascalAction_ = AddCheckable(optionsMenu_, QStringLiteral("&Pascal-syntaxis"), QStringLiteral("PascalAction"));
    connect(pascalAction_, &QAction::toggled, this, [this](bool on) {
        DocumentOptions options = Options();
        options.highlighting = on ? Highlighting::kPascal : Highlighting::kClassic;
        SetOptions(options);
        dialectMenu_->setEnabled(on);
        KeepChoices();
    });
    // The dialect the reading starts in, as the compiler's mode option sets it.
    dialectMenu_ = optionsMenu_->addMenu(QStringLiteral("&Dialect"));
    dialectMenu_->setObjectName(QStringLiteral("DialectMenu"));
    auto* dialects = new QActionGroup(dialectMenu_);
    for (const auto& [dialect, caption] : kDialectCaptions) {
        QAction* action = AddCheckable(dialectMenu_, QString::fromLatin1(caption),
                                       QStringLiteral("Dialect%1").arg(static_cast<int>(dialect)), dialects);
        action->setData(static_cast<int>(dialect));
        connect(action, &QAction::triggered, this, [this, d = dialect] {
            DocumentOptions options = Options();
            options.dialect = d;
            SetOptions(options);
            KeepChoices();
        });
    }
    // How the documents look: a monospace font and its size, and a colour style.
    QAction* font = optionsMenu_->addAction(QStringLiteral("&Lettertype..."));
    font->setObjectName(QStringLiteral("FontAction"));
    connect(font, &QAction::triggered, this, [this] { ChooseFont(); });
    styleMenu_ = optionsMenu_->addMenu(QStringLiteral("S&tijl"));
    styleMenu_->setObjectName(QStringLiteral("StyleMenu"));
    auto* styles = new QActionGroup(styleMenu_);
    for (const auto& [name, caption] : kStyleCaptions) {
        QAction* action = AddCheckable(styleMenu_, QString::fromLatin1(caption),
                                       QStringLiteral("Style_") + QString::fromLatin1(name), styles);
        action->setData(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, style = std::string(name)] {
            Look look = Options().look;
            look.style = style;
            SetLook(look);
        });
    }
    themeAction_ =
        AddCheckable(styleMenu_, QStringLiteral("&Themabestand..."), QStringLiteral("ThemeFileAction"), styles);
    connect(themeAction_, &QAction::triggered, this, [this] { ChooseThemeFile(); });
    optionsMenu_->addSeparator();
    // Where the documents go: beside their sources (the default), or all into one chosen folder.
    auto* places = new QActionGroup(optionsMenu_);
    besideAction_ =
        AddCheckable(optionsMenu_, QStringLiteral("&Naast de bron"), QStringLiteral("BesideSourceAction"), places);
    connect(besideAction_, &QAction::triggered, this, [this] {
        outputFolder_.clear();
        KeepChoices();
    });
    folderAction_ = AddCheckable(optionsMenu_, QStringLiteral("&Uitvoermap kiezen..."),
                                 QStringLiteral("OutputFolderAction"), places);
    connect(folderAction_, &QAction::triggered, this, [this] { ChooseOutputFolder(); });
    optionsMenu_->addSeparator();
    QAction* defaults = optionsMenu_->addAction(QStringLiteral("&Standaard herstellen"));
    defaults->setObjectName(QStringLiteral("DefaultsAction"));
    connect(defaults, &QAction::triggered, this, [this] { ApplyChoices({}, true); });
}

void TForm1::ApplyChoices(const app::KeptChoices& choices, bool keep) {
    DocumentOptions options = choices.documents;
    options.format = Options().format;  // the buttons' to choose
    SetOptions(options);
    const QSignalBlocker quietNumbers(lineNumbersAction_);
    lineNumbersAction_->setChecked(options.lineNumbers);
    const QSignalBlocker quietPascal(pascalAction_);
    pascalAction_->setChecked(options.highlighting == Highlighting::kPascal);
    dialectMenu_->setEnabled(pascalAction_->isChecked());
    for (QAction* action : dialectMenu_->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(options.dialect));
    }
    outputFolder_ = choices.outputFolder;
    ShowOutputFolder();
    ShowLook();
    if (keep) KeepChoices();
}

void TForm1::ShowLook() {
    const std::string& style = Options().look.style;
    bool builtIn = false;
    for (QAction* action : styleMenu_->actions()) {
        if (action == themeAction_ || !action->isCheckable()) continue;
        const bool chosen = action->data().toString().toStdString() == style;
        action->setChecked(chosen);
        builtIn = builtIn || chosen;
    }
    themeAction_->setChecked(!builtIn);
    themeAction_->setText(builtIn ? QStringLiteral("&Themabestand...")
                                  : QStringLiteral("&Themabestand... (%1)").arg(Decoded(style)));
}

bool TForm1::SetLook(const Look& look) {
    try {
        CheckLook(look);
    } catch (const LookError& e) {
        NlMessageDlg(QString::fromUtf8(cli::LookErrorText(e)), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        ShowLook();  // the menu shows the look that stays
        return false;
    }
    DocumentOptions options = Options();
    options.look = look;
    SetOptions(options);
    ShowLook();
    KeepChoices();
    return true;
}

void TForm1::ChooseFont() {
    const Look& current = Options().look;
    QFont initial(current.font.empty() ? QStringLiteral("Courier New") : QString::fromStdString(current.font));
    initial.setPointSizeF(current.halfPoints / 2.0);
    bool chosen = false;
    const QFont font =
        QFontDialog::getFont(&chosen, initial, this, QStringLiteral("Lettertype"), QFontDialog::MonospacedFonts);
    if (!chosen) return;
    Look look = current;
    // The classic font stays the classic look's, so its documents stay byte for byte the same.
    look.font = font.family() == QStringLiteral("Courier New") ? std::string() : font.family().toStdString();
    look.halfPoints = static_cast<int>(std::lround(font.pointSizeF() * 2));
    SetLook(look);
}

void TForm1::ChooseThemeFile() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Themabestand kiezen"), QString(),
                                                      QStringLiteral("Kleurthema's (*.theme *.json)"));
    if (file.isEmpty()) {
        ShowLook();  // cancelled: the style stays
        return;
    }
    Look look = Options().look;
    look.style = QFile::encodeName(file).toStdString();
    // A file with neither "/" nor ".theme" in its name would be taken for a built-in name.
    if (!IsThemeFile(look.style)) look.style = app::NormalisedPath(Directory(), look.style);
    SetLook(look);
}

void TForm1::ShowOutputFolder() {
    (outputFolder_.empty() ? besideAction_ : folderAction_)->setChecked(true);
    folderAction_->setText(outputFolder_.empty()
                               ? QStringLiteral("&Uitvoermap kiezen...")
                               : QStringLiteral("&Uitvoermap kiezen... (%1)").arg(Decoded(outputFolder_)));
}

bool TForm1::ChooseOutputFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Uitvoermap kiezen"), outputFolder_.empty() ? QString() : Decoded(outputFolder_));
    if (!chosen.isEmpty()) {
        outputFolder_ = QFile::encodeName(chosen).toStdString();
        KeepChoices();
    }
    ShowOutputFolder();  // a cancelled choice leaves the place as it was
    return !chosen.isEmpty();
}

std::string TForm1::DocumentNameFor(const std::string& source, OutputFormat format) const {
    const std::string name = OutputNameFor(source, format);
    if (outputFolder_.empty()) return name;
    return (std::filesystem::path(outputFolder_) / std::filesystem::path(name).filename()).string();
}

void TForm1::KeepChoices() const {
    app::KeptChoices choices;
    choices.documents = Options();
    choices.documents.format = {};
    choices.outputFolder = outputFolder_;
    app::SaveKeptChoices(choices);
}

int TForm1::MenuBarHeight() const { return menuBar_->sizeHint().height(); }

void TForm1::CreateControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    QWidget* const area = client_;
    ParseRtfBtn = MakeButton(QStringLiteral("ParseRtfBtn"), QStringLiteral("Pas -> RTF"), area);
    ParseRtfBtn->setGeometry(8, 392, 529, 25);

    auto* preview = new app::PreviewEdit(area);
    RichEdit1 = preview;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(160, 64, 153, 105);
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only, yet read with the keyboard: cursor keys, pages, select all and copy.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    RichEdit1->setFocusPolicy(Qt::StrongFocus);
    // The preview is a page: dark text on white whatever the desktop's theme, so that the documents'
    // colours (blue comments) read as they do in a word processor.
    QPalette page = RichEdit1->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, Qt::white);
        page.setColor(group, QPalette::Text, Qt::black);
    }
    RichEdit1->setPalette(page);
    preview->SetMenuActions({copyAction_, printAction_});

    DriveComboBox1 = new QComboBox(area);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(8, 360, 233, 19);

    DirectoryListBox1 = new DirectoryTree(area);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 8, 233, 345);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setRootIsDecorated(false);
    DirectoryListBox1->setIndentation(10);
    DirectoryListBox1->setUniformRowHeights(true);
    DirectoryListBox1->setItemDelegate(new FixedRowDelegate(16, DirectoryListBox1));
    DirectoryListBox1->setExpandsOnDoubleClick(false);
    DirectoryListBox1->setItemsExpandable(false);

    FileListBox1 = new QListView(area);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(256, 8, 281, 345);
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setItemDelegate(new FixedRowDelegate(13, FileListBox1));

    CloseBtn = MakeButton(QStringLiteral("CloseBtn"), QStringLiteral("Voorbeelvenster sluiten"), area);
    CloseBtn->setGeometry(64, 392, 153, 55);

    FilterComboBox1 = new QComboBox(area);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setGeometry(256, 360, 281, 21);
    for (const Filter& f : kFilters) {
        FilterComboBox1->addItem(QString::fromLatin1(f.description), QString::fromLatin1(f.mask));
    }
    // Its popup shows the entries whole however narrow the selector is.
    QAbstractItemView* filters = FilterComboBox1->view();
    filters->setMinimumWidth(filters->sizeHintForColumn(0) + 2 * filters->frameWidth());
    fileList_ = new app::WatchedFileList(FileListBox1, FileMask(kFilters[0].mask));

    ParseHtmlBtn = MakeButton(QStringLiteral("ParseHtmlBtn"), QStringLiteral("Pas -> HTML"), area);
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
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int i) { app::RunHandler([&] { DriveChosen(i); }); });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int i) { app::RunHandler([&] { FilterChosen(i); }); });
    connect(DirectoryListBox1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // The tree is rebuilt by the change, so it happens after the view has finished with the item.
        const QByteArray path = item->data(0, kPathRole).toByteArray();
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                app::RunHandler([&] {
                    if (ChangeDirectory(path.toStdString())) DirectoryListBox1Change();
                });
            },
            Qt::QueuedConnection);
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

// Files and folders of this machine may be dropped; anything else (text, web addresses) is refused
// without a word, as the desktop shows while it is dragged.
namespace {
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
        app::OpenStartFiles(*this, files);
        app::ReportRefused(files);
    });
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
    QItemSelectionModel* selection = FileListBox1->selectionModel();
    const QModelIndex first = fileList_->Model()->index(0);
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
    copyAction_->setEnabled(preview);
    printAction_->setEnabled(preview);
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
    fileList_->Hold(true);
    struct RunEnd {
        app::WatchedFileList* list;
        ~RunEnd() {
            try {
                list->Hold(false);
            } catch (...) {  // NOLINT(bugprone-empty-catch): the next change or F5 refreshes
            }
        }
    } runEnd{fileList_};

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
        const std::string document = DocumentNameFor(name, options.format);
        // One open of the source for the text test and the conversion. An input/output failure ends the
        // run where it happens, said in the run's own dialog.
        bool converted = false;
        try {
            converted = ConvertFileIfText(name, document);
        } catch (const IoError& e) {
            const int error = e.Error();
            if (e.Path() == document && outputFolder_.empty() &&
                (error == EACCES || error == EPERM || error == EROFS)) {
                // The folder beside the source takes no documents: the user may send them elsewhere, and
                // converts again.
                const std::string folder = app::NormalisedPath(Directory(), FolderOf(document));
                const int answer = busy.MessageDlg(
                    QStringLiteral("In de map ") + Quoted(folder) +
                        QStringLiteral(" kan geen document worden geschreven: ") + QString::fromUtf8(e.Reason()) +
                        QStringLiteral(".\rKies een uitvoermap en zet de bestanden opnieuw om."),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK},
                    {{QStringLiteral("ChooseFolder"), QStringLiteral("&Uitvoermap kiezen..."), kChooseFolder,
                      TMsgDlgBtn::mbOK}});
                if (answer == kChooseFolder) ChooseOutputFolder();
                return;
            }
            busy.MessageDlg(RunFailureText(name, document, e), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
        if (!converted) {
            ++notText;
            if (skipAll) continue;
            // While more entries follow, the user can skip the rest that are not text, or stop here, rather
            // than answer one dialog per file.
            const bool more = i + 1 < selected.size();
            const int answer = busy.MessageDlg(
                Quoted(name) + QStringLiteral("\ris geen ASCII bestand."), TMsgDlgType::mtError,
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
            busy.MessageDlg(RunFailureText(outputName, {}, e), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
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
    std::string rtf;
    std::unique_ptr<QTextDocument> document = app::LoadPreviewDocument(documentName, rtf);
    previewRtf_ = std::move(rtf);
    previewSource_ = sourceName;
    if (previewSource_.empty() && documentName.ends_with(".rtf")) {
        previewSource_ = documentName.substr(0, documentName.size() - 4);
    }
    previewOptions_ = Options();
    previewOptions_.format = OutputFormat::kRtf;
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
    const std::string dir = app::NormalisedPath(Directory().empty() ? std::string("/") : Directory(), path);
    std::vector<std::string> files, subdirs;
    try {
        // Both lists first: a directory that cannot be read is not entered.
        subdirs = app::ListSubdirectories(dir);
        files = app::ListFiles(dir, fileList_->Mask());
        if (::chdir(dir.c_str()) != 0) throw IoError(dir, errno);
    } catch (const IoError& e) {
        app::ShowError(app::ErrorText(e));
        return false;
    }
    fileList_->Show(dir, fileList_->Mask(), std::move(files));
    ShowDirectoryTree(dir, subdirs);
    SelectDriveOf(dir);
    return true;
}

void TForm1::ShowDirectoryTree(const std::string& dir, const std::vector<std::string>& subdirs) {
    DirectoryListBox1->clear();
    QTreeWidgetItem* item = nullptr;
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    std::string sofar;
    for (const auto& part : std::filesystem::path(dir)) {
        sofar = app::NormalisedPath("/", (std::filesystem::path(sofar.empty() ? "/" : sofar) / part).string());
        if (item && sofar == item->data(0, kPathRole).toByteArray().toStdString()) continue;
        const QString text = sofar == "/" ? QStringLiteral("/") : Decoded(part.string());
        auto* next = item ? new QTreeWidgetItem(item, {text}) : new QTreeWidgetItem(DirectoryListBox1, {text});
        next->setData(0, kPathRole, QByteArray::fromStdString(sofar));
        next->setIcon(0, open);
        item = next;
    }
    for (const std::string& sub : subdirs) {
        auto* child = new QTreeWidgetItem(item, {Decoded(sub)});
        child->setData(0, kPathRole, QByteArray::fromStdString(app::NormalisedPath(dir, sub)));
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
    if (!ChangeDirectory(target)) SelectDriveOf(Directory());
    DirectoryListBox1Change();
}

void TForm1::FilterChosen(int index) {
    if (index != filterIndex_) {
        filterIndex_ = index;
        FillFileList(FileMask(FilterComboBox1->itemData(index).toString().toStdString()));
    }
    DirectoryListBox1Change();
}

void TForm1::SelectionButtonsFollow() {
    const bool any = FileListBox1->selectionModel()->hasSelection();
    ParseRtfBtn->setEnabled(any);
    ParseHtmlBtn->setEnabled(any);
}

void TForm1::RefreshFileList(bool reportErrors) {
    try {
        fileList_->Refresh();
    } catch (const IoError& e) {
        if (reportErrors) app::ShowError(app::ErrorText(e));
    }
}

void TForm1::FillFileList(const FileMask& mask) {
    std::vector<std::string> files;
    try {
        files = app::ListFiles(Directory(), mask);
    } catch (const IoError& e) {
        // The shown directory has gone: its old entries are of no use any more.
        fileList_->Show(Directory(), mask, {});
        app::ShowError(app::ErrorText(e));
        return;
    }
    fileList_->Show(Directory(), mask, std::move(files));
}

const std::string& TForm1::Directory() const { return fileList_->Directory(); }

const std::vector<std::string>& TForm1::FileNames() const { return fileList_->Names(); }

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
    const std::vector<std::string>& listed = FileNames();
    for (int row = 0; row < static_cast<int>(listed.size()); ++row) {
        if (wanted.count(listed[row])) rows.push_back(row);
    }
    if (rows.empty()) return;  // none listed after all: the first entry stays selected
    fileList_->SelectRows(rows);
    SelectionButtonsFollow();
}

}  // namespace vornikel

namespace vornikel {

void TForm1::CopyDocument() {
    if (previewDocument_ == nullptr || RichEdit1->isHidden()) return;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(previewRtf_));
    // The HTML that mail programs and word processors take: the highlighted block alone, each style on its
    // element, in UTF-8 whatever the source's encoding. It is made from the source, as the document was.
    try {
        mime->setData(QStringLiteral("text/html"), app::ClipboardHtml(previewSource_, previewOptions_));
    } catch (const IoError& e) {
        // The source has gone since the run: the document's other flavours are still worth copying.
        NlMessageDlg(
            RunFailureText(previewSource_, {}, e) + QStringLiteral("\rHet document is gekopieerd zonder HTML."),
            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, 0);
    }
    mime->setText(app::SourceTextOf(*previewDocument_));
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void TForm1::PrintDocument() {
    if (previewDocument_ == nullptr || RichEdit1->isHidden()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(app::DefaultPageLayout());
    const std::string name = std::filesystem::path(previewSource_).filename().string();
    printer.setDocName(Decoded(name));
    const app::PageHeader header = app::HeaderOf(Decoded(name), previewSource_);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Afdrukvoorbeeld - ") + Decoded(name));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, &header](QPrinter* target) { app::PrintPages(*previewDocument_, header, *target); });
    dialog.exec();
}

}  // namespace vornikel
