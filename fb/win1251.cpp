/*
 * Converts text between QString and Windows-1251 bytes for the database. Encoding fails with an
 * fb::Error that names the first character the code page cannot hold and quotes the first 60
 * characters of the text.
 */
#include "fb/win1251.h"

#include "core/win1251.h"
#include "fb/error.h"

namespace fb {

QByteArray toWin1251(const QString& text) {
    if (auto bytes = win1251::encode(text))
        return *bytes;
    throw Error(QStringLiteral("Текст содержит символ «%1», который нельзя сохранить в "
                               "базе данных (кодировка Windows-1251): «%2».")
                    .arg(win1251::firstOutside(text).value_or(QString()), text.left(60)));
}

QString fromWin1251(const char* data, int size) {
    return win1251::decode(data, size);
}

QString fromWin1251(const QByteArray& bytes) {
    return win1251::decode(bytes.constData(), static_cast<int>(bytes.size()));
}

} // namespace fb
