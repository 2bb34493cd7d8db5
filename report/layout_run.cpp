/*
 * Walks a report template's bands over its data rows, either to plan the pages or to lay out a
 * range of them again. plan walks every row from the start, taking a FlowState snapshot at the
 * start of each step (the start, each row, after the rows, the summary) and recording for each new
 * page the snapshot it can resume from. render restores the snapshot of the first page wanted and
 * walks on, keeping only pages in the range; it hands each to the sink and throws Stop after the
 * last one. Bands pass through emitBand and place, which break pages, split tall bands under a
 * continuation line, and reserve room for the page and column footers. The walk's position and
 * totals live in member fields that capture and restore copy to and from FlowState.
 */
#include "report/layout_run.h"

#include "report/row_source.h"

#include <algorithm>

namespace report {
namespace {

constexpr double kEps = 0.01;
constexpr int kProgressStep = 500;

} // namespace

// Binds the source and compiles the bands once, before any walk. The content width is the page
// width less both side margins; for example, 210 - 20 - 10 = 180 mm.
LayoutRun::LayoutRun(ReportLayout& layout) : m_layout(layout) {
    m_template = layout.source.get();
    m_size = m_template->page.sizeMm();
    m_margins = m_template->page.marginsMm;
    m_contentWidth = m_size.width() - m_margins.left() - m_margins.right();
    bindSource();
    compile();
}

int LayoutRun::rowCount() const {
    // With no bound source the report has zero rows.
    const int rows = m_source ? m_source->rowCount() : 0;
    // A later walk keeps to the rows the pages were planned over.
    return m_planning ? rows : std::min(rows, m_layout.dataRows);
}

// Clears everything a previous plan appended, since checkpoints and page starts are only ever
// pushed. A false return from progress, checked every kProgressStep rows and once at the end,
// aborts with Cancelled.
void LayoutRun::plan(const ProgressFn& progress) {
    m_planning = true;
    m_progress = progress;
    m_layout.checkpoints.clear();
    m_layout.pageCheckpoint.clear();
    m_layout.table.headerTexts.clear();
    m_layout.table.headerItems.clear();
    m_layout.table.columns = m_columns;
    m_layout.fixedRows.clear();
    m_layout.notes = {};
    m_layout.dataRows = rowCount();
    m_layout.rowsFromData = m_master != nullptr;
    walk(FlowState{});
    if (m_progress && !m_progress(m_layout.dataRows, m_layout.dataRows))
        throw Cancelled();
}

void LayoutRun::render(int from, int to, const PageSink& sink) {
    // The range is clamped to the planned pages, so render(-3, 99) over 5 pages lays out pages 0
    // to 4. With no pages, to becomes -1 and nothing is walked.
    const int pages = static_cast<int>(m_layout.pageCheckpoint.size());
    from = std::max(0, from);
    to = std::min(to, pages - 1);
    if (from > to)
        return;
    m_planning = false;
    m_from = from;
    m_to = to;
    m_sink = sink;
    m_totalPages = QString::number(pages);
    try {
        // The walk resumes at the checkpoint the first wanted page was begun in; earlier pages of
        // that step are laid out again but not kept.
        walk(m_layout.checkpoints[m_layout.pageCheckpoint[from]]);
    } catch (const Stop&) {
        // the last page asked for is handed on
    }
}

void LayoutRun::walk(const FlowState& from) {
    const int rows = rowCount();
    restore(from);
    // Later steps are skipped by comparing step values, which relies on their order Start, Row,
    // AfterRows, Summary.
    if (from.step == FlowState::Start) {
        beginStep(FlowState::Start, 0);
        m_report.reset(static_cast<int>(m_sumFields.size()));
        m_groupAcc.resize(m_groupHeaders.size());
        m_previousKeys = QStringList(m_groupHeaders.size());
        // With no rows, m_row is -1, so headers and footers read no row.
        m_row = rows > 0 ? 0 : -1;
        m_inData = m_master != nullptr;
        startPage(m_inData);
    }
    if (m_master) {
        if (from.step <= FlowState::Row)
            walkRows(from.step == FlowState::Row ? from.row : 0, rows);
        if (from.step <= FlowState::AfterRows) {
            beginStep(FlowState::AfterRows, rows);
            endRows(rows);
        }
    }
    m_inData = false;
    if (m_summary && from.step <= FlowState::Summary) {
        beginStep(FlowState::Summary, rows);
        emitBand(*m_summary, lastRow(rows), m_report, rows);
    }
    // The last page gets its footer. During planning, deliverPage returns at once because m_keep
    // is never set.
    finishPage();
    deliverPage();
}

// Only planning takes snapshots. Resetting the step's checkpoint to -1 makes the first page this
// step begins record the snapshot, and later pages of the same step reuse it.
void LayoutRun::beginStep(FlowState::Step step, int row) {
    if (!m_planning)
        return;
    m_stepState = capture(step, row);
    m_stepCheckpoint = -1;
}

FlowState LayoutRun::capture(FlowState::Step step, int row) const {
    FlowState s;
    s.step = step;
    s.row = row;
    s.inData = m_inData;
    s.hasFooter = m_hasFooter;
    s.pageNo = m_pageNo;
    s.dataRow = m_row;
    s.y = m_y;
    s.limit = m_limit;
    s.bodyTop = m_bodyTop;
    s.footerHeight = m_footerBox.height;
    s.report = m_report;
    s.groups = m_groupAcc;
    s.previousKeys = m_previousKeys;
    return s;
}

void LayoutRun::restore(const FlowState& s) {
    m_inData = s.inData;
    m_hasFooter = s.hasFooter;
    m_pageNo = s.pageNo;
    m_row = s.dataRow;
    m_y = s.y;
    m_limit = s.limit;
    m_bodyTop = s.bodyTop;
    // The page the walk resumes on is never one handed on: only its footer's height matters.
    m_footerBox = BandBox{{}, s.footerHeight};
    m_report = s.report;
    m_groupAcc = s.groups;
    m_previousKeys = s.previousKeys;
    m_keep = false;
}

// --- the data band's rows ---

void LayoutRun::walkRows(int from, int rows) {
    const int levels = static_cast<int>(m_groupHeaders.size());
    QStringList keys(levels);
    m_inData = true;
    for (int r = from; r < rows; ++r) {
        beginStep(FlowState::Row, r);
        if (m_planning && m_progress && r % kProgressStep == 0 && !m_progress(r, rows))
            throw Cancelled();
        m_row = r;
        // changed is the outermost level whose key differs from the previous row's, or levels when
        // none differs. On row 0 every level counts as changed. For example, keys (A, X) after (A,
        // Y) give changed = 1, so only the inner group closes and reopens.
        int changed = levels;
        for (int l = 0; l < levels; ++l) {
            keys[l] = m_groupHeaders[l]->condition.evaluate(context(r, m_report, r));
            if (changed == levels && (r == 0 || keys[l] != m_previousKeys[l]))
                changed = l;
        }
        // Footers close over the previous row, which is the last row of each group that ends here.
        if (r > 0)
            closeGroups(changed, r - 1);
        for (int l = changed; l < levels; ++l) {
            m_groupAcc[l].reset(static_cast<int>(m_sumFields.size()));
            // A header set to start a new page breaks before itself, except on row 0, where the
            // page is already fresh.
            if (m_groupHeaders[l]->band->startNewPage && r > 0)
                breakPage();
            emitBand(*m_groupHeaders[l], r, m_groupAcc[l], r + 1);
        }
        if (levels > 0)
            m_previousKeys = keys;
        // Totals take in the row before its band is laid out, so the band's sums include the row
        // itself.
        accumulate(m_report, r);
        for (Accumulator& acc : m_groupAcc)
            accumulate(acc, r);
        // The 1-based line is set only while the data band is placed, so a split of it names its
        // row in the continuation line.
        m_placingLine = r + 1;
        emitBand(*m_master, r, m_report, r + 1);
        m_placingLine = 0;
    }
}

void LayoutRun::endRows(int rows) {
    if (rows > 0)
        closeGroups(0, rows - 1);
    if (m_columnFooter) {
        // startPage took the column footer's height off the limit inside the data; giving it back
        // lets the footer fit below the last row.
        m_limit += m_columnFooter->band->heightMm;
        emitBand(*m_columnFooter, lastRow(rows), m_report, rows);
    }
}

// Footers of the groups from `level` inwards, innermost first, over the group's last row.
void LayoutRun::closeGroups(int level, int row) {
    const int levels = static_cast<int>(m_groupHeaders.size());
    for (int l = levels - 1; l >= level; --l) {
        // Footers are stored innermost first: level levels-1 uses footer 0. Levels without a
        // footer are skipped; for example, with 3 levels and 2 footers the outermost group gets
        // none.
        const int footer = levels - 1 - l;
        if (footer < m_groupFooters.size())
            emitBand(*m_groupFooters[footer], row, m_groupAcc[l], row + 1);
    }
}

// --- pages ---

void LayoutRun::emitBand(const CompiledBand& cb, int row, const Accumulator& acc, int line) {
    BandBox box = layoutBand(cb, row, acc, line);
    const double height = box.height;
    const double top = place(std::move(box), true);
    if (cb.crossTabs.isEmpty())
        return;
    // A cross table starts where it lies on its band and flows on from there.
    const int page = m_pageNo;
    for (const ReportObject* ct : cb.crossTabs) {
        // Once a cross table has flowed onto a new page, later tables and the band's end follow
        // from the current position, not from the band's top.
        if (m_pageNo == page)
            m_y = top + ct->rect.y();
        emitCrossTab(*ct);
    }
    if (m_pageNo == page)
        m_y = std::max(m_y, top + height);
}

// Places a band below the previous one, on a new page when it does not fit; a band taller
// than a whole page continues on the next ones, each continued part under a line that says so.
// Returns the band's top on its page.
double LayoutRun::place(BandBox box, bool mayBreak) {
    // A band that does not fit moves to a new page, unless the page body is still empty, where a
    // new page would give no more room.
    if (mayBreak && box.height > m_limit - m_y + kEps && m_y > m_bodyTop + kEps)
        breakPage();
    bool split = false;
    // Then it is split while it overflows and more than 1 mm remains; each split places the part
    // above the limit and carries the rest to a new page.
    while (mayBreak && box.height > m_limit - m_y + kEps && m_limit - m_y > 1.0) {
        const double before = box.height;
        box = splitAt(std::move(box), m_limit - m_y);
        split = true;
        placeContinuationMark();
        // Headers that leave less room than one line of the band: splitting would go on
        // for ever, so the rest prints on this page as far as the sheet goes.
        if (box.height >= before - kEps)
            break;
    }
    // A band counts once however many pages it spans.
    if (split && m_planning)
        ++m_layout.notes.splitBands;
    const double top = m_y;
    putOnPage(box.items, top);
    m_y += box.height;
    return top;
}

// Puts what fits above `cut` on this page and returns the rest, moved to the next page.
BandBox LayoutRun::splitAt(BandBox box, double cut) {
    BandBox rest;
    QVector<PreparedItem> now;
    for (PreparedItem& item : box.items) {
        if (item.rect.bottom() <= cut + kEps) {
            now.push_back(std::move(item));
            continue;
        }
        if (item.rect.top() >= cut - kEps) {
            item.rect.translate(0, -cut);
            rest.items.push_back(std::move(item));
            continue;
        }
        PreparedItem tail = item;
        const double bottom = item.rect.bottom();
        item.rect.setBottom(cut);
        tail.rect = QRectF(item.rect.left(), 0, item.rect.width(), bottom - cut);
        // A text is cut between whole lines. fit counts the lines between its top padding and the
        // cut; for example, top 2, cut 20, padding 1 and line height 5 give (20-2-1)/5 = 3 lines.
        // The tail grows if needed to hold the rest.
        if (item.kind == ObjectKind::Text && item.lineHeightMm > 0) {
            const double pad = item.style->paddingMm;
            const int fit =
                std::max(0, static_cast<int>((cut - item.rect.top() - pad) / item.lineHeightMm));
            tail.lines = item.lines.mid(fit);
            item.lines = item.lines.mid(0, fit);
            tail.rect.setHeight(
                std::max(tail.rect.height(), tail.lines.size() * item.lineHeightMm + 2 * pad));
        }
        now.push_back(std::move(item));
        rest.items.push_back(std::move(tail));
    }
    putOnPage(now, m_y);
    // The rest keeps at least the band's remaining height, extended to cover any tail that grew.
    rest.height = box.height - cut;
    for (const PreparedItem& item : rest.items)
        rest.height = std::max(rest.height, item.rect.bottom());
    breakPage();
    return rest;
}

// The line above the part of a band continued from the page before.
void LayoutRun::placeContinuationMark() {
    const ReportObject* style = m_layout.continuationStyle();
    PreparedItem mark;
    mark.kind = ObjectKind::Text;
    mark.style = style;
    mark.lines = {
        m_placingLine > 0
            ? QStringLiteral("Продолжение строки %1 с предыдущей страницы").arg(m_placingLine)
            : QStringLiteral("Продолжение с предыдущей страницы")};
    const TextLayout::Metrics m = m_text.metrics(style->font);
    mark.lineHeightMm = static_cast<float>(m.lineHeightMm);
    mark.ascentMm = static_cast<float>(m.ascentMm);
    const double height = m.lineHeightMm + 2 * style->paddingMm;
    mark.rect = QRectF(0, 0, m_contentWidth, height);
    QVector<PreparedItem> items{std::move(mark)};
    putOnPage(items, m_y);
    m_y += height;
}

void LayoutRun::putOnPage(QVector<PreparedItem>& items, double top) {
    // Planning stores nothing. It only counts clipped texts and, while the first page's title and
    // page header are placed, records their trimmed texts and positions for the export table.
    if (m_planning) {
        for (const PreparedItem& item : items) {
            if (item.kind != ObjectKind::Text)
                continue;
            if (item.clip)
                ++m_layout.notes.clippedTexts;
            if (m_collectHeader) {
                const QString text = item.text().trimmed();
                if (!text.isEmpty()) {
                    m_layout.table.headerTexts.push_back(text);
                    m_layout.table.headerItems.push_back({item.rect.left(), item.rect.top(), text});
                }
            }
        }
        return;
    }
    // Pages outside the wanted range are laid out for their positions but dropped.
    if (!m_keep)
        return;
    for (PreparedItem& item : items) {
        // Items are moved from band coordinates to the page, and the page-count mark is replaced
        // with the total.
        item.rect.translate(m_margins.left(), top);
        if (item.kind == ObjectKind::Text) {
            for (QString& line : item.lines) {
                if (line.contains(kTotalPagesMark))
                    line.replace(kTotalPagesMark, m_totalPages);
            }
        }
        m_page.items.push_back(std::move(item));
    }
}

void LayoutRun::breakPage() {
    // Inside the data, the page ends with the column footer. It is placed without breaking, in the
    // room startPage reserved for it.
    if (m_inData && m_columnFooter) {
        m_limit += m_columnFooter->band->heightMm;
        emitBandNoBreak(*m_columnFooter);
    }
    startPage(m_inData);
}

void LayoutRun::emitBandNoBreak(const CompiledBand& cb) {
    place(layoutBand(cb, m_row, m_report, 0), false);
}

void LayoutRun::startPage(bool withColumnHeader) {
    // Beginning any page after the first finishes and delivers the previous one, so a page's
    // footer is placed only when the next page starts.
    if (m_pageNo > 0) {
        finishPage();
        deliverPage();
    }
    ++m_pageNo;
    const int index = m_pageNo - 1;
    if (m_planning) {
        // Pages begun within one step (a band split over several) resume from the same place.
        if (m_stepCheckpoint < 0) {
            m_layout.checkpoints.push_back(m_stepState);
            m_stepCheckpoint = static_cast<int>(m_layout.checkpoints.size()) - 1;
        }
        m_layout.pageCheckpoint.push_back(m_stepCheckpoint);
    }
    // A page is kept only when rendering and only when its 0-based index is in from..to.
    m_keep = !m_planning && index >= m_from && index <= m_to;
    m_page = PreparedPage{m_size, {}, {}};
    m_y = m_margins.top();
    m_limit = m_size.height() - m_margins.bottom();
    // The footer is laid out at the page start with the current row and totals, and its height
    // comes off the limit; finishPage places it at the bottom.
    if (m_pageFooter && (m_pageNo > 1 || m_pageFooter->band->printOnFirstPage)) {
        m_footerBox = layoutBand(*m_pageFooter, m_row, m_report, 0);
        m_limit -= m_footerBox.height;
        m_hasFooter = true;
    } else {
        m_hasFooter = false;
    }
    // Header texts are collected only from the title and page header of the planned first page,
    // not from the column header.
    m_collectHeader = m_planning && m_pageNo == 1;
    if (m_pageNo == 1 && m_title)
        place(layoutBand(*m_title, m_row, m_report, 0), false);
    if (m_pageHeader && (m_pageNo > 1 || m_pageHeader->band->printOnFirstPage))
        place(layoutBand(*m_pageHeader, m_row, m_report, 0), false);
    m_collectHeader = false;
    if (withColumnHeader && m_columnHeader)
        place(layoutBand(*m_columnHeader, m_row, m_report, 0), false);
    if (m_inData && m_columnFooter)
        m_limit -= m_columnFooter->band->heightMm;
    // place compares against the body top to avoid breaking a page that holds nothing yet.
    m_bodyTop = m_y;
}

void LayoutRun::finishPage() {
    if (!m_hasFooter)
        return;
    m_hasFooter = false;
    // The footer sits directly above the bottom margin, whatever space the body left.
    m_y = m_size.height() - m_margins.bottom() - m_footerBox.height;
    place(std::move(m_footerBox), false);
}

void LayoutRun::deliverPage() {
    if (!m_keep)
        return;
    m_keep = false;
    const int index = m_pageNo - 1;
    m_page.owner = m_layout.owner();
    // A false return from the sink, or reaching the last page wanted, throws Stop, which render
    // catches to end the walk early.
    if (!m_sink(index, std::move(m_page)) || index >= m_to)
        throw Stop{};
}

} // namespace report
