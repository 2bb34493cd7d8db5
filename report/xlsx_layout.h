#pragma once

#include "report/prepared_report.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// How a list is laid out in a spreadsheet: the header texts as lines of cells (a label and its
// value side by side), the width each column needs to show what it holds, and which texts are
// counts that a spreadsheet should take as numbers.
namespace report::xlsx_layout {

// The header texts grouped into lines by where they print (top to bottom), each line's texts
// from left to right.
QVector<QStringList> headerLines(const ExportTable& table);

// The whole number a header text shows ("12"), if it is one; "---" or "007" are texts.
std::optional<double> countIn(const QString& text);

// Whether a value is a day without a time of day (a date, or a date and time at midnight).
bool isWholeDay(const QVariant& value);

// The width of each column in characters, built up as the rows stream past: enough for its
// caption's longest word (never less than the template gives), widened by each row's values as
// the sheet shows them (dates as dd.mm.yyyy), then fitted between a narrowest and widest width.
QVector<double> captionWidths(const ExportTable& table, double mmPerChar);
void widen(QVector<double>& widths, const QVector<QVariant>& row);
QVector<double> fitted(QVector<double> widths);

} // namespace report::xlsx_layout
