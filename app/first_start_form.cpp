/*
 * Runs before the installed program's main window. prepareInstalledProgram makes the user folders
 * and shows the first-start dialog when there is neither a database file nor a server setting. The
 * dialog's buttons create a database through database_setup, copy an existing one, or save server
 * settings. The dialog is accepted only once one of these has left something the program can open;
 * failures are shown and the dialog stays open.
 */
#include "app/first_start_form.h"

#include "app/database_setup.h"
#include "app/existing_database_form.h"
#include "core/ini_file.h"
#include "core/server_settings.h"
#include "widgets/busy_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/program_art.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Сроковед");

QPushButton* choice(QWidget* owner, const char* name, const QString& text) {
    auto* button = new QPushButton(text, owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(32);
    return button;
}

bool serverIsSet(const QString& settingsFile) {
    try {
        return readServerSettings(IniFile(settingsFile)).isSet();
    } catch (const IniError&) {
        // An unreadable settings file is reported by the start-up that reads it next.
        return false;
    }
}

} // namespace

TFirstStartForm::TFirstStartForm(ProgramPaths paths, Dialogs& dialogs, const Clock& clock,
                                 QWidget* parent)
    : QDialog(parent), m_paths(std::move(paths)), m_dialogs(dialogs), m_clock(clock),
      m_busy(std::make_unique<BusyIndicator>()) {
    setObjectName(QStringLiteral("TFirstStartForm"));
    setWindowTitle(kCaption);
    setWindowIcon(programIcon());
    auto* layout = new QVBoxLayout(this);
    auto* title =
        new QLabel(QStringLiteral("<b>Добро пожаловать в программу «Сроковед»</b>"), this);
    layout->addWidget(title);
    auto* text = new QLabel(
        QStringLiteral("У программы ещё нет базы данных. Новая база будет храниться в файле\n%1")
            .arg(QDir::toNativeSeparators(m_paths.databaseFile)),
        this);
    text->setObjectName(QStringLiteral("L_Text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    layout->addSpacing(8);
    Btn_CreateEmpty = choice(this, "Btn_CreateEmpty", QStringLiteral("Создать пустую базу данных"));
    Btn_CreateDemo = choice(this, "Btn_CreateDemo",
                            QStringLiteral("Создать базу данных с демонстрационными данными"));
    Btn_ChooseExisting =
        choice(this, "Btn_ChooseExisting",
               QStringLiteral("Открыть существующую базу данных (файл или сервер) ..."));
    Btn_Exit = choice(this, "Btn_Exit", QStringLiteral("Выход из программы"));
    // Exit is added separately, after a gap, so it stands below the three choices.
    for (QPushButton* button : {Btn_CreateEmpty, Btn_CreateDemo, Btn_ChooseExisting})
        layout->addWidget(button);
    layout->addSpacing(8);
    layout->addWidget(Btn_Exit);
    // The demo data brings the real kinds of report and this year's holidays: the usual start.
    Btn_CreateDemo->setDefault(true);
    Btn_CreateDemo->setFocus();
    setMinimumWidth(520);

    // Each lambda fixes withDemo for its button; both buttons share create().
    connect(Btn_CreateEmpty, &QPushButton::clicked, this, [this] { create(false); });
    connect(Btn_CreateDemo, &QPushButton::clicked, this, [this] { create(true); });
    connect(Btn_ChooseExisting, &QPushButton::clicked, this, &TFirstStartForm::chooseExisting);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFirstStartForm::~TFirstStartForm() = default;

void TFirstStartForm::create(bool withDemo) {
    QString failure;
    {
        // The scope ends before any error dialog, so the busy window is gone by the time the
        // message shows.
        BusyScope busy(*m_busy, this, QStringLiteral("Создание базы данных..."));
        try {
            // The busy window is painted between the statements; the form itself is disabled.
            database_setup::createDatabase(
                m_paths.databaseFile, withDemo, m_clock, [](const QString&) {
                    // User input is excluded so that clicks cannot start a second creation while
                    // this one runs; painting and other events are still processed.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
        } catch (const database_setup::SetupError& e) {
            // Only SetupError is caught, because createDatabase turns its own failures into it.
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        m_dialogs.error(this, failure, kCaption);
        // A demo database whose schedule failed is still a database: the program can open it.
        if (!QFileInfo::exists(m_paths.databaseFile))
            return;
    }
    accept();
}

void TFirstStartForm::chooseExisting() {
    TExistingDatabaseForm form(m_dialogs, this);
    if (m_dialogs.exec(form) != QDialog::Accepted)
        return;
    // A server choice only writes the settings file; no connection is tried here.
    if (form.serverChosen()) {
        try {
            IniFile settings(m_paths.settingsFile);
            writeServerSettings(settings, form.server());
        } catch (const IniError& e) {
            m_dialogs.error(this, e.message(), kCaption);
            return;
        }
        accept();
        return;
    }
    // The wait cursor covers the copy and its check attach, and it is restored on both paths
    // before any dialog shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        database_setup::copyExistingDatabase(form.filePath(), m_paths.databaseFile);
    } catch (const database_setup::SetupError& e) {
        QApplication::restoreOverrideCursor();
        m_dialogs.error(this, e.message(), kCaption);
        return;
    }
    QApplication::restoreOverrideCursor();
    accept();
}

bool prepareInstalledProgram(const ProgramPaths& paths, Dialogs& dialogs, const Clock& clock) {
    // A program that is not installed skips all of this and starts as it is.
    if (!paths.installed())
        return true;
    try {
        prepareUserFolders(paths);
    } catch (const PathsError& e) {
        dialogs.error(nullptr, e.message(), kCaption);
        return false;
    }
    // The form appears only when neither a database file nor a server setting exists, so it never
    // offers to replace either one.
    if (QFileInfo::exists(paths.databaseFile) || serverIsSet(paths.settingsFile))
        return true;
    TFirstStartForm form(paths, dialogs, clock);
    // Exit or closing the window rejects the dialog, which makes this return false.
    return dialogs.exec(form) == QDialog::Accepted;
}
