#include "preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextOption>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "io_error.h"
#include "parser_engine.h"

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
    std::string rtf;
    return LoadPreviewDocument(fileName, rtf);
}

std::unique_ptr<QTextDocument> LoadPreviewDocument(const std::string& fileName, std::string& rtf) {
    rtf = ReadFile(fileName);
    return MakePreviewDocument(rtf::Read(rtf));
}

QTextDocumentFragment WithoutLineEndSpaces(const QTextDocument& document, int from, int to) {
    QTextDocument out;
    QTextCursor writer(&out);
    QTextCursor reader(const_cast<QTextDocument*>(&document));  // only read: selections are made, never edits
    const auto copy = [&](int a, int b) {
        if (b <= a) return;
        reader.setPosition(a);
        reader.setPosition(b, QTextCursor::KeepAnchor);
        writer.insertFragment(reader.selection());
    };
    // The document ends in a paragraph mark of its own, after the last line's: not part of the source.
    if (const QTextBlock last = document.lastBlock(); last.position() > 0 && last.previous().length() == 1) {
        to = std::min(to, last.position() - 1);
    }
    // Each block but the last (the empty one after the document's closing paragraph mark) is a line.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        if (!block.next().isValid() || block.length() < 2) continue;
        const int space = block.position() + block.length() - 2;
        if (space < from || space >= to || document.characterAt(space) != QLatin1Char(' ')) continue;
        copy(from, space);
        from = space + 1;
    }
    copy(from, to);
    return QTextDocumentFragment(&out);
}

QString SourceTextOf(const QTextDocument& document) {
    return WithoutLineEndSpaces(document, 0, document.characterCount() - 1).toPlainText();
}

QByteArray ClipboardHtml(const std::string& sourceName, DocumentOptions options) {
    options.format = OutputFormat::kHtml;
    // XXX options.fragment = true;
    // XXX options.inlineCss = true;
    TParserEngine engine(options);
    const std::string html = engine.ConvertText(ReadFile(sourceName));
    QByteArray bytes("<meta charset=\"utf-8\">");
    if (engine.Utf8Source) {
        bytes += QByteArray::fromStdString(html);
    } else {
        // An 8-bit source's document holds its bytes as they are, which the HTML declares ISO-8859-1.
        bytes += QString::fromLatin1(html.data(), static_cast<qsizetype>(html.size())).toUtf8();
    }
    return bytes;
}

PreviewEdit::PreviewEdit(QWidget* parent) : QTextEdit(parent) {}

QMimeData* PreviewEdit::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    const QTextDocumentFragment text =
        WithoutLineEndSpaces(*document(), selection.selectionStart(), selection.selectionEnd());
    auto* mime = new QMimeData;
    mime->setHtml(text.toHtml());
    mime->setText(text.toPlainText());
    return mime;
}

void PreviewEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!menuActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(menuActions_);
    }
    menu->exec(event->globalPos());
}

}  // namespace vornikel::app
