#include "report/engine.h"

#include "report/layout_run.h"

namespace report {
namespace {

// Pages a window may ask for again soon (the one shown, its neighbours, a found text's).
constexpr int kCachedPages = 6;

} // namespace

ReportLayout::ReportLayout(const ReportTemplate& report, const QList<DataSetBinding>& sets,
                           const PrepareOptions& options)
    : source(std::make_shared<ReportTemplate>(deepCopy(report))), dataSets(sets), now(options.now),
      sizeMm(report.page.sizeMm()) {}

const ReportObject* ReportLayout::crossStyle(const ReportObject& base, bool header, HAlign align) {
    const QPair<const ReportObject*, int> key(&base, (header ? 8 : 0) + static_cast<int>(align));
    if (const auto it = m_styleIndex.constFind(key); it != m_styleIndex.constEnd())
        return *it;
    ReportObject style = base;
    style.kind = ObjectKind::Text;
    if (style.frame.sides == FrameNone)
        style.frame.sides = FrameAll;
    style.hAlign = align;
    style.wordWrap = true;
    if (header) {
        style.font.bold = true;
        if (!style.fillColor.isValid())
            style.fillColor = QColor(0xE8, 0xE8, 0xE8);
    }
    m_extraStyles.push_back(style);
    m_styleIndex.insert(key, &m_extraStyles.back());
    return &m_extraStyles.back();
}

const ReportObject* ReportLayout::continuationStyle() {
    const QPair<const ReportObject*, int> key(nullptr, -1);
    if (const auto it = m_styleIndex.constFind(key); it != m_styleIndex.constEnd())
        return *it;
    ReportObject style;
    style.kind = ObjectKind::Text;
    style.font.sizePt = 7;
    style.font.italic = true;
    style.textColor = QColor(0x60, 0x60, 0x60);
    style.wordWrap = false;
    m_extraStyles.push_back(style);
    m_styleIndex.insert(key, &m_extraStyles.back());
    return &m_extraStyles.back();
}

bool ReportLayout::cachedPage(int index, PreparedPage& page) const {
    for (const auto& [at, cached] : m_cache) {
        if (at == index) {
            page = cached;
            return true;
        }
    }
    return false;
}

void ReportLayout::cachePage(int index, const PreparedPage& page) const {
    if (m_cache.size() >= kCachedPages)
        m_cache.removeFirst();
    m_cache.push_back({index, page});
}

QString LayoutNotes::text() const {
    QStringList parts;
    if (splitBands > 0)
        parts << QStringLiteral("строк, не поместившихся на страницу и продолженных на следующей: "
                                "%1")
                     .arg(splitBands);
    if (clippedTexts > 0)
        parts << QStringLiteral("текстов, обрезанных по границе поля: %1").arg(clippedTexts);
    if (parts.isEmpty())
        return {};
    QString text = parts.join(QStringLiteral("; "));
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

PreparedReport prepareReport(const ReportTemplate& report, const QList<DataSetBinding>& dataSets,
                             const PrepareOptions& options) {
    auto layout = std::make_shared<ReportLayout>(report, dataSets, options);
    LayoutRun(*layout).plan(options.progress);
    PreparedReport prepared(std::move(layout));
    prepared.title = report.title;
    return prepared;
}

// --- the prepared report ---

PreparedReport::PreparedReport() = default;
PreparedReport::PreparedReport(std::shared_ptr<ReportLayout> layout)
    : m_layout(std::move(layout)) {}
PreparedReport::~PreparedReport() = default;
PreparedReport::PreparedReport(const PreparedReport&) = default;
PreparedReport& PreparedReport::operator=(const PreparedReport&) = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;

int PreparedReport::pageCount() const {
    return m_layout ? static_cast<int>(m_layout->pageCheckpoint.size()) : 0;
}

QSizeF PreparedReport::pageSizeMm() const {
    return m_layout ? m_layout->sizeMm : QSizeF();
}

PreparedPage PreparedReport::page(int index) const {
    PreparedPage page;
    if (!m_layout || index < 0 || index >= pageCount())
        return page;
    if (m_layout->cachedPage(index, page))
        return page;
    // Each walk has a layout of its own, so a window may ask for a page while an export that
    // lets events through walks the same report.
    LayoutRun(*m_layout).render(index, index, [&](int, PreparedPage&& p) {
        page = std::move(p);
        return true;
    });
    m_layout->cachePage(index, page);
    return page;
}

void PreparedReport::forEachPage(int from, int to, const PageVisitor& visit) const {
    if (!m_layout)
        return;
    LayoutRun(*m_layout).render(from, to,
                                [&](int index, PreparedPage&& p) { return visit(index, p); });
}

const ExportTable& PreparedReport::table() const {
    static const ExportTable empty;
    return m_layout ? m_layout->table : empty;
}

int PreparedReport::tableRowCount() const {
    if (!m_layout)
        return 0;
    return m_layout->rowsFromData ? m_layout->dataRows
                                  : static_cast<int>(m_layout->fixedRows.size());
}

void PreparedReport::forEachTableRow(const RowVisitor& visit) const {
    if (m_layout)
        LayoutRun(*m_layout).tableRows(visit);
}

const ReportTemplate& PreparedReport::source() const {
    static const ReportTemplate none;
    return m_layout ? *m_layout->source : none;
}

const LayoutNotes& PreparedReport::notes() const {
    static const LayoutNotes none;
    return m_layout ? m_layout->notes : none;
}

} // namespace report
