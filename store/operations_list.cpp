/*
 * Builds the organisation operations list statement from an OperationsFilter and reads the data it
 * needs. The conditions follow the schedule list's head and use the same pattern, where a
 * parameter of -1 switches its line off. The period goes through insertPeriodParams, which the
 * schedule list also uses.
 */
#include "store/operations_list.h"

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"

#include <QTime>

namespace store {
namespace {

// The assignment check does not look at the assignment's switch.
const char kConditions[] =
    "      (BUH_HISTORY.ORGANIZATION_ID = :ORGANIZATION_ID)\n"
    "  AND ((:DT_ALL = -1) or ((BUH_HISTORY.DT_ACTION >= :DT_BEGIN) AND (BUH_HISTORY.DT_ACTION "
    "<= :DT_END)))\n"
    "  AND ((:BUH_ACCOUNT_ID = -1) or (BUH_HISTORY.BUH_ACCOUNT_ID = :BUH_ACCOUNT_ID))\n"
    "  AND ((:DT_ACTUAL_NULL = -1) or (BUH_HISTORY.DT_ACTUAL IS NULL))\n"
    "  AND ((:DT_ACTUAL_NOT_NULL = -1) or (BUH_HISTORY.DT_ACTUAL IS NOT NULL))\n"
    "  AND (EXISTS (SELECT BUH_ACCOUNT_ORGANIZATION.ID FROM BUH_ACCOUNT_ORGANIZATION WHERE "
    "(BUH_HISTORY.BUH_ACCOUNT_ID = BUH_ACCOUNT_ORGANIZATION.BUH_ACCOUNT_ID) AND "
    "(BUH_HISTORY.ORGANIZATION_ID = BUH_ACCOUNT_ORGANIZATION.ORGANIZATION_ID)))\n";

// Appended right after kConditions, whose last line ends with a newline.
const char kOrder[] = "ORDER BY BUH_HISTORY.DT_ACTION, BUH_HISTORY.CYCLING, BUH_ACCOUNT.NAME";

} // namespace

OperationsBuild buildOperationsStatement(const OperationsFilter& filter) {
    OperationsBuild build;
    QHash<QString, QVariant>& params = build.statement.params;
    // When the period begins after it ends, nothing else is set: sql stays empty and params hold
    // nothing.
    if (!insertPeriodParams(params, filter.allDates, filter.beginMonth, filter.beginYear,
                            filter.endMonth, filter.endYear)) {
        build.beginAfterEnd = true;
        return build;
    }
    params.insert(QStringLiteral("ORGANIZATION_ID"), filter.organisationId);
    // Any ID below 1 means every report; e.g. 0 becomes -1.
    params.insert(QStringLiteral("BUH_ACCOUNT_ID"), filter.reportId >= 1 ? filter.reportId : -1);
    // OpenOnly turns on only the DT_ACTUAL IS NULL line, and SubmittedOnly only the IS NOT NULL
    // one. All leaves both at -1, so both lines admit every row.
    params.insert(QStringLiteral("DT_ACTUAL_NULL"), filter.events == EventType::OpenOnly ? 0 : -1);
    params.insert(QStringLiteral("DT_ACTUAL_NOT_NULL"),
                  filter.events == EventType::SubmittedOnly ? 0 : -1);
    build.statement.sql = listHead(ListNames::Operations) + QString::fromUtf8(kConditions) +
                          QString::fromUtf8(kOrder);
    // rowConditions is the whole condition text, beginning with the organisation line without AND.
    // userCondition stays empty and allOrganisations false, because only one organisation is
    // listed.
    build.statement.rowConditions = QString::fromUtf8(kConditions);
    build.statement.allOrganisations = false;
    return build;
}

QStringList assignedReportIds(fb::Attachment& attachment, int organisationId) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction, QStringLiteral("SELECT BUH_ACCOUNT_ID FROM "
                                                    "BUH_ACCOUNT_ORGANIZATION WHERE "
                                                    "(ORGANIZATION_ID = :ORGANIZATION_ID)"));
    query.setParam(QStringLiteral("ORGANIZATION_ID"), organisationId);
    query.open();
    QStringList ids;
    while (query.fetch())
        ids << query.value(0).toString();
    transaction.commit();
    return ids;
}

std::pair<int, int> quarterMonths(const QDate& date) {
    // E.g. August: (8 - 1) / 3 * 3 + 1 = 7, giving {7, 9}; December gives {10, 12}.
    const int first = (date.month() - 1) / 3 * 3 + 1;
    return {first, first + 2};
}

} // namespace store
