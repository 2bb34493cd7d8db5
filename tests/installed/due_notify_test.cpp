/*
 * Runs the command-line reminder in its notify mode against a notification service that records
 * each call, and checks what reached that service. One database is built for the whole suite: the
 * shared books and test calendar, a schedule generated by the CLI as of 2025-03-10, and one row
 * given a DT_ACTUAL date. Each test then runs the CLI on a private session bus with a chosen
 * --today and reads back the recorded calls. The record file lives in a temporary folder owned by
 * the fixture, so each test starts with no calls. Tests are skipped when dbus-run-session cannot
 * be found.
 */
#include "schedule/schedule_db.h"
#include "support/cli_runner.h"
#include "support/installed_copy.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The reminder against a notification service started by the test on a private session bus.
class DueNotifyTest : public ::testing::Test {
protected:
    // Built once because every test reads the same schedule; the schedule is made by the CLI's own
    // generate command, so a failure there is reported with the CLI's stderr.
    static void SetUpTestSuite() {
        s_db = new TestDatabase;
        s_db->exec(QString::fromUtf8(kBooksSql) + QString::fromUtf8(kTestCalendarSql));
        const CliRun run = runCli({"generate", "--db", s_db->path(), "--today", "2025-03-10"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // This row's DT_ACTUAL is set before any test runs, and the counts and deadline lines
        // expected below are those of the schedule with this change.
        s_db->exec("UPDATE BUH_HISTORY SET DT_ACTUAL = '2025-03-19' WHERE BUH_ACCOUNT_ID = 3 AND "
                   "DT_END_ACCOUNT = '2025-02-28';");
    }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    void SetUp() override {
        // Skipping rather than failing: every test runs the CLI through dbus-run-session.
        if (QStandardPaths::findExecutable("dbus-run-session").isEmpty())
            GTEST_SKIP() << "dbus-run-session is not installed (package dbus)";
    }

    // sroko-cli under dbus-run-session; with a listener the service is there.
    CliRun runOnPrivateBus(const QStringList& cliArgs, bool withService,
                           const QString& capabilities = {}) {
        // Without the service an empty record path is passed, so nothing takes the notification
        // name on that bus; capabilities is passed on unchanged.
        return ::runOnPrivateBus(cliPath(), cliArgs,
                                 withService ? m_record.filePath("calls.jsonl") : QString(),
                                 QProcessEnvironment::systemEnvironment(), capabilities);
    }

    // Reads the record file of this test's folder, one parsed object per Notify call; an empty
    // list means the service was never called.
    QList<QJsonObject> calls() const {
        return recordedNotifications(m_record.filePath("calls.jsonl"));
    }

    // Shared by all tests and deleted after the last one; a test that changes it must put it back.
    static TestDatabase* s_db;
    // A new folder for each test, so calls recorded by an earlier test are never counted.
    QTemporaryDir m_record;
};

TestDatabase* DueNotifyTest::s_db = nullptr;

// On 2025-04-20 two deadlines are past and three are near; one call carries both counts, the
// nearest deadlines with past ones marked, and critical urgency.
TEST_F(DueNotifyTest, OneNotificationWithTheNumbersTheNearestDeadlinesAndTheAction) {
    const CliRun run =
        runOnPrivateBus({"due", "--notify", "--db", s_db->path(), "--today", "2025-04-20"}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QJsonObject> sent = calls();
    ASSERT_EQ(sent.size(), 1) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject n = sent.first();
    EXPECT_EQ(n["app_name"].toString(), "Сроковед");
    EXPECT_EQ(n["app_icon"].toString(), "ru.sroko.Sroko");
    EXPECT_EQ(n["summary"].toString(), "Сроковед: просрочено 2, срок подходит 3");
    EXPECT_EQ(n["body"].toString(), "Просрочено отчётов: 2\n"
                                    "Срок сдачи подходит: 3\n"
                                    "Ближайшие сроки:\n"
                                    "31.03.2025 (!) — ООО Ромашка, Баланс\n"
                                    "31.03.2025 (!) — ООО Ромашка, РСВ\n"
                                    "21.04.2025 — ООО Ромашка, РСВ");
    // Actions travel as key and label pairs; the key "default" belongs to a click on the
    // notification itself.
    EXPECT_EQ(n["actions"].toArray(), (QJsonArray{"default", "Открыть Сроковед"}));
    EXPECT_EQ(n["hints"].toObject()["urgency"].toString(), "byte:2"); // critical
    EXPECT_EQ(n["hints"].toObject()["desktop-entry"].toString(), "ru.sroko.Sroko");
    EXPECT_EQ(run.out, "notified: Сроковед: просрочено 2, срок подходит 3\n");
}

// With zero overdue the urgency drops from byte 2 to byte 1.
TEST_F(DueNotifyTest, NormalUrgencyWhenNothingIsOverdue) {
    // On 28 March the deadlines of 31 March are in their warning days and none is past.
    const CliRun run =
        runOnPrivateBus({"due", "--notify", "--db", s_db->path(), "--today", "2025-03-28"}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QJsonObject> sent = calls();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first()["summary"].toString().startsWith("Сроковед: просрочено 0, срок "
                                                              "подходит "))
        << sent.first()["summary"].toString().toStdString();
    EXPECT_EQ(sent.first()["hints"].toObject()["urgency"].toString(), "byte:1");
}

// A name with quotes, an ampersand and angle brackets is sent twice: once to a service with the
// default capabilities, once to one that also announces body-markup.
TEST_F(DueNotifyTest, NamesReachTheServiceAsTheyAreOrAsMarkupWhereItReadsMarkup) {
    s_db->exec("UPDATE ORGANIZATION SET NAME = 'ООО \"Ромашка & Ко\" <опт>' WHERE ID = 10;");
    const QStringList args{"due", "--notify", "--db", s_db->path(), "--today", "2025-03-28"};
    EXPECT_EQ(runOnPrivateBus(args, true).exitCode, 0);
    EXPECT_EQ(runOnPrivateBus(args, true, "actions,body,body-markup").exitCode, 0);
    // Put back before any ASSERT, which would end the test early and leave the changed name for
    // the tests that follow.
    s_db->exec("UPDATE ORGANIZATION SET NAME = 'ООО Ромашка' WHERE ID = 10;");
    const QList<QJsonObject> sent = calls();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(0)["body"].toString().contains("ООО \"Ромашка & Ко\" <опт>"))
        << sent.at(0)["body"].toString().toStdString();
    // Only where the service reads markup are the five special characters turned into entities.
    EXPECT_TRUE(
        sent.at(1)["body"].toString().contains("ООО &quot;Ромашка &amp; Ко&quot; &lt;опт&gt;"))
        << sent.at(1)["body"].toString().toStdString();
}

// On 2025-03-11, the day after generation, nothing is past or near: stdout says so and no Notify
// call is made.
TEST_F(DueNotifyTest, NothingDueSendsNothing) {
    const CliRun run =
        runOnPrivateBus({"due", "--notify", "--db", s_db->path(), "--today", "2025-03-11"}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "nothing due\n");
    EXPECT_TRUE(calls().isEmpty());
}

// Exit code 3 in both cases: a bus with no notification service, and no bus at all.
TEST_F(DueNotifyTest, WithoutANotificationServiceItSaysSoAndExitsWith3) {
    CliRun run =
        runOnPrivateBus({"due", "--notify", "--db", s_db->path(), "--today", "2025-04-20"}, false);
    EXPECT_EQ(run.exitCode, 3);
    // The bus daemon may say something of its own on the same stream.
    EXPECT_TRUE(run.err.contains("sroko-cli: no notification service: ")) << run.err.toStdString();

    // No session bus at all.
    QProcessEnvironment noBus;
    // Points the session bus at a socket path that does not exist, so connecting fails; this run
    // goes without dbus-run-session, so the CLI's message comes first on stderr.
    noBus.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    run = runCli({"due", "--notify", "--db", s_db->path(), "--today", "2025-04-20"}, noBus);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.startsWith("sroko-cli: no notification service: "))
        << run.err.toStdString();
}

} // namespace
