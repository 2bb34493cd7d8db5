/*
 * Tests of the main window TMF running on a real test database in a temporary program folder, with
 * the clock fixed at 10 March 2025 09:00 and every message box and dialog answered by scripted
 * dialogs. Each fixture test builds the window through makeWindow, calls FormCreate before
 * anything else, acts on the window's widgets and lists, and usually ends with closeWithYes.
 * Results are read from the recorded messages, URLs, programs and end requests, and from Sroko.ini
 * read back through IniFile, which carries window state and the reminder date from one start to
 * the next. One test without the fixture checks SingleInstanceLock alone.
 */
#include "app/connect_form.h"
#include "app/single_instance.h"
#include "app/tmf.h"
#include "books/assignments_panel.h"
#include "books/organizations_panel.h"
#include "core/clock.h"
#include "core/db_settings.h"
#include "core/ini_file.h"
#include "data/tdm.h"
#include "fb/attachment.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"
#include "tracking/schedule_tab.h"
#include "widgets/data_grid.h"
#include "widgets/spin_edit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A program folder with its database, a fixed clock and scripted dialogs.
class MainWindowTest : public ::testing::Test {
protected:
    // The Base folder is made so that databasePath has a parent even in tests that never create
    // the database, and the fixed clock keeps the reminder and schedule period checks from
    // depending on the day they run.
    void SetUp() override {
        QDir(m_dir.path()).mkpath(QStringLiteral("Base"));
        m_clock.set(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    }
    // Not called from SetUp, so tests that need a missing database file simply leave it out.
    void createDatabase() { TestDatabase::createAt(databasePath(), true); }
    void reconnectToAnotherFile(bool oldSettings);
    QString databasePath() const { return m_dir.filePath(QStringLiteral("Base/Sroko.fdb")); }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Sroko.ini")); }
    // The last member counts requests to end the program at once; the reconnect and
    // lost-connection tests expect it at 1 and the others leave it at 0.
    AppContext context() {
        return AppContext{m_dir.path(), &m_dialogs, &m_clock, [this] { ++m_endedNow; }};
    }
    // Only services a test left empty are filled in: opening a URL is recorded in m_opened and
    // starting a program is recorded in m_started and reported as a success, so the test sees the
    // request instead of its effect.
    std::unique_ptr<TMF> makeWindow(TMFServices services = {}) {
        if (!services.openUrl)
            services.openUrl = [this](const QUrl& url) { m_opened << url; };
        if (!services.startProgram)
            services.startProgram = [this](const QString& program, const QString&) {
                m_started << program;
                return true;
            };
        return std::make_unique<TMF>(context(), services);
    }
    // Closes the window answering the close question with Yes.
    void closeWithYes(TMF& window) {
        // The answer is queued before close because close asks its question while it runs; queued
        // afterwards, the question would find no answer.
        m_dialogs.answer(MsgResult::Yes);
        window.close();
    }

    QTemporaryDir m_dir;
    FixedClock m_clock;
    ScriptedDialogs m_dialogs;
    QList<QUrl> m_opened;
    QStringList m_started;
    int m_endedNow = 0;
};

} // namespace

TEST_F(MainWindowTest, StartsAgainstARealDatabaseAndShowsItsLists) {
    createDatabase();
    auto window = makeWindow();
    QStringList steps;
    // Connected before FormCreate, since the steps are emitted during it.
    QObject::connect(window.get(), &TMF::startupStep, [&](const QString& s) { steps << s; });
    ASSERT_TRUE(window->FormCreate());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Инициализация памяти..."),
                                  QStringLiteral("Подключение к базе данных..."),
                                  QStringLiteral("Восстановление параметров интерфейса..."),
                                  QStringLiteral("Все модули успешно загружены")}));
    // No box at all: with a fresh database and no LastUpdate key no reminder is shown, as the
    // reminder test's first case also expects.
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Сроковед"));
    EXPECT_EQ(window->SB_Main[0]->text(), QStringLiteral("Пользователь :"));
    EXPECT_EQ(window->SB_Main[1]->text(), QStringLiteral("База данных: ") + databasePath());
    EXPECT_GE(window->organizations->qOrgan->rowCount(), 3);
    EXPECT_EQ(window->PC_Main->count(), 3);
    EXPECT_EQ(window->PC_Main->tabText(0), QStringLiteral("Организации и назначенные им отчёты"));
    EXPECT_EQ(window->PC_Main->tabText(1), QStringLiteral("Расписание сдачи"));
    EXPECT_EQ(window->PC_Main->tabText(2), QStringLiteral("Справка"));
    // The assignments follow the current organisation.
    fb::Dataset* orgs = window->organizations->qOrgan;
    fb::Dataset* reps = window->assignments->qBuhAccRep;
    for (int row = 0; row < orgs->rowCount(); ++row) {
        orgs->setCurrentRow(row);
        for (int r = 0; r < reps->rowCount(); ++r)
            EXPECT_EQ(reps->value(r, QStringLiteral("ORGANIZATION_ID")),
                      orgs->fieldValue(QStringLiteral("ID")));
    }
}

TEST_F(MainWindowTest, FailuresBeforeTheWindowIsShownEndTheProgram) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        TMFServices services;
        QStringList captions;
    };
    // The cases run in order and share this file: the first runs before anything is written, so
    // the file is still missing, and the second fills it with 64 KiB of junk, which later cases
    // find.
    QFile junk(databasePath());
    const QString connectCaption = QStringLiteral("Подключение к локальной БД без Firebird");
    std::vector<Case> cases;
    cases.push_back({"missing database file",
                     [] {},
                     {},
                     {QStringLiteral("Ошибка подключения"), connectCaption}});
    cases.push_back({"not a database",
                     [&] {
                         junk.open(QIODevice::WriteOnly);
                         junk.write(QByteArray(65536, 'z'));
                         junk.close();
                     },
                     {},
                     {QStringLiteral("Ошибка подключения"), connectCaption}});
    // A data module factory that throws; the expected result is a single box captioned with the
    // program's name and no connection boxes.
    TMFServices failing;
    failing.createDataModule = [](const AppContext&) -> std::unique_ptr<TDM> {
        throw std::runtime_error("no engine");
    };
    cases.push_back({"data module fails", [] {}, failing, {QStringLiteral("Сроковед")}});
    for (Case& c : cases) {
        // Cleared each time so the captions checked belong to this one start only.
        m_dialogs.clear();
        c.prepare();
        auto window = makeWindow(c.services);
        EXPECT_FALSE(window->FormCreate()) << c.name;
        QStringList captions;
        for (const MessageRequest& m : m_dialogs.messages())
            captions << m.caption;
        EXPECT_EQ(captions, c.captions) << c.name;
        EXPECT_FALSE(window->isVisible()) << c.name;
        // Two captions mark the two connection cases, and their last box names the path of the
        // database that could not be opened.
        if (captions.size() == 2) {
            EXPECT_EQ(
                m_dialogs.lastMessage().text,
                QStringLiteral(
                    "Программе не удается подключиться к базе данных по следующему пути - %1.")
                    .arg(databasePath()))
                << c.name;
        }
    }
}

TEST_F(MainWindowTest, UnreadableSettingsFileStillGivesAUsableWindow) {
    createDatabase();
    // The folder makes reading the settings fail while the database still opens, so the start-up
    // goes on after one box.
    QDir(m_dir.path()).mkpath(QStringLiteral("Sroko.ini")); // a folder where the file should be
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    ASSERT_EQ(m_dialogs.messages().size(), 1) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Ошибка чтения или восстановления параметров."));
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("ini-файл"));
    // With no settings read, the window takes 1008 by 824.
    EXPECT_EQ(window->size(), QSize(1008, 824));
    EXPECT_GE(window->organizations->qOrgan->rowCount(), 3);
}

TEST_F(MainWindowTest, CloseAsksFirstAndNoKeepsTheWindow) {
    createDatabase();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    window->show();
    // No is queued for the close question, so close returns false and the window stays shown.
    m_dialogs.answer(MsgResult::No);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    const MessageRequest question = m_dialogs.lastMessage();
    EXPECT_EQ(question.text, QStringLiteral("Вы действительно хотите завершить программу?"));
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.defaultButton, MsgResult::No);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    // A refused close writes nothing, so the settings file does not exist yet; only the accepted
    // close below creates it with MAIN_WINDOW.
    EXPECT_FALSE(QFile::exists(iniPath()));
    closeWithYes(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(IniFile(iniPath()).hasSection(QStringLiteral("MAIN_WINDOW")));
}

// The reminder's threshold traced through these cases: on 10.03.2025 a date of 09.02.2025 is 29
// days back and shows the box, while 10.02.2025 is 28 days back and does not. Missing, empty and
// unreadable dates show nothing and are left as they were.
TEST_F(MainWindowTest, UpdateReminderBoundaries) {
    createDatabase();
    struct Case {
        const char* lastUpdate; // nullptr: no key
        bool shown;
        MsgResult answer;
    } cases[] = {
        {nullptr, false, MsgResult::Ok},      {"", false, MsgResult::Ok},
        {"09.02.2025", false, MsgResult::Ok}, // 29 days before 10.03.2025 is 09.02
        {"10.02.2025", false, MsgResult::Ok}, // 28 days
        {"09.02.2025", true, MsgResult::No},  {"01.01.2020", true, MsgResult::Yes},
        {"not a date", false, MsgResult::Ok},
    };
    // The first "09.02.2025" row stands for a run on a day that makes it 28 days.
    int index = 0;
    for (const Case& c : cases) {
        // Each case starts with no settings file, so the date one case stores cannot reach the
        // next.
        QFile::remove(iniPath());
        m_dialogs.clear();
        m_opened.clear();
        // Only index 2 runs on 9 March: February 2025 has 28 days, so 09.02 to 09.03 is 28 days
        // and the box stays hidden, whereas index 4 on 10 March gives 29 days and shows it.
        m_clock.set(QDateTime(index == 2 ? QDate(2025, 3, 9) : QDate(2025, 3, 10), QTime(9, 0)));
        if (c.lastUpdate)
            IniFile(iniPath()).writeString(QStringLiteral("DB"), QStringLiteral("LastUpdate"),
                                           QString::fromUtf8(c.lastUpdate));
        // An answer is queued only where the box is expected; elsewhere any box would be counted
        // by the size check.
        if (c.shown)
            m_dialogs.answer(c.answer);
        auto window = makeWindow();
        ASSERT_TRUE(window->FormCreate());
        EXPECT_EQ(m_dialogs.messages().size(), c.shown ? 1 : 0) << index;
        const QString stored =
            IniFile(iniPath()).readString(QStringLiteral("DB"), QStringLiteral("LastUpdate"));
        if (c.shown) {
            EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Обновление \"Сроковед\""));
            EXPECT_EQ(m_dialogs.lastMessage().defaultButton, MsgResult::No);
            // Whatever the answer, a shown reminder stores today's date, and only Yes opens one
            // URL.
            EXPECT_EQ(stored, QStringLiteral("10.03.2025")) << index;
            EXPECT_EQ(m_opened.size(), c.answer == MsgResult::Yes ? 1 : 0) << index;
        } else {
            // When nothing is shown the key keeps its value; the nullptr case reads as an empty
            // text because no key was ever written.
            EXPECT_EQ(stored, c.lastUpdate ? QString::fromUtf8(c.lastUpdate) : QString()) << index;
        }
        ++index;
    }
}

TEST_F(MainWindowTest, WindowStateSurvivesARestartTogetherWithTheReminderDate) {
    createDatabase();
    // 01.01.2025 is 68 days before the clock's date, so the reminder comes up during FormCreate
    // and takes the No queued below.
    IniFile(iniPath()).writeString(QStringLiteral("DB"), QStringLiteral("LastUpdate"),
                                   QStringLiteral("01.01.2025"));
    {
        auto window = makeWindow();
        m_dialogs.answer(MsgResult::No); // the reminder
        ASSERT_TRUE(window->FormCreate());
        window->show();
        window->schedule->DBGrid_BuhHistory->setColumnVisible(QStringLiteral("USERS_SDAL_NAME"),
                                                              false);
        window->schedule->CB_BuhMonth_Begin->setCurrentIndex(3);
        window->schedule->CB_BuhMonth_End->setCurrentIndex(5);
        window->schedule->SE_BuhYear_Begin->setValue(2024);
        window->schedule->SE_BuhYear_End->setValue(2026);
        window->resize(1100, 850);
        closeWithYes(*window);
    }
    // The reminder stored today's date, so the second start is 0 days after it and shows no box at
    // all.
    EXPECT_EQ(IniFile(iniPath()).readString(QStringLiteral("DB"), QStringLiteral("LastUpdate")),
              QStringLiteral("10.03.2025"));
    m_dialogs.clear();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    window->show();
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(
        window->schedule->DBGrid_BuhHistory->isColumnVisible(QStringLiteral("USERS_SDAL_NAME")));
    // Only the column hidden in the first run stays hidden; the others keep showing.
    EXPECT_TRUE(window->schedule->DBGrid_BuhHistory->isColumnVisible(QStringLiteral("DT_ACTION")));
    EXPECT_EQ(window->schedule->CB_BuhMonth_Begin->currentIndex(), 3);
    EXPECT_EQ(window->schedule->CB_BuhMonth_End->currentIndex(), 5);
    EXPECT_EQ(window->schedule->SE_BuhYear_Begin->value(), 2024);
    EXPECT_EQ(window->schedule->SE_BuhYear_End->value(), 2026);
    EXPECT_EQ(window->size(), QSize(1100, 850));
    closeWithYes(*window);
}

TEST_F(MainWindowTest, AFirstRunStartsTheScheduleOnTheCurrentYearAndListsItWhenFirstOpened) {
    createDatabase();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    ScheduleTab* tab = window->schedule;
    // January of this year (2025 on the test's clock) to March of the next.
    EXPECT_EQ(tab->CB_BuhMonth_Begin->currentIndex(), 0);
    EXPECT_EQ(tab->SE_BuhYear_Begin->value(), 2025);
    EXPECT_EQ(tab->CB_BuhMonth_End->currentIndex(), 2);
    EXPECT_EQ(tab->SE_BuhYear_End->value(), 2026);
    {
        fb::Transaction tr(window->dataModule()->SHCDataBase);
        // Three history rows for one organisation; with the period January 2025 to March 2026, the
        // list is expected to hold two of them, the two whose DT_ACTION falls inside it, and not
        // the one of 2026-04-27.
        for (const char* sql :
             {"INSERT INTO ORGANIZATION (ID, NAME) VALUES (900, 'Первый клиент')",
              "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, DAY_WARNING, DEL) VALUES "
              "(900, 'Отчёт первого часа', 25, 1, 5, 0)",
              "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
              "DT_ACTION) VALUES (900, 900, 1, '2025-03-31', '2025-04-25')",
              "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
              "DT_ACTION) VALUES (900, 900, 1, '2025-12-31', '2026-03-30')",
              "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
              "DT_ACTION) VALUES (900, 900, 1, '2026-03-31', '2026-04-27')"})
            fb::Statement(tr, QString::fromUtf8(sql)).execute();
        tr.commit();
    }
    window->resize(1008, 824);
    window->show();
    QApplication::processEvents();
    // processEvents lets the show and tab change events run before the list's state is checked.
    EXPECT_FALSE(tab->qBuhAccShed->isOpen()) << "the list waits until its tab is opened";
    window->PC_Main->setCurrentWidget(window->TS_BuhShedule);
    QApplication::processEvents();
    ASSERT_TRUE(tab->qBuhAccShed->isOpen());
    EXPECT_EQ(tab->qBuhAccShed->rowCount(), 2);
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    // Only the first view of the run lists it by itself.
    tab->CB_BuhMonth_End->setCurrentIndex(1);
    window->PC_Main->setCurrentIndex(0);
    window->PC_Main->setCurrentWidget(window->TS_BuhShedule);
    QApplication::processEvents();
    EXPECT_FALSE(tab->qBuhAccShed->isOpen());
    closeWithYes(*window);

    // The period is stored now: the next run restores it and waits for the command.
    m_dialogs.clear();
    auto second = makeWindow();
    ASSERT_TRUE(second->FormCreate());
    second->show();
    second->PC_Main->setCurrentWidget(second->TS_BuhShedule);
    QApplication::processEvents();
    // The second run restores index 1 stored at the close, and its list stays closed even with the
    // tab opened.
    EXPECT_EQ(second->schedule->CB_BuhMonth_End->currentIndex(), 1);
    EXPECT_EQ(second->schedule->SE_BuhYear_End->value(), 2026);
    EXPECT_FALSE(second->schedule->qBuhAccShed->isOpen());
    closeWithYes(*second);
}

// The reconnect command: our own dialog, the chosen database opened before anything is written,
// then the settings and a new start of the program; cancel and failure change nothing.
TEST_F(MainWindowTest, ReconnectCancelledOrFailingChangesNothingAndTheProgramStays) {
    createDatabase();
    IniFile ini(iniPath());
    ini.writeString(QStringLiteral("DB"), QStringLiteral("LastUpdate"),
                    QStringLiteral("09.03.2025"));
    // The settings file's bytes before any reconnect attempt, compared at the end to prove nothing
    // was written.
    const QByteArray before = [&] {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    int restarts = 0;
    TMFServices services;
    // Counts restarts and reports success; the test expects it never to be called.
    services.restartProgram = [&] { return ++restarts > 0; };
    auto window = makeWindow(services);
    ASSERT_TRUE(window->FormCreate());

    // Cancel.
    m_dialogs.onExec(QStringLiteral("TConnectForm"),
                     [](QDialog&) { return int(QDialog::Rejected); });
    window->MM_NewDBClick();
    // Not a database, and a server that does not answer: the engine's words, the dialog stays.
    const QString junk = m_dir.filePath(QStringLiteral("junk.fdb"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(65536, 'z'));
    }
    QStringList failures;
    // Both attempts happen inside one run of the dialog: each failed OK leaves it open with result
    // 0 and a box, so the boxes are collected here, before the dialog returns Rejected.
    m_dialogs.onExec(QStringLiteral("TConnectForm"), [&](QDialog& dialog) {
        auto& form = static_cast<TConnectForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Подключение к другой базе данных"));
        // It offers the database the program uses.
        EXPECT_TRUE(form.RBtn_File->isChecked());
        EXPECT_EQ(form.Edit_File->text(), QDir::toNativeSeparators(databasePath()));
        form.Edit_File->setText(junk);
        form.Btn_OK->click();
        EXPECT_EQ(form.result(), 0);
        form.RBtn_Server->setChecked(true);
        form.Edit_Host->setText(QStringLiteral("127.0.0.1"));
        form.SE_Port->setValue(9); // nothing listens there
        form.Edit_Database->setText(QStringLiteral("/srv/sroko/sroko.fdb"));
        form.Edit_User->setText(QStringLiteral("ANNA"));
        form.Edit_Password->setText(QStringLiteral("secret"));
        form.Btn_OK->click();
        EXPECT_EQ(form.result(), 0);
        for (const MessageRequest& box : m_dialogs.messages())
            failures << box.text;
        return int(QDialog::Rejected);
    });
    window->MM_NewDBClick();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(
        failures[0].startsWith(QStringLiteral("Не удалось подключиться к базе данных ") + junk))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[1].startsWith(QStringLiteral("Не удалось подключиться к базе данных "
                                                      "127.0.0.1/9:/srv/sroko/sroko.fdb")))
        << failures[1].toStdString();
    for (const MessageRequest& box : m_dialogs.messages()) {
        EXPECT_EQ(box.icon, MsgIcon::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Подключение к другой базе данных"));
    }
    QFile after(iniPath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Byte for byte as before: neither the cancel nor the two failures touched the settings.
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(m_endedNow, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Сроковед"));
    EXPECT_TRUE(window->organizations->qOrgan->isOpen());
    closeWithYes(*window);
}

// Reconnecting to another file, in a folder made as ./run.sh makes it (no settings file) or in
// one whose settings still name a file of an old version and hold server hints.
void MainWindowTest::reconnectToAnotherFile(bool oldSettings) {
    createDatabase();
    const QString other = m_dir.filePath(QStringLiteral("Другая база.fdb"));
    // A second database file; the window is expected to switch to it.
    TestDatabase::createAt(other, false);
    IniFile ini(iniPath());
    if (oldSettings) {
        ini.writeString(QStringLiteral("DB"), QStringLiteral("DBFile"),
                        QStringLiteral("D:\\base.fdb"));
        ini.writeString(QStringLiteral("Server"), QStringLiteral("Host"), QString());
        ini.writeString(QStringLiteral("Server"), QStringLiteral("User"), QStringLiteral("ANNA"));
    } else {
        // The run.sh-style folder starts with no settings file at all.
        ASSERT_FALSE(QFileInfo::exists(iniPath()));
    }
    bool released = false;
    int restarts = 0;
    TMFServices services;
    services.releaseInstanceLock = [&] { released = true; };
    // Checks the order the reconnect keeps: the lock is released and the new LocalDatabase written
    // before the restart is asked for.
    services.restartProgram = [&] {
        // The new start finds the settings written and the lock free.
        EXPECT_TRUE(released);
        EXPECT_EQ(
            IniFile(iniPath()).readString(QStringLiteral("DB"), QStringLiteral("LocalDatabase")),
            other);
        return ++restarts > 0;
    };
    auto window = makeWindow(services);
    ASSERT_TRUE(window->FormCreate());
    // The file dialog, opened by the connect form's choose-file button, picks the other database;
    // the connect form handler then presses OK and returns the form's own result.
    m_dialogs.onExec(QStringLiteral("OpenDialog_Database"), [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(other);
        return int(QDialog::Accepted);
    });
    m_dialogs.onExec(QStringLiteral("TConnectForm"), [](QDialog& dialog) {
        auto& form = static_cast<TConnectForm&>(dialog);
        form.Btn_ChooseFile->click();
        form.Btn_OK->click();
        return form.result();
    });
    window->MM_NewDBClick();
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(m_endedNow, 1);
    // The DBFile key is cleared in both variants, so a stale path from the old settings cannot
    // override LocalDatabase.
    EXPECT_EQ(ini.readString(QStringLiteral("DB"), QStringLiteral("DBFile"), QStringLiteral("x")),
              QString());
    EXPECT_EQ(ini.readString(QStringLiteral("DB"), QStringLiteral("LocalDatabase")), other);
    // The server section keeps its hints; its empty host means the local file.
    if (oldSettings) {
        EXPECT_EQ(ini.readString(QStringLiteral("Server"), QStringLiteral("User")),
                  QStringLiteral("ANNA"));
    }
    // Ending at once: no close question, no window state.
    const int shown = static_cast<int>(m_dialogs.messages().size());
    window->close();
    EXPECT_EQ(m_dialogs.messages().size(), shown);
    // No window state is saved on this close.
    EXPECT_FALSE(ini.hasSection(QStringLiteral("MAIN_WINDOW")));
    // The first window is destroyed before the next start is made.
    window.reset();

    // The next start opens the chosen file and names it.
    m_dialogs.clear();
    auto next = makeWindow();
    ASSERT_TRUE(next->FormCreate());
    EXPECT_EQ(next->dataModule()->databasePath(), other);
    EXPECT_EQ(next->SB_Main[1]->text(), QStringLiteral("База данных: ") + other);
    EXPECT_EQ(next->dataModule()->SHCDataBase.path(), other);
    closeWithYes(*next);
}

TEST_F(MainWindowTest, ReconnectToAnotherFileWritesTheSettingsAndStartsTheProgramAgainOnIt) {
    reconnectToAnotherFile(false);
}

TEST_F(MainWindowTest, ReconnectClearsTheFileAnOldVersionNamedAndKeepsTheServerHints) {
    reconnectToAnotherFile(true);
}

TEST_F(MainWindowTest, HiddenShortcutsWork) {
    createDatabase();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    window->show();
    // The window is made active and waited for, so the key clicks below reach its shortcuts.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The connection dialog opens; the user leaves it.
    m_dialogs.onExec(QStringLiteral("TConnectForm"),
                     [](QDialog&) { return int(QDialog::Rejected); });
    // Ctrl+N opens the connection dialog, recorded by its object name.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m_dialogs.execs(), QStringList{QStringLiteral("TConnectForm")});
    m_dialogs.clear();
    // F1 asks for the help; its missing page comes back as a single box naming Main.htm.
    QTest::keyClick(window.get(), Qt::Key_F1);
    // The help pages are not in this test's program folder: the viewer says which file it missed.
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_TRUE(m_dialogs.lastMessage().text.contains(QStringLiteral("Main.htm")));
    closeWithYes(*window);
}

TEST(SingleInstance, ASecondStartIsRefusedUntilTheLockIsReleased) {
    // The process id in the title keeps runs of this test in other processes from sharing the
    // lock.
    const QString title =
        QStringLiteral("Сроковед-тест-%1").arg(QCoreApplication::applicationPid());
    SingleInstanceLock first;
    ASSERT_TRUE(first.tryAcquire(title));
    SingleInstanceLock second;
    EXPECT_FALSE(second.tryAcquire(title));
    // A title that differs only by a trailing space is a separate lock, so the match is on the
    // whole exact text.
    EXPECT_TRUE(second.tryAcquire(title + QLatin1Char(' '))) << "a changed title is another lock";
    first.release();
    SingleInstanceLock third;
    EXPECT_TRUE(third.tryAcquire(title));
}

// Each tab lays out its main list or text on the screen. Pictures of the main window for a
// person to look at are saved when SROKO_SCREENSHOT_DIR is set.
TEST_F(MainWindowTest, EachTabLaysOutItsContent) {
    createDatabase();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    window->resize(1008, 824);
    window->show();
    const QString folder = qEnvironmentVariable("SROKO_SCREENSHOT_DIR");
    const QList<QWidget*> content{
        window->organizations->DBGrid_Organs, window->schedule->DBGrid_BuhHistory,
        window->TS_Help->findChild<QWidget*>(QStringLiteral("Label_Help_1"))};
    // One content widget per tab, in tab order, so the loop can index both lists together.
    ASSERT_EQ(content.size(), window->PC_Main->count());
    for (int tab = 0; tab < window->PC_Main->count(); ++tab) {
        SCOPED_TRACE(tab);
        window->PC_Main->setCurrentIndex(tab);
        QApplication::processEvents();
        ASSERT_NE(content[tab], nullptr);
        EXPECT_TRUE(content[tab]->isVisible());
        EXPECT_GT(content[tab]->width(), 300);
        EXPECT_GT(content[tab]->height(), 10);
        const QImage picture = content[tab]->grab().toImage();
        // Every fourth pixel in each direction is sampled; more than two distinct colours means
        // something was drawn beyond a background and a border.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 2) << "a blank area";
        // Pictures are saved only when SROKO_SCREENSHOT_DIR is set, and a failed save is not
        // checked.
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(QStringLiteral("main_tab%1.png").arg(tab)));
    }
    closeWithYes(*window);
}

// Stored pane sizes of a tab are applied once that tab is laid out on the screen, and a tab
// that was never shown keeps what was stored.
TEST_F(MainWindowTest, PaneSizesWaitForTheirTabAndSurviveARunThatNeverShowsIt) {
    createDatabase();
    {
        IniFile ini(iniPath());
        ini.writeInteger(QStringLiteral("MAIN_WINDOW"),
                         QStringLiteral("Prop.Panel_ReportBottom.Height"), 210);
        ini.writeInteger(QStringLiteral("MAIN_WINDOW"), QStringLiteral("Prop.Panel_Podrobno.Width"),
                         330);
        ini.writeInteger(QStringLiteral("MAIN_WINDOW"),
                         QStringLiteral("Prop.Panel_Organizations.Height"), 300);
    }
    // Reads a stored pane size with -1 standing for a missing key.
    const auto stored = [&](const char* key) {
        return IniFile(iniPath()).readInteger(QStringLiteral("MAIN_WINDOW"),
                                              QStringLiteral("Prop.") + QLatin1String(key), -1);
    };
    {
        auto window = makeWindow();
        ASSERT_TRUE(window->FormCreate());
        window->show();
        QApplication::processEvents();
        // The organisations tab is the one shown at start, so its stored 300 is applied at once.
        EXPECT_EQ(window->orgSplitter->sizes().at(0), 300);
        closeWithYes(*window);
    }
    // The schedule tab was never laid out in this run, so its two sizes are written back unchanged
    // rather than replaced by unlaid-out values.
    EXPECT_EQ(stored("Panel_ReportBottom.Height"), 210) << "never laid out, kept";
    EXPECT_EQ(stored("Panel_Podrobno.Width"), 330);
    EXPECT_EQ(stored("Panel_Organizations.Height"), 300);

    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    // A larger window leaves room for both stored sizes, 210 and 330, to be applied exactly.
    window->resize(1400, 900);
    window->show();
    window->PC_Main->setCurrentWidget(window->TS_BuhShedule);
    QApplication::processEvents();
    EXPECT_EQ(window->schedule->bottomSplitter->sizes().at(1), 210);
    EXPECT_EQ(window->schedule->detailSplitter->sizes().at(0), 330);
    // Changed after the tab was laid out, so the close stores the new 150.
    window->schedule->bottomSplitter->setSizes({400, 150});
    closeWithYes(*window);
    EXPECT_EQ(stored("Panel_ReportBottom.Height"), 150);
}

// A lost connection closes every window's lists, lets go of the connection and ends the
// program; the close sequence writes nothing afterwards.
TEST_F(MainWindowTest, ALostConnectionClosesEverythingAndSavesNoState) {
    createDatabase();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    window->show();
    // Taken after FormCreate; if no settings file exists the snapshot is empty, and the file must
    // still be absent at the end.
    const QByteArray settingsBefore = [&] {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // A second attachment deletes every other attachment from MON$ATTACHMENTS, which drops the
        // window's connection while the window still thinks it is open.
        fb::Attachment killer;
        killer.attach(databasePath(),
                      {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=x")});
        fb::Transaction tr(killer);
        killer.executeImmediate(
            tr, QStringLiteral(
                    "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        tr.commit();
    }
    // The first read after the drop must throw a connection-lost fb::Error; the checks after the
    // catch expect that by then the window has asked for an immediate end once, shown one box,
    // closed both lists and dropped its connection.
    try {
        window->organizations->qOrgan->refresh();
        ADD_FAILURE() << "read a list over a dropped connection";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.displayText().toStdString();
    }
    EXPECT_EQ(m_endedNow, 1);
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Программа будет закрыта, так как потеряна связь с базой данных."));
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Ошибка InterBase"));
    EXPECT_FALSE(window->organizations->qOrgan->isOpen());
    EXPECT_FALSE(window->assignments->qBuhAccRep->isOpen());
    EXPECT_FALSE(window->dataModule()->SHCDataBase.isConnected());
    // Closing afterwards must neither ask nor save, so the file compares equal to the snapshot.
    window->close();
    QFile after(iniPath());
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), settingsBefore) << "nothing written after the loss";
}

// At a system shutdown the window closes without its question and keeps its state.
TEST_F(MainWindowTest, AShutdownClosesWithoutTheQuestionAndSavesTheState) {
    createDatabase();
    auto window = makeWindow();
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->resize(1111, 777);
    // Closes without a queued answer, so any question would show up in the message list checked
    // next.
    window->closeForShutdown();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(
        IniFile(iniPath()).readInteger(QStringLiteral("MAIN_WINDOW"), QStringLiteral("Width"), -1),
        1111);
    EXPECT_FALSE(window->dataModule()->SHCDataBase.isConnected());
    EXPECT_FALSE(window->organizations->qOrgan->isOpen());
}

// A fault of the program while the lists open is shown and ends the start-up cleanly.
TEST_F(MainWindowTest, AFaultWhileTheListsOpenIsShownAndEndsTheStartUp) {
    createDatabase();
    auto window = makeWindow();
    // The throwing handler is connected only once the last start-up step is announced, so the
    // fault comes when the organisations list scrolls after that point, while the lists are
    // opening.
    QObject::connect(window.get(), &TMF::startupStep, [&](const QString& step) {
        if (step != QStringLiteral("Все модули успешно загружены"))
            return;
        QObject::connect(window->organizations->qOrgan, &fb::Dataset::afterScroll,
                         [] { throw std::runtime_error("сбой программы"); });
    });
    // The exception is caught inside FormCreate: it returns false, shows the exception's text in
    // one box captioned Ошибка and leaves the database disconnected.
    EXPECT_FALSE(window->FormCreate());
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text, QStringLiteral("сбой программы"));
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Ошибка"));
    EXPECT_FALSE(window->dataModule()->SHCDataBase.isConnected());
}
