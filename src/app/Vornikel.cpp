// Program start: the application titled "Vornikel", the main window, the event loop (or, with --pdf, the
// command-line converter making PDF documents, pdf_document.h). The dialog unit's
// centring over the main window is on from the start (nldlg32.cpp). Files or a directory named on the
// command line are opened in the window (start_arguments.h).
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_identity.h"
#include "application.h"
#include "pdf_document.h"
#include "start_arguments.h"
#include "uparser.h"

namespace {

std::vector<std::string> Arguments(int argc, char* argv[]) { return {argv + std::min(argc, 1), argv + argc}; }

int Answer(const std::string& text, std::FILE* stream, int status) {
    std::fputs(text.c_str(), stream);
    return std::fflush(stream) == 0 ? status : 2;
}

// Calls `then` once, when `window` is first exposed: by then the window manager has placed it, so a
// dialog centred over it lands over it rather than over where it stood before (the screen's corner).
// A platform that never reports the exposure gets it after a second and a half.
class WhenExposed : public QObject {
public:
    WhenExposed(QWidget& window, std::function<void()> then) : then_(std::move(then)) {
        window.windowHandle()->installEventFilter(this);
        QTimer::singleShot(1500, this, [this] { Fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // After the exposure itself has been handled and painted.
            QTimer::singleShot(0, this, [this] { Fire(); });
        }
        return false;
    }

private:
    void Fire() {
        if (!then_) return;
        auto then = std::move(then_);
        then_ = nullptr;
        then();
    }
    std::function<void()> then_;
};

}  // namespace

int main(int argc, char* argv[]) {
    using vornikel::app::CommandLine;
    // PDF documents are made without a window, by the command-line converter's rules.
    if (vornikel::app::AsksForPdf(argc, argv)) return vornikel::app::RunPdfCommand(argc, argv);
    // Before the application object, which needs a display.
    const CommandLine early = vornikel::app::ParseCommandLine(Arguments(argc, argv));
    if (early.action == CommandLine::Action::Help) return Answer(vornikel::app::HelpText(), stdout, 0);
    if (early.action == CommandLine::Action::Version) return Answer(vornikel::app::VersionText(), stdout, 0);

    QApplication application(argc, argv);  // takes the toolkit's own options, such as -platform, out of argv
    QApplication::setApplicationName(QStringLiteral("Vornikel"));
    vornikel::app::SetApplicationIdentity();
    vornikel::app::InstallToolkitTranslations();

    const CommandLine line = vornikel::app::ParseCommandLine(Arguments(argc, argv));
    if (line.action == CommandLine::Action::UsageError) {
        return Answer(vornikel::app::UsageErrorText(line.error), stderr, 2);
    }
    const vornikel::app::StartFiles files = vornikel::app::ResolveStartFiles(line.paths);

    vornikel::TForm1 Form1;
    Form1.OpenStartFiles(files);
    Form1.show();
    // Once the window is there to carry the message.
    WhenExposed report(Form1, [&files] { vornikel::app::ReportRefused(files); });
    return QApplication::exec();
}
