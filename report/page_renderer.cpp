#include "report/page_renderer.h"

#include "report/text_layout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace report {
namespace {

const QColor kHighlight(255, 230, 0);

QRectF toPx(const QRectF& mm, double px) {
    return QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px);
}

} // namespace

const QFont& PageRenderer::font(QPainter& painter, const ReportObject& style, double fontScale) {
    if (fontScale != m_fontScale || painter.device() != m_device) {
        m_fonts.clear();
        m_shaped.clear();
        m_fontScale = fontScale;
        m_device = painter.device();
    }
    auto it = m_fonts.find(&style);
    if (it == m_fonts.end()) {
        QFont f(makeFont(style.font), painter.device());
        f.setPointSizeF(style.font.sizePt * fontScale);
        it = m_fonts.insert(&style, f);
    }
    return *it;
}

const PageRenderer::ShapedLine& PageRenderer::shaped(QPainter& painter, const ReportObject& style,
                                                     const QFont& font, const QString& text) {
    constexpr qsizetype kMaxCached = 5000;
    QHash<QString, ShapedLine>& lines = m_shaped[&style];
    auto it = lines.constFind(text);
    if (it != lines.constEnd())
        return *it;
    if (lines.size() >= kMaxCached)
        lines.clear();
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedLine shapedLine;
    if (line.isValid()) {
        shapedLine.runs = layout.glyphRuns();
        shapedLine.width = line.naturalTextWidth();
        shapedLine.ascent = line.ascent();
    }
    return *lines.insert(text, shapedLine);
}

const QImage& PageRenderer::picture(const ReportObject& style) {
    auto it = m_pictures.find(&style);
    if (it == m_pictures.end())
        it = m_pictures.insert(&style, QImage::fromData(style.png, "PNG"));
    return *it;
}

void PageRenderer::render(QPainter& painter, const PreparedPage& page, double px,
                          const QVector<TextHighlight>& highlights) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int count = static_cast<int>(page.items.size());
    for (int i = 0; i < count;) {
        if (isText(page.items[i])) {
            // A run of texts (the cells of a list) is drawn in layers: backgrounds, texts,
            // frames, each layer with as few changes of pen and brush as its colours allow.
            // Every state change costs a PDF several operators, and a list has thousands of
            // cells; frames over all backgrounds also keep the shared edges of cells whole.
            int end = i + 1;
            while (end < count && isText(page.items[end]))
                ++end;
            drawTextRun(painter, page, i, end, px, highlights);
            i = end;
            continue;
        }
        drawShape(painter, page.items[i], px);
        ++i;
    }
    painter.restore();
}

bool PageRenderer::isText(const PreparedItem& item) {
    return item.kind == ObjectKind::Text || item.kind == ObjectKind::CrossTab;
}

void PageRenderer::drawTextRun(QPainter& painter, const PreparedPage& page, int from, int to,
                               double px, const QVector<TextHighlight>& highlights) {
    // Backgrounds, one brush per colour in the order the colours first appear.
    QVector<QColor> fillColors;
    QVector<QVector<QRectF>> fills;
    for (int i = from; i < to; ++i) {
        const PreparedItem& item = page.items[i];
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
    painter.setPen(Qt::NoPen);
    for (qsizetype c = 0; c < fillColors.size(); ++c) {
        painter.setBrush(fillColors[c]);
        painter.drawRects(fills[c].constData(), static_cast<int>(fills[c].size()));
    }
    painter.setBrush(Qt::NoBrush);
    for (int i = from; i < to; ++i)
        drawText(painter, page.items[i], px, i, highlights);
    flushGlyphs(painter);
    // Frames, one pen per line colour and width: whole boxes as rectangles, single sides as
    // lines.
    struct FramePen {
        QColor color;
        double width = 0;
        QVector<QRectF> boxes;
        QVector<QLineF> sides;
    };
    QVector<FramePen> pens;
    for (int i = from; i < to; ++i) {
        const PreparedItem& item = page.items[i];
        const FrameStyle& frame = item.style->frame;
        if (frame.sides == FrameNone)
            continue;
        FramePen* pen = nullptr;
        for (FramePen& p : pens) {
            if (p.color == frame.color && p.width == frame.widthMm)
                pen = &p;
        }
        if (!pen) {
            pens.push_back({frame.color, frame.widthMm, {}, {}});
            pen = &pens.back();
        }
        const QRectF r = toPx(item.rect, px);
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
        QPen pen(p.color, std::max(0.0, p.width * px));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        if (!p.boxes.isEmpty())
            painter.drawRects(p.boxes.constData(), static_cast<int>(p.boxes.size()));
        if (!p.sides.isEmpty())
            painter.drawLines(p.sides.constData(), static_cast<int>(p.sides.size()));
    }
}

void PageRenderer::drawShape(QPainter& painter, const PreparedItem& item, double px) {
    const ReportObject& style = *item.style;
    const QRectF r = toPx(item.rect, px);
    switch (item.kind) {
    case ObjectKind::Text:
    case ObjectKind::CrossTab:
        break;
    case ObjectKind::Line: {
        QPen pen(style.lineColor, std::max(0.0, style.lineWidthMm * px));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    case ObjectKind::Rectangle: {
        QPen pen(style.lineColor, std::max(0.0, style.lineWidthMm * px));
        painter.setPen(style.lineWidthMm > 0 ? pen : QPen(Qt::NoPen));
        painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(r);
        painter.setBrush(Qt::NoBrush);
        break;
    }
    case ObjectKind::Picture: {
        const QImage& image = picture(style);
        if (image.isNull())
            break;
        QSizeF size = image.size();
        size.scale(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.x() + (r.width() - size.width()) / 2,
                            r.y() + (r.height() - size.height()) / 2, size.width(), size.height());
        painter.drawImage(target, image);
        drawFrame(painter, item, px);
        break;
    }
    }
}

void PageRenderer::drawText(QPainter& painter, const PreparedItem& item, double px, int index,
                            const QVector<TextHighlight>& highlights) {
    if (item.lines.isEmpty())
        return;
    const ReportObject& style = *item.style;
    const double fontScale = px * 25.4 / painter.device()->logicalDpiY();
    const QFont& f = font(painter, style, fontScale);
    if (item.clip)
        setTextPen(painter, style.textColor);
    const double pad = style.paddingMm;
    const double lineH = item.lineHeightMm;
    const double textH = item.lines.size() * lineH;
    double top = item.rect.top() + pad;
    const double inner = item.rect.height() - 2 * pad;
    if (style.vAlign == VAlign::Center && textH < inner)
        top += (inner - textH) / 2;
    else if (style.vAlign == VAlign::Bottom && textH < inner)
        top += inner - textH;
    const double left = (item.rect.left() + pad) * px;
    const double width = (item.rect.width() - 2 * pad) * px;
    if (item.clip) {
        painter.save();
        painter.setClipRect(QRectF(item.rect.x() * px, item.rect.y() * px, item.rect.width() * px,
                                   item.rect.height() * px));
    }
    for (int l = 0; l < item.lines.size(); ++l) {
        const QString& line = item.lines[l];
        if (line.isEmpty())
            continue;
        const ShapedLine& shape = shaped(painter, style, f, line);
        double x = left;
        if (style.hAlign != HAlign::Left)
            x += style.hAlign == HAlign::Right ? width - shape.width : (width - shape.width) / 2;
        const double lineTop = (top + l * lineH) * px;
        for (const TextHighlight& h : highlights) {
            if (h.item == index && h.line == l) {
                const QFontMetricsF fm(f, painter.device());
                const double hx = x + fm.horizontalAdvance(line.left(h.start));
                const double hw = fm.horizontalAdvance(line.mid(h.start, h.length));
                painter.fillRect(QRectF(hx, lineTop, hw, lineH * px), kHighlight);
            }
        }
        const QPointF origin(x, lineTop + item.ascentMm * px - shape.ascent);
        for (const QGlyphRun& run : shape.runs) {
            if (item.clip || run.overline() || run.underline() || run.strikeOut())
                painter.drawGlyphRun(origin, run);
            else
                addGlyphs(run, origin, style.textColor);
        }
    }
    if (item.clip)
        painter.restore();
}

void PageRenderer::setTextPen(QPainter& painter, const QColor& color) {
    if (painter.pen().style() != Qt::SolidLine || painter.pen().color() != color ||
        painter.pen().widthF() != 0)
        painter.setPen(QPen(color, 0));
}

// The glyphs of all lines in one font and colour go to the device as one run: a PDF gets one
// text object for them instead of one for every line of every cell.
void PageRenderer::addGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) {
    const QRawFont font = run.rawFont();
    GlyphBatch* batch = nullptr;
    for (GlyphBatch& b : m_glyphs) {
        if (b.color == color && b.font == font)
            batch = &b;
    }
    if (!batch) {
        m_glyphs.push_back({font, color, {}, {}});
        batch = &m_glyphs.back();
    }
    batch->glyphs += run.glyphIndexes();
    for (const QPointF& p : run.positions())
        batch->positions.push_back(p + origin);
}

void PageRenderer::flushGlyphs(QPainter& painter) {
    for (const GlyphBatch& b : m_glyphs) {
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        setTextPen(painter, b.color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    m_glyphs.clear();
}

void PageRenderer::drawFrame(QPainter& painter, const PreparedItem& item, double px) {
    const FrameStyle& frame = item.style->frame;
    if (frame.sides == FrameNone)
        return;
    QPen pen(frame.color, std::max(0.0, frame.widthMm * px));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const QRectF r = toPx(item.rect, px);
    if (frame.sides == FrameAll) {
        // One path instead of four lines: a list has a framed box for every cell.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        return;
    }
    if (frame.sides & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.sides & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.sides & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.sides & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace report
