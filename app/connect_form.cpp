#include "app/connect_form.h"

#include "widgets/dialogs.h"
#include "widgets/file_choice.h"
#include "widgets/form_parts.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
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

    RBtn_File = new QRadioButton(QStringLiteral("Файл базы данных на этом компьютере"), this);
    RBtn_File->setObjectName(QStringLiteral("RBtn_File"));
    layout->addWidget(RBtn_File);
    auto* fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(24, 0, 0, 0);
    Edit_File = new QLineEdit(current.file, this);
    Edit_File->setObjectName(QStringLiteral("Edit_File"));
    fileRow->addWidget(Edit_File, 1);
    Btn_ChooseFile = new QPushButton(QStringLiteral("Выбрать ..."), this);
    Btn_ChooseFile->setObjectName(QStringLiteral("Btn_ChooseFile"));
    fileRow->addWidget(Btn_ChooseFile);
    layout->addLayout(fileRow);

    RBtn_Server = new QRadioButton(QStringLiteral("База данных на сервере Firebird"), this);
    RBtn_Server->setObjectName(QStringLiteral("RBtn_Server"));
    layout->addWidget(RBtn_Server);
    auto* serverForm = new QFormLayout;
    serverForm->setContentsMargins(24, 0, 0, 0);
    Edit_Host = new QLineEdit(current.server.host, this);
    Edit_Host->setObjectName(QStringLiteral("Edit_Host"));
    serverForm->addRow(QStringLiteral("Сервер :"), Edit_Host);
    SE_Port = new QSpinBox(this);
    SE_Port->setObjectName(QStringLiteral("SE_Port"));
    SE_Port->setRange(1, 65535);
    SE_Port->setValue(current.server.port);
    serverForm->addRow(QStringLiteral("Порт :"), SE_Port);
    Edit_Database = new QLineEdit(current.server.database, this);
    Edit_Database->setObjectName(QStringLiteral("Edit_Database"));
    serverForm->addRow(QStringLiteral("Путь к базе на сервере :"), Edit_Database);
    Edit_User = new QLineEdit(current.server.user, this);
    Edit_User->setObjectName(QStringLiteral("Edit_User"));
    Edit_User->setMaxLength(31); // a Firebird user name
    serverForm->addRow(QStringLiteral("Пользователь :"), Edit_User);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    serverForm->addRow(QStringLiteral("Пароль :"), Edit_Password);
    layout->addLayout(serverForm);

    const form_parts::ButtonRow buttons = form_parts::addButtonRow(
        layout, this, QStringLiteral("Подключиться"), QStringLiteral("Отмена"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &TConnectForm::accept);
    connect(Btn_ChooseFile, &QPushButton::clicked, this, &TConnectForm::chooseFile);
    connect(RBtn_File, &QRadioButton::toggled, this, &TConnectForm::updateControls);
    (current.onServer ? RBtn_Server : RBtn_File)->setChecked(true);
    updateControls();
    resize(std::max(520, sizeHint().width()), sizeHint().height());
}

TConnectForm::~TConnectForm() = default;

ConnectionChoice TConnectForm::choice() const {
    ConnectionChoice choice;
    choice.onServer = RBtn_Server->isChecked();
    const QString file = Edit_File->text().trimmed();
    choice.file = file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    choice.server.host = Edit_Host->text().trimmed();
    choice.server.port = SE_Port->value();
    choice.server.database = Edit_Database->text().trimmed();
    choice.server.user = Edit_User->text().trimmed();
    choice.password = Edit_Password->text();
    return choice;
}

void TConnectForm::updateControls() {
    const bool file = RBtn_File->isChecked();
    Edit_File->setEnabled(file);
    Btn_ChooseFile->setEnabled(file);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Host, SE_Port, Edit_Database, Edit_User,
                                                      Edit_Password})
        w->setEnabled(!file);
}

void TConnectForm::chooseFile() {
    const QString file = file_choice::choose(
        m_dialogs, this, "OpenDialog_Database", file_choice::Mode::Open,
        QStringLiteral("Файл базы данных"),
        QStringLiteral("Базы данных Firebird (*.fdb *.FDB);;Все файлы (*)"), Edit_File->text());
    if (!file.isEmpty())
        Edit_File->setText(QDir::toNativeSeparators(file));
}

void TConnectForm::accept() {
    const ConnectionChoice chosen = choice();
    QString missing;
    if (!chosen.onServer && chosen.file.isEmpty())
        missing = QStringLiteral("Укажите файл базы данных.");
    else if (chosen.onServer && (chosen.server.host.isEmpty() || chosen.server.database.isEmpty() ||
                                 chosen.server.user.isEmpty()))
        missing = QStringLiteral("Укажите сервер, путь к базе данных на нём и пользователя.");
    if (!missing.isEmpty()) {
        m_dialogs.warning(this, missing, windowTitle());
        return;
    }
    const QString failure = m_tryOpen ? m_tryOpen(chosen) : QString();
    if (!failure.isEmpty()) {
        m_dialogs.error(this,
                        QStringLiteral("Не удалось подключиться к базе данных %1\n\n%2")
                            .arg(chosen.connectString(), failure),
                        windowTitle());
        return;
    }
    QDialog::accept();
}
