// Compiling a template's bands and laying one band out over a row; the export table's rows.

#include "report/layout_run.h"
#include "report/row_source.h"

#include <algorithm>

namespace report {
namespace {

// Tolerance in the layout's millimetre units, so float rounding never counts as growth or
// overflow.
constexpr double kEps = 0.01;

} // namespace

// A colour held by a data field: a QColor, a colour name or "#rrggbb", or an integer 0xRRGGBB.
QColor colorFromValue(const QVariant& v) {
    // Each branch returns an invalid QColor when it cannot read the value, and callers then keep
    // the object's design fill.
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    if (v.typeId() == QMetaType::QString)
        return QColor::fromString(v.toString());
    bool ok = false;
    const qint64 rgb = v.toLongLong(&ok);
    // Example: 0xFF0000 gives opaque red. A negative number or anything above 0xFFFFFF gives no
    // colour.
    if (ok && rgb >= 0 && rgb <= 0xFFFFFF)
        return QColor::fromRgb(static_cast<QRgb>(rgb));
    return {};
}

// The first MasterData band names the data set. If none names one, the first binding that has a
// source is used and its name is adopted. With no match, m_source is not set here.
void LayoutRun::bindSource() {
    for (const Band& band : m_template->bands) {
        if (band.kind == BandKind::MasterData && m_masterName.isEmpty())
            m_masterName = band.dataSet;
    }
    for (const DataSetBinding& d : m_layout.dataSets) {
        if (d.source &&
            (m_masterName.isEmpty() || d.name.compare(m_masterName, Qt::CaseInsensitive) == 0)) {
            m_source = d.source;
            if (m_masterName.isEmpty())
                m_masterName = d.name;
            break;
        }
    }
}

// Expressions are bound once here, so layout only evaluates them.
CompiledBand LayoutRun::compileBand(const Band& band) {
    CompiledBand cb;
    cb.band = &band;
    // The group condition is compiled for every band, although only group headers evaluate it.
    cb.condition = Expression(band.groupCondition);
    cb.condition.bind(m_masterName, m_source);
    for (const ReportObject& o : band.objects) {
        if (o.kind == ObjectKind::CrossTab) {
            // Cross tables are set aside and are not laid out with the band's other objects.
            cb.crossTabs.push_back(&o);
            continue;
        }
        CompiledObject co;
        co.object = &o;
        if (o.kind == ObjectKind::Text) {
            co.expr = Expression(o.text);
            co.expr.bind(m_masterName, m_source);
            // Each text's summed fields are appended to one shared list, and its slice is
            // recorded. Example: the first text with two sums gets base 0 and count 2, and the
            // next text with one sum gets base 2 and count 1.
            const QVector<int> sums = co.expr.sumFields();
            co.sumBase = static_cast<int>(m_sumFields.size());
            co.sumCount = static_cast<int>(sums.size());
            m_sumFields += sums;
        }
        if (!o.fillField.isEmpty() && m_source)
            co.fillField = m_source->fieldIndex(o.fillField);
        cb.objects.push_back(std::move(co));
    }
    return cb;
}

void LayoutRun::compile() {
    // Bands are kept in a list whose addresses stay put while the pointers below are taken.
    m_bands.reserve(m_template->bands.size());
    for (const Band& band : m_template->bands)
        m_bands.push_back(compileBand(band));
    // The first band of each single kind wins, and later duplicates are ignored. Group headers and
    // footers are kept in template order.
    const auto setOnce = [](const CompiledBand*& slot, const CompiledBand& cb) {
        if (!slot)
            slot = &cb;
    };
    for (CompiledBand& cb : m_bands) {
        switch (cb.band->kind) {
        case BandKind::ReportTitle:
            setOnce(m_title, cb);
            break;
        case BandKind::PageHeader:
            setOnce(m_pageHeader, cb);
            break;
        case BandKind::ColumnHeader:
            setOnce(m_columnHeader, cb);
            break;
        case BandKind::GroupHeader:
            m_groupHeaders.push_back(&cb);
            break;
        case BandKind::MasterData:
            setOnce(m_master, cb);
            break;
        case BandKind::GroupFooter:
            m_groupFooters.push_back(&cb);
            break;
        case BandKind::ColumnFooter:
            setOnce(m_columnFooter, cb);
            break;
        case BandKind::PageFooter:
            setOnce(m_pageFooter, cb);
            break;
        case BandKind::ReportSummary:
            setOnce(m_summary, cb);
            break;
        }
    }
    // The export table takes its columns from the master band, so without one no columns are built
    // here.
    if (m_master)
        buildTableColumns();
}

// acc.sums must already have one slot per m_sumFields entry. Slots whose field did not resolve
// (index below 0) stay at zero.
void LayoutRun::accumulate(Accumulator& acc, int row) {
    ++acc.count;
    for (int i = 0; i < m_sumFields.size(); ++i) {
        if (m_sumFields[i] >= 0)
            acc.sums[i] += m_source->value(row, m_sumFields[i]).toDouble();
    }
}

// Date and time come from one fixed moment in m_layout, so every band in a run shows the same
// clock.
Expression::Context LayoutRun::context(int row, const Accumulator& acc, int line) const {
    Expression::Context c;
    c.source = m_source;
    c.row = row;
    c.page = m_pageNo;
    c.date = m_layout.now.date();
    c.time = m_layout.now.time();
    c.line = line;
    c.count = acc.count;
    return c;
}

// Objects start at their design rects. Texts are evaluated and may stretch, items below grown
// texts are shifted, and the band takes the height of its lowest item.
BandBox LayoutRun::layoutBand(const CompiledBand& cb, int row, const Accumulator& acc, int line) {
    BandBox box;
    const double designHeight = cb.band->heightMm;
    double height = designHeight;
    Expression::Context ctx = context(row, acc, line);
    QVector<double> sums;
    box.items.reserve(cb.objects.size());
    for (const CompiledObject& co : cb.objects) {
        const ReportObject& o = *co.object;
        PreparedItem item;
        item.kind = o.kind;
        item.style = &o;
        item.rect = o.rect;
        item.fill = o.fillColor;
        // A row below 0 means there is no data row, so the field colour is not read.
        if (co.fillField >= 0 && row >= 0) {
            const QColor c = colorFromValue(m_source->value(row, co.fillField));
            if (c.isValid())
                item.fill = c;
        }
        if (o.kind == ObjectKind::Text) {
            // The slice is copied into a local vector whose address goes into ctx. It is cleared
            // for texts without sums, so one object never sees another's totals.
            if (co.sumCount > 0) {
                sums = acc.sums.mid(co.sumBase, co.sumCount);
                ctx.sums = &sums;
            } else {
                ctx.sums = nullptr;
            }
            ctx.dateFormat = o.dateFormat;
            layoutText(item, co.expr.evaluate(ctx));
        }
        box.items.push_back(std::move(item));
    }
    shiftBelowStretched(box.items);
    for (const PreparedItem& item : box.items)
        height = std::max(height, item.rect.bottom());
    if (height > designHeight + kEps) {
        // Objects that reach the band's lower edge grow with it, so a row stays a grid.
        for (PreparedItem& item : box.items) {
            const ReportObject& o = *item.style;
            // Lines count here only when they are vertical, so horizontal rules keep their place.
            // Other kinds of object count too.
            const bool vertical = o.kind != ObjectKind::Line || o.rect.width() < kEps;
            // Example: a band designed 8 mm high grows to 12 mm. A frame whose bottom was at 8 mm
            // is stretched to 12 mm, but pictures keep their size.
            if (o.kind != ObjectKind::Picture && vertical &&
                o.rect.bottom() >= designHeight - kEps && item.rect.bottom() < height)
                item.rect.setBottom(height);
        }
    }
    box.height = height;
    return box;
}

// An object that lies wholly below a text that grew moves down with it, so a long filter
// text in a title pushes the lines under it down instead of covering them.
void LayoutRun::shiftBelowStretched(QVector<PreparedItem>& items) {
    bool grown = false;
    for (const PreparedItem& item : items)
        grown = grown || item.rect.height() > item.style->rect.height() + kEps;
    if (!grown)
        return;
    // Items are visited by design top, and stable_sort keeps template order for equal tops.
    QVector<int> order(items.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return items[a].style->rect.top() < items[b].style->rect.top();
    });
    QVector<double> shift(items.size(), 0.0);
    for (int k = 0; k < order.size(); ++k) {
        const QRectF mine = items[order[k]].style->rect;
        // Only earlier items that grew, that end above this item's design top and that overlap it
        // horizontally push it down.
        for (int j = 0; j < k; ++j) {
            const PreparedItem& above = items[order[j]];
            const QRectF design = above.style->rect;
            const double growth = above.rect.height() - design.height();
            if (growth <= kEps || design.bottom() > mine.top() + kEps ||
                design.right() <= mine.left() + kEps || design.left() >= mine.right() - kEps)
                continue;
            // Shifts chain. Example: A grows 5 mm and B, below A, grows 3 mm. C below both moves
            // max(5, 5 + 3) = 8 mm.
            shift[order[k]] = std::max(shift[order[k]], shift[order[j]] + growth);
        }
    }
    for (int i = 0; i < items.size(); ++i)
        items[i].rect.translate(0, shift[i]);
}

void LayoutRun::layoutText(PreparedItem& item, const QString& text) {
    const ReportObject& o = *item.style;
    // Padding is taken off both sides for breaking, and added top and bottom to the height.
    const double inner = o.rect.width() - 2 * o.paddingMm;
    bool fits = true;
    item.lines = m_text.breakLines(text, o.font, inner, o.wordWrap, &fits);
    const TextLayout::Metrics m = m_text.metrics(o.font);
    item.lineHeightMm = static_cast<float>(m.lineHeightMm);
    item.ascentMm = static_cast<float>(m.ascentMm);
    // Example: 3 lines of 4.5 mm with 1 mm padding need 3 × 4.5 + 2 = 15.5 mm.
    const double needed = item.lines.size() * m.lineHeightMm + 2 * o.paddingMm;
    if (o.stretch && needed > item.rect.height())
        item.rect.setHeight(needed);
    // The text is clipped when breakLines reports that it did not fit, or when its lines need more
    // height than the rect has.
    item.clip = !fits || needed > item.rect.height() + kEps;
}

// --- the export table ---

void LayoutRun::buildTableColumns() {
    // Master-band texts whose left edges lie within 0.5 mm of each other share one column, and the
    // column keeps the first one's x and width.
    QVector<ExportTable::Column>& columns = m_columns;
    for (const CompiledObject& co : m_master->objects) {
        if (co.object->kind != ObjectKind::Text)
            continue;
        const QRectF r = co.object->rect;
        int at = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (std::abs(columns[i].xMm - r.x()) < 0.5)
                at = i;
        }
        if (at < 0)
            columns.push_back({r.x(), r.width(), {}});
    }
    // The columns are sorted left to right before any index is taken, so indices stored after this
    // follow page order.
    std::sort(columns.begin(), columns.end(),
              [](const auto& a, const auto& b) { return a.xMm < b.xMm; });
    for (const CompiledObject& co : m_master->objects) {
        if (co.object->kind == ObjectKind::Text)
            m_tableObjects.push_back({&co, columnOf(co.object->rect)});
    }
    if (!m_columnHeader)
        return;
    // A caption belongs to the column it overlaps most.
    for (const CompiledObject& co : m_columnHeader->objects) {
        // Only constant header texts can become captions, and they are evaluated with an empty
        // context.
        if (co.object->kind != ObjectKind::Text || !co.expr.isConstant())
            continue;
        const QRectF r = co.object->rect;
        int best = -1;
        double bestOverlap = 0;
        for (int i = 0; i < columns.size(); ++i) {
            // Example: a caption from 10 to 40 mm against columns 0–20 and 20–50 overlaps them by
            // 10 and 20 mm, so it goes to the second. A caption with no positive overlap is
            // dropped.
            const double overlap = std::min(r.right(), columns[i].xMm + columns[i].widthMm) -
                                   std::max(r.left(), columns[i].xMm);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = i;
            }
        }
        if (best >= 0) {
            QString& caption = columns[best].caption;
            // Several captions over one column are joined with a blank.
            caption += (caption.isEmpty() ? QString() : QStringLiteral(" ")) +
                       co.expr.evaluate({}).trimmed();
        }
    }
}

int LayoutRun::columnOf(const QRectF& r) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        // The lookup uses the same 0.5 mm rule as column building, and returns -1 when no column
        // matches.
        if (std::abs(m_columns[i].xMm - r.x()) < 0.5)
            return i;
    }
    return -1;
}

QVector<QVariant> LayoutRun::tableRow(int row) const {
    QVector<QVariant> values(m_columns.size());
    Accumulator upTo;
    // The count is row + 1, so counting expressions see every row up to and including this one.
    upTo.count = row + 1;
    Expression::Context ctx = context(row, upTo, row + 1);
    for (const auto& [co, column] : m_tableObjects) {
        if (column < 0)
            continue;
        const int field = co->expr.singleFieldIndex();
        QVariant v;
        // A text that is one plain field keeps its typed value for export. Example: with the
        // format "dd.MM.yyyy" a date-time becomes a date, while "dd.MM.yyyy hh:mm" keeps the time.
        if (field >= 0) {
            v = m_source->value(row, field);
            if (v.typeId() == QMetaType::QDateTime && !co->object->dateFormat.isEmpty() &&
                !co->object->dateFormat.contains(QLatin1Char('h')))
                v = v.toDate();
        } else {
            ctx.dateFormat = co->object->dateFormat;
            v = co->expr.evaluate(ctx);
        }
        // Several objects in one column are joined with a blank, and the joined value becomes
        // text.
        if (values[column].isValid())
            values[column] = values[column].toString() + QLatin1Char(' ') + v.toString();
        else
            values[column] = v;
    }
    return values;
}

void LayoutRun::tableRows(const PreparedReport::RowVisitor& visit) {
    // When rows are not taken from the data, the rows stored in fixedRows are replayed instead.
    if (!m_layout.rowsFromData) {
        for (int r = 0; r < m_layout.fixedRows.size(); ++r) {
            // A visitor that returns false stops the walk.
            if (!visit(r, m_layout.fixedRows[r]))
                return;
        }
        return;
    }
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        if (!visit(r, tableRow(r)))
            return;
    }
}

} // namespace report
