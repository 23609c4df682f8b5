#include "pages.h"

#include <sys/stat.h>

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

#include <memory>

namespace vornikel::app {

namespace {

// The preview's tab stop (preview.cpp) is half an inch at 96 pixels an inch; on a page it stays half an inch.
constexpr qreal kTabStopInches = 0.5;
constexpr qreal kHeaderPoints = 9.0;

// The header's font: the family of the document's text (its first run's), at a small size.
QFont HeaderFont(const QTextDocument& document, QPaintDevice& device) {
    QFont font(document.defaultFont(), &device);
    if (const QTextBlock first = document.begin(); first.isValid()) {
        const auto run = first.begin();
        const QTextCharFormat format = run.atEnd() ? first.charFormat() : run.fragment().charFormat();
        if (const QStringList families = format.fontFamilies().toStringList(); !families.isEmpty()) {
            font.setFamilies(families);
        }
    }
    font.setPointSizeF(kHeaderPoints);
    return font;
}

}  // namespace

PageHeader HeaderOf(const QString& shownName, const std::string& path) {
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return {shownName, QDateTime::fromSecsSinceEpoch(st.st_mtime)};
    }
    return {shownName, QDateTime::currentDateTime()};
}

QPageLayout DefaultPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QString HeaderDate(const QDateTime& date) {
    return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(date.date(), QStringLiteral("d MMMM yyyy"));
}

int PrintPages(const QTextDocument& document, const PageHeader& header, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    const int dpi = device.logicalDpiY();
    // The painter starts at the printable area's top left corner.
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const qreal width = area.width();

    const QFont headerFont = HeaderFont(document, device);
    const QFontMetricsF metrics(headerFont, &device);
    const qreal headerLine = metrics.height();
    const qreal gap = headerLine * 0.8;  // between the header's rule and the text
    const qreal bodyTop = headerLine + gap;
    const qreal bodyHeight = area.height() - bodyTop;

    // Laid out anew for the page: the device's resolution, the page's width, wrapping where a line is
    // too long.
    const std::unique_ptr<QTextDocument> pages(document.clone());
    pages->documentLayout()->setPaintDevice(&device);
    pages->setDocumentMargin(0);
    QTextOption option = pages->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(kTabStopInches * device.logicalDpiX());
    pages->setDefaultTextOption(option);
    pages->setPageSize(QSizeF(width, bodyHeight));
    const int count = std::max(1, pages->pageCount());

    const QString date = HeaderDate(header.date);
    for (int page = 0; page < count; ++page) {
        if (page > 0) device.newPage();
        painter.save();
        painter.setFont(headerFont);
        painter.setPen(Qt::black);
        const QRectF line(0, 0, width, headerLine);
        const QString number = QStringLiteral("pagina %1 van %2").arg(page + 1).arg(count);
        const qreal dateWidth = metrics.horizontalAdvance(date);
        // The name takes the room left of the date in the middle, shortened in its middle if need be.
        const qreal room = std::max<qreal>(0, (width - dateWidth) / 2 - 2 * metrics.averageCharWidth());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(header.fileName, Qt::ElideMiddle, room));
        painter.drawText(QRectF((width - dateWidth) / 2, 0, dateWidth, headerLine), Qt::AlignCenter, date);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
        painter.setPen(QPen(Qt::black, std::max(1.0, dpi / 144.0)));
        painter.drawLine(QPointF(0, headerLine + gap / 3), QPointF(width, headerLine + gap / 3));

        painter.translate(0, bodyTop - page * bodyHeight);
        const QRectF body(0, page * bodyHeight, width, bodyHeight);
        painter.setClipRect(body);
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines that only touch the page's edges belong to the pages beside it; drawn here as well, hidden
        // by the clip, their text would still be found twice in a PDF.
        context.clip = body.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);  // the automatic colour, on paper
        pages->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return count;
}

}  // namespace vornikel::app
