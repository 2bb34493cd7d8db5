/*
 * Wraps one Firebird connection handle. open() turns "key=value" strings into a connection
 * parameter block and either attaches to or creates the database; detach() and dropDatabase() let
 * go of the handle, and the small query helpers run through Statement and Transaction. Engine
 * failures caught here, and the errors this class raises itself, go through raise(): it reports
 * them to the error hook, runs the lost-connection hook at most once per successful open, and
 * throws fb::Error. Each successful open clears the lost flag, so a connection made again can
 * report its loss again.
 */
#include "fb/attachment.h"

#include "fb/statement.h"
#include "fb/status.h"
#include "fb/transaction.h"
#include "fb/win1251.h"

#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace fb {

Attachment::Attachment() = default;

Attachment::~Attachment() {
    try {
        detach();
    } catch (const Error&) {
        // A connection that is already gone cannot be detached any further.
    }
}

void Attachment::attach(const QString& path, const QStringList& params) {
    open(path, params, false, 0);
}

void Attachment::create(const QString& path, const QStringList& params, int pageSize) {
    open(path, params, true, pageSize);
}

void Attachment::open(const QString& path, const QStringList& params, bool createNew,
                      int pageSize) {
    // Reopening first lets go of the old connection, so at most one handle is held.
    if (m_handle)
        detach();
    Status status;
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        QString charset;
        for (const QString& param : params) {
            const qsizetype eq = param.indexOf(QLatin1Char('='));
            // The key is matched without regard to case or surrounding spaces, and the value is
            // passed as its UTF-8 bytes: "LC_CTYPE=WIN1251" gives key "lc_ctype" and value
            // "WIN1251".
            const QString key = param.left(eq).trimmed().toLower();
            const QByteArray value = param.mid(eq + 1).toUtf8();
            if (key == QLatin1String("user_name"))
                dpb->insertString(&status, isc_dpb_user_name, value.constData());
            else if (key == QLatin1String("password"))
                dpb->insertString(&status, isc_dpb_password, value.constData());
            else if (key == QLatin1String("lc_ctype")) {
                dpb->insertString(&status, isc_dpb_lc_ctype, value.constData());
                // Kept only so that a newly created database gets this character set as its
                // default.
                charset = QString::fromUtf8(value);
            } else if (key == QLatin1String("sql_role_name"))
                dpb->insertString(&status, isc_dpb_sql_role_name, value.constData());
            else
                raise(Error(QStringLiteral("Неизвестный параметр подключения: %1").arg(param)));
        }
        if (createNew) {
            // Dialect, page size and default character set apply only to a database being created;
            // an attach takes them from the file.
            dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
            // A page size of 0 or less leaves the engine's default.
            if (pageSize > 0)
                dpb->insertInt(&status, isc_dpb_page_size, pageSize);
            if (!charset.isEmpty())
                dpb->insertString(&status, isc_dpb_set_db_charset, charset.toUtf8().constData());
        }
        // The file name crosses as UTF-8 whatever the locale, so a Cyrillic path opens under C.
        dpb->insertTag(&status, isc_dpb_utf8_filename);
        const QByteArray file = path.toUtf8();
        // The buffer is read only after every tag has been inserted.
        const unsigned length = dpb->getBufferLength(&status);
        const unsigned char* buffer = dpb->getBuffer(&status);
        m_handle = createNew
                       ? provider()->createDatabase(&status, file.constData(), length, buffer)
                       : provider()->attachDatabase(&status, file.constData(), length, buffer);
        dpb->dispose();
        dpb = nullptr;
    } catch (const FbException& e) {
        if (dpb)
            dpb->dispose();
        // The handle is null here, so a failed open is an ordinary error and never a lost
        // connection.
        raise(e);
    }
    // Set only on success: a failed open leaves both fields as they were.
    m_path = path;
    m_lostReported = false;
}

void Attachment::detach() {
    if (!m_handle)
        return;
    IAttachment* handle = m_handle;
    // Cleared before the engine is asked, so even a failed detach leaves the object disconnected,
    // and the destructor does not try again.
    m_handle = nullptr;
    Status status;
    try {
        handle->detach(&status);
    } catch (const FbException&) {
        // A dead connection: let go of the handle without asking the engine again.
        handle->release();
    }
}

void Attachment::dropDatabase() {
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->dropDatabase(&status);
    } catch (const FbException& e) {
        // On failure the handle is kept, and the connection still counts as attached.
        raise(e);
    }
    // A dropped database has released its handle.
    m_handle = nullptr;
}

void Attachment::executeImmediate(Transaction& transaction, const QString& sql) {
    // The statement runs in the transaction's current work, which is started here if none is
    // running.
    transaction.startIfNeeded();
    Status status;
    try {
        // The text is sent as WIN1251 bytes in SQL dialect 3.
        const QByteArray text = toWin1251(sql);
        m_handle->execute(&status, transaction.handle(), 0, text.constData(), SQL_DIALECT_V6,
                          nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException& e) {
        raise(e);
    }
}

qint64 Attachment::nextGeneratorValue(Transaction& transaction, const QString& generator) {
    Statement statement(
        transaction, QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(generator));
    statement.open();
    statement.fetch();
    return statement.value(0).toLongLong();
}

QVariant Attachment::readValue(const QString& sql, const QHash<QString, QVariant>& params) {
    Transaction transaction(*this, Transaction::Mode::ReadOnly);
    Statement query(transaction, sql);
    query.setParams(params);
    query.open();
    const QVariant value = query.fetch() ? query.value(0) : QVariant();
    query.close();
    transaction.commit();
    return value;
}

int Attachment::relationId(const QString& table) {
    const QVariant id = readValue(QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE "
                                                 "RDB$RELATION_NAME = :NAME"),
                                  {{QStringLiteral("NAME"), table.toUpper()}});
    // System tables store unquoted names in upper case, hence the toUpper above; -1 means no such
    // table.
    return id.isValid() ? id.toInt() : -1;
}

qint64 Attachment::changedRecords(int relationId) {
    if (!m_handle)
        raise(Error(QStringLiteral("Нет подключения к базе данных.")));
    Status status;
    const unsigned char items[] = {isc_info_insert_count, isc_info_update_count, isc_info_end};
    // Two counters of (relation, count) pairs; a few tables of this database are ever written.
    unsigned char buffer[8192] = {};
    try {
        m_handle->getInfo(&status, sizeof items, items, sizeof buffer, buffer);
    } catch (const FbException& e) {
        raise(e);
    }
    qint64 total = 0;
    // Each item is a one-byte tag, a two-byte length and its data; a count item's data is a run of
    // 6-byte entries: a 2-byte relation id and a 4-byte count. With entries (130, 5) and (131, 2),
    // relationId 130 adds 5.
    for (const unsigned char* p = buffer; p < buffer + sizeof buffer && *p != isc_info_end;) {
        const unsigned char item = *p++;
        // isc_vax_integer reads little-endian bytes whatever the platform.
        const int length = isc_vax_integer(reinterpret_cast<const char*>(p), 2);
        p += 2;
        if (item == isc_info_insert_count || item == isc_info_update_count) {
            for (const unsigned char* pair = p; pair + 6 <= p + length; pair += 6) {
                const int relation = isc_vax_integer(reinterpret_cast<const char*>(pair), 2);
                if (relation == relationId)
                    total += isc_vax_integer(reinterpret_cast<const char*>(pair + 2), 4);
            }
        }
        // Data of any tag, known or not, is skipped by its stated length.
        p += length;
    }
    return total;
}

void Attachment::raise(const FbException& e) {
    raise(Error::fromStatus(e.getStatus()));
}

void Attachment::raise(const Error& e) {
    // The error hook sees every error raised here, client-side ones included.
    if (m_errorHook)
        m_errorHook(e);
    // A connection that never opened was not lost: a server that cannot be reached at attach
    // time is an ordinary failure to connect.
    if (e.isConnectionLost() && m_handle && !m_lostReported) {
        // Set before the hook runs, so an error raised again from inside the hook does not report
        // the loss twice.
        m_lostReported = true;
        if (m_lostHook)
            m_lostHook();
    }
    throw e;
}

} // namespace fb
