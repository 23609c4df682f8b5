#include "nldlg32.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "application.h"

namespace vornikel {

bool NlCenterOnMainForm = true;

namespace {

struct ButtonInfo {
    const char* name;
    const char* caption;  // the standard dialog's English caption
    int result;
};

constexpr std::array<ButtonInfo, 11> kButtons{{
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Y&es to All", mrYesToAll},
    {"Help", "&Help", mrNone},
}};

struct CaptionRule {
    const char* contains;
    const char* caption;
};

constexpr std::array<CaptionRule, 8> kCaptionRules{{
    {"Yes", "&Ja"},
    {"No", "&Nee"},
    {"Cancel", "&Annuleer"},
    {"None", "&Geen"},
    {"Abort", "Af&breken"},
    {"Retry", "&Opnieuw"},
    {"Ignore", "Over&slaan"},
    {"All", "A&lle(n)"},
}};

// The standard dialog's own English title; the custom kind has the application title.
QString StandardTitle(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
        case TMsgDlgType::mtError: return QStringLiteral("Error");
        case TMsgDlgType::mtInformation: return QStringLiteral("Information");
        case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
        case TMsgDlgType::mtCustom: break;
    }
    return app::ApplicationTitle();
}

QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
        case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
        case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
        case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
        case TMsgDlgType::mtCustom: break;
    }
    return QStyle::SP_CustomBase;
}

// A carriage return alone, or with its line feed, is a line break in the message.
QString LineBreaks(QString msg) {
    msg.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    msg.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return msg;
}

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The message, wrapped at spaces and, where one word is longer than a line (a long file name), inside
// the word, so that nothing is cut off. QLabel's own word wrap never breaks a word.
class MessageLabel : public QLabel {
public:
    MessageLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);  // a file name in the message is never read as markup
    }

    QSize sizeHint() const override {
        const QRect screen = ScreenRect();
        // Lines no longer than reads well; a message that would then grow taller than most of the screen
        // takes the screen's width instead.
        int width = std::min(Layout(QWIDGETSIZE_MAX, nullptr).width(), std::min(480, screen.width() / 2));
        QSize size = Layout(width, nullptr);
        if (size.height() > screen.height() * 3 / 4) size = Layout(screen.width() * 3 / 4, nullptr);
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        Layout(contentsRect().width(), &painter);
    }

private:
    // Lays the text out `width` pixels wide, painting it when given a painter; the size it takes.
    QSize Layout(int width, QPainter* painter) const {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        qreal y = 0, widest = 0;
        for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
                widest = std::max(widest, line.naturalTextWidth());
            }
            layout.endLayout();
            if (painter) layout.draw(painter, QPointF(0, 0));
        }
        return {static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(y))};
    }
};

class MessageDialog : public QDialog {
public:
    using QDialog::QDialog;
    int cancelResult = mrCancel;

    void reject() override { done(cancelResult); }
};

int Run(std::unique_ptr<QDialog> dialog) {
    dialog->exec();
    return dialog->result();
}

}  // namespace

QString NlTitle(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtWarning: return QStringLiteral("Waarschuwing");
        case TMsgDlgType::mtError: return QStringLiteral("Fout");
        case TMsgDlgType::mtInformation: return QStringLiteral("Informatie");
        case TMsgDlgType::mtConfirmation: return QStringLiteral("Bevestiging");
        case TMsgDlgType::mtCustom: break;
    }
    return {};
}

QString NlDutchCaption(const QString& caption) {
    QString result = caption;
    for (const CaptionRule& rule : kCaptionRules) {
        if (result.contains(QLatin1String(rule.contains))) result = QLatin1String(rule.caption);
    }
    return result;
}

QPoint NlCenteredPosition(const QRect& mainForm, const QSize& dialog, const QRect& screen) {
    // Centred on the main form. Division truncates toward zero, so an odd pixel left over goes below and
    // to the right, for a dialog larger than the form too. Then kept on the screen: pushed off the right
    // and bottom edges first, so that a dialog larger than the screen shows its top-left corner.
    int top = mainForm.top() + (mainForm.height() - dialog.height()) / 2;
    int left = mainForm.left() + (mainForm.width() - dialog.width()) / 2;
    const int right = screen.left() + screen.width();
    const int bottom = screen.top() + screen.height();
    if (left + dialog.width() > right) left = right - dialog.width();
    if (top + dialog.height() > bottom) top = bottom - dialog.height();
    if (left < screen.left()) left = screen.left();
    if (top < screen.top()) top = screen.top();
    return {left, top};
}

std::unique_ptr<QDialog> NlCreateDialog(const QString& msg, const QString& title, TMsgDlgType kind,
                                        TMsgDlgButtons buttons, int x, int y, const std::vector<NlOwnButton>& own) {
    auto dialog = std::make_unique<MessageDialog>(app::MainForm());
    dialog->setObjectName(QStringLiteral("MessageDialog"));
    dialog->setWindowTitle(StandardTitle(kind));
    dialog->setModal(true);

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    if (kind != TMsgDlgType::mtCustom) {
        auto* image = new QLabel(dialog.get());
        image->setObjectName(QStringLiteral("Image"));
        const QIcon icon = dialog->style()->standardIcon(IconOf(kind), nullptr, dialog.get());
        image->setPixmap(icon.pixmap(32, 32));
        image->setAlignment(Qt::AlignTop);
        body->addWidget(image);
    }
    auto* text = new MessageLabel(LineBreaks(msg), dialog.get());
    text->setObjectName(QStringLiteral("Message"));
    body->addWidget(text, 1);

    // All standard buttons as wide as the widest English caption, at least 75 pixels; the caller's own
    // ones as wide as their own captions need, and never narrower. Made in the row's order.
    const auto add = [&](const QString& name, const QString& caption, int result) {
        auto* button = new QPushButton(caption, dialog.get());
        button->setObjectName(name);
        if (result != mrNone) {
            QObject::connect(button, &QPushButton::clicked, dialog.get(),
                             [d = dialog.get(), result] { d->done(result); });
        }
        return button;
    };
    std::vector<QPushButton*> row;
    std::vector<std::pair<QPushButton*, QString>> ownButtons;
    int width = 75;
    for (const ButtonInfo& info : kButtons) {
        const auto which = static_cast<TMsgDlgBtn>(&info - kButtons.data());
        if (!buttons.Contains(which)) continue;
        QPushButton* button = add(QLatin1String(info.name), QString::fromLatin1(info.caption), info.result);
        width = std::max(width, button->sizeHint().width());
        row.push_back(button);
        for (const NlOwnButton& b : own) {
            if (b.after == which) ownButtons.emplace_back(add(b.name, b.caption, b.result), b.caption);
        }
    }
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (QPushButton* button : dialog->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        button->setFixedWidth(std::max(width, button->sizeHint().width()));
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);

    // The default button and what Escape means, as in the standard dialog.
    const auto find = [&](const char* name) {
        return dialog->findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };
    if (QPushButton* def = find("OK") ? find("OK") : find("Yes"))
        def->setDefault(true);
    else if (!row.empty())
        row.front()->setDefault(true);
    // Where Abort stands beside OK, Escape is the way out of what the dialog interrupts.
    dialog->cancelResult = find("Cancel")  ? mrCancel
                           : find("No")    ? mrNo
                           : find("Abort") ? mrAbort
                           : find("OK")    ? mrOk
                                           : mrCancel;

    auto* layout = new QVBoxLayout(dialog.get());
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->adjustSize();

    if (!title.isEmpty()) dialog->setWindowTitle(title);

    // The standard dialog's own place is the centre of the screen.
    const QRect screen = ScreenRect();
    QPoint pos(screen.left() + (screen.width() - dialog->width()) / 2,
               screen.top() + (screen.height() - dialog->height()) / 2);
    if (x >= 0) pos.setX(x);
    if (y >= 0) pos.setY(y);
    dialog->move(pos);

    // Now the Dutch captions; the buttons keep the size they got for the English ones (the fixed width
    // above, and the layout is fixed), so the row does not move.
    for (QPushButton* button : row) button->setText(NlDutchCaption(button->text()));
    for (const auto& [button, caption] : ownButtons) button->setText(caption);
    return dialog;
}

int NlMessageDlgPos(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int /*helpCtx*/, int x, int y) {
    return Run(NlCreateDialog(msg, NlTitle(kind), kind, buttons, x, y));
}

int NlMessageDlgCentered(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int /*helpCtx*/,
                         const std::vector<NlOwnButton>& own) {
    auto dialog = NlCreateDialog(msg, NlTitle(kind), kind, buttons, -1, -1, own);
    if (const QWidget* main = app::MainForm()) {
        dialog->move(NlCenteredPosition(main->frameGeometry(), dialog->size(), ScreenRect()));
    }
    return Run(std::move(dialog));
}

int NlMessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                 const std::vector<NlOwnButton>& own) {
    if (NlCenterOnMainForm) return NlMessageDlgCentered(msg, kind, buttons, helpCtx, own);
    return Run(NlCreateDialog(msg, NlTitle(kind), kind, buttons, -1, -1, own));
}

}  // namespace vornikel
