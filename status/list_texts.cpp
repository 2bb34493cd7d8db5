/*
 * Builds the (template object, text) pairs that fill a printed list's template with its filter and
 * its counts: one builder serves the schedule list and one the operations list. Both describe the
 * report and the period the same way, and the period line takes its month names from monthItems.
 * When the description holds no counts, each count object gets "---". A status box that is not
 * ticked adds no pair at all.
 */
#include "status/list_texts.h"

namespace {

const QString kAnyReport = QStringLiteral("Любая бухгалтерская отчётность");
const QString kAllDates = QStringLiteral("Все отчёты, хранящиеся в базе данных");
const QString kNotCounted = QStringLiteral("---");

// With allDates set, the period is allText alone. Otherwise month n is months[n - 1]; beginMonth
// 3, for example, picks the "03" entry. Through value(), a month outside 1..12 gives an empty name
// rather than a crash.
QString period(bool allDates, const QString& allText, int beginMonth, int beginYear, int endMonth,
               int endYear) {
    if (allDates)
        return allText;
    const QStringList months = monthItems();
    // The first letter is the Latin C, as the printed forms have always shown it.
    return QStringLiteral("C :  ") + months.value(beginMonth - 1) + QLatin1Char(' ') +
           QString::number(beginYear) + QStringLiteral("       По :  ") +
           months.value(endMonth - 1) + QLatin1Char(' ') + QString::number(endYear);
}

// An absent value prints kNotCounted, so a list without statistics still fills every count object.
QString count(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : kNotCounted;
}

} // namespace

// Twelve entries in calendar order, so the index is the month number minus one, as period expects.
QStringList monthItems() {
    return {QStringLiteral("01 - Январь"),  QStringLiteral("02 - Февраль"),
            QStringLiteral("03 - Март"),    QStringLiteral("04 - Апрель"),
            QStringLiteral("05 - Май"),     QStringLiteral("06 - Июнь"),
            QStringLiteral("07- Июль"),     QStringLiteral("08 - Август"),
            QStringLiteral("09- Сентябрь"), QStringLiteral("10 - Октябрь"),
            QStringLiteral("11 - Ноябрь"),  QStringLiteral("12 - Декабрь")};
}

// A reportId of -1 stands for any report and prints kAnyReport instead of the report's name.
QList<TemplateText> scheduleListTexts(const ScheduleListDescription& list, bool table) {
    const store::ScheduleFilter& f = list.filter;
    QList<TemplateText> texts;
    texts.append(
        {QStringLiteral("Memo_BuhAccounts"), f.reportId == -1 ? kAnyReport : list.reportName});
    texts.append({QStringLiteral("Memo_BuhDT"),
                  period(f.allDates, kAllDates, f.beginMonth, f.beginYear, f.endMonth, f.endYear)});
    // With oneOrganisation set, the chosen organisation's name follows a fixed text. Otherwise,
    // table picks between the filtered-organisations text and the all-organisations text.
    texts.append({QStringLiteral("Memo_BuhOrg"),
                  !f.oneOrganisation ? (table ? QStringLiteral("Отфильтрованные организации")
                                              : QStringLiteral("Все организации"))
                                     : QStringLiteral("Одна определённая организация - ") +
                                           list.organisationName});
    // An unticked box leaves the template's own text in its object.
    const QList<std::pair<BuhEntryStatus, const char*>> flags{
        {BuhEntryStatus::NeSdan, "Memo_Buh_NeSdan"},
        {BuhEntryStatus::Warning, "Memo_Buh_Warning"},
        {BuhEntryStatus::AlarmNeSdan, "Memo_Buh_Alarm_NeSdan"},
        {BuhEntryStatus::Sdan, "Memo_Buh_Sdan"},
        {BuhEntryStatus::AlarmSdan, "Memo_Buh_Alarm_Sdan"},
        {BuhEntryStatus::AlarmPodozrenue, "Memo_Buh_Alarm_Podozrenue"}};
    // Each ticked status adds its object with one fixed text.
    for (const auto& [status, object] : flags)
        if (list.statuses.contains(status))
            texts.append({QString::fromLatin1(object), QStringLiteral("Да")});
    const std::optional<ScheduleStatistics>& s = list.counts;
    // The pointer-to-member lets one lambda read any ScheduleStatistics field. It yields nullopt
    // when counts is absent, and count then prints "---".
    const auto part = [&s](qint64 ScheduleStatistics::*field) {
        return s ? std::optional<qint64>((*s).*field) : std::nullopt;
    };
    texts.append(
        {QStringLiteral("Memo_Warning_MinDays"), count(part(&ScheduleStatistics::warning))});
    texts.append(
        {QStringLiteral("Memo_AlarmNeSdan"), count(part(&ScheduleStatistics::alarmNeSdan))});
    texts.append({QStringLiteral("Memo_AlarmSdan"), count(part(&ScheduleStatistics::alarmSdan))});
    texts.append(
        {QStringLiteral("Memo_AlarmSdanPodozrit"), count(part(&ScheduleStatistics::suspicious))});
    texts.append({QStringLiteral("Memo_BuhCount"), count(part(&ScheduleStatistics::total))});
    return texts;
}

QList<TemplateText> operationsListTexts(const OperationsListDescription& list) {
    const store::OperationsFilter& f = list.filter;
    QList<TemplateText> texts;
    texts.append(
        {QStringLiteral("Memo_BuhAccounts"), f.reportId == -1 ? kAnyReport : list.reportName});
    // For the operations list, the all-dates text gets a note appended after it, while a chosen
    // period is built as in the schedule list.
    texts.append(
        {QStringLiteral("Memo_BuhDT"),
         period(f.allDates,
                kAllDates +
                    QStringLiteral("  ( только для прикреплённых к организации отчётностей )"),
                f.beginMonth, f.beginYear, f.endMonth, f.endYear)});
    QString type;
    // Each of the three event filters picks its own text for the Memo_BuhType object.
    switch (f.events) {
    case store::EventType::All:
        type = QStringLiteral("Любые - сданные и не сданные отчёты ");
        break;
    case store::EventType::SubmittedOnly:
        type = QStringLiteral("Только сданные отчёты");
        break;
    case store::EventType::OpenOnly:
        type = QStringLiteral("Только не сданные отчёты");
        break;
    }
    texts.append({QStringLiteral("Memo_BuhType"), type});
    // The counts are read by position: index 0 fills Memo_Warning_MinDays, 1 fills
    // Memo_AlarmNeSdan and 2 fills Memo_BuhCount. Absent counts print "---" in all three.
    const auto part = [&list](int i) {
        return list.counts ? std::optional<qint64>((*list.counts)[i]) : std::nullopt;
    };
    texts.append({QStringLiteral("Memo_Warning_MinDays"), count(part(0))});
    texts.append({QStringLiteral("Memo_AlarmNeSdan"), count(part(1))});
    texts.append({QStringLiteral("Memo_BuhCount"), count(part(2))});
    return texts;
}
