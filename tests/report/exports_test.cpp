/*
 * Exports one prepared list report to PDF, to a printer, to XLSX, to plain text and to HTML, and
 * checks each output by reading it back. PDF output is read through poppler's pdftotext, pdffonts
 * and pdfinfo. XLSX output is read by pulling XML entries out of the zip and matching them with
 * regular expressions. The Exports fixture prepares a 120-row report for every test and gives each
 * test its own temporary folder through path(). The XlsxLayout tests call the xlsx_layout helpers
 * directly on hand-built ExportTable values. The last tests check that unwritable targets and
 * cancelled exports throw and leave any existing file untouched.
 */
#include "report/engine.h"
#include "report/exports.h"
#include "report/xlsx_layout.h"
#include "report_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Each test gets a fresh fixture, so m_dir is a new temporary folder, and it is removed with its
// files when the test ends.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests below read record i as "Организация i", a deadline of 1 March 2018 plus i
        // days, and an amount of i.
        m_source = fixtures::rows(120);
        ReportTemplate t = fixtures::listTemplate();
        // The runs of spaces in this title reach the XLSX header sheet verbatim, but pdftotext
        // pads and splits them, so the PDF checks compare squeezed text.
        t.setVariable(QStringLiteral("Memo_Title"),
                      QStringLiteral("C :  01 - Январь 2018       По :  03 - Март 2018"));
        m_report = prepareReport(t, {{fixtures::kDataSet, &m_source}});
        // At least three pages are needed because the printer test asks for pages 2 to 3. An
        // ASSERT failing in SetUp keeps the test body from running.
        ASSERT_GT(m_report.pageCount(), 2);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // The fixture owns the source, so the pointer handed to prepareReport stays valid for the
    // whole test.
    TableRowSource m_source;
    PreparedReport m_report;
};

// pdftotext -layout splits a long text into columns; compare without the runs of blanks.
QString squeeze(const QString& s) {
    // Only spaces and tabs collapse. Newlines and form feeds stay, so callers can still split the
    // text into pages on '\f'.
    QString out = s;
    out.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return out;
}

} // namespace

TEST_F(Exports, PdfHoldsEveryRowAndTheVariableTexts) {
    const QString file = path(QStringLiteral("list.pdf"));
    exportPdf(m_report, file);
    const QString text = squeeze(fixtures::pdfText(file));
    // pdftotext ends every page with a form feed, and SkipEmptyParts drops the empty piece after
    // the last one, so the piece count equals the page count.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    EXPECT_EQ(pages.size(), m_report.pageCount());
    EXPECT_TRUE(text.contains(QStringLiteral("C : 01 - Январь 2018 По : 03 - Март 2018")));
    EXPECT_TRUE(text.contains(QStringLiteral("вторая строка")));
    // Each record prints as name, deadline and amount on one line; for i = 1 that is "Организация
    // 1 02.03.2018 1".
    for (int i = 1; i <= 120; ++i) {
        const QString row = QStringLiteral("Организация %1 %2 %3")
                                .arg(i)
                                .arg(QDate(2018, 3, 1).addDays(i).toString("dd.MM.yyyy"))
                                .arg(i);
        EXPECT_TRUE(text.contains(row)) << row.toStdString();
    }
    // Every page repeats the "Страница N из M" footer and the column captions.
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(
            QStringLiteral("Страница %1 из %2").arg(p + 1).arg(m_report.pageCount())));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Организация Срок Сумма")));
    }
    // 7260 is the sum of the amounts 1 to 120, that is 120 × 121 / 2.
    EXPECT_TRUE(text.contains(QStringLiteral("Всего строк: 120, сумма: 7260")));
}

TEST_F(Exports, PdfEmbedsItsFonts) {
    const QString file = path(QStringLiteral("fonts.pdf"));
    exportPdf(m_report, file);
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    // pdffonts prints a caption line and a dashed rule before one line per font, so the first two
    // lines are skipped. Each font must be a Liberation face, and a yes/no column must read "yes".
    for (const QString& line : lines.mid(2)) {
        EXPECT_TRUE(line.contains(QStringLiteral("Liberation"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
    }
}

TEST_F(Exports, PrinterGetsTheSamePagesAndItsPageRange) {
    const QString file = path(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // PageRange with setFromTo(2, 3) limits the output to the report's second and third pages, so
    // the PDF has two pages whose footers still number from the full report.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printReport(m_report, printer);
    const QString text = squeeze(fixtures::pdfText(file));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Страница 2 из")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Страница 3 из")));
}

// The rows of a sheet by their number, each row's XML.
QMap<int, QString> sheetRows(const QString& sheet) {
    // The non-greedy (.*?) with DotMatchesEverything lets a row span lines yet stop at its own
    // </row>. The QMap keeps rows sorted by their r number, and a repeated r would overwrite the
    // earlier row.
    const QRegularExpression rowRe(QStringLiteral("<row r=\"(\\d+)\"[^>]*>(.*?)</row>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    QMap<int, QString> rows;
    for (auto it = rowRe.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        rows.insert(m.captured(1).toInt(), m.captured(2));
    }
    return rows;
}

// The number format of each cell style index (the cellXfs of styles.xml, in order).
QStringList styleFormats(const QString& styles) {
    // Ids 0 and 14 are built-in OOXML formats that styles.xml need not declare. Each declared
    // numFmt is added over them.
    QMap<int, QString> formats{{0, QStringLiteral("General")}, {14, QStringLiteral("mm-dd-yy")}};
    const QRegularExpression numFmt(
        QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\""));
    for (auto it = numFmt.globalMatch(styles); it.hasNext();) {
        const auto m = it.next();
        formats.insert(m.captured(1).toInt(), m.captured(2));
    }
    // Only the <xf> elements inside cellXfs are read, so those of cellStyleXfs do not shift
    // positions. Position n of the result is the format of cells with s="n".
    const int from = static_cast<int>(styles.indexOf(QStringLiteral("<cellXfs")));
    const int to = static_cast<int>(styles.indexOf(QStringLiteral("</cellXfs>")));
    const QRegularExpression xf(QStringLiteral("<xf numFmtId=\"(\\d+)\""));
    QStringList result;
    for (auto it = xf.globalMatch(styles.mid(from, to - from)); it.hasNext();)
        result << formats.value(it.next().captured(1).toInt());
    return result;
}

TEST_F(Exports, XlsxHasOneHeaderRowAndOneRowPerRecordWithRealDatesAndTheFilterTextsApart) {
    const QString file = path(QStringLiteral("list.xlsx"));
    exportXlsx(m_report, file);
    const QString sheet =
        QString::fromUtf8(fixtures::zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    ASSERT_FALSE(sheet.isEmpty());
    const QMap<int, QString> rows = sheetRows(sheet);
    // The captions in row 1, the records in rows 2 to 121, nothing else.
    ASSERT_EQ(rows.size(), 121) << sheet.left(1500).toStdString();
    EXPECT_EQ(rows.firstKey(), 1);
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Организация</t>")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Срок")));
    // The filter texts from the report title must stay off the data sheet.
    EXPECT_FALSE(sheet.contains(QStringLiteral("Январь 2018")));
    // The header row stays in view and filters the table.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\"")))
        << sheet.left(1200).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("state=\"frozen\"")));
    // The filter covers the header and all 120 records (rows 1 to 121), starting at column A.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<autoFilter ref=\"A1:[A-Z]121\"/>"))
                    .match(sheet)
                    .hasMatch());
    const QString styles =
        QString::fromUtf8(fixtures::zipEntry(file, QStringLiteral("xl/styles.xml")));
    const QStringList formats = styleFormats(styles);
    for (int i = 1; i <= 120; ++i) {
        const QString row = rows.value(1 + i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(row.contains(QStringLiteral("<t>Организация %1</t>").arg(i)));
        // The deadline as a date serial with the day format, the amount as a number.
        const int serial =
            static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(2018, 3, 1).addDays(i)));
        // Excel date serials count days from 30 December 1899. For i = 1 the deadline, 2 March
        // 2018, is serial 43161, and the B cell must hold exactly that with some style s.
        const auto date =
            QRegularExpression(
                QStringLiteral("<c r=\"B%1\" s=\"(\\d+)\"><v>%2</v></c>").arg(1 + i).arg(serial))
                .match(row);
        ASSERT_TRUE(date.hasMatch()) << row.toStdString();
        // The cell's s attribute is an index into the list built by styleFormats.
        EXPECT_EQ(formats.value(date.captured(1).toInt()), QStringLiteral("dd.mm.yyyy"));
        // The amount cell has no style attribute and holds the plain number i.
        EXPECT_TRUE(row.contains(QStringLiteral("<c r=\"C%1\"><v>%2</v></c>").arg(1 + i).arg(i)))
            << row.toStdString();
    }
    // The date column is wide enough for dd.mm.yyyy (10 characters and the cell's padding).
    const auto column =
        QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\" width=\"([\\d.]+)\""))
            .match(sheet);
    ASSERT_TRUE(column.hasMatch()) << sheet.left(1200).toStdString();
    EXPECT_GE(column.captured(1).toDouble(), 11.0);

    // The header's texts on a sheet of their own, in the order they print.
    const QString header =
        QString::fromUtf8(fixtures::zipEntry(file, QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_TRUE(header.contains(QStringLiteral("C :  01 - Январь 2018"))) << header.toStdString();
    const QString book =
        QString::fromUtf8(fixtures::zipEntry(file, QStringLiteral("xl/workbook.xml")));
    // The header sheet appears in workbook.xml under the name "Параметры".
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Параметры\"")));
}

TEST(XlsxLayout, LabelsAndValuesOfOneLineStandSideBySideAndCountsAreNumbers) {
    ExportTable table;
    // As a list's header prints: a title, then labels at the left with values to their right.
    table.headerItems = {{34, 10.1, QStringLiteral("Любая бухгалтерская отчётность")},
                         {0, 0, QStringLiteral("Список бухгалтерских отчётов")},
                         {0, 10, QStringLiteral("Отчётность :")},
                         {161, 31, QStringLiteral("12")},
                         {100, 31.4, QStringLiteral("Просроченные, не сданные :")},
                         {161, 35.2, QStringLiteral("---")}};
    // Items whose second numbers are close share a line, ordered by the first number. The pair 10
    // and 10.1 gives "Отчётность :" (0) before its value (34). The pair 31.4 and 31 gives the
    // label at 100 before "12" at 161. The item at 35.2 starts a line of its own.
    const QVector<QStringList> lines = xlsx_layout::headerLines(table);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringList{QStringLiteral("Список бухгалтерских отчётов")});
    EXPECT_EQ(lines[1], (QStringList{QStringLiteral("Отчётность :"),
                                     QStringLiteral("Любая бухгалтерская отчётность")}));
    EXPECT_EQ(lines[2],
              (QStringList{QStringLiteral("Просроченные, не сданные :"), QStringLiteral("12")}));
    EXPECT_EQ(lines[3], QStringList{QStringLiteral("---")});
    // countIn yields a number only for plain counts such as "12" and "0". It yields nothing for
    // "---", for a leading zero and for a ten-digit identifier.
    EXPECT_EQ(xlsx_layout::countIn(QStringLiteral("12")), 12.0);
    EXPECT_EQ(xlsx_layout::countIn(QStringLiteral("0")), 0.0);
    EXPECT_FALSE(xlsx_layout::countIn(QStringLiteral("---")));
    EXPECT_FALSE(xlsx_layout::countIn(QStringLiteral("007")));
    EXPECT_FALSE(xlsx_layout::countIn(QStringLiteral("7707083893"))); // a taxpayer number
}

TEST(XlsxLayout, ColumnsAreWideEnoughForTheirDatesAndCaptionWords) {
    ExportTable table;
    table.columns = {{0, 18, QStringLiteral("Срок сдачи")},
                     {18, 18, QStringLiteral("Записано")},
                     {36, 8, QStringLiteral("Организация")}};
    // The widths start from the captions, then each row of values passed to widen may enlarge
    // them, and fitted gives one final width per column.
    QVector<double> widths = xlsx_layout::captionWidths(table, 2.0);
    xlsx_layout::widen(widths, {QDate(2026, 12, 13), QDateTime(QDate(2026, 12, 13), QTime(10, 5)),
                                QStringLiteral("ООО")});
    xlsx_layout::widen(widths, {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QVariant(), QVariant()});
    widths = xlsx_layout::fitted(widths);
    ASSERT_EQ(widths.size(), 3);
    // "Организация" is 11 letters, so its column needs at least 12.
    EXPECT_GE(widths[0], 11.0); // dd.mm.yyyy
    EXPECT_GE(widths[1], 17.0); // dd.mm.yyyy hh:mm
    EXPECT_GE(widths[2], 12.0); // "Организация" whole
    // Only an exact midnight counts as a whole day; one minute past does not.
    EXPECT_TRUE(xlsx_layout::isWholeDay(QDateTime(QDate(2026, 1, 1), QTime(0, 0))));
    EXPECT_FALSE(xlsx_layout::isWholeDay(QDateTime(QDate(2026, 1, 1), QTime(0, 1))));
}

TEST_F(Exports, TextAndHtmlHoldEveryRow) {
    const QString txt = path(QStringLiteral("list.txt"));
    const QString htm = path(QStringLiteral("list.html"));
    exportText(m_report, txt);
    exportHtml(m_report, htm);
    const QString text = QString::fromUtf8(fixtures::readFile(txt));
    const QString html = QString::fromUtf8(fixtures::readFile(htm));
    // Form feeds separate the pages of the text export, so N pages hold N - 1 of them.
    EXPECT_EQ(text.count(QLatin1Char('\f')), m_report.pageCount() - 1);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // The HTML holds one page div for each page of the report.
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"page\"")), m_report.pageCount());
    for (int i = 1; i <= 120; ++i) {
        const QString date = QDate(2018, 3, 1).addDays(i).toString("dd.MM.yyyy");
        // %1 is used twice because each record's amount equals its number.
        EXPECT_TRUE(
            squeeze(text).contains(QStringLiteral("Организация %1 %2 %1").arg(i).arg(date)));
        EXPECT_TRUE(html.contains(QStringLiteral(">Организация %1</div>").arg(i)));
        EXPECT_TRUE(html.contains(QStringLiteral(">%1</div>").arg(date)));
    }
    // Columns line up: the deadline column starts at the same place on every row.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // This records the character offset of the first date on each line. A single distinct offset
    // means the deadline column lines up on every row.
    QSet<qsizetype> dateColumns;
    for (const QString& line : lines) {
        const auto m = QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.2018")).match(line);
        if (m.hasMatch())
            dateColumns.insert(m.capturedStart());
    }
    EXPECT_EQ(dateColumns.size(), 1);
}

TEST_F(Exports, HtmlEscapesTexts) {
    // rows(0) gives the fixture's columns with no records, so the added row is the only one.
    TableRowSource source = fixtures::rows(0);
    source.addRow({QStringLiteral("<b>ООО & «Ко»</b>"), QDate(2018, 1, 1), 1, QString()});
    const PreparedReport r =
        prepareReport(fixtures::listTemplate(), {{fixtures::kDataSet, &source}});
    const QString htm = path(QStringLiteral("escaped.html"));
    exportHtml(r, htm);
    const QString html = QString::fromUtf8(fixtures::readFile(htm));
    // <, > and & become entities, while the guillemets stay as they are.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;ООО &amp; «Ко»&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>ООО")));
}

TEST_F(Exports, UnwritableTargetsFailAndLeaveNothingBehind) {
    // None of these folders exist, so every exporter must fail on this path.
    const QString missing = path(QStringLiteral("no/such/dir/out"));
    using Fn = void (*)(const PreparedReport&, const QString&, const ProgressFn&);
    // All four exporters share one signature, so one table can drive them.
    const struct {
        const char* what;
        Fn fn;
    } exports[] = {
        {"pdf", exportPdf}, {"xlsx", exportXlsx}, {"txt", exportText}, {"html", exportHtml}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        try {
            e.fn(m_report, missing, {});
            // This is reached only when the export returned without throwing.
            ADD_FAILURE() << "written";
        } catch (const ExportError& error) {
            // The error message must name the target path.
            EXPECT_TRUE(error.message().contains(missing)) << error.message().toStdString();
        }
    }
    // A target in a read-only folder stays as it was.
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString existing = locked + QStringLiteral("/old.xlsx");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // With owner read and execute only, the folder can be listed, but no file in it can be created
    // or replaced.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(locked).isWritable()) { // running as root ignores permissions
        for (const auto& e : exports) {
            SCOPED_TRACE(e.what);
            EXPECT_THROW(e.fn(m_report, existing, {}), ExportError);
            // After each failed export the old file must still hold exactly "old".
            EXPECT_EQ(fixtures::readFile(existing), QByteArray("old"));
        }
    }
    // Write permission is restored so that QTemporaryDir can delete the folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Exports, CancelledExportKeepsTheOldFile) {
    const QString file = path(QStringLiteral("keep.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // A progress callback that returns false asks the export to stop; this one refuses at its
    // first call.
    const ProgressFn cancelAtOnce = [](int, int) { return false; };
    EXPECT_THROW(exportPdf(m_report, file, cancelAtOnce), Cancelled);
    EXPECT_THROW(exportXlsx(m_report, file, cancelAtOnce), Cancelled);
    EXPECT_THROW(exportText(m_report, file, cancelAtOnce), Cancelled);
    EXPECT_THROW(exportHtml(m_report, file, cancelAtOnce), Cancelled);
    EXPECT_EQ(fixtures::readFile(file), QByteArray("old"));
    // Hidden files are listed too, so a temporary file left by any of the four exports would make
    // the count exceed one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(Exports, PrinterKeepsThePaperChosenAndFitsThePageOnIt) {
    const QString file = path(QStringLiteral("a5.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printReport(m_report, printer);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(60000));
    // A5 is 148 × 210 mm, which is 419.53 × 595.28 pt, so the pattern below accepts a width of 419
    // or 420 with any decimals.
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // A5 is 420 x 595 points.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Page size:\\s+4(19|20)(\\.\\d+)? x 595"))
                    .match(out)
                    .hasMatch())
        << out.toStdString();
    const QString text = squeeze(fixtures::pdfText(file));
    // The last record and the page footer must still be on the smaller paper.
    EXPECT_TRUE(text.contains(QStringLiteral("Организация 120")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из")));
}
