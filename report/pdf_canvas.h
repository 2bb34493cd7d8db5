#pragma once

#include "report/page_canvas.h"

#include <QByteArray>
#include <QVector>

namespace report::pdf {

class Document;

// One page's drawing as PDF content: the operators go into a buffer the document writes out
// when the page ends. Coordinates are the device pixels the page is drawn in, y downwards.
class Canvas : public PageCanvas {
public:
    Canvas(Document& document, QPaintDevice* device, double pageHeightPt);

    QPaintDevice* device() const override { return m_device; }
    void fillRects(const QColor& color, const QVector<QRectF>& rects) override;
    void strokeRects(const Stroke& stroke, const QVector<QRectF>& rects) override;
    void strokeLines(const Stroke& stroke, const QVector<QLineF>& lines) override;
    void drawGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color) override;
    void drawImage(const QRectF& target, const QImage& image) override;
    void pushClip(const QRectF& rect) override;
    void popClip() override;
    void shapedText(const QString& text, const QList<QGlyphRun>& runs) override;
    bool gathersGlyphs() const override { return true; }

    // The page's content stream, closed.
    QByteArray finish();

private:
    struct State {
        QColor fill;
        Stroke stroke;
        bool strokeSet = false;
        int fillAlpha = 255;
        int strokeAlpha = 255;
    };
    void setFill(const QColor& color);
    void setStroke(const Stroke& stroke);
    void appendRect(const QRectF& r);
    void appendPoint(const QPointF& p);
    void appendColor(const QColor& color);
    void drawDecorations(const QGlyphRun& run, const QPointF& origin, const QColor& color);
    // Texts drawn one after another share one text object; anything else closes it.
    void beginText(const QByteArray& font, double size);
    void endText();

    Document& m_document;
    QPaintDevice* m_device;
    QByteArray m_ops;
    State m_state;
    QVector<State> m_saved;
    bool m_inText = false;
    QByteArray m_textFont;
    double m_textSize = 0;
};

} // namespace report::pdf
