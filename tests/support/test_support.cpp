/*
 * Sets up what the tests read from and write to, such as pipes, temporary directories and files,
 * and takes converted documents apart to compare them with expected text. For a conversion test, a
 * document from ConvertedText goes through HtmlBodyText, whose result can be held against
 * SourceLines of the same source. A numbered document goes through SplitLineNumbers, whose two
 * results can be held against ExpectedLineNumbers and the document converted without numbers. The
 * two checkers are strict parsers: markup out of place throws std::runtime_error and is never
 * skipped. UnifiedDiff builds on TempDir, WriteFile and ReadFile to show where two texts part.
 */
#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

#include "markup.h"
#include "parser_engine.h"
#include "source_reader.h"

namespace vornikel::test {

Pipe::Pipe(std::string bytes, std::chrono::milliseconds delay, bool nonBlocking) {
    // Ignored for the whole process from here on: a write after the reader has closed then returns
    // -1 and ends the writer's loop, where the signal would kill the test program.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Only the reading end changes; the two ends of a pipe have separate flags, so the writer
    // still blocks while the pipe is full.
    if (nonBlocking) ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    read_ = fds[0];
    // The thread owns the writing end and closes it when done, which is what gives the reader its
    // end of input. Until then an empty pipe means "nothing yet".
    writer_ = std::jthread([fd = fds[1], bytes = std::move(bytes), delay] {
        std::this_thread::sleep_for(delay);
        // A write may take only part of the bytes, for instance when they exceed the pipe's
        // capacity, so the loop goes on from where the last one stopped.
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
}

// The order matters: this close runs before the member writer_ is destroyed and joined. A writer
// blocked on a full pipe then fails and finishes, where joining first would wait forever.
Pipe::~Pipe() { ::close(read_); }

bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornikel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards the string holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Open to other users: some tests run the converter as an unprivileged one.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    namespace fs = std::filesystem;
    // Errors are collected here and dropped, because an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    // Permission tests may leave a locked directory behind; open it up so it can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a directory only at the next increment, so opening it up here comes
        // in time. Links are passed over because setting permissions follows them and would change
        // a directory outside this tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    }
    fs::remove_all(path_, ec);
}

std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    // Any exit status but 0 discards the output already read; a command the shell cannot find ends
    // this way too.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no set order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This also catches a file that did not open, since the write then leaves the stream failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string HtmlBodyText(std::string_view doc, bool lineNumbers, bool pascalSpans) {
    constexpr std::string_view kOpen = "<pre><code>\r\n\r\n";
    constexpr std::string_view kClose = "\r\n\r\n</code></pre>";
    constexpr std::string_view kOpenSpan = "<span class=\"comment\">";
    constexpr std::string_view kNumberSpan = "<span class=\"lineno\">";
    const auto begin = doc.find(kOpen);
    const auto end = doc.rfind(kClose);
    // The last test keeps the length below from wrapping around. If opening and closing shared
    // their blank line, with begin at 0, end would be 11 and the opening's size 15, so the
    // document is refused.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kOpen.size())
        throw std::runtime_error("no code block");
    const std::string_view body = doc.substr(begin + kOpen.size(), end - begin - kOpen.size());
    const auto fail = [&](const char* what, std::size_t at) {
        throw std::runtime_error(std::string(what) + " at: " + std::string(body.substr(at, 40)));
    };
    const auto startsWith = [&](std::size_t at, std::string_view s) { return body.substr(at, s.size()) == s; };
    // 's' inside a comment span, 'n' inside a number's span, 'b' inside bold; they never nest
    char open = 0;
    std::string text;
    text.reserve(body.size());
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] == '<') {
            // The further spans of the Pascal reading, which never nest either.
            std::size_t further = 0;
            for (const std::string_view span : {"<span class=\"directive\">", "<span class=\"string\">",
                                                "<span class=\"number\">", "<span class=\"asm\">"}) {
                // Without pascalSpans these stay unrecognized and end in the "unexpected tag"
                // failure; the keyword span below is accepted either way.
                if (pascalSpans && startsWith(i, span)) further = span.size();
            }
            // Reserved words in a look other than the classic are a span of their own.
            if (startsWith(i, "<span class=\"keyword\">")) {
                further = std::string_view("<span class=\"keyword\">").size();
            }
            if (further != 0) {
                if (open != 0) fail("tag opened inside another", i);
                open = 's';
                i += further;
            } else if (startsWith(i, kOpenSpan) || startsWith(i, "<b>") ||
                       (lineNumbers && startsWith(i, kNumberSpan))) {
                if (open != 0) fail("tag opened inside another", i);
                // Both spans start with "<s", so the number's span is tested first; what remains
                // is told apart by its second character.
                open = startsWith(i, kNumberSpan) ? 'n' : body[i + 1] == 's' ? 's' : 'b';
                i += open == 's' ? kOpenSpan.size() : open == 'n' ? kNumberSpan.size() : 3;
            } else if (startsWith(i, "</span>") || startsWith(i, "</b>")) {
                const char kind = body[i + 2] == 's' ? 's' : 'b';
                // A "</span>" closes either kind of span, but "</b>" closes only bold.
                if (open != kind && !(kind == 's' && open == 'n')) fail("closing tag without its opening", i);
                open = 0;
                i += kind == 's' ? 7 : 4;
            } else {
                fail("unexpected tag or raw '<'", i);
            }
        } else if (body[i] == '&') {
            if (startsWith(i, "&lt;")) {
                text += '<';
                i += 4;
            } else if (startsWith(i, "&gt;")) {
                text += '>';
                i += 4;
            } else if (startsWith(i, "&amp;")) {
                // Each entity is undone once: "&amp;lt;" becomes "&lt;", because reading goes on
                // after the five characters of "&amp;".
                text += '&';
                i += 5;
            } else {
                fail("unknown entity or raw '&'", i);
            }
        } else if (body[i] == '>') {
            fail("raw '>'", i);
        } else {
            text += body[i++];
        }
    }
    if (open != 0) fail("tag left open at the end", body.size());
    return text;
}

NumberedDocument SplitLineNumbers(std::string_view doc, bool rtf) {
    const markup::Fragments* numbered = nullptr;
    const markup::Fragments* plain = nullptr;
    for (const bool utf8 : {false, true}) {
        if (doc.starts_with(markup::ForDocument({.format = FormatOf(rtf), .lineNumbers = true}, utf8).textStart)) {
            numbered = &markup::ForDocument({.format = FormatOf(rtf), .lineNumbers = true}, utf8);
            // The plain fragments come from the same utf8 choice as the numbered ones, so the
            // rebuilt document opens as its unnumbered counterpart would.
            plain = &markup::ForDocument({.format = FormatOf(rtf)}, utf8);
        }
    }
    if (numbered == nullptr) throw std::runtime_error("no start of a document with line numbers");
    const markup::Fragments& f = *numbered;
    NumberedDocument result;
    result.withoutNumbers = plain->textStart;
    std::size_t at = f.textStart.size();
    if (rtf) {
        // The space is carried over before the loop, which would otherwise see no number at the
        // first line and stop at once.
        if (doc.substr(at, 1) != " ") throw std::runtime_error("no space after the RTF start");
        result.withoutNumbers += ' ';
        ++at;
    }
    // Every line ends in CR LF and starts with its number; what starts without one is the document's end.
    const std::string commentedNumber = std::string(f.commOff) + std::string(f.numberOn);
    for (;;) {
        std::string_view line = doc.substr(at);
        // Within a comment that runs over several lines, the number stands outside the comment's
        // markup: commOff, numberOn, "2 ", numberOff, commOn, then the text. That line yields the
        // number "2 " and the bare text; both comment marks are dropped, so the comment runs on
        // unbroken.
        const bool inComment = line.starts_with(commentedNumber);
        if (inComment) line.remove_prefix(f.commOff.size());
        if (!line.starts_with(f.numberOn)) break;
        const auto eol = line.find("\r\n");
        if (eol == std::string_view::npos) throw std::runtime_error("a numbered line without a line end");
        line = line.substr(0, eol + 2);
        // Advance before the prefixes below are removed, while line still has its full length;
        // commOff is already gone from it and is added back.
        at += line.size() + (inComment ? f.commOff.size() : 0);
        line.remove_prefix(f.numberOn.size());
        const auto off = line.find(f.numberOff);
        if (off == std::string_view::npos) throw std::runtime_error("a number's markup left open");
        result.numbers.emplace_back(line.substr(0, off));
        line.remove_prefix(off + f.numberOff.size());
        if (inComment) {
            if (!line.starts_with(f.commOn)) throw std::runtime_error("a comment not opened again after its number");
            line.remove_prefix(f.commOn.size());
        }
        result.withoutNumbers += line;
    }
    // A line without its number also ends the loop, so it and all that follows arrive here
    // unchanged and show up in the comparison.
    result.withoutNumbers += doc.substr(at);
    return result;
}

std::vector<std::string> ExpectedLineNumbers(std::size_t lines) {
    // The last number sets the width: for 12 lines it is 2, giving " 1 " up to "12 ". For 0 lines
    // the list is empty.
    const std::size_t width = std::to_string(lines).size();
    std::vector<std::string> numbers;
    for (std::size_t n = 1; n <= lines; ++n) {
        const std::string digits = std::to_string(n);
        numbers.push_back(std::string(width - digits.size(), ' ') + digits + ' ');
    }
    return numbers;
}

std::string ConvertedText(std::string_view source, bool rtf) {
    return ConvertedText(source, {.format = FormatOf(rtf)});
}

std::string ConvertedText(std::string_view source, const DocumentOptions& options) {
    TParserEngine engine(options);
    return engine.ConvertText(source);
}

std::string SourceLines(std::string_view source) {
    SourceReader reader = SourceReader::FromMemory(source);
    std::string text;
    std::string_view line;
    while (reader.NextLine(line)) {
        text += line;
        // Added after the last line too, so the text is empty only when the reader yields no line.
        text += "\r\n";
    }
    return text;
}

// `diff -u` of the stored document and the actual one, so one inserted line shows as one line.
std::string UnifiedDiff(const std::string& expectedPath, const std::string& actual) {
    TempDir dir;
    const std::filesystem::path actualPath = dir.Path() / "actual", out = dir.Path() / "diff";
    WriteFile(actualPath, actual);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The argument array needs writable characters, so these strings must live until the spawn
    // call.
    std::string argv0 = "diff", flag = "-u", a = expectedPath, b = actualPath.string();
    char* argv[] = {argv0.data(), flag.data(), a.data(), b.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, "/usr/bin/diff", &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return "(no diff: /usr/bin/diff cannot run)\n";
    ::waitpid(pid, nullptr, 0);
    // Read only after the wait, when diff has finished writing. Its exit status is not looked at,
    // since diff returns 1 merely because the files differ.
    std::string diff = ReadFile(out);
    if (diff.size() > 8000) diff = diff.substr(0, 8000) + "\n[... diff cut short]\n";
    return diff;
}

}  // namespace vornikel::test
