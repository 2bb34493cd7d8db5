#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVector>

class QPaintDevice;
class QPainter;

namespace report {

// How lines are drawn: colour, width in device pixels (0: the thinnest line the device draws)
// and the shape of their ends.
struct Stroke {
    QColor color;
    double width = 0;
    Qt::PenCapStyle cap = Qt::SquareCap;

    bool operator==(const Stroke&) const = default;
};

// What a page is drawn with, in device pixels from the page's top left corner. The preview and
// the printer draw through QPainter; the PDF export writes the same drawing out itself.
class PageCanvas {
public:
    virtual ~PageCanvas() = default;

    // The device texts are shaped for: its resolution sets the fonts' sizes in pixels.
    virtual QPaintDevice* device() const = 0;
    virtual void fillRects(const QColor& color, const QVector<QRectF>& rects) = 0;
    virtual void strokeRects(const Stroke& stroke, const QVector<QRectF>& rects) = 0;
    virtual void strokeLines(const Stroke& stroke, const QVector<QLineF>& lines) = 0;
    // The glyphs of the run placed from origin, in one colour, with the run's underline,
    // overline or strike-out.
    virtual void drawGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) = 0;
    virtual void drawImage(const QRectF& target, const QImage& image) = 0;
    // What is drawn until popClip is cut at the rectangle.
    virtual void pushClip(const QRectF& rect) = 0;
    virtual void popClip() = 0;
    // True when the canvas puts the glyphs of consecutive runs together itself; the renderer
    // then hands each line over as it comes instead of gathering a page's glyphs by font.
    virtual bool gathersGlyphs() const { return false; }
    // The text a line's glyphs were shaped from, told once for each distinct line: a PDF maps
    // its glyphs back to the characters, so that its text can be searched and copied.
    virtual void shapedText(const QString& text, const QList<QGlyphRun>& runs) {
        Q_UNUSED(text);
        Q_UNUSED(runs);
    }
};

// A canvas over a QPainter (the preview, the printer, pictures).
class PainterCanvas : public PageCanvas {
public:
    explicit PainterCanvas(QPainter& painter);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    QPaintDevice* device() const override;
    void fillRects(const QColor& color, const QVector<QRectF>& rects) override;
    void strokeRects(const Stroke& stroke, const QVector<QRectF>& rects) override;
    void strokeLines(const Stroke& stroke, const QVector<QLineF>& lines) override;
    void drawGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) override;
    void drawImage(const QRectF& target, const QImage& image) override;
    void pushClip(const QRectF& rect) override;
    void popClip() override;

private:
    void setStroke(const Stroke& stroke);

    QPainter& m_painter;
};

} // namespace report
