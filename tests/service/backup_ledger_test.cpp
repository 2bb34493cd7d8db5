// The hidden list of finished backups in a backup folder names only backups that are there.
#include "service/database_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that starts as the engine's backups do; its size tells one version from another.
QString writeBackup(const QDir& dir, const QString& name, int size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes(size, 'x');
    bytes[0] = 0x00;
    bytes[1] = 0x02;
    bytes[2] = 0x04;
    file.write(bytes);
    return path;
}

QStringList ledgerNames(const QDir& dir) {
    QFile ledger(dir.filePath(QStringLiteral(".sroko-backups")));
    EXPECT_TRUE(ledger.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names;
    for (const QByteArray& line : ledger.readAll().split('\n'))
        if (!line.isEmpty())
            names << QString::fromUtf8(line).section(QLatin1Char('\t'), 0, 0);
    return names;
}

} // namespace

TEST(BackupLedger, EntriesOfBackupsDeletedSinceGoWhenTheListIsWritten) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString first = writeBackup(dir, QStringLiteral("A_m.FBK"), 100);
    database_file::recordCompleteBackup(first);
    const QString second = writeBackup(dir, QStringLiteral("B_m.FBK"), 200);
    database_file::recordCompleteBackup(second);
    EXPECT_EQ(ledgerNames(dir), QStringList({"A_m.FBK", "B_m.FBK"}));

    ASSERT_TRUE(QFile::remove(first));
    const QString third = writeBackup(dir, QStringLiteral("C_m.FBK"), 300);
    database_file::recordCompleteBackup(third);
    EXPECT_EQ(ledgerNames(dir), QStringList({"B_m.FBK", "C_m.FBK"}));
    EXPECT_TRUE(database_file::isCompleteBackup(second));
    EXPECT_TRUE(database_file::isCompleteBackup(third));

    // A backup made again under the same name is listed once, with its new size.
    writeBackup(dir, QStringLiteral("B_m.FBK"), 250);
    database_file::recordCompleteBackup(second);
    EXPECT_EQ(ledgerNames(dir), QStringList({"C_m.FBK", "B_m.FBK"}));
    EXPECT_TRUE(database_file::isCompleteBackup(second));

    // A file put back under a listed name with other contents is not taken for the backup.
    const QString back = writeBackup(dir, QStringLiteral("A_m.FBK"), 100);
    EXPECT_FALSE(database_file::isCompleteBackup(back));
}
