/*
 * Sends a prepared report's pages to a paged Qt device, the printer or Qt's PDF writer, through
 * one PageRenderer whose caches serve all pages. paintPages sets the sheet layout and opens a
 * painter. For each page it reports progress, starts a new sheet after the first, and renders at a
 * scale chosen by keepPaper. writeQtPdf sets up a QPdfWriter and hands it every page.
 */
#include "report/exports.h"
#include "report/page_renderer.h"
#include "report/paged_paint.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace report {
namespace {

QPageLayout layoutFor(const QSizeF& size) {
    // Qt sizes are given upright with an orientation, so a wide page is transposed and marked
    // landscape; zero margins put the drawing at the sheet corner.
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Device pixels to the millimetre that fit a page onto the device's sheet.
double fitScale(const QPagedPaintDevice& device, const QSizeF& page) {
    const QRectF sheet = device.pageLayout().fullRectPixels(device.logicalDpiX());
    // The smaller ratio fits both sides: a 200 x 300 mm page on a 2000 x 2000 px sheet gives
    // min(10, 6.67) = 6.67 px/mm.
    return std::min(sheet.width() / page.width(), sheet.height() / page.height());
}

} // namespace

void paintPages(const PreparedReport& report, QPagedPaintDevice& device, int from, int to,
                const ProgressFn& progress, const QString& what, bool keepPaper) {
    if (report.isEmpty())
        return;
    if (!keepPaper)
        device.setPageLayout(layoutFor(report.pageSizeMm()));
    QPainter painter;
    if (!painter.begin(&device))
        throw ExportError(QStringLiteral("Не удалось начать %1").arg(what));
    PageRenderer renderer;
    // The pages are laid out one after another as they are drawn: none is kept once drawn.
    try {
        report.forEachPage(from, to, [&](int p, const PreparedPage& page) {
            // Progress gets pages done and the total; a false answer ends the job by throwing
            // Cancelled.
            if (progress && !progress(p - from, to - from + 1))
                throw Cancelled();
            if (p > from) {
                if (!keepPaper)
                    device.setPageLayout(layoutFor(page.sizeMm));
                device.newPage();
            }
            const double px =
                keepPaper ? fitScale(device, page.sizeMm) : device.logicalDpiX() / 25.4;
            renderer.render(painter, page, px);
            return true;
        });
    } catch (...) {
        // The painter is ended before the exception passes on, so the device does not stay
        // mid-painting.
        painter.end();
        throw;
    }
    painter.end();
}

void writeQtPdf(const PreparedReport& report, QIODevice& out, const ProgressFn& progress,
                const QString& what) {
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Сроковед"));
    writer.setTitle(report.title);
    paintPages(report, writer, 0, report.pageCount() - 1, progress, what, false);
    if (report.isEmpty()) {
        // An empty report still gives a valid document with one blank page.
        QPainter painter(&writer);
    }
}

} // namespace report
