// The Opties menu: the documents' choices beyond the two buttons (line numbers, the Pascal reading and
// its dialect, the font, the colour style or a theme file) and where the documents go (beside their
// sources or into one output folder). It owns its actions, keeps the choices for the next start
// (kept_choices.h), says what it chose (documentsChosen) and reads back what the engine holds, so that
// the menu shows the options the next run converts with.
#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "document_options.h"
#include "parser_engine.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vornikel::app {

struct KeptChoices;

class OptionsMenu : public QObject {
    Q_OBJECT

public:
    // Adds the menu to `bar`. `engine` holds the options the menu shows; `window` carries the dialogs;
    // `directory` is the shown directory, from which a relative theme file's name is taken.
    OptionsMenu(QMenuBar* bar, const TParserEngine& engine, QWidget* window, std::function<std::string()> directory);

    // Takes the choices kept at the last start. A theme file that has gone or an output folder that no
    // longer exists is said once, when the event loop runs, and the default is kept in its place.
    void Restore();

    // Takes `look` (font, size, style) for the next runs when it is sound; a bad font, size or theme file
    // is said in a message and the look stays. True when taken.
    bool SetLook(const Look& look);
    // Asks for the folder the documents go to; false when the user cancels.
    bool ChooseOutputFolder();
    // Whether the documents go into an output folder rather than beside their sources.
    bool HasOutputFolder() const noexcept { return !outputFolder_.empty(); }
    // Where a run writes the document of `source`: beside it, or in the output folder.
    std::string DocumentNameFor(const std::string& source, OutputFormat format) const;

signals:
    // The documents' options as now chosen, with the format the engine had.
    void documentsChosen(const DocumentOptions& documents);

private:
    // Sets the menu's choices (and the engine's options they stand for), kept for the next start when
    // `keep`.
    void ApplyChoices(const KeptChoices& choices, bool keep);
    void Choose(const DocumentOptions& documents);
    void KeepChoices() const;
    void ShowOutputFolder();
    void ShowLook();
    void ChooseFont();
    void ChooseThemeFile();

    const TParserEngine& engine_;
    QWidget* window_;
    std::function<std::string()> directory_;
    QAction* lineNumbersAction_;
    QAction* pascalAction_;
    QMenu* dialectMenu_;
    QMenu* styleMenu_;
    QAction* themeAction_;
    QAction* besideAction_;
    QAction* folderAction_;
    std::string outputFolder_;  // empty: beside the sources
};

}  // namespace vornikel::app
