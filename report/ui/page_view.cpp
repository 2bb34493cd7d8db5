/*
 * Shows a prepared report as a vertical column of rendered page images in a scroll area, with
 * zoom, fitting, a search highlight and a current-page signal. Placement rests on every page
 * having the report's page size, so a page's top is index times page height plus a fixed gap.
 * Rendered pages sit in a small image cache keyed by page index, and it is cleared whenever the
 * report or the zoom changes. The highlight removes only the affected pages from the cache.
 * Scrolling, zooming and jumps end in notifyPage, which emits only when the page a third down the
 * view changes.
 */
#include "report/ui/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace report {
namespace {

constexpr int kGapPx = 12;
// When full, the cache is emptied outright rather than trimmed.
constexpr int kCachedPages = 8;

} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

// Only a pointer is kept, so the report must stay alive while it is shown. Cached images, the
// highlight and the scroll position belong to the old report and are reset.
void PageView::setReport(const PreparedReport* report) {
    m_report = report;
    m_cache.clear();
    clearHighlight();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    notifyPage();
}

// At zoom 1 and 96 dpi this is 96 / 25.4 ≈ 3.78 pixels per millimetre.
double PageView::pxPerMm() const {
    return m_zoom * logicalDpiX() / 25.4;
}

// Every page of a report has the template's paper, so a page's place is a product, not a walk
// over the pages before it.
int PageView::pageTopPx(int page) const {
    const double heightMm = m_report ? m_report->pageSizeMm().height() : 0;
    // The whole product is truncated once, so rounding does not add up over pages. For a 297 mm
    // page at 3.78 px/mm, page 2 starts at 12 + 2245 + 24 = 2281.
    return kGapPx + static_cast<int>(page * heightMm * pxPerMm()) + page * kGapPx;
}

QSize PageView::pageSizePx(int) const {
    const QSizeF mm = m_report->pageSizeMm();
    return QSize(qRound(mm.width() * pxPerMm()), qRound(mm.height() * pxPerMm()));
}

// The page in view is read before the zoom changes and scrolled back to afterwards, so zooming
// keeps the reader on the same page, shown from its top.
void PageView::setZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    const int page = currentPage();
    m_zoom = zoom;
    m_cache.clear();
    updateScrollBars();
    goToPage(page);
    viewport()->update();
    emit zoomChanged(m_zoom);
}

// At 96 dpi, an 800 px wide view and a 210 mm page give (800 - 24) / (210 × 3.78) ≈ 0.98.
void PageView::fitWidth() {
    if (!m_report || m_report->isEmpty())
        return;
    const double widthMm = m_report->pageSizeMm().width();
    setZoom((viewport()->width() - 2 * kGapPx) / (widthMm * logicalDpiX() / 25.4));
}

void PageView::fitPage() {
    if (!m_report || m_report->isEmpty())
        return;
    const QSizeF mm = m_report->pageSizeMm();
    const double unit = logicalDpiX() / 25.4;
    setZoom(std::min((viewport()->width() - 2 * kGapPx) / (mm.width() * unit),
                     (viewport()->height() - 2 * kGapPx) / (mm.height() * unit)));
}

int PageView::currentPage() const {
    if (!m_report || m_report->isEmpty())
        return 0;
    // The page that holds the point a third down the view.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    const double stride = m_report->pageSizeMm().height() * pxPerMm() + kGapPx;
    // Subtracting half a gap moves each page's start to the middle of the gap above it, so the
    // lower half of that gap already counts for the page.
    int page =
        std::clamp(static_cast<int>((y - kGapPx / 2) / stride), 0, m_report->pageCount() - 1);
    // The product may be off by one where pixels were rounded.
    while (page + 1 < m_report->pageCount() && pageTopPx(page + 1) - kGapPx / 2 <= y)
        ++page;
    while (page > 0 && pageTopPx(page) - kGapPx / 2 > y)
        --page;
    return page;
}

void PageView::goToPage(int page) {
    if (!m_report || m_report->isEmpty())
        return;
    page = std::clamp(page, 0, m_report->pageCount() - 1);
    // Leaves the gap above the page showing; for page 0 this is scroll value 0.
    verticalScrollBar()->setValue(pageTopPx(page) - kGapPx);
    notifyPage();
}

void PageView::setHighlight(int page, const TextHighlight& highlight) {
    m_cache.remove(m_highlightPage);
    m_highlightPage = page;
    m_highlight = highlight;
    m_cache.remove(page);
    const PreparedPage shown = m_report->page(page);
    if (highlight.item < 0 || highlight.item >= shown.items.size())
        return;
    const PreparedItem& item = shown.items[highlight.item];
    const double px = pxPerMm();
    const int top = pageTopPx(page) + static_cast<int>(item.rect.top() * px);
    const int bottom = pageTopPx(page) + static_cast<int>(item.rect.bottom() * px);
    QScrollBar* v = verticalScrollBar();
    // Scrolls only when the item is partly out of view. It then puts the item's top a third down
    // the view, the point currentPage reads, so the highlighted page becomes current.
    if (top < v->value() || bottom > v->value() + viewport()->height())
        v->setValue(top - viewport()->height() / 3);
    const int left = static_cast<int>(item.rect.left() * px);
    QScrollBar* h = horizontalScrollBar();
    if (left < h->value() || left > h->value() + viewport()->width() - 20)
        h->setValue(left - 20);
    viewport()->update();
    notifyPage();
}

void PageView::clearHighlight() {
    if (m_highlightPage >= 0)
        m_cache.remove(m_highlightPage);
    m_highlightPage = -1;
    viewport()->update();
}

void PageView::updateScrollBars() {
    if (!m_report || m_report->isEmpty()) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const int count = m_report->pageCount();
    // pageTopPx(count) lies one gap below the last page's bottom, and one more gap is added.
    const int total = pageTopPx(count) + kGapPx;
    const double widest = m_report->pageSizeMm().width();
    const int width = static_cast<int>(widest * pxPerMm()) + 2 * kGapPx;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

// The returned reference points into the cache and is valid only until the cache next changes. The
// image has devicePixelRatio times the logical size to stay sharp on dense screens, and it carries
// the widget's logical dpi, the same dpi pxPerMm uses.
const QImage& PageView::pageImage(int page) {
    auto it = m_cache.find(page);
    if (it != m_cache.end())
        return *it;
    if (m_cache.size() >= kCachedPages)
        m_cache.clear();
    const qreal ratio = devicePixelRatioF();
    const QSize size = pageSizePx(page);
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QVector<TextHighlight> highlights;
        if (page == m_highlightPage)
            highlights.push_back(m_highlight);
        m_renderer.render(painter, m_report->page(page), pxPerMm(), highlights);
    }
    return *m_cache.insert(page, image);
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    if (!m_report || m_report->isEmpty())
        return;
    const int dy = verticalScrollBar()->value();
    const int viewWidth = viewport()->width();
    const QRect area = event->rect();
    // Drawing begins two pages above the current page, because that page is taken a third down the
    // view. It stops at the first page that starts below the area to repaint.
    for (int p = std::max(0, currentPage() - 2); p < m_report->pageCount(); ++p) {
        const int top = pageTopPx(p) - dy;
        if (top > area.bottom())
            break;
        const QSize size = pageSizePx(p);
        if (top + size.height() < area.top())
            continue;
        int left = (viewWidth - size.width()) / 2;
        // Pages narrower than the view are centred; wider ones start one gap in from the left and
        // move with the horizontal scroll bar.
        if (left < kGapPx)
            left = kGapPx - horizontalScrollBar()->value();
        const QRect rect(QPoint(left, top), size);
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90));
        painter.drawImage(rect.topLeft(), pageImage(p));
    }
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The scroll deltas are ignored, because paintEvent places every page from the scroll bars'
// current values.
void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    notifyPage();
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch up multiplies the zoom by 1.25 and one down by 0.8, so a notch each way
        // returns to the same zoom.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::notifyPage() {
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

} // namespace report
