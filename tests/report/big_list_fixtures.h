#pragma once

#include "report/report_template.h"
#include "report/row_source.h"

#include <QString>

// A schedule list of any size as the report benchmark and the tests of big lists print it.
namespace big_list {

inline const QString kDataSet = QStringLiteral("frxDBD_BuhAcc");
inline constexpr int kLongNameEvery = 10000; // every so many rows the organisation's name is
inline constexpr int kLongNameLength = 1000; // this long

// Seven framed columns (period, deadline, submitted, periodicity, report, organisation,
// status) coloured by ROW_COLOR, each stretching with its text, "Страница [Page] из
// [TotalPages]" above them and the row count below. `narrowMm` > 0 makes the organisation's
// column that narrow (a few characters), so that its names wrap into many lines.
report::ReportTemplate listTemplate(double narrowMm = 0);

// Rows worked out from their number when read, so that a million of them take no memory and
// the memory a benchmark measures is the engine's. Every 20th organisation has a long name
// that wraps; the first row and every kLongNameEvery-th after it a name of kLongNameLength
// characters.
class GeneratedRows : public report::RowSource {
public:
    explicit GeneratedRows(int count) : m_count(count) {}
    QStringList fieldNames() const override;
    int rowCount() const override { return m_count; }
    QVariant value(int row, int field) const override;

    static QString periodText(int row);
    static QString organisation(int row);
    static QString statusText(int row);

private:
    int m_count = 0;
};

} // namespace big_list
