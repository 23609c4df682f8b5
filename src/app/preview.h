// The preview: an RTF document, read into styled runs by our RTF reader, made into a QTextDocument for
// the window's read-only rich-text view.
#pragma once

#include <QList>
#include <QTextEdit>

#include <memory>
#include <string>

#include "document_options.h"
#include "rtf_reader.h"

class QAction;
class QMimeData;
class QObject;
class QTextDocument;
class QTextDocumentFragment;

namespace vornikel::app {

// One paragraph per "\n" of the runs; each run keeps its bold, italic, colour, font and size.
std::unique_ptr<QTextDocument> MakePreviewDocument(const rtf::Document& document);

// Every line of our RTF documents ends in " \\par": the space belongs to the line end, not to the source.
// The text from `from` to `to` of a preview document without those spaces: the source's own text (its own
// spaces kept), with its formatting.
QTextDocumentFragment WithoutLineEndSpaces(const QTextDocument& document, int from, int to);
// The whole document's text without them: the source's lines, each ended by "\n".
QString SourceTextOf(const QTextDocument& document);

// The preview's view: a read-only rich-text view whose copies leave the line ends' spaces out, and whose
// context menu offers the window's own actions below the usual ones.
class PreviewEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit PreviewEdit(QWidget* parent = nullptr);
    void SetMenuActions(const QList<QAction*>& actions) { menuActions_ = actions; }

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<QAction*> menuActions_;
};

// The clipboard's HTML of the source `sourceName`: the highlighted block alone with each style on its
// element, in `options`' look, as UTF-8 whatever the source's encoding (which the bytes say first, for
// the programs that would guess). Throws IoError when the source cannot be read.
QByteArray ClipboardHtml(const std::string& sourceName, DocumentOptions options);

// Reads the RTF file `fileName` and makes its preview document. Throws IoError if it cannot be read.
std::unique_ptr<QTextDocument> LoadPreviewDocument(const std::string& fileName);
// The same, keeping the file's bytes in `rtf` as well.
std::unique_ptr<QTextDocument> LoadPreviewDocument(const std::string& fileName, std::string& rtf);

}  // namespace vornikel::app
