#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class QIODevice;

namespace report::pdf {

// Appends a number the way PDF writes it: at most `decimals` digits after the point, no
// exponent, no trailing zeros.
void appendNumber(QByteArray& out, double value, int decimals = 2);
// A text string (titles, names) as UTF-16 with its byte order mark, in hex.
QByteArray textString(const QString& text);

// The objects of a PDF file written one after another to a device, with the table of where each
// starts at the end. Objects are numbered when reserved and may be written in any order, so a
// page can name the fonts and resources that are only written once every page is out.
class File {
public:
    explicit File(QIODevice& out);

    int reserve();
    // `body` is the object's value, e.g. "<< /Type /Page ... >>".
    void writeObject(int id, const QByteArray& body);
    // A stream; `dict` holds the dictionary's entries besides /Length and /Filter. The data is
    // compressed with Flate unless `compress` is false.
    void writeStream(int id, const QByteArray& dict, const QByteArray& data, bool compress = true);
    // The cross-reference table and the trailer. Every reserved object must have been written.
    void finish(int catalog, int info);

private:
    void write(const QByteArray& bytes);
    void beginObject(int id);

    QIODevice& m_out;
    qint64 m_position = 0;
    QVector<qint64> m_offsets; // by object number - 1; -1 while not written
};

} // namespace report::pdf
