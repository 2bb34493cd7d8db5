#pragma once

// One walk of the layout over a template's rows: either the first one, which only records
// where pages start, or a later one that resumes at a page and hands the pages on as they are
// finished. Used by the engine's own files only.

#include "report/expression.h"
#include "report/report_layout.h"
#include "report/text_layout.h"

#include <QHash>

namespace report {

// A colour held by a data field: a QColor, a colour name or "#rrggbb", or an integer 0xRRGGBB.
QColor colorFromValue(const QVariant& v);

struct CompiledObject {
    const ReportObject* object = nullptr;
    Expression expr;
    int fillField = -1;
    int sumBase = 0;
    int sumCount = 0;
};

struct CompiledBand {
    const Band* band = nullptr;
    QVector<CompiledObject> objects;
    QVector<const ReportObject*> crossTabs;
    Expression condition;
};

struct BandBox {
    QVector<PreparedItem> items;
    double height = 0;
};

class LayoutRun {
public:
    explicit LayoutRun(ReportLayout& layout);

    // The first walk: page starts, header texts, the table's columns and the notes.
    void plan(const ProgressFn& progress);
    // Lays the pages from..to out again and hands each on; the sink returns false to stop.
    using PageSink = std::function<bool(int index, PreparedPage&& page)>;
    void render(int from, int to, const PageSink& sink);
    // The data band's rows as the spreadsheet export writes them.
    void tableRows(const PreparedReport::RowVisitor& visit);

private:
    // Thrown inside a walk once the last page asked for is handed on.
    struct Stop {};

    void walk(const FlowState& from);
    void beginStep(FlowState::Step step, int row);
    FlowState capture(FlowState::Step step, int row) const;
    void restore(const FlowState& state);

    int rowCount() const;
    int lastRow(int rows) const { return rows > 0 ? rows - 1 : -1; }
    void bindSource();
    CompiledBand compileBand(const Band& band);
    void compile();

    void walkRows(int from, int rows);
    void endRows(int rows);
    void closeGroups(int level, int row);
    void accumulate(Accumulator& acc, int row);
    Expression::Context context(int row, const Accumulator& acc, int line) const;

    BandBox layoutBand(const CompiledBand& cb, int row, const Accumulator& acc, int line);
    static void shiftBelowStretched(QVector<PreparedItem>& items);
    void layoutText(PreparedItem& item, const QString& text);

    void emitBand(const CompiledBand& cb, int row, const Accumulator& acc, int line);
    double place(BandBox box, bool mayBreak);
    BandBox splitAt(BandBox box, double cut);
    void placeContinuationMark();
    void putOnPage(QVector<PreparedItem>& items, double top);
    void breakPage();
    void emitBandNoBreak(const CompiledBand& cb);
    void startPage(bool withColumnHeader);
    void finishPage();
    void deliverPage();

    void buildTableColumns();
    int columnOf(const QRectF& r) const;
    QVector<QVariant> tableRow(int row) const;

    struct CrossCell {
        QStringList lines;
        QColor fill;
    };
    void emitCrossTab(const ReportObject& o);
    BandBox crossRow(const QVector<std::pair<QString, const ReportObject*>>& texts,
                     const QVector<QColor>& fills, double x0, const CrossTabLayout& cross,
                     double minHeight);
    void layoutTextIn(PreparedItem& item, const QString& text, double width);
    void fillCrossTable(const CrossTabLayout& cross, const QStringList& rowKeys,
                        const QStringList& colKeys, const QVector<int>& rowOrder,
                        const QVector<int>& colOrder, const QHash<qint64, CrossCell>& cells);

    ReportLayout& m_layout;
    const ReportTemplate* m_template = nullptr;
    const RowSource* m_source = nullptr;
    QString m_masterName;
    TextLayout m_text;

    // What this walk is for.
    bool m_planning = false;
    ProgressFn m_progress;
    int m_from = 0;
    int m_to = -1;
    PageSink m_sink;
    QString m_totalPages; // the page count put in place of its mark on the pages handed on
    FlowState m_stepState;
    int m_stepCheckpoint = -1; // the checkpoint the current step recorded, if any
    int m_placingLine = 0;     // the line of the data row being placed, 0 for other bands

    QVector<CompiledBand> m_bands;
    const CompiledBand* m_title = nullptr;
    const CompiledBand* m_pageHeader = nullptr;
    const CompiledBand* m_columnHeader = nullptr;
    const CompiledBand* m_master = nullptr;
    const CompiledBand* m_columnFooter = nullptr;
    const CompiledBand* m_pageFooter = nullptr;
    const CompiledBand* m_summary = nullptr;
    QVector<const CompiledBand*> m_groupHeaders;
    QVector<const CompiledBand*> m_groupFooters;
    QVector<int> m_sumFields;
    Accumulator m_report;
    QVector<Accumulator> m_groupAcc;
    QStringList m_previousKeys;
    QVector<std::pair<const CompiledObject*, int>> m_tableObjects;
    QVector<ExportTable::Column> m_columns;

    QSizeF m_size;
    QMarginsF m_margins;
    double m_contentWidth = 0;
    PreparedPage m_page;
    bool m_keep = false; // the current page is handed on
    int m_pageNo = 0;
    int m_row = -1; // the data row the headers and footers read
    double m_y = 0;
    double m_limit = 0;
    double m_bodyTop = 0;
    bool m_inData = false;
    bool m_collectHeader = false;
    bool m_hasFooter = false;
    BandBox m_footerBox;
};

} // namespace report
