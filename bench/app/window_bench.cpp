// window_bench [SOURCE_ROOT]   (default /usr/share/fpcsrc, Free Pascal's sources)
//
// 1. Window shown: starts this program again as a child that creates the main window and reports when it
//    is exposed; the time runs from before the start of the process, so loading Qt counts. Target 300 ms.
// 2. Preview: the largest .pas under SOURCE_ROOT, and the largest of at most 1.5 MB, converted to RTF by
//    the engine, then loaded into the window's preview (read, RTF reader, rich-text document, laid out and
//    painted). Target 500 ms for the source of about 1 MB.
// 3. File list: entering a directory of 100,000 files (list filled synchronously). Target 1 s.
// 4. File list refresh: that directory read again after a file came and went, with a thousand entries
//    selected, which stay selected; and the part of it that falls to the window's thread when a change
//    is picked up (the reading is done on a worker thread). Target well under 100 ms for that part: a
//    directory that changes all the time is read at most four times a second.
//
// Runs on the display it finds (use xvfb-run without one), else offscreen.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListView>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parser_engine.h"
#include "uparser.h"
#include "watched_file_list.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void WaitExposedAndPainted(QWidget& w) {
    while (!w.windowHandle() || !w.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

// The child: the program start of the window, then one line on the pipe when it is on screen.
int RunChild(int argc, char* argv[], int fd) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornikel"));
    vornikel::TForm1 form;
    form.show();
    WaitExposedAndPainted(form);
    const char line[] = "shown\n";
    if (::write(fd, line, sizeof line - 1) < 0) return 1;
    return 0;
}

double TimeWindowShown(const char* self) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fdArg = std::to_string(fds[1]);
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(fdArg.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) return -1;
    char buf[16];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    const auto shown = Clock::now();
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n > 0 ? Ms(start, shown) : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The largest .pas under root, of at most `limit` bytes.
fs::path LargestPas(const fs::path& root, std::uintmax_t limit) {
    fs::path best;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || it->path().extension() != ".pas") continue;
        const std::uintmax_t size = it->file_size(ec);
        if (!ec && size <= limit && size > bestSize) {
            best = it->path();
            bestSize = size;
        }
    }
    return best;
}

void BenchPreview(vornikel::TForm1& form, const fs::path& source, const fs::path& work) {
    std::ifstream in(source, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    vornikel::TParserEngine engine({.format = vornikel::OutputFormat::kRtf});
    const std::string rtf = engine.ConvertText(bytes);
    const fs::path doc = work / (source.filename().string() + ".rtf");
    std::ofstream(doc, std::ios::binary) << rtf;

    std::vector<double> shown, laidOut;
    for (int i = 0; i < 3; ++i) {
        form.CloseBtnClick();
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        form.ShowPreview(doc.string());
        form.RichEdit1->repaint();
        QCoreApplication::processEvents();
        shown.push_back(Ms(start, Clock::now()));
        // The whole document laid out (its full height and width known for the scroll bars).
        (void)form.RichEdit1->document()->documentLayout()->documentSize();
        laidOut.push_back(Ms(start, Clock::now()));
    }
    std::printf("preview %-60s %8.1f KB source %8.1f KB RTF %6d lines: shown %7.1f ms, fully laid out %7.1f ms\n",
                source.string().c_str(), static_cast<double>(bytes.size()) / 1024.0,
                static_cast<double>(rtf.size()) / 1024.0, form.RichEdit1->document()->blockCount(), Median(shown),
                Median(laidOut));
}

void BenchFileList(vornikel::TForm1& form, const fs::path& work) {
    const fs::path dir = work / "many";
    fs::create_directory(dir);
    char name[32];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(name, sizeof name, "unit%06d.pas", (i * 7919) % 100000);  // not created in order
        const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    form.CloseBtnClick();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        form.ChangeDirectory(work.string());
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        form.ChangeDirectory(dir.string());
        form.DirectoryListBox1Change();
        form.FileListBox1->repaint();
        QCoreApplication::processEvents();
        times.push_back(Ms(start, Clock::now()));
    }
    std::printf("file list: %zu entries filled and painted in %.1f ms (median of 3)\n", form.FileNames().size(),
                Median(times));

    QItemSelectionModel* selection = form.FileListBox1->selectionModel();
    for (int row = 0; row < 100000; row += 100) {
        selection->select(form.FileListBox1->model()->index(row, 0), QItemSelectionModel::Select);
    }
    std::vector<double> refreshes, shown;
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "new%d.pas", i);
        const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        if (i > 0) {
            std::snprintf(name, sizeof name, "new%d.pas", i - 1);
            fs::remove(dir / name);
        }
        // The whole refresh, as F5 and the end of a run do it.
        auto start = Clock::now();
        form.RefreshFileList(false);
        form.FileListBox1->repaint();
        QCoreApplication::processEvents();
        refreshes.push_back(Ms(start, Clock::now()));
        // The window thread's part of a refresh after a change: the reading is a worker thread's.
        std::vector<std::string> changed = form.FileNames();
        changed.erase(changed.begin() + 50000);
        start = Clock::now();
        form.FileList()->ShowRefreshed(std::move(changed));
        form.FileListBox1->repaint();
        QCoreApplication::processEvents();
        shown.push_back(Ms(start, Clock::now()));
    }
    std::printf(
        "file list refresh: %zu entries, %lld kept selected: %.1f ms read and shown, %.1f ms of it on the "
        "window's thread (median of 5)\n",
        form.FileNames().size(), static_cast<long long>(selection->selectedRows().size()), Median(refreshes),
        Median(shown));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv, std::atoi(argv[2]));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/usr/share/fpcsrc");

    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) starts.push_back(TimeWindowShown("/proc/self/exe"));
    std::printf("window shown: %.1f ms median of 5 starts (min %.1f, max %.1f)\n", Median(starts),
                *std::min_element(starts.begin(), starts.end()), *std::max_element(starts.begin(), starts.end()));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornikel"));
    const fs::path work = fs::temp_directory_path() / ("vornikel-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    {
        vornikel::TForm1 form;
        form.show();
        WaitExposedAndPainted(form);
        for (const std::uintmax_t limit : {UINTMAX_MAX, std::uintmax_t{1536} * 1024}) {
            const fs::path source = LargestPas(root, limit);
            if (source.empty()) {
                std::printf("no .pas under %s\n", root.string().c_str());
                break;
            }
            BenchPreview(form, source, work);
        }
        BenchFileList(form, work);
    }
    fs::remove_all(work);
    return 0;
}
