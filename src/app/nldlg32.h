// Modal message dialogs with Dutch titles and button captions. The dialog is built like the standard
// message dialog (icon, text, a row of buttons with English captions), then its titles and captions are
// put into Dutch. By default it is centred over the main window (application.h).
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vornikel {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In the order the buttons stand in the dialog's row.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (const TMsgDlgBtn b : buttons) bits_ |= Bit(b);
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & Bit(b)) != 0; }

private:
    static constexpr std::uint32_t Bit(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }
    std::uint32_t bits_ = 0;
};

// The modal result: which button closed the dialog.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

// While true (from program start on), NlMessageDlg centres its dialogs over the main window.
extern bool NlCenterOnMainForm;

// "Waarschuwing", "Fout", "Informatie", "Bevestiging"; empty for the custom kind.
QString NlTitle(TMsgDlgType kind);
// The Dutch caption rules, applied in order to an English caption.
QString NlDutchCaption(const QString& caption);

// Where a dialog centred over the main window goes: the centre arithmetic, then kept on the screen
// (right and bottom edges first, then left and top).
QPoint NlCenteredPosition(const QRect& mainForm, const QSize& dialog, const QRect& screen);

// A button of the caller's own beside the standard ones, standing just after the standard button
// `after` in the row. Its caption is set after the caption rules have run, so it is kept as given (the
// rules would turn "&Alles overslaan" into "A&lle(n)").
struct NlOwnButton {
    QString name;  // its objectName
    QString caption;
    int result;  // the modal result it closes the dialog with
    TMsgDlgBtn after;
};

// Builds the dialog, does not show it. An empty title keeps the standard one; X or Y below 0 keeps the
// standard position (centred on the screen).
std::unique_ptr<QDialog> NlCreateDialog(const QString& msg, const QString& title, TMsgDlgType kind,
                                        TMsgDlgButtons buttons, int x, int y, const std::vector<NlOwnButton>& own = {});
// Show a dialog and return the button that closed it. `helpCtx` is the help context of the dialog calls
// callers know; the program has no help pages, so it is accepted and goes no further.
int NlMessageDlgPos(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx, int x, int y);
int NlMessageDlgCentered(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                         const std::vector<NlOwnButton>& own = {});
int NlMessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                 const std::vector<NlOwnButton>& own = {});

}  // namespace vornikel
