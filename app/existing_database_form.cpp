#include "app/existing_database_form.h"

#include "widgets/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TExistingDatabaseForm::TExistingDatabaseForm(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("TExistingDatabaseForm"));
    setWindowTitle(QStringLiteral("Существующая база данных"));
    auto* layout = new QVBoxLayout(this);

    RB_File = named(new QRadioButton(QStringLiteral("Файл базы данных на этом компьютере"), this),
                    "RB_File");
    RB_File->setChecked(true);
    layout->addWidget(RB_File);
    auto* fileRow = new QHBoxLayout;
    E_File = named(new QLineEdit(this), "E_File");
    E_File->setMinimumWidth(360);
    Btn_Browse = named(new QPushButton(QStringLiteral("Обзор ..."), this), "Btn_Browse");
    fileRow->addWidget(E_File, 1);
    fileRow->addWidget(Btn_Browse);
    layout->addLayout(fileRow);
    auto* copyNote = new QLabel(
        QStringLiteral("Файл будет скопирован в папку программы; исходный файл не изменится."),
        this);
    copyNote->setWordWrap(true);
    layout->addWidget(copyNote);

    RB_Server = named(new QRadioButton(QStringLiteral("База данных на сервере Firebird"), this),
                      "RB_Server");
    layout->addWidget(RB_Server);
    auto* serverForm = new QFormLayout;
    E_Host = named(new QLineEdit(this), "E_Host");
    SE_Port = named(new QSpinBox(this), "SE_Port");
    SE_Port->setRange(1, 65535);
    SE_Port->setValue(ServerSettings::kDefaultPort);
    E_Database = named(new QLineEdit(this), "E_Database");
    E_User = named(new QLineEdit(this), "E_User");
    serverForm->addRow(QStringLiteral("Сервер:"), E_Host);
    serverForm->addRow(QStringLiteral("Порт:"), SE_Port);
    serverForm->addRow(QStringLiteral("Путь к базе на сервере:"), E_Database);
    serverForm->addRow(QStringLiteral("Пользователь:"), E_User);
    layout->addLayout(serverForm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = named(new QPushButton(QStringLiteral("OK"), this), "Btn_OK");
    Btn_Cancel = named(new QPushButton(QStringLiteral("Отмена"), this), "Btn_Cancel");
    Btn_OK->setDefault(true);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);

    connect(Btn_Browse, &QPushButton::clicked, this, &TExistingDatabaseForm::Btn_BrowseClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TExistingDatabaseForm::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton* choice : {RB_File, RB_Server})
        connect(choice, &QRadioButton::toggled, this, &TExistingDatabaseForm::updateEnabled);
    for (QLineEdit* edit : {E_File, E_Host, E_Database})
        connect(edit, &QLineEdit::textChanged, this, &TExistingDatabaseForm::updateEnabled);
    updateEnabled();
}

bool TExistingDatabaseForm::serverChosen() const {
    return RB_Server->isChecked();
}

QString TExistingDatabaseForm::filePath() const {
    return QDir::cleanPath(E_File->text().trimmed());
}

ServerSettings TExistingDatabaseForm::server() const {
    ServerSettings settings;
    settings.host = E_Host->text().trimmed();
    settings.port = SE_Port->value();
    settings.database = E_Database->text().trimmed();
    settings.user = E_User->text().trimmed();
    return settings;
}

void TExistingDatabaseForm::updateEnabled() {
    const bool server = serverChosen();
    E_File->setEnabled(!server);
    Btn_Browse->setEnabled(!server);
    for (QWidget* w : std::initializer_list<QWidget*>{E_Host, SE_Port, E_Database, E_User})
        w->setEnabled(server);
    Btn_OK->setEnabled(server ? !E_Host->text().trimmed().isEmpty() &&
                                    !E_Database->text().trimmed().isEmpty()
                              : !E_File->text().trimmed().isEmpty());
}

void TExistingDatabaseForm::Btn_BrowseClick() {
    QFileDialog chooser(this, QStringLiteral("Файл базы данных"), QDir::homePath(),
                        QStringLiteral("Базы данных Firebird (*.fdb *.FDB *.gdb *.GDB);;"
                                       "Все файлы (*)"));
    chooser.setObjectName(QStringLiteral("FileChooser"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (m_dialogs.exec(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    E_File->setText(QDir::toNativeSeparators(chooser.selectedFiles().constFirst()));
}

void TExistingDatabaseForm::Btn_OKClick() {
    if (!serverChosen() && !QFileInfo(filePath()).isFile()) {
        m_dialogs.error(this, QStringLiteral("Файл \"%1\" не найден.").arg(filePath()),
                        windowTitle());
        return;
    }
    accept();
}
