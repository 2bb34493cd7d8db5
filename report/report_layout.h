#pragma once

// What preparing a report keeps: the template, the rows, and where each page starts. Used by
// the engine's own files only.

#include "report/engine.h"
#include "report/prepared_report.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <deque>
#include <memory>

namespace report {

class RowSource;

// Running count and sums over a group or the whole report.
struct Accumulator {
    int count = 0;
    QVector<double> sums;
    void reset(int size) {
        count = 0;
        sums.fill(0.0, size);
    }
};

// The state the layout is in where a step begins (the start, a data row, the end of the rows,
// the summary): everything the rest of the layout depends on. A page is laid out again by
// resuming from the last step that began before it.
struct FlowState {
    enum Step : quint8 { Start, Row, AfterRows, Summary };
    Step step = Start;
    bool inData = false;
    bool hasFooter = false;
    int row = 0;      // the data row of a Row step
    int pageNo = 0;   // pages begun so far (the current page's number)
    int dataRow = -1; // the row the headers and footers read
    double y = 0;
    double limit = 0;
    double bodyTop = 0;
    double footerHeight = 0;
    Accumulator report;
    QVector<Accumulator> groups;
    QStringList previousKeys;
};

class ReportLayout : public std::enable_shared_from_this<ReportLayout> {
public:
    ReportLayout(const ReportTemplate& report, const QList<DataSetBinding>& dataSets,
                 const PrepareOptions& options);

    std::shared_ptr<const ReportTemplate> source; // a deep copy the items point into
    QList<DataSetBinding> dataSets;
    QDateTime now;
    QSizeF sizeMm;

    QVector<FlowState> checkpoints;
    QVector<int> pageCheckpoint; // for each page, the checkpoint to resume from
    ExportTable table;
    // A cross table's cells, kept as rows: their number is that of its distinct keys.
    QVector<QVector<QVariant>> fixedRows;
    bool rowsFromData = false; // the table's rows are the data band's, computed when read
    int dataRows = 0;
    LayoutNotes notes;

    // The styles of a cross table's cells, made once from the object and kept for every page.
    const ReportObject* crossStyle(const ReportObject& base, bool header, HAlign align);
    // The look of the line above a band continued from the page before.
    const ReportObject* continuationStyle();

    // The few pages last laid out, for a window that asks for the same page again.
    bool cachedPage(int index, PreparedPage& page) const;
    void cachePage(int index, const PreparedPage& page) const;

    std::shared_ptr<const void> owner() const { return shared_from_this(); }

private:
    std::deque<ReportObject> m_extraStyles;
    QHash<QPair<const ReportObject*, int>, const ReportObject*> m_styleIndex;
    mutable QList<std::pair<int, PreparedPage>> m_cache;
};

} // namespace report
