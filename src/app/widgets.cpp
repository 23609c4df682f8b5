#include "widgets.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "look.h"

namespace vornikel::app {

QSize FixedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}

void FixedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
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

bool FixedRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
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

void PushButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

QColor LegibleRed(const QColor& background) {
    // The contrast of two colours as WCAG defines it is the ratio of their contrasts on white, the larger
    // over the smaller: the documents' colours are judged by the same arithmetic.
    const double onBackground = look::ContrastOnWhite(background.rgb() & 0xffffffu);
    for (int lightness = 128; lightness < 255; lightness += 4) {
        const QColor red = QColor::fromHsl(0, 255, lightness);
        const double onRed = look::ContrastOnWhite(red.rgb() & 0xffffffu);
        if (std::max(onRed, onBackground) / std::min(onRed, onBackground) >= 3.0) return red;
    }
    return QColor::fromHsl(0, 255, 230);
}

QPushButton* MakeRedButton(const QString& name, const QString& caption, QWidget* parent) {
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

}  // namespace vornikel::app
