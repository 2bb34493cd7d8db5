/*
 * Builds the existing-database dialog from the shared location fields, with a note placed between
 * the file row and the server choice. The file choice is checked by default. Every radio toggle
 * and watched edit change reruns updateEnabled, which enables the chosen kind's controls. It lets
 * OK be pressed only when the required text is there. OK then checks that a chosen file exists
 * before accepting; callers read serverChosen, filePath and server afterwards.
 */
#include "app/existing_database_form.h"

#include "widgets/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Names a widget without binding it to a location member; used for this form's own buttons.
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

    // The note is passed to add() as afterFile so that it appears under the file row it describes.
    auto* copyNote = new QLabel(
        QStringLiteral("Файл будет скопирован в папку программы; исходный файл не изменится."),
        this);
    copyNote->setWordWrap(true);
    // Labels end in a bare colon and the rows get no indent.
    m_fields = DatabaseLocationFields::add(layout, this,
                                           {QStringLiteral("Обзор ..."), QStringLiteral(":"), 0},
                                           {{RB_File, "RB_File"},
                                            {E_File, "E_File"},
                                            {Btn_Browse, "Btn_Browse"},
                                            {RB_Server, "RB_Server"},
                                            {E_Host, "E_Host"},
                                            {SE_Port, "SE_Port"},
                                            {E_Database, "E_Database"},
                                            {E_User, "E_User"}},
                                           copyNote);
    // Checked here because add() leaves both choices unchecked; the toggle fires before
    // updateEnabled is connected, so the constructor calls it at the end.
    RB_File->setChecked(true);
    E_File->setMinimumWidth(360);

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
    // The user edit and the port are not watched, because neither decides whether OK is enabled.
    for (QLineEdit* edit : {E_File, E_Host, E_Database})
        connect(edit, &QLineEdit::textChanged, this, &TExistingDatabaseForm::updateEnabled);
    updateEnabled();
}

bool TExistingDatabaseForm::serverChosen() const {
    return m_fields.serverChosen();
}

QString TExistingDatabaseForm::filePath() const {
    // Trimmed and cleaned but not made absolute: "a//b/../c.fdb " becomes "a/c.fdb".
    return QDir::cleanPath(E_File->text().trimmed());
}

ServerSettings TExistingDatabaseForm::server() const {
    return m_fields.server();
}

void TExistingDatabaseForm::updateEnabled() {
    const bool server = serverChosen();
    m_fields.enableChosen();
    // A server needs a host and a database path; the user may stay empty here.
    Btn_OK->setEnabled(server ? !E_Host->text().trimmed().isEmpty() &&
                                    !E_Database->text().trimmed().isEmpty()
                              : !E_File->text().trimmed().isEmpty());
}

void TExistingDatabaseForm::Btn_BrowseClick() {
    // Starts in the home folder each time rather than at the typed path, and also offers .gdb
    // files.
    QFileDialog chooser(this, QStringLiteral("Файл базы данных"), QDir::homePath(),
                        QStringLiteral("Базы данных Firebird (*.fdb *.FDB *.gdb *.GDB);;"
                                       "Все файлы (*)"));
    chooser.setObjectName(QStringLiteral("FileChooser"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (m_dialogs.exec(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // The path is shown with native separators; filePath() cleans them back to forward slashes.
    E_File->setText(QDir::toNativeSeparators(chooser.selectedFiles().constFirst()));
}

void TExistingDatabaseForm::Btn_OKClick() {
    // isFile rejects folders and missing paths alike; a server choice is accepted without
    // contacting the server.
    if (!serverChosen() && !QFileInfo(filePath()).isFile()) {
        m_dialogs.error(this, QStringLiteral("Файл \"%1\" не найден.").arg(filePath()),
                        windowTitle());
        return;
    }
    accept();
}
