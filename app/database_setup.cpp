/*
 * Creates or copies the program's database file under a .part name, checks it, and only then
 * renames it to the target, so the target never holds a partial file. Each entry point refuses an
 * existing target, makes the target's folder and clears a leftover .part. Engine and library
 * failures are turned into SetupError after the .part is removed. For demo databases a schedule
 * failure is still put in place and reported afterwards.
 */
#include "app/database_setup.h"

#include "core/clock.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "schedule/schedule_engine.h"
#include "store/database_creator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace database_setup {
namespace {

void refuseExisting(const QString& target) {
    // A dangling symbolic link is refused too, because exists() follows the link and would report
    // false for it.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw SetupError(
            QStringLiteral("Файл \"%1\" уже существует; он не будет перезаписан.").arg(target));
}

void makeFolderFor(const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw SetupError(QStringLiteral("Не удалось создать папку \"%1\".").arg(folder));
}

QString partName(const QString& target) {
    return target + QStringLiteral(".part");
}

// rename() never replaces an existing file.
void putInPlace(const QString& part, const QString& target) {
    if (QFile::rename(part, target))
        return;
    // When the rename fails, the part is removed first, and an existing target is reported in
    // preference to the general message.
    QFile::remove(part);
    refuseExisting(target);
    throw SetupError(QStringLiteral("Не удалось сохранить файл \"%1\".").arg(target));
}

} // namespace

void createDatabase(const QString& path, bool withDemo, const Clock& clock,
                    const std::function<void(const QString&)>& onStatement) {
    refuseExisting(path);
    makeFolderFor(path);
    // Made under another name and put in place when complete, so that a start that was killed
    // meanwhile leaves no half-made database to be opened next time.
    const QString part = partName(path);
    // A .part left behind by an earlier killed start is removed, so the new database starts from
    // no file.
    QFile::remove(part);
    try {
        database_creator::createDatabase(part, withDemo, onStatement);
    } catch (const fb::Error& e) {
        QFile::remove(part);
        throw SetupError(QStringLiteral("Не удалось создать базу данных \"%1\":\n%2")
                             .arg(path, e.message().trimmed()));
    } catch (const std::exception& e) {
        QFile::remove(part);
        throw SetupError(QStringLiteral("Не удалось создать базу данных \"%1\":\n%2")
                             .arg(path, QString::fromUtf8(e.what())));
    }
    QString scheduleFailure;
    if (withDemo) {
        try {
            fb::Attachment attachment;
            attachment.attach(part, database_creator::connectionParams());
            ScheduleEngine engine(attachment, clock);
            const RunResult result = engine.CreateBuhHistoryForAccount(-1);
            attachment.detach();
            // A partial schedule is reported with the count of unsaved records and the last engine
            // text; for example, 3 failures give "не сохранено записей: 3".
            if (!result.clean())
                scheduleFailure =
                    QStringLiteral("База данных создана, но расписание составлено не полностью "
                                   "(не сохранено записей: %1). %2")
                        .arg(result.failed)
                        .arg(result.lastErrorText.trimmed());
        } catch (const fb::Error& e) {
            scheduleFailure =
                QStringLiteral("База данных создана, но расписание не составлено:\n%1")
                    .arg(e.message().trimmed());
        }
    }
    // The database is put in place before a schedule failure is thrown, so the caller can still
    // find and open it.
    putInPlace(part, path);
    if (!scheduleFailure.isEmpty())
        throw SetupError(scheduleFailure);
}

void copyExistingDatabase(const QString& source, const QString& target) {
    refuseExisting(target);
    makeFolderFor(target);
    const QString part = partName(target);
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        QFile::remove(part);
        throw SetupError(
            QStringLiteral("Не удалось скопировать файл \"%1\" в \"%2\".").arg(source, target));
    }
    // The copy is set to owner read and write, whatever the source file's permissions were.
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    try {
        fb::Attachment attachment;
        // Attaching and detaching at once only checks that the engine accepts the file; the error
        // message names the source, the file the user chose.
        attachment.attach(part, database_creator::connectionParams());
        attachment.detach();
    } catch (const fb::Error& e) {
        QFile::remove(part);
        throw SetupError(QStringLiteral("Файл \"%1\" не открывается как база данных:\n%2")
                             .arg(source, e.message().trimmed()));
    }
    putInPlace(part, target);
}

} // namespace database_setup
