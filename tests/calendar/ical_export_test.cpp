/*
 * Tests the iCalendar export. calendarText turns report entries into RFC 5545 text that a reader
 * helper parses back, and writeFile reports failures as a WriteError with a Russian message. The
 * command-line ics command exports the same entries the list command shows over a generated
 * schedule. Event UIDs are built from report id, organisation id and period end, so regenerating
 * the schedule keeps the same events and only moves their dates.
 */
#include "calendar/ical_export.h"

#include "support/cli_runner.h"
#include "support/ical_reader.h"
#include "support/qstring_print.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ical_export::Entry;

// A fixed UTC stamp so the exported text does not depend on the current time.
const QDateTime kStamp(QDate(2025, 3, 10), QTime(9, 30), Qt::UTC);

// The texts hold semicolons, commas, quotes, a backslash, a newline and a CRLF, all of which
// iCalendar text must escape and the read-back must restore.
Entry openEntry() {
    Entry e;
    e.reportId = 7;
    e.organisationId = 12;
    e.reportName = QStringLiteral("Декларация по НДС");
    e.organisationName = QStringLiteral("ООО \"Вектор; Сервис\", филиал\nСевер");
    e.periodEnd = QDate(2025, 3, 31);
    e.deadline = QDate(2025, 4, 25);
    e.periodText = QStringLiteral("1 квартал 2025");
    e.statusText = QStringLiteral("В плане");
    e.comment = QStringLiteral("Подписать у директора; взять печать, \\ ключ\r\nи доверенность");
    e.dayWarning = 5;
    return e;
}

TEST(ICalendar, TextsDatesAndAlarmsSurviveAReadBack) {
    Entry submitted = openEntry();
    submitted.reportId = 8;
    // Organisation -1 with an empty name gives "o-1" in the UID and a summary of the report name
    // alone.
    submitted.organisationId = -1;
    submitted.organisationName.clear();
    submitted.submitted = true;
    submitted.statusText = QStringLiteral("Сдан вовремя");
    submitted.comment.clear();
    Entry noWarning = openEntry();
    noWarning.periodEnd = QDate(2025, 6, 30);
    noWarning.deadline = QDate(2025, 7, 25);
    noWarning.dayWarning = 0;
    // 300 two-octet UTF-8 characters force the summary line to be folded many times.
    noWarning.reportName = QString(300, QChar(0x0416)); // a long Cyrillic name, folded

    const QByteArray text = ical_export::calendarText({openEntry(), submitted, noWarning}, kStamp);
    // RFC 5545: CRLF line ends and no line longer than 75 octets.
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        }
        EXPECT_LE(line.size(), 76) << line.constData();
    }
    const QList<ReadEvent> events = readCalendarText(text);
    ASSERT_EQ(events.size(), 3);

    const ReadEvent& open = events[0];
    EXPECT_EQ(open.uid, "sroko-r7-o12-20250331@sroko");
    EXPECT_EQ(open.summary, "Декларация по НДС — ООО \"Вектор; Сервис\", филиал\nСевер");
    EXPECT_EQ(open.description, "Отчётный период: 1 квартал 2025\nСтатус: В плане\nКомментарий: "
                                "Подписать у директора; взять печать, \\ ключ\nи доверенность");
    EXPECT_TRUE(open.allDay);
    EXPECT_EQ(open.start, QDate(2025, 4, 25));
    // An all-day event ends the day after its deadline, as the end date is exclusive.
    EXPECT_EQ(open.end, QDate(2025, 4, 26));
    EXPECT_FALSE(open.confirmed);
    // The alarm lead time equals dayWarning; a submitted entry gets no alarm at all.
    EXPECT_EQ(open.alarmDaysBefore, 5);

    const ReadEvent& done = events[1];
    EXPECT_EQ(done.uid, "sroko-r8-o-1-20250331@sroko");
    EXPECT_EQ(done.summary, "Декларация по НДС");
    EXPECT_TRUE(done.confirmed);
    EXPECT_FALSE(done.alarmDaysBefore.has_value());

    // Only the first 300 characters are compared, as the summary may carry the organisation after
    // the report name.
    EXPECT_EQ(events[2].summary.left(300), QString(300, QChar(0x0416)));
    // A dayWarning of 0 still yields an alarm, on the day itself.
    EXPECT_EQ(events[2].alarmDaysBefore, 0);
}

TEST(ICalendar, AFileThatCannotBeWrittenIsSaidInRussian) {
    QTemporaryDir dir;
    const QString notAFile = dir.filePath(QStringLiteral("folder.ics"));
    ASSERT_TRUE(QDir().mkdir(notAFile));
    // One path has no parent directory; the other is taken by a directory, so opening it as a file
    // fails.
    for (const QString& path : {QStringLiteral("/nonexistent/folder/a.ics"), notAFile}) {
        try {
            ical_export::writeFile({openEntry()}, path, kStamp);
            ADD_FAILURE() << "written to " << path.toStdString();
        } catch (const ical_export::WriteError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Не удалось записать файл календаря «%1»: ").arg(path)))
                << e.message().toStdString();
        }
    }
    // The failed write must leave the directory in place.
    EXPECT_TRUE(QFileInfo(notAFile).isDir());
}

// The command-line export over a generated schedule: one event per listed entry, and the same
// events (by UID) after the schedule was generated again with other terms.
TEST(ICalendarCli, OneEventPerListedEntryWithUidsThatSurviveRegeneration) {
    TestDatabase db(true);
    const QString today = QStringLiteral("2025-03-10");
    ASSERT_EQ(runCli({"generate", "--db", db.path(), "--today", today}).exitCode, 0);
    // Marks the lowest-id history row as submitted one day before its deadline, with a comment
    // containing a semicolon.
    db.exec(QStringLiteral("UPDATE BUH_HISTORY SET DT_ACTUAL = DT_ACTION - 1, COMMENTS = "
                           "'Сдано; без замечаний' WHERE ID = (SELECT MIN(ID) FROM BUH_HISTORY)"));
    const QStringList filters{"--from", "2025-03", "--to", "2025-12", "--today", today};
    const CliRun list = runCli(QStringList{"list", "--db", db.path()} + filters);
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // Each non-empty list line is one entry; more than ten are required so the comparison below
    // covers many rows.
    const QStringList rows = list.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(rows.size(), 10);

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.ics"));
    const CliRun exported = runCli(QStringList{"ics", "--db", db.path(), "--out", first} + filters);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out,
              QStringLiteral("exported %1 entries to %2\n").arg(rows.size()).arg(first));
    const QList<ReadEvent> events = readCalendarFile(first);
    ASSERT_EQ(events.size(), rows.size());
    int submitted = 0;
    // Events come out in the same order as the list rows, so they are matched by index.
    for (int i = 0; i < rows.size(); ++i) {
        // ID, period end, deadline, submitted, periodicity, report, organisation, status
        const QStringList cells = rows[i].split('\t');
        EXPECT_EQ(events[i].start, QDate::fromString(cells[2], Qt::ISODate));
        EXPECT_EQ(events[i].summary, cells[5] + QStringLiteral(" — ") + cells[6]);
        EXPECT_EQ(events[i].confirmed, !cells[3].isEmpty());
        if (events[i].confirmed) {
            ++submitted;
            EXPECT_TRUE(events[i].description.endsWith("Комментарий: Сдано; без замечаний"));
        }
        // Only entries not yet submitted carry an alarm.
        EXPECT_EQ(events[i].alarmDaysBefore.has_value(), cells[3].isEmpty());
    }
    EXPECT_EQ(submitted, 1);

    // Other terms, the schedule made again: the same entries, so the same events, moved.
    db.exec(
        QStringLiteral("UPDATE BUH_ACCOUNT SET DAY_ACTION = 28 WHERE NAME = 'Декларация по НДС'"));
    ASSERT_EQ(runCli({"generate", "--db", db.path(), "--today", today}).exitCode, 0);
    const QString second = dir.filePath(QStringLiteral("second.ics"));
    ASSERT_EQ(runCli(QStringList{"ics", "--db", db.path(), "--out", second} + filters).exitCode, 0);
    const QList<ReadEvent> again = readCalendarFile(second);
    QSet<QString> before, after;
    int moved = 0;
    for (const ReadEvent& e : events)
        before.insert(e.uid);
    for (const ReadEvent& e : again) {
        after.insert(e.uid);
        for (const ReadEvent& old : events) {
            if (old.uid == e.uid && old.start != e.start)
                ++moved;
        }
    }
    EXPECT_EQ(after, before);
    EXPECT_GT(moved, 0);

    // Open entries only; bad options.
    const QString open = dir.filePath(QStringLiteral("open.ics"));
    ASSERT_EQ(runCli(QStringList{"ics", "--db", db.path(), "--open-only", "--out", open} + filters)
                  .exitCode,
              0);
    // Dropping open entries leaves out exactly the one submitted entry.
    EXPECT_EQ(readCalendarFile(open).size(), rows.size() - 1);
    // A missing --out, an unknown status and an unwritable path all end with exit code 2.
    EXPECT_EQ(runCli({"ics", "--db", db.path()}).exitCode, 2);
    EXPECT_EQ(runCli({"ics", "--db", db.path(), "--status", "Sdan", "--out", open}).exitCode, 2);
    const CliRun unwritable =
        runCli({"ics", "--db", db.path(), "--out", "/nonexistent/folder/a.ics"});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_TRUE(unwritable.err.contains("Не удалось записать файл календаря"));
}

} // namespace
