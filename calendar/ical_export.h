#pragma once

#include "core/text_error.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

// Schedule entries as an iCalendar file (RFC 5545) for the accountant's phone or mail
// calendar: one all-day event per entry on its deadline, with a reminder while it is open.
namespace ical_export {

struct Entry {
    int reportId = 0;
    int organisationId = -1;
    QString reportName;
    QString organisationName;
    QDate periodEnd;
    QDate deadline;
    QString periodText;
    QString statusText;
    QString comment;
    bool submitted = false;
    int dayWarning = 0;
};

// A schedule row read by field name (BUH_ACCOUNT_ID, ORGANIZATION_ID, CYCLING, DT_END_ACCOUNT,
// DT_ACTION, DT_ACTUAL, DT_ADD_RECORD, DAY_WARNING, COMMENTS and the report's name under
// reportNameField). organisationName: the organisation's name where the row has none of its
// own (the operations window); otherwise the row's ORGANIZATION_NAME.
Entry entryFrom(const std::function<QVariant(const QString& field)>& field,
                const QString& reportNameField, const QString& organisationName,
                const QDateTime& now, const QDate& today);

// The same for every export and every re-generation: report, organisation and period end
// name one entry.
QString uidOf(const Entry& entry);
QString summaryOf(const Entry& entry);

// The whole calendar as text; stamp is the time of the export.
QByteArray calendarText(const QList<Entry>& entries, const QDateTime& stamp);

// The file could not be written; the Russian text says which and why.
class WriteError : public TextError {
public:
    using TextError::TextError;
};

// Writes the calendar to path in one piece: a file that cannot be finished leaves the old
// one as it was. Throws WriteError.
void writeFile(const QList<Entry>& entries, const QString& path, const QDateTime& stamp);

} // namespace ical_export
