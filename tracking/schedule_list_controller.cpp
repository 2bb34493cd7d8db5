#include "tracking/schedule_list_controller.h"

#include "fb/dataset.h"
#include "fb/error.h"
#include "store/submission_marks.h"

#include <QTimer>

ScheduleListController::ScheduleListController(fb::Attachment& attachment, store::ListNames names,
                                               QObject* parent)
    : QObject(parent), m_attachment(attachment), m_names(names),
      m_list(new fb::Dataset(attachment, this)) {
    m_list->setFetchStep(200);
    // The rows fetched as the user scrolls are those of the show: counts and deletions take
    // exactly them.
    m_list->setSnapshotReads(true);
    m_list->setKeyField(QStringLiteral("ID"));
    m_list->setRefreshSql(store::listRowSql(names));
    // A list read again (a new show, a sort, another seat's change) is a new snapshot.
    connect(m_list, &fb::Dataset::reread, this, [this] {
        m_shownKeys.reset();
        m_deletedHere.clear();
        // The keys are read once the first rows are on the screen, so that a count or a
        // delete asked for a moment later finds them ready.
        QTimer::singleShot(kKeysReadDelayMs, this, &ScheduleListController::readShownKeysWhenIdle);
    });
}

ScheduleListController::~ScheduleListController() = default;

bool ScheduleListController::open(const store::ScheduleStatement& statement) {
    m_list->setSelectSql(statement.sql);
    for (auto it = statement.params.constBegin(); it != statement.params.constEnd(); ++it)
        m_list->setParam(it.key(), it.value());
    try {
        m_list->open();
    } catch (const fb::Error&) {
        close();
        throw;
    }
    m_statement = statement;
    return true;
}

store::ScheduleFilterError
ScheduleListController::show(const store::ScheduleFilter& filter, const QDate& today,
                             const std::optional<store::ScheduleSort>& sort) {
    close();
    const store::ScheduleBuild build = store::buildScheduleStatement(filter, today, sort);
    if (build.error != store::ScheduleFilterError::None)
        return build.error;
    open(build.statement);
    m_filter = filter;
    m_today = today;
    return store::ScheduleFilterError::None;
}

bool ScheduleListController::show(const store::OperationsFilter& filter) {
    close();
    const store::OperationsBuild build = store::buildOperationsStatement(filter);
    if (build.beginAfterEnd)
        return false;
    open(build.statement);
    return true;
}

void ScheduleListController::reorder(const std::optional<store::ScheduleSort>& sort) {
    if (!m_statement || !m_filter)
        return;
    // The engine orders the whole list and sends its first rows.
    const store::ScheduleBuild build = store::buildScheduleStatement(*m_filter, m_today, sort);
    if (build.error != store::ScheduleFilterError::None)
        return;
    m_list->setSelectSql(build.statement.sql);
    try {
        m_list->refresh();
    } catch (const fb::Error&) {
        close();
        throw;
    }
    m_statement = build.statement;
}

void ScheduleListController::close() {
    m_list->close();
    m_statement.reset();
    m_filter.reset();
    m_shownKeys.reset();
    m_deletedHere.clear();
}

bool ScheduleListController::isShown() const {
    return m_statement.has_value() && m_list->isOpen();
}

bool ScheduleListController::hasRows() const {
    return m_list->isOpen() && !m_list->isEmpty();
}

bool ScheduleListController::hasCurrentRow() const {
    return hasRows() && m_list->currentRow() >= 0;
}

int ScheduleListController::currentId() const {
    return m_list->fieldValue(QStringLiteral("ID")).toInt();
}

void ScheduleListController::readShownKeysWhenIdle() {
    if (m_shownKeys || !isShown())
        return;
    try {
        shownKeys();
    } catch (const fb::Error&) {
        // Read again, and the error told, when a count or a delete needs them; a lost
        // connection is told by the data module.
    }
}

const store::ListKeys& ScheduleListController::shownKeys() {
    if (!m_shownKeys) {
        if (!isShown())
            return m_shownKeys.emplace();
        m_shownKeys = store::readListKeys(m_list->cursorTransaction(), *m_statement);
        for (int key : m_deletedHere)
            m_shownKeys->remove(key);
    }
    return *m_shownKeys;
}

ScheduleStatistics ScheduleListController::countShown(const QDate& today) {
    return countShownStatistics(m_attachment, shownKeys(), today);
}

store::ListCounts ScheduleListController::countAsRead(const QStringList& conditions,
                                                      const QHash<QString, QVariant>& extraParams) {
    if (!isShown())
        return {};
    return store::countListRows(m_list->cursorTransaction(), *m_statement, conditions, extraParams);
}

ScheduleListController::RowResult
ScheduleListController::rereadCurrent(const QHash<QString, QVariant>& written) {
    // The row is stored from here on: a failing re-read must not look like a refused write.
    try {
        m_list->refreshCurrent();
    } catch (const fb::Error& e) {
        m_list->showInCurrent(written);
        return {Outcome::StoredNotReread, fb::StoredButNotReread(e).message()};
    }
    return {Outcome::Stored, {}};
}

ScheduleListController::RowResult ScheduleListController::markCurrent(const QDate& day,
                                                                      const QString& comment,
                                                                      std::optional<int> userId) {
    if (store::marks::mark(m_attachment, currentId(), day, comment, userId) ==
        store::RowWrite::Gone)
        return {Outcome::Gone, {}};
    QHash<QString, QVariant> written{
        {QStringLiteral("DT_ACTUAL"), day.startOfDay()},
        {QStringLiteral("COMMENTS"), comment.isEmpty() ? QVariant() : QVariant(comment)}};
    if (userId)
        written.insert(QStringLiteral("USERS_ID"), *userId);
    return rereadCurrent(written);
}

ScheduleListController::RowResult ScheduleListController::unmarkCurrent() {
    if (store::marks::unmark(m_attachment, currentId()) == store::RowWrite::Gone)
        return {Outcome::Gone, {}};
    return rereadCurrent({{QStringLiteral("DT_ACTUAL"), QVariant()},
                          {QStringLiteral("COMMENTS"), QVariant()},
                          {QStringLiteral("USERS_ID"), QVariant()}});
}

store::RowWrite ScheduleListController::deleteCurrent() {
    const int id = currentId();
    const store::RowWrite write = store::deleteEntry(m_attachment, id);
    // Deleted here or elsewhere, the row is no longer in the schedule.
    m_list->forgetCurrent();
    m_deletedHere.push_back(id);
    if (m_shownKeys)
        m_shownKeys->remove(id);
    return write;
}

store::KeyedDeletion ScheduleListController::deleteShown(const std::function<void()>& progress) {
    // Exactly the rows the grid shows, by their keys: never the list's conditions run again,
    // which would take rows that came to match since and leave rows marked since.
    const store::ListKeys keys = shownKeys();
    const store::KeyedDeletion deletion = store::deleteKeyedRows(m_attachment, keys, progress);
    // Every row of the list is gone; reading it again would only find that out (and pay for the
    // engine's clean-up of the deleted rows, which the next list pays anyway).
    m_list->clearRows();
    m_shownKeys = store::ListKeys();
    return deletion;
}
