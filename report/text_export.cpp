/*
 * Turns a prepared report into plain text or an HTML document, one page at a time. reportText
 * builds the text in memory, while exportText and exportHtml hand each page to StreamedFile as
 * soon as it is built. StreamedFile writes into a QSaveFile, so the target is replaced only by
 * commit; an exception before that leaves any old file untouched. pageText lays a page's text
 * items onto a character grid, with rows taken from top edges and columns from left edges.
 * itemHtml places every item absolutely inside a page div sized in millimetres.
 */
#include "report/exports.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace report {
namespace {

// Width of a character of the text export on the page; 2 mm keeps the columns of a list apart.
constexpr double kCharMm = 2.0;
// Items whose top edges differ by less than 1 mm print on one text row, so cells of a list line
// that are slightly offset stay together.
constexpr double kRowTolMm = 1.0;

// Writes a file through a temporary one that replaces it only when complete.
class StreamedFile {
public:
    explicit StreamedFile(const QString& path) : m_file(path), m_path(path) {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
    }
    void write(const QString& text) {
        // A short write, with fewer bytes than the UTF-8 data holds, counts as a failure and
        // throws; commit is then never reached.
        const QByteArray data = text.toUtf8();
        if (m_file.write(data) != data.size())
            fail();
    }
    void commit() {
        if (!m_file.commit())
            fail();
    }

private:
    // Throws ExportError naming the path and QSaveFile's own error text.
    [[noreturn]] void fail() {
        throw ExportError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(m_path, m_file.errorString()));
    }
    QSaveFile m_file;
    QString m_path;
};

// Only text items with a line that is not blank take part. Lines, rectangles, pictures and cross
// tables add nothing to the text.
QString pageText(const PreparedPage& page) {
    QVector<const PreparedItem*> items;
    for (const PreparedItem& item : page.items) {
        if (item.kind == ObjectKind::Text && !item.lines.isEmpty() &&
            !item.text().trimmed().isEmpty())
            items.push_back(&item);
    }
    // Orders items top to bottom, with the left edge deciding between tops less than 1 mm apart.
    // The rows are then cut from this order below, and each row is sorted again by its left edges
    // alone.
    std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
        if (std::abs(a->rect.top() - b->rect.top()) >= kRowTolMm)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QString out;
    for (int i = 0; i < items.size();) {
        // One row: the items that start at about the same height.
        int end = i + 1;
        while (end < items.size() &&
               std::abs(items[end]->rect.top() - items[i]->rect.top()) < kRowTolMm)
            ++end;
        std::sort(items.begin() + i, items.begin() + end,
                  [](const auto* a, const auto* b) { return a->rect.left() < b->rect.left(); });
        // The row prints as many text lines as its tallest item has; shorter items contribute
        // nothing to the later lines.
        qsizetype lines = 0;
        for (int k = i; k < end; ++k)
            lines = std::max(lines, items[k]->lines.size());
        for (qsizetype l = 0; l < lines; ++l) {
            QString text;
            for (int k = i; k < end; ++k) {
                const PreparedItem& item = *items[k];
                // An item starts at the character column nearest its left edge: 31 mm gives
                // lround(15.5) = 16. A line of 3 characters is padded with 13 spaces, but a line
                // already past that column gets a single space, so neighbouring cells never run
                // together.
                const int column = static_cast<int>(std::lround(item.rect.left() / kCharMm));
                if (text.size() < column)
                    text += QString(column - text.size(), QLatin1Char(' '));
                else if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
                    text += QLatin1Char(' ');
                if (l < item.lines.size())
                    text += item.lines[l];
            }
            // Removes the padding added for items that had no line here.
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            out += text + QLatin1Char('\n');
        }
        i = end;
    }
    return out;
}

QString html(const QString& s) {
    return s.toHtmlEscaped();
}

// Millimetres as a CSS length with two decimals: 12.5 gives "12.50mm".
QString mm(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString cssColor(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Emits a border only for the flagged sides: FrameAll (15) gives four declarations,
// FrameLeft|FrameBottom (9) gives two.
QString frameCss(const FrameStyle& f) {
    if (f.sides == FrameNone)
        return {};
    const QString border = mm(f.widthMm) + QStringLiteral(" solid ") + cssColor(f.color);
    QString css;
    if (f.sides & FrameLeft)
        css += QStringLiteral("border-left:") + border + QLatin1Char(';');
    if (f.sides & FrameTop)
        css += QStringLiteral("border-top:") + border + QLatin1Char(';');
    if (f.sides & FrameRight)
        css += QStringLiteral("border-right:") + border + QLatin1Char(';');
    if (f.sides & FrameBottom)
        css += QStringLiteral("border-bottom:") + border + QLatin1Char(';');
    return css;
}

// Each item becomes an element placed absolutely by the .page>* rule, with the item's rectangle in
// millimetres from the page's top left corner. Backgrounds come from the prepared item's fill, not
// from the style's fillColor.
QString itemHtml(const PreparedItem& item) {
    const ReportObject& s = *item.style;
    const QRectF& r = item.rect;
    QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                      .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
    switch (item.kind) {
    case ObjectKind::Text:
    case ObjectKind::CrossTab: {
        QString css =
            box + QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;color:%3;")
                      .arg(s.font.family, QString::number(s.font.sizePt), cssColor(s.textColor));
        if (s.font.bold)
            css += QStringLiteral("font-weight:bold;");
        if (s.font.italic)
            css += QStringLiteral("font-style:italic;");
        if (s.font.underline)
            css += QStringLiteral("text-decoration:underline;");
        if (item.fill.isValid())
            css += QStringLiteral("background:") + cssColor(item.fill) + QLatin1Char(';');
        if (s.hAlign != HAlign::Left)
            css += s.hAlign == HAlign::Center ? QStringLiteral("text-align:center;")
                                              : QStringLiteral("text-align:right;");
        css += QStringLiteral("padding:") + mm(s.paddingMm) + QLatin1Char(';') + frameCss(s.frame);
        // Each line is escaped separately and joined with <br>; the .t class keeps runs of spaces
        // through white-space:pre.
        QStringList lines;
        for (const QString& line : item.lines)
            lines.push_back(html(line));
        return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n")
            .arg(css, lines.join(QStringLiteral("<br>")));
    }
    case ObjectKind::Rectangle: {
        QString css =
            box +
            QStringLiteral("border:%1 solid %2;").arg(mm(s.lineWidthMm), cssColor(s.lineColor));
        if (item.fill.isValid())
            css += QStringLiteral("background:") + cssColor(item.fill) + QLatin1Char(';');
        return QStringLiteral("<div style=\"%1\"></div>\n").arg(css);
    }
    // Drawn as an SVG diagonal from the box's top left to its bottom right corner. A width or
    // height of zero is raised to 0.01 mm to keep the box from being empty, and overflow:visible
    // lets the stroke spill past it.
    case ObjectKind::Line:
        return QStringLiteral("<svg style=\"left:%1;top:%2;width:%3;height:%4;overflow:visible\">"
                              "<line x1=\"0\" y1=\"0\" x2=\"100%\" y2=\"100%\" stroke=\"%5\" "
                              "stroke-width=\"%6\"/></svg>\n")
            .arg(mm(r.left()), mm(r.top()), mm(std::max(r.width(), 0.01)),
                 mm(std::max(r.height(), 0.01)), cssColor(s.lineColor), mm(s.lineWidthMm));
    // The PNG bytes are embedded as a base64 data URI; object-fit:contain keeps the picture's
    // proportions inside the box.
    case ObjectKind::Picture:
        return QStringLiteral(
                   "<img style=\"%1object-fit:contain\" src=\"data:image/png;base64,%2\">\n")
            .arg(box, QString::fromLatin1(s.png.toBase64()));
    }
    return {};
}

} // namespace

// A form feed goes before every page but the first. Before each page, progress gets the zero-based
// page index and the page count; a false answer throws Cancelled, and the text built so far is
// lost.
QString reportText(const PreparedReport& report, const ProgressFn& progress) {
    QString out;
    const int pages = report.pageCount();
    report.forEachPage(0, pages - 1, [&](int p, const PreparedPage& page) {
        if (progress && !progress(p, pages))
            throw Cancelled();
        if (p > 0)
            out += QLatin1Char('\f');
        out += pageText(page);
        return true;
    });
    return out;
}

// Works like reportText, but writes each page's text as soon as it is built. Cancelled or
// ExportError thrown partway through leaves commit unreached.
void exportText(const PreparedReport& report, const QString& path, const ProgressFn& progress) {
    StreamedFile file(path);
    const int pages = report.pageCount();
    report.forEachPage(0, pages - 1, [&](int p, const PreparedPage& page) {
        if (progress && !progress(p, pages))
            throw Cancelled();
        file.write(p > 0 ? QLatin1Char('\f') + pageText(page) : pageText(page));
        return true;
    });
    file.commit();
}

// Layout rests on the head's CSS: each .page is relative and its children absolute, and border-box
// sizing keeps padding and borders inside an item's rectangle. For print, the grey backdrop goes
// and a page break follows every page.
void exportHtml(const PreparedReport& report, const QString& path, const ProgressFn& progress) {
    StreamedFile file(path);
    file.write(
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>%1</title>\n<style>\n"
                       "body{background:#888;margin:0;padding:8px}\n"
                       ".page{position:relative;background:#fff;margin:0 auto 8px auto;"
                       "overflow:hidden}\n"
                       ".page>*{position:absolute;box-sizing:border-box;margin:0}\n"
                       ".t{white-space:pre;overflow:hidden;line-height:1.15}\n"
                       "@media print{body{background:none;padding:0}"
                       ".page{margin:0;page-break-after:always}}\n"
                       "</style>\n</head>\n<body>\n")
            .arg(html(report.title)));
    const int pages = report.pageCount();
    report.forEachPage(0, pages - 1, [&](int p, const PreparedPage& page) {
        if (progress && !progress(p, pages))
            throw Cancelled();
        QString out = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                          .arg(mm(page.sizeMm.width()), mm(page.sizeMm.height()));
        for (const PreparedItem& item : page.items)
            out += itemHtml(item);
        out += QStringLiteral("</div>\n");
        file.write(out);
        return true;
    });
    // The closing tags and the commit are reached only after every page has been written.
    file.write(QStringLiteral("</body>\n</html>\n"));
    file.commit();
}

} // namespace report
