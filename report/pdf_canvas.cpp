/*
 * Writes one page's drawing as PDF content operators into a byte buffer, implementing PageCanvas
 * for Document. The constructor sets a matrix so every later number is a device pixel with y
 * downwards, and finish closes the page. Fill and stroke state is cached in m_state, so repeated
 * colours and pens write nothing. That state is saved with each clip, so it matches the PDF state
 * restored by Q. Glyphs share one text object that stays open across consecutive drawGlyphs calls;
 * every other drawing call closes it first.
 */
#include "report/pdf_canvas.h"

#include "report/pdf_document.h"

#include <cmath>

namespace report::pdf {
namespace {

void appendGlyph(QByteArray& out, quint32 glyph) {
    static const char kHex[] = "0123456789ABCDEF";
    // Each glyph index becomes four hex digits of a two-byte code: glyph 419 is written 01A3; only
    // the low 16 bits are kept.
    const char digits[4] = {kHex[(glyph >> 12) & 15], kHex[(glyph >> 8) & 15],
                            kHex[(glyph >> 4) & 15], kHex[glyph & 15]};
    out.append(digits, 4);
}

} // namespace

Canvas::Canvas(Document& document, QPaintDevice* device, double pageHeightPt)
    : m_document(document), m_device(device) {
    // Device pixels, y downwards, as the pages are laid out; bevelled joins as Qt draws.
    const double scale = 72.0 / Document::kDpi;
    m_ops.reserve(64 * 1024);
    m_ops += "q ";
    appendNumber(m_ops, scale, 6);
    m_ops += " 0 0 ";
    appendNumber(m_ops, -scale, 6);
    m_ops += " 0 ";
    appendNumber(m_ops, pageHeightPt, 4);
    m_ops += " cm 2 j\n";
}

QByteArray Canvas::finish() {
    // Any open text object must end before the outer q is closed.
    endText();
    m_ops += "Q\n";
    return std::move(m_ops);
}

void Canvas::beginText(const QByteArray& font, double size) {
    if (!m_inText) {
        m_ops += "BT\n";
        m_inText = true;
        // Forgetting the font forces a Tf in each new text object.
        m_textFont.clear();
    }
    if (font == m_textFont && size == m_textSize)
        return;
    m_ops += '/';
    m_ops += font;
    m_ops += ' ';
    appendNumber(m_ops, size, 3);
    m_ops += " Tf\n";
    m_textFont = font;
    m_textSize = size;
}

void Canvas::endText() {
    if (!m_inText)
        return;
    m_ops += "ET\n";
    m_inText = false;
}

void Canvas::appendColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    appendNumber(m_ops, rgb.redF(), 3);
    m_ops += ' ';
    appendNumber(m_ops, rgb.greenF(), 3);
    m_ops += ' ';
    appendNumber(m_ops, rgb.blueF(), 3);
}

void Canvas::setFill(const QColor& color) {
    // An invalid cached fill means none was set yet, so the first call always writes one.
    if (m_state.fill.isValid() && m_state.fill == color)
        return;
    // Opacity goes through a named graphics state from the document, written only when it differs
    // from the current one.
    if (color.alpha() != m_state.fillAlpha) {
        m_ops += '/' + m_document.alphaResource(color.alpha(), false) + " gs ";
        m_state.fillAlpha = color.alpha();
    }
    appendColor(color);
    m_ops += " rg\n";
    m_state.fill = color;
}

void Canvas::setStroke(const Stroke& stroke) {
    if (m_state.strokeSet && m_state.stroke == stroke)
        return;
    if (stroke.color.alpha() != m_state.strokeAlpha) {
        m_ops += '/' + m_document.alphaResource(stroke.color.alpha(), true) + " gs ";
        m_state.strokeAlpha = stroke.color.alpha();
    }
    appendColor(stroke.color);
    m_ops += " RG ";
    appendNumber(m_ops, stroke.width);
    m_ops += " w ";
    // Qt's caps: flat ends the line at its point, square goes half the width beyond.
    m_ops += stroke.cap == Qt::FlatCap ? "0" : stroke.cap == Qt::RoundCap ? "1" : "2";
    m_ops += " J\n";
    m_state.stroke = stroke;
    m_state.strokeSet = true;
}

// Device pixels of 1/1200 inch to a tenth: finer than any printer puts a dot.
void Canvas::appendPoint(const QPointF& p) {
    appendNumber(m_ops, p.x(), 1);
    m_ops += ' ';
    appendNumber(m_ops, p.y(), 1);
}

void Canvas::appendRect(const QRectF& r) {
    appendPoint(r.topLeft());
    m_ops += ' ';
    appendNumber(m_ops, r.width(), 1);
    m_ops += ' ';
    appendNumber(m_ops, r.height(), 1);
    m_ops += " re\n";
}

void Canvas::fillRects(const QColor& color, const QVector<QRectF>& rects) {
    endText();
    // Empty lists and fully transparent colours write nothing, yet the text object is still
    // closed.
    if (rects.isEmpty() || color.alpha() == 0)
        return;
    setFill(color);
    for (const QRectF& r : rects)
        appendRect(r);
    m_ops += "f\n";
}

void Canvas::strokeRects(const Stroke& stroke, const QVector<QRectF>& rects) {
    endText();
    if (rects.isEmpty() || stroke.color.alpha() == 0)
        return;
    setStroke(stroke);
    for (const QRectF& r : rects)
        appendRect(r);
    m_ops += "S\n";
}

void Canvas::strokeLines(const Stroke& stroke, const QVector<QLineF>& lines) {
    endText();
    if (lines.isEmpty() || stroke.color.alpha() == 0)
        return;
    setStroke(stroke);
    for (const QLineF& l : lines) {
        appendPoint(l.p1());
        m_ops += " m ";
        appendPoint(l.p2());
        m_ops += " l\n";
    }
    m_ops += "S\n";
}

void Canvas::drawGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.isEmpty() || positions.size() != glyphs.size() || color.alpha() == 0)
        return;
    const QRawFont raw = run.rawFont();
    // The document's font set gives the resource name and glyph widths for this raw font and is
    // told which glyphs it must hold.
    const Fonts::Font& font = m_document.fonts().use(raw, glyphs);
    const double size = raw.pixelSize();
    if (size <= 0)
        return;
    // The raw font's pixel size is the text size, as the current matrix already maps pixels.
    beginText(font.resource, size);
    setFill(color);
    // Glyphs on one baseline go into one string while each falls where the one before ends
    // (a small shift, as kerning makes, is written between them); a new line or a gap starts
    // a new string at its own place.
    bool open = false;
    double penX = 0; // where the viewer places the next glyph
    double baseline = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF p = origin + positions[i];
        const quint32 g = glyphs[i];
        if (open) {
            const double shift = p.x() - penX;
            // A string ends when the baseline moves over 0.05 px, or the next glyph lies more than
            // a size to the left or a quarter size to the right of the pen.
            if (std::abs(p.y() - baseline) > 0.05 || shift < -size || shift > size / 4) {
                m_ops += ">] TJ\n";
                open = false;
            } else if (std::abs(shift) > 0.05) {
                m_ops += '>';
                // TJ numbers are thousandths of the size and move the pen back: a glyph 2 px right
                // of penX at size 100 gives -20, and penX then gains 2 to match; values are
                // rounded to a tenth.
                const double adjust = std::round(-shift * 10000 / size) / 10;
                appendNumber(m_ops, adjust, 1);
                m_ops += '<';
                penX -= adjust * size / 1000;
            }
        }
        if (!open) {
            // The text matrix negates y again so glyphs stand upright in the y-downwards space,
            // starting at the glyph's own position.
            m_ops += "1 0 0 -1 ";
            appendPoint(p);
            m_ops += " Tm [<";
            open = true;
            penX = p.x();
            baseline = p.y();
        }
        appendGlyph(m_ops, g);
        // The pen advances by the font's width for the glyph, given in thousandths of the size.
        penX += font.widths[g] * size / 1000;
    }
    if (open)
        m_ops += ">] TJ\n";
    if (run.underline() || run.overline() || run.strikeOut())
        drawDecorations(run, origin, color);
}

void Canvas::drawDecorations(const QGlyphRun& run, const QPointF& origin, const QColor& color) {
    const QRawFont raw = run.rawFont();
    const QList<QPointF> positions = run.positions();
    const QList<quint32> glyphs = run.glyphIndexes();
    // Bars run from the first glyph's position to the end of the last glyph's advance.
    const QList<QPointF> last = raw.advancesForGlyphIndexes({glyphs.back()});
    const double left = origin.x() + positions.front().x();
    const double right = origin.x() + positions.back().x() + (last.isEmpty() ? 0 : last[0].x());
    const double baseline = origin.y() + positions.front().y();
    // Bars are at least one device pixel thick.
    const double thickness = std::max(1.0, raw.lineThickness());
    QVector<QRectF> bars;
    if (run.underline())
        bars.push_back(QRectF(left, baseline + raw.underlinePosition() - thickness / 2,
                              right - left, thickness));
    if (run.overline())
        bars.push_back(QRectF(left, baseline - raw.ascent(), right - left, thickness));
    if (run.strikeOut())
        bars.push_back(
            QRectF(left, baseline - raw.ascent() / 3 - thickness / 2, right - left, thickness));
    fillRects(color, bars);
}

void Canvas::drawImage(const QRectF& target, const QImage& image) {
    endText();
    const QByteArray name = m_document.imageResource(image);
    // The image's unit square, turned upright in the y-downwards space of the page.
    m_ops += "q ";
    appendNumber(m_ops, target.width(), 1);
    m_ops += " 0 0 ";
    appendNumber(m_ops, -target.height(), 1);
    m_ops += ' ';
    // The bottom left is the image's origin because the page space is flipped.
    appendPoint(target.bottomLeft());
    m_ops += " cm /" + name + " Do Q\n";
}

void Canvas::pushClip(const QRectF& rect) {
    endText();
    // Q restores the viewer's fill, stroke and opacity, so the cached state is saved here to
    // follow it back.
    m_saved.push_back(m_state);
    m_ops += "q ";
    appendRect(rect);
    m_ops += "W n\n";
}

void Canvas::popClip() {
    endText();
    // A pop without a push writes nothing.
    if (m_saved.isEmpty())
        return;
    m_ops += "Q\n";
    m_state = m_saved.takeLast();
}

void Canvas::shapedText(const QString& text, const QList<QGlyphRun>& runs) {
    m_document.fonts().noteText(text, runs);
}

} // namespace report::pdf
