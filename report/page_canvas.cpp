/*
 * Implements the page canvas over a QPainter, mapping each call onto QPainter drawing with the pen
 * and brush set for it. The constructor saves the painter's state and turns on antialiasing, and
 * the destructor restores it, so the caller's settings come back when the canvas goes away.
 * pushClip and popClip add nested save and restore pairs, so they must be balanced during the
 * canvas's life.
 */
#include "report/page_canvas.h"

#include <QPainter>

namespace report {

PainterCanvas::PainterCanvas(QPainter& painter) : m_painter(painter) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

PainterCanvas::~PainterCanvas() {
    m_painter.restore();
}

QPaintDevice* PainterCanvas::device() const {
    return m_painter.device();
}

void PainterCanvas::fillRects(const QColor& color, const QVector<QRectF>& rects) {
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawRects(rects.constData(), static_cast<int>(rects.size()));
    // The brush is cleared so later calls that only set a pen do not fill.
    m_painter.setBrush(Qt::NoBrush);
}

void PainterCanvas::setStroke(const Stroke& stroke) {
    // A negative width becomes 0, the thinnest line the device draws.
    QPen pen(stroke.color, std::max(0.0, stroke.width));
    pen.setCapStyle(stroke.cap);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
}

void PainterCanvas::strokeRects(const Stroke& stroke, const QVector<QRectF>& rects) {
    setStroke(stroke);
    m_painter.drawRects(rects.constData(), static_cast<int>(rects.size()));
}

void PainterCanvas::strokeLines(const Stroke& stroke, const QVector<QLineF>& lines) {
    setStroke(stroke);
    m_painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void PainterCanvas::drawGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) {
    // Each change of pen costs a PDF or a printer several operators: keep an equal one.
    const QPen& pen = m_painter.pen();
    // Width 0 is the thinnest line, matching the pen set for glyph drawing.
    if (pen.style() != Qt::SolidLine || pen.color() != color || pen.widthF() != 0)
        m_painter.setPen(QPen(color, 0));
    m_painter.drawGlyphRun(origin, run);
}

void PainterCanvas::drawImage(const QRectF& target, const QImage& image) {
    m_painter.drawImage(target, image);
}

void PainterCanvas::pushClip(const QRectF& rect) {
    m_painter.save();
    m_painter.setClipRect(rect);
}

void PainterCanvas::popClip() {
    m_painter.restore();
}

} // namespace report
