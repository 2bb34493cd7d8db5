/*
 * Recomputes each stored deadline in the window from the last day of the previous year to the last
 * day of the current one, all in one read-write transaction. The holiday map is reloaded first.
 * Each entry's terms give an offset from its period end, which the map then moves onto a working
 * day. Only entries whose stored value differs are updated, and the transaction commits once at
 * the end. Any fb::Error rolls the whole run back and returns its text instead of a count.
 */
#include "schedule/schedule_correction.h"

#include "core/clock.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "schedule/holiday_map.h"
#include "schedule/periods.h"
#include "schedule/schedule_engine.h"

#include <QDate>
#include <QDateTime>

namespace {

// A NULL term reads as 0.
int intOrZero(const QVariant& value) {
    return value.isNull() ? 0 : value.toInt();
}

} // namespace

CorrectionResult correctSchedule(fb::Attachment& attachment, const Clock& clock, HolidayMap& map,
                                 const std::function<void(int done)>& progress) {
    CorrectionResult result;
    const int year = clock.currentYear();
    // For year Y, the window starts on Y−1-12-31 and ends on Y-12-31, so a period ending on the
    // last day of the previous year is included.
    const QDate begin(year - 1, 12, 31);
    const QDate end(year, 12, 31);

    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    int changed = 0;
    try {
        loadBuhHolidays(transaction, map);
        fb::Statement entries(transaction, QString::fromLatin1(store::kBuhHistorySql));
        fb::Statement update(transaction, QString::fromLatin1(store::kUpdateHistorySql));
        entries.setParam(QStringLiteral("DT_BEGIN"), begin);
        entries.setParam(QStringLiteral("DT_END"), end);
        entries.open();
        for (int done = 0; entries.fetch();) {
            const QVariant id = entries.value(0);
            const QDate periodEnd = entries.value(1).toDateTime().date();
            const QDateTime stored = entries.value(2).toDateTime();
            const int offset =
                correctionOffset(intOrZero(entries.value(3)), intOrZero(entries.value(4)),
                                 dayAction12FromDb(entries.value(5)), periodEnd, begin, end);
            // The raw deadline is the period end plus the offset, then moved onto a working day.
            const QDate deadline = map.ShiftToWorkDay(periodEnd.addDays(offset));
            // Equal deadlines cost no write.
            if (stored.date() != deadline || stored.time() != QTime(0, 0)) {
                update.setParam(QStringLiteral("DT_ACTION"), deadline);
                update.setParam(QStringLiteral("ID"), id);
                update.execute();
                ++changed;
            }
            // Counts every entry read, whether it was updated or not.
            if (progress)
                progress(++done);
        }
        transaction.commit();
    } catch (const fb::Error& e) {
        // All or nothing: the transaction takes every deadline of this run back with it.
        result.errorText = e.displayText();
        try {
            transaction.rollback();
        } catch (const fb::Error&) {
            // A connection that failed the run may fail the rollback too; the engine undoes the
            // transaction when the connection goes.
        }
        // Returns early without setting changed or ok.
        return result;
    }
    // Set only after a successful commit.
    result.changed = changed;
    result.ok = true;
    return result;
}
