// The database service and the command line never lose a file or misreport one: outputs never
// land on inputs, a killed backup leaves no file under a finished name, validation tells damage
// from warnings and from a check that could not be made, Cyrillic paths work under any locale.
#include "service_fixture.h"

#include "fb/error.h"
#include "service/database_file.h"
#include "service/validation_verdict.h"
#include "support/cli_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using service_test::digest;
using service_test::snapshot;

namespace {

// An environment holding only LC_ALL and LANG set to C. It is given to runCli so the tool runs
// with no UTF-8 locale.
QProcessEnvironment cLocale() {
    QProcessEnvironment env;
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    return env;
}

// A database with a page whose type says "index" where the table's data should be: a damage
// that every check finds.
void damageADataPage(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Reads the page size from header bytes 16 and 17 as a little-endian 16-bit number; for
    // example, bytes 0x00 and 0x10 give 4096.
    const int pageSize =
        static_cast<unsigned char>(bytes.at(16)) | (static_cast<unsigned char>(bytes.at(17)) << 8);
    int last = -1;
    // Each page starts with its type byte at page * pageSize; with 4096-byte pages, page 3 is
    // tested at offset 12288. The loop keeps the last data page it finds and skips page 0.
    for (int page = 1; page * pageSize < bytes.size(); ++page) {
        if (bytes.at(page * pageSize) == 5) // a data page
            last = page;
    }
    // Requires the database to have at least one data page after page 0.
    ASSERT_GT(last, 0);
    file.seek(static_cast<qint64>(last) * pageSize);
    // Only that page's type byte is overwritten; everything else in the file stays as it was.
    file.write("\x07", 1);
}

// judgeValidation turns the engine's validation lines and an optional status error into a Kind:
// Sound, SoundWithWarnings, Damaged or NotChecked.
TEST(ValidationVerdictTest, JudgesTheEnginesWords) {
    using Kind = ValidationVerdict::Kind;
    const struct {
        const char* name;
        QStringList lines;
        Kind kind;
    } cases[] = {
        {"silent full check", {}, Kind::Sound},
        {"online, every table ok",
         {"Validation started", "Relation 133 (BUH_HISTORY) is ok", "Validation finished"},
         Kind::Sound},
        {"warnings only",
         {"Summary of validation errors", "Number of record level warnings : 3"},
         Kind::SoundWithWarnings},
        {"online warnings",
         {"Relation 133 (BUH_HISTORY) : 2 WARNINGS found"},
         Kind::SoundWithWarnings},
        {"errors",
         {"Summary of validation errors", "Number of database page errors : 1",
          "Number of database page warnings : 1"},
         Kind::Damaged},
        {"online errors",
         {"Error: Page 249 wrong type (expected data encountered index B-tree)",
          "Relation 130 (BUH_ACCOUNT) : 1 ERRORS found"},
         Kind::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No status error is given here, so the verdict rests on the lines alone.
        EXPECT_EQ(judgeValidation(c.lines, std::nullopt).kind, c.kind);
    }
    // A summary whose counts did not come through is no clean bill of health.
    const ValidationVerdict headerOnly = judgeValidation({"Summary of validation errors"}, {});
    // A summary header with no counts after it is judged Damaged and flagged, never taken as
    // sound.
    EXPECT_EQ(headerOnly.kind, Kind::Damaged);
    EXPECT_TRUE(headerOnly.summaryWithoutCounts);
    // The summary of a full check comes as the service's status.
    const auto summary = [](const char* text) {
        // Wraps summary text as an fb::Error, the form in which a full check reports its totals.
        return fb::Error(QString::fromUtf8(text), 0, false);
    };
    // Counts inside the status text, with tabs and trailing periods, must parse the same way as
    // separate lines do.
    EXPECT_EQ(judgeValidation({}, summary("Summary of validation errors.\n\tNumber of record level "
                                          "warnings\t: 4."))
                  .kind,
              Kind::SoundWithWarnings);
    EXPECT_EQ(judgeValidation({}, summary("Summary of validation errors.\n\tNumber of database "
                                          "page errors\t: 1.\n\tNumber of database page "
                                          "warnings\t: 1."))
                  .kind,
              Kind::Damaged);
    const ValidationVerdict noRights = judgeValidation(
        {},
        fb::Error(QStringLiteral("You must be either SYSDBA or owner of the database."), 0, false));
    // A check refused for lack of rights is NotChecked: it is kept apart from both damage and
    // soundness, and its reason keeps the engine's text.
    EXPECT_EQ(noRights.kind, Kind::NotChecked);
    EXPECT_TRUE(noRights.reason.contains(QStringLiteral("SYSDBA")))
        << noRights.reason.toStdString();
    EXPECT_FALSE(noRights.isSound());
}

TEST(CliValidate, ASoundDatabaseIsOkWhileAnotherConnectionHasItOpen) {
    TestDatabase db(true);
    // Kept until the end of the test, so the validate run has to work while another connection is
    // open.
    auto open = db.connect(); // the program, say, has it open
    const CliRun run = runCli({QStringLiteral("validate"), QStringLiteral("--db"), db.path()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));
    EXPECT_FALSE(run.err.contains(QStringLiteral("ОШИБКА"))) << run.err.toStdString();
}

TEST(CliValidate, ADamagedDatabaseIsCalledDamagedAloneOrInUse) {
    TestDatabase db(true);
    damageADataPage(db.path());
    CliRun run = runCli({QStringLiteral("validate"), QStringLiteral("--db"), db.path()});
    // Exit code 1 means damage was found, and stderr carries the error line in Russian.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("ОШИБКА: Целостность базы данных нарушена.")))
        << run.err.toStdString();
    // Checked online while a connection is open: the same verdict.
    auto open = db.connect();
    run = runCli({QStringLiteral("validate"), QStringLiteral("--db"), db.path()});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // With a connection open the check runs online, and the engine's own page error appears in
    // stderr.
    EXPECT_TRUE(run.err.contains(QStringLiteral("wrong type"))) << run.err.toStdString();
}

// Every output path that is the database, a backup or the print's template is refused with exit
// code 2, and none of those files change.
TEST(CliOutputs, NeverWriteOverTheDatabaseABackupOrTheTemplate) {
    TestDatabase db(true);
    const QStringList rows = snapshot(db.path());
    QTemporaryDir dir;
    const QString backup = runCli({QStringLiteral("backup"), QStringLiteral("--db"), db.path(),
                                   QStringLiteral("--to"), dir.path()})
                               .out.trimmed();
    ASSERT_TRUE(QFileInfo(backup).isFile());
    const QString otherDb = dir.filePath(QStringLiteral("other.dat"));
    // A real database under a name whose extension gives no hint of it.
    ASSERT_TRUE(QFile::copy(db.path(), otherDb)); // a database under a name of any kind
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    // A link to the database under a .pdf name, so refusal cannot rest on the path string or the
    // extension alone.
    ASSERT_TRUE(QFile::link(db.path(), link));
    const QString tmpl = dir.filePath(QStringLiteral("list.fr3"));
    // A real report template copied from the source tree, so the print has a valid input.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SROKO_SOURCE_DIR "/Makets/Buh_Account_list.fr3"), tmpl));

    const auto print = [&](const QString& out) {
        return runCli({QStringLiteral("print"), QStringLiteral("--db"), db.path(),
                       QStringLiteral("--template"), tmpl, QStringLiteral("--format"),
                       QStringLiteral("pdf"), QStringLiteral("--out"), out});
    };
    const auto ics = [&](const QString& out) {
        return runCli({QStringLiteral("ics"), QStringLiteral("--db"), db.path(),
                       QStringLiteral("--out"), out});
    };
    // The database itself, by its path and through a link; a database or backup of any name.
    for (const QString& target : {db.path(), link, otherDb, backup}) {
        SCOPED_TRACE(target.toStdString());
        // The database reached by its path or by the link is checked by rows at the end; the other
        // targets are checked by bytes, and an empty digest marks the ones to skip.
        const QByteArray held =
            target == db.path() || target == link ? QByteArray() : digest(target);
        const CliRun printed = print(target);
        EXPECT_EQ(printed.exitCode, 2) << printed.out.toStdString();
        const CliRun exported = ics(target);
        EXPECT_EQ(exported.exitCode, 2) << exported.out.toStdString();
        if (!held.isEmpty()) {
            EXPECT_EQ(digest(target), held);
        }
    }
    EXPECT_EQ(snapshot(db.path()), rows);
    // The template is an input of the print.
    const QByteArray heldTemplate = digest(tmpl);
    EXPECT_EQ(print(tmpl).exitCode, 2);
    EXPECT_EQ(digest(tmpl), heldTemplate);
    // A folder is no output either.
    EXPECT_EQ(ics(dir.path()).exitCode, 2);

    // A plain file is replaced whole, and nothing is left beside it.
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    // A plain file with old content, which a successful print must replace.
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old text");
    old.close();
    const CliRun printed = print(pdf);
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    QFile result(pdf);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The new file starts with the PDF signature, so the old text is gone.
    EXPECT_TRUE(result.read(5).startsWith("%PDF"));
    // No hidden *.part file is left in the folder after the write.
    EXPECT_TRUE(QDir(dir.path())
                    .entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

// restore refuses a backup, a folder or an unrelated file as its target with exit code 2, before
// it logs any start line.
TEST(CliRestore, RefusesABackupAFolderOrAnotherFileAsItsTarget) {
    TestDatabase db(true);
    QTemporaryDir dir;
    const QString backup = runCli({QStringLiteral("backup"), QStringLiteral("--db"), db.path(),
                                   QStringLiteral("--to"), dir.path()})
                               .out.trimmed();
    ASSERT_TRUE(QFileInfo(backup).isFile());
    const QByteArray held = digest(backup);
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("заметки бухгалтера");
    notes.close();
    for (const QString& target : {backup, dir.path(), text}) {
        SCOPED_TRACE(target.toStdString());
        const CliRun run = runCli({QStringLiteral("restore"), QStringLiteral("--db"), target,
                                   QStringLiteral("--from"), backup});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Восстановление началось")))
            << "refused before any work";
    }
    EXPECT_EQ(digest(backup), held);
    // digest yields hex SHA-256, so the notes must still hold exactly the bytes written.
    EXPECT_EQ(digest(text),
              QCryptographicHash::hash(QByteArray("заметки бухгалтера"), QCryptographicHash::Sha256)
                  .toHex());
    // A refused restore leaves no *_restored_* copy behind.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*_restored_*")}).isEmpty());
}

TEST(CliBackup, AKilledBackupNeverLeavesAFileUnderAFinishedName) {
    TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE BIG_ROWS (ID INTEGER NOT NULL PRIMARY KEY, "
                           "NOTE VARCHAR(400))"));
    // 120000 rows of over 300 characters each make the backup take long enough for the kills to
    // land inside one.
    db.exec(QStringLiteral(
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 120000) DO "
        "BEGIN INSERT INTO BIG_ROWS VALUES (:I, LPAD('', 300, 'x') || :I); I = I + 1; END END^"));
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("backup"),
                           QStringLiteral("--db"),
                           db.path(),
                           QStringLiteral("--to"),
                           dir.path(),
                           QStringLiteral("--keep"),
                           QStringLiteral("2")};
    // How long a whole backup takes here, so that the kills fall inside one.
    QElapsedTimer timer;
    timer.start();
    const CliRun first = runCli(args);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // At least 50 ms, so the random delay below always has a non-empty range.
    const qint64 wholeMs = std::max<qint64>(timer.elapsed(), 50);
    const QString good = first.out.trimmed();
    ASSERT_TRUE(database_file::isCompleteBackup(good));

    // A fixed seed, so the kill times are the same on every run.
    QRandomGenerator random(20261213);
    for (int kill = 0; kill < 10; ++kill) {
        QProcess process;
        process.start(cliPath(), args);
        ASSERT_TRUE(process.waitForStarted());
        // Sleeps for a random time in [0, wholeMs) before the kill, so the process dies at some
        // point during its backup.
        QThread::msleep(static_cast<unsigned long>(random.bounded(wholeMs)));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
        // Any file under a finished *_m.FBK name after a kill must be a complete backup.
        for (const QString& name :
             QDir(dir.path()).entryList({QStringLiteral("*_m.FBK")}, QDir::Files)) {
            EXPECT_TRUE(database_file::isCompleteBackup(dir.filePath(name)))
                << "kill " << kill << ": " << name.toStdString();
        }
        QThread::msleep(1100); // names tell whole seconds
    }
    // A backup cut short by an older version (or copied in), under a finished name, newer than
    // the good one.
    const QString cut = dir.filePath(QStringLiteral("2099_01_01-00_00_00_m.FBK"));
    {
        QFile from(good);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        QFile to(cut);
        ASSERT_TRUE(to.open(QIODevice::WriteOnly));
        to.write(from.read(from.size() / 2));
    }
    ASSERT_FALSE(database_file::isCompleteBackup(cut));
    // Runs with --keep 2. The two newest complete backups remain, the cut file is left alone, and
    // stderr says it is "not known to be complete".
    const CliRun last = runCli(args);
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
    QStringList complete;
    for (const QString& name :
         QDir(dir.path()).entryList({QStringLiteral("*_m.FBK")}, QDir::Files, QDir::Name)) {
        if (database_file::isCompleteBackup(dir.filePath(name)))
            complete << name;
    }
    // The two newest complete ones stay, the one just made among them; the cut one is left.
    EXPECT_EQ(complete.size(), 2);
    // The first line of stdout is the path of the backup just made.
    EXPECT_TRUE(complete.contains(QFileInfo(last.out.split(QLatin1Char('\n')).first()).fileName()));
    EXPECT_TRUE(QFileInfo::exists(cut));
    EXPECT_TRUE(last.err.contains(QStringLiteral("not known to be complete")))
        << last.err.toStdString();

    // What the kills left (unfinished backups) is listed and cleaned; the database stays.
    const QByteArray held = digest(db.path());
    // A copy of the database in the temp folder, so the leftovers created beside it belong to this
    // target.
    const QString copyTarget = dir.filePath(QStringLiteral("Sroko.fdb"));
    ASSERT_TRUE(QFile::copy(db.path(), copyTarget));
    // A real database under the restored-copy naming pattern, so it counts as a leftover.
    QFile::copy(db.path(), dir.filePath(QStringLiteral("Sroko_restored_2026_01_01-10_00_00.FDB")));
    QFile stray(dir.filePath(QStringLiteral("Sroko_restored_notes.FDB")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(QByteArray(4096, 'x')); // not a database: not ours to delete
    stray.close();
    // Given only --db, restore lists the leftover restored copies and skips the stray file, which
    // is not a database.
    const CliRun listed = runCli({QStringLiteral("restore"), QStringLiteral("--db"), copyTarget});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Sroko_restored_2026_01_01-10_00_00.FDB")));
    EXPECT_FALSE(listed.out.contains(QStringLiteral("notes")));
    // --clean-leftovers deletes the restored copy but keeps the target and the stray file, and
    // leaves no .part files.
    const CliRun cleaned = runCli({QStringLiteral("restore"), QStringLiteral("--db"), copyTarget,
                                   QStringLiteral("--clean-leftovers")});
    ASSERT_EQ(cleaned.exitCode, 0) << cleaned.err.toStdString();
    EXPECT_TRUE(cleaned.out.startsWith(QStringLiteral("deleted "))) << cleaned.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copyTarget));
    EXPECT_TRUE(QFileInfo::exists(stray.fileName()));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*_restored_2026*")}).isEmpty());
    EXPECT_TRUE(QDir(dir.path())
                    .entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    EXPECT_EQ(digest(db.path()), held);
}

// Backup, validate and restore must all work with Cyrillic folder and file names while the tool
// runs under the C locale.
TEST(CliService, ACyrillicFolderWorksUnderTheCLocale) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Архив копий"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString db = folder + QStringLiteral("/база.fdb");
    TestDatabase::createAt(db, true);
    const CliRun backup = runCli({QStringLiteral("backup"), QStringLiteral("--db"), db}, cLocale());
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_TRUE(database_file::isCompleteBackup(backup.out.trimmed()));
    const CliRun validate =
        runCli({QStringLiteral("validate"), QStringLiteral("--db"), db}, cLocale());
    EXPECT_EQ(validate.exitCode, 0) << validate.err.toStdString();
    const CliRun restore = runCli({QStringLiteral("restore"), QStringLiteral("--db"),
                                   folder + QStringLiteral("/копия.fdb"), QStringLiteral("--from"),
                                   backup.out.trimmed()},
                                  cLocale());
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // The restored copy holds the same rows as the original.
    EXPECT_EQ(snapshot(folder + QStringLiteral("/копия.fdb")), snapshot(db));
}

// The demo database with its schedule generated, as ./run.sh leaves it.
QString firstEntry(const TestDatabase& db) {
    const CliRun generated =
        runCli({QStringLiteral("generate"), QStringLiteral("--db"), db.path()});
    EXPECT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    return db.connect()->readValue(QStringLiteral("SELECT MIN(ID) FROM BUH_HISTORY")).toString();
}

TEST(CliMarks, BadInputIsRefusedAndDatabaseTextIsPrintedSafely) {
    TestDatabase db(true);
    firstEntry(db);
    auto att = db.connect();
    const int id = att->readValue(QStringLiteral("SELECT MIN(ID) FROM BUH_HISTORY")).toInt();
    ASSERT_GT(id, 0);
    const QString idText = QString::number(id);

    // Text the database cannot hold: refused before anything is written.
    CliRun run =
        runCli({QStringLiteral("mark"), QStringLiteral("--db"), db.path(), QStringLiteral("--id"),
                idText, QStringLiteral("--comment"), QStringLiteral("Сдано 👍")});
    // An emoji has no Windows-1251 form, so the mark is refused with exit code 2 and the encoding
    // is named in stderr.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Windows-1251"))) << run.err.toStdString();

    // A comment with a terminal's escape codes is printed escaped.
    db.exec(QStringLiteral("UPDATE BUH_HISTORY SET COMMENTS = 'a' || ASCII_CHAR(27) || "
                           "'[2Jb' || ASCII_CHAR(9) || 'c' WHERE ID = %1;")
                .arg(id));
    run = runCli({QStringLiteral("entry"), QStringLiteral("--db"), db.path(),
                  QStringLiteral("--id"), idText});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Output has no raw ESC; control characters come out as \x1b and \t.
    EXPECT_FALSE(run.out.contains(QChar(27)));
    EXPECT_TRUE(run.out.contains(QStringLiteral("comment=a\\x1b[2Jb\\tc\n")))
        << run.out.toStdString();

    // A Firebird database of another program.
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("other.fdb"));
    {
        // A database made directly with the engine, so it lacks the program's tables.
        fb::Attachment other;
        other.create(foreign, database_creator::connectionParams());
        fb::Transaction tr(other);
        other.executeImmediate(tr, QStringLiteral("CREATE TABLE INVOICES (ID INTEGER)"));
        tr.commit();
    }
    run = runCli({QStringLiteral("list"), QStringLiteral("--db"), foreign});
    EXPECT_EQ(run.exitCode, 2);
    // The tool reports the file as not the program's database, not as the engine's "Table unknown"
    // error.
    EXPECT_TRUE(run.err.contains(QStringLiteral("не база данных программы")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Table unknown")));

    // Help lists the exit codes.
    run = runCli({QStringLiteral("--help")});
    // Help lists exit code 3 for a check that could not be made.
    EXPECT_TRUE(run.out.contains(QStringLiteral("  3  the check could not be made")));
}

TEST(CliMarks, MarksOfOneEntryAtTheSameMomentAllGoThrough) {
    TestDatabase db(true);
    const QString id = firstEntry(db);
    ASSERT_FALSE(id.isEmpty());
    // Three rounds of four concurrent mark processes on the same entry; each must exit 0 within 60
    // seconds.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<QProcess>> seats;
        for (int seat = 0; seat < 4; ++seat) {
            auto process = std::make_unique<QProcess>();
            process->start(cliPath(), {QStringLiteral("mark"), QStringLiteral("--db"), db.path(),
                                       QStringLiteral("--id"), id, QStringLiteral("--comment"),
                                       QStringLiteral("место %1").arg(seat)});
            seats.push_back(std::move(process));
        }
        for (auto& process : seats) {
            ASSERT_TRUE(process->waitForFinished(60000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        }
    }
}

} // namespace
