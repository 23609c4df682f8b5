// The window's small widgets, each a standard one with one thing changed: rows of a fixed height with a
// framed current entry and tooltips for cut names, a directory tree without branch lines, and the large
// red buttons that Return and Enter press.
#pragma once

#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class QColor;

namespace vornikel::app {

// Rows of one fixed height, as tight as the list's small font allows; also lets the list skip measuring
// 100,000 rows.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The entry the keyboard is on, framed whenever the view has the focus: not every style draws it, and
    // some only after a Tab.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // An entry cut short, by the column's width or the view's edge, shows its whole name as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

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

// Return and Enter press a focused button, as Space does.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Red that reads on `background` (a contrast of 3:1 at least): pure red where it does, as on the light
// buttons of most themes; on a dark button a lighter red.
QColor LegibleRed(const QColor& background);

// One of the window's large buttons: bold Arial, red while usable; named `name` for the tests.
QPushButton* MakeRedButton(const QString& name, const QString& caption, QWidget* parent);

}  // namespace vornikel::app
