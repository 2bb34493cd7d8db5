/*
 * Pure helpers for laying out a list in a spreadsheet. headerLines groups header texts into
 * printed lines by their vertical position, and countIn picks the header texts to be written as
 * numbers. For column widths in characters, captionWidths, widen and fitted are called in that
 * order: first from the captions, then across every streamed row, then clamped once. shownLength
 * measures dates as the export's date formats display them.
 */
#include "report/xlsx_layout.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report::xlsx_layout {

namespace {

// Texts whose tops are this close print on one line of the header.
constexpr double kSameLineMm = 1.5;
// A column never grows beyond this for long texts; the cell wraps instead.
constexpr double kWidestColumn = 60;
// The lower bound fitted applies to every column.
constexpr double kNarrowestColumn = 4;
// Room for the cell's padding beside the characters.
constexpr double kPadding = 1.5;

// Text is measured by its longest line: "abc\nlonger" counts 6.
double shownLength(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QDate:
        return 10; // dd.mm.yyyy
    case QMetaType::QDateTime:
        return isWholeDay(value) ? 10 : 16; // dd.mm.yyyy hh:mm
    default:
        break;
    }
    double longest = 0;
    for (const QString& line : value.toString().split(QLatin1Char('\n')))
        longest = std::max(longest, static_cast<double>(line.size()));
    return longest;
}

// Words are split at runs of whitespace: "Due date" gives 4.
double longestWord(const QString& text) {
    double longest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+"))))
        longest = std::max(longest, static_cast<double>(word.size()));
    return longest;
}

} // namespace

// A line gathers items whose tops lie within kSameLineMm of the line's first item, not of the
// previous one. Tops 10.0, 11.2 and 12.0 give two lines, since 12.0 − 10.0 is not below 1.5. The
// stable sorts keep the input order for equal positions.
QVector<QStringList> headerLines(const ExportTable& table) {
    QVector<ExportTable::HeaderText> items = table.headerItems;
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.yMm < b.yMm; });
    QVector<QStringList> lines;
    int first = 0;
    while (first < items.size()) {
        int end = first + 1;
        while (end < items.size() && items[end].yMm - items[first].yMm < kSameLineMm)
            ++end;
        std::stable_sort(items.begin() + first, items.begin() + end,
                         [](const auto& a, const auto& b) { return a.xMm < b.xMm; });
        QStringList line;
        for (int i = first; i < end; ++i)
            line << items[i].text;
        lines << line;
        first = end;
    }
    return lines;
}

std::optional<double> countIn(const QString& text) {
    // Up to nine digits and no leading zero, so the value stays exact as a double: "12" gives 12,
    // while "007", "1234567890" and "-5" stay text.
    static const QRegularExpression count(QStringLiteral("^(0|[1-9]\\d{0,8})$"));
    if (!count.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

bool isWholeDay(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return true;
    return value.typeId() == QMetaType::QDateTime && value.toDateTime().time() == QTime(0, 0);
}

void widen(QVector<double>& widths, const QVector<QVariant>& row) {
    for (int c = 0; c < row.size() && c < widths.size(); ++c)
        widths[c] = std::max(widths[c], shownLength(row[c]) + kPadding);
}

// Rounds up, then bounds the width: 3.2 gives 4, 12.1 gives 13 and 75 gives 60.
QVector<double> fitted(QVector<double> widths) {
    for (double& width : widths)
        width = std::clamp(std::ceil(width), kNarrowestColumn, kWidestColumn);
    return widths;
}

// Whichever is wider: the template width converted to characters, or the caption's longest word
// plus padding. At 2 mm per character, a 30 mm column starts at 15.
QVector<double> captionWidths(const ExportTable& table, double mmPerChar) {
    QVector<double> widths;
    for (const auto& column : table.columns)
        widths << std::max(column.widthMm / mmPerChar, longestWord(column.caption) + kPadding);
    return widths;
}

} // namespace report::xlsx_layout
