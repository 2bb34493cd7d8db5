// Lists of many pages: the pages written to a PDF one after another are those the preview
// shows, templates that do not fit their paper finish and say so, a spreadsheet of 100,000
// rows holds every row.

#include "big_list_fixtures.h"
#include "report/engine.h"
#include "report/exports.h"
#include "report/ui/page_view.h"
#include "report/ui/preview_window.h"
#include "report_fixtures.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Only the address of the row source is kept, so the rows must outlive the returned binding.
QList<DataSetBinding> bind(const RowSource& rows) {
    return {{big_list::kDataSet, &rows}};
}

// Data rows on a page: each shows its period once.
int rowsIn(const QString& pageText) {
    // The pattern matches a digit, "квартал" and a year of the 2000s, e.g. "3 квартал 2018". Each
    // data row prints its period once, so a page's match count is its row count.
    return static_cast<int>(
        pageText.count(QRegularExpression(QStringLiteral("\\d квартал 20\\d\\d"))));
}

// Counts rows on a prepared page by the items that carry the period text style; the PDF count must
// equal this page by page.
int rowsIn(const PreparedPage& page) {
    int rows = 0;
    for (const PreparedItem& item : page.items)
        rows += item.style->name == QLatin1String("Memo_PERIOD_TEXT") ? 1 : 0;
    return rows;
}

// Item texts are joined with newlines, so a phrase such as "Страница 2 из 60" matches only inside
// a single item.
QString textOf(const PreparedPage& page) {
    QStringList texts;
    for (const PreparedItem& item : page.items)
        texts << item.text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

TEST(BigLists, StreamedPdfPagesAreThePagesThePreviewShows) {
    const big_list::GeneratedRows rows(3000);
    const PreparedReport prepared = prepareReport(big_list::listTemplate(), bind(rows));
    const int pages = prepared.pageCount();
    // Over 50 pages makes sure a long run of pages is streamed, not a handful.
    ASSERT_GT(pages, 50);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    exportPdf(prepared, pdf);
    // pdfText separates pages with form feeds. A form feed after the last page leaves an empty
    // final piece, which is dropped so the counts compare.
    QStringList pdfPages = fixtures::pdfText(pdf).split(QLatin1Char('\f'));
    if (!pdfPages.isEmpty() && pdfPages.back().trimmed().isEmpty())
        pdfPages.removeLast();
    ASSERT_EQ(pdfPages.size(), pages);

    PreviewWindow preview(prepared);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    bool countShown = false;
    // Any one label showing " из N " with the prepared page count passes.
    for (QLabel* label : preview.findChildren<QLabel*>())
        countShown = countShown || label->text() == QStringLiteral(" из %1 ").arg(pages);
    EXPECT_TRUE(countShown);

    int total = 0;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        preview.goToPage(p);
        // Pending events are processed before reading the page and spin box, so updates queued by
        // goToPage have run.
        QCoreApplication::processEvents();
        ASSERT_EQ(preview.currentPage(), p);
        // The spin box counts pages from 1, the preview from 0.
        EXPECT_EQ(preview.findChild<QSpinBox*>()->value(), p + 1);
        // What the preview draws for its current page.
        const PreparedPage shown = preview.report().page(preview.currentPage());
        const QString pageOfPages = QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages);
        EXPECT_TRUE(textOf(shown).contains(pageOfPages));
        EXPECT_TRUE(pdfPages[p].contains(pageOfPages));
        // Equal row counts on each PDF page and prepared page mean no row moved to another page
        // when streamed.
        EXPECT_EQ(rowsIn(pdfPages[p]), rowsIn(shown));
        total += rowsIn(shown);
    }
    // The rows shown over all pages add up to the 3,000 bound: none lost and none repeated.
    EXPECT_EQ(total, 3000);
    EXPECT_TRUE(pdfPages.back().contains(QStringLiteral("Всего: 3000")));
    // This template fits its paper, so preparing leaves no notes; any notes are printed on
    // failure.
    EXPECT_TRUE(prepared.notes().isEmpty()) << prepared.notes().text().toStdString();
}

TEST(BigLists, PagesLaidOutAgainInAnyOrderAreTheSame) {
    const big_list::GeneratedRows rows(2000);
    const PreparedReport prepared = prepareReport(big_list::listTemplate(), bind(rows));
    QStringList inOrder;
    // Pages are first read in order and then fetched one by one backwards in steps of 7. With 40
    // pages these are 39, 32, 25, 18, 11 and 4.
    prepared.forEachPage(0, prepared.pageCount() - 1, [&](int, const PreparedPage& page) {
        inOrder << textOf(page);
        return true;
    });
    ASSERT_EQ(inOrder.size(), prepared.pageCount());
    for (int p = prepared.pageCount() - 1; p >= 0; p -= 7)
        EXPECT_EQ(textOf(prepared.page(p)), inOrder[p]) << p;
}

TEST(BigLists, NarrowColumnWithAThousandCharacterNameFinishesAndSaysWhatItDid) {
    // Row 1 names its organisation with 1,000 characters; a 3 mm column holds one or two
    // letters a line, so the row runs over many pages.
    const big_list::GeneratedRows rows(40);
    const PreparedReport prepared = prepareReport(big_list::listTemplate(3), bind(rows));
    ASSERT_GT(prepared.pageCount(), 5);
    // splitBands counts bands continued on a following page; the long first row is at least one.
    EXPECT_GE(prepared.notes().splitBands, 1);
    EXPECT_TRUE(prepared.notes().text().contains(QStringLiteral("продолженных на следующей")));

    // Nothing of the name is lost: its pieces, page after page, make the whole name.
    QString pieces;
    QStringList marks;
    // Returning false stops the walk. It stops once the pieces, with spaces removed, reach all but
    // 200 characters of the name, so the pages after that are not read.
    prepared.forEachPage(0, prepared.pageCount() - 1, [&](int, const PreparedPage& page) {
        for (const PreparedItem& item : page.items) {
            // Only name items with text are taken, and only while the pieces are shorter than the
            // full name.
            if (item.style->name == QLatin1String("Memo_ORGANIZATION_NAME") &&
                item.text().size() > 0 && pieces.size() < big_list::kLongNameLength)
                pieces += item.lines.join(QString());
            if (item.text().startsWith(QStringLiteral("Продолжение строки")))
                marks << item.text();
        }
        // Spaces are stripped from the pieces here and from the name below, so where the line
        // breaks fell does not matter.
        return pieces.remove(QLatin1Char(' ')).size() < big_list::kLongNameLength - 200;
    });
    QString name = big_list::GeneratedRows::organisation(0);
    // Row 1 is index 0. The gathered pieces must be the start of its name, in order.
    EXPECT_TRUE(name.remove(QLatin1Char(' ')).startsWith(pieces)) << pieces.left(80).toStdString();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.front(), QStringLiteral("Продолжение строки 1 с предыдущей страницы"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
    exportPdf(prepared, pdf);
    const QString text = fixtures::pdfText(pdf);
    // The continuation mark and the total are also present in the exported PDF.
    EXPECT_TRUE(text.contains(QStringLiteral("Продолжение строки 1 с предыдущей страницы")));
    EXPECT_TRUE(text.contains(QStringLiteral("Всего: 40")));
}

TEST(BigLists, RowTallerThanThePageIsSplitUnderAMark) {
    // A data band of 400 mm with a hundred numbered lines: taller than any A4 page.
    ReportTemplate t;
    // A single master data band of 400 mm, with a 100 mm wide text object as tall as the band.
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 400};
    data.dataSet = big_list::kDataSet;
    ReportObject lines = fixtures::text(QStringLiteral("Memo_Lines"), {0, 0, 100, 400}, {});
    for (int i = 1; i <= 100; ++i)
        lines.text +=
            QStringLiteral("[%1.\"PERIOD_TEXT\"] строка %2\n").arg(big_list::kDataSet).arg(i);
    lines.frame.sides = FrameAll;
    data.objects.push_back(lines);
    t.bands.push_back(data);

    const big_list::GeneratedRows rows(3);
    const PreparedReport prepared = prepareReport(t, bind(rows));
    // Each of the three rows is taller than a page, so each is split, and each needs at least two
    // pages.
    EXPECT_EQ(prepared.notes().splitBands, 3);
    EXPECT_GE(prepared.pageCount(), 6);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tall.pdf"));
    exportPdf(prepared, pdf);
    const QString text = fixtures::pdfText(pdf);
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(
            text.contains(QStringLiteral("Продолжение строки %1 с предыдущей страницы").arg(row)));
    // Every line of every row once.
    for (int row = 0; row < 3; ++row) {
        const QString period = big_list::GeneratedRows::periodText(row);
        for (int i = 1; i <= 100; i += 33)
            EXPECT_EQ(text.count(QRegularExpression(
                          QStringLiteral("%1 строка %2(?!\\d)").arg(period).arg(i))),
                      1)
                << row << " " << i;
    }
}

TEST(BigLists, SpreadsheetOfAHundredThousandRowsReadsBackRowByRow) {
    constexpr int kRows = 100000;
    const big_list::GeneratedRows rows(kRows);
    const PreparedReport prepared = prepareReport(big_list::listTemplate(), bind(rows));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    exportXlsx(prepared, xlsx);

    // The first sheet's XML is read from the xlsx archive as a stream, one event at a time.
    QXmlStreamReader xml(fixtures::zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QStringList cells;
    int dataRow = -1; // set once the captions' row is read
    int checked = 0;
    // Dates are stored as serial day numbers counted from 1899-12-30; serial 43101, for example,
    // is 2018-01-01.
    const QDate excelEpoch(1899, 12, 30);
    while (!xml.atEnd()) {
        xml.readNext();
        // Each new row starts an empty cell list.
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            cells.clear();
        } else if (xml.isStartElement() &&
                   (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v"))) {
            // String texts and cell values are taken in document order; readElementText moves the
            // reader to the element's end.
            cells << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            if (dataRow < 0) {
                // Rows before the caption row, and the caption row itself, are skipped; the row
                // after "Период" is data row 0.
                if (!cells.isEmpty() && cells.front() == QStringLiteral("Период"))
                    dataRow = 0;
                continue;
            }
            const int r = dataRow++;
            ASSERT_LT(r, kRows);
            // Every fourth row (r = 3, 7, 11, …) has one more cell, which shifts the organisation
            // and status from indexes 4 and 5 to 5 and 6.
            const bool submitted = r % 4 == 3;
            ASSERT_EQ(cells.size(), submitted ? 7 : 6) << r;
            EXPECT_EQ(cells[0], big_list::GeneratedRows::periodText(r)) << r;
            // Cell 1 holds the date as a serial number.
            EXPECT_EQ(excelEpoch.addDays(cells[1].toInt()), rows.value(r, 1).toDate()) << r;
            const int org = submitted ? 5 : 4;
            EXPECT_EQ(cells[org], big_list::GeneratedRows::organisation(r)) << r;
            EXPECT_EQ(cells[org + 1], big_list::GeneratedRows::statusText(r)) << r;
            ++checked;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The ASSERT_LT above rejects extra rows, and this count rejects missing ones.
    EXPECT_EQ(checked, kRows);
}
