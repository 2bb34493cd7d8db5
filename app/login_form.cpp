/*
 * Builds the server login dialog: the server and the database are shown as labels, the user is
 * preset from the settings and can be edited, and the password starts empty. OK stays disabled
 * while the trimmed user is empty. Callers read user() and password() once the dialog is accepted.
 */
#include "app/login_form.h"

#include "widgets/form_parts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLoginForm::TLoginForm(const ServerSettings& server, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TLoginForm"));
    setWindowTitle(QStringLiteral("Подключение к серверу"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_parts::headerLabel(QStringLiteral("Общая база данных бюро"), this));

    auto* form = new QFormLayout;
    Label_Server =
        new QLabel(QStringLiteral("%1, порт %2").arg(server.host.trimmed()).arg(server.port), this);
    Label_Server->setObjectName(QStringLiteral("Label_Server"));
    form->addRow(QStringLiteral("Сервер :"), Label_Server);
    auto* database = new QLabel(server.database, this);
    database->setObjectName(QStringLiteral("Label_Database"));
    database->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("База данных :"), database);
    Edit_User = new QLineEdit(server.user, this);
    Edit_User->setObjectName(QStringLiteral("Edit_User"));
    Edit_User->setMaxLength(31); // a Firebird user name
    form->addRow(QStringLiteral("Пользователь :"), Edit_User);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль :"), Edit_Password);
    layout->addLayout(form);

    const form_parts::ButtonRow buttons = form_parts::addButtonRow(
        layout, this, QStringLiteral("Подключиться"), QStringLiteral("Отмена"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    // OK accepts directly; the dialog itself tries no connection.
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Only the user edit is watched, because the password may be empty.
    connect(Edit_User, &QLineEdit::textChanged, this, &TLoginForm::updateButtons);
    updateButtons();
    (server.user.isEmpty() ? Edit_User : Edit_Password)->setFocus();
    resize(420, sizeHint().height());
}

TLoginForm::~TLoginForm() = default;

QString TLoginForm::user() const {
    // Trimmed so that spaces alone do not count as a user name, in step with updateButtons.
    return Edit_User->text().trimmed();
}

QString TLoginForm::password() const {
    // The password is returned exactly as typed, spaces included.
    return Edit_Password->text();
}

void TLoginForm::updateButtons() {
    Btn_OK->setEnabled(!user().isEmpty());
}
