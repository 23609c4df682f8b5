/*
 * Checks Dutch message dialogs from the caption table up to a dialog shown and answered. Captions
 * are tested as plain strings first, then as the buttons of a dialog that is built but not shown,
 * then through NlMessageDlg, which returns only once a button is pressed. Whatever must press or
 * inspect a shown dialog is therefore set up before that call. The tests share two process-wide
 * settings, NlCenterOnMainForm and the main form, and set them back for the tests that follow. The
 * placing arithmetic is checked apart, on fixed rectangles without windows.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include "application.h"
#include "dialog_recorder.h"
#include "nldlg32.h"

namespace vornikel {
namespace {

using test::DialogRecorder;

QStringList ButtonCaptions(QDialog& dialog) {
    QStringList captions;
    // The order is that of the dialog's child list, not of positions on screen, and a button
    // nested in another child widget would not be found.
    for (QPushButton* b : dialog.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        captions << b->text();
    }
    return captions;
}

TEST(NlDutchCaption, StandardCaptionsComeOutAsTheTableSays) {
    // The ampersand takes part in the match: "N&o to All" has no unbroken "No" and reaches the
    // rule for all, while "No to All" is caught as a plain "No". Text that no rule matches, such
    // as "yes", comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"&Yes", "&Ja"},
        {"&No", "&Nee"},
        {"OK", "OK"},
        {"Cancel", "&Annuleer"},
        {"&Abort", "Af&breken"},
        {"&Retry", "&Opnieuw"},
        {"&Ignore", "Over&slaan"},
        {"&All", "A&lle(n)"},
        {"N&o to All", "A&lle(n)"},
        {"Y&es to All", "A&lle(n)"},
        {"&Help", "&Help"},
        // Later rules read what earlier ones left ("None" already holds "No"), and the test is
        // case-sensitive.
        {"None", "&Nee"},
        {"yes", "yes"},
        {"No to All", "&Nee"},
    };
    for (const auto& [english, dutch] : cases) {
        SCOPED_TRACE(english);
        EXPECT_EQ(NlDutchCaption(QString::fromLatin1(english)), QString::fromLatin1(dutch));
    }
}

// Help is asked for first but expected last: the row has its own order, whatever the order of the
// request.
TEST(NlCreateDialog, AllButtonsGetTheirDutchCaptionsInRowOrder) {
    auto dialog = NlCreateDialog(QStringLiteral("m"), QString(), TMsgDlgType::mtCustom,
                                 {TMsgDlgBtn::mbHelp, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK,
                                  TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore,
                                  TMsgDlgBtn::mbAll, TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll},
                                 -1, -1);
    EXPECT_EQ(ButtonCaptions(*dialog), (QStringList{"&Ja", "&Nee", "OK", "&Annuleer", "Af&breken", "&Opnieuw",
                                                    "Over&slaan", "A&lle(n)", "A&lle(n)", "A&lle(n)", "&Help"}));
    // The custom kind keeps the standard dialog's title: the application's.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Vornikel"));
    // The Dutch captions did not resize the buttons: one width for all, fixed for the English ones.
    const auto buttons = dialog->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Comparing minimum with maximum does two things: for the first button it proves the width
    // fixed, for the others that they share that width.
    for (QPushButton* b : buttons) EXPECT_EQ(b->minimumWidth(), buttons.front()->maximumWidth());
}

TEST(NlCreateDialog, TitleAndPosition) {
    auto placed = NlCreateDialog(QStringLiteral("m"), QStringLiteral("Eigen titel"), TMsgDlgType::mtWarning,
                                 {TMsgDlgBtn::mbOK}, 40, 30);
    EXPECT_EQ(placed->windowTitle(), QStringLiteral("Eigen titel"));
    EXPECT_EQ(placed->pos(), QPoint(40, 30));

    // A coordinate of -1 leaves that axis to centring on the screen, while the other keeps the
    // value given.
    auto onlyLeft = NlCreateDialog(QStringLiteral("m"), QString(), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, 40, -1);
    EXPECT_EQ(onlyLeft->windowTitle(), QStringLiteral("Warning"));  // the standard dialog's own
    EXPECT_EQ(onlyLeft->x(), 40);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(onlyLeft->y(), (screen.height() - onlyLeft->height()) / 2);
}

// Each shown dialog: title by kind, the Dutch buttons, the modal result of the pressed button.
TEST(NlMessageDlg, TitlesButtonsAndResult) {
    // `press` names the button in English, also where its caption is Dutch: "No" presses the
    // button that reads "&Nee" and gives mrNo.
    struct Case {
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
        const char* press;
        const char* title;
        QStringList captions;
        int result;
    };
    const Case cases[] = {
        {TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, "OK", "Fout", {"OK"}, mrOk},
        {TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, "OK", "Waarschuwing", {"OK"}, mrOk},
        {TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, "OK", "Informatie", {"OK"}, mrOk},
        {TMsgDlgType::mtConfirmation,
         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
         "No",
         "Bevestiging",
         {"&Ja", "&Nee", "&Annuleer"},
         mrNo},
        {TMsgDlgType::mtCustom,
         {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry},
         "Retry",
         "Vornikel",
         {"Af&breken", "&Opnieuw"},
         mrRetry},
    };
    // Title, captions, text and result must not depend on whether the dialog is centred.
    for (const bool centred : {true, false}) {
        NlCenterOnMainForm = centred;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            DialogRecorder recorder{QString::fromLatin1(c.press)};
            EXPECT_EQ(NlMessageDlg(QStringLiteral("regel 1\rregel 2"), c.kind, c.buttons, 0), c.result);
            // Stops here when nothing was recorded, as the lines below index the first entry.
            ASSERT_EQ(recorder.dialogs.size(), 1u);
            EXPECT_EQ(recorder.dialogs[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(recorder.dialogs[0].buttons, c.captions);
            // A carriage return alone breaks the line.
            EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("regel 1\nregel 2"));
        }
    }
    // The flag outlives this test, and the next one needs centring on.
    NlCenterOnMainForm = true;
}

TEST(NlMessageDlg, CentredOverTheMainWindow) {
    QWidget main;
    main.setGeometry(100, 120, 600, 400);
    main.show();
    app::SetMainForm(&main);
    QPoint shownAt;
    // Queued before the modal call and run by the dialog's own event loop; the click at its end is
    // what lets NlMessageDlg return.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shownAt = modal->pos();
        const QPoint expected =
            NlCenteredPosition(main.frameGeometry(), modal->size(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_EQ(shownAt, expected);
        modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(NlMessageDlg(QStringLiteral("x"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0), mrOk);
    // `main` lives on the stack, so the application must let go of it before the test ends.
    app::SetMainForm(nullptr);
    // Still (0, 0) if the timer never ran, so this also proves that the check above took place.
    EXPECT_FALSE(shownAt.isNull());
}

TEST(NlCenteredPosition, CentresThenKeepsOnScreen) {
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        const char* name;
        QRect main;
        QSize dialog;
        QPoint expected;
    };
    // Each axis starts at the window's edge plus half the size difference: 300 + (200 - 401) / 2
    // gives 200, as -100.5 truncates to -100. The right and bottom limits come next: 750 becomes
    // 1024 - 300 = 724. The left and top limits come last, which matters for a dialog 1200 wide:
    // the right limit alone would put it at -176, and the left one brings it back to 0.
    const Case cases[] = {
        {"centred", {100, 100, 556, 480}, {200, 100}, {100 + 178, 100 + 190}},
        {"odd difference truncates", {0, 0, 301, 201}, {100, 100}, {100, 50}},
        {"wider than the window reaches left of it", {300, 200, 200, 200}, {400, 100}, {200, 250}},
        {"negative difference truncates toward zero", {300, 200, 200, 200}, {401, 101}, {200, 249}},
        {"pushed back from the right edge", {800, 100, 200, 200}, {300, 100}, {724, 150}},
        {"pushed back from the bottom edge", {100, 700, 200, 200}, {100, 150}, {150, 618}},
        {"then no further than the left and top edges", {-50, -40, 100, 80}, {300, 200}, {0, 0}},
        {"bigger than the screen stays at the left and top", {0, 0, 1024, 768}, {1200, 900}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NlCenteredPosition(c.main, c.dialog, screen), c.expected);
    }
}

}  // namespace
}  // namespace vornikel
