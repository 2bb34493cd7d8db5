/*
 * Counts the schedule tab's statistics by handing four status conditions to the store's aggregate
 * counters and copying the sums into a ScheduleStatistics by position. Both public functions share
 * the same conditions and the COUNT_TODAY parameter; they differ only in whether the rows come
 * from the list's statement or from the keys a list showed.
 */
#include "status/schedule_statistics.h"

#include "status/entry_status.h"

namespace {

// The date of the count, not the one the list was opened with (TODAY).
const char kCountDay[] = ":COUNT_TODAY";

// The order here is the contract with statisticsFrom, which reads matching[0] as Warning through
// matching[3] as suspicious.
QStringList counterConditions() {
    const QString day = QString::fromLatin1(kCountDay);
    return {statusPredicate(BuhEntryStatus::Warning, day),
            statusPredicate(BuhEntryStatus::AlarmNeSdan, day),
            statusPredicate(BuhEntryStatus::AlarmSdan, day),
            statusPredicate(BuhEntryStatus::AlarmPodozrenue, day)};
}

// The key is the placeholder's name without its colon, so it binds the day used in
// counterConditions.
QHash<QString, QVariant> counterParams(const QDate& today) {
    return {{QStringLiteral("COUNT_TODAY"), today}};
}

ScheduleStatistics statisticsFrom(const store::ListCounts& counts) {
    ScheduleStatistics s;
    s.total = counts.total;
    // QList::value gives 0 for a missing index, so a short result counts as zero instead of
    // failing.
    s.warning = counts.matching.value(0);
    s.alarmNeSdan = counts.matching.value(1);
    s.alarmSdan = counts.matching.value(2);
    s.suspicious = counts.matching.value(3);
    return s;
}

} // namespace

ScheduleStatistics countScheduleStatistics(fb::Attachment& attachment,
                                           const store::ScheduleStatement& list,
                                           const QDate& today) {
    return statisticsFrom(
        store::countListRows(attachment, list, counterConditions(), counterParams(today)));
}

ScheduleStatistics countShownStatistics(fb::Attachment& attachment, const store::ListKeys& keys,
                                        const QDate& today) {
    return statisticsFrom(
        store::countKeyedRows(attachment, keys, counterConditions(), counterParams(today)));
}
