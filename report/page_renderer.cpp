/*
 * Turns a prepared page into drawing calls on a PageCanvas, so one code path serves both the
 * painter-backed canvas and the PDF canvas. render walks the page's items and sends each unbroken
 * run of text and cross-tab items to drawTextRun; every other item goes to drawShape. drawTextRun
 * draws all of a run's backgrounds, then its text, then its frames. Fonts, shaped lines and
 * decoded pictures are cached per ReportObject on the renderer and outlive a page. Fonts and
 * shaped lines are dropped together when the font scale or the device changes. Glyphs gathered
 * into m_glyphs during a run are flushed before that run's frames.
 */
#include "report/page_renderer.h"

#include "report/text_layout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace report {
namespace {

// Fill colour drawn behind highlighted characters.
const QColor kHighlight(255, 230, 0);

// Millimetres to device pixels by multiplying each coordinate by px: at 10 px/mm a 5 x 2 mm box at
// (1, 1) becomes 50 x 20 px at (10, 10).
QRectF toPx(const QRectF& mm, double px) {
    return QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px);
}

} // namespace

const QFont& PageRenderer::font(PageCanvas& canvas, const ReportObject& style, double fontScale) {
    // A font's size depends on the scale and its metrics on the device, so a change of either
    // empties both caches; shaped lines go too because they were shaped with the old fonts.
    if (fontScale != m_fontScale || canvas.device() != m_device) {
        m_fonts.clear();
        m_shaped.clear();
        m_fontScale = fontScale;
        m_device = canvas.device();
    }
    auto it = m_fonts.find(&style);
    if (it == m_fonts.end()) {
        // Built for the canvas device so its metrics match where the glyphs go; the size is the
        // style's points times the scale.
        QFont f(makeFont(style.font), canvas.device());
        f.setPointSizeF(style.font.sizePt * fontScale);
        it = m_fonts.insert(&style, f);
    }
    return *it;
}

const PageRenderer::ShapedLine& PageRenderer::shaped(PageCanvas& canvas, const ReportObject& style,
                                                     const QFont& font, const QString& text) {
    constexpr std::size_t kMaxCached = 5000;
    // Lines are kept per style, and a style has a single font while scale and device stay, so the
    // text alone is enough as the key inside it.
    TextMap<ShapedLine>& lines = m_shaped[&style];
    auto it = lines.find(text);
    if (it != lines.end())
        return it->second;
    // One style's cache is bounded by emptying it whole once it holds 5000 lines, not by dropping
    // single entries.
    if (lines.size() >= kMaxCached)
        lines.clear();
    QTextLayout layout(text, font, canvas.device());
    QTextOption option;
    // The item's lines are already broken, so each must come out as exactly one unwrapped
    // QTextLine.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedLine shapedLine;
    // An invalid line still caches an empty ShapedLine (no runs, width 0), so the same text is not
    // shaped again.
    if (line.isValid()) {
        shapedLine.runs = layout.glyphRuns();
        shapedLine.width = line.naturalTextWidth();
        shapedLine.ascent = line.ascent();
        // The canvas hears of a text only when it is first shaped, not each time it is drawn.
        canvas.shapedText(text, shapedLine.runs);
    }
    return lines.emplace(text, std::move(shapedLine)).first->second;
}

const QImage& PageRenderer::picture(const ReportObject& style) {
    auto it = m_pictures.find(&style);
    // Decoded once per style; a PNG that fails to decode is cached as a null image, which
    // drawShape skips.
    if (it == m_pictures.end())
        it = m_pictures.insert(&style, QImage::fromData(style.png, "PNG"));
    return *it;
}

void PageRenderer::render(QPainter& painter, const PreparedPage& page, double px,
                          const QVector<TextHighlight>& highlights) {
    PainterCanvas canvas(painter);
    render(canvas, page, px, highlights);
}

void PageRenderer::render(PageCanvas& canvas, const PreparedPage& page, double px,
                          const QVector<TextHighlight>& highlights) {
    const int count = static_cast<int>(page.items.size());
    // i advances inside the loop: by a whole run for texts, by one for anything else.
    for (int i = 0; i < count;) {
        if (isText(page.items[i])) {
            // A run of texts (the cells of a list) is drawn in layers: backgrounds, texts,
            // frames, each layer with as few changes of pen and brush as its colours allow.
            // Every state change costs a PDF several operators, and a list has thousands of
            // cells; frames over all backgrounds also keep the shared edges of cells whole.
            int end = i + 1;
            while (end < count && isText(page.items[end]))
                ++end;
            drawTextRun(canvas, page, i, end, px, highlights);
            i = end;
            continue;
        }
        drawShape(canvas, page.items[i], px);
        ++i;
    }
}

bool PageRenderer::isText(const PreparedItem& item) {
    // Cross-tabs count as text, so their cells join the same layered runs as ordinary texts.
    return item.kind == ObjectKind::Text || item.kind == ObjectKind::CrossTab;
}

void PageRenderer::drawTextRun(PageCanvas& canvas, const PreparedPage& page, int from, int to,
                               double px, const QVector<TextHighlight>& highlights) {
    // Backgrounds, one brush per colour in the order the colours first appear.
    QVector<QColor> fillColors;
    // fills[k] holds the rectangles for fillColors[k]: cells coloured red, blue, red give two
    // fillRects calls, red with two rectangles first.
    QVector<QVector<QRectF>> fills;
    for (int i = from; i < to; ++i) {
        const PreparedItem& item = page.items[i];
        // An invalid colour means no background.
        if (!item.fill.isValid())
            continue;
        qsizetype at = fillColors.indexOf(item.fill);
        if (at < 0) {
            fillColors.push_back(item.fill);
            fills.push_back({});
            at = fillColors.size() - 1;
        }
        fills[at].push_back(toPx(item.rect, px));
    }
    for (qsizetype c = 0; c < fillColors.size(); ++c)
        canvas.fillRects(fillColors[c], fills[c]);
    for (int i = from; i < to; ++i)
        drawText(canvas, page.items[i], px, i, highlights);
    // Gathered glyphs must reach the canvas before the frames, or text would land above the frame
    // layer; this also empties m_glyphs for the next run.
    flushGlyphs(canvas);
    // Frames, one pen per line colour and width: whole boxes as rectangles, single sides as
    // lines.
    struct FramePen {
        Stroke stroke;
        QVector<QRectF> boxes;
        QVector<QLineF> sides;
    };
    QVector<FramePen> pens;
    for (int i = from; i < to; ++i) {
        const PreparedItem& item = page.items[i];
        const FrameStyle& frame = item.style->frame;
        if (frame.sides == FrameNone)
            continue;
        // Width is clamped at zero; square caps close the corners where separate side lines meet.
        const Stroke stroke{frame.color, std::max(0.0, frame.widthMm * px), Qt::SquareCap};
        FramePen* pen = nullptr;
        for (FramePen& p : pens) {
            if (p.stroke == stroke)
                pen = &p;
        }
        if (!pen) {
            pens.push_back({stroke, {}, {}});
            pen = &pens.back();
        }
        const QRectF r = toPx(item.rect, px);
        // A fully framed cell becomes one rectangle; other sides are bit flags, so Left|Top gives
        // two lines.
        if (frame.sides == FrameAll) {
            pen->boxes.push_back(r);
            continue;
        }
        if (frame.sides & FrameLeft)
            pen->sides.push_back({r.topLeft(), r.bottomLeft()});
        if (frame.sides & FrameTop)
            pen->sides.push_back({r.topLeft(), r.topRight()});
        if (frame.sides & FrameRight)
            pen->sides.push_back({r.topRight(), r.bottomRight()});
        if (frame.sides & FrameBottom)
            pen->sides.push_back({r.bottomLeft(), r.bottomRight()});
    }
    for (const FramePen& p : pens) {
        if (!p.boxes.isEmpty())
            canvas.strokeRects(p.stroke, p.boxes);
        if (!p.sides.isEmpty())
            canvas.strokeLines(p.stroke, p.sides);
    }
}

void PageRenderer::drawShape(PageCanvas& canvas, const PreparedItem& item, double px) {
    const ReportObject& style = *item.style;
    const QRectF r = toPx(item.rect, px);
    switch (item.kind) {
    // Texts are drawn by drawTextRun; render never sends them here.
    case ObjectKind::Text:
    case ObjectKind::CrossTab:
        break;
    case ObjectKind::Line:
        // A line object runs from the rectangle's top left to its bottom right, with flat caps so
        // it ends exactly at those corners.
        canvas.strokeLines({style.lineColor, std::max(0.0, style.lineWidthMm * px), Qt::FlatCap},
                           {QLineF(r.topLeft(), r.bottomRight())});
        break;
    case ObjectKind::Rectangle:
        if (item.fill.isValid())
            canvas.fillRects(item.fill, {r});
        // The outline is drawn only for a positive width, after the fill so it stays on top.
        if (style.lineWidthMm > 0)
            canvas.strokeRects({style.lineColor, style.lineWidthMm * px, Qt::SquareCap}, {r});
        break;
    case ObjectKind::Picture: {
        const QImage& image = picture(style);
        if (image.isNull())
            break;
        // Scaled to fit without distortion and centred: a 200 x 100 image in a 100 x 100 px box
        // becomes 100 x 50 at a vertical offset of 25.
        QSizeF size = image.size();
        size.scale(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.x() + (r.width() - size.width()) / 2,
                            r.y() + (r.height() - size.height()) / 2, size.width(), size.height());
        canvas.drawImage(target, image);
        drawFrame(canvas, item, px);
        break;
    }
    }
}

void PageRenderer::drawText(PageCanvas& canvas, const PreparedItem& item, double px, int index,
                            const QVector<TextHighlight>& highlights) {
    // An item with no lines draws nothing, not even its clip.
    if (item.lines.isEmpty())
        return;
    const ReportObject& style = *item.style;
    // Point sizes are rendered by the device's logical dpi, so this is the zoom relative to 1:1:
    // at 1200 dpi with px = 1200/25.4 it is 1; on a 96 dpi screen at twice the 1:1 px it is 2.
    const double fontScale = px * 25.4 / canvas.device()->logicalDpiY();
    const QFont& f = font(canvas, style, fontScale);
    const double pad = style.paddingMm;
    const double lineH = item.lineHeightMm;
    const double textH = item.lines.size() * lineH;
    double top = item.rect.top() + pad;
    const double inner = item.rect.height() - 2 * pad;
    // Alignment only moves text that fits: a 20 mm rect with 1 mm padding has inner 18; two 5 mm
    // lines make 10, so Center moves them down 4 mm and Bottom 8 mm.
    if (style.vAlign == VAlign::Center && textH < inner)
        top += (inner - textH) / 2;
    else if (style.vAlign == VAlign::Bottom && textH < inner)
        top += inner - textH;
    const double left = (item.rect.left() + pad) * px;
    const double width = (item.rect.width() - 2 * pad) * px;
    if (item.clip)
        canvas.pushClip(toPx(item.rect, px));
    for (int l = 0; l < item.lines.size(); ++l) {
        const QString& line = item.lines[l];
        // Empty lines keep their height but are never shaped or drawn.
        if (line.isEmpty())
            continue;
        const ShapedLine& shape = shaped(canvas, style, f, line);
        double x = left;
        if (style.hAlign != HAlign::Left)
            x += style.hAlign == HAlign::Right ? width - shape.width : (width - shape.width) / 2;
        const double lineTop = (top + l * lineH) * px;
        for (const TextHighlight& h : highlights) {
            // Highlights name items by position in page.items, which is why drawTextRun passes the
            // item's index.
            if (h.item == index && h.line == l) {
                const QFontMetricsF fm(f, canvas.device());
                // Offsets are measured from the font's advances over the line's characters, not
                // from the shaped runs, and the mark spans the full line height.
                const double hx = x + fm.horizontalAdvance(line.left(h.start));
                const double hw = fm.horizontalAdvance(line.mid(h.start, h.length));
                canvas.fillRects(kHighlight, {QRectF(hx, lineTop, hw, lineH * px)});
            }
        }
        // Shaped runs put their baseline shape.ascent below the origin, so subtracting it sets the
        // baseline item.ascentMm below the line's top.
        const QPointF origin(x, lineTop + item.ascentMm * px - shape.ascent);
        for (const QGlyphRun& run : shape.runs) {
            // Glyphs go out at once where a batch would lose something: inside a clip, since
            // batches are flushed after popClip; with decorations, since a flushed run keeps only
            // font, glyphs and positions; or when the canvas merges glyphs itself.
            if (item.clip || run.overline() || run.underline() || run.strikeOut() ||
                canvas.gathersGlyphs())
                canvas.drawGlyphs(run, origin, style.textColor);
            else
                addGlyphs(run, origin, style.textColor);
        }
    }
    if (item.clip)
        canvas.popClip();
}

// The glyphs of all lines in one font and colour go to the device as one run: a PDF gets one
// text object for them instead of one for every line of every cell.
void PageRenderer::addGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) {
    const QRawFont font = run.rawFont();
    GlyphBatch* batch = nullptr;
    // Batches are matched by exact raw font and colour.
    for (GlyphBatch& b : m_glyphs) {
        if (b.color == color && b.font == font)
            batch = &b;
    }
    if (!batch) {
        m_glyphs.push_back({font, color, {}, {}});
        batch = &m_glyphs.back();
    }
    batch->glyphs += run.glyphIndexes();
    // Positions are stored absolute, which is why flushGlyphs draws every batch at (0, 0).
    for (const QPointF& p : run.positions())
        batch->positions.push_back(p + origin);
}

void PageRenderer::flushGlyphs(PageCanvas& canvas) {
    for (const GlyphBatch& b : m_glyphs) {
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        canvas.drawGlyphs(run, QPointF(0, 0), b.color);
    }
    m_glyphs.clear();
}

void PageRenderer::drawFrame(PageCanvas& canvas, const PreparedItem& item, double px) {
    const FrameStyle& frame = item.style->frame;
    if (frame.sides == FrameNone)
        return;
    const Stroke stroke{frame.color, std::max(0.0, frame.widthMm * px), Qt::SquareCap};
    const QRectF r = toPx(item.rect, px);
    if (frame.sides == FrameAll) {
        // One path instead of four lines.
        canvas.strokeRects(stroke, {r});
        return;
    }
    QVector<QLineF> sides;
    if (frame.sides & FrameLeft)
        sides.push_back({r.topLeft(), r.bottomLeft()});
    if (frame.sides & FrameTop)
        sides.push_back({r.topLeft(), r.topRight()});
    if (frame.sides & FrameRight)
        sides.push_back({r.topRight(), r.bottomRight()});
    if (frame.sides & FrameBottom)
        sides.push_back({r.bottomLeft(), r.bottomRight()});
    canvas.strokeLines(stroke, sides);
}

} // namespace report
