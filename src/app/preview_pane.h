// The preview pane: the read-only view of the last RTF document (RichEdit1), and what can be done with
// the document shown: copy it to the clipboard (RTF, HTML and text) and print it. It owns the two
// actions, which the window puts in its Bestand menu and which the view's context menu offers too.
#pragma once

#include <QObject>

#include <string>

#include "document_options.h"

class QAction;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace vornikel::app {

class PreviewEdit;

class PreviewPane : public QObject {
    Q_OBJECT

public:
    // The view in `area`; the actions' keys work anywhere in `window`, over which the print preview opens.
    PreviewPane(QWidget* area, QWidget* window);

    QTextEdit* View() const noexcept;
    QAction* CopyAction() const noexcept { return copyAction_; }
    QAction* PrintAction() const noexcept { return printAction_; }

    // Shows the RTF document `documentName`, made from `sourceName` with `options`. Throws IoError.
    void Show(const std::string& documentName, const std::string& sourceName, const DocumentOptions& options);
    // The actions work only while the pane is shown.
    void EnableActions(bool enabled);

    // The document onto the clipboard as RTF, HTML and plain text (Document kopiëren), and the document to
    // the printer through the print preview (Afdrukken...). Nothing while no document is shown.
    void CopyDocument();
    void PrintDocument();

private:
    QWidget* window_;
    PreviewEdit* view_;
    QAction* copyAction_;
    QAction* printAction_;
    QTextDocument* document_ = nullptr;
    // What the preview shows: the document's bytes, its source and the options it was made with.
    std::string rtf_;
    std::string source_;
    DocumentOptions options_;
};

}  // namespace vornikel::app
