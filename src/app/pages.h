// A document laid out on pages, for the printer and for PDF files alike, so that both look the same:
// the document's own fonts, sizes and colours; a header on every page with the file's name, its date and
// "pagina N van M"; lines longer than the page is wide wrapped onto the next row, which gets no number of
// its own (a line's number is text at its start).
#pragma once

#include <QDateTime>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

namespace vornikel::app {

struct PageHeader {
    QString fileName;
    QDateTime date;
};

// The header of the source `path`: its name as given and its last change, or now where that cannot be
// read (standard input, say).
PageHeader HeaderOf(const QString& shownName, const std::string& path);

// A4 upright with margins of 15 mm: the pages' layout until the user chooses another.
QPageLayout DefaultPageLayout();

// The date as the header shows it: "15 december 2026".
QString HeaderDate(const QDateTime& date);

// Draws `document` on `device`'s pages (in the device's page layout) and returns the number of pages, or 0
// when the device could not be painted on (a printer that failed to start, say). The document itself is
// not changed: it is laid out anew for the page.
int PrintPages(const QTextDocument& document, const PageHeader& header, QPagedPaintDevice& device);

}  // namespace vornikel::app
