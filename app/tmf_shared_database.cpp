// The main window on a bureau's shared database: the login before connecting, the seat's user,
// and the lists that follow the other seats' changes.

#include "app/tmf.h"

#include "app/login_form.h"
#include "books/assignments_panel.h"
#include "books/organizations_panel.h"
#include "core/ini_file.h"
#include "core/server_settings.h"
#include "data/tdm.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "store/users.h"
#include "tracking/schedule_tab.h"
#include "widgets/dialogs.h"
#include "widgets/window_state.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {

constexpr int kNoteSeconds = 60;
constexpr int kRetryMs = 1000;

} // namespace

bool TMF::loginToServer() {
    ServerSettings server;
    try {
        server = readServerSettings(IniFile(m_dm->settingsFilePath()));
    } catch (const IniError&) {
        // An unreadable settings file names no server: the local database as ever.
        return true;
    }
    if (!server.isSet())
        return true;
    TLoginForm login(server, this);
    if (m_context.dialogs->exec(login) != QDialog::Accepted)
        return false;
    m_dm->setServerLogin(server, login.user(), login.password());
    return true;
}

void TMF::startSharedDatabase() {
    if (!m_dm->onServer())
        return;
    // The next start offers the name that worked.
    try {
        IniFile settings(m_dm->settingsFilePath());
        if (settings.readString(QStringLiteral("Server"), QStringLiteral("User")) !=
            m_dm->server().user)
            settings.writeString(QStringLiteral("Server"), QStringLiteral("User"),
                                 m_dm->server().user);
    } catch (const IniError& e) {
        m_context.dialogs->error(this, e.message(), window_state::iniCaption());
    }
    MM_UserName = new QAction(QStringLiteral("Имя для отметок о сдаче ..."), this);
    MM_UserName->setObjectName(QStringLiteral("MM_UserName"));
    menuMain->insertAction(MM_Exit, MM_UserName);
    connect(MM_UserName, &QAction::triggered, this, &TMF::MM_UserNameClick);
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(kNoteSeconds * 1000);
    connect(m_noteTimer, &QTimer::timeout, this, [this] {
        SB_Changes->clear();
        SB_Changes->setToolTip(QString());
    });
    connect(m_dm.get(), &TDM::changedElsewhere, this, &TMF::onDataChangedElsewhere);
    showSeatUser();
}

void TMF::showSeatUser() {
    try {
        SB_Main[0]->setText(QStringLiteral("Пользователь : ") +
                            store::users::shownName(m_dm->SHCDataBase, m_dm->seatUserId()));
    } catch (const fb::Error&) {
        // The panel keeps its caption alone; the name shows again after the next change.
    }
}

void TMF::MM_UserNameClick() {
    QString fio;
    try {
        fio = store::users::fullName(m_dm->SHCDataBase, m_dm->seatUserId());
    } catch (const fb::Error& e) {
        m_context.dialogs->error(this, e.displayText(), windowTitle());
        return;
    }
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("TUserNameForm"));
    input.setWindowTitle(QStringLiteral("Имя для отметок о сдаче"));
    input.setLabelText(QStringLiteral("Фамилия, имя и отчество, как их покажет \"Кто сдал отчёт\" "
                                      "у всех рабочих мест :"));
    input.setTextValue(fio);
    input.setOkButtonText(QStringLiteral("Сохранить"));
    input.setCancelButtonText(QStringLiteral("Отмена"));
    if (m_context.dialogs->exec(input) != QDialog::Accepted)
        return;
    const QString name = input.textValue().simplified().left(100);
    if (name.isEmpty())
        return;
    try {
        store::users::setFullName(m_dm->SHCDataBase, m_dm->seatUserId(), name);
    } catch (const fb::Error& e) {
        m_context.dialogs->error(this, e.displayText(), windowTitle());
        return;
    }
    showSeatUser();
}

void TMF::onDataChangedElsewhere() {
    const QString note =
        QStringLiteral("Данные изменены на другом рабочем месте — обновите список");
    SB_Changes->setText(note);
    SB_Changes->setToolTip(note);
    // A later change keeps the note up for the full time again.
    m_noteTimer->start();
    refreshListsWhenIdle();
}

void TMF::refreshListsWhenIdle() {
    QList<fb::Dataset*> lists;
    if (organizations)
        lists << organizations->qOrgan;
    if (assignments)
        lists << assignments->qBuhAccRep;
    if (schedule)
        lists << schedule->qBuhAccShed;
    bool editing = QApplication::activeModalWidget() != nullptr;
    for (fb::Dataset* list : lists) {
        if (list && (list->state() == fb::Dataset::State::Insert ||
                     list->state() == fb::Dataset::State::Edit))
            editing = true;
    }
    if (editing) {
        if (!m_refreshPending) {
            m_refreshPending = true;
            QTimer::singleShot(kRetryMs, this, [this] {
                m_refreshPending = false;
                refreshListsWhenIdle();
            });
        }
        return;
    }
    try {
        // The organisations first: the assignments follow their current row.
        for (fb::Dataset* list : lists) {
            if (list && list->isOpen())
                list->refresh();
        }
    } catch (const fb::Error&) {
        // A connection that is gone is reported by the data module; a list that could not be
        // read again stays as it was and "Обновить" reads it later.
    }
}
