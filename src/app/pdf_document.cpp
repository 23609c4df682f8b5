#include "pdf_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "command_line.h"
#include "preview.h"
#include "rtf_reader.h"

namespace vornikel::app {

namespace {

// Qt promises fonts and text layout off the main thread only where the platform says so; with -j the
// drawing takes turns, while reading and highlighting the sources still run side by side.
std::mutex drawing;

}  // namespace

std::string PdfOf(std::string_view rtf, const PageHeader& header) {
    const std::unique_ptr<QTextDocument> document = MakePreviewDocument(rtf::Read(rtf));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(DefaultPageLayout());
        writer.setTitle(header.fileName);
        writer.setCreator(QStringLiteral("Vornikel"));
        PrintPages(*document, header, writer);
    }
    return bytes.toStdString();
}

bool ConvertToPdf(TParserEngine& engine, const TParserEngine::Source& source,
                  const TParserEngine::Destination& destination) {
    const std::optional<std::string> text = ReadSourceIfText(source);
    if (!text) return false;
    const std::string rtf = engine.ConvertText(*text);
    // The header names the source as it was given; standard input by the name it goes by in messages.
    const PageHeader header =
        HeaderOf(QFile::decodeName(source.name.c_str()), source.fd >= 0 ? std::string() : source.name);
    std::string pdf;
    {
        const std::lock_guard<std::mutex> turn(drawing);
        pdf = PdfOf(rtf, header);
    }
    WriteDocumentBytes(destination, pdf);
    return true;
}

bool AsksForPdf(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--pdf") return true;
    }
    return false;
}

int RunPdfCommand(int argc, char** argv) {
    // Drawn offscreen whatever the desktop: a PDF needs fonts, not a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The toolkit's notes (a missing runtime folder, say) are not the command's to say; its fatal errors are.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) std::fprintf(stderr, "vornikel: %s\n", text.toLocal8Bit().constData());
    });
    // The toolkit gets no arguments of the command line: they are all ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    return cli::RunCommandLine(argc, argv, cli::Program::kPdf, ConvertToPdf);
}

}  // namespace vornikel::app
