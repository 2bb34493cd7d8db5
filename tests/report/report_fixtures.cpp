/*
 * Builds the shared test data: a five-band list template over kDataSet, generated row sources for
 * the plain list and the schedule lists, and readers that pull text back out of exported PDF, XLSX
 * and plain files through external tools. It also holds the gtest PrintTo overloads that print
 * templates and objects as XML, and helpers that gather a prepared report's pages and export rows
 * into vectors.
 */
#include "report_fixtures.h"

#include "report/template_file.h"

#include <QDate>
#include <QFile>
#include <QProcess>

namespace fixtures {

using namespace report;

// Every other field keeps its ReportObject default, so callers set stretch, frames, fonts and
// alignment afterwards.
ReportObject text(const QString& name, const QRectF& rect, const QString& content) {
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = name;
    o.rect = rect;
    o.text = content;
    return o;
}

// The bands are pushed in report order: title, page header, column header, data and summary. The
// column captions and the data cells share the x ranges 0–100, 100–140 and 140–190, so each
// caption sits above its column, and 190 is also the width of the title and summary memos.
ReportTemplate listTemplate() {
    ReportTemplate t;
    t.title = QStringLiteral("Список");
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 10};
    ReportObject memoTitle = text(QStringLiteral("Memo_Title"), {0, 0, 190, 8},
                                  QStringLiteral("Заголовок\nвторая строка"));
    // Stretch lets the two-line title grow beyond its 8-unit band height instead of being cut.
    memoTitle.stretch = true;
    title.objects.push_back(memoTitle);
    t.bands.push_back(title);

    Band head{BandKind::PageHeader, QStringLiteral("PageHeader1"), 6};
    ReportObject pageNo = text(QStringLiteral("Memo_Head"), {100, 0, 90, 5},
                               QStringLiteral("Страница [Page] из [TotalPages]"));
    pageNo.hAlign = HAlign::Right;
    head.objects.push_back(pageNo);
    t.bands.push_back(head);

    Band columns{BandKind::ColumnHeader, QStringLiteral("ColumnHeader1"), 6};
    columns.objects.push_back(
        text(QStringLiteral("Cap1"), {0, 0, 100, 6}, QStringLiteral("Организация")));
    columns.objects.push_back(
        text(QStringLiteral("Cap2"), {100, 0, 40, 6}, QStringLiteral("Срок")));
    columns.objects.push_back(
        text(QStringLiteral("Cap3"), {140, 0, 50, 6}, QStringLiteral("Сумма")));
    for (ReportObject& o : columns.objects) {
        o.font.bold = true;
        o.frame.sides = FrameAll;
    }
    t.bands.push_back(columns);

    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 5};
    // Binding the band to kDataSet is what makes it repeat once per row given to
    // Report::setDataSet under that name.
    data.dataSet = kDataSet;
    ReportObject name =
        text(QStringLiteral("Memo_Name"), {0, 0, 100, 5}, QStringLiteral("[frxDBD_List.\"NAME\"]"));
    // Only the name cell stretches, so a long NAME can make the row taller.
    name.stretch = true;
    name.frame.sides = FrameAll;
    ReportObject date = text(QStringLiteral("Memo_Date"), {100, 0, 40, 5},
                             QStringLiteral("[frxDBD_List.\"DT_ACTION\"]"));
    date.frame.sides = FrameAll;
    ReportObject amount = text(QStringLiteral("Memo_Amount"), {140, 0, 50, 5},
                               QStringLiteral("[frxDBD_List.\"AMOUNT\"]"));
    amount.frame.sides = FrameAll;
    amount.hAlign = HAlign::Right;
    data.objects = {name, date, amount};
    t.bands.push_back(data);

    Band summary{BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 6};
    summary.objects.push_back(text(QStringLiteral("Memo_Total"), {0, 0, 190, 5},
                                   QStringLiteral("Всего строк: [Count], сумма: "
                                                  "[Sum(<frxDBD_List.\"AMOUNT\">, MasterData1)]")));
    t.bands.push_back(summary);
    return t;
}

// Values are added in the column order given to the constructor. GRP changes every ten rows: (i -
// 1) / 10 + 1 gives 1 for i = 10 and 2 for i = 11. AMOUNT is i itself, so the summary sum of n
// rows is n(n + 1) / 2.
TableRowSource rows(int count) {
    TableRowSource source({QStringLiteral("NAME"), QStringLiteral("DT_ACTION"),
                           QStringLiteral("AMOUNT"), QStringLiteral("GRP")});
    source.reserve(count);
    for (int i = 1; i <= count; ++i) {
        source.addRow({QStringLiteral("Организация %1").arg(i), QDate(2018, 3, 1).addDays(i), i,
                       QStringLiteral("Группа %1").arg((i - 1) / 10 + 1)});
    }
    return source;
}

// The number is padded to three digits, so 7 becomes 007. The closing quote also keeps one name
// from appearing inside another, which lets the tests count each organisation exactly.
QString orgName(int i) {
    return QStringLiteral("ООО «Организация %1»").arg(i, 3, 10, QLatin1Char('0'));
}

// Column 5 and 6 names depend on operations; the values are the same either way. There are four
// rows per organisation, one for each entry of kReports, with IDs counting from 1 across all of
// them.
TableRowSource scheduleRows(int organisations, bool operations) {
    TableRowSource rows(
        {QStringLiteral("ID"), QStringLiteral("CYCLING"), QStringLiteral("DT_END_ACCOUNT"),
         QStringLiteral("DT_ACTION"), QStringLiteral("DT_ACTUAL"),
         operations ? QStringLiteral("NAME") : QStringLiteral("BUH_ACCOUNT_NAME"),
         operations ? QStringLiteral("USERS_NAME") : QStringLiteral("USERS_SDAL_NAME"),
         QStringLiteral("ORGANIZATION_NAME"), QStringLiteral("PERIOD_TEXT"),
         QStringLiteral("CYCLING_TEXT"), QStringLiteral("STATUS_TEXT"),
         QStringLiteral("STATUS_MARK"), QStringLiteral("ROW_COLOR")});
    int id = 0;
    for (int o = 1; o <= organisations; ++o) {
        for (int r = 0; r < kReports.size(); ++r) {
            // s picks the status, mark and colour. For o = 1, r = 1 it is 2, which is the only
            // case that gets an actual submission date (three days before the deadline) and a user
            // name. The deadline moves one day later for each report index.
            const int s = (o + r) % 3;
            const QDate deadline(2018, 4, 20 + r);
            rows.addRow({++id, 1, QDate(2018, 3, 31), deadline,
                         s == 2 ? QVariant(deadline.addDays(-3)) : QVariant(), kReports[r],
                         s == 2 ? QStringLiteral("buh ( Иванова И. И. )") : QString(), orgName(o),
                         QStringLiteral("1 квартал 2018"), QStringLiteral("Квартал"), kStatus[s],
                         kMarks[s], kColors[s]});
        }
    }
    return rows;
}

// "-" sends the text to standard output. The call waits at most 60 seconds, and whatever was read
// by then is returned.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// unzip -p writes the member's bytes to standard output without extracting anything to disk.
QByteArray zipEntry(const QString& path, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable or missing file gives an empty array rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixtures

namespace report {

// gtest finds these overloads through argument-dependent lookup in namespace report, so a failed
// comparison shows the XML.
void PrintTo(const ReportTemplate& report, std::ostream* os) {
    *os << TemplateFile::toXml(report).toStdString();
}

// The object is wrapped in one default band of an empty template so that the template XML writer
// can print it.
void PrintTo(const ReportObject& object, std::ostream* os) {
    ReportTemplate t;
    t.bands.push_back(Band{});
    t.bands[0].objects.push_back(object);
    PrintTo(t, os);
}

} // namespace report

namespace fixtures {

QVector<report::PreparedPage> allPages(const report::PreparedReport& r) {
    QVector<report::PreparedPage> pages;
    // The callback returns true to keep the walk going over the whole range from 0 to pageCount()
    // - 1.
    r.forEachPage(0, r.pageCount() - 1, [&](int, const report::PreparedPage& page) {
        pages.push_back(page);
        return true;
    });
    return pages;
}

QVector<QVector<QVariant>> allTableRows(const report::PreparedReport& r) {
    QVector<QVector<QVariant>> rows;
    // Returning true asks forEachTableRow for the next row, so every export row is copied.
    r.forEachTableRow([&](int, const QVector<QVariant>& values) {
        rows.push_back(values);
        return true;
    });
    return rows;
}

} // namespace fixtures
