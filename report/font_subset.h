#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>

namespace report::pdf {

// The font's own file rebuilt from its tables, keeping only the outlines of `glyphs` (and of
// the glyphs they are made of) and the character map of `characters`; the glyph numbers stay
// as they are, so text drawn with the font's glyph numbers needs no renumbering. Empty when the
// font has no TrueType outlines.
QByteArray trueTypeSubset(const QRawFont& font, const QList<quint32>& glyphs,
                          const QList<char32_t>& characters);

// A 16-bit or 32-bit big-endian number in a font table; 0 when the table is too short.
int fontInt16(const QByteArray& table, int offset);
quint32 fontUInt32(const QByteArray& table, int offset);

} // namespace report::pdf
