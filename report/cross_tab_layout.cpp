// A cross table: rows by one expression, columns by another, the cells' texts gathered from
// every data row; columns that do not fit the page's width continue in blocks below.

#include "report/layout_run.h"
#include "report/row_source.h"

#include <algorithm>

namespace report {
namespace {

// Tolerance in the layout's millimetre units, used when comparing against the room left on a page.
constexpr double kEps = 0.01;
// Progress is reported every 500 rows: at rows 0, 500, 1000 and so on.
constexpr int kProgressStep = 500;

} // namespace

// The table is built in two steps. First every data row is evaluated, and the row and column keys
// are gathered in first-seen order along with the cell texts. Then the table is laid out in column
// blocks that fit the content width.
void LayoutRun::emitCrossTab(const ReportObject& o) {
    const CrossTabLayout& cross = o.crossTab;
    Expression rowE(cross.rowExpr), colE(cross.columnExpr), cellE(cross.cellExpr);
    rowE.bind(m_masterName, m_source);
    colE.bind(m_masterName, m_source);
    cellE.bind(m_masterName, m_source);
    const int fillField =
        m_source && !o.fillField.isEmpty() ? m_source->fieldIndex(o.fillField) : -1;
    QStringList rowKeys, colKeys;
    QHash<QString, int> rowIndex, colIndex;
    QHash<qint64, CrossCell> cells;
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        // Progress is checked only while m_planning holds and a callback is set. A false answer
        // throws Cancelled.
        if (m_planning && m_progress && r % kProgressStep == 0 && !m_progress(r, rows))
            throw Cancelled();
        Expression::Context ctx = context(r, m_report, r + 1);
        ctx.dateFormat = o.dateFormat;
        const QString rk = rowE.evaluate(ctx), ck = colE.evaluate(ctx);
        if (!rowIndex.contains(rk)) {
            rowIndex.insert(rk, static_cast<int>(rowKeys.size()));
            rowKeys.push_back(rk);
        }
        if (!colIndex.contains(ck)) {
            colIndex.insert(ck, static_cast<int>(colKeys.size()));
            colKeys.push_back(ck);
        }
        // The row index goes in the high 32 bits and the column index in the low 32 bits. Example:
        // row 2, column 5 gives (2 << 32) | 5.
        CrossCell& cell = cells[(qint64(rowIndex[rk]) << 32) | colIndex[ck]];
        // A cell text ends in a blank where its last part (a mark) is empty.
        QString line = cellE.evaluate(ctx);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        // Rows that land in the same cell stack their texts as separate lines. The last valid fill
        // colour among them wins.
        cell.lines.push_back(line);
        if (fillField >= 0) {
            const QColor c = colorFromValue(m_source->value(r, fillField));
            if (c.isValid())
                cell.fill = c;
        }
    }
    auto order = [](const QStringList& keys, bool sort) {
        QVector<int> idx(keys.size());
        for (int i = 0; i < idx.size(); ++i)
            idx[i] = i;
        // Without sorting, keys keep the order in which the data first showed them. Sorting is
        // stable and follows the locale.
        if (sort)
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
                return QString::localeAwareCompare(keys[a], keys[b]) < 0;
            });
        return idx;
    };
    const QVector<int> rowOrder = order(rowKeys, cross.sortRows);
    const QVector<int> colOrder = order(colKeys, cross.sortColumns);

    const ReportObject* headStyle = m_layout.crossStyle(o, true, HAlign::Center);
    const ReportObject* rowHeadStyle = m_layout.crossStyle(o, false, HAlign::Left);
    const ReportObject* cellStyle = m_layout.crossStyle(o, false, o.hAlign);

    const double x0 = o.rect.x();
    const double avail = m_contentWidth - x0 - cross.rowHeaderWidthMm;
    // Example: 180 mm of content, x0 = 0 and a 40 mm row header leave 140 mm. With 30 mm columns,
    // 4.67 rounds down to 4 per block, so 10 columns print as blocks of 4, 4 and 2. kEps keeps
    // 140/35 from falling to 3.
    const int perChunk = std::max(1, static_cast<int>(avail / cross.columnWidthMm + kEps));

    // The loop runs at least once, so with no columns a header holding only the corner text still
    // prints.
    for (int first = 0; first < std::max<int>(1, colOrder.size()); first += perChunk) {
        const int last = std::min<int>(colOrder.size(), first + perChunk);
        auto headerRow = [&] {
            QVector<std::pair<QString, const ReportObject*>> texts;
            texts.push_back({cross.cornerText, headStyle});
            for (int c = first; c < last; ++c)
                texts.push_back({colKeys[colOrder[c]], headStyle});
            return crossRow(texts, {}, x0, cross, cross.headerHeightMm);
        };
        BandBox header = headerRow();
        // A new page is started only if the page holds more than its headers, so an oversized
        // header cannot start pages without end.
        if (header.height > m_limit - m_y + kEps && m_y > m_bodyTop + kEps)
            startPage(false);
        place(header, false);
        for (int r : rowOrder) {
            QVector<std::pair<QString, const ReportObject*>> texts;
            QVector<QColor> fills;
            texts.push_back({rowKeys[r], rowHeadStyle});
            fills.push_back({});
            for (int c = first; c < last; ++c) {
                const auto it = cells.constFind((qint64(r) << 32) | colOrder[c]);
                texts.push_back(
                    {it == cells.constEnd() ? QString() : it->lines.join(QLatin1Char('\n')),
                     cellStyle});
                fills.push_back(it == cells.constEnd() ? QColor() : it->fill);
            }
            BandBox box = crossRow(texts, fills, x0, cross, cross.cellHeightMm);
            // A row that does not fit moves to a new page with the column header repeated. Because
            // place may still break, a row taller than a page is split.
            if (box.height > m_limit - m_y + kEps) {
                startPage(false);
                place(headerRow(), false);
            }
            place(std::move(box), true);
        }
        // The export table is filled once, from the first block, only while planning and only when
        // the band gave no table columns.
        if (m_planning && m_columns.isEmpty() && first == 0)
            fillCrossTable(cross, rowKeys, colKeys, rowOrder, colOrder, cells);
    }
}

BandBox LayoutRun::crossRow(const QVector<std::pair<QString, const ReportObject*>>& texts,
                            const QVector<QColor>& fills, double x0, const CrossTabLayout& cross,
                            double minHeight) {
    BandBox box;
    double x = x0;
    double height = minHeight;
    for (int i = 0; i < texts.size(); ++i) {
        PreparedItem item;
        item.kind = ObjectKind::Text;
        item.style = texts[i].second;
        // The first cell has the row header's width and every other cell has the column width.
        const double w = i == 0 ? cross.rowHeaderWidthMm : cross.columnWidthMm;
        item.rect = QRectF(x, 0, w, minHeight);
        // A cell's fill comes from the data when valid and otherwise from its style. Header rows
        // pass no fills.
        item.fill = i < fills.size() && fills[i].isValid() ? fills[i] : item.style->fillColor;
        layoutTextIn(item, texts[i].first, w);
        height = std::max(height, item.rect.height());
        box.items.push_back(std::move(item));
        x += w;
    }
    // Every cell gets the tallest cell's height, so the row stays a grid.
    for (PreparedItem& item : box.items)
        item.rect.setHeight(height);
    box.height = height;
    return box;
}

void LayoutRun::layoutTextIn(PreparedItem& item, const QString& text, double width) {
    const ReportObject& o = *item.style;
    // Cross-table text always wraps, and the height can only grow from the minimum.
    item.lines = m_text.breakLines(text, o.font, width - 2 * o.paddingMm, true);
    const TextLayout::Metrics m = m_text.metrics(o.font);
    item.lineHeightMm = static_cast<float>(m.lineHeightMm);
    item.ascentMm = static_cast<float>(m.ascentMm);
    item.rect.setHeight(
        std::max(item.rect.height(), item.lines.size() * m.lineHeightMm + 2 * o.paddingMm));
}

void LayoutRun::fillCrossTable(const CrossTabLayout& cross, const QStringList& rowKeys,
                               const QStringList& colKeys, const QVector<int>& rowOrder,
                               const QVector<int>& colOrder,
                               const QHash<qint64, CrossCell>& cells) {
    ExportTable& t = m_layout.table;
    // Switching to fixed rows makes tableRows replay these rows instead of evaluating the master
    // band.
    m_layout.rowsFromData = false;
    // The corner text heads the first column, and each column key heads its own column. x stays 0.
    t.columns.push_back({0, cross.rowHeaderWidthMm, cross.cornerText});
    for (int c : colOrder)
        t.columns.push_back({0, cross.columnWidthMm, colKeys[c]});
    for (int r : rowOrder) {
        QVector<QVariant> values;
        values.push_back(rowKeys[r]);
        for (int c : colOrder) {
            const auto it = cells.constFind((qint64(r) << 32) | c);
            values.push_back(it == cells.constEnd() ? QString()
                                                    : it->lines.join(QLatin1Char('\n')));
        }
        m_layout.fixedRows.push_back(std::move(values));
    }
}

} // namespace report
