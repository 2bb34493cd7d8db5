#pragma once

#include "status/entry_status.h"
#include "status/schedule_statistics.h"
#include "store/operations_list.h"
#include "store/schedule_list.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a printed schedule list says of itself: the texts its template's named objects receive
// (the filters it was shown with and its counters), made from a plain description of the list,
// so that both windows and the command line print the same header for the same list.

// A text object of a template and what goes into it.
struct TemplateText {
    QString object;
    QString text;
};

// The month items of the period boxes ("01 - Январь" ...); items 7 and 9 are written without a
// blank before the dash, as the users know them.
QStringList monthItems();

// The schedule tab's list.
struct ScheduleListDescription {
    store::ScheduleFilter filter;
    QString reportName;                       // when the filter names one report
    QString organisationName;                 // when the filter names one organisation
    QSet<BuhEntryStatus> statuses;            // the ticked status boxes
    std::optional<ScheduleStatistics> counts; // unset until counted: "---"
};
// table: the "organisations by reports" template, whose header names the organisations
// differently.
QList<TemplateText> scheduleListTexts(const ScheduleListDescription& list, bool table);

// The organisation operations window's list.
struct OperationsListDescription {
    store::OperationsFilter filter;
    QString reportName;
    // Warnings, overdue and total, as its counters show them; unset: "---".
    std::optional<std::array<qint64, 3>> counts;
};
QList<TemplateText> operationsListTexts(const OperationsListDescription& list);
