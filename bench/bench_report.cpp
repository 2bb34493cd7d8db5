// sroko-bench-report: prints a schedule-like list of 10,000, 100,000 and 1,000,000 rows through
// a seven-column template (row colours, stretched columns, page x of y) to PDF and XLSX, and at
// 100,000 rows through the same template with a narrow organisation column. The rows are
// worked out from their number as they are read, so the memory measured is the engine's. Each
// size runs in a process of its own, so that its peak memory is its own. Prints one key=value a
// line; --rows N runs that size alone, --keep DIR leaves the files there.

#include "report/big_list_fixtures.h"
#include "report/engine.h"
#include "report/exports.h"
#include "report/page_renderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace report;

namespace {

constexpr double kNarrowMm = 12;

long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

void print(const char* key, qint64 value) {
    std::printf("%s=%lld\n", key, static_cast<long long>(value));
}

// What the preview does before it shows anything: prepare, then lay out and draw page 1.
qint64 firstPageMs(const ReportTemplate& t, const big_list::GeneratedRows& rows) {
    QElapsedTimer timer;
    timer.start();
    const PreparedReport prepared = prepareReport(t, {{big_list::kDataSet, &rows}});
    QImage image(800, 1131, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageRenderer().render(painter, prepared.page(0), 800 / prepared.pageSizeMm().width());
    return timer.elapsed();
}

void runSize(int count, const QDir& out) {
    const big_list::GeneratedRows rows(count);
    const ReportTemplate t = big_list::listTemplate();
    const double cpuStart = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const PreparedReport prepared = prepareReport(t, {{big_list::kDataSet, &rows}});
    const qint64 prepareMs = timer.elapsed();
    const double cpuPdf = cpuSeconds();
    timer.restart();
    exportPdf(prepared, out.filePath(QStringLiteral("list_%1.pdf").arg(count)));
    const qint64 pdfMs = timer.elapsed();
    const double pdfCpu = cpuSeconds() - cpuPdf;
    timer.restart();
    exportXlsx(prepared, out.filePath(QStringLiteral("list_%1.xlsx").arg(count)));
    const qint64 xlsxMs = timer.elapsed();
    const double cpu = cpuSeconds() - cpuStart;
    print("rows", count);
    print("prepare_ms", prepareMs);
    print("pdf_ms", pdfMs);
    print("prepare_pdf_ms", prepareMs + pdfMs);
    print("xlsx_ms", xlsxMs);
    print("pages", prepared.pageCount());
    // Processor time beside the wall-clock figures: on a shared machine it shows the work done.
    print("cpu_ms", static_cast<qint64>(cpu * 1000));
    print("pdf_cpu_ms", static_cast<qint64>(pdfCpu * 1000));
    if (count == 100000) {
        print("first_page_ms", firstPageMs(t, rows));
        const ReportTemplate narrow = big_list::listTemplate(kNarrowMm);
        timer.restart();
        const PreparedReport narrowPrepared = prepareReport(narrow, {{big_list::kDataSet, &rows}});
        exportPdf(narrowPrepared, out.filePath(QStringLiteral("narrow_%1.pdf").arg(count)));
        const qint64 narrowMs = timer.elapsed();
        print("narrow_pdf_ms", narrowMs);
        print("narrow_pages", narrowPrepared.pageCount());
        std::printf("narrow_over_normal=%.2f\n",
                    static_cast<double>(narrowMs) / std::max<qint64>(1, prepareMs + pdfMs));
    }
    print("peak_rss_mb", peakRssMb());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir tmp;
    const qsizetype keepArg = args.indexOf(QStringLiteral("--keep"));
    const QString outPath =
        keepArg > 0 && keepArg + 1 < args.size() ? args[keepArg + 1] : tmp.path();
    const qsizetype rowsArg = args.indexOf(QStringLiteral("--rows"));
    if (rowsArg > 0 && rowsArg + 1 < args.size()) {
        runSize(std::max(1, args[rowsArg + 1].toInt()), QDir(outPath));
        return 0;
    }
    for (int count : {10000, 100000, 1000000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--rows"), QString::number(count),
                                                QStringLiteral("--keep"), outPath});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d rows failed\n", count);
            return 1;
        }
        // The files of a size are not needed once measured; a million rows make a big PDF.
        if (keepArg < 0)
            for (const QString& name : QDir(outPath).entryList(QDir::Files))
                QFile::remove(QDir(outPath).filePath(name));
    }
    return 0;
}
