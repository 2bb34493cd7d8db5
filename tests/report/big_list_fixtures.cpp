/*
 * Builds a schedule-list report template and a row source that computes each cell from its row
 * number instead of storing rows. listTemplate lays out a page header, column captions, one
 * master-data row of memo objects naming fields of kDataSet, and a summary with the row count.
 * GeneratedRows answers those fields by index in the order of kFields, which fieldNames reports.
 * ROW_COLOR is a field with no column of its own: the data cells name it as their fill field.
 */
#include "big_list_fixtures.h"

#include <QDate>

using namespace report;

namespace big_list {
namespace {

// Each caption and data cell is 8 pt text, framed on all sides with a 0.1 mm line and centred
// vertically.
ReportObject cell(const QRectF& rect, const QString& text, bool bold = false) {
    ReportObject o;
    o.rect = rect;
    o.text = text;
    o.font.sizePt = 8;
    o.font.bold = bold;
    o.frame.sides = FrameAll;
    o.frame.widthMm = 0.1;
    o.vAlign = VAlign::Center;
    return o;
}

// The position here is the field index handled by value's switch: PERIOD_TEXT is 0, ROW_COLOR is
// 7.
const char* const kFields[] = {"PERIOD_TEXT",  "DT_ACTION",        "DT_ACTUAL",
                               "CYCLING_TEXT", "BUH_ACCOUNT_NAME", "ORGANIZATION_NAME",
                               "STATUS_TEXT",  "ROW_COLOR"};

} // namespace

ReportTemplate listTemplate(double narrowMm) {
    ReportTemplate t;
    t.title = QStringLiteral("Список бухгалтерских отчётов");
    Band head{BandKind::PageHeader, QStringLiteral("PageHeader1"), 6};
    // Spans the full 190 mm with no frame, right-aligned.
    ReportObject page = cell({0, 0, 190, 5}, QStringLiteral("Страница [Page] из [TotalPages]"));
    page.name = QStringLiteral("Memo_Page");
    page.frame.sides = FrameNone;
    page.hAlign = HAlign::Right;
    head.objects.push_back(page);
    t.bands.push_back(head);

    // With the default 44 mm the seven widths add up to 22+20+20+22+40+44+22 = 190 mm, the width
    // of the page header and the total.
    const double orgWidth = narrowMm > 0 ? narrowMm : 44;
    const struct {
        double w;
        const char* caption;
        const char* field;
    } columns[] = {
        {22, "Период", "PERIOD_TEXT"},     {20, "Срок", "DT_ACTION"},
        {20, "Сдан", "DT_ACTUAL"},         {22, "Периодичность", "CYCLING_TEXT"},
        {40, "Отчёт", "BUH_ACCOUNT_NAME"}, {orgWidth, "Организация", "ORGANIZATION_NAME"},
        {22, "Статус", "STATUS_TEXT"}};
    Band caps{BandKind::ColumnHeader, QStringLiteral("ColumnHeader1"), 8};
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 5};
    data.dataSet = kDataSet;
    double x = 0;
    // x advances by each width, so columns sit edge to edge from 0; a caption is 8 mm high and
    // bold, a data cell 5 mm.
    for (const auto& c : columns) {
        caps.objects.push_back(cell({x, 0, c.w, 8}, QString::fromUtf8(c.caption), true));
        // For PERIOD_TEXT this gives [frxDBD_BuhAcc."PERIOD_TEXT"].
        ReportObject o =
            cell({x, 0, c.w, 5},
                 QStringLiteral("[%1.\"%2\"]").arg(kDataSet, QString::fromLatin1(c.field)));
        o.name = QStringLiteral("Memo_") + QString::fromLatin1(c.field);
        // Every data cell stretches with its text and names ROW_COLOR as its fill field.
        o.stretch = true;
        o.fillField = QStringLiteral("ROW_COLOR");
        data.objects.push_back(o);
        x += c.w;
    }
    t.bands.push_back(caps);
    t.bands.push_back(data);
    Band summary{BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 6};
    // The summary's [Count] is the number of data rows printed.
    ReportObject total = cell({0, 0, 190, 5}, QStringLiteral("Всего: [Count]"));
    total.name = QStringLiteral("Memo_Total");
    summary.objects.push_back(total);
    t.bands.push_back(summary);
    return t;
}

QStringList GeneratedRows::fieldNames() const {
    QStringList names;
    for (const char* f : kFields)
        names << QString::fromLatin1(f);
    return names;
}

// Quarter is row % 4 + 1 and the year 2018 + (row / 1000) % 10: row 2500 gives quarter 1 of 2020;
// years repeat every 10000 rows.
QString GeneratedRows::periodText(int row) {
    return QStringLiteral("%1 квартал %2").arg(row % 4 + 1).arg(2018 + row / 1000 % 10);
}

QString GeneratedRows::organisation(int row) {
    // Tested before the every-20th case, since 10000 is a multiple of 20; row 0 matches both and
    // gets the long name.
    if (row % kLongNameEvery == 0) {
        // A name pasted from a register, one long word after another.
        QString name = QStringLiteral("Общество с ограниченной ответственностью ");
        // Phrases are appended until the name reaches at least kLongNameLength, then cut to
        // exactly that length, so the last word may be broken.
        while (name.size() < kLongNameLength)
            name += QStringLiteral("«Научно-производственное объединение %1» ").arg(row);
        return name.left(kLongNameLength);
    }
    // Organisation numbers are row % 300, so the same names recur every 300 rows.
    if (row % 20 == 0)
        return QStringLiteral("Общество с ограниченной ответственностью «Организация %1»")
            .arg(row % 300);
    return QStringLiteral("ООО «Организация %1»").arg(row % 300);
}

QString GeneratedRows::statusText(int row) {
    static const char* const statuses[] = {"В плане", "Предупреждение", "Не сдан", "Сдан вовремя"};
    // Status follows row % 4, the same index that picks the row colour and decides whether
    // DT_ACTUAL has a date.
    return QString::fromUtf8(statuses[row % 4]);
}

QVariant GeneratedRows::value(int row, int field) const {
    // A row outside 0..count-1, like an unknown field, gives an invalid QVariant.
    if (row < 0 || row >= m_count)
        return {};
    // Deadlines walk through 365 days from 2018-01-20: row 3 has 2018-01-23.
    const QDate deadline = QDate(2018, 1, 20).addDays(row % 365);
    switch (field) {
    case 0:
        return periodText(row);
    case 1:
        return deadline;
    case 2:
        // Only rows with row % 4 == 3 have a DT_ACTUAL, two days before the deadline: row 3 gets
        // 2018-01-21; the rest are null.
        return row % 4 == 3 ? QVariant(deadline.addDays(-2)) : QVariant();
    case 3:
        return QStringLiteral("Ежеквартально");
    case 4:
        // Forty different report names, by row % 40.
        return QStringLiteral("Налоговая декларация %1").arg(row % 40);
    case 5:
        return organisation(row);
    case 6:
        return statusText(row);
    case 7: {
        static const char* const colors[] = {"#ffffff", "#ffff99", "#ff9999", "#99ff99"};
        return QString::fromLatin1(colors[row % 4]);
    }
    default:
        return {};
    }
}

} // namespace big_list
