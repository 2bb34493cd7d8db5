// The reconnect command: our own connection dialog, the settings written only after the chosen
// database opened, then the program starts again on it.

#include "app/tmf.h"

#include "app/connect_form.h"
#include "core/connection_choice.h"
#include "core/ini_file.h"
#include "core/server_settings.h"
#include "data/tdm.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "store/database_creator.h"
#include "widgets/dialogs.h"
#include "widgets/window_state.h"

#include <QApplication>
#include <QDir>

void TMF::MM_NewDBClick() {
    ConnectionChoice current;
    current.file = QDir::toNativeSeparators(m_dm ? m_dm->databasePath() : QString());
    try {
        current.server = readServerSettings(IniFile(m_context.resolvedPaths().settingsFile));
    } catch (const IniError&) {
        // An unreadable settings file offers empty server fields.
    }
    current.onServer = m_dm && m_dm->onServer();
    TConnectForm form(*m_context.dialogs, current, &TMF::tryOpenDatabase, this);
    if (m_context.dialogs->exec(form) != QDialog::Accepted)
        return;
    try {
        IniFile settings(m_context.resolvedPaths().settingsFile);
        writeConnectionChoice(settings, form.choice());
    } catch (const IniError& e) {
        // Nothing was written: the program goes on with its connection.
        m_context.dialogs->error(this, e.message(), window_state::iniCaption());
        return;
    }
    // A new title lets the next program start although this one still runs for a moment.
    setWindowTitle(windowTitle() + QLatin1Char(' '));
    if (m_services.releaseInstanceLock)
        m_services.releaseInstanceLock();
    if (!m_services.restartProgram())
        m_context.dialogs->error(this,
                                 QStringLiteral("Настройки подключения сохранены, но программу не "
                                                "удалось запустить снова. Запустите её вручную."),
                                 windowTitle());
    QApplication::processEvents();
    endAtOnce();
}

QString TMF::tryOpenDatabase(const ConnectionChoice& choice) {
    QStringList params = database_creator::connectionParams();
    if (choice.onServer)
        params = {QStringLiteral("user_name=") + choice.server.user,
                  QStringLiteral("password=") + choice.password,
                  QStringLiteral("lc_ctype=WIN1251")};
    try {
        fb::Attachment probe;
        probe.attach(choice.connectString(), params);
        probe.detach();
    } catch (const fb::Error& e) {
        return e.displayText();
    }
    return QString();
}
