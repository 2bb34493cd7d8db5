#pragma once

#include "status/schedule_statistics.h"
#include "store/history.h"
#include "store/operations_list.h"
#include "store/row_write.h"
#include "store/schedule_list.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace fb {
class Attachment;
class Dataset;
} // namespace fb

// The list a schedule window shows and everything done to its rows, without widgets: the
// statement built from the window's filters, the data set the grid reads, the keys of the rows
// shown (read in the list's own snapshot), the counts, marking and deleting. The schedule tab
// and the organisation operations window each own one; the writes go through the store's
// operations and the row is read again afterwards.
class ScheduleListController : public QObject {
    Q_OBJECT
public:
    ScheduleListController(fb::Attachment& attachment, store::ListNames names,
                           QObject* parent = nullptr);
    ~ScheduleListController() override;

    fb::Dataset& list() const { return *m_list; }
    store::ListNames names() const { return m_names; }
    QString reportNameField() const { return store::reportNameField(m_names); }

    // Builds the statement of the filter and reads the list; on a filter error nothing is read
    // and the list stays closed. Throws fb::Error when the database refuses (list closed).
    store::ScheduleFilterError show(const store::ScheduleFilter& filter, const QDate& today,
                                    const std::optional<store::ScheduleSort>& sort);
    // False when the period begins after it ends.
    bool show(const store::OperationsFilter& filter);
    // Orders the list shown anew; its rows and parameters stay those of the show. Throws
    // fb::Error (list closed).
    void reorder(const std::optional<store::ScheduleSort>& sort);
    void close();

    bool isShown() const;
    bool hasRows() const;
    bool hasCurrentRow() const;
    const std::optional<store::ScheduleStatement>& statement() const { return m_statement; }

    // The keys of the rows the list shows, read in the list's snapshot on first use (or a
    // moment after the list was read); empty while nothing is shown. Throws fb::Error.
    const store::ListKeys& shownKeys();
    bool shownKeysRead() const { return m_shownKeys.has_value(); }
    // How long after a list is read its keys are read, when the program is idle.
    static constexpr int kKeysReadDelayMs = 150;

    // The five counters over the rows shown, each by its status now. Throws fb::Error.
    ScheduleStatistics countShown(const QDate& today);
    // The rows of the list in the snapshot it was read in, in total and by each condition.
    store::ListCounts countAsRead(const QStringList& conditions,
                                  const QHash<QString, QVariant>& extraParams);

    // What a mark, an unmark or a delete of the current row came to.
    enum class Outcome {
        Stored,          // written, and the row shows it
        StoredNotReread, // written, but reading the row back failed (warning says so)
        Gone,            // the entry had been deleted meanwhile; nothing was written
    };
    struct RowResult {
        Outcome outcome = Outcome::Stored;
        QString warning; // the stored-but-not-read-back text
    };
    // Writes the current row's mark (no user: the row keeps the one it names). Throws fb::Error
    // when the database refuses.
    RowResult markCurrent(const QDate& day, const QString& comment, std::optional<int> userId);
    RowResult unmarkCurrent();
    // Deletes the current row; it leaves the list either way.
    store::RowWrite deleteCurrent();
    // Deletes exactly the rows shown, by their keys, in one transaction; the list is emptied.
    store::KeyedDeletion deleteShown(const std::function<void()>& progress);

private:
    void readShownKeysWhenIdle();
    bool open(const store::ScheduleStatement& statement);
    // Reads the current row back; when that fails it shows the values written.
    RowResult rereadCurrent(const QHash<QString, QVariant>& written);
    int currentId() const;

    fb::Attachment& m_attachment;
    store::ListNames m_names;
    fb::Dataset* m_list;
    std::optional<store::ScheduleStatement> m_statement;
    std::optional<store::ScheduleFilter> m_filter; // of the schedule tab's list, for a re-sort
    QDate m_today;
    std::optional<store::ListKeys> m_shownKeys;
    std::vector<int> m_deletedHere; // rows of the list deleted one by one since it was read
};
