/*
 * Wraps an engine prepared statement: the SQL rewritten from named parameters is prepared once,
 * QVariant parameter values are written into an input message, the statement runs as a single-row
 * execute or a cursor, and each output row is decoded back into QVariants. prepare() fixes the
 * output layout (m_columns, m_outBuffer, m_row); buildInputMessage() rebuilds the input layout
 * only when a text value no longer fits it and otherwise refills the same buffer. SQL and text
 * cross through toWin1251 and fromWin1251, blobs go in 32000-byte segments inside the statement's
 * transaction, and every engine or conversion error leaves through m_attachment.raise.
 */
#include "fb/statement.h"

#include "fb/attachment.h"
#include "fb/status.h"
#include "fb/transaction.h"
#include "fb/win1251.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <firebird/Interface.h>
#include <ibase.h>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace fb {
namespace {

// Segment size for writing and reading blobs; readBlob also puts a buffer of this size on the
// stack.
constexpr unsigned kSegment = 32000;

// memcpy reads a value at any byte offset of a message without alignment or aliasing concerns.
template <typename T> T readAs(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <typename T> void writeAs(unsigned char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Both fixed and varying text are rebound as SQL_VARYING in buildInputMessage.
bool isTextType(unsigned type) {
    return type == SQL_TEXT || type == SQL_VARYING;
}

// A QDateTime passes unchanged, a QDate becomes midnight UTC, and anything else is parsed as ISO
// 8601 text; ok turns false only when that parse fails.
QDateTime toDateTime(const QVariant& value, bool* ok) {
    *ok = true;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // A whole day is midnight of that day, also where a daylight-saving change skips it.
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODate);
    *ok = parsed.isValid();
    return parsed;
}

} // namespace

// m_parsed holds the engine-form SQL and one upper-case name per occurrence; m_params gets a slot
// per occurrence, each invalid, that is NULL, until set.
Statement::Statement(Transaction& transaction, const QString& sql)
    : m_transaction(transaction), m_attachment(transaction.attachment()), m_sqlText(sql),
      m_parsed(parseNamedParams(sql)) {
    m_params.resize(m_parsed.paramNames.size());
}

Statement::~Statement() {
    try {
        close();
    } catch (const Error&) {
        // Closing a cursor of a dead connection: nothing to clean up on the engine's side.
    }
    releaseMetadata();
    // If free fails on the engine side, only the local reference is released.
    if (m_statement) {
        Status status;
        try {
            m_statement->free(&status);
        } catch (const FbException&) {
            m_statement->release();
        }
    }
}

void Statement::releaseMetadata() {
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    m_inMeta = m_outMeta = nullptr;
}

// Names are stored upper-case, so the lookup upper-cases too and is case-insensitive.
bool Statement::hasParam(const QString& name) const {
    return m_parsed.paramNames.contains(name.toUpper());
}

// Every slot is overwritten; a name absent from values becomes NULL, and repeated names get the
// same value.
void Statement::setParams(const QHash<QString, QVariant>& values) {
    for (int i = 0; i < m_parsed.paramNames.size(); ++i)
        m_params[i] = values.value(m_parsed.paramNames.at(i));
}

void Statement::setParam(const QString& name, const QVariant& value) {
    const QString key = name.toUpper();
    bool found = false;
    // The loop goes on after the first match so every occurrence of a repeated name is set.
    for (int i = 0; i < m_parsed.paramNames.size(); ++i) {
        if (m_parsed.paramNames.at(i) == key) {
            m_params[i] = value;
            found = true;
        }
    }
    if (!found)
        m_attachment.raise(Error(QStringLiteral("В запросе нет параметра %1.").arg(name)));
}

// index counts occurrences from 0, in the order m_parsed lists them.
void Statement::setParam(int index, const QVariant& value) {
    if (index < 0 || index >= m_params.size())
        m_attachment.raise(Error(QStringLiteral("В запросе нет параметра номер %1.").arg(index)));
    m_params[index] = value;
}

void Statement::clearParams() {
    for (QVariant& value : m_params)
        value = QVariant();
}

void Statement::ensureStarted() {
    m_transaction.startIfNeeded();
}

// Runs once; later calls return at once. The transaction is started first because prepare takes
// its handle. Column names come from the aliases; input metadata is fetched later, in the first
// buildInputMessage.
void Statement::prepare() {
    if (m_statement)
        return;
    ensureStarted();
    Status status;
    try {
        const QByteArray sql = encodeText(m_parsed.sql);
        m_statement =
            m_attachment.handle()->prepare(&status, m_transaction.handle(), 0, sql.constData(),
                                           SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        m_outMeta = m_statement->getOutputMetadata(&status);
        readLayout(m_outMeta, m_columns);
        for (int i = 0; i < m_columns.size(); ++i)
            m_columns[i].name =
                fromWin1251(QByteArray(m_outMeta->getAlias(&status, static_cast<unsigned>(i))));
        // Zero-filled to the output message length; m_row then gets one slot per column.
        m_outBuffer.fill(0, m_outMeta->getMessageLength(&status));
        m_row.resize(m_columns.size());
    } catch (const FbException& e) {
        m_attachment.raise(e);
    }
}

// Reads six attributes per column and leaves name untouched; prepare fills names only for output
// columns.
void Statement::readLayout(IMessageMetadata* meta, QVector<Column>& columns) {
    Status status;
    const unsigned count = meta->getCount(&status);
    columns.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        Column& c = columns[i];
        c.type = meta->getType(&status, i);
        c.subType = meta->getSubType(&status, i);
        c.scale = meta->getScale(&status, i);
        c.length = meta->getLength(&status, i);
        c.offset = meta->getOffset(&status, i);
        c.nullOffset = meta->getNullOffset(&status, i);
    }
}

// Reused only when input metadata exists, counts match and every varying slot holds its value's
// character count: a slot of length 10 and an 11-character value force a rebuild.
bool Statement::inputLayoutFits() const {
    if (!m_inMeta || m_inColumns.size() != m_params.size())
        return false;
    for (int i = 0; i < m_inColumns.size(); ++i) {
        const QVariant& v = m_params.at(i);
        if (m_inColumns.at(i).type == SQL_VARYING && v.isValid() &&
            static_cast<unsigned>(v.toString().size()) > m_inColumns.at(i).length)
            return false;
    }
    return true;
}

void Statement::buildInputMessage() {
    // Repeated executions (the schedule engine calls one statement many thousand times) keep
    // the message layout as long as every text value fits into it.
    if (inputLayoutFits()) {
        // Zeroed so null flags and unused bytes start clean on each run.
        m_inBuffer.fill(0);
        auto* buffer = reinterpret_cast<unsigned char*>(m_inBuffer.data());
        for (int i = 0; i < m_inColumns.size(); ++i)
            writeParam(i, buffer, m_inColumns.at(i));
        return;
    }
    Status status;
    IMessageMetadata* declared = m_statement->getInputMetadata(&status);
    const unsigned count = declared->getCount(&status);
    // declared is released first because raise does not return.
    if (count != static_cast<unsigned>(m_params.size())) {
        declared->release();
        m_attachment.raise(Error(QStringLiteral("Число параметров запроса не совпадает.")));
    }
    // Text parameters take the length of their value, so that an over-long value reaches the
    // engine and is refused there with its own message instead of being cut here.
    IMetadataBuilder* builder = declared->getBuilder(&status);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = declared->getType(&status, i);
        if (isTextType(type)) {
            const QVariant& v = m_params.at(static_cast<int>(i));
            const int bytes = v.isValid() ? static_cast<int>(v.toString().size()) : 0;
            const unsigned declaredLength = declared->getLength(&status, i);
            builder->setType(&status, i, SQL_VARYING);
            // A declared length of 20 and a 35-character value give 35; a 5-character value keeps
            // 20; an invalid value counts 0, so the declared length stays.
            builder->setLength(&status, i, std::max<unsigned>(declaredLength, bytes));
        }
    }
    declared->release();
    if (m_inMeta)
        m_inMeta->release();
    // The rebuilt metadata replaces the old one, released just above; the builder is released once
    // its metadata is taken.
    m_inMeta = builder->getMetadata(&status);
    builder->release();
    readLayout(m_inMeta, m_inColumns);
    m_inBuffer.fill(0, m_inMeta->getMessageLength(&status));
    auto* buffer = reinterpret_cast<unsigned char*>(m_inBuffer.data());
    for (unsigned i = 0; i < count; ++i)
        writeParam(static_cast<int>(i), buffer, m_inColumns.at(i));
}

QByteArray Statement::encodeText(const QString& text) {
    try {
        return toWin1251(text);
    } catch (const Error& e) {
        // Through the attachment, so that its hooks learn of this client-side error too.
        m_attachment.raise(e);
    }
}

// Without a name (index out of the list) the message uses the 1-based number: index 2 shows as 3.
void Statement::raiseParamError(int index, const QString& why) {
    const QString name = m_parsed.paramNames.value(index);
    m_attachment.raise(Error(QStringLiteral("Неверное значение параметра %1: %2")
                                 .arg(name.isEmpty() ? QString::number(index + 1) : name, why)));
}

void Statement::writeParam(int index, unsigned char* buffer, const Column& c) {
    const QVariant& v = m_params.at(index);
    unsigned char* p = buffer + c.offset;
    const bool isNull = !v.isValid() || v.isNull();
    // The null flag is -1 for NULL and 0 for a value; a null or invalid QVariant writes only the
    // flag.
    writeAs<short>(buffer + c.nullOffset, isNull ? -1 : 0);
    if (isNull)
        return;
    bool ok = true;
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 n;
        if (c.scale == 0) {
            n = v.toLongLong(&ok);
        } else {
            // With a scale the value is multiplied by 10^-scale and rounded: scale -2 and 12.34
            // give 1234.
            const double d = v.toDouble(&ok);
            n = std::llround(d * std::pow(10.0, -c.scale));
        }
        if (!ok)
            raiseParamError(index, QStringLiteral("ожидалось число"));
        if (c.type == SQL_SHORT)
            writeAs<qint16>(p, static_cast<qint16>(n));
        else if (c.type == SQL_LONG)
            writeAs<qint32>(p, static_cast<qint32>(n));
        else
            writeAs<qint64>(p, n);
        break;
    }
    case SQL_FLOAT:
        writeAs<float>(p, static_cast<float>(v.toDouble(&ok)));
        break;
    case SQL_DOUBLE:
        writeAs<double>(p, v.toDouble(&ok));
        break;
    case SQL_BOOLEAN:
        // toBool converts any value, so booleans never report a bad value.
        writeAs<unsigned char>(p, v.toBool() ? 1 : 0);
        break;
    case SQL_VARYING: {
        const QByteArray bytes = encodeText(v.toString());
        // A 2-byte length and then the bytes; the slot is at least the value's character count, as
        // inputLayoutFits or the rebuild made sure.
        writeAs<unsigned short>(p, static_cast<unsigned short>(bytes.size()));
        std::memcpy(p + 2, bytes.constData(), bytes.size());
        break;
    }
    case SQL_TIMESTAMP: {
        const QDateTime dt = toDateTime(v, &ok);
        if (!ok)
            raiseParamError(index, QStringLiteral("ожидалась дата"));
        ISC_TIMESTAMP ts;
        const QDate d = dt.date();
        const QTime t = dt.time();
        ts.timestamp_date = util()->encodeDate(d.year(), d.month(), d.day());
        // Time fractions are in ten-thousandths of a second, so milliseconds are multiplied by 10:
        // 250 ms becomes 2500.
        ts.timestamp_time = util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
        writeAs<ISC_TIMESTAMP>(p, ts);
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate d = toDateTime(v, &ok).date();
        if (!ok)
            raiseParamError(index, QStringLiteral("ожидалась дата"));
        writeAs<ISC_DATE>(p, util()->encodeDate(d.year(), d.month(), d.day()));
        break;
    }
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        writeAs<ISC_TIME>(p, util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10));
        break;
    }
    case SQL_BLOB: {
        // A QByteArray is stored as is; any other value as encoded text.
        const QByteArray data =
            v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encodeText(v.toString());
        writeBlob(p, data);
        break;
    }
    default:
        // raiseParamError does not return, so this case never reaches the ok check below.
        raiseParamError(index, QStringLiteral("тип параметра не поддерживается"));
    }
    // The FLOAT and DOUBLE cases set ok without testing it; a failed conversion is caught here.
    if (!ok)
        raiseParamError(index, QStringLiteral("ожидалось число"));
}

// Creates the blob in the statement's transaction and writes at most 32000 bytes per segment:
// 70000 bytes go as 32000, 32000 and 6000. The id enters the message slot only after a successful
// close; blob is nulled first so the catch releases only an unclosed blob.
void Statement::writeBlob(unsigned char* quad, const QByteArray& data) {
    Status status;
    IBlob* blob = nullptr;
    try {
        ISC_QUAD id;
        blob = m_attachment.handle()->createBlob(&status, m_transaction.handle(), &id, 0, nullptr);
        for (qsizetype done = 0; done < data.size(); done += kSegment) {
            const unsigned chunk =
                static_cast<unsigned>(std::min<qsizetype>(kSegment, data.size() - done));
            blob->putSegment(&status, chunk, data.constData() + done);
        }
        blob->close(&status);
        blob = nullptr;
        writeAs<ISC_QUAD>(quad, id);
    } catch (const FbException& e) {
        if (blob)
            blob->release();
        m_attachment.raise(e);
    }
}

// Appends segments until the engine reports no more data; raw gets the bytes either way, while the
// returned text is decoded only when text is true.
QString Statement::readBlob(const unsigned char* quadPtr, bool text, QByteArray* raw) const {
    Status status;
    IBlob* blob = nullptr;
    QByteArray data;
    try {
        ISC_QUAD id = readAs<ISC_QUAD>(quadPtr);
        blob = m_attachment.handle()->openBlob(&status, m_transaction.handle(), &id, 0, nullptr);
        char buffer[kSegment];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, sizeof buffer, buffer, &got);
            if (result == IStatus::RESULT_NO_DATA)
                break;
            data.append(buffer, got);
        }
        blob->close(&status);
        blob = nullptr;
    } catch (const FbException& e) {
        if (blob)
            blob->release();
        m_attachment.raise(e);
    }
    if (raw)
        *raw = data;
    return text ? fromWin1251(data) : QString();
}

// An open cursor is closed first and the count reset. Output buffers are passed only when the
// statement has columns; readRow then fills m_row from the one returned row.
void Statement::execute() {
    prepare();
    ensureStarted();
    close();
    m_affected = 0;
    Status status;
    try {
        buildInputMessage();
        const bool hasOutput = !m_columns.isEmpty();
        m_statement->execute(&status, m_transaction.handle(), m_inMeta, m_inBuffer.data(),
                             hasOutput ? m_outMeta : nullptr,
                             hasOutput ? m_outBuffer.data() : nullptr);
        m_affected = m_statement->getAffectedRecords(&status);
    } catch (const FbException& e) {
        m_attachment.raise(e);
    }
    if (!m_columns.isEmpty())
        readRow();
}

// Rows are read afterwards by fetch(), which decodes each into m_row.
void Statement::open() {
    prepare();
    ensureStarted();
    close();
    Status status;
    try {
        buildInputMessage();
        m_cursor = m_statement->openCursor(&status, m_transaction.handle(), m_inMeta,
                                           m_inBuffer.data(), m_outMeta, 0);
    } catch (const FbException& e) {
        m_attachment.raise(e);
    }
}

// Without a cursor there is nothing to fetch. Any result other than RESULT_OK closes the cursor,
// so isOpen() then turns false.
bool Statement::fetch() {
    if (!m_cursor)
        return false;
    Status status;
    int result = IStatus::RESULT_NO_DATA;
    try {
        result = m_cursor->fetchNext(&status, m_outBuffer.data());
    } catch (const FbException& e) {
        m_attachment.raise(e);
    }
    if (result != IStatus::RESULT_OK) {
        close();
        return false;
    }
    readRow();
    return true;
}

void Statement::close() {
    if (!m_cursor)
        return;
    // m_cursor is cleared before closing so a failed close is not tried again; on failure only the
    // local reference is released and the error raised.
    IResultSet* cursor = m_cursor;
    m_cursor = nullptr;
    Status status;
    try {
        cursor->close(&status);
    } catch (const FbException& e) {
        cursor->release();
        m_attachment.raise(e);
    }
}

void Statement::readRow() {
    for (int i = 0; i < m_columns.size(); ++i)
        m_row[i] = readValue(m_columns.at(i));
}

// A nonzero null flag gives an invalid QVariant. Scale 0 yields int for SHORT and LONG and
// qlonglong for INT64; otherwise a double n * 10^scale, so 1234 with scale -2 gives 12.34.
QVariant Statement::readValue(const Column& c) const {
    const auto* buffer = reinterpret_cast<const unsigned char*>(m_outBuffer.constData());
    if (readAs<short>(buffer + c.nullOffset) != 0)
        return QVariant();
    const unsigned char* p = buffer + c.offset;
    auto scaled = [&](qint64 n) -> QVariant {
        if (c.scale == 0)
            return c.type == SQL_INT64 ? QVariant(static_cast<qlonglong>(n))
                                       : QVariant(static_cast<int>(n));
        return QVariant(static_cast<double>(n) * std::pow(10.0, c.scale));
    };
    switch (c.type) {
    case SQL_SHORT:
        return scaled(readAs<qint16>(p));
    case SQL_LONG:
        return scaled(readAs<qint32>(p));
    case SQL_INT64:
        return scaled(readAs<qint64>(p));
    case SQL_FLOAT:
        return QVariant(static_cast<double>(readAs<float>(p)));
    case SQL_DOUBLE:
        return QVariant(readAs<double>(p));
    case SQL_BOOLEAN:
        return QVariant(readAs<unsigned char>(p) != 0);
    case SQL_TEXT: {
        // CHAR values come padded with spaces to the column length; trailing spaces are chopped,
        // those stored in the value included.
        QString s = fromWin1251(reinterpret_cast<const char*>(p), static_cast<int>(c.length));
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    case SQL_VARYING: {
        const auto length = readAs<unsigned short>(p);
        return fromWin1251(reinterpret_cast<const char*>(p + 2), length);
    }
    case SQL_TIMESTAMP: {
        const auto ts = readAs<ISC_TIMESTAMP>(p);
        unsigned y, m, d, hh, mm, ss, frac;
        util()->decodeDate(ts.timestamp_date, &y, &m, &d);
        util()->decodeTime(ts.timestamp_time, &hh, &mm, &ss, &frac);
        // frac is in ten-thousandths of a second, divided by 10 for milliseconds; the QDateTime is
        // built without a time spec, so it is local.
        return QDateTime(QDate(y, m, d), QTime(hh, mm, ss, frac / 10));
    }
    case SQL_TYPE_DATE: {
        unsigned y, m, d;
        util()->decodeDate(readAs<ISC_DATE>(p), &y, &m, &d);
        return QDate(y, m, d);
    }
    case SQL_TYPE_TIME: {
        unsigned hh, mm, ss, frac;
        util()->decodeTime(readAs<ISC_TIME>(p), &hh, &mm, &ss, &frac);
        return QTime(hh, mm, ss, frac / 10);
    }
    case SQL_BLOB: {
        QByteArray raw;
        // Subtype 1 is decoded as text; any other subtype is returned as raw bytes.
        const bool text = c.subType == 1;
        const QString s = readBlob(p, text, &raw);
        return text ? QVariant(s) : QVariant(raw);
    }
    default:
        return QVariant();
    }
}

// An index out of range gives an empty name.
QString Statement::columnName(int column) const {
    return m_columns.value(column).name;
}

// Case-insensitive, first match wins; value(name) with -1 gets an invalid QVariant from
// QVector::value.
int Statement::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Statement::value(int column) const {
    return m_row.value(column);
}

QVariant Statement::value(const QString& name) const {
    return m_row.value(columnIndex(name));
}

} // namespace fb
