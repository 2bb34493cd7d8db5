/*
 * Tests the command-line commands import-reports and assign-by-tax against a fresh test database
 * holding the demo organisations and reports that the comments refer to. runCli runs the program
 * and returns its exit code, stdout and stderr. The fixture keeps its own attachment and counts
 * rows before and after each run, so each test checks both what the program printed and what it
 * stored. A refused file or argument exits with 2, and an organisation skipped for lack of an INN
 * exits with 1.
 */
#include "fb/statement.h"
#include "fb/transaction.h"
#include "qstring_stream.h"
#include "support/cli_runner.h"
#include "support/qstring_print.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SROKO_SOURCE_DIR must be defined at build time. The tests read the catalogue file from the
// source tree.
QString shippedPath() {
    return QDir(QStringLiteral(SROKO_SOURCE_DIR)).filePath(QStringLiteral("Catalogue/reports.xml"));
}

// Each test gets its own database and one attachment for its whole run.
class CatalogueCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(true);
        m_att = m_db->connect();
    }

    // Reads the first column of the first row in a read-only transaction of its own, so it sees
    // what the program committed. Meant for one-row queries such as COUNT(*) or a single
    // DAY_ACTION.
    int count(const QString& sql) const {
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr, sql);
        q.open();
        q.fetch();
        return q.value(0).toInt();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
};

// With --year 2026 the ЕСХН year-end term 25 March counts from 31 December 2026: 31 + 28 + 25 = 84
// days. The dry run shows 90 -> 84, yet the stored DAY_ACTION must still be 90 and the table size
// unchanged.
TEST_F(CatalogueCliTest, ImportDryRunShowsTheThreeListsAndWritesNothing) {
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT"));
    const CliRun run = runCli({QStringLiteral("import-reports"), QStringLiteral("--db"),
                               m_db->path(), QStringLiteral("--year"), QStringLiteral("2026"),
                               shippedPath(), QStringLiteral("--dry-run")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.contains(QStringLiteral("change\tДекларация по ЕСХН\t90 дн. -> 84 дн.")))
        << run.out;
    EXPECT_TRUE(run.out.contains(QStringLiteral("add\tДекларация 3-НДФЛ (индивидуальные "
                                                "предприниматели)\tГод\t120 дн.")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("keep\tДекларация по НДС")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("dry run: would add 5 change 1 keep 9")))
        << run.out;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT DAY_ACTION FROM BUH_ACCOUNT WHERE NAME = 'Декларация по "
                                   "ЕСХН'")),
              90);
}

// Without --year, the reporting year follows --today: 1 February 2026 gives 2025, whose year-end
// terms the output names.
TEST_F(CatalogueCliTest, ImportLoadsAndTheUsersOwnReportStays) {
    const CliRun run =
        runCli({QStringLiteral("import-reports"), QStringLiteral("--db"), m_db->path(),
                shippedPath(), QStringLiteral("--today"), QStringLiteral("2026-02-01")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.contains(QStringLiteral("year-end terms for 2025"))) << run.out;
    EXPECT_TRUE(run.out.contains(QStringLiteral("added 5 changed 1 kept 9"))) << run.out;
    // The agricultural company has the return switched on: its schedule moves to the new term.
    EXPECT_TRUE(run.out.contains(QStringLiteral("regenerated stored 2 failed 0"))) << run.out;
    // Exactly one stored ЕСХН deadline falls on 25 March 2026, the year-end term just loaded.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY H JOIN BUH_ACCOUNT A ON A.ID "
                                   "= H.BUH_ACCOUNT_ID WHERE A.NAME = 'Декларация по ЕСХН' AND "
                                   "H.DT_ACTION = '2026-03-25'")),
              1);
    // The archived report of the demo, which the catalogue does not name, is as it was.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT WHERE NAME = 'Расчёт 4-ФСС (до "
                             "2023 года)' AND DEL = 1 AND DAY_ACTION = 25")),
        1);
    // 16 rows: the 15 catalogue entries (5 added, 1 changed, 9 kept) plus the archived report that
    // the catalogue does not name.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT")), 16);
}

// The file holds one valid entry and one with periodicity "week". The whole import is refused with
// exit 2, and not even the valid entry is stored.
TEST_F(CatalogueCliTest, BadFilesAndArgumentsAreRefusedAndNothingIsStored) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<report-catalogue format=\"1\" version=\"x\" date=\"2026-01-01\" checked-for=\"2026\">"
        "<report code=\"a\" since=\"2023-01-01\"><name>Хорошая</name><periodicity>month"
        "</periodicity><term days=\"25\"/><applies persons=\"organisation\"/><basis law=\"НК\" "
        "article=\"1\"/></report>"
        "<report code=\"b\" since=\"2023-01-01\"><name>Недельная</name><periodicity>week"
        "</periodicity><term days=\"5\"/><applies persons=\"organisation\"/><basis law=\"НК\" "
        "article=\"1\"/></report></report-catalogue>");
    file.close();
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT"));
    const int assignedBefore =
        count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION"));
    const CliRun refused =
        runCli({QStringLiteral("import-reports"), QStringLiteral("--db"), m_db->path(), bad});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("Отчётность «Недельная» (код b): неизвестная периодичность «week»")))
        << refused.err;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT")), before);

    struct Case {
        QStringList args;
        const char* message;
    };
    // Each case must exit with 2 and put its fragment on stderr: no file given, a year out of
    // range, a missing file (the reader's Russian message), an unknown organisation ID, and the
    // bad catalogue given to assign-by-tax.
    const QList<Case> cases = {
        {{QStringLiteral("import-reports"), QStringLiteral("--db"), m_db->path()},
         "exactly one FILE"},
        {{QStringLiteral("import-reports"), QStringLiteral("--db"), m_db->path(),
          QStringLiteral("--year"), QStringLiteral("1900"), shippedPath()},
         "out of range"},
        {{QStringLiteral("import-reports"), QStringLiteral("--db"), m_db->path(),
          dir.filePath(QStringLiteral("none.xml"))},
         "не найден"},
        {{QStringLiteral("assign-by-tax"), QStringLiteral("--db"), m_db->path(),
          QStringLiteral("--org"), QStringLiteral("9999")},
         "no organisation with ID 9999"},
        {{QStringLiteral("assign-by-tax"), QStringLiteral("--db"), m_db->path(),
          QStringLiteral("--catalogue"), bad},
         "неизвестная периодичность"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err;
    }
    // None of the refused runs may have changed the assignments.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION")),
              assignedBefore);
}

// The catalogue is imported first, so assign-by-tax has reports to match against each
// organisation's tax system. The dry run prints assign, leave and already lines for each
// organisation and report.
TEST_F(CatalogueCliTest, AssignByTaxDryRunThenForAllOrganisations) {
    ASSERT_EQ(runCli({QStringLiteral("import-reports"), QStringLiteral("--db"), m_db->path(),
                      QStringLiteral("--year"), QStringLiteral("2025"), shippedPath()})
                  .exitCode,
              0);
    const CliRun dry = runCli({QStringLiteral("assign-by-tax"), QStringLiteral("--db"),
                               m_db->path(), QStringLiteral("--dry-run")});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    // The entrepreneur on УСН and the patent: its return, and its employer reports left out.
    EXPECT_TRUE(dry.out.contains(QStringLiteral("assign\tИП Иванов Иван Иванович\tДекларация по "
                                                "УСН (индивидуальные предприниматели)\tУСН")))
        << dry.out;
    EXPECT_TRUE(dry.out.contains(
        QStringLiteral("leave\tИП Иванов Иван Иванович\tРасчёт по страховым взносам (РСВ)")));
    EXPECT_TRUE(dry.out.contains(QStringLiteral("already\tИП Иванов Иван Иванович\t6-НДФЛ")));
    EXPECT_TRUE(
        dry.out.contains(QStringLiteral("already\tООО «Агрохолдинг Заря»\tДекларация по ЕСХН")));
    EXPECT_TRUE(dry.out.contains(QStringLiteral(
        "assign\tООО «Агрохолдинг Заря»\tГодовая бухгалтерская (финансовая) отчётность")));
    // The counts taken after the dry run are the baseline. The demo has 16 switched-on
    // assignments.
    const int assignedBefore =
        count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION"));
    const int onBefore =
        count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE ON_OFF = 1"));
    EXPECT_EQ(onBefore, 16);

    // The real run adds 23 assignments. Both counts rise by 23, so every new one is switched on,
    // and schedules are generated, which puts over 100 rows into BUH_HISTORY.
    const CliRun run =
        runCli({QStringLiteral("assign-by-tax"), QStringLiteral("--db"), m_db->path(),
                QStringLiteral("--today"), QStringLiteral("2026-01-10")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Beyond the demo's own assignments: 4 for each ОСНО company, 7 for the УСН and the ЕСХН
    // companies, the entrepreneur's return.
    EXPECT_TRUE(run.out.contains(QStringLiteral("assigned 23 skipped 0"))) << run.out;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION")),
              assignedBefore + 23);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE ON_OFF = 1")),
        onBefore + 23);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY")), 100);

    // A second run finds everything assigned.
    const CliRun again = runCli({QStringLiteral("assign-by-tax"), QStringLiteral("--db"),
                                 m_db->path(), QStringLiteral("--org"), QStringLiteral("1")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(again.out.contains(QStringLiteral("assign\t")));
    EXPECT_TRUE(again.out.contains(QStringLiteral("already\t")));
}

// An organisation without an INN cannot be matched to reports. The dry run prints a skip line and
// exits with 1, not with the 2 used for refused input.
TEST_F(CatalogueCliTest, AnOrganisationWithoutInnIsSkippedAndSaidSo) {
    m_db->exec(
        QStringLiteral("UPDATE ORGANIZATION SET REQ_INN = NULL WHERE NAME = 'ООО «Техносервис»'"));
    const CliRun run = runCli({QStringLiteral("assign-by-tax"), QStringLiteral("--db"),
                               m_db->path(), QStringLiteral("--dry-run")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("skip\tООО «Техносервис»\tno INN"))) << run.out;
}

} // namespace
