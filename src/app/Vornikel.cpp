// Program start: the application titled "Vornikel", the main window, the event loop. The dialog unit's
// centring over the main window is on from the start (nldlg32.cpp). Files or a directory named on the
// command line are opened in the window (start_arguments.h).
#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app_identity.h"
#include "application.h"
#include "start_arguments.h"
#include "uparser.h"

namespace {

std::vector<std::string> Arguments(int argc, char* argv[]) { return {argv + std::min(argc, 1), argv + argc}; }

int Answer(const std::string& text, std::FILE* stream, int status) {
    std::fputs(text.c_str(), stream);
    return std::fflush(stream) == 0 ? status : 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    using vornikel::app::CommandLine;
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
    vornikel::app::OpenStartFiles(Form1, files);
    Form1.show();
    // Once the window is there to carry the message.
    QMetaObject::invokeMethod(&Form1, [&files] { vornikel::app::ReportRefused(files); }, Qt::QueuedConnection);
    return QApplication::exec();
}
