#include "store/history.h"

#include "fb/attachment.h"
#include "fb/conflict_retry.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"

#include <algorithm>

namespace store {
namespace {

// Runs bound to one execution of a statement over keys; the unused places get an empty run.
constexpr int kRunsPerStatement = 32;

void bindAll(fb::Attachment& attachment, fb::Statement& statement,
             const QHash<QString, QVariant>& params) {
    for (const QString& name : statement.paramNames()) {
        const auto it = params.constFind(name);
        if (it == params.constEnd())
            attachment.raise(
                fb::Error(QStringLiteral("Не задано значение параметра %1.").arg(name)));
        statement.setParam(name, *it);
    }
}

qint64 countValue(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value.toLongLong() : 0;
}

// The rows of the list, as one or two row sources that a UNION ALL puts together. Every entry
// has its report (the reference deletes an entry with its report), and the organisations are
// few: both are joined as a whole, by hash joins, instead of being looked up for each row.
QStringList listedRowSources(const ScheduleStatement& list) {
    const QString report =
        QStringLiteral("FROM BUH_HISTORY\n"
                       "JOIN BUH_ACCOUNT ON BUH_ACCOUNT.ID + 0 = BUH_HISTORY.BUH_ACCOUNT_ID + 0\n");
    const QString where = QStringLiteral("WHERE\n") + list.rowConditions + list.userCondition;
    if (!list.allOrganisations) {
        return {report +
                QStringLiteral("LEFT JOIN ORGANIZATION ON ORGANIZATION.ID = "
                               "BUH_HISTORY.ORGANIZATION_ID\n") +
                where};
    }
    // The entries of the existing organisations, and those without one.
    return {report +
                QStringLiteral("JOIN ORGANIZATION ON ORGANIZATION.ID + 0 = "
                               "BUH_HISTORY.ORGANIZATION_ID + 0\n") +
                where + QStringLiteral("  AND (BUH_HISTORY.ORGANIZATION_ID <> -1)\n"),
            report +
                QStringLiteral("LEFT JOIN ORGANIZATION ON ORGANIZATION.ID = "
                               "BUH_HISTORY.ORGANIZATION_ID\n") +
                where + QStringLiteral("  AND (BUH_HISTORY.ORGANIZATION_ID = -1)\n")};
}

// How many runs one execution takes: all of a short list's, else a batch.
int runsPerStatement(const ListKeys& keys) {
    return static_cast<int>(std::min<size_t>(keys.runs().size(), kRunsPerStatement));
}

// "BUH_HISTORY.ID BETWEEN :L0 AND :H0 OR ..." for one execution's runs.
QString runsCondition(int runs) {
    QStringList parts;
    for (int i = 0; i < runs; ++i)
        parts << QStringLiteral("BUH_HISTORY.ID BETWEEN :L%1 AND :H%1").arg(i);
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Runs each execution of the statement over the next runs of the keys.
template <typename Execute>
void forEachBatch(fb::Statement& statement, const ListKeys& keys, Execute execute) {
    const auto& runs = keys.runs();
    const int perStatement = runsPerStatement(keys);
    for (size_t first = 0; first < runs.size(); first += perStatement) {
        for (int i = 0; i < perStatement; ++i) {
            const size_t at = first + static_cast<size_t>(i);
            const bool used = at < runs.size();
            statement.setParam(QStringLiteral("L%1").arg(i), used ? runs[at].first : 1);
            statement.setParam(QStringLiteral("H%1").arg(i), used ? runs[at].second : 0);
        }
        execute();
    }
}

} // namespace

ListKeys::ListKeys(std::vector<Run> runs) : m_runs(std::move(runs)) {
    for (const Run& run : m_runs)
        m_count += qint64(run.second) - run.first + 1;
}

ListKeys ListKeys::fromKeys(std::vector<int> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<Run> runs;
    for (int key : keys) {
        if (!runs.empty() && runs.back().second + 1 == key)
            runs.back().second = key;
        else
            runs.emplace_back(key, key);
    }
    return ListKeys(std::move(runs));
}

bool ListKeys::contains(int key) const {
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), key,
                                     [](int k, const Run& run) { return k < run.first; });
    return it != m_runs.begin() && key <= std::prev(it)->second;
}

void ListKeys::remove(int key) {
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), key,
                               [](int k, const Run& run) { return k < run.first; });
    if (it == m_runs.begin() || key > std::prev(it)->second)
        return;
    --it;
    --m_count;
    if (it->first == it->second) {
        m_runs.erase(it);
    } else if (key == it->first) {
        ++it->first;
    } else if (key == it->second) {
        --it->second;
    } else {
        const Run tail{key + 1, it->second};
        it->second = key - 1;
        m_runs.insert(it + 1, tail);
    }
}

QList<int> ListKeys::toList() const {
    QList<int> keys;
    keys.reserve(m_count);
    for (const Run& run : m_runs) {
        for (qint64 key = run.first; key <= run.second; ++key)
            keys << static_cast<int>(key);
    }
    return keys;
}

void readListRows(fb::Attachment& attachment, const ScheduleStatement& list,
                  const std::function<void(const fb::Statement& row)>& each,
                  const std::function<void(const fb::Statement& opened)>& opened) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction, list.sql);
    query.setParams(list.params);
    query.open();
    if (opened)
        opened(query);
    while (query.fetch())
        each(query);
    query.close();
    transaction.commit();
}

RowWrite deleteEntry(fb::Attachment& attachment, int id) {
    return fb::retryOnWriteConflict([&] {
        fb::Transaction transaction(attachment);
        fb::Statement remove(transaction, QStringLiteral("DELETE FROM BUH_HISTORY WHERE ID = :ID"));
        remove.setParam(QStringLiteral("ID"), id);
        remove.execute();
        const bool found = remove.affectedRows() > 0;
        transaction.commit();
        return found ? RowWrite::Stored : RowWrite::Gone;
    });
}

ListKeys readListKeys(fb::Transaction& transaction, const ScheduleStatement& list) {
    QStringList selects;
    for (const QString& source : listedRowSources(list))
        selects << QStringLiteral("SELECT BUH_HISTORY.ID\n") + source;
    const QString keys = selects.join(QStringLiteral("UNION ALL\n"));
    // A list over the whole schedule (or a part of it made in one run) holds every key between
    // its first and its last: one pass of the engine tells, and the keys cross as one run.
    fb::Statement bounds(transaction,
                         QStringLiteral("SELECT MIN(L.ID), MAX(L.ID), COUNT(*) FROM (\n") + keys +
                             QStringLiteral(") L"));
    bindAll(transaction.attachment(), bounds, list.params);
    bounds.open();
    qint64 count = 0;
    int first = 0;
    int last = -1;
    if (bounds.fetch() && bounds.value(0).isValid()) {
        first = bounds.value(0).toInt();
        last = bounds.value(1).toInt();
        count = bounds.value(2).toLongLong();
    }
    bounds.close();
    if (count == 0)
        return ListKeys();
    if (count == qint64(last) - first + 1)
        return ListKeys({{first, last}});
    // Scattered: the keys themselves, folded into runs here.
    fb::Statement select(transaction, keys);
    bindAll(transaction.attachment(), select, list.params);
    select.open();
    std::vector<int> read;
    read.reserve(static_cast<size_t>(count));
    while (select.fetch())
        read.push_back(select.value(0).toInt());
    return ListKeys::fromKeys(std::move(read));
}

ListKeys readListKeys(fb::Attachment& attachment, const ScheduleStatement& list) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnlySnapshot);
    ListKeys keys = readListKeys(transaction, list);
    transaction.commit();
    return keys;
}

ListCounts countListRows(fb::Transaction& transaction, const ScheduleStatement& list,
                         const QStringList& conditions,
                         const QHash<QString, QVariant>& extraParams) {
    // Each row source is counted in one pass; the sums add them up.
    QString part = QStringLiteral("SELECT COUNT(*) N_ROWS");
    QString outer = QStringLiteral("SELECT SUM(BUH_HISTORY.N_ROWS)");
    for (int i = 0; i < conditions.size(); ++i) {
        part += QStringLiteral(",\n  SUM(IIF((%1), 1, 0)) N_%2").arg(conditions.at(i)).arg(i);
        outer += QStringLiteral(", SUM(BUH_HISTORY.N_%1)").arg(i);
    }
    QStringList parts;
    for (const QString& source : listedRowSources(list))
        parts << part + QLatin1Char('\n') + source;
    const QString sql = outer + QStringLiteral("\nFROM (\n") +
                        parts.join(QStringLiteral("UNION ALL\n")) + QStringLiteral(") BUH_HISTORY");
    QHash<QString, QVariant> params = list.params;
    for (auto it = extraParams.constBegin(); it != extraParams.constEnd(); ++it)
        params.insert(it.key(), it.value());

    fb::Statement query(transaction, sql);
    bindAll(transaction.attachment(), query, params);
    query.open();
    ListCounts counts;
    if (query.fetch()) {
        counts.total = countValue(query.value(0));
        for (int i = 0; i < conditions.size(); ++i)
            counts.matching << countValue(query.value(i + 1));
    }
    query.close();
    return counts;
}

ListCounts countListRows(fb::Attachment& attachment, const ScheduleStatement& list,
                         const QStringList& conditions,
                         const QHash<QString, QVariant>& extraParams) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnlySnapshot);
    const ListCounts counts = countListRows(transaction, list, conditions, extraParams);
    transaction.commit();
    return counts;
}

ListCounts countKeyedRows(fb::Attachment& attachment, const ListKeys& keys,
                          const QStringList& conditions,
                          const QHash<QString, QVariant>& extraParams) {
    ListCounts counts;
    counts.matching = QList<qint64>(conditions.size(), 0);
    if (keys.isEmpty())
        return counts;
    QString sql = QStringLiteral("SELECT COUNT(*)");
    for (const QString& condition : conditions)
        sql += QStringLiteral(",\n  SUM(IIF((%1), 1, 0))").arg(condition);
    // Every entry has its report: joined as a whole by a hash join, not looked up per row.
    sql +=
        QStringLiteral("\nFROM BUH_HISTORY\n"
                       "JOIN BUH_ACCOUNT ON BUH_ACCOUNT.ID + 0 = BUH_HISTORY.BUH_ACCOUNT_ID + 0\n"
                       "WHERE ") +
        runsCondition(runsPerStatement(keys));
    // One snapshot, so that a row changed half way is counted once, as it is at the start.
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnlySnapshot);
    fb::Statement query(transaction, sql);
    for (auto it = extraParams.constBegin(); it != extraParams.constEnd(); ++it) {
        if (query.hasParam(it.key()))
            query.setParam(it.key(), it.value());
    }
    forEachBatch(query, keys, [&] {
        query.open();
        if (query.fetch()) {
            counts.total += countValue(query.value(0));
            for (int i = 0; i < conditions.size(); ++i)
                counts.matching[i] += countValue(query.value(i + 1));
        }
        query.close();
    });
    transaction.commit();
    return counts;
}

KeyedDeletion deleteKeyedRows(fb::Attachment& attachment, const ListKeys& keys,
                              const std::function<void()>& progress) {
    if (keys.isEmpty())
        return {};
    return fb::retryOnWriteConflict([&] {
        KeyedDeletion result;
        // Nothing is committed unless every batch went through; on an error the transaction is
        // rolled back as it goes out of scope.
        fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
        fb::Statement remove(transaction, QStringLiteral("DELETE FROM BUH_HISTORY WHERE ") +
                                              runsCondition(runsPerStatement(keys)));
        int batches = 0;
        forEachBatch(remove, keys, [&] {
            remove.execute();
            result.deleted += static_cast<qint64>(remove.affectedRows());
            if (progress && ++batches % 64 == 0)
                progress();
        });
        transaction.commit();
        result.alreadyGone = keys.count() - result.deleted;
        return result;
    });
}

} // namespace store
