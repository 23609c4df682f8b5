#include "preview_pane.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <filesystem>
#include <memory>

#include "application.h"
#include "io_error.h"
#include "nldlg32.h"
#include "pages.h"
#include "preview.h"
#include "run_texts.h"

namespace vornikel::app {

PreviewPane::PreviewPane(QWidget* area, QWidget* window) : QObject(window), window_(window) {
    view_ = new PreviewEdit(area);
    view_->setObjectName(QStringLiteral("RichEdit1"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QTextEdit::NoWrap);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only, yet read with the keyboard: cursor keys, pages, select all and copy.
    view_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    view_->setFocusPolicy(Qt::StrongFocus);
    // The preview is a page: dark text on white whatever the desktop's theme, so that the documents'
    // colours (blue comments) read as they do in a word processor.
    QPalette page = view_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, Qt::white);
        page.setColor(group, QPalette::Text, Qt::black);
    }
    view_->setPalette(page);

    // The previewed document, handed to other programs: the clipboard and the printer. Their access keys
    // differ from those of the view's context menu's own entries, where they stand as well.
    copyAction_ = new QAction(QStringLiteral("&Document kopi\u00EBren"), this);
    copyAction_->setObjectName(QStringLiteral("CopyDocumentAction"));
    copyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(copyAction_, &QAction::triggered, this, [this] { RunHandler([this] { CopyDocument(); }); });
    printAction_ = new QAction(QStringLiteral("Afd&rukken..."), this);
    printAction_->setObjectName(QStringLiteral("PrintAction"));
    printAction_->setShortcut(QKeySequence::Print);
    connect(printAction_, &QAction::triggered, this, [this] { RunHandler([this] { PrintDocument(); }); });
    for (QAction* action : {copyAction_, printAction_}) {
        action->setEnabled(false);  // only while a document is shown
        window->addAction(action);  // so that their keys work while the menu bar is closed
    }
    view_->SetMenuActions({copyAction_, printAction_});
}

QTextEdit* PreviewPane::View() const noexcept { return view_; }

void PreviewPane::Show(const std::string& documentName, const std::string& sourceName, const DocumentOptions& options) {
    std::string rtf;
    std::unique_ptr<QTextDocument> document = LoadPreviewDocument(documentName, rtf);
    rtf_ = std::move(rtf);
    source_ = sourceName;
    if (source_.empty() && documentName.ends_with(".rtf")) source_ = documentName.substr(0, documentName.size() - 4);
    options_ = options;
    options_.format = OutputFormat::kRtf;
    document->setParent(this);
    QTextDocument* old = document_;
    document_ = document.release();
    view_->setDocument(document_);
    view_->setLineWrapMode(QTextEdit::NoWrap);
    delete old;
}

void PreviewPane::EnableActions(bool enabled) {
    copyAction_->setEnabled(enabled);
    printAction_->setEnabled(enabled);
}

void PreviewPane::CopyDocument() {
    if (document_ == nullptr || view_->isHidden()) return;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(rtf_));
    // The HTML that mail programs and word processors take: the highlighted block alone, each style on its
    // element, in UTF-8 whatever the source's encoding. It is made from the source, as the document was.
    try {
        mime->setData(QStringLiteral("text/html"), ClipboardHtml(source_, options_));
    } catch (const IoError& e) {
        // The source has gone since the run: the document's other flavours are still worth copying.
        NlMessageDlg(QString::fromUtf8(texts::ConversionFailedText(texts::kDialog, source_, e, {})) +
                         QStringLiteral("\rHet document is gekopieerd zonder HTML."),
                     TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, 0);
    }
    mime->setText(SourceTextOf(*document_));
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void PreviewPane::PrintDocument() {
    if (document_ == nullptr || view_->isHidden()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(DefaultPageLayout());
    const QString name = QFile::decodeName(std::filesystem::path(source_).filename().c_str());
    printer.setDocName(name);
    const PageHeader header = HeaderOf(name, source_);
    QPrintPreviewDialog dialog(&printer, window_);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Afdrukvoorbeeld - ") + name);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, &header](QPrinter* target) { PrintPages(*document_, header, *target); });
    dialog.exec();
}

}  // namespace vornikel::app
