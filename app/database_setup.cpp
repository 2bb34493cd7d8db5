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
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw SetupError(
            QStringLiteral("Файл \"%1\" уже существует; он не будет перезаписан.").arg(target));
}

void makeFolderFor(const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw SetupError(QStringLiteral("Не удалось создать папку \"%1\".").arg(folder));
}

} // namespace

void createDatabase(const QString& path, bool withDemo, const Clock& clock) {
    refuseExisting(path);
    makeFolderFor(path);
    try {
        database_creator::createDatabase(path, withDemo);
    } catch (const fb::Error& e) {
        throw SetupError(QStringLiteral("Не удалось создать базу данных \"%1\":\n%2")
                             .arg(path, e.message().trimmed()));
    } catch (const std::exception& e) {
        throw SetupError(QStringLiteral("Не удалось создать базу данных \"%1\":\n%2")
                             .arg(path, QString::fromUtf8(e.what())));
    }
    if (!withDemo)
        return;
    try {
        fb::Attachment attachment;
        attachment.attach(path, database_creator::connectionParams());
        ScheduleEngine engine(attachment, clock);
        const RunResult result = engine.CreateBuhHistoryForAccount(-1);
        attachment.detach();
        if (!result.clean())
            throw SetupError(
                QStringLiteral("База данных создана, но расписание составлено не полностью "
                               "(не сохранено записей: %1). %2")
                    .arg(result.failed)
                    .arg(result.lastErrorText.trimmed()));
    } catch (const fb::Error& e) {
        throw SetupError(QStringLiteral("База данных создана, но расписание не составлено:\n%1")
                             .arg(e.message().trimmed()));
    }
}

void copyExistingDatabase(const QString& source, const QString& target) {
    refuseExisting(target);
    makeFolderFor(target);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        QFile::remove(part);
        throw SetupError(
            QStringLiteral("Не удалось скопировать файл \"%1\" в \"%2\".").arg(source, target));
    }
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    try {
        fb::Attachment attachment;
        attachment.attach(part, database_creator::connectionParams());
        attachment.detach();
    } catch (const fb::Error& e) {
        QFile::remove(part);
        throw SetupError(QStringLiteral("Файл \"%1\" не открывается как база данных:\n%2")
                             .arg(source, e.message().trimmed()));
    }
    // rename() never replaces an existing file.
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw SetupError(
            QStringLiteral("Не удалось скопировать файл \"%1\" в \"%2\".").arg(source, target));
    }
}

} // namespace database_setup
