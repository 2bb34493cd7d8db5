#include "schedule/schedule_db.h"
#include "support/installed_copy.h"
#include "support/test_database.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// sroko-cli of the installed program finds the program's own database in the user's folders and
// keeps the engine's lock files in the user's runtime folder.
TEST(InstalledCli, DueWithoutDbReadsTheProgramsOwnDatabase) {
    InstalledCopy copy;
    ASSERT_TRUE(copy.isValid());

    CliRun run = copy.runCli({"due", "--today", "2025-04-20"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("database not found: " + copy.databaseFile()))
        << run.err.toStdString();

    // The user's database with the shared test books, its schedule made by the installed tool.
    TestDatabase books;
    books.exec(QString::fromUtf8(kBooksSql) + QString::fromUtf8(kTestCalendarSql));
    QDir().mkpath(QFileInfo(copy.databaseFile()).absolutePath());
    ASSERT_TRUE(QFile::copy(books.path(), copy.databaseFile()));
    run = copy.runCli({"generate", "--db", copy.databaseFile(), "--today", "2025-03-10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "stored 22 failed 0\n");

    run = copy.runCli({"due", "--today", "2025-04-20"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("2025-03-31\tПросрочен, не сдан\tООО Ромашка\tБаланс\n"))
        << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 6) << run.out.toStdString();
    EXPECT_FALSE(QDir(copy.runtime() + "/sroko").entryList(QDir::Files).isEmpty())
        << "no lock files in the user's runtime folder";
    // Nothing was written beside the installed executable.
    EXPECT_EQ(QDir(copy.bin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"sroko-cli"});
}

} // namespace
