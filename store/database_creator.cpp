#include "store/database_creator.h"

#include "core/server_settings.h"

#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// The schema is compiled into the program; a static library must register its resources
// by hand, and Q_INIT_RESOURCE only works outside a namespace.
static void initDbResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(db);
        return true;
    }();
    (void)done;
}

namespace database_creator {
namespace {

QString readResource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Не найден встроенный файл %1").arg(name).toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList connectionParams() {
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=quillbent"),
            QStringLiteral("lc_ctype=WIN1251")};
}

QString schemaScript() {
    initDbResources();
    // The tables of version 2.1, then what a shared database on a server needs and who may
    // use it (each also the upgrade of an older database).
    return readResource(QStringLiteral(":/db/schema.sql")) + QLatin1Char('\n') +
           readResource(QStringLiteral(":/db/seats.sql")) + QLatin1Char('\n') +
           readResource(QStringLiteral(":/db/rights.sql"));
}

QString demoScript() {
    initDbResources();
    return readResource(QStringLiteral(":/db/demo.sql"));
}

namespace {

// Runs the schema (and the demo) over a database just created; on failure the database is
// dropped again, so the next attempt starts clean.
void fill(fb::Attachment& attachment, bool withDemo,
          const std::function<void(const QString&)>& onStatement) {
    const QString schema = schemaScript();
    const QString demo = withDemo ? demoScript() : QString();
    try {
        fb::runScript(attachment, schema, onStatement);
        if (withDemo)
            fb::runScript(attachment, demo, onStatement);
    } catch (...) {
        try {
            attachment.dropDatabase();
        } catch (const fb::Error&) {
            // The file stays; the error that stopped the script is the one to report.
        }
        throw;
    }
}

} // namespace

void createDatabase(const QString& path, bool withDemo,
                    const std::function<void(const QString&)>& onStatement,
                    const QStringList& serverLogin) {
    if (parseServerDatabase(path)) {
        // The server checks its own folders and refuses an existing file itself.
        QStringList params = serverLogin;
        params << QStringLiteral("lc_ctype=WIN1251");
        fb::Attachment attachment;
        attachment.create(path, params);
        fill(attachment, withDemo, onStatement);
        attachment.detach();
        return;
    }
    const QFileInfo info(path);
    if (info.exists())
        throw std::runtime_error(
            QStringLiteral("Файл %1 уже существует; существующая база данных не изменена.")
                .arg(info.absoluteFilePath())
                .toStdString());
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        throw std::runtime_error(
            QStringLiteral("Папка %1 не существует.").arg(folder.absolutePath()).toStdString());
    bool created = false;
    try {
        fb::Attachment attachment;
        attachment.create(info.absoluteFilePath(), connectionParams());
        created = true;
        fill(attachment, withDemo, onStatement);
        attachment.detach();
    } catch (...) {
        // What the engine could not drop goes by hand: a half-made database is worse than none.
        if (created && QFileInfo::exists(info.absoluteFilePath()))
            QFile::remove(info.absoluteFilePath());
        throw;
    }
}

} // namespace database_creator
