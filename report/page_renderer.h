#pragma once

#include "report/page_canvas.h"
#include "report/prepared_report.h"
#include "report/text_key.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QVector>

class QPainter;

namespace report {

// A found piece of text to mark on a page: item, line of the item, characters of the line.
struct TextHighlight {
    int item = -1;
    int line = 0;
    int start = 0;
    int length = 0;
};

// Draws prepared pages on a canvas: the preview, the printer and PDF get the same vector
// drawing. Fonts, shaped lines and pictures are kept between pages.
class PageRenderer {
public:
    // Draws the page with its top left corner at the painter's origin, `pxPerMm` device pixels
    // to the millimetre.
    void render(QPainter& painter, const PreparedPage& page, double pxPerMm,
                const QVector<TextHighlight>& highlights = {});
    void render(PageCanvas& canvas, const PreparedPage& page, double pxPerMm,
                const QVector<TextHighlight>& highlights = {});

private:
    // A line shaped once for a font and a device: list texts repeat, and shaping is most of
    // the cost of drawing text.
    struct ShapedLine {
        QList<QGlyphRun> runs;
        double width = 0;
        double ascent = 0;
    };
    const ShapedLine& shaped(PageCanvas& canvas, const ReportObject& style, const QFont& font,
                             const QString& text);
    const QFont& font(PageCanvas& canvas, const ReportObject& style, double fontScale);
    const QImage& picture(const ReportObject& style);
    static bool isText(const PreparedItem& item);
    void drawTextRun(PageCanvas& canvas, const PreparedPage& page, int from, int to, double px,
                     const QVector<TextHighlight>& highlights);
    void drawShape(PageCanvas& canvas, const PreparedItem& item, double px);
    void drawText(PageCanvas& canvas, const PreparedItem& item, double px, int itemIndex,
                  const QVector<TextHighlight>& highlights);
    static void drawFrame(PageCanvas& canvas, const PreparedItem& item, double px);
    void addGlyphs(const QGlyphRun& run, const QPointF& origin, const QColor& color);
    void flushGlyphs(PageCanvas& canvas);

    // Glyphs of one font and colour gathered over a run of texts, drawn at its end.
    struct GlyphBatch {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QVector<GlyphBatch> m_glyphs;

    QHash<const ReportObject*, QFont> m_fonts;
    QHash<const ReportObject*, TextMap<ShapedLine>> m_shaped;
    double m_fontScale = 0;
    const void* m_device = nullptr;
    QHash<const ReportObject*, QImage> m_pictures;
};

} // namespace report
