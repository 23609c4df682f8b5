#include "preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "io_error.h"

namespace vornikel::app {

namespace {

// RTF's default tab stop, half an inch (\deftab720), at 96 pixels per inch.
constexpr qreal kTabStopPixels = 48.0;

QTextCharFormat FormatOf(const rtf::CharStyle& style) {
    QTextCharFormat f;
    f.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style.italic);
    // Colour 0 is the automatic one: the view's own text colour.
    if (style.color != 0) f.setForeground(QColor::fromRgb(static_cast<QRgb>(style.color)));
    if (!style.font.empty()) f.setFontFamilies(QStringList{QString::fromStdString(style.font)});
    if (style.halfPoints > 0) f.setFontPointSize(style.halfPoints / 2.0);
    return f;
}

std::string ReadFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw IoError(fileName, errno);
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw IoError(fileName, error);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::unique_ptr<QTextDocument> MakePreviewDocument(const rtf::Document& document) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(kTabStopPixels);
    option.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(option);

    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    // A document alternates between a handful of styles; their formats are made once.
    std::vector<std::pair<rtf::CharStyle, QTextCharFormat>> formats;
    for (const rtf::Run& run : document.runs) {
        auto it = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.first == run.style; });
        if (it == formats.end()) it = formats.insert(formats.end(), {run.style, FormatOf(run.style)});
        // insertText makes a new paragraph of every "\n".
        cursor.insertText(QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())), it->second);
    }
    cursor.endEditBlock();
    return doc;
}

std::unique_ptr<QTextDocument> LoadPreviewDocument(const std::string& fileName) {
    return MakePreviewDocument(rtf::Read(ReadFile(fileName)));
}

}  // namespace vornikel::app
