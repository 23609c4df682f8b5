/*
 * Builds the "Opties" menu and turns the user's clicks into document options and an output folder
 * that are kept between starts. The menu holds no copy of the options: a handler takes
 * engine_.Options(), changes its own part and emits documentsChosen. The receiver must have put
 * the options into the engine before the emit returns, because KeepChoices and ShowLook read them
 * back from there. The output folder is held here, in outputFolder_. A look from the settings or
 * from the user passes CheckLook before it is emitted. ApplyChoices sets options, check marks and
 * folder together, for Restore and for the defaults entry.
 */
#include "options_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "file_lister.h"
#include "kept_choices.h"
#include "look.h"
#include "look_texts.h"
#include "nldlg32.h"

namespace vornikel::app {

namespace {

// The built-in styles' captions, in the order of kBuiltInStyles, which names them.
constexpr const char* kStyleCaptions[] = {"&Klassiek", "&Zwart-wit", "&Donker"};
// The style loop in the constructor walks both arrays with one index, so a style added without a
// caption would read past the end of the captions.
static_assert(std::size(kStyleCaptions) == std::size(kBuiltInStyles));

// The Pascal dialects as the menu shows them.
constexpr std::pair<PascalDialect, const char*> kDialectCaptions[] = {{PascalDialect::kDelphi, "&Delphi"},
                                                                      {PascalDialect::kObjFpc, "&ObjFPC"},
                                                                      {PascalDialect::kFpc, "&FPC"},
                                                                      {PascalDialect::kTp, "&Turbo Pascal"}};

QString Decoded(const std::string& name) { return QFile::decodeName(name.c_str()); }

// A checkable entry of `menu`, named for the tests, in `group` when it is one of several choices.
QAction* AddCheckable(QMenu* menu, const QString& caption, const QString& name, QActionGroup* group = nullptr) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    // A QActionGroup is exclusive unless told otherwise, so checking one entry unchecks the one
    // that was checked before.
    if (group != nullptr) group->addAction(action);
    return action;
}

}  // namespace

// The two on/off entries listen to toggled, which also fires when code calls setChecked; the
// grouped entries listen to triggered, which setChecked does not fire. Code that updates the menu
// must therefore silence the first two, as ApplyChoices does, but can set the others freely.
OptionsMenu::OptionsMenu(QMenuBar* bar, const TParserEngine& engine, QWidget* window,
                         std::function<std::string()> directory)
    : QObject(window), engine_(engine), window_(window), directory_(std::move(directory)) {
    QMenu* menu = bar->addMenu(QStringLiteral("&Opties"));
    menu->setObjectName(QStringLiteral("OptionsMenu"));
    lineNumbersAction_ = AddCheckable(menu, QStringLiteral("&Regelnummers"), QStringLiteral("LineNumbersAction"));
    connect(lineNumbersAction_, &QAction::toggled, this, [this](bool on) {
        DocumentOptions options = engine_.Options();
        options.lineNumbers = on;
        Choose(options);
    });
    pascalAction_ = AddCheckable(menu, QStringLiteral("&Pascal-syntaxis"), QStringLiteral("PascalAction"));
    connect(pascalAction_, &QAction::toggled, this, [this](bool on) {
        DocumentOptions options = engine_.Options();
        options.highlighting = on ? Highlighting::kPascal : Highlighting::kClassic;
        dialectMenu_->setEnabled(on);
        Choose(options);
    });
    // The dialect the reading starts in, as the compiler's mode option sets it.
    dialectMenu_ = menu->addMenu(QStringLiteral("&Dialect"));
    dialectMenu_->setObjectName(QStringLiteral("DialectMenu"));
    auto* dialects = new QActionGroup(dialectMenu_);
    for (const auto& [dialect, caption] : kDialectCaptions) {
        QAction* action = AddCheckable(dialectMenu_, QString::fromLatin1(caption),
                                       QStringLiteral("Dialect%1").arg(static_cast<int>(dialect)), dialects);
        // The enum value travels with the entry, so that ApplyChoices can find the one to check by
        // comparing numbers instead of captions.
        action->setData(static_cast<int>(dialect));
        // The dialect is copied into the lambda, which outlives this turn of the loop.
        connect(action, &QAction::triggered, this, [this, d = dialect] {
            DocumentOptions options = engine_.Options();
            options.dialect = d;
            Choose(options);
        });
    }
    // How the documents look: a monospace font and its size, and a colour style.
    QAction* font = menu->addAction(QStringLiteral("&Lettertype..."));
    font->setObjectName(QStringLiteral("FontAction"));
    connect(font, &QAction::triggered, this, [this] { ChooseFont(); });
    styleMenu_ = menu->addMenu(QStringLiteral("S&tijl"));
    styleMenu_->setObjectName(QStringLiteral("StyleMenu"));
    auto* styles = new QActionGroup(styleMenu_);
    for (std::size_t k = 0; k < std::size(kBuiltInStyles); ++k) {
        const char* const name = kBuiltInStyles[k];
        const char* const caption = kStyleCaptions[k];
        QAction* action = AddCheckable(styleMenu_, QString::fromLatin1(caption),
                                       QStringLiteral("Style_") + QString::fromLatin1(name), styles);
        // The style's name as the options hold it; ShowLook compares it with the engine's style to
        // find the entry to check.
        action->setData(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, style = std::string(name)] {
            Look look = engine_.Options().look;
            look.style = style;
            SetLook(look);
        });
    }
    // In the same group as the built-in styles, so a click checks this entry before a file has
    // been chosen. ShowLook puts the mark back when the choice is cancelled or refused.
    themeAction_ =
        AddCheckable(styleMenu_, QStringLiteral("&Themabestand..."), QStringLiteral("ThemeFileAction"), styles);
    connect(themeAction_, &QAction::triggered, this, [this] { ChooseThemeFile(); });
    menu->addSeparator();
    // Where the documents go: beside their sources (the default), or all into one chosen folder.
    auto* places = new QActionGroup(menu);
    besideAction_ = AddCheckable(menu, QStringLiteral("&Naast de bron"), QStringLiteral("BesideSourceAction"), places);
    connect(besideAction_, &QAction::triggered, this, [this] {
        outputFolder_.clear();
        KeepChoices();
    });
    folderAction_ =
        AddCheckable(menu, QStringLiteral("&Uitvoermap kiezen..."), QStringLiteral("OutputFolderAction"), places);
    connect(folderAction_, &QAction::triggered, this, [this] { ChooseOutputFolder(); });
    menu->addSeparator();
    QAction* defaults = menu->addAction(QStringLiteral("&Standaard herstellen"));
    defaults->setObjectName(QStringLiteral("DefaultsAction"));
    // A default-made KeptChoices stands for the defaults. The format is left alone, since
    // ApplyChoices takes it from the engine.
    connect(defaults, &QAction::triggered, this, [this] { ApplyChoices({}, true); });
}

// Repairs what was loaded before any of it reaches the engine: first the look, then the output
// folder. Each repair is also saved, so the next start does not report it again.
void OptionsMenu::Restore() {
    KeptChoices kept = LoadKeptChoices();
    try {
        CheckLook(kept.documents.look);
    } catch (const LookError& e) {
        // A theme file that has gone, or an edited settings file: said once, and the classic look kept in
        // its place.
        const QString text = QString::fromUtf8(texts::LookErrorText(e));
        // The whole look goes back to its defaults, font and size as well as style, whichever of
        // them was refused.
        kept.documents.look = {};
        // A zero timer puts the message off until the event loop runs, so start-up is not held up
        // by a modal dialog.
        QTimer::singleShot(0, this, [text] {
            NlMessageDlg(text + QStringLiteral("\rDe documenten krijgen weer de klassieke opmaak."),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
        });
        // Saved straight from `kept`: KeepChoices would read the engine, which does not have these
        // options yet.
        SaveKeptChoices(kept);
    }
    // With an error_code, is_directory answers false instead of throwing, so a folder that cannot
    // be examined is handled like one that is gone.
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
}

// The order matters: KeepChoices saves what the engine holds, so saving before the emit would
// store the previous options.
void OptionsMenu::Choose(const DocumentOptions& documents) {
    emit documentsChosen(documents);
    KeepChoices();
}

// With `keep` false the settings file is not written, which suits choices that have just been read
// from it unchanged.
void OptionsMenu::ApplyChoices(const KeptChoices& choices, bool keep) {
    DocumentOptions options = choices.documents;
    options.format = engine_.Options().format;  // the buttons' to choose
    emit documentsChosen(options);
    // Without the blockers a changed check mark would run its toggled handler, which calls Choose
    // and so emits again and saves even when `keep` is false. They last until the function
    // returns.
    const QSignalBlocker quietNumbers(lineNumbersAction_);
    lineNumbersAction_->setChecked(options.lineNumbers);
    const QSignalBlocker quietPascal(pascalAction_);
    pascalAction_->setChecked(options.highlighting == Highlighting::kPascal);
    // Done by hand because the blocked toggled handler, which normally enables the dialect menu,
    // does not run here.
    dialectMenu_->setEnabled(pascalAction_->isChecked());
    for (QAction* action : dialectMenu_->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(options.dialect));
    }
    outputFolder_ = choices.outputFolder;
    ShowOutputFolder();
    ShowLook();
    if (keep) KeepChoices();
}

// Sets the marks from the engine's style, not from the last click. If the style equals the name
// stored in a built-in entry, that entry is checked; if none matches, the style is a theme file's
// path, and the theme entry is checked and shows it.
void OptionsMenu::ShowLook() {
    const std::string& style = engine_.Options().look.style;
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

// Checks the look before emitting, so a refused one never reaches the engine or the settings.
// Returns whether the look was taken.
bool OptionsMenu::SetLook(const Look& look) {
    try {
        CheckLook(look);
    } catch (const LookError& e) {
        NlMessageDlg(QString::fromUtf8(texts::LookErrorText(e)), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        ShowLook();  // the menu shows the look that stays
        return false;
    }
    DocumentOptions options = engine_.Options();
    options.look = look;
    emit documentsChosen(options);
    ShowLook();
    KeepChoices();
    return true;
}

// Offers the current font and size, and changes only those two in the look; the style is carried
// over by the copy.
void OptionsMenu::ChooseFont() {
    const Look& current = engine_.Options().look;
    QFont initial(current.font.empty() ? QStringLiteral("Courier New") : QString::fromStdString(current.font));
    // The look counts in half points: 21 becomes 10.5 points here.
    initial.setPointSizeF(current.halfPoints / 2.0);
    bool chosen = false;
    const QFont font =
        QFontDialog::getFont(&chosen, initial, window_, QStringLiteral("Lettertype"), QFontDialog::MonospacedFonts);
    if (!chosen) return;
    Look look = current;
    // The classic font stays the classic look's, so its documents stay byte for byte the same.
    look.font = font.family() == QStringLiteral("Courier New") ? std::string() : font.family().toStdString();
    // Rounded to the nearest half point, as the dialog may return any fraction: 10.4 points gives
    // 20.8, kept as 21.
    look.halfPoints = static_cast<int>(std::lround(font.pointSizeF() * 2));
    SetLook(look);
}

void OptionsMenu::ChooseThemeFile() {
    const QString file = QFileDialog::getOpenFileName(window_, QStringLiteral("Themabestand kiezen"), QString(),
                                                      QStringLiteral("Kleurthema's (*.theme *.json)"));
    if (file.isEmpty()) {
        ShowLook();  // cancelled: the style stays
        return;
    }
    Look look = engine_.Options().look;
    // Back to the file system's bytes, the form in which Decoded expects the style when ShowLook
    // displays it.
    look.style = QFile::encodeName(file).toStdString();
    // A file with neither "/" nor ".theme" in its name would be taken for a built-in name.
    if (!IsThemeFile(look.style)) look.style = NormalisedPath(directory_(), look.style);
    SetLook(look);
}

// Checking one entry is enough, as the group unchecks the other. It does not fire triggered, so
// the folder dialog does not open again.
void OptionsMenu::ShowOutputFolder() {
    (outputFolder_.empty() ? besideAction_ : folderAction_)->setChecked(true);
    folderAction_->setText(outputFolder_.empty()
                               ? QStringLiteral("&Uitvoermap kiezen...")
                               : QStringLiteral("&Uitvoermap kiezen... (%1)").arg(Decoded(outputFolder_)));
}

// Returns whether a folder was chosen. The click has already checked the entry, so
// ShowOutputFolder runs after a cancel too and moves the mark back if no folder was set.
bool OptionsMenu::ChooseOutputFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(
        window_, QStringLiteral("Uitvoermap kiezen"), outputFolder_.empty() ? QString() : Decoded(outputFolder_));
    if (!chosen.isEmpty()) {
        // Set before KeepChoices, which saves this member.
        outputFolder_ = QFile::encodeName(chosen).toStdString();
        KeepChoices();
    }
    ShowOutputFolder();  // a cancelled choice leaves the place as it was
    return !chosen.isEmpty();
}

// Only the last part of the name is kept when a folder is set: with "/out", a document named
// "/src/unit.x" goes to "/out/unit.x". Without a folder the engine's name is returned as it is.
std::string OptionsMenu::DocumentNameFor(const std::string& source, OutputFormat format) const {
    const std::string name = TParserEngine::OutputNameFor(source, format);
    if (outputFolder_.empty()) return name;
    return (std::filesystem::path(outputFolder_) / std::filesystem::path(name).filename()).string();
}

// Gathers the record from the engine and outputFolder_, so both must be up to date before the
// call.
void OptionsMenu::KeepChoices() const {
    KeptChoices choices;
    choices.documents = engine_.Options();
    // The format belongs to the buttons, so the record carries the default one instead of the last
    // one used.
    choices.documents.format = {};
    choices.outputFolder = outputFolder_;
    SaveKeptChoices(choices);
}

}  // namespace vornikel::app
