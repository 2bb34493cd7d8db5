// The header a printed schedule list carries, made from what the list was shown with.
#include "status/list_texts.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

// Builds a map from object name to text, failing the test if an object appears twice, so each
// lookup checks that object's only text. value() on a missing key returns an empty QString, so the
// tests use contains() to check that an object is absent.
QHash<QString, QString> byObject(const QList<TemplateText>& texts) {
    QHash<QString, QString> map;
    for (const TemplateText& t : texts) {
        EXPECT_FALSE(map.contains(t.object)) << t.object.toStdString();
        map.insert(t.object, t.text);
    }
    return map;
}

// Calls scheduleListTexts three times on one description. The first call passes false with no
// counts, the second passes true with a report, an organisation, all dates and counts, and the
// third changes only oneOrganisation.
TEST(ListTexts, TheScheduleHeaderSaysWhatTheListWasShownWith) {
    ScheduleListDescription list;
    // allDates is left unset, so the period text is made from these months: July 2025 to September
    // 2026.
    list.filter.beginMonth = 7;
    list.filter.beginYear = 2025;
    list.filter.endMonth = 9;
    list.filter.endYear = 2026;
    // Each ticked status adds its own object with the text "Да". NeSdan is not ticked, so its
    // object is left out of the list entirely.
    list.statuses = {BuhEntryStatus::Warning, BuhEntryStatus::AlarmPodozrenue};
    auto texts = byObject(scheduleListTexts(list, false));
    // reportId is left at its default, so the reports line falls back to the text for any
    // accounting reporting.
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhAccounts")),
              QStringLiteral("Любая бухгалтерская отчётность"));
    // The month items as the period boxes show them, with the Latin C first.
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhDT")),
              QStringLiteral("C :  07- Июль 2025       По :  09- Сентябрь 2026"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhOrg")), QStringLiteral("Все организации"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_Buh_Warning")), QStringLiteral("Да"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_Buh_Alarm_Podozrenue")), QStringLiteral("Да"));
    EXPECT_FALSE(texts.contains(QStringLiteral("Memo_Buh_NeSdan")))
        << "an unticked box keeps the template's own text";
    // No counts have been given yet, so the count object shows "---" instead of a number.
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhCount")), QStringLiteral("---"));

    // With a report chosen, its name replaces the any-report text.
    list.filter.reportId = 4;
    list.reportName = QStringLiteral("НДС");
    // With one organisation chosen, the line is a fixed prefix followed by the organisation's
    // name.
    list.filter.oneOrganisation = true;
    list.organisationName = QStringLiteral("ООО «Ромашка»");
    // allDates replaces the month range with the whole-database text, even though the months from
    // the first call are still set.
    list.filter.allDates = true;
    // The five numbers come back, in this order, as the texts of the five counter objects at the
    // Memo_Warning_MinDays to Memo_BuhCount lookups below, so 10 lands in Memo_BuhCount.
    list.counts = ScheduleStatistics{1, 2, 3, 4, 10};
    texts = byObject(scheduleListTexts(list, true));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhAccounts")), QStringLiteral("НДС"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhDT")),
              QStringLiteral("Все отчёты, хранящиеся в базе данных"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhOrg")),
              QStringLiteral("Одна определённая организация - ООО «Ромашка»"));
    const QStringList counters{texts.value(QStringLiteral("Memo_Warning_MinDays")),
                               texts.value(QStringLiteral("Memo_AlarmNeSdan")),
                               texts.value(QStringLiteral("Memo_AlarmSdan")),
                               texts.value(QStringLiteral("Memo_AlarmSdanPodozrit")),
                               texts.value(QStringLiteral("Memo_BuhCount"))};
    EXPECT_EQ(counters, (QStringList{"1", "2", "3", "4", "10"}));

    // organisationName is still set, but with oneOrganisation off the line becomes the
    // filtered-organisations text without the name.
    list.filter.oneOrganisation = false;
    EXPECT_EQ(byObject(scheduleListTexts(list, true)).value(QStringLiteral("Memo_BuhOrg")),
              QStringLiteral("Отфильтрованные организации"));
}

TEST(ListTexts, TheOperationsHeaderNamesTheEventTypeAndItsThreeCounters) {
    OperationsListDescription list;
    list.filter.allDates = true;
    // OpenOnly sets the type line to the only-not-submitted-reports text.
    list.filter.events = store::EventType::OpenOnly;
    auto texts = byObject(operationsListTexts(list));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhType")),
              QStringLiteral("Только не сданные отчёты"));
    // For the operations list, the all-dates text gains a note that only reports attached to an
    // organisation are counted.
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhDT")),
              QStringLiteral("Все отчёты, хранящиеся в базе данных  ( только для прикреплённых к "
                             "организации отчётностей )"));
    // No counts are set, so the count shows "---".
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhCount")), QStringLiteral("---"));
    // The three counters land in Memo_Warning_MinDays, Memo_AlarmNeSdan and Memo_BuhCount, in that
    // order, so 7 is the count.
    list.counts = std::array<qint64, 3>{2, 1, 7};
    texts = byObject(operationsListTexts(list));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_Warning_MinDays")), QStringLiteral("2"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_AlarmNeSdan")), QStringLiteral("1"));
    EXPECT_EQ(texts.value(QStringLiteral("Memo_BuhCount")), QStringLiteral("7"));
}

} // namespace
