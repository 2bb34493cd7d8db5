#include "report/exports.h"
#include "report/page_renderer.h"
#include "report/paged_paint.h"
#include "report/pdf_document.h"

#include <QSaveFile>

namespace report {
namespace {

// Our own writer: one text operator per line of glyphs where Qt's writes one per glyph, which
// makes long lists several times faster to write and their files smaller.
void writeOwnPdf(const PreparedReport& report, QIODevice& out, const ProgressFn& progress) {
    pdf::Document document(out, report.title);
    PageRenderer renderer;
    const double px = pdf::Document::kDpi / 25.4;
    const int last = report.pageCount() - 1;
    report.forEachPage(0, last, [&](int p, const PreparedPage& page) {
        if (progress && !progress(p, last + 1))
            throw Cancelled();
        renderer.render(document.newPage(page.sizeMm), page, px);
        return true;
    });
    document.finish();
}

QString cannotWrite(const QString& path, const QFileDevice& file) {
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, file.errorString());
}

} // namespace

void exportPdf(const PreparedReport& report, const QString& path, const ProgressFn& progress) {
    bool ownWriter = true;
    for (;;) {
        // A file left uncommitted is thrown away: the target stays as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError(cannotWrite(path, file));
        if (ownWriter) {
            try {
                writeOwnPdf(report, file, progress);
            } catch (const pdf::UnsupportedFont&) {
                // A font without TrueType outlines (a PostScript one): Qt's writer embeds those.
                ownWriter = false;
                continue;
            }
        } else {
            writeQtPdf(report, file, progress, QStringLiteral("запись PDF в «%1»").arg(path));
        }
        if (!file.commit())
            throw ExportError(cannotWrite(path, file));
        return;
    }
}

} // namespace report
