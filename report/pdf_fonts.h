#pragma once

#include "report/pdf_file.h"

#include <QByteArray>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <stdexcept>
#include <vector>

namespace report::pdf {

// A font this writer cannot embed (outlines that are not TrueType); the export falls back to
// Qt's PDF writer.
class UnsupportedFont : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fonts of a document. Each is embedded once as a subset of the glyphs drawn with it
// (TrueType outlines, glyph numbers kept), with the glyphs' widths and a map back to the
// characters they were shaped from, so that the text can be searched and copied.
class Fonts {
public:
    struct Font {
        QRawFont raw;
        QByteArray resource; // "F1"
        int id = 0;          // the Type0 font object
        double unitsPerEm = 1000;
        // By glyph: its advance in thousandths of the em, as the file keeps it; < 0 when the
        // glyph was never drawn.
        std::vector<double> widths;
        QHash<quint32, QString> text; // glyph -> the characters it stands for
    };

    explicit Fonts(File& file);

    // The font a run's glyphs are drawn with; notes the glyphs as used. Throws UnsupportedFont.
    Font& use(const QRawFont& raw, const QList<quint32>& glyphs);
    // Maps glyphs back to the text they were shaped from.
    void noteText(const QString& text, const QList<QGlyphRun>& runs);
    // "/F1 5 0 R /F2 9 0 R" for the page resources.
    QByteArray resourceEntries() const;
    // Writes every font used; called once, after the last page.
    void writeAll();

private:
    Font& entry(const QRawFont& raw);
    void writeFont(Font& font, int index);

    File& m_file;
    std::vector<Font> m_fonts;
    // The sizes of a font are one font in the file; the last size asked for is found quickest.
    QList<QPair<QRawFont, int>> m_sizes;
};

} // namespace report::pdf
