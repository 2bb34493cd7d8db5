/*
 * Rebuilds a TrueType font file from the tables QRawFont exposes and cuts it down with the
 * HarfBuzz subsetter to the glyphs a document uses. assembleSfnt writes a table directory followed
 * by the tables, each padded to four bytes. trueTypeSubset wraps that buffer in a read-only
 * HarfBuzz blob and face, fills the subset input's glyph and Unicode sets, and subsets it with the
 * glyph numbers kept. Once the font has been assembled, every failure falls back to the whole
 * assembled font; only a font without glyf or loca tables gives an empty result. Each HarfBuzz
 * object is owned by a unique_ptr whose deleter calls that object's destroy function.
 */
#include "report/font_subset.h"

#include <hb-subset.h>

#include <QtEndian>

#include <algorithm>
#include <memory>

namespace report::pdf {
namespace {

// Lets unique_ptr free a HarfBuzz object through the library's destroy function, which is passed
// as a template argument, so each alias below frees with the matching call.
template <typename T, void (*Destroy)(T*)> struct HbDeleter {
    void operator()(T* p) const { Destroy(p); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using FacePtr = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using InputPtr =
    std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

// Reads the first four bytes of a table name as one big-endian tag, so the name must have at least
// four characters, which is why "cvt " keeps its trailing space.
quint32 tagOf(const char* name) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(name));
}

// The sum of the table's big-endian 32-bit words, wrapping as quint32 does. A trailing part
// shorter than four bytes is zero-padded; for example, a 6-byte table adds its first word and then
// bytes 4 and 5 followed by two zeros.
quint32 checksum(const QByteArray& table) {
    quint32 sum = 0;
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(table.constData() + i);
    if (whole < table.size()) {
        uchar last[4] = {0, 0, 0, 0};
        std::copy(table.constData() + whole, table.constData() + table.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

void appendBig16(QByteArray& out, quint16 v) {
    const uchar b[2] = {uchar(v >> 8), uchar(v)};
    out.append(reinterpret_cast<const char*>(b), 2);
}

void appendBig32(QByteArray& out, quint32 v) {
    const uchar b[4] = {uchar(v >> 24), uchar(v >> 16), uchar(v >> 8), uchar(v)};
    out.append(reinterpret_cast<const char*>(b), 4);
}

// The font file as an sfnt of the tables a PDF viewer and the subsetter need. Qt gives the
// tables of a font, not its file.
QByteArray assembleSfnt(const QRawFont& font) {
    // Sorted by tag, as the table directory must be.
    static const char* const kTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                                          "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};
    // Only tables the font has are listed, so the count and the directory records agree and no
    // empty table is written.
    QList<QPair<quint32, QByteArray>> tables;
    for (const char* name : kTables) {
        const QByteArray data = font.fontTable(name);
        if (!data.isEmpty())
            tables.push_back({tagOf(name), data});
    }
    const auto count = static_cast<quint16>(tables.size());
    // The directory header's search fields come from the largest power of two not above the count:
    // for 14 tables power is 8 and log2 is 3, giving 128, 3 and 14*16-128 = 96.
    quint16 power = 1;
    quint16 log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    appendBig32(out, 0x00010000);
    appendBig16(out, count);
    appendBig16(out, power * 16);
    appendBig16(out, log2);
    appendBig16(out, count * 16 - power * 16);
    // Table data starts after the 12-byte header and one 16-byte record per table. Each offset
    // then advances by the table's length rounded up to four, matching the padding written in the
    // next loop.
    quint32 offset = 12 + 16 * count;
    for (const auto& [tag, data] : tables) {
        appendBig32(out, tag);
        appendBig32(out, checksum(data));
        appendBig32(out, offset);
        appendBig32(out, static_cast<quint32>(data.size()));
        offset += (static_cast<quint32>(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        out += data;
        // Pads each table to a four-byte boundary; for example, a 6-byte table gets two zero bytes
        // and an 8-byte table gets none.
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    return out;
}

} // namespace

// Reads a signed 16-bit value widened to int; when the two bytes would pass the table's end, the
// result is 0 rather than a read out of range.
int fontInt16(const QByteArray& table, int offset) {
    if (offset + 2 > table.size())
        return 0;
    return qFromBigEndian<qint16>(table.constData() + offset);
}

// Reads an unsigned 32-bit value; when the four bytes would pass the table's end, the result is 0.
quint32 fontUInt32(const QByteArray& table, int offset) {
    if (offset + 4 > table.size())
        return 0;
    return qFromBigEndian<quint32>(table.constData() + offset);
}

QByteArray trueTypeSubset(const QRawFont& font, const QList<quint32>& glyphs,
                          const QList<char32_t>& characters) {
    // Without glyf and loca there are no TrueType outlines to keep, so callers receive an empty
    // array.
    if (font.fontTable("glyf").isEmpty() || font.fontTable("loca").isEmpty())
        return {};
    const QByteArray whole = assembleSfnt(font);
    // The read-only blob borrows whole's bytes. whole is declared first, so it is destroyed after
    // the blob, the face and the subset that read it.
    BlobPtr blob(hb_blob_create(whole.constData(), static_cast<unsigned>(whole.size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    FacePtr face(hb_face_create(blob.get(), 0));
    InputPtr input(hb_subset_input_create_or_fail());
    // If the subset input cannot be created, the full assembled font is used instead.
    if (!input)
        return whole;
    hb_set_t* keep = hb_subset_input_glyph_set(input.get());
    // Glyph 0 is kept even if no text uses it.
    hb_set_add(keep, 0); // .notdef, which every font must have
    for (quint32 g : glyphs)
        hb_set_add(keep, g);
    // Viewers that look a glyph up by its character (to copy it, or for a font of their own
    // when the embedded one fails) find it in the subset's own map.
    hb_set_t* mapped = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters)
        hb_set_add(mapped, c);
    // Retaining glyph ids keeps each kept glyph at its old number and leaves the dropped ids
    // empty, so the glyph numbers used when drawing need no remapping.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
    FacePtr subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        return whole; // the whole font is as good, only larger
    // The subset's bytes are copied into the returned QByteArray before result and subset release
    // their references.
    BlobPtr result(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(result.get(), &length);
    // An empty subset is treated like a failed one.
    if (!data || length == 0)
        return whole;
    return QByteArray(data, length);
}

} // namespace report::pdf
