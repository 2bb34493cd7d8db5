/*
 * Builds the reconnect dialog from the shared location fields plus a password row, all filled from
 * the current choice. Toggling the file and server radio buttons runs updateControls, which
 * enables only the chosen kind's controls. choice() collects the entries and makes the file path
 * absolute. accept() first checks that the required fields are filled. It then passes the choice
 * to the tryOpen callback and closes only when that returns empty text.
 */
#include "app/connect_form.h"

#include "widgets/dialogs.h"
#include "widgets/file_choice.h"
#include "widgets/form_parts.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TConnectForm::TConnectForm(Dialogs& dialogs, const ConnectionChoice& current, TryOpen tryOpen,
                           QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_tryOpen(std::move(tryOpen)) {
    setObjectName(QStringLiteral("TConnectForm"));
    setWindowTitle(QStringLiteral("Подключение к другой базе данных"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_parts::headerLabel(
        QStringLiteral("После подключения программа перезапустится с выбранной базой данных"),
        this));

    // The Named entries bind this form's public member pointers, so Edit_File, SE_Port and the
    // rest are set as add() makes the widgets; none of them may be used before this call.
    m_fields = DatabaseLocationFields::add(
        layout, this, {QStringLiteral("Выбрать ..."), QStringLiteral(" :"), 24},
        {{RBtn_File, "RBtn_File"},
         {Edit_File, "Edit_File"},
         {Btn_ChooseFile, "Btn_ChooseFile"},
         {RBtn_Server, "RBtn_Server"},
         {Edit_Host, "Edit_Host"},
         {SE_Port, "SE_Port"},
         {Edit_Database, "Edit_Database"},
         {Edit_User, "Edit_User"}});
    Edit_File->setText(current.file);
    Edit_Host->setText(current.server.host);
    SE_Port->setValue(current.server.port);
    Edit_Database->setText(current.server.database);
    Edit_User->setText(current.server.user);
    Edit_User->setMaxLength(31); // a Firebird user name
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    // Adding the password to serverForm puts it among the server rows with the same indent.
    m_fields.serverForm->addRow(QStringLiteral("Пароль :"), Edit_Password);

    const form_parts::ButtonRow buttons = form_parts::addButtonRow(
        layout, this, QStringLiteral("Подключиться"), QStringLiteral("Отмена"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &TConnectForm::accept);
    connect(Btn_ChooseFile, &QPushButton::clicked, this, &TConnectForm::chooseFile);
    // Only RBtn_File is watched: both buttons share this parent, so they are auto-exclusive, and
    // RBtn_File toggles whichever button the user picks.
    connect(RBtn_File, &QRadioButton::toggled, this, &TConnectForm::updateControls);
    (current.onServer ? RBtn_Server : RBtn_File)->setChecked(true);
    // Called directly because checking RBtn_Server leaves RBtn_File unchecked and emits no toggle
    // on it, so the server case would otherwise keep the default enabling.
    updateControls();
    // Keeps the dialog at least 520 pixels wide even when the size hint is narrower.
    resize(std::max(520, sizeHint().width()), sizeHint().height());
}

TConnectForm::~TConnectForm() = default;

ConnectionChoice TConnectForm::choice() const {
    ConnectionChoice choice;
    choice.onServer = RBtn_Server->isChecked();
    const QString file = Edit_File->text().trimmed();
    // An empty entry stays empty so that accept() can report it; a relative entry such as db/x.fdb
    // becomes an absolute, cleaned path under the current working directory.
    choice.file = file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    choice.server = m_fields.server();
    choice.password = Edit_Password->text();
    return choice;
}

void TConnectForm::updateControls() {
    m_fields.enableChosen();
    // The password only matters for a server connection, so it follows the server choice.
    Edit_Password->setEnabled(m_fields.serverChosen());
}

void TConnectForm::chooseFile() {
    const QString file = file_choice::choose(
        m_dialogs, this, "OpenDialog_Database", file_choice::Mode::Open,
        QStringLiteral("Файл базы данных"),
        QStringLiteral("Базы данных Firebird (*.fdb *.FDB);;Все файлы (*)"), Edit_File->text());
    // An empty result leaves the typed path as it was.
    if (!file.isEmpty())
        Edit_File->setText(QDir::toNativeSeparators(file));
}

void TConnectForm::accept() {
    const ConnectionChoice chosen = choice();
    QString missing;
    // The port is not checked because its spin box keeps it within 1 to 65535; an empty password
    // is allowed.
    if (!chosen.onServer && chosen.file.isEmpty())
        missing = QStringLiteral("Укажите файл базы данных.");
    else if (chosen.onServer && (chosen.server.host.isEmpty() || chosen.server.database.isEmpty() ||
                                 chosen.server.user.isEmpty()))
        missing = QStringLiteral("Укажите сервер, путь к базе данных на нём и пользователя.");
    if (!missing.isEmpty()) {
        m_dialogs.warning(this, missing, windowTitle());
        return;
    }
    // With no callback set, the choice is accepted without opening the database.
    const QString failure = m_tryOpen ? m_tryOpen(chosen) : QString();
    if (!failure.isEmpty()) {
        // The dialog stays open with its entries kept, so the user can correct them and press the
        // button again.
        m_dialogs.error(this,
                        QStringLiteral("Не удалось подключиться к базе данных %1\n\n%2")
                            .arg(chosen.connectString(), failure),
                        windowTitle());
        return;
    }
    QDialog::accept();
}
