/*
 * Tests the helpers that merge one year of a production calendar with a holiday directory. They
 * cover which day and month pairs count as fixed Labour Code holidays, how a plan splits rows into
 * kept, removed and added, and how file titles that are too long or have characters outside
 * Windows-1251 are cut or replaced and noted. They also cover which schedule years the file does
 * not hold. Plans are built from calendar files or from an XML document parsed in memory. Each is
 * run against either a directory like a fresh database's or an empty one.
 */
#include "support/calendar_data.h"

#include "calendar/holiday_plan.h"
#include "calendar/production_calendar.h"
#include "core/win1251.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

using holiday_plan::TitleChange;
using store::holidays::Record;

// Builds a directory row with id 0; kind 0 is the holiday kind these tests expect to be fixed,
// while 1 marks a worked day, as the "Рабочая суббота" row shows.
Record holiday(int day, int month, const QString& name, QVariant kind = 0) {
    return Record{0, name, day, month, kind};
}

// The Labour Code's holidays as a fresh database holds them.
QList<Record> labourCodeDirectory() {
    QList<Record> rows;
    // Eight January rows named by their day number, so the loop gives indexes 0 to 7 for 1 to 8
    // January.
    for (int day = 1; day <= 8; ++day)
        rows << holiday(day, 1, QStringLiteral("Новогодние каникулы, %1 января").arg(day));
    // Index 6 is 7 January, which carries its own title instead of the holiday-break one.
    rows[6].name = QStringLiteral("Рождество Христово");
    rows << holiday(23, 2, "День защитника Отечества")
         << holiday(8, 3, "Международный женский день") << holiday(1, 5, "Праздник Весны и Труда")
         << holiday(9, 5, "День Победы") << holiday(12, 6, "День России")
         << holiday(4, 11, "День народного единства");
    return rows;
}

// Reduces rows to their dd.mm texts so plans can be compared by day alone, ignoring ids, names and
// kinds.
QStringList daysOf(const QList<Record>& rows) {
    QStringList days;
    for (const Record& r : rows)
        days << holiday_plan::dayText(r);
    return days;
}

TEST(FixedHolidays, TheLabourCodeDaysWhateverTheirKindOfRow) {
    struct Case {
        int day;
        int month;
        bool fixed;
    };
    // The neighbours 9 January, 22 February, 9 March, 2 May and 3 November must not count; 0/1 and
    // 8/13 are out of range and give false rather than failing.
    const QList<Case> cases = {
        {1, 1, true},    {3, 1, true},   {7, 1, true},   {8, 1, true},  {9, 1, false},
        {23, 2, true},   {22, 2, false}, {8, 3, true},   {9, 3, false}, {1, 5, true},
        {2, 5, false},   {9, 5, true},   {12, 6, true},  {4, 11, true}, {3, 11, false},
        {31, 12, false}, {0, 1, false},  {8, 13, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holiday_plan::isFixedHoliday(c.day, c.month), c.fixed) << c.day << "/" << c.month;
        // The Record overload must agree with the day and month one when the row has the default
        // kind 0.
        EXPECT_EQ(holiday_plan::isFixedHoliday(holiday(c.day, c.month, "x")), c.fixed);
    }
    // Only a holiday row is one: a worked day, no kind or another kind on 8 March is not.
    EXPECT_FALSE(holiday_plan::isFixedHoliday(holiday(8, 3, "x", 1)));
    // A row whose kind is a null QVariant is not a holiday, even on a fixed date.
    EXPECT_FALSE(holiday_plan::isFixedHoliday(holiday(8, 3, "x", QVariant())));
    EXPECT_FALSE(holiday_plan::isFixedHoliday(holiday(8, 3, "x", 2)));
}

TEST(FixedHolidays, The2026CalendarKeepsTheHolidaysOnAWeekend) {
    const auto calendar = production_calendar::readFile(calendarData("calendar_2026.xml"));
    // Plans against the directory a fresh database holds, so every Labour Code day is already
    // present.
    const holiday_plan::Plan plan =
        holiday_plan::plan(production_calendar::yearOf(calendar, 2026), labourCodeDirectory());
    // 3 and 4 January, 8 March and 9 May 2026 are Saturdays and Sundays: kept all the same.
    EXPECT_EQ(daysOf(plan.kept), daysOf(labourCodeDirectory()));
    EXPECT_TRUE(plan.removed.isEmpty());
    // Only the moved days off of 2026 are new; none of the existing rows is removed.
    EXPECT_EQ(daysOf(plan.added), (QStringList{"09.01", "09.03", "11.05", "31.12"}));
    for (const Record& r : plan.kept) {
        EXPECT_EQ(holiday_plan::keptKindText(r),
                  QStringLiteral("Праздничный день, сохраняется на все годы"));
    }
    // A moved day off follows the year and says so by its plain kind.
    EXPECT_EQ(holiday_plan::keptKindText(plan.added.first()), QStringLiteral("Праздничный день"));
    EXPECT_EQ(holiday_plan::keptKindText(holiday(1, 11, "Рабочая суббота", 1)),
              QStringLiteral("Работа в выходные"));
    EXPECT_TRUE(plan.titleNotes.isEmpty());

    // Into an empty directory the weekend holidays are added with the file's titles.
    const holiday_plan::Plan fresh =
        holiday_plan::plan(production_calendar::yearOf(calendar, 2026), {});
    QStringList added;
    for (const Record& r : fresh.added)
        added << holiday_plan::dayText(r) + QLatin1Char(' ') + r.name;
    EXPECT_TRUE(added.contains("08.03 Международный женский день"));
    EXPECT_TRUE(added.contains("09.05 День Победы"));
    EXPECT_TRUE(
        added.contains("04.01 Новогодние каникулы (в ред. Федерального закона от 23…, 4 января"));
    // The New Year title of the decree is longer than the column on all its seven days.
    EXPECT_EQ(fresh.titleCount(TitleChange::Cut), 7);
    EXPECT_EQ(fresh.titleCount(TitleChange::Replaced), 0);
    // The probe row has an empty name, so the note is found by day and month alone.
    const holiday_plan::TitleNote* note = fresh.titleNoteOf(holiday(4, 1, QString()));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->change, TitleChange::Cut);
    EXPECT_EQ(note->fileTitle,
              QStringLiteral("Новогодние каникулы (в ред. Федерального закона от 23.04.2012 № "
                             "35-ФЗ)"));
    // 8 March has no note because its file title fits the column unchanged.
    EXPECT_EQ(fresh.titleNoteOf(holiday(8, 3, QString())), nullptr);
}

TEST(FixedHolidays, CutAndReplacedTitlesAreNoted) {
    const QString longTitle = QStringLiteral("День народного единства (установлен Федеральным "
                                             "законом от 29.12.2004 № 201-ФЗ)");
    // Precondition for the cut case: the title must be longer than kNameLength, or no cut would
    // happen.
    ASSERT_GT(longTitle.size(), holiday_plan::kNameLength);
    // Days point at holidays through h; d and f are month.day, so 06.12 is 12 June and 05.11 with
    // f 05.09 is 11 May moved from 9 May.
    const QByteArray xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<calendar year=\"2026\"><holidays>"
                                          "<holiday id=\"1\" title=\"День России \u2605\"/>"
                                          "<holiday id=\"2\" title=\"%1\"/>"
                                          "<holiday id=\"3\" title=\"Выходной \u263A\"/>"
                                          "<holiday id=\"4\" title=\"День Победы\"/>"
                                          "</holidays><days>"
                                          "<day d=\"06.12\" t=\"1\" h=\"1\"/>"
                                          "<day d=\"11.04\" t=\"1\" h=\"2\"/>"
                                          "<day d=\"05.11\" t=\"1\" h=\"3\" f=\"05.09\"/>"
                                          "<day d=\"05.09\" t=\"1\" h=\"4\"/>"
                                          "</days></calendar>\n")
                               .arg(longTitle)
                               .toUtf8();
    const auto calendar = production_calendar::parse(xml);
    const holiday_plan::Plan plan =
        holiday_plan::plan(production_calendar::yearOf(calendar, 2026), {});
    struct Case {
        int day;
        int month;
        QString name;
        std::optional<TitleChange> change;
    };
    // The expected cut title is kNameLength - 1 characters plus an ellipsis, exactly kNameLength
    // long; a replaced title falls back to the Labour Code's name or, for a moved day, the
    // generated one.
    const QList<Case> cases = {
        {12, 6, "День России", TitleChange::Replaced}, // the Labour Code's name
        {11, 5, "Перенесённый выходной день, 11 мая", TitleChange::Replaced}, // ours
        {4, 11, longTitle.left(holiday_plan::kNameLength - 1) + QChar(0x2026), TitleChange::Cut},
        {9, 5, "День Победы", std::nullopt},
        {8, 3, "Международный женский день", std::nullopt}, // not in the file: the Code's name
    };
    for (const Case& c : cases) {
        // Looks rows up by day and month, since the added order is not part of what is checked.
        const auto row = std::find_if(plan.added.begin(), plan.added.end(), [&c](const Record& r) {
            return r.day == c.day && r.month == c.month;
        });
        ASSERT_NE(row, plan.added.end()) << c.day << "." << c.month;
        EXPECT_EQ(row->name, c.name);
        EXPECT_LE(row->name.size(), holiday_plan::kNameLength);
        // Every stored name, cut or replaced, must be encodable in Windows-1251.
        EXPECT_TRUE(win1251::fits(row->name));
        const holiday_plan::TitleNote* note = plan.titleNoteOf(*row);
        // A note exists exactly when a change is expected, so unchanged titles leave no note.
        EXPECT_EQ(note != nullptr, c.change.has_value()) << row->name.toStdString();
        if (note && c.change) {
            EXPECT_EQ(note->change, *c.change);
        }
    }
    // The note keeps the title as the file had it, with the character that was replaced.
    EXPECT_EQ(plan.titleNoteOf(holiday(12, 6, QString()))->fileTitle,
              QStringLiteral("День России \u2605"));
    EXPECT_EQ(plan.titleNoteOf(holiday(4, 11, QString()))->fileTitle, longTitle);
    EXPECT_EQ(plan.titleCount(TitleChange::Cut), 1);
    // 12 June and 11 May are the two replaced titles; 4 November is the only cut one.
    EXPECT_EQ(plan.titleCount(TitleChange::Replaced), 2);
}

TEST(FixedHolidays, TheYearsOfTheScheduleTheFileDoesNotHold) {
    const auto only2026 = production_calendar::readFile(calendarData("calendar_2026.xml"));
    const auto both = production_calendar::readFile(calendarData("calendar_2025_2026.csv"));
    const auto only2025 = production_calendar::readFile(calendarData("calendar_2025.xml"));
    struct Case {
        const production_calendar::Calendar* calendar;
        int currentYear;
        QList<int> unknown;
    };
    // Only years after the last one in the file count, up to the year after the current one: a
    // 2025 file with current year 2026 gives 2026 and 2027, while 2025 missing from a 2026-only
    // file is not reported.
    const QList<Case> cases = {
        {&only2026, 2026, {2027}}, // the year-end deadlines fall into 2027
        {&both, 2025, {}},         // 2026 is in the file
        {&both, 2026, {2027}},
        {&only2026, 2025, {}},           // a file published ahead of the year
        {&only2025, 2026, {2026, 2027}}, // an old file
        {&only2026, 2024, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holiday_plan::unknownYears(*c.calendar, c.currentYear), c.unknown)
            << c.currentYear;

    // An empty list gives an empty note; one year and several years use singular and plural
    // wording.
    EXPECT_EQ(holiday_plan::unknownYearsNote({}), QString());
    EXPECT_EQ(holiday_plan::unknownYearsNote({2027}),
              QStringLiteral("Расписание доходит до 2027 года, а календаря на 2027 год в файле "
                             "нет: переносы выходных дней на 2027 год ещё не известны, до нового "
                             "импорта для него действуют переносы выбранного года. Повторите "
                             "импорт, когда календарь на 2027 год будет опубликован."));
    EXPECT_EQ(holiday_plan::unknownYearsNote({2026, 2027}),
              QStringLiteral("Расписание доходит до 2027 года, а календарей на 2026 и 2027 годы в "
                             "файле нет: переносы выходных дней на эти годы ещё не известны, до "
                             "нового импорта для них действуют переносы выбранного года. "
                             "Повторите импорт, когда календари на 2026 и 2027 годы будут "
                             "опубликованы."));
}

} // namespace
