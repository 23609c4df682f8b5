// Answers the modal dialogs that come up while it lives and records what each one showed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace vornikel::test {

struct ShownDialog {
    QString title;
    QString text;
    QStringList buttons;     // captions, in the row's order
    bool errorIcon = false;  // the top-level error box's critical icon
    QString objectName;
    bool busyCursor = false;  // an override cursor was set while the dialog waited
};

class DialogRecorder : public QObject {
public:
    // `answer`: the objectName of the button to press in our dialogs ("OK" when empty, else the first), or
    // "Escape" for that key.
    explicit DialogRecorder(QString answer = {});

    std::vector<ShownDialog> dialogs;
    // Called while each dialog is up, before it is answered: to look at the window at that moment.
    std::function<void()> whileShown;

private:
    void Poll();
    QTimer timer_;
    QString answer_;
};

}  // namespace vornikel::test
