/*
 * Attaches to the engine's service manager, starts backup, restore, repair, validation and
 * limbo-transaction actions on it, and reads the service's answers back. Each action takes the
 * same path: an Spb builds a byte block, start() hands it to the attached IService, then
 * readLines() or a queryRaw() loop polls the service for its answers. Engine exceptions caught
 * around every engine call are rethrown as fb::Error through raise(). The one handle got in the
 * constructor serves every later call and is detached in the destructor.
 */
#include "fb/service_manager.h"

#include "fb/engine.h"
#include "fb/status.h"

#include <QByteArray>
#include <QThread>

#include <firebird/Interface.h>
#include <ibase.h>

#include <vector>

using namespace Firebird;

namespace fb {
namespace {

// A parameter block under construction; freed with the scope.
class Spb {
public:
    // kind chooses the block's layout (attach or start); the builder starts empty because no
    // initial buffer is passed.
    explicit Spb(unsigned kind) { m_builder = util()->getXpbBuilder(&m_status, kind, nullptr, 0); }
    // dispose frees the builder, which is why copying is deleted: two copies would dispose the
    // same builder twice.
    ~Spb() { m_builder->dispose(); }
    Spb(const Spb&) = delete;
    Spb& operator=(const Spb&) = delete;

    Spb& tag(unsigned char tag) {
        m_builder->insertTag(&m_status, tag);
        return *this;
    }
    // Used for the first item of a start block, the one naming the service action; it inserts a
    // plain tag.
    Spb& action(unsigned char tag) { return this->tag(tag); }
    Spb& text(unsigned char tag, const QString& value) {
        // The value is passed as UTF-8; bytes stays alive for the whole insertString call.
        const QByteArray bytes = value.toUtf8();
        m_builder->insertString(&m_status, tag, bytes.constData());
        return *this;
    }
    Spb& integer(unsigned char tag, int value) {
        m_builder->insertInt(&m_status, tag, value);
        return *this;
    }
    Spb& bigInteger(unsigned char tag, qint64 value) {
        m_builder->insertBigInt(&m_status, tag, value);
        return *this;
    }
    // Copies the finished block out of the builder so the result outlives the Spb; call it after
    // the last insert, since later inserts are not in the copy.
    QByteArray bytes() {
        const unsigned length = m_builder->getBufferLength(&m_status);
        return QByteArray(reinterpret_cast<const char*>(m_builder->getBuffer(&m_status)),
                          static_cast<qsizetype>(length));
    }

private:
    Status m_status;
    IXpbBuilder* m_builder = nullptr;
};

// The service answers carry little-endian integers of 1 to 8 bytes.
qint64 readLittleEndian(const unsigned char* p, int length) {
    // Bytes are taken from the last to the first, so the first byte ends lowest: for 0x34 0x12 and
    // length 2 the loop gives 0x12, then 0x1234, that is 4660.
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return static_cast<qint64>(value);
}

// Keeps the low 32 bits; used for the 2- and 4-byte fields of the answers.
unsigned readInt(const unsigned char* p, int length) {
    return static_cast<unsigned>(readLittleEndian(p, length));
}

} // namespace

ServiceManager::ServiceManager(const QStringList& params, const QString& server) {
    Status status;
    try {
        Spb spb(IXpbBuilder::SPB_ATTACH);
        for (const QString& param : params) {
            // The split is at the first '='; the key is trimmed and lower-cased, the value kept as
            // is. Without '=', eq is -1, so key and value both become the whole text.
            const qsizetype eq = param.indexOf(QLatin1Char('='));
            const QString key = param.left(eq).trimmed().toLower();
            const QString value = param.mid(eq + 1);
            // An unknown key ends construction with an Error before any attach is tried.
            if (key == QLatin1String("user_name"))
                spb.text(isc_spb_user_name, value);
            else if (key == QLatin1String("password"))
                spb.text(isc_spb_password, value);
            else
                throw Error(QStringLiteral("Неизвестный параметр сервиса: %1").arg(param));
        }
        // Without a server the bare "service_mgr" names the local engine's service manager; with
        // one it becomes "server:service_mgr". The name goes in the local 8-bit encoding.
        const QByteArray name = (server.isEmpty() ? QStringLiteral("service_mgr")
                                                  : server + QStringLiteral(":service_mgr"))
                                    .toLocal8Bit();
        const QByteArray block = spb.bytes();
        // A failed attach reaches the catch below as FbException.
        m_handle = provider()->attachServiceManager(
            &status, name.constData(), static_cast<unsigned>(block.size()),
            reinterpret_cast<const unsigned char*>(block.constData()));
    } catch (const FbException& e) {
        raise(e);
    }
}

ServiceManager::~ServiceManager() {
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->detach(&status);
    } catch (const FbException&) {
        // The engine let go of the service already; only our reference is left.
        m_handle->release();
    }
}

// Throws an fb::Error built from the exception's status; being noreturn, no caller code after a
// raise() runs.
void ServiceManager::raise(const FbException& e) {
    throw Error::fromStatus(e.getStatus());
}

// Only launches the action; its output must then be read with readLines() or queryRaw().
void ServiceManager::start(const QByteArray& spb) {
    Status status;
    try {
        m_handle->start(&status, static_cast<unsigned>(spb.size()),
                        reinterpret_cast<const unsigned char*>(spb.constData()));
    } catch (const FbException& e) {
        raise(e);
    }
}

// Each pass asks for one output line and parses the answer as tag, 2-byte length, text; bytes tag,
// 0x05 0x00, "hello" hand "hello" to onLine. Text is decoded with the local 8-bit encoding.
void ServiceManager::readLines(const LineHandler& onLine) {
    const unsigned char items[] = {isc_info_svc_line};
    // m_bufferSize, 32000 by default and never below 512 through setBufferSize, bounds the longest
    // line one query can carry.
    std::vector<unsigned char> buffer(m_bufferSize);
    Status status;
    for (;;) {
        try {
            m_handle->query(&status, 0, nullptr, sizeof items, items,
                            static_cast<unsigned>(buffer.size()), buffer.data());
        } catch (const FbException& e) {
            raise(e);
        }
        const unsigned char* p = buffer.data();
        // Any other first byte stops reading at once, without waiting for the service to stop.
        if (*p != isc_info_svc_line)
            return;
        ++p;
        const unsigned length = readInt(p, 2);
        p += 2;
        if (length == 0) {
            // An empty line with nothing after it ends the output; one flagged "not ready"
            // only means the service has not printed its next line yet.
            if (*p == isc_info_data_not_ready)
                continue;
            waitUntilStopped();
            return;
        }
        // A length larger than the room left after the 3 header bytes stops reading.
        if (length > buffer.size() - 3)
            return;
        // onLine may be empty (commitLimboTransaction passes {}); lines are then read and dropped,
        // which still runs the service to its end.
        if (onLine)
            onLine(QString::fromLocal8Bit(reinterpret_cast<const char*>(p),
                                          static_cast<qsizetype>(length)));
    }
}

void ServiceManager::waitUntilStopped() {
    // The service's thread still closes its files and its own attachment after its last line;
    // whoever goes on (or ends the process) must find that done.
    for (int i = 0; i < 3000; ++i) {
        // At most 3000 polls 10 ms apart, about 30 seconds plus query time; after that it returns
        // as if stopped. The answer is the running tag and a 4-byte flag that is zero once the
        // service has stopped.
        const QByteArray answer = queryRaw(isc_info_svc_running);
        const auto* p = reinterpret_cast<const unsigned char*>(answer.constData());
        if (*p != isc_info_svc_running || readInt(p + 1, 4) == 0)
            return;
        QThread::msleep(10);
    }
}

// Returns the whole buffer, unused trailing bytes included, so callers parse from the start and
// stop at the item's own length.
QByteArray ServiceManager::queryRaw(unsigned char item) {
    const unsigned char items[] = {item};
    std::vector<unsigned char> buffer(m_bufferSize);
    Status status;
    try {
        m_handle->query(&status, 0, nullptr, sizeof items, items,
                        static_cast<unsigned>(buffer.size()), buffer.data());
    } catch (const FbException& e) {
        raise(e);
    }
    return QByteArray(reinterpret_cast<const char*>(buffer.data()),
                      static_cast<qsizetype>(buffer.size()));
}

namespace {

// gbak's last verbose line of a backup or restore that ran to its end. The engine does not
// always report an incomplete run as an error (a restore from a truncated backup file ends
// quietly half way), so a run is complete only when it said so.
ServiceManager::LineHandler watchForEnd(const ServiceManager::LineHandler& onLine,
                                        const char* endText, bool forward, bool* seen) {
    // The lambda copies onLine, endText and the seen pointer, so it writes into the caller's flag
    // and must not outlive it; endText must stay valid as long (string literals here).
    return [=](const QString& line) {
        if (line.contains(QLatin1String(endText)))
            *seen = true;
        if (forward && onLine)
            onLine(line);
    };
}

} // namespace

void ServiceManager::backup(const QString& database, const QString& backupFile,
                            const LineHandler& onLine, bool verbose) {
    QByteArray block;
    {
        // The Spb lives in an inner block so its builder is disposed before start(); only the
        // copied bytes survive.
        Spb spb(IXpbBuilder::SPB_START);
        spb.action(isc_action_svc_backup)
            .text(isc_spb_dbname, database)
            .text(isc_spb_bkp_file, backupFile);
        // Verbose output is asked for whatever verbose says, because the end line watched for is a
        // verbose line.
        spb.tag(isc_spb_verbose);
        block = spb.bytes();
    }
    start(block);
    bool finished = false;
    readLines(watchForEnd(onLine, "closing file, committing, and finishing", verbose, &finished));
    // The end line never came, for example because the service stopped early without reporting an
    // error.
    if (!finished)
        throw Error(QStringLiteral("Архивация не дошла до конца: архив неполон."));
}

void ServiceManager::restore(const QString& backupFile, const QString& database,
                             const RestoreOptions& options, const LineHandler& onLine) {
    QByteArray block;
    {
        Spb spb(IXpbBuilder::SPB_START);
        spb.action(isc_action_svc_restore)
            .text(isc_spb_bkp_file, backupFile)
            .text(isc_spb_dbname, database)
            .integer(isc_spb_options, options.replace ? isc_spb_res_replace : isc_spb_res_create);
        if (options.pageSize > 0)
            spb.integer(isc_spb_res_page_size, options.pageSize);
        if (options.pageBuffers > 0)
            spb.integer(isc_spb_res_buffers, options.pageBuffers);
        spb.tag(isc_spb_verbose);
        block = spb.bytes();
    }
    start(block);
    bool finished = false;
    readLines(
        watchForEnd(onLine, "finishing, closing, and going home", options.verbose, &finished));
    if (!finished)
        throw Error(
            QStringLiteral("Восстановление не дошло до конца: файл архива неполон или повреждён."));
}

void ServiceManager::validate(const QString& database, const LineHandler& onLine) {
    QByteArray block;
    {
        Spb spb(IXpbBuilder::SPB_START);
        spb.action(isc_action_svc_repair)
            .text(isc_spb_dbname, database)
            .integer(isc_spb_options,
                     isc_spb_rpr_check_db | isc_spb_rpr_validate_db | isc_spb_rpr_full);
        block = spb.bytes();
    }
    start(block);
    readLines(onLine);
}

void ServiceManager::validateOnline(const QString& database, const LineHandler& onLine) {
    QByteArray block;
    {
        Spb spb(IXpbBuilder::SPB_START);
        spb.action(isc_action_svc_validate).text(isc_spb_dbname, database);
        block = spb.bytes();
    }
    start(block);
    readLines(onLine);
}

QList<qint64> ServiceManager::limboTransactions(const QString& database) {
    QByteArray block;
    {
        Spb spb(IXpbBuilder::SPB_START);
        spb.action(isc_action_svc_repair)
            .text(isc_spb_dbname, database)
            .integer(isc_spb_options, isc_spb_rpr_list_limbo_trans);
        block = spb.bytes();
    }
    // The answer is not read as lines: queryRaw below asks for the limbo list item until the list
    // is complete.
    start(block);
    QList<qint64> ids;
    for (;;) {
        // An answer is tag, 2-byte length, then tagged fields; ids from the single and multi tags
        // (4 or 8 bytes) are collected, every other known field is skipped by its width.
        // single_tra_id followed by 0x2A 0 0 0 adds 42.
        const QByteArray answer = queryRaw(isc_info_svc_limbo_trans);
        const auto* p = reinterpret_cast<const unsigned char*>(answer.constData());
        const unsigned char* end = p + answer.size();
        if (*p != isc_info_svc_limbo_trans)
            break;
        ++p;
        const unsigned length = readInt(p, 2);
        p += 2;
        const unsigned char* stop = p + length;
        // A length running past the answer's end stops with the ids collected so far.
        if (stop > end)
            break;
        bool truncated = false;
        while (p < stop) {
            const unsigned char tag = *p++;
            switch (tag) {
            case isc_spb_single_tra_id:
            case isc_spb_multi_tra_id:
                ids << readInt(p, 4);
                p += 4;
                break;
            case isc_spb_single_tra_id_64:
            case isc_spb_multi_tra_id_64:
                ids << readLittleEndian(p, 8);
                p += 8;
                break;
            case isc_spb_tra_id:
                p += 4;
                break;
            case isc_spb_tra_id_64:
                p += 8;
                break;
            case isc_spb_tra_state:
            case isc_spb_tra_advise:
                p += 1;
                break;
            case isc_spb_tra_host_site:
            case isc_spb_tra_remote_site:
            case isc_spb_tra_db_path:
                // A string field is a 2-byte length and that many bytes.
                p += 2 + readInt(p, 2);
                break;
            case isc_info_truncated:
                truncated = true;
                p = stop;
                break;
            // An unknown tag's width is unknown, so the rest of this answer is dropped.
            default:
                p = stop;
                break;
            }
        }
        // A full answer ends the list; a truncated one has more to come.
        if (!truncated)
            break;
    }
    return ids;
}

void ServiceManager::commitLimboTransaction(const QString& database, qint64 id) {
    QByteArray block;
    {
        Spb spb(IXpbBuilder::SPB_START);
        spb.action(isc_action_svc_repair).text(isc_spb_dbname, database);
        // 0x7fffffff is 2147483647, the largest id the 32-bit item carries; 3000000000 goes as the
        // 64-bit commit item.
        if (id > 0x7fffffff)
            spb.bigInteger(isc_spb_rpr_commit_trans_64, id);
        else
            spb.integer(isc_spb_rpr_commit_trans, static_cast<int>(id));
        block = spb.bytes();
    }
    start(block);
    // The empty handler drains the service output to its end.
    readLines({});
}

} // namespace fb
