/*
 * Tests the reading of production calendars and the holiday plan built from them. readFile and
 * parse turn an XML or CSV file into a Calendar that holds one or more years, yearOf picks out one
 * year, and holiday_plan turns that year into holiday Records and compares them with the records
 * already stored. The local rowsOf flattens a year into Row triples, so that both formats can be
 * checked against the single k2025Xml list. Every refused input must throw FileError with a
 * message the user can act on, usually one that names the line.
 */
#include "support/calendar_data.h"

#include "calendar/holiday_plan.h"
#include "calendar/production_calendar.h"
#include "core/win1251.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using production_calendar::FileError;
using store::holidays::Record;

// One holiday as the tests compare it: the day as "DD.MM" text, the kind as an int and the name.
// The defaulted == lets EXPECT_EQ compare whole lists of rows.
struct Row {
    QString day; // DD.MM
    int kind;
    QString name;
    bool operator==(const Row&) const = default;
};

// gtest finds this overload by argument-dependent lookup in the same namespace, so a failed list
// comparison prints readable rows instead of raw bytes.
void PrintTo(const Row& r, std::ostream* out) {
    *out << r.day.toStdString() << " " << r.kind << " " << r.name.toStdString();
}

// Goes through holiday_plan's own conversion, so the tests see the days exactly as the plan would
// store them. yearOf throws FileError when the calendar lacks the year, as the test at 301 shows.
QList<Row> rowsOf(const production_calendar::Calendar& calendar, int year) {
    QList<Row> rows;
    for (const Record& r : holiday_plan::rowsOf(production_calendar::yearOf(calendar, year)))
        rows.append(Row{holiday_plan::dayText(r), r.kind.toInt(), r.name});
    return rows;
}

// 2025: the Labour Code's holidays, also 4 and 5 January, 23 February and 8 March on a
// weekend; the days off moved from those four, the worked Saturday 1 November and its day off.
const QList<Row> k2025Xml = {
    {"01.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 1 января"},
    {"02.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 2 января"},
    {"03.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 3 января"},
    {"04.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 4 января"},
    {"05.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 5 января"},
    {"06.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 6 января"},
    {"07.01", 0, "Рождество Христово"},
    {"08.01", 0, "Новогодние каникулы (в ред. Федерального закона от 23…, 8 января"},
    {"23.02", 0, "День защитника Отечества"},
    {"08.03", 0, "Международный женский день"},
    {"01.05", 0, "Праздник Весны и Труда"},
    {"02.05", 0, "Перенесённый выходной день, 2 мая"},
    {"08.05", 0, "Перенесённый выходной день, 8 мая"},
    {"09.05", 0, "День Победы"},
    {"12.06", 0, "День России"},
    {"13.06", 0, "Перенесённый выходной день, 13 июня"},
    {"01.11", 1, "Рабочая суббота, 1 ноября"},
    {"03.11", 0, "Перенесённый выходной день, 3 ноября"},
    {"04.11", 0, "День народного единства"},
    {"31.12", 0, "Перенесённый выходной день, 31 декабря"},
};

// The XML of 2025 must match k2025Xml exactly, names included. The CSV need only give the same
// days and kinds, because it carries no names.
TEST(ProductionCalendar, BothFormatsGiveTheSameDaysOfTheYear) {
    const auto xml = production_calendar::readFile(calendarData("calendar_2025.xml"));
    const auto csv = production_calendar::readFile(calendarData("calendar_2025_2026.csv"));
    EXPECT_EQ(xml.format, production_calendar::FileFormat::Xml);
    EXPECT_EQ(csv.format, production_calendar::FileFormat::Csv);
    // The single CSV file carries two years, and both must come back in this order.
    EXPECT_EQ(csv.years.keys(), (QList<int>{2025, 2026}));
    EXPECT_EQ(rowsOf(xml, 2025), k2025Xml);

    // The CSV names no holiday: the Labour Code's names, a date where a name repeats.
    const QList<Row> fromCsv = rowsOf(csv, 2025);
    // The sizes are checked with ASSERT first, so the index loop below never reads past either
    // list.
    ASSERT_EQ(fromCsv.size(), k2025Xml.size());
    for (int i = 0; i < fromCsv.size(); ++i) {
        EXPECT_EQ(fromCsv[i].day, k2025Xml[i].day);
        EXPECT_EQ(fromCsv[i].kind, k2025Xml[i].kind);
    }
    // Index 0 is 1 January: the CSV form drops the long legal suffix of the XML name and appends
    // the date, because that base name repeats over several days. Indexes 6 (7 January) and 9 (8
    // March) keep their bare names, because each of those names occurs once.
    EXPECT_EQ(fromCsv[0].name, "Новогодние каникулы, 1 января");
    EXPECT_EQ(fromCsv[6].name, "Рождество Христово");
    EXPECT_EQ(fromCsv[9].name, "Международный женский день");

    // 2026: New Year days off through 11 January, 9 March and 11 May after a weekend holiday,
    // no worked weekend day; 3 and 4 January, 8 March and 9 May stay although they fall on a
    // weekend. XML and CSV agree day by day.
    const auto xml2026 = production_calendar::readFile(calendarData("calendar_2026.xml"));
    // Each day is folded into "DD.MM" followed by the kind digit, so "09.030" means 9 March with
    // kind 0, and one string comparison checks the whole year.
    QStringList days2026;
    for (const Row& r : rowsOf(xml2026, 2026))
        days2026 << r.day + QString::number(r.kind);
    EXPECT_EQ(days2026.join(' '), "01.010 02.010 03.010 04.010 05.010 06.010 07.010 08.010 09.010 "
                                  "23.020 08.030 09.030 01.050 09.050 11.050 12.060 04.110 31.120");
    QStringList csvDays2026;
    for (const Row& r : rowsOf(csv, 2026))
        csvDays2026 << r.day + QString::number(r.kind);
    EXPECT_EQ(csvDays2026, days2026);
}

// The same CSV goes in three ways: with a UTF-8 byte order mark, with CRLF line ends, and as
// Windows-1251 re-encoded from the CRLF copy, so the last form tests CRLF and the encoding
// together. Each must yield all 20 rows of 2025.
TEST(ProductionCalendar, ReadsWindows1251ByteOrderMarksAndCrLf) {
    const QByteArray utf8 = readCalendarData("calendar_2025_2026.csv");
    QByteArray crlf = utf8;
    crlf.replace("\n", "\r\n");
    const std::optional<QByteArray> cp1251 = win1251::encode(QString::fromUtf8(crlf));
    // encode gives no value when a character has no Windows-1251 form. The ASSERT stops the test
    // before the empty optional is dereferenced.
    ASSERT_TRUE(cp1251);
    for (const QByteArray& bytes : {QByteArray("\xEF\xBB\xBF") + utf8, crlf, *cp1251}) {
        const auto calendar = production_calendar::parse(bytes);
        EXPECT_EQ(rowsOf(calendar, 2025).size(), k2025Xml.size());
    }
    // The XML declaration is switched to windows-1251 before the bytes are encoded, so the parser
    // has to follow the declared encoding. The full comparison with k2025Xml then shows that the
    // Cyrillic names came through intact.
    const std::optional<QByteArray> xml1251 =
        win1251::encode(QString::fromUtf8(readCalendarData("calendar_2025.xml"))
                            .replace(QStringLiteral("encoding=\"UTF-8\""),
                                     QStringLiteral("encoding=\"windows-1251\"")));
    ASSERT_TRUE(xml1251);
    EXPECT_EQ(rowsOf(production_calendar::parse(*xml1251), 2025), k2025Xml);
}

// One refused input: a label for the failure output, the bytes, and a fragment of the message.
struct BadFile {
    const char* what;
    QByteArray bytes;
    const char* message; // a part of the message the user sees
};

QByteArray csvWith(const char* januaryCell) {
    return QByteArray("Год/Месяц,Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,"
                      "Октябрь,Ноябрь,Декабрь,Всего рабочих дней\n"
                      "2025,\"") +
           januaryCell +
           "\",\"1,2\",\"1\",\"5\",\"1\",\"1\",\"5\",\"2\",\"6\",\"4\",\"2\",\"6\",247\n";
}

QByteArray xmlWith(const char* day) {
    return QByteArray("<?xml version=\"1.0\"?>\n<calendar year=\"2025\">\n<days>\n") + day +
           "\n</days>\n</calendar>\n";
}

TEST(ProductionCalendar, RefusesWhatIsNoCalendarNamingTheLine) {
    // In XML the d attribute puts the month before the day: "02.30" is 30 February, and "32.01"
    // names month 32, not day 32.
    const QList<BadFile> cases = {
        {"empty", QByteArray(" \n\r\n"), "Файл пуст."},
        {"other text", QByteArray("Дата;Праздник\n01.01.2025;Новый год\n"),
         "Файл не похож на производственный календарь"},
        {"other xml", QByteArray("<?xml version=\"1.0\"?><html><body/></html>"),
         "Файл не похож на производственный календарь"},
        {"no year", QByteArray("<calendar><days/></calendar>"),
         "Строка 1: элемент <calendar> без года"},
        {"broken xml", QByteArray("<calendar year=\"2025\"><days><day d=\"01.01\" t=\"1\">"),
         "Строка 1: файл XML повреждён"},
        {"xml month 32", xmlWith("<day d=\"32.01\" t=\"1\"/>"),
         "Строка 4: <day d=\"32.01\" t=\"1\">: нет такого дня в 2025 году"},
        {"xml 30 February", xmlWith("<day d=\"02.30\" t=\"1\"/>"),
         "Строка 4: <day d=\"02.30\" t=\"1\">: нет такого дня"},
        {"xml text day", xmlWith("<day d=\"первое\" t=\"1\"/>"), "Строка 4: <day d=\"первое\""},
        {"xml kind", xmlWith("<day d=\"01.01\" t=\"7\"/>"), "неизвестный тип дня"},
        {"csv day 32", csvWith("1,2,32"), "Строка 2, Январь 2025: в месяце нет дня 32."},
        {"csv text", csvWith("1,два"), "Строка 2, Январь 2025: «два» — не номер дня."},
        {"csv quote", QByteArray(csvWith("1")).replace("247\n", "\"247\n"),
         "Строка 2: кавычка не закрыта."},
        {"csv header", QByteArray("Год/Месяц,Янв,Фев\n2025,1,2\n"), "Строка 1: в заголовке"},
        {"csv year", QByteArray(csvWith("1")).replace("2025,", "две тысячи,"),
         "Строка 2: «две тысячи» — не год."},
        {"csv short row",
         QByteArray("Год/Месяц,Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,"
                    "Сентябрь,Октябрь,Ноябрь,Декабрь\n2025,\"1\"\n"),
         "Строка 2: у 2025 года не все двенадцать месяцев."},
    };
    // A parse that returns counts as a failure. Any exception other than FileError escapes the
    // loop and fails the whole test.
    for (const BadFile& c : cases) {
        try {
            production_calendar::parse(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.message().toStdString();
        }
    }
    // 29 February is a day in leap years only.
    EXPECT_NO_THROW(production_calendar::parse(
        QByteArray(xmlWith("<day d=\"02.29\" t=\"1\"/>")).replace("2025", "2024")));
    // The same 29 February element passes once the text's year 2025 becomes the leap year 2024,
    // and it is refused in 2025.
    EXPECT_THROW(production_calendar::parse(xmlWith("<day d=\"02.29\" t=\"1\"/>")), FileError);
}

// A file over the size limit is refused by its size alone. The message gives the size to one
// decimal place and names the 2 MB limit. A missing file also throws FileError.
TEST(ProductionCalendar, RefusesAHugeFileAndAYearItDoesNotHold) {
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.csv"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize fills the file with zero bytes, so no content is written; the refusal has to come
    // from the size.
    ASSERT_TRUE(file.resize(50LL * 1024 * 1024));
    file.close();
    try {
        production_calendar::readFile(huge);
        ADD_FAILURE() << "a 50 MB file was read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), "Файл «huge.csv» слишком велик для производственного календаря "
                               "(50.0 МБ; допускается не более 2 МБ).");
    }
    EXPECT_THROW(production_calendar::readFile(dir.filePath(QStringLiteral("none.xml"))),
                 FileError);

    // Asking for a year the file lacks is refused, and the message lists the years the file does
    // hold.
    const auto csv = production_calendar::readFile(calendarData("calendar_2025_2026.csv"));
    try {
        production_calendar::yearOf(csv, 2027);
        ADD_FAILURE() << "2027 was found";
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), "В файле нет календаря на 2027 год (в файле: 2025, 2026).");
    }
}

// A stored record as the database would return it. kind is a QVariant, so a null kind can be
// tested.
Record current(int id, const QString& name, int day, int month, QVariant kind) {
    return Record{id, name, day, month, kind};
}

// Six stored records face the 2025 calendar. Record 1 matches day, month and kind, and is kept.
// Record 4 is also kept although its name differs from the calendar's. The second record on 1
// January, the one on the wrong day, the one with a null kind and the one with another kind are
// removed.
TEST(HolidayPlan, KeepsMatchingDaysRemovesTheRestAndNamesNewDaysUniquely) {
    const auto xml = production_calendar::readFile(calendarData("calendar_2025.xml"));
    const QList<Record> now = {
        current(1, "Новый год", 1, 1, 0),                         // kept with its own name
        current(2, "Новый год (второй)", 1, 1, 0),                // the same day again: removed
        current(3, "рабочая суббота, 1 ноября", 8, 11, 1),        // wrong day: removed
        current(4, "Рождество Христово", 8, 1, 0),                // a name the plan wants too
        current(5, "День России", 12, 6, QVariant()),             // no kind: removed
        current(6, "Перенесённый выходной день, 2 мая", 2, 5, 2), // other kind: removed
    };
    const holiday_plan::Plan plan = holiday_plan::plan(production_calendar::yearOf(xml, 2025), now);
    QStringList kept, removed, added;
    for (const Record& r : plan.kept)
        kept << QString::number(r.id);
    for (const Record& r : plan.removed)
        removed << QString::number(r.id);
    for (const Record& r : plan.added)
        added << holiday_plan::dayText(r) + QLatin1Char(' ') + r.name;
    EXPECT_EQ(kept.join(' '), "1 4");
    EXPECT_EQ(removed.join(' '), "2 3 5 6");
    // 20 calendar days minus the two covered by the kept records 1 (1 January) and 4 (8 January)
    // leaves 18 to add.
    EXPECT_EQ(plan.added.size(), k2025Xml.size() - 2);
    // Kept "Рождество Христово" (on 8 January) makes the new 7 January take its date.
    EXPECT_TRUE(added.contains("07.01 Рождество Христово, 7 января"))
        << added.join('\n').toStdString();
    EXPECT_TRUE(added.contains("12.06 День России"));
    // Every kept or added name must fit kNameLength and Windows-1251, and must be unique
    // regardless of case. Upper-casing the key makes "Отчёт" and "ОТЧЁТ" collide.
    QSet<QString> names;
    for (const Record& r : plan.kept + plan.added) {
        EXPECT_LE(r.name.size(), holiday_plan::kNameLength) << r.name.toStdString();
        EXPECT_TRUE(win1251::fits(r.name)) << r.name.toStdString();
        EXPECT_FALSE(names.contains(r.name.toUpper())) << r.name.toStdString();
        names.insert(r.name.toUpper());
    }
    // The same calendar again changes nothing.
    QList<Record> after = plan.kept;
    after += plan.added;
    EXPECT_TRUE(holiday_plan::plan(production_calendar::yearOf(xml, 2025), after).changesNothing());
}

} // namespace
