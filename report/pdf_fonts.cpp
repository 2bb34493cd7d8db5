/*
 * Collects, page by page, each font face drawn and the glyphs drawn with it, then writes each face
 * once, after the last page, as a Type0 font with a CIDFontType2 descendant, a descriptor, a
 * TrueType subset and a ToUnicode map. use() and noteText() both go through entry(), which folds
 * every pixel size of a face into one Font, so widths and text from every size gather in that one
 * Font. The object number of each Type0 font is reserved when the face is first met, so pages can
 * name it through resourceEntries() long before writeAll() writes it. writeAll() must come last:
 * it reads the widths and text that the drawing collected.
 */
#include "report/pdf_fonts.h"

#include "report/font_subset.h"

#include <algorithm>

namespace report::pdf {
namespace {

// Keeps only the low 16 bits as four hex digits: 0x41 gives "0041". It serves both glyph numbers
// and UTF-16 code units in the CMap.
QByteArray hex4(quint32 v) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%04X", v & 0xFFFF);
    return QByteArray(buffer, 4);
}

// A PostScript name: letters, digits and hyphens only.
QByteArray postScriptName(const QRawFont& raw) {
    // "Times New Roman" in style "Bold" gives "TimesNewRoman-Bold"; spaces and other non-ASCII
    // characters are dropped.
    QByteArray name;
    const QString full = raw.familyName() + QLatin1Char('-') + raw.styleName();
    for (QChar c : full) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name.append(c.toLatin1());
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// Six capitals that mark a subset's name, different for each font of the file.
QByteArray subsetTag(int index) {
    // The index is written in base 26, right-aligned and padded with A: 0 gives "AAAAAA", 1 gives
    // "AAAAAB" and 27 gives "AAAABB". Each font passes its own position in m_fonts, so no two
    // fonts share a tag.
    QByteArray tag(6, 'A');
    for (int i = 5; i >= 0 && index > 0; --i, index /= 26)
        tag[i] = static_cast<char>('A' + index % 26);
    return tag;
}

QByteArray toUnicodeCMap(const QHash<quint32, QString>& text) {
    // Glyphs are sorted so the map comes out the same for the same content. With 250 glyphs the
    // loop writes blocks of 100, 100 and 50, and each line maps a glyph to every UTF-16 unit of
    // its text.
    QList<quint32> glyphs = text.keys();
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries to a block.
    for (qsizetype from = 0; from < glyphs.size(); from += 100) {
        const qsizetype to = std::min(glyphs.size(), from + 100);
        out += QByteArray::number(to - from) + " beginbfchar\n";
        for (qsizetype i = from; i < to; ++i) {
            out += '<' + hex4(glyphs[i]) + "> <";
            for (QChar c : text.value(glyphs[i]))
                out += hex4(c.unicode());
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

QByteArray widthArray(const std::vector<double>& widths) {
    // Runs of consecutive glyphs share one entry: "first [w1 w2 ...]".
    QByteArray out("[");
    // Negative widths break a run: widths {-1, 500, 600, -1, 250} give "[1 [500 600]\n4 [250]]".
    bool open = false;
    for (std::size_t g = 0; g < widths.size(); ++g) {
        if (widths[g] < 0) {
            if (open)
                out += "]\n";
            open = false;
            continue;
        }
        if (!open) {
            out += QByteArray::number(static_cast<qulonglong>(g)) + " [";
            open = true;
        } else {
            out += ' ';
        }
        appendNumber(out, widths[g], 1);
    }
    if (open)
        out += ']';
    out += ']';
    return out;
}

} // namespace

Fonts::Fonts(File& file) : m_file(file) {}

Fonts::Font& Fonts::entry(const QRawFont& raw) {
    // This is a most-recently-used list searched from its end, so a run that repeats the last face
    // matches on the first comparison. A hit is moved to the end.
    for (qsizetype i = m_sizes.size() - 1; i >= 0; --i) {
        if (m_sizes[i].first == raw) {
            if (i != m_sizes.size() - 1)
                m_sizes.move(i, m_sizes.size() - 1);
            return m_fonts[m_sizes.back().second];
        }
    }
    // On a miss, a face with the same family, style name, weight and style is reused, so that 10
    // pt and 12 pt of one face share one subset.
    auto same = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const Font& f) {
        return f.raw.familyName() == raw.familyName() && f.raw.styleName() == raw.styleName() &&
               f.raw.weight() == raw.weight() && f.raw.style() == raw.style();
    });
    if (same == m_fonts.end()) {
        const QByteArray head = raw.fontTable("head");
        // Only faces with glyf and head tables are embedded. The check runs once per face, so a
        // face refused here throws before anything of it has been written.
        if (raw.fontTable("glyf").isEmpty() || head.isEmpty())
            throw UnsupportedFont("the font " + raw.familyName().toStdString() +
                                  " has no TrueType outlines");
        // Qt makes up a bold or italic face the family lacks (thicker or slanted outlines);
        // embedded as it is, the font would print upright and thin.
        const int macStyle = fontInt16(head, 44);
        const QByteArray os2 = raw.fontTable("OS/2");
        // The OS/2 weight class at byte 4 decides boldness when the table is there (600 or more is
        // bold). Without it, bit 0 of the head table's macStyle decides.
        const bool boldFile =
            os2.size() >= 6 ? (fontInt16(os2, 4) & 0xFFFF) >= 600 : (macStyle & 1) != 0;
        // A face counts as italic if macStyle bit 1 is set or the post table's italic angle at
        // byte 4 is not zero.
        const bool italicFile = (macStyle & 2) != 0 || fontUInt32(raw.fontTable("post"), 4) != 0;
        if ((raw.weight() >= QFont::DemiBold && !boldFile) ||
            (raw.style() != QFont::StyleNormal && !italicFile))
            throw UnsupportedFont("the font " + raw.familyName().toStdString() +
                                  " lacks the bold or italic face asked for");
        Font font;
        font.raw = raw;
        font.resource = "F" + QByteArray::number(m_fonts.size() + 1);
        font.id = m_file.reserve();
        // unitsPerEm from head byte 18, kept at 16 or more, only scales the bounding box in
        // writeFont.
        font.unitsPerEm = std::max(16, fontInt16(head, 18));
        m_fonts.push_back(font);
        same = m_fonts.end() - 1;
    }
    const int index = static_cast<int>(same - m_fonts.begin());
    m_sizes.push_back({raw, index});
    // The list holds at most 32 sizes; the one asked for least recently is dropped first.
    if (m_sizes.size() > 32)
        m_sizes.removeFirst();
    return m_fonts[index];
}

Fonts::Font& Fonts::use(const QRawFont& raw, const QList<quint32>& glyphs) {
    Font& font = entry(raw);
    QList<quint32> fresh;
    for (quint32 g : glyphs) {
        // Widths grow on demand, filled with -1 (not drawn). Each new glyph is listed once, so a
        // run that repeats a glyph asks Qt for its advance only once.
        if (g >= font.widths.size())
            font.widths.resize(g + 1, -1.0);
        if (font.widths[g] < 0 && !fresh.contains(g))
            fresh.push_back(g);
    }
    if (!fresh.isEmpty()) {
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(fresh, QRawFont::UseDesignMetrics);
        const double em = raw.pixelSize() > 0 ? raw.pixelSize() : 1;
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            // Rounded as the file keeps it, so that the writer's idea of where the next glyph
            // falls is the viewer's.
            QByteArray rounded;
            // An advance is turned into thousandths of the em. At pixel size 40, an advance of
            // 22.4 px gives 560.0. It is rounded to one decimal exactly as widthArray writes it.
            appendNumber(rounded, advances.value(i).x() * 1000 / em, 1);
            font.widths[fresh[i]] = rounded.toDouble();
        }
    }
    return font;
}

void Fonts::noteText(const QString& text, const QList<QGlyphRun>& runs) {
    for (const QChar c : text) {
        // Skipping the whole text drops its ToUnicode entries. The glyphs still reach writeFont's
        // own-cmap lookup.
        if (c.isSurrogate())
            return; // one glyph for two characters: the lookup below counts characters
    }
    for (const QGlyphRun& run : runs) {
        Font& font = entry(run.rawFont());
        // cmap has one glyph per character of text, and `at` moves forward through it as the run's
        // glyphs are matched in order.
        const QList<quint32> cmap = run.rawFont().glyphIndexesForString(text);
        const QList<quint32> glyphs = run.glyphIndexes();
        qsizetype at = 0;
        for (qsizetype j = 0; j < glyphs.size() && at < cmap.size(); ++j) {
            const quint32 g = glyphs[j];
            const qsizetype k = cmap.indexOf(g, at);
            if (k >= 0) {
                if (g != 0) // .notdef stands for any character the font lacks
                    font.text.insert(g, QString(text[k]));
                at = k + 1;
                continue;
            }
            // A glyph no single character maps to (a ligature) stands for the characters up to
            // the next glyph's.
            qsizetype next = j + 1 < glyphs.size() ? cmap.indexOf(glyphs[j + 1], at) : -1;
            // With "fi" shaped as one ligature glyph L, L is not in cmap [f, i] and no glyph
            // follows it, so next becomes 2 and L maps to "fi". A direct match overwrites an
            // earlier mapping, but a ligature mapping is kept only if the glyph has none yet.
            if (next < 0)
                next = j + 1 < glyphs.size() ? at + 1 : cmap.size();
            if (next > at && !font.text.contains(g))
                font.text.insert(g, text.mid(at, next - at));
            at = next;
        }
    }
}

QByteArray Fonts::resourceEntries() const {
    QByteArray out;
    for (const Font& f : m_fonts)
        out += '/' + f.resource + ' ' + QByteArray::number(f.id) + " 0 R ";
    return out;
}

void Fonts::writeAll() {
    for (int i = 0; i < static_cast<int>(m_fonts.size()); ++i)
        writeFont(m_fonts[i], i);
}

// Every glyph with a width of 0 or more is included in the subset, and the subset keeps each
// glyph's number.
void Fonts::writeFont(Font& font, int index) {
    QList<quint32> glyphs;
    for (std::size_t g = 0; g < font.widths.size(); ++g) {
        if (font.widths[g] >= 0)
            glyphs.push_back(static_cast<quint32>(g));
    }
    // Glyphs drawn but never seen shaped from a text (none, as pages are drawn) still get a
    // character where the font's own map has one.
    QList<quint32> unmapped;
    for (quint32 g : glyphs) {
        if (!font.text.contains(g) && g != 0)
            unmapped.push_back(g);
    }
    if (!unmapped.isEmpty()) {
        // The search scans the Basic Multilingual Plane from space upward, skipping surrogates,
        // and stops as soon as every unmapped glyph has been found.
        for (char32_t u = 0x20; u < 0x10000 && !unmapped.isEmpty(); ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const QChar c(static_cast<char16_t>(u));
            quint32 g = 0;
            int n = 1;
            if (font.raw.glyphIndexesForChars(&c, 1, &g, &n) && unmapped.removeOne(g))
                font.text.insert(g, QString(c));
        }
    }
    // Only glyphs that stand for a single character pass that character on; ligature texts are
    // left out of this list.
    QList<char32_t> characters;
    for (const QString& text : std::as_const(font.text)) {
        if (text.size() == 1)
            characters.push_back(text[0].unicode());
    }
    const QByteArray program = trueTypeSubset(font.raw, glyphs, characters);
    const QByteArray head = font.raw.fontTable("head");
    const QByteArray post = font.raw.fontTable("post");
    const double scale = 1000.0 / font.unitsPerEm;
    const double em = font.raw.pixelSize() > 0 ? font.raw.pixelSize() : 1;
    const QByteArray name = subsetTag(index) + '+' + postScriptName(font.raw);
    const bool italic = font.raw.style() != QFont::StyleNormal;
    // Bit 6 (32) marks the font as non-symbolic, bit 1 (1) as fixed pitch and bit 7 (64) as
    // italic.
    int flags = 32; // not symbolic: the glyphs are named by Unicode text
    if (fontUInt32(post, 12) != 0)
        flags |= 1; // fixed pitch
    if (italic)
        flags |= 64;

    // The four objects are reserved here and written at once below, so every reserved object is
    // written before File::finish checks for them.
    const int descendant = m_file.reserve();
    const int descriptor = m_file.reserve();
    const int file = m_file.reserve();
    const int toUnicode = m_file.reserve();

    QByteArray d = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                   " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant) +
                   " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>";
    m_file.writeObject(font.id, d);

    // With the Identity CIDToGIDMap, each two-byte code in the page text is the glyph number
    // itself. DW 0 means any glyph missing from /W has no advance.
    d = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
        " /FontDescriptor " +
        QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /DW 0 /W " +
        widthArray(font.widths) + " >>";
    m_file.writeObject(descendant, d);

    d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags) +
        " /FontBBox [";
    // Bytes 36 to 42 of the head table are xMin, yMin, xMax and yMax in font units. With 2048
    // units per em, an xMin of -1000 is written as -488.
    for (int offset : {36, 38, 40, 42}) {
        appendNumber(d, fontInt16(head, offset) * scale, 0);
        d += offset == 42 ? "]" : " ";
    }
    d += " /ItalicAngle ";
    // The angle is stored as 16.16 fixed point: 0xFFF40000 read as signed gives -12.0.
    appendNumber(d, static_cast<qint32>(fontUInt32(post, 4)) / 65536.0, 1);
    d += " /Ascent ";
    appendNumber(d, font.raw.ascent() * 1000 / em, 0);
    d += " /Descent ";
    // QRawFont reports descent as a positive distance, and PDF wants it below the baseline, hence
    // the minus sign.
    appendNumber(d, -font.raw.descent() * 1000 / em, 0);
    d += " /CapHeight ";
    appendNumber(d, font.raw.capHeight() * 1000 / em, 0);
    d += " /StemV 80 /FontFile2 " + QByteArray::number(file) + " 0 R >>";
    m_file.writeObject(descriptor, d);

    // /Length1 is the program's size before compression; writeStream adds the compressed /Length
    // itself.
    m_file.writeStream(file, "/Length1 " + QByteArray::number(program.size()), program);
    m_file.writeStream(toUnicode, {}, toUnicodeCMap(font.text));
}

} // namespace report::pdf
