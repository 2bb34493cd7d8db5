/*
 * Exercises the data module TDM against real database files in a temporary program folder. Each
 * test builds a TDM from a DataModuleContext holding the folder and a FixedClock, then calls
 * ConnectDatabase. The checks cover which file is opened and what is read from the DB section of
 * Sroko.ini. They also cover how LastDbErrorText follows the latest error, and how a connection
 * ended from outside reaches the connection-lost handler. TDM::instance() points at the live
 * module and is cleared when the module is destroyed.
 */
#include "core/clock.h"
#include "core/ini_file.h"
#include "data/tdm.h"
#include "fb/statement.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder with Base/Sroko.fdb, as the program finds it.
struct ProgramFolder {
    // The temporary folder and everything in it are removed when the ProgramFolder is destroyed.
    QTemporaryDir dir;
    // Base is made at once so TestDatabase::createAt can place Sroko.fdb in it.
    ProgramFolder() { QDir(dir.path()).mkpath(QStringLiteral("Base")); }
    QString path() const { return dir.path(); }
    QString database() const { return dir.filePath(QStringLiteral("Base/Sroko.fdb")); }
};

} // namespace

TEST(DataModule, ConnectsToTheFixedPathAndReadsTheDbSection) {
    ProgramFolder folder;
    TestDatabase::createAt(folder.database());
    IniFile(folder.dir.filePath(QStringLiteral("Sroko.ini")))
        .writeString(QStringLiteral("DB"), QStringLiteral("DBFile"),
                     QStringLiteral("D:\\Data\\base.fdb"));
    IniFile(folder.dir.filePath(QStringLiteral("Sroko.ini")))
        .writeString(QStringLiteral("DB"), QStringLiteral("ServerName"), QStringLiteral("srv"));
    // The fixed moment of 10 March 2025, 09:00 is what LastUpdateDate shows as "10.03.2025".
    FixedClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    DataModuleContext context{folder.path(), &clock};
    QString status;
    {
        TDM dm(context);
        EXPECT_EQ(TDM::instance(), &dm);
        // status is declared outside the block, so the reference the handler captures outlives the
        // module.
        dm.setStatusTextHandler([&](const QString& text) { status = text; });
        ASSERT_NO_THROW(dm.ConnectDatabase());
        EXPECT_EQ(status, QStringLiteral("База данных: ") + folder.database());
        EXPECT_EQ(dm.ServiceConnectString, QStringLiteral("D:\\Data\\base.fdb"))
            << "no Protocol: local form";
        EXPECT_EQ(dm.LastUpdateDate, QStringLiteral("10.03.2025"));
        // A freshly created database has no holidays, so the first fetch returns false.
        dm.qHoliday().open();
        EXPECT_FALSE(dm.qHoliday().fetch());
    }
    EXPECT_EQ(TDM::instance(), nullptr);
}

TEST(DataModule, WithoutDbFileTheServiceWorksOnTheOpenedDatabaseAndLocalDatabaseIsOpened) {
    ProgramFolder folder;
    TestDatabase::createAt(folder.database());
    FixedClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    {
        TDM dm(DataModuleContext{folder.path(), &clock});
        ASSERT_NO_THROW(dm.ConnectDatabase());
        // Without DBFile, the service string is the path of the opened database.
        EXPECT_EQ(dm.ServiceConnectString, folder.database());
    }
    // The reconnect command chose another file.
    const QString other = folder.dir.filePath(QStringLiteral("Другая.fdb"));
    TestDatabase::createAt(other);
    IniFile(folder.dir.filePath(QStringLiteral("Sroko.ini")))
        .writeString(QStringLiteral("DB"), QStringLiteral("LocalDatabase"), other);
    // The first module was destroyed at the end of its block before this one is made.
    TDM dm(DataModuleContext{folder.path(), &clock});
    ASSERT_NO_THROW(dm.ConnectDatabase());
    EXPECT_EQ(dm.SHCDataBase.path(), other);
    EXPECT_EQ(dm.databasePath(), other);
    EXPECT_EQ(dm.ServiceConnectString, other);
}

TEST(DataModule, MissingDatabaseRaisesTheEngineTextAndKeepsTheLastError) {
    ProgramFolder folder;
    FixedClock clock;
    // No database file is created, so the connect must fail.
    TDM dm(DataModuleContext{folder.path(), &clock});
    try {
        dm.ConnectDatabase();
        FAIL() << "connected to a missing file";
    } catch (const fb::Error& e) {
        EXPECT_FALSE(dm.LastDbErrorText.isEmpty());
        // connectErrorText gives the same text the module stored as LastDbErrorText.
        EXPECT_EQ(dm.connectErrorText(e), dm.LastDbErrorText);
    }
    EXPECT_FALSE(dm.SHCDataBase.isConnected());
}

TEST(DataModule, AClientSideErrorEmptiesTheLastEngineText) {
    ProgramFolder folder;
    TestDatabase::createAt(folder.database());
    FixedClock clock;
    TDM dm(DataModuleContext{folder.path(), &clock});
    dm.ConnectDatabase();
    fb::Statement broken(dm.IBTransaction, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_THROW(broken.open(), fb::Error);
    // An engine error fills the text.
    ASSERT_FALSE(dm.LastDbErrorText.isEmpty());
    // Text the code page cannot hold is refused before the engine sees it.
    fb::Statement emoji(dm.IBTransaction,
                        QStringLiteral("SELECT COUNT(*) FROM USERS WHERE FIO = :FIO"));
    // The parameter holds a character outside the connection's code page, so the client side
    // refuses it.
    emoji.setParam(QStringLiteral("FIO"), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_THROW(emoji.open(), fb::Error);
    // A client-side error empties the text rather than leaving the previous engine message.
    EXPECT_TRUE(dm.LastDbErrorText.isEmpty());
}

TEST(DataModule, LastDbErrorTextHoldsOnlyTheLatestError) {
    ProgramFolder folder;
    TestDatabase::createAt(folder.database());
    FixedClock clock;
    TDM dm(DataModuleContext{folder.path(), &clock});
    dm.ConnectDatabase();
    // Two failing statements in a row; the text must hold only the second, not both.
    for (const char* table : {"NO_TABLE_ONE", "NO_TABLE_TWO"}) {
        fb::Statement st(dm.IBTransaction,
                         QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        EXPECT_THROW(st.open(), fb::Error);
    }
    EXPECT_TRUE(dm.LastDbErrorText.contains(QStringLiteral("NO_TABLE_TWO")));
    EXPECT_FALSE(dm.LastDbErrorText.contains(QStringLiteral("NO_TABLE_ONE")));
}

TEST(DataModule, LostConnectionLetsGoOfItsStatementsThenCallsTheHandlerOnce) {
    ProgramFolder folder;
    TestDatabase::createAt(folder.database());
    FixedClock clock;
    int ended = 0;
    TDM dm(DataModuleContext{folder.path(), &clock});
    // The handler runs after the module has released its transaction, so it finds IBTransaction
    // inactive.
    dm.setConnectionLostHandler([&] {
        EXPECT_FALSE(dm.IBTransaction.isActive());
        ++ended;
    });
    dm.ConnectDatabase();
    // An open statement gives the module something it must release when the connection is lost.
    dm.qHoliday().open();
    {
        fb::Attachment killer;
        killer.attach(folder.database(),
                      {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=x")});
        fb::Transaction tr(killer);
        // Deleting rows from MON$ATTACHMENTS ends those attachments. CURRENT_CONNECTION is
        // excluded, so the killer survives and the module's attachment is ended.
        killer.executeImmediate(
            tr, QStringLiteral(
                    "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        tr.commit();
    }
    // Two failures in a row must still call the handler only once.
    for (int i = 0; i < 2; ++i) {
        fb::Statement st(dm.IBTransaction, QStringLiteral("SELECT COUNT(*) FROM USERS"));
        EXPECT_THROW(st.open(), fb::Error);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(dm.connectionLost());
}
