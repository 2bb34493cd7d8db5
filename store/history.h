#pragma once

#include "store/row_write.h"
#include "store/schedule_list.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// Statements over the rows of a schedule list as a whole: the keys it showed, counting them and
// deleting them.
namespace store {

// The keys of the rows a list showed, kept as ascending runs of consecutive keys: a list over
// the whole schedule is a handful of runs, a scattered one a run per row.
class ListKeys {
public:
    using Run = std::pair<int, int>; // first and last key, both included

    ListKeys() = default;
    explicit ListKeys(std::vector<Run> runs);
    // From single keys in any order.
    static ListKeys fromKeys(std::vector<int> keys);

    const std::vector<Run>& runs() const { return m_runs; }
    qint64 count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool contains(int key) const;
    void remove(int key);
    QList<int> toList() const;
    // The memory the runs take.
    size_t bytes() const { return m_runs.capacity() * sizeof(Run); }

private:
    std::vector<Run> m_runs;
    qint64 m_count = 0;
};

// The rows of the list, and for each condition how many of them it admits; computed by the
// engine in one aggregate pass. extraParams are the parameters the conditions add (they may not
// reuse the list's names).
struct ListCounts {
    qint64 total = 0;
    QList<qint64> matching;
};
// In a transaction of its own, as the list's statement finds them now.
ListCounts countListRows(fb::Attachment& attachment, const ScheduleStatement& list,
                         const QStringList& conditions,
                         const QHash<QString, QVariant>& extraParams = {});
// In the given transaction: in the one a list was read in, exactly the rows it shows.
ListCounts countListRows(fb::Transaction& transaction, const ScheduleStatement& list,
                         const QStringList& conditions,
                         const QHash<QString, QVariant>& extraParams = {});

// The keys of the rows the list holds, read in the given transaction (the one the list was read
// in, so that they are the rows the list shows).
ListKeys readListKeys(fb::Transaction& transaction, const ScheduleStatement& list);
// The same in a read of its own.
ListKeys readListKeys(fb::Attachment& attachment, const ScheduleStatement& list);

// The rows with these keys as the database holds them now, counted in total and by each
// condition over BUH_HISTORY and BUH_ACCOUNT; keys no longer in the schedule count nowhere.
ListCounts countKeyedRows(fb::Attachment& attachment, const ListKeys& keys,
                          const QStringList& conditions,
                          const QHash<QString, QVariant>& extraParams = {});

// Deletes the rows with these keys in one transaction: all of them or, on an error (thrown as
// fb::Error), none. Keys that are no longer in the schedule (someone deleted them meanwhile)
// are skipped and counted apart. progress, when given, is called now and then so that the
// windows can repaint.
struct KeyedDeletion {
    qint64 deleted = 0;
    qint64 alreadyGone = 0;
};
KeyedDeletion deleteKeyedRows(fb::Attachment& attachment, const ListKeys& keys,
                              const std::function<void()>& progress = {});

// Reads the rows of a list statement in a read-only transaction of its own and hands each one,
// as the statement positioned on it, to the caller; opened, when given, is called once before
// the first row (the columns are known, rows or none). Throws fb::Error.
void readListRows(fb::Attachment& attachment, const ScheduleStatement& list,
                  const std::function<void(const fb::Statement& row)>& each,
                  const std::function<void(const fb::Statement& opened)>& opened = {});

// Deletes one entry in a transaction of its own; Gone when it was deleted already. Throws
// fb::Error.
RowWrite deleteEntry(fb::Attachment& attachment, int id);

} // namespace store
