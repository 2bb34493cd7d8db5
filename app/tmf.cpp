/*
 * Builds and drives the main window. The constructor fills unset services with defaults and lays
 * out the frame and menus. FormCreate then makes the data module, logs in, connects, adds the
 * database panels, builds the books environment, restores the window state and opens the lists.
 * The panels, engine and books environment all sit on the data module's connection, so they are
 * made after it connects and dropped before it. Three flags steer the end: m_startingUp while
 * FormCreate runs, m_endingNow once an immediate end began, and m_systemShutdown for a close
 * without the question.
 */
#include "app/tmf.h"

#include "app/about_form.h"
#include "app/intro_form.h"
#include "app/login_reminder_action.h"
#include "app/version_info.h"
#include "books/assignments_panel.h"
#include "books/books_environment.h"
#include "books/buh_account_form.h"
#include "books/buh_holidays_form.h"
#include "books/organizations_panel.h"
#include "books/report_catalogue_import.h"
#include "core/clock.h"
#include "core/db_settings.h"
#include "core/ini_file.h"
#include "data/tdm.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "schedule/holiday_map.h"
#include "schedule/schedule_engine.h"
#include "tracking/buh_org_operations_form.h"
#include "tracking/schedule_tab.h"
#include "widgets/busy_indicator.h"
#include "widgets/data_grid.h"
#include "widgets/dialogs.h"
#include "widgets/help_viewer.h"
#include "widgets/program_art.h"
#include "widgets/spin_edit.h"
#include "widgets/window_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Falls back to one shared system clock when the context holds none, so callers always get a
// reference. The static lives for the whole program, so that reference stays valid.
const Clock& clockOf(const AppContext& context) {
    static const SystemClock systemClock;
    return context.clock ? *context.clock : systemClock;
}

// Shown when opening a list at start-up raises a database error; the start-up then goes on without
// that list.
QString openTableError() {
    return QStringLiteral("Ошибка открытия таблицы \"Организации\" в базе данных.");
}

} // namespace

// Each service left empty gets a default here, so later code calls them without checking; tests
// keep whatever they set. Only the frame without data is built: the data module is made in
// FormCreate.
TMF::TMF(AppContext context, TMFServices services, QWidget* parent)
    : QMainWindow(parent), m_context(std::move(context)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("TMF"));
    setWindowTitle(QStringLiteral("Сроковед"));
    setWindowIcon(programIcon());
    if (!m_services.createDataModule)
        m_services.createDataModule = [](const AppContext& c) {
            return std::make_unique<TDM>(
                DataModuleContext{c.programFolder, c.clock, c.resolvedPaths()});
        };
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!m_services.startProgram)
        m_services.startProgram = [](const QString& program, const QString& folder) {
            // A missing or non-executable file gives false without any attempt; startDetached also
            // gives false when the start fails.
            return QFileInfo(program).isExecutable() &&
                   QProcess::startDetached(program, {}, folder);
        };
    if (!m_services.restartProgram)
        m_services.restartProgram = [folder = m_context.programFolder] {
            return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, folder);
        };
    m_busy = std::make_unique<BusyIndicator>();
    resize(1008, 824);
    setMinimumSize(690, 630);
    // Centred on the screen until a stored position says otherwise.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildFrame();
    buildMenus();
}

TMF::~TMF() {
    // The panels hold datasets on the data module's connection: they go first.
    delete PC_Main;
    PC_Main = nullptr;
    // m_books holds a reference to the engine, so it is reset first; both refer to the data
    // module's attachment, so the data module goes last.
    m_books.reset();
    m_engine.reset();
    m_dm.reset();
}

void TMF::closeAllDatasets() {
    // Every window's lists, the modal ones included: nothing may go on reading or writing.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const auto datasets = window->findChildren<fb::Dataset*>();
        for (fb::Dataset* dataset : datasets)
            dataset->close();
    }
    // The engine holds statements on the connection, so it goes before the connection closes.
    if (m_engine)
        m_engine.reset();
    if (m_dm)
        m_dm->CloseConnection();
}

void TMF::onConnectionLost() {
    // Runs at most once: the flag is set before the box, so a second report arriving while the box
    // waits neither shows another box nor ends twice.
    if (m_endingNow)
        return;
    m_endingNow = true;
    m_context.dialogs->error(
        this, QStringLiteral("Программа будет закрыта, так как потеряна связь с базой данных."),
        QStringLiteral("Ошибка InterBase"));
    // If the context has no endProgramNow, endAtOnce returns with m_endingNow set, and closeEvent
    // then accepts any later close without the question.
    closeAllDatasets();
    endAtOnce();
}

void TMF::closeForShutdown() {
    if (m_startingUp || m_endingNow) {
        // This runs in the event loop of a box the start-up (or the end after a lost
        // connection) waits on, and the code behind the box would go on when it closed: the
        // program ends here. This run has no layout of its own yet worth keeping.
        closeAllDatasets();
        endAtOnce();
        return;
    }
    // As at a system shutdown: no question, the window state saved, everything closed.
    m_systemShutdown = true;
    close();
}

BusyIndicator& TMF::busy() {
    return *m_busy;
}

HolidayMap& TMF::holidayMap() {
    // Made on first use when absent, for instance after FormClose reset it; FormCreate replaces it
    // with a fresh one at its end.
    if (!m_holidayMap)
        m_holidayMap = std::make_unique<HolidayMap>();
    return *m_holidayMap;
}

void TMF::buildFrame() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_Info = new QWidget(central);
    Panel_Info->setObjectName(QStringLiteral("Panel_Info"));
    Panel_Info->setFixedHeight(40);
    Panel_Info->setAutoFillBackground(true);
    QPalette infoPalette = Panel_Info->palette();
    infoPalette.setColor(QPalette::Window, QColor(104, 140, 248));
    Panel_Info->setPalette(infoPalette);
    auto* infoLayout = new QHBoxLayout(Panel_Info);
    infoLayout->setContentsMargins(8, 2, 8, 2);
    auto* picture = new QLabel(Panel_Info);
    picture->setPixmap(programIconPixmap(32));
    infoLayout->addWidget(picture);
    auto* infoText = new QLabel(
        QStringLiteral("Расписание бухгалтерских отчётностей для одной или нескольких организаций"),
        Panel_Info);
    QFont bold = infoText->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    infoText->setFont(bold);
    QPalette white = infoText->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    infoText->setPalette(white);
    infoLayout->addWidget(infoText, 1);
    layout->addWidget(Panel_Info);

    // The two data tabs get only an empty layout here; buildDataPanels fills them once the
    // connection is open.
    PC_Main = new QTabWidget(central);
    PC_Main->setObjectName(QStringLiteral("PC_Main"));
    TS_BuhReports = new QWidget;
    TS_BuhReports->setObjectName(QStringLiteral("TS_BuhReports"));
    new QVBoxLayout(TS_BuhReports);
    TS_BuhReports->layout()->setContentsMargins(2, 2, 2, 2);
    TS_BuhShedule = new QWidget;
    TS_BuhShedule->setObjectName(QStringLiteral("TS_BuhShedule"));
    new QVBoxLayout(TS_BuhShedule);
    TS_BuhShedule->layout()->setContentsMargins(2, 2, 2, 2);
    TS_Help = buildHelpTab();
    PC_Main->addTab(TS_BuhReports, style()->standardIcon(QStyle::SP_DirHomeIcon),
                    QStringLiteral("Организации и назначенные им отчёты"));
    PC_Main->addTab(TS_BuhShedule, style()->standardIcon(QStyle::SP_FileDialogContentsView),
                    QStringLiteral("Расписание сдачи"));
    PC_Main->addTab(TS_Help, style()->standardIcon(QStyle::SP_MessageBoxQuestion),
                    QStringLiteral("Справка"));
    // The same two calls run in showEvent, so the pending work is done whether the window first
    // appears or a tab is switched.
    connect(PC_Main, &QTabWidget::currentChanged, this, [this] {
        schedulePendingPanes();
        listScheduleOnFirstView();
    });
    layout->addWidget(PC_Main, 1);
    setCentralWidget(central);

    // Panel 1 receives the data module's status text (set in FormCreate); the third starts empty.
    const int widths[3] = {300, 500, 50};
    const QString texts[3] = {QStringLiteral("Пользователь :"), QStringLiteral("База данных :"),
                              QString()};
    for (int i = 0; i < 3; ++i) {
        SB_Main[i] = new QLabel(texts[i], this);
        SB_Main[i]->setFixedWidth(widths[i]);
        SB_Main[i]->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(SB_Main[i]);
    }
    // The note takes the room the panels leave; a narrow window cuts it, its hint holds it whole.
    SB_Changes = new QLabel(this);
    SB_Changes->setObjectName(QStringLiteral("SB_Changes"));
    SB_Changes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(SB_Changes, 1);
    statusBar()->setObjectName(QStringLiteral("SB_Main"));
}

QWidget* TMF::buildHelpTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TS_Help"));
    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(14);
    const QStringList texts{
        QStringLiteral("1.) Заполни два справочника - виды отчётностей и календарь праздников на "
                       "текущий год"),
        QStringLiteral("2.) Внеси необходимое количество организаций в главном окне программы"),
        QStringLiteral("3.) Каждой организации присвой те отчётности, которые по ней необходимо "
                       "будет сдать.\nВключи отчётности.\nПри включении отчётностей, программа "
                       "автоматически создаст в базе данных годовое расписание сдачи отчётов для "
                       "этой организации."),
        QStringLiteral(
            "4.) Используй два места программы, чтобы посмотреть расписание сдачи и "
            "пометить сданное :\n4.1.) Закладка \"Бухгалтерская отчётность\" - закладка "
            "\"Список отчётностей\" - меню \"Список отчётов для организации...\"\n\n4.2.) "
            "Закладка \"Расписание сдачи\""),
        QStringLiteral("После 31 декабря текущего года, для создания нового годового расписания "
                       ":\n- создай новый список праздничных дней для наступившего года;\n- нажми "
                       "кнопку \"Создать расписание для всех бухгалтерских отчётностей\" в окне "
                       "справочника \"Бухгалтерская отчётность\".")};
    // One icon per text, so this array must have at least as many entries as texts; there are five
    // of each.
    const QStyle::StandardPixmap icons[5] = {
        QStyle::SP_FileDialogInfoView, QStyle::SP_DirIcon, QStyle::SP_DialogApplyButton,
        QStyle::SP_FileDialogContentsView, QStyle::SP_MessageBoxInformation};
    int row = 0;
    for (int i = 0; i < texts.size(); ++i) {
        // A sunken rule, in a row of its own across both columns, sets the last text apart from
        // the numbered steps.
        if (i == texts.size() - 1) {
            auto* line = new QFrame(tab);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, row++, 0, 1, 2);
        }
        auto* icon = new QLabel(tab);
        icon->setPixmap(style()->standardIcon(icons[i]).pixmap(16, 16));
        icon->setAlignment(Qt::AlignTop);
        auto* text = new QLabel(texts[i], tab);
        // The names run from Label_Help_1 to Label_Help_5.
        text->setObjectName(QStringLiteral("Label_Help_%1").arg(i + 1));
        text->setWordWrap(true);
        grid->addWidget(icon, row, 0);
        grid->addWidget(text, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    // The stretch on the row after the last keeps every item at the top.
    grid->setRowStretch(row, 1);
    return tab;
}

void TMF::buildMenus() {
    menuMain = menuBar()->addMenu(QStringLiteral("Главное"));
    MM_NewDB = new QAction(QStringLiteral("Подключиться к другой базе данных ..."), this);
    MM_NewDB->setObjectName(QStringLiteral("MM_NewDB"));
    MM_NewDB->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Not shown in the menu; its shortcut works because the window itself holds the action.
    addAction(MM_NewDB);
    connect(MM_NewDB, &QAction::triggered, this, &TMF::MM_NewDBClick);
    MM_DBService = menuMain->addAction(style()->standardIcon(QStyle::SP_DriveHDIcon),
                                       QStringLiteral("Сервис базы данных ..."));
    MM_DBService->setObjectName(QStringLiteral("MM_DBService"));
    // The service window is a layer of its own; the program's entry hands it in.
    MM_DBService->setEnabled(static_cast<bool>(m_services.openDatabaseService));
    connect(MM_DBService, &QAction::triggered, this, &TMF::MM_DBServiceClick);
    // The command written into the autostart entry is sroko-cli in the resolved program folder.
    MM_LoginReminder = addLoginReminderAction(
        menuMain, *m_context.dialogs, this,
        QDir(m_context.resolvedPaths().programFolder).filePath(QStringLiteral("sroko-cli")));
    menuMain->addSeparator();
    MM_Exit = menuMain->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                  QStringLiteral("Выход из программы"));
    MM_Exit->setObjectName(QStringLiteral("MM_Exit"));
    MM_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(MM_Exit, &QAction::triggered, this, &TMF::MM_ExitClick);

    menuBooks = menuBar()->addMenu(QStringLiteral("Справочники"));
    MM_HB_BuhReports = menuBooks->addAction(style()->standardIcon(QStyle::SP_FileDialogListView),
                                            QStringLiteral("Бухгалтерия - виды отчётности ..."));
    MM_HB_BuhReports->setObjectName(QStringLiteral("MM_HB_BuhReports"));
    MM_HB_BuhHolidays =
        menuBooks->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                             QStringLiteral("Бухгалтерия - праздничные дни ..."));
    MM_HB_BuhHolidays->setObjectName(QStringLiteral("MM_HB_BuhHolidays"));
    connect(MM_HB_BuhReports, &QAction::triggered, this, &TMF::MM_HB_BuhReportsClick);
    connect(MM_HB_BuhHolidays, &QAction::triggered, this, &TMF::MM_HB_BuhHolidaysClick);
    menuBooks->addSeparator();
    MM_HB_LoadCatalogue =
        menuBooks->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                             QStringLiteral("Загрузить перечень отчётностей ..."));
    MM_HB_LoadCatalogue->setObjectName(QStringLiteral("MM_HB_LoadCatalogue"));
    connect(MM_HB_LoadCatalogue, &QAction::triggered, this, &TMF::MM_HB_LoadCatalogueClick);

    menuHelp = menuBar()->addMenu(QStringLiteral("Справка"));
    MM_HelpFile = new QAction(QStringLiteral("Вызов файла справки"), this);
    MM_HelpFile->setObjectName(QStringLiteral("MM_HelpFile"));
    MM_HelpFile->setShortcut(QKeySequence(Qt::Key_F1));
    // Like MM_NewDB, held by the window and kept out of the menu, so F1 works without a visible
    // item.
    addAction(MM_HelpFile);
    connect(MM_HelpFile, &QAction::triggered, this, &TMF::MM_HelpFileClick);
    MM_About = menuHelp->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                   QStringLiteral("О программе..."));
    MM_About->setObjectName(QStringLiteral("MM_About"));
    MM_About->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    connect(MM_About, &QAction::triggered, this, &TMF::MM_AboutClick);
}

void TMF::buildDataPanels() {
    // All three panels share the data module's attachment, so this runs only after ConnectDatabase
    // succeeded.
    fb::Attachment& attachment = m_dm->SHCDataBase;
    orgSplitter = new QSplitter(Qt::Vertical, TS_BuhReports);
    orgSplitter->setObjectName(QStringLiteral("orgSplitter"));
    organizations = new OrganizationsPanel(attachment, m_context.dialogs, orgSplitter);
    PC_Buh = new QTabWidget(orgSplitter);
    PC_Buh->setObjectName(QStringLiteral("PC_Buh"));
    assignments = new AssignmentsPanel(attachment, m_context.dialogs, PC_Buh);
    PC_Buh->addTab(assignments, QStringLiteral("Список отчётов для организации"));
    PC_Buh->setMinimumHeight(103);
    orgSplitter->addWidget(organizations);
    orgSplitter->addWidget(PC_Buh);
    // Neither pane can be collapsed to nothing; the assignments pane keeps at least 103 pixels.
    orgSplitter->setChildrenCollapsible(false);
    orgSplitter->setSizes({380, 320});
    TS_BuhReports->layout()->addWidget(orgSplitter);
    // Ties the assignments list to the organisations dataset as its master.
    assignments->setMaster(organizations->qOrgan);

    schedule = new ScheduleTab(attachment, m_context.dialogs, clockOf(m_context), TS_BuhShedule);
    TS_BuhShedule->layout()->addWidget(schedule);
}

// Needs buildDataPanels done first, since it reads the datasets of both panels.
void TMF::makeBooksEnvironment() {
    const Clock& clock = clockOf(m_context);
    m_engine = std::make_unique<ScheduleEngine>(m_dm->SHCDataBase, clock);
    m_books = std::make_unique<BooksEnvironment>(
        BooksEnvironment{m_dm->SHCDataBase, *m_context.dialogs, clock, m_dm->AppIniFileStorage(),
                         *m_busy, *m_engine, organizations->qOrgan, assignments->qBuhAccRep,
                         m_dm->seatUserId(), m_dm->onServer(), m_context.programFolder});
    assignments->setBooksEnvironment(m_books.get());
    // The opener dereferences m_books only when called, so it uses the environment current at that
    // moment.
    assignments->setOperationsOpener([this](int organisationId, const QString& name) {
        TBuhOrgOperationsForm::open(*m_books, organisationId, name, this);
    });
    schedule->setBooksEnvironment(m_books.get());
}

void TMF::MM_HB_BuhReportsClick() {
    // Does nothing until FormCreate has made the books environment; the other directory commands
    // do the same.
    if (!m_books)
        return;
    // The management mode: nothing to choose.
    TBuhAccountForm form(*m_books, this);
    form.Btn_OK->hide();
    form.RBtn_Any->setEnabled(false);
    form.RBtn_None->setEnabled(false);
    m_context.dialogs->exec(form);
}

void TMF::MM_HB_BuhHolidaysClick() {
    if (!m_books)
        return;
    TBuhHolidaysForm form(*m_books, this);
    m_context.dialogs->exec(form);
}

void TMF::MM_HB_LoadCatalogueClick() {
    if (m_books)
        report_catalogue_flow::importReportCatalogue(*m_books, this);
}

// Shows the step on the splash and emits it, so the start-up can be followed without the splash.
void TMF::ShowIntroInfo(const QString& text) {
    ::ShowIntroInfo(m_splash, text);
    emit startupStep(text);
}

void TMF::CloseIntro() {
    ::CloseIntro(m_splash);
}

bool TMF::FormCreate() {
    m_startingUp = true;
    // The guard clears m_startingUp on every return, the early failures included, so
    // closeForShutdown knows whether the start-up still runs.
    const auto started = qScopeGuard([this] { m_startingUp = false; });
    Dialogs* dialogs = m_context.dialogs;
    ShowIntroInfo(QStringLiteral("Инициализация памяти..."));
    // A factory that throws and one that returns null are handled alike: both give the same box
    // and a false result.
    try {
        m_dm = m_services.createDataModule(m_context);
    } catch (const std::exception&) {
        m_dm.reset();
    }
    if (!m_dm) {
        dialogs->error(this,
                       QStringLiteral("Ошибка запуска программы - сбой инициализации DataModule. "
                                      "Одна из частых причин - возможно, сервер или клиент "
                                      "Firebird не установлен на этом компьютере."),
                       windowTitle());
        return false;
    }
    m_dm->setStatusTextHandler([this](const QString& text) { SB_Main[1]->setText(text); });

    // From here on, a lost connection ends the program through onConnectionLost.
    m_dm->setConnectionLostHandler([this] { onConnectionLost(); });

    // A false here is a cancelled login: the start-up ends without a box.
    if (!loginToServer())
        return false;
    ShowIntroInfo(QStringLiteral("Подключение к базе данных..."));
    try {
        m_dm->ConnectDatabase();
    } catch (const fb::Error& e) {
        // Two boxes: the driver's message, then the name that was tried; onServer chooses the
        // server database name or the local file path, and the caption.
        dialogs->error(this, m_dm->connectErrorText(e), QStringLiteral("Ошибка подключения"));
        dialogs->error(this,
                       QStringLiteral("Программе не удается подключиться к базе данных по "
                                      "следующему пути - %1.")
                           .arg(m_dm->onServer() ? m_dm->databaseName()
                                                 : QDir::toNativeSeparators(m_dm->databasePath())),
                       m_dm->onServer()
                           ? QStringLiteral("Подключение к серверу Firebird")
                           : QStringLiteral("Подключение к локальной БД без Firebird"));
        return false;
    }
    buildDataPanels();

    ShowIntroInfo(QStringLiteral("Восстановление параметров интерфейса..."));
    m_dm->setSettingsFileName(QStringLiteral("Sroko.ini"));
    // The directories keep their state in the settings storage just set.
    makeBooksEnvironment();
    restoreWindowState();
    // Read after restoreWindowState, which ran just before: without a stored period the schedule
    // starts on the current year and lists itself the first time its tab is shown.
    if (schedule && !m_periodRestored) {
        schedule->startOnCurrentYear();
        m_listScheduleOnFirstView = true;
    }

    ShowIntroInfo(QStringLiteral("Все модули успешно загружены"));
    CloseIntro();

    remindAboutUpdates();

    // Anything but a database error here is a fault of the program: it is shown by the
    // general error display and the program ends instead of running half made.
    try {
        // Organisations open before assignments, whose master they are. A database error on either
        // shows one box and the other is still tried, unless the connection was lost meanwhile:
        // onConnectionLost has then begun the end, and FormCreate returns false.
        for (const auto& open : {std::function<void()>([this] { organizations->open(); }),
                                 std::function<void()>([this] { assignments->open(); })}) {
            try {
                open();
            } catch (const fb::Error&) {
                if (m_endingNow)
                    return false;
                dialogs->error(this, openTableError(), windowTitle());
            }
        }
    } catch (const std::exception& e) {
        dialogs->unhandledError(QString::fromUtf8(e.what()));
        closeAllDatasets();
        return false;
    }
    // A fresh map replaces any made on demand during the start-up.
    m_holidayMap = std::make_unique<HolidayMap>();
    startSharedDatabase();
    return true;
}

void TMF::remindAboutUpdates() {
    const QDate today = clockOf(m_context).today();
    // A missing value reads as today; one that is not a date never shows the reminder.
    const std::optional<QDate> last = parseLastUpdate(m_dm->LastUpdateDate);
    // Worked case: a stored date 29 days back gives daysTo 29, not below 29, so the question
    // shows; at 28 days it returns quietly.
    if (!last || last->daysTo(today) < 29)
        return;
    const bool open = m_context.dialogs->ask(
        this,
        QStringLiteral("Программа \"Сроковед\" обнаружила, что прошло достаточно большое время с "
                       "момента выхода этой версии. Возможно, разработчики уже подготовили новую "
                       "версию программы \"Сроковед\".\n \nВы хотите открыть сайт прораммы прямо "
                       "сейчас и посмотреть наличие новых версий?"),
        QStringLiteral("Обновление \"Сроковед\""), MsgIcon::Question, MsgResult::No);
    if (open)
        m_services.openUrl(QUrl(QString::fromLatin1(kProgramWebPage)));
    // The date is written whatever the answer, so the question comes back only after another 29
    // days.
    try {
        IniFile settings(m_dm->settingsFilePath());
        writeLastUpdate(settings, today);
    } catch (const IniError& e) {
        m_context.dialogs->error(this, e.message(), window_state::iniCaption());
    }
}

void TMF::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    schedulePendingPanes();
    listScheduleOnFirstView();
}

void TMF::listScheduleOnFirstView() {
    // Acts once: the flag is cleared before the timer, and only while the window is visible with
    // the schedule tab current.
    if (!m_listScheduleOnFirstView || !isVisible() || !schedule ||
        PC_Main->currentWidget() != TS_BuhShedule)
        return;
    m_listScheduleOnFirstView = false;
    // After the tab is painted, as if the user had run the command.
    QTimer::singleShot(0, schedule, [this] { schedule->PM_BuhAcc_CreateClick(); });
}

bool TMF::FormCloseQuery() {
    // True only when the user confirms; No is the default button.
    return m_context.dialogs->ask(this,
                                  QStringLiteral("Вы действительно хотите завершить программу?"),
                                  windowTitle(), MsgIcon::Question, MsgResult::No);
}

void TMF::FormClose() {
    // No state is saved without a data module, or once an immediate end has begun.
    if (m_dm && !m_endingNow)
        saveWindowState();
    m_holidayMap.reset();
}

void TMF::closeEvent(QCloseEvent* event) {
    // Three ways: an immediate end accepts at once; a shutdown saves, closes the datasets and
    // leaves the event loop with status 0; otherwise the user is asked, and No keeps the window
    // open.
    if (m_endingNow) {
        event->accept();
        return;
    }
    if (m_systemShutdown) {
        FormClose();
        closeAllDatasets();
        // Set so any close reached while the loop unwinds is accepted without the question.
        m_endingNow = true;
        event->accept();
        QCoreApplication::exit(0);
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMF::endAtOnce() {
    // Set first, so a close or shutdown signal arriving from within endProgramNow, or after it
    // returns, takes the immediate-end branch.
    m_endingNow = true;
    if (m_context.endProgramNow)
        m_context.endProgramNow();
}

void TMF::MM_HelpFileClick() {
    // absolutePath gives the directory part of helpFolder, made absolute, and Main.htm is looked
    // up there.
    HelpViewer::showTopic(*m_context.dialogs, this,
                          QFileInfo(m_context.resolvedPaths().helpFolder).absolutePath(),
                          QStringLiteral("Main.htm"));
}

void TMF::MM_AboutClick() {
    // The about box also opens without a data module, and is then given no database.
    TAboutForm about(VersionInfo::program(), m_dm ? &m_dm->SHCDataBase : nullptr, this);
    m_context.dialogs->exec(about);
}
