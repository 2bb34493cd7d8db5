#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Windows-1251, the code page of the database and of the settings file. Encoding is strict:
// a character that the code page cannot hold is reported, never replaced.
namespace win1251 {

// The first character of text that the code page cannot hold (an emoji's two halves together),
// or nothing when all of it fits.
std::optional<QString> firstOutside(const QString& text);
inline bool fits(const QString& text) {
    return !firstOutside(text);
}
// The bytes of text, or nothing when a character does not fit.
std::optional<QByteArray> encode(const QString& text);
QString decode(const char* data, int size);

} // namespace win1251
