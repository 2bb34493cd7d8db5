/*
 * A modal window with four tabs that drive the database service: backup, restore (with removal of
 * leftover files), repair, and running an SQL script over the program's open connection. Each
 * operation button checks rights and asks its questions, then wraps the long call in
 * setBusy(true)/setBusy(false). It hands the tab's log to the service through a MemoLog, whose
 * progress lines update lbServiceLine with throttled repaints. A restore or repair whose
 * reconnection failed ends the program through emergencyEnd. Closing goes through FormCloseQuery,
 * which asks once and remembers the answer in m_closeConfirmed.
 */
#include "service/ui/base_services_form.h"

#include "core/clock.h"
#include "data/tdm.h"
#include "fb/error.h"
#include "service/database_version.h"
#include "service/service_log.h"
#include "service/service_paths.h"
#include "service/service_rights.h"
#include "service/sql_script.h"
#include "widgets/balloon_hint.h"
#include "widgets/button_edit.h"
#include "widgets/file_choice.h"
#include "widgets/help_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSessionManager>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Сервис базы данных");
// Restore, repair and the script run all show this as their first warning.
const QString kOthersOff =
    QStringLiteral("ВНИМАНИЕ: при этой операции, все другие программы должны быть отключены от "
                   "базы данных. Продолжить операцию?");

// An empty editor gives an empty list rather than a list holding one empty line.
QStringList linesOf(const QPlainTextEdit* log) {
    const QString text = log->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The whole text is rebuilt from the lines, and the view is scrolled to the end so the newest line
// stays visible.
void setLines(QPlainTextEdit* log, const QStringList& lines) {
    log->setPlainText(service_log::text(lines));
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

QLabel* tabHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* button(const QString& text, const char* name, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

ButtonEdit* fileBox(const char* name, QWidget* parent) {
    auto* box = new ButtonEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(false); // a path may be typed as well as chosen
    return box;
}

} // namespace

// A tab's log as the service operations see it.
class TBaseServicesForm::MemoLog : public ServiceLog {
public:
    // Holds references only. Each operation creates it on the stack, while the form and its memo
    // outlive it.
    MemoLog(TBaseServicesForm& form, QPlainTextEdit* memo) : m_form(form), m_memo(memo) {}
    void appendLine(const QString& text) override { AppendLogLine(m_memo, text); }
    void appendToLastLine(const QString& text) override { AppendToLastLine(m_memo, text); }
    // Progress lines go to the status label under the tabs, not into the tab's log.
    void serviceLine(const QString& line) override { m_form.showServiceLine(line); }

private:
    TBaseServicesForm& m_form;
    QPlainTextEdit* m_memo;
};

// Builds the service from the data module's connection string and the context's clock, then the
// header, the four tabs, the status label and the bottom buttons.
TBaseServicesForm::TBaseServicesForm(TDM& dm, const AppContext& context,
                                     ProgramConnection connection, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_context(context) {
    setObjectName(QStringLiteral("TBaseServicesForm"));
    setWindowTitle(kCaption);
    resize(680, 560);

    DatabaseService::Settings settings;
    // Only a database on a server gets the service login from the data module; a local one keeps
    // the default login of Settings.
    settings.connectString = dm.ServiceConnectString;
    if (dm.onServer())
        settings.login = dm.serviceLogin();
    const Clock* clock = context.clock;
    // Without a clock in the context, the system time is used. The lambda reads the clock pointer
    // at each call, so the context's clock must outlive the service.
    settings.now = [clock] { return clock ? clock->now() : QDateTime::currentDateTime(); };
    m_service = std::make_unique<DatabaseService>(settings, std::move(connection));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabHeader(QStringLiteral("Сервисные функции для базы данных :"), this));
    Label_DBPatch = new QLabel(QStringLiteral("Путь до базы данных не определен..."), this);
    Label_DBPatch->setObjectName(QStringLiteral("Label_DBPatch"));
    // The placeholder text is replaced at once by the connection string itself.
    Label_DBPatch->setText(dm.ServiceConnectString);
    Label_DBPatch->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Label_DBPatch);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TS_Backup = buildBackupTab();
    TS_Restore = buildRestoreTab();
    TS_Repair = buildRepairTab();
    TS_Script = buildScriptTab();
    PageControl->addTab(TS_Backup, QStringLiteral("Архивирование"));
    PageControl->addTab(TS_Restore, QStringLiteral("Восстановление"));
    PageControl->addTab(TS_Repair, QStringLiteral("Ремонт"));
    PageControl->addTab(TS_Script, QStringLiteral("Выполнение скрипта"));
    layout->addWidget(PageControl, 1);

    lbServiceLine = new QLabel(this);
    lbServiceLine->setObjectName(QStringLiteral("lbServiceLine"));
    lbServiceLine->setTextFormat(Qt::PlainText);
    layout->addWidget(lbServiceLine);

    auto* buttons = new QHBoxLayout;
    Btn_Help = button(QStringLiteral("Справка"), "Btn_Help", QString(), this);
    Btn_Cancel = button(QStringLiteral("Закрыть"), "Btn_Cancel", QString(), this);
    buttons->addWidget(Btn_Help);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Help, &QPushButton::clicked, this, &TBaseServicesForm::Btn_HelpClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TBaseServicesForm::close);

    // A system shutdown or logout closes the window without asking.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { m_closeConfirmed = true; });

    // Every window starts unconfirmed; only the answer Yes, a session shutdown or emergencyEnd
    // sets the flag later.
    m_closeConfirmed = false;
    // Both calls touch widgets made by the tab builders above, so they must come after them.
    UpdateDBVersion();
    updateLeftoversButton();
}

TBaseServicesForm::~TBaseServicesForm() = default;

// The log is read-only and always shows a vertical scroll bar; its text colour is set through the
// palette.
QPlainTextEdit* TBaseServicesForm::makeLog(const char* name) {
    auto* log = new QPlainTextEdit(this);
    log->setObjectName(QLatin1String(name));
    log->setReadOnly(true);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = log->palette();
    palette.setColor(QPalette::Text, QColor(10, 57, 92));
    log->setPalette(palette);
    return log;
}

QWidget* TBaseServicesForm::buildBackupTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(tabHeader(QStringLiteral("Архивирование базы данных"), tab));
    auto* row = new QHBoxLayout;
    btClearBackupLog = button(QStringLiteral("Очистка"), "btClearBackupLog",
                              QStringLiteral("Очистить протокол архивирования"), tab);
    btBackupNow = button(QStringLiteral("Архивация"), "btBackupNow",
                         QStringLiteral("Архивировать БД вручную"), tab);
    row->addWidget(btClearBackupLog);
    row->addWidget(btBackupNow);
    row->addStretch(1);
    layout->addLayout(row);
    mmBackupLog = makeLog("mmBackupLog");
    layout->addWidget(mmBackupLog, 1);
    connect(btClearBackupLog, &QPushButton::clicked, mmBackupLog, &QPlainTextEdit::clear);
    connect(btBackupNow, &QPushButton::clicked, this, &TBaseServicesForm::btBackupNowClick);
    return tab;
}

QWidget* TBaseServicesForm::buildRestoreTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(tabHeader(QStringLiteral("Восстановление базы данных"), tab));
    auto* row = new QHBoxLayout;
    btClearRestoreLog = button(QStringLiteral("Очистка"), "btClearRestoreLog",
                               QStringLiteral("Очистить протокол восстановления"), tab);
    btRestore = button(QStringLiteral("Восстан."), "btRestore",
                       QStringLiteral("Восстановить БД из архивной копии"), tab);
    btLeftovers =
        button(QStringLiteral("Удалить остатки ..."), "btLeftovers",
               QStringLiteral("Удалить копии, оставшиеся от прерванных восстановлений"), tab);
    row->addWidget(btClearRestoreLog);
    row->addWidget(btRestore);
    row->addStretch(1);
    row->addWidget(btLeftovers);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Файл архива (*.fbk) :"), tab));
    fnGBK = fileBox("fnGBK", tab);
    layout->addWidget(fnGBK);
    layout->addWidget(new QLabel(QStringLiteral("Файл базы данных (*.fdb) :"), tab));
    fnGDB = fileBox("fnGDB", tab);
    layout->addWidget(fnGDB);
    mmRestoreLog = makeLog("mmRestoreLog");
    layout->addWidget(mmRestoreLog, 1);
    connect(btClearRestoreLog, &QPushButton::clicked, mmRestoreLog, &QPlainTextEdit::clear);
    connect(btRestore, &QPushButton::clicked, this, &TBaseServicesForm::btRestoreClick);
    connect(btLeftovers, &QPushButton::clicked, this, &TBaseServicesForm::btLeftoversClick);
    connect(fnGBK, &ButtonEdit::buttonClicked, this, &TBaseServicesForm::fnGBKButtonClick);
    connect(fnGDB, &ButtonEdit::buttonClicked, this, &TBaseServicesForm::fnGDBButtonClick);
    return tab;
}

QWidget* TBaseServicesForm::buildRepairTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(tabHeader(QStringLiteral("Ремонт базы данных"), tab));
    btRepair = button(QStringLiteral("Запуск"), "btRepair",
                      QStringLiteral("Запуск ремонта базы данных"), tab);
    auto* row = new QHBoxLayout;
    row->addWidget(btRepair);
    row->addStretch(1);
    layout->addLayout(row);
    Label_Warning = new QLabel(
        QStringLiteral("Ремонт базы данных - это тест базы данных на наличие ошибок; "
                       "архивирование и последующее восстановление базы данных; улучшение "
                       "производительности индексов.\n\nРемонт уменьшает размер базы данных, "
                       "повышает скорость работы с ней."),
        tab);
    Label_Warning->setObjectName(QStringLiteral("Label_Warning"));
    Label_Warning->setWordWrap(true);
    layout->addWidget(Label_Warning);
    mmRepairLog = makeLog("mmRepairLog");
    layout->addWidget(mmRepairLog, 1);
    connect(btRepair, &QPushButton::clicked, this, &TBaseServicesForm::btRepairClick);
    return tab;
}

QWidget* TBaseServicesForm::buildScriptTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* header = tabHeader(QStringLiteral("Модернизация структуры базы данных с помощью набора "
                                            "специальных команд (скрипта)"),
                             tab);
    header->setWordWrap(true);
    layout->addWidget(header);
    btRunSQL = button(QStringLiteral("Выполнить"), "btRunSQL",
                      QStringLiteral("Выполнить скрипт для базы данных"), tab);
    auto* row = new QHBoxLayout;
    row->addWidget(btRunSQL);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Файл скрипта (*.sql) :"), tab));
    fnSQL = fileBox("fnSQL", tab);
    layout->addWidget(fnSQL);
    auto* info = new QHBoxLayout;
    Label_DBVersion = new QLabel(QStringLiteral("Текущая версия базы данных : 1.0"), tab);
    Label_DBVersion->setObjectName(QStringLiteral("Label_DBVersion"));
    Label_ScriptHelp = new QLabel(QStringLiteral("Что делать после выполнения скриптов?"), tab);
    Label_ScriptHelp->setObjectName(QStringLiteral("Label_ScriptHelp"));
    QFont underlined = Label_ScriptHelp->font();
    underlined.setUnderline(true);
    Label_ScriptHelp->setFont(underlined);
    Label_ScriptHelp->setCursor(Qt::PointingHandCursor);
    // The label is not a button, so its clicks reach Label_ScriptHelpClick through eventFilter.
    Label_ScriptHelp->installEventFilter(this);
    info->addWidget(Label_DBVersion);
    info->addStretch(1);
    info->addWidget(Label_ScriptHelp);
    layout->addLayout(info);
    mmSqlLog = makeLog("mmSqlLog");
    mmSqlLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(mmSqlLog, 1);
    connect(btRunSQL, &QPushButton::clicked, this, &TBaseServicesForm::btRunSQLClick);
    connect(fnSQL, &ButtonEdit::buttonClicked, this, &TBaseServicesForm::fnSQLButtonClick);
    return tab;
}

bool TBaseServicesForm::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release on the help label is consumed here; every other event is handled the usual
    // way.
    if (watched == Label_ScriptHelp && event->type() == QEvent::MouseButtonRelease) {
        Label_ScriptHelpClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Each append reads the whole editor back into lines, lets service_log change the list, and writes
// everything back, so the cost grows with the length of the log.
void TBaseServicesForm::AppendLogLine(QPlainTextEdit* log, const QString& text) {
    QStringList lines = linesOf(log);
    service_log::appendLogLine(lines, text);
    setLines(log, lines);
}

void TBaseServicesForm::AppendToLastLine(QPlainTextEdit* log, const QString& text) {
    QStringList lines = linesOf(log);
    service_log::appendToLastLine(lines, text);
    setLines(log, lines);
}

// Takes the lines by value and returns the cleaned copy, so the caller's list stays untouched.
QStringList TBaseServicesForm::CleanServiceOutput(QStringList lines) {
    service_log::cleanServiceOutput(lines);
    return lines;
}

bool TBaseServicesForm::ask(const QString& text, MsgIcon icon, MsgResult defaultButton,
                            const QString& caption) {
    // An empty caption means the window's own caption.
    return m_context.dialogs->ask(this, text, caption.isEmpty() ? kCaption : caption, icon,
                                  defaultButton);
}

void TBaseServicesForm::setBusy(bool busy) {
    // While busy, the tabs and both bottom buttons are disabled, so no second operation and no
    // close can start from the window.
    PageControl->setEnabled(!busy);
    Btn_Cancel->setEnabled(!busy);
    Btn_Help->setEnabled(!busy);
    if (busy) {
        // The repaint timer starts here, so showServiceLine waits 200 ms before the first repaint
        // of this run.
        m_repaint.start();
        // The override cursor is pushed once per start and popped once per end, so every
        // setBusy(true) must be paired with a setBusy(false).
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        lbServiceLine->clear();
        QApplication::restoreOverrideCursor();
    }
    // Events are processed without user input, so the disabled state and the cursor appear before
    // the long call starts and user input is held back meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBaseServicesForm::showServiceLine(const QString& line) {
    lbServiceLine->setText(line.trimmed());
    // A few repaints a second keep the window alive without slowing the service down.
    if (m_repaint.isValid() && m_repaint.elapsed() < 200)
        return;
    // Example: progress lines arriving 50, 150 and 230 ms after setBusy(true) each update the
    // label, but only the one at 230 ms repaints, and that restarts the count. If the timer was
    // never started, every line repaints.
    m_repaint.restart();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Called when the program's connection could not be reopened. It tells the user, marks the close
// as confirmed, asks the context to end the program when it can, and then closes through
// QDialog::reject directly, so FormCloseQuery never asks.
void TBaseServicesForm::emergencyEnd() {
    m_context.dialogs->error(
        this, QStringLiteral("Ошибка при подключении к базе данных, программа будет закрыта."),
        QStringLiteral("Аварийное закрытие программы"));
    m_closeConfirmed = true;
    if (m_context.endProgramNow)
        m_context.endProgramNow();
    QDialog::reject();
}

bool TBaseServicesForm::refusedToSeat(QPlainTextEdit* log) {
    // Only a database on a server with a verdict of Seat is refused. A local database or an
    // Unknown verdict goes ahead, and the engine decides. A refusal goes both to the tab's log and
    // to a message box.
    if (!m_service->onServer() ||
        service_rights::administrator(m_dm.SHCDataBase) != service_rights::Verdict::Seat)
        return false;
    AppendLogLine(log, service_rights::seatRefusalText());
    m_context.dialogs->error(this, service_rights::seatRefusalText(), kCaption);
    return true;
}

void TBaseServicesForm::btBackupNowClick() {
    // Rights are checked before the question, so a seat is never asked to confirm what it may not
    // do.
    if (refusedToSeat(mmBackupLog))
        return;
    if (!ask(QStringLiteral("Начать архивацию базы данных прямо сейчас?"), MsgIcon::Question,
             MsgResult::No))
        return;
    setBusy(true);
    MemoLog log(*this, mmBackupLog);
    m_service->backup(log);
    setBusy(false);
}

void TBaseServicesForm::btRestoreClick() {
    const QString backup = fnGBK->text().trimmed();
    const QString target = fnGDB->text().trimmed();
    // A server's backups are in its own folders, out of sight from here.
    const bool server = m_service->onServer();
    // Locally the backup must be an existing file; on a server only emptiness is checked, because
    // its files are not visible from here.
    if (backup.isEmpty() || (!server && !QFileInfo(backup).isFile())) {
        fnGBK->setFocus();
        m_context.dialogs->error(this, QStringLiteral("Не указан файл архива базы данных."),
                                 kCaption);
        return;
    }
    if (target.isEmpty()) {
        fnGDB->setFocus();
        m_context.dialogs->error(this, QStringLiteral("Не указан файл базы данных."), kCaption);
        return;
    }
    // Rights are checked first, then the disconnect warning is shown with Yes as the default;
    // failing either one stops the restore.
    if (refusedToSeat(mmRestoreLog) || !ask(kOthersOff, MsgIcon::Warning, MsgResult::Yes))
        return;
    bool yes = false;
    // The question depends on the target: the current database, another existing file (checked
    // only locally), or a new file. For example, on a server a target that is not the current
    // database always gets the third question, because existence is never checked there. Replacing
    // the current database defaults to Yes; the other two default to No.
    if ((server || QFileInfo::exists(target)) && m_service->isCurrentDatabase(target))
        yes = ask(QStringLiteral("Вы пытаетесь восстановить базу данных из архива и при этом "
                                 "заменить ею текущую базу. Вы действительно желаете заменить "
                                 "текущую базу данных?"),
                  MsgIcon::Warning, MsgResult::Yes);
    else if (!server && QFileInfo::exists(target))
        yes = ask(QStringLiteral("Файл базы данных с таким именем уже существует в указанном "
                                 "каталоге. Заменить существующий файл новым, полученным при "
                                 "восстановлении из архива?"),
                  MsgIcon::Question, MsgResult::No);
    else
        yes = ask(QStringLiteral("Начать восстановление базы данных из архивной копии?"),
                  MsgIcon::Question, MsgResult::No);
    if (!yes)
        return;
    setBusy(true);
    MemoLog log(*this, mmRestoreLog);
    const DatabaseService::Result result = m_service->restore(backup, target, log);
    setBusy(false);
    // A failed reconnection ends the program, and nothing else is shown.
    if (result.reconnectFailed) {
        emergencyEnd();
        return;
    }
    // The target was left as it was; the name of the restored copy is in the tab's log.
    if (result.inUseElsewhere)
        m_context.dialogs->error(
            this,
            QStringLiteral("База данных %1 не заменена: с ней работают другие рабочие места. "
                           "Попросите коллег закрыть программу и повторите восстановление.\n"
                           "Восстановленная копия сохранена, её имя указано в протоколе.")
                .arg(target),
            kCaption);
    // The current database may have been replaced, and the restore may have left files behind, so
    // both displays are refreshed whatever the result.
    UpdateDBVersion();
    updateLeftoversButton();
}

QString TBaseServicesForm::leftoversTarget() const {
    // Leftovers are looked for only beside a local current database. On a server the empty target
    // keeps the button disabled.
    return m_service->onServer() ? QString() : m_service->currentDatabase();
}

void TBaseServicesForm::updateLeftoversButton() {
    const QString target = leftoversTarget();
    btLeftovers->setEnabled(!target.isEmpty() && !DatabaseService::leftovers(target).isEmpty());
}

void TBaseServicesForm::btLeftoversClick() {
    const QString target = leftoversTarget();
    // The list is read again at click time. If it has emptied since the button was enabled, only
    // the button is brought up to date.
    const QList<DatabaseService::Leftover> files =
        target.isEmpty() ? QList<DatabaseService::Leftover>() : DatabaseService::leftovers(target);
    if (files.isEmpty()) {
        updateLeftoversButton();
        return;
    }
    QString list;
    for (const DatabaseService::Leftover& file : files)
        list += QStringLiteral("%1 (%2)\n").arg(file.path, DatabaseService::sizeText(file.size));
    if (!ask(QStringLiteral("Рядом с базой данных остались файлы прерванных восстановлений и "
                            "архиваций:\n%1\nУдалить их? Сама база данных и другие файлы не "
                            "затрагиваются.")
                 .arg(list),
             MsgIcon::Question, MsgResult::No))
        return;
    MemoLog log(*this, mmRestoreLog);
    // removeLeftovers scans again and returns only what it deleted, so the log names just the
    // files actually removed.
    for (const DatabaseService::Leftover& file : DatabaseService::removeLeftovers(target))
        log.appendLine(QStringLiteral("Удалён файл: %1 (%2)")
                           .arg(file.path, DatabaseService::sizeText(file.size)));
    updateLeftoversButton();
}

void TBaseServicesForm::btRepairClick() {
    if (refusedToSeat(mmRepairLog))
        return;
    if (!ask(kOthersOff, MsgIcon::Warning, MsgResult::Yes, QStringLiteral("Ремонт базы данных")))
        return;
    setBusy(true);
    // The repair log is cleared before each run, unlike the backup and restore logs, which grow
    // until they are cleared by hand.
    mmRepairLog->clear();
    MemoLog log(*this, mmRepairLog);
    const DatabaseService::Result result = m_service->repair(log);
    setBusy(false);
    if (result.reconnectFailed) {
        emergencyEnd();
        return;
    }
    // Unless the reconnection failed, this restart notice follows every repair, whatever result.ok
    // says.
    m_context.dialogs->information(
        this, QStringLiteral("После данной процедуры необходимо перезапустить программу."),
        QStringLiteral("Необходим перезапуск..."));
}

void TBaseServicesForm::btRunSQLClick() {
    // A file that cannot be loaded stops the run here, before any question.
    const std::optional<QString> script = sql_script::loadFile(fnSQL->text().trimmed());
    if (!script) {
        m_context.dialogs->error(
            this, QStringLiteral("Не могу открыть файл скрипта для базы данных (*.sql)."),
            kCaption);
        return;
    }
    // The empty-script check comes only after the disconnect warning; from here on, the version
    // label is refreshed at the end whatever happens.
    if (!ask(kOthersOff, MsgIcon::Warning, MsgResult::Yes))
        return;
    if (sql_script::isEmpty(*script)) {
        m_context.dialogs->error(this, QStringLiteral("Скрипт действий для базы данных пустой."),
                                 kCaption);
    } else if (ask(QStringLiteral("Сейчас структура базы данных будет изменена в соответствии с "
                                  "командами скрипта. Выполнить cкрипт для базы данных?"),
                   MsgIcon::Question, MsgResult::No)) {
        mmSqlLog->clear();
        AppendLogLine(mmSqlLog, QStringLiteral("Выполнение скрипта..."));
        setBusy(true);
        sql_script::RunResult result;
        // Without an open connection, a failed result is built here with no failing statement, so
        // only the error text and the closing line are logged.
        if (m_dm.SHCDataBase.isConnected())
            result = sql_script::run(m_dm.SHCDataBase, m_dm.IBTransaction, *script);
        else
            result = {false, 0, QString(), QStringLiteral("Нет подключения к базе данных.")};
        setBusy(false);
        if (result.ok) {
            // Success appends " OK." to the progress line written before the run instead of adding
            // a new line.
            AppendToLastLine(mmSqlLog, QStringLiteral(" OK."));
        } else {
            if (!result.failedStatement.isEmpty())
                AppendLogLine(mmSqlLog, result.failedStatement);
            AppendLogLine(mmSqlLog, result.errorText.trimmed());
            AppendLogLine(mmSqlLog, QStringLiteral("Скрипт выполнен некорректно."));
        }
    }
    UpdateDBVersion();
}

QString TBaseServicesForm::chooseFile(const char* name, bool save, const QString& title,
                                      const QString& filter, const QString& folder) {
    // The name identifies the dialog to file_choice, and save selects a save dialog instead of an
    // open one.
    return file_choice::choose(*m_context.dialogs, this, name,
                               save ? file_choice::Mode::Save : file_choice::Mode::Open, title,
                               filter, folder);
}

void TBaseServicesForm::fnGBKButtonClick() {
    const QString file = chooseFile("OpenDialogGBK", false, QStringLiteral("Открыть архив"),
                                    QStringLiteral("Файлы архивов БД FireBird (*.fbk)"),
                                    m_service->databaseFolder());
    if (file.isEmpty())
        return;
    fnGBK->setText(file);
    // Choosing a backup also fills the target box: for example, "/d/x.fbk" gives "/d/x.FDB". A
    // path typed by hand does not fill it.
    fnGDB->setText(service_paths::targetFromBackup(file));
}

void TBaseServicesForm::fnGDBButtonClick() {
    const QString current = fnGDB->text().trimmed();
    // The dialog starts in the folder of the path already typed, or in the database's folder when
    // the box is empty.
    const QString folder =
        current.isEmpty() ? m_service->databaseFolder() : QFileInfo(current).absolutePath();
    const QString file = chooseFile("SaveDialogGDB", true, QStringLiteral("Разархивировать в ..."),
                                    QStringLiteral("Файлы баз данных FireBird (*.fdb)"), folder);
    if (!file.isEmpty())
        fnGDB->setText(file);
}

void TBaseServicesForm::fnSQLButtonClick() {
    const QString file =
        chooseFile("OpenDialogSQL", false, QStringLiteral("Открыть файл скрипта"),
                   QStringLiteral("Файлы скрипта  (*.sql)"), m_service->databaseFolder());
    if (file.isEmpty())
        return;
    fnSQL->setText(file);
    mmSqlLog->clear();
    // The chosen script is shown in the log as a preview; a file that cannot be read leaves the
    // log empty.
    if (const std::optional<QString> text = sql_script::loadFile(file))
        mmSqlLog->setPlainText(*text);
}

void TBaseServicesForm::UpdateDBVersion() {
    // Without a connection, the label keeps whatever it showed before.
    if (!m_dm.SHCDataBase.isConnected())
        return;
    std::optional<QString> version;
    try {
        version = database_version::read(m_dm.SHCDataBase);
    } catch (const fb::Error&) {
        // A database without the settings table cannot tell its version either.
    }
    // A failed read leaves version empty, and database_version::line decides what that shows.
    Label_DBVersion->setText(database_version::line(version));
}

void TBaseServicesForm::Btn_HelpClick() {
    HelpViewer::showTopic(*m_context.dialogs, this,
                          QFileInfo(m_context.resolvedPaths().helpFolder).absolutePath(),
                          QStringLiteral("BaseService.htm"));
}

void TBaseServicesForm::Label_ScriptHelpClick() {
    // The balloon belongs to the parent window when there is one, and otherwise to this window.
    BalloonHint* balloon = BalloonHint::forWindow(parentWidget() ? parentWidget() : this);
    balloon->showAt(Label_ScriptHelp, QStringLiteral("После обновления \"Сроковеда\""),
                    QStringLiteral("После обновления базы данных скриптами - обязательно выполните "
                                   "ее ремонт.\r\n \r\n "),
                    28000);
}

bool TBaseServicesForm::FormCloseQuery() {
    // Once the flag is set, by the answer Yes, a session shutdown or emergencyEnd, it stays set
    // and no further question is asked.
    if (!m_closeConfirmed && ask(QStringLiteral("Закрыть окно сервиса базы данных?"),
                                 MsgIcon::Question, MsgResult::No, QStringLiteral("Сервис базы")))
        m_closeConfirmed = true;
    return m_closeConfirmed;
}

void TBaseServicesForm::reject() {
    // Escape and other rejections pass through the same question as closing the window.
    if (FormCloseQuery())
        QDialog::reject();
}

void TBaseServicesForm::closeEvent(QCloseEvent* event) {
    // The Close button, the title bar and close() all end up here; a No answer keeps the window
    // open.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
