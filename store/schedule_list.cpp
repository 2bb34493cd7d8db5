/*
 * Builds the schedule list statements as text plus named parameters. Every statement starts with
 * listHead, which ends at WHERE, followed by condition lines of the form (:P = -1) or (...), so
 * setting a parameter to -1 switches a line off without changing the text. buildScheduleStatement
 * checks the filter, fills the parameters, joins the lines and the order, and repeats the
 * conditions in parts for counting and deleting. dueStatement and listRowSql reuse the same head.
 */
#include "store/schedule_list.h"

#include <QStringList>
#include <QTime>

namespace store {
namespace {

// The columns both schedule lists read; the two name the report's and the marking user's
// columns differently, as their print templates know them.
QString selectList(ListNames names) {
    // Only the two aliases depend on the list; the column order is the same for both.
    const bool schedule = names == ListNames::Schedule;
    return QStringLiteral("SELECT\n"
                          "  BUH_HISTORY.ID,\n"
                          "  BUH_HISTORY.ORGANIZATION_ID,\n"
                          "  BUH_HISTORY.BUH_ACCOUNT_ID,\n"
                          "  BUH_HISTORY.CYCLING,\n"
                          "  BUH_HISTORY.DT_END_ACCOUNT,\n"
                          "  BUH_HISTORY.DT_ACTION,\n"
                          "  BUH_HISTORY.DT_ACTUAL,\n"
                          "  BUH_HISTORY.DT_ADD_RECORD,\n"
                          "  BUH_HISTORY.COMMENTS,\n"
                          "  BUH_HISTORY.USERS_ID,\n"
                          "  BUH_ACCOUNT.NAME %1,\n"
                          "  BUH_ACCOUNT.DAY_WARNING,\n"
                          "  USERS_SDAL.LOGIN || ' ( ' || USERS_SDAL.FIO || ' )' %2,\n"
                          "  ORGANIZATION.NAME ORGANIZATION_NAME\n")
        .arg(schedule ? QStringLiteral("BUH_ACCOUNT_NAME") : QStringLiteral("NAME"),
             schedule ? QStringLiteral("USERS_SDAL_NAME") : QStringLiteral("USERS_NAME"));
}

// The LEFT JOINs keep entries whose report, marking user or organisation row is gone, with NULL
// names. The closing WHERE means the first condition line must not begin with AND.
const char kFrom[] = "FROM BUH_HISTORY\n"
                     "LEFT JOIN USERS USERS_SDAL ON USERS_SDAL.ID = BUH_HISTORY.USERS_ID\n"
                     "LEFT JOIN BUH_ACCOUNT ON BUH_ACCOUNT.ID = BUH_HISTORY.BUH_ACCOUNT_ID\n"
                     "LEFT JOIN ORGANIZATION ON ORGANIZATION.ID = BUH_HISTORY.ORGANIZATION_ID\n"
                     "WHERE\n";

// This is the only line without AND, so it always comes first after the head.
const char kReportLine[] =
    "      ((:BUH_ACCOUNT_ID = -1) or (BUH_HISTORY.BUH_ACCOUNT_ID = :BUH_ACCOUNT_ID))\n";
const char kPeriodLine[] = "  AND ((:DT_ALL = -1) or ((BUH_HISTORY.DT_ACTION >= :DT_BEGIN) AND "
                           "(BUH_HISTORY.DT_ACTION <= :DT_END)))\n";
// buildScheduleStatement sets USER_ID to -1, so this line admits every row there; it is also
// handed out alone as userCondition.
const char kUserLine[] = "  AND ((:USER_ID = -1) or (ORGANIZATION.USERS_ID = :USER_ID))\n";
const char kOrganisationLine[] =
    "  AND ((:ORG_ID = -1) or (BUH_HISTORY.ORGANIZATION_ID = :ORG_ID))\n";

// Entries of every existing organisation and those without one (ORGANIZATION_ID -1). One
// subquery instead of a list of every organisation's ID keeps the statement short whatever the
// number of organisations.
const char kOrganisations[] = "AND\n"
                              "((BUH_HISTORY.ORGANIZATION_ID = -1)\n"
                              " or (EXISTS (SELECT 1 FROM ORGANIZATION ORG_LIST WHERE ORG_LIST.ID "
                              "= BUH_HISTORY.ORGANIZATION_ID)))\n";

const char kDefaultOrder[] = "ORDER BY BUH_HISTORY.DT_ACTION";

// E.g. {A, B} gives the lines (A) and OR (B) inside one AND ( ... ) group, so the statuses are
// alternatives. An empty list would leave an empty group, but buildScheduleStatement refuses it
// first.
QString statusClause(const QStringList& conditions) {
    QString line;
    for (int i = 0; i < conditions.size(); ++i) {
        line += (i == 0 ? QStringLiteral("  (") : QStringLiteral("  OR (")) + conditions.at(i) +
                QStringLiteral(")\r\n");
    }
    return QStringLiteral("  AND (\n") + line + QStringLiteral("  )\n");
}

QString orderBy(const std::optional<ScheduleSort>& sort) {
    // No sort, or a field that sortExpression does not know, falls back to the deadline order.
    if (!sort)
        return QString::fromLatin1(kDefaultOrder);
    const QString expression = sortExpression(sort->field);
    if (expression.isEmpty())
        return QString::fromLatin1(kDefaultOrder);
    const QString direction = sort->ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // The deadline order of the unsorted list stays among equal values; the deadline in its
    // own ascending order needs nothing more, so the engine can walk its index.
    if (sort->field == QLatin1String("DT_ACTION") && sort->ascending)
        return QString::fromLatin1(kDefaultOrder);
    if (sort->field == QLatin1String("DT_ACTION"))
        return QStringLiteral("ORDER BY BUH_HISTORY.DT_ACTION DESC");
    // E.g. ORGANIZATION_NAME descending gives ORDER BY ORGANIZATION.NAME DESC,
    // BUH_HISTORY.DT_ACTION, BUH_HISTORY.ID; the ID makes the order of equal rows repeatable.
    return QStringLiteral("ORDER BY ") + expression + direction +
           QStringLiteral(", BUH_HISTORY.DT_ACTION, BUH_HISTORY.ID");
}

} // namespace

QDate periodBegin(const ScheduleFilter& filter) {
    return QDate(filter.beginYear, filter.beginMonth, 1);
}

QDate periodEnd(const ScheduleFilter& filter) {
    const QDate first(filter.endYear, filter.endMonth, 1);
    // E.g. February 2024: 2024-02-01 plus 29 - 1 days is 2024-02-29.
    return first.addDays(first.daysInMonth() - 1);
}

QString listHead(ListNames names) {
    return selectList(names) + QString::fromUtf8(kFrom);
}

QString listRowSql(ListNames names) {
    // The head ends with WHERE, so this single condition completes the statement.
    return listHead(names) + QStringLiteral("(BUH_HISTORY.ID = :OLD_ID)");
}

QString reportNameField(ListNames names) {
    // Must match the alias that selectList gives the report's name.
    return names == ListNames::Schedule ? QStringLiteral("BUH_ACCOUNT_NAME")
                                        : QStringLiteral("NAME");
}

QString sortExpression(const QString& field) {
    // The keys are the Schedule list's column names, so the Operations aliases NAME and USERS_NAME
    // find nothing and give an empty string.
    static const QHash<QString, QString> expressions{
        {QStringLiteral("ID"), QStringLiteral("BUH_HISTORY.ID")},
        {QStringLiteral("ORGANIZATION_ID"), QStringLiteral("BUH_HISTORY.ORGANIZATION_ID")},
        {QStringLiteral("BUH_ACCOUNT_ID"), QStringLiteral("BUH_HISTORY.BUH_ACCOUNT_ID")},
        {QStringLiteral("CYCLING"), QStringLiteral("BUH_HISTORY.CYCLING")},
        {QStringLiteral("DT_END_ACCOUNT"), QStringLiteral("BUH_HISTORY.DT_END_ACCOUNT")},
        {QStringLiteral("DT_ACTION"), QStringLiteral("BUH_HISTORY.DT_ACTION")},
        {QStringLiteral("DT_ACTUAL"), QStringLiteral("BUH_HISTORY.DT_ACTUAL")},
        {QStringLiteral("DT_ADD_RECORD"), QStringLiteral("BUH_HISTORY.DT_ADD_RECORD")},
        {QStringLiteral("USERS_ID"), QStringLiteral("BUH_HISTORY.USERS_ID")},
        {QStringLiteral("BUH_ACCOUNT_NAME"), QStringLiteral("BUH_ACCOUNT.NAME")},
        {QStringLiteral("DAY_WARNING"), QStringLiteral("BUH_ACCOUNT.DAY_WARNING")},
        {QStringLiteral("USERS_SDAL_NAME"),
         QStringLiteral("USERS_SDAL.LOGIN || ' ( ' || USERS_SDAL.FIO || ' )'")},
        {QStringLiteral("ORGANIZATION_NAME"), QStringLiteral("ORGANIZATION.NAME")},
    };
    // Upper-casing the field lets lower- or mixed-case names match, e.g. organization_name.
    return expressions.value(field.toUpper());
}

ScheduleStatement dueStatement(const QString& statusCondition, const QDate& today) {
    ScheduleStatement statement;
    // The condition follows WHERE directly, so it must not begin with AND. No report, period or
    // organisation line is added, and rowConditions stays empty.
    statement.sql = listHead(ListNames::Schedule) + QStringLiteral("  ") + statusCondition +
                    QStringLiteral("\nORDER BY BUH_HISTORY.DT_ACTION, ORGANIZATION.NAME, "
                                   "BUH_ACCOUNT.NAME");
    statement.params.insert(QStringLiteral("TODAY"), today);
    return statement;
}

bool exceedsStatementLimit(const QString& sql) {
    // The size counts the UTF-16 code units of the text, not bytes.
    return sql.size() > kStatementLimit;
}

bool insertPeriodParams(QHash<QString, QVariant>& params, bool allDates, int beginMonth,
                        int beginYear, int endMonth, int endYear) {
    // With every date, DT_ALL is -1 and the bounds are NULL, so the period line admits any row.
    if (allDates) {
        params.insert(QStringLiteral("DT_ALL"), -1);
        params.insert(QStringLiteral("DT_BEGIN"), QVariant());
        params.insert(QStringLiteral("DT_END"), QVariant());
        return true;
    }
    ScheduleFilter period;
    period.beginMonth = beginMonth;
    period.beginYear = beginYear;
    period.endMonth = endMonth;
    period.endYear = endYear;
    const QDate begin = periodBegin(period);
    const QDate end = periodEnd(period);
    // E.g. begin 11/2017 and end 2/2017 give 2017-11-01 after 2017-02-28, so nothing is inserted.
    // Equal months, e.g. 3/2017 to 3/2017, give the whole of March.
    if (begin > end)
        return false;
    params.insert(QStringLiteral("DT_ALL"), 0);
    params.insert(QStringLiteral("DT_BEGIN"), begin.startOfDay());
    // The whole last day, should a deadline ever carry a time of day.
    params.insert(QStringLiteral("DT_END"), QDateTime(end, QTime(23, 59, 59, 999)));
    return true;
}

ScheduleBuild buildScheduleStatement(const ScheduleFilter& filter, const QDate& today,
                                     const std::optional<ScheduleSort>& sort) {
    ScheduleBuild build;
    // The checks run in this order, so a filter with no status and no organisation reports
    // NoStatus. Each early return leaves the statement without SQL.
    if (!filter.everyStatus && filter.statusConditions.isEmpty()) {
        build.error = ScheduleFilterError::NoStatus;
        return build;
    }
    if (filter.oneOrganisation && filter.organisationId == -1) {
        build.error = ScheduleFilterError::NoOrganisation;
        return build;
    }
    QHash<QString, QVariant>& params = build.statement.params;
    if (!insertPeriodParams(params, filter.allDates, filter.beginMonth, filter.beginYear,
                            filter.endMonth, filter.endYear)) {
        build.error = ScheduleFilterError::BeginAfterEnd;
        return build;
    }
    // Passed as given: -1 switches the report line off, and unlike the operations list, other
    // values below 1 are not turned into -1.
    params.insert(QStringLiteral("BUH_ACCOUNT_ID"), filter.reportId);
    params.insert(QStringLiteral("USER_ID"), -1);
    // With all organisations, ORG_ID is -1 and kOrganisations limits the rows instead; with one
    // organisation, this line keeps only that ID.
    params.insert(QStringLiteral("ORG_ID"), filter.oneOrganisation ? filter.organisationId : -1);

    const QString status = filter.everyStatus ? QString() : statusClause(filter.statusConditions);
    // TODAY is set only when status conditions are added, because they are the only lines that may
    // use it.
    if (!filter.everyStatus)
        params.insert(QStringLiteral("TODAY"), today);
    const QString organisations =
        filter.oneOrganisation ? QString() : QString::fromUtf8(kOrganisations);

    ScheduleStatement& st = build.statement;
    st.sql = listHead(ListNames::Schedule) + QString::fromUtf8(kReportLine) +
             QString::fromUtf8(kPeriodLine) + QString::fromUtf8(kUserLine) +
             QString::fromUtf8(kOrganisationLine) + status + organisations + orderBy(sort);
    // rowConditions leave out the user line, which is kept in userCondition, and the
    // kOrganisations subquery, which allOrganisations stands for.
    st.rowConditions = QString::fromUtf8(kReportLine) + QString::fromUtf8(kPeriodLine) +
                       QString::fromUtf8(kOrganisationLine) + status;
    // The one organisation once more as a plain condition the engine can find by its index.
    if (filter.oneOrganisation)
        st.rowConditions += QStringLiteral("  AND (BUH_HISTORY.ORGANIZATION_ID = :ORG_ID)\n");
    st.userCondition = QString::fromUtf8(kUserLine);
    st.allOrganisations = !filter.oneOrganisation;
    // The whole text is measured, and on failure the statement and its params are reset, so no
    // partial statement is returned.
    if (exceedsStatementLimit(build.statement.sql)) {
        build.error = ScheduleFilterError::TooLong;
        build.statement = ScheduleStatement();
    }
    return build;
}

} // namespace store
