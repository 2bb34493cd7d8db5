#include "app/database_setup.h"
#include "core/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The database of the first start is made under another name and put in place only when it is
// complete: a start killed meanwhile leaves nothing the next start would open.
TEST(DatabaseSetup, TheDatabaseAppearsOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString target = dir.filePath("Base/Sroko.fdb");
    // What a killed start left behind.
    QDir().mkpath(dir.filePath("Base"));
    {
        QFile stale(target + ".part");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("half a database");
    }
    FixedClock clock;
    clock.setToday(QDate(2026, 1, 12));
    int statements = 0;
    bool targetSeenEarly = false;
    database_setup::createDatabase(target, true, clock, [&](const QString&) {
        ++statements;
        targetSeenEarly = targetSeenEarly || QFileInfo::exists(target);
    });
    EXPECT_GT(statements, 10);
    EXPECT_FALSE(targetSeenEarly);
    EXPECT_TRUE(QFileInfo(target).size() > 100000);
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
}

TEST(DatabaseSetup, AnExistingFileIsNeverTouched) {
    QTemporaryDir dir;
    const QString target = dir.filePath("Sroko.fdb");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's file");
    }
    FixedClock clock;
    for (const auto& attempt :
         {std::function<void()>([&] { database_setup::createDatabase(target, false, clock); }),
          std::function<void()>([&] { database_setup::copyExistingDatabase(target, target); })}) {
        try {
            attempt();
            ADD_FAILURE() << "no error";
        } catch (const database_setup::SetupError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("Файл \"%1\" уже существует; он не будет перезаписан.").arg(target));
        }
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's file");
}

} // namespace
