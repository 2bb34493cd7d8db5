// The schedule tab's behaviour: filters, the list and its statement, the detail panel, sorting,
// the popup menu, marking, deletion and statistics. The layout is in schedule_tab.cpp.
#include "tracking/schedule_tab.h"

#include "tracking/period_controls.h"
#include "tracking/schedule_list_controller.h"

#include "books/books_environment.h"
#include "books/organization_form.h"
#include "books/report_picker.h"
#include "core/clock.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "schedule/event_pump.h"
#include "status/entry_status.h"
#include "status/schedule_filter.h"
#include "status/schedule_statistics.h"
#include "store/history.h"
#include "tracking/statistics_panel.h"
#include "tracking/submission_marking.h"
#include "widgets/busy_indicator.h"
#include "widgets/button_edit.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/dialogs.h"
#include "widgets/spin_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

namespace {

// Text that the organisation picker shows whenever the organisation choice is reset to none.
// chosenList later copies that picker text into the list description as the organisation name.
const char kNoOrganisation[] = "Организация не указана";

// Formats a date-time field for the detail labels. An invalid or null value gives empty text. A
// value at 00:00:00 gives only the dd.MM.yyyy date. A value at 14:05:30 gives the date followed by
// 14:05:30.
QString plainDateTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    const QDateTime moment = value.toDateTime();
    QString text = moment.date().toString(QStringLiteral("dd.MM.yyyy"));
    // A time of exactly midnight counts as no time, so values stored without a time show as the
    // date alone.
    if (moment.time().isValid() && moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("hh:mm:ss"));
    return text;
}

// Shows the busy window when the environment gives one.
class OptionalBusy {
public:
    // With no indicator the scope stays empty and nothing is shown. Otherwise the busy window
    // lasts as long as this object, so callers put it in a block to end it before showing any
    // dialog.
    OptionalBusy(BusyIndicator* indicator, QWidget* owner, const QString& text) {
        if (indicator)
            m_scope.emplace(*indicator, owner, text);
    }

private:
    std::optional<BusyScope> m_scope;
};

} // namespace

// Wires the menu actions, both pickers, the filter controls, the grid and the dataset to the
// handlers. Every widget pointer and qBuhAccShed must already be set when this runs.
void ScheduleTab::connectHandlers() {
    connect(PM_BuhAcc_Create, &QAction::triggered, this, &ScheduleTab::PM_BuhAcc_CreateClick);
    connect(PM_BuhAcc_Set, &QAction::triggered, this, &ScheduleTab::PM_BuhAcc_SetClick);
    connect(PM_BuhAcc_Cancel, &QAction::triggered, this, &ScheduleTab::PM_BuhAcc_CancelClick);
    connect(MenuItem1, &QAction::triggered, this, &ScheduleTab::MenuItem1Click);
    connect(PM_BuhAcc_DelAll, &QAction::triggered, this, &ScheduleTab::PM_BuhAcc_DelAllClick);
    connect(PM_BuhAccShed, &QMenu::aboutToShow, this, &ScheduleTab::PM_BuhAccShedPopup);
    connect(Panel_Statistc->Btn_GetStatisic, &QPushButton::clicked, this,
            &ScheduleTab::Btn_GetStatisicClick);

    connect(CE_BuhAccounts, &ButtonEdit::buttonClicked, this,
            &ScheduleTab::CE_BuhAccountsButtonClick);
    connect(CE_BuhAccounts, &ButtonEdit::doubleClicked, this,
            &ScheduleTab::CE_BuhAccountsButtonClick);
    connect(CB_BuhOrg, &ButtonEdit::buttonClicked, this, &ScheduleTab::CB_BuhOrgButtonClick);
    connect(CB_BuhOrg, &ButtonEdit::doubleClicked, this, &ScheduleTab::CB_BuhOrgButtonClick);
    connect(RBtn_BuhAllDB, &QRadioButton::clicked, this, &ScheduleTab::RBtn_BuhAllDBClick);
    connect(RBtn_BuhDT, &QRadioButton::clicked, this, &ScheduleTab::RBtn_BuhDTClick);
    connect(RBtn_BuhOrg_All, &QRadioButton::clicked, this, &ScheduleTab::RBtn_BuhOrg_AllClick);
    connect(RBtn_BuhOrg_One, &QRadioButton::clicked, this, &ScheduleTab::RBtn_BuhOrg_OneClick);
    // A change to any month or year control closes the list, so the rows shown never disagree with
    // the period controls.
    for (QComboBox* box : {CB_BuhMonth_Begin, CB_BuhMonth_End})
        connect(box, &QComboBox::currentIndexChanged, this, &ScheduleTab::CB_BuhCombo_for_All);
    for (SpinEdit* edit : {SE_BuhYear_Begin, SE_BuhYear_End})
        connect(edit, &QSpinBox::valueChanged, this, &ScheduleTab::CB_BuhCombo_for_All);
    connect(CB_Buh_NeSdan, &QCheckBox::clicked, this, &ScheduleTab::CB_Buh_Click_for_All);

    // A title click goes to the sort handler with the field name of the clicked column.
    connect(DBGrid_BuhHistory, &DataGrid::titleClicked, this,
            &ScheduleTab::DBGrid_BuhHistoryTitleBtnClick);
    // A double click on a title is one more click.
    connect(DBGrid_BuhHistory, &DataGrid::titleDoubleClicked, this,
            &ScheduleTab::DBGrid_BuhHistoryTitleBtnClick);
    // A double click on a row does the same as the popup's mark-as-submitted command.
    connect(DBGrid_BuhHistory, &DataGrid::rowDoubleClicked, this,
            [this](int) { PM_BuhAcc_SetClick(); });

    // Each move of the current row refreshes the detail labels and the comment box from that row.
    connect(qBuhAccShed, &fb::Dataset::afterScroll, this, &ScheduleTab::qBuhAccShedEndScroll);
    // Only a state change that leaves the dataset closed clears the panel. Opening or editing
    // leaves it as it is.
    connect(qBuhAccShed, &fb::Dataset::stateChanged, this, [this] {
        if (!qBuhAccShed->isOpen())
            qBuhAccShedAfterClose();
    });
    // No signal fires for the starting state, so the panel and the menu are put into the
    // closed-list state here by hand.
    qBuhAccShedAfterClose();
    PM_BuhAccShedPopup();
    // The keys follow the same rule as the menu.
    for (auto signal : {&fb::Dataset::stateChanged, &fb::Dataset::resetDone,
                        &fb::Dataset::rowRemoved, &fb::Dataset::rowsInserted})
        connect(qBuhAccShed, signal, this, &ScheduleTab::PM_BuhAccShedPopup);
}

// --- filters ---

ScheduleListDescription ScheduleTab::chosenList() const {
    // Reads the filter from the controls as they are now. The report and organisation ids come
    // from the fields the pickers set, not from the picker texts.
    ScheduleListDescription list;
    store::ScheduleFilter& filter = list.filter;
    filter.reportId = m_reportId;
    filter.allDates = RBtn_BuhAllDB->isChecked();
    // The month combos are zero-based, so the first entry becomes month 1 and index 11 becomes
    // month 12.
    filter.beginMonth = CB_BuhMonth_Begin->currentIndex() + 1;
    filter.beginYear = SE_BuhYear_Begin->value();
    filter.endMonth = CB_BuhMonth_End->currentIndex() + 1;
    filter.endYear = SE_BuhYear_End->value();
    const std::pair<QCheckBox*, BuhEntryStatus> boxes[] = {
        {CB_Buh_NeSdan, BuhEntryStatus::NeSdan},
        {CB_Buh_Warning, BuhEntryStatus::Warning},
        {CB_Buh_Alarm_NeSdan, BuhEntryStatus::AlarmNeSdan},
        {CB_Buh_Sdan, BuhEntryStatus::Sdan},
        {CB_Buh_Alarm_Sdan, BuhEntryStatus::AlarmSdan},
        {CB_Buh_Alarm_Podozrenue, BuhEntryStatus::AlarmPodozrenue}};
    // Each checked box adds its status to the description. Unchecked boxes add nothing.
    for (const auto& [box, status] : boxes) {
        if (box->isChecked())
            list.statuses.insert(status);
    }
    // Copies the collected statuses into the store filter, so the description and the filter
    // agree.
    setFilterStatuses(filter, list.statuses);
    filter.oneOrganisation = RBtn_BuhOrg_One->isChecked();
    // With all organisations chosen, the id is -1 whatever the picker held before.
    filter.organisationId = filter.oneOrganisation ? m_organisationId : -1;
    // The picker texts go into the description for the printed header texts built by
    // scheduleListTexts.
    list.reportName = CE_BuhAccounts->text();
    list.organisationName = CB_BuhOrg->text();
    return list;
}

printing::PrintedList ScheduleTab::printedList(bool table) const {
    // The header says what the controls say when the print is asked for.
    ScheduleListDescription list = chosenList();
    // m_counted is empty after the list closes and until statistics are counted. The print then
    // carries no counts.
    list.counts = m_counted;
    // The print source holds a non-const pointer to the tab while this method is const, hence the
    // cast.
    return {const_cast<ScheduleTab*>(this),
            m_dialogs,
            qBuhAccShed,
            &m_clock,
            ScheduleWindow::ScheduleTab,
            QStringLiteral("frxDBD_BuhAcc"),
            scheduleListTexts(list, table)};
}

calendar_export::ExportSource ScheduleTab::exportSource() const {
    // The calendar export reads the report name from the controller's report name field, over the
    // same dataset the grid shows.
    return {const_cast<ScheduleTab*>(this),  m_dialogs, qBuhAccShed, &m_clock,
            m_controller->reportNameField(), QString()};
}

void ScheduleTab::paintPeriodControls(bool enabled) {
    // Paints the two month combos and the two year spins together, so the period is always shown
    // as wholly on or wholly off.
    period_controls::paint({CB_BuhMonth_Begin, CB_BuhMonth_End, SE_BuhYear_Begin, SE_BuhYear_End},
                           enabled);
}

// Taking all dates greys out the period controls. The list closes because its rows no longer match
// the filter.
void ScheduleTab::RBtn_BuhAllDBClick() {
    paintPeriodControls(false);
    closeList();
}

void ScheduleTab::RBtn_BuhDTClick() {
    paintPeriodControls(true);
    closeList();
}

// All organisations disables the picker and forgets the id, so an earlier choice cannot reach the
// filter.
void ScheduleTab::RBtn_BuhOrg_AllClick() {
    CB_BuhOrg->setEnabled(false);
    m_organisationId = -1;
    CB_BuhOrg->setText(QString::fromUtf8(kNoOrganisation));
    closeList();
}

void ScheduleTab::RBtn_BuhOrg_OneClick() {
    // One organisation always starts without a choice.
    CB_BuhOrg->setEnabled(true);
    // The id stays -1 until the picker returns one. A show before that has no organisation id in
    // its filter.
    m_organisationId = -1;
    CB_BuhOrg->setText(QString::fromUtf8(kNoOrganisation));
    closeList();
}

// Any month or year change closes the list.
void ScheduleTab::CB_BuhCombo_for_All() {
    closeList();
}

// A status box click closes the list, like every other filter change.
void ScheduleTab::CB_Buh_Click_for_All() {
    closeList();
}

void ScheduleTab::CE_BuhAccountsButtonClick() {
    if (!m_env)
        return;
    // Opens the report picker for filtering, with the current report id passed in. Cancelling it
    // changes nothing.
    const std::optional<report_picker::Choice> choice = report_picker::pick(
        *m_env, *m_dialogs, window(), {report_picker::Purpose::Filter, m_reportId, true, {}});
    if (!choice)
        return;
    // The text is updated on every choice. The list closes only when the id changed, so choosing
    // the same report again keeps the list open.
    CE_BuhAccounts->setText(choice->filterText());
    if (choice->id != m_reportId) {
        m_reportId = choice->id;
        closeList();
    }
}

void ScheduleTab::CB_BuhOrgButtonClick() {
    // Does nothing without an environment, or while the picker is disabled because all
    // organisations is chosen.
    if (!m_env || !CB_BuhOrg->isEnabled())
        return;
    TOrganization_Form picker(*m_env, window());
    // The form is limited to picking exactly one organisation: its toolbar is hidden and the any
    // and none options are disabled.
    picker.ToolBar_Main->hide();
    picker.RBtn_Any->setEnabled(false);
    picker.RBtn_None->setEnabled(false);
    picker.RBtn_Select->setChecked(true);
    if (m_dialogs->exec(picker) != QDialog::Accepted)
        return;
    const QVariant id = picker.selectedId();
    // A dialog accepted with no selection keeps the previous id and text.
    if (!id.isValid())
        return;
    // Applies at the next show; the list shown stays.
    CB_BuhOrg->setText(picker.selectedName());
    m_organisationId = id.toInt();
}

// --- the list ---

void ScheduleTab::closeList() {
    // The controller closes the list. The dataset's state signal then runs qBuhAccShedAfterClose
    // to clear the panel.
    m_controller->close();
}

// Clears everything that described the old list: the kept counts, the statistics panel, the
// comment box and each detail label, which is set to "-".
void ScheduleTab::qBuhAccShedAfterClose() {
    m_counted.reset();
    Panel_Statistc->reset();
    Memo_BuhAccComments->clear();
    for (QLabel* label : m_detailValues)
        label->setText(QStringLiteral("-"));
}

void ScheduleTab::qBuhAccShedEndScroll() {
    // With the dataset closed nothing is done here, since the close handler already cleared the
    // panel. When it is open but has no current row, the detail labels and the comment are
    // blanked.
    if (!qBuhAccShed->isOpen() || qBuhAccShed->currentRow() < 0) {
        if (qBuhAccShed->isOpen()) {
            Memo_BuhAccComments->clear();
            for (QLabel* label : m_detailValues)
                label->setText(QStringLiteral("-"));
        }
        return;
    }
    const fb::Dataset& d = *qBuhAccShed;
    const auto field = [&](const char* name) { return d.fieldValue(QString::fromLatin1(name)); };
    // buhEntryFrom reads the row's fields by name through this lambda. The entry feeds the period,
    // cycling and status texts.
    const BuhEntry entry = buhEntryFrom([&](const QString& name) { return d.fieldValue(name); });
    detailValue(QStringLiteral("Label_DT_End_Account"))
        ->setText(periodText(entry.cycling, entry.dtEndAccount));
    detailValue(QStringLiteral("Label_DT_Action"))->setText(plainDateTime(field("DT_ACTION")));
    detailValue(QStringLiteral("Label_DT_Actual"))->setText(plainDateTime(field("DT_ACTUAL")));
    detailValue(QStringLiteral("Label_Add_Record"))->setText(plainDateTime(field("DT_ADD_RECORD")));
    detailValue(QStringLiteral("Label_Cycling"))->setText(cyclingText(entry.cycling));
    detailValue(QStringLiteral("Label_Buh_Account_Name"))
        ->setText(field("BUH_ACCOUNT_NAME").toString());
    detailValue(QStringLiteral("Label_Users_Sdal_Name"))
        ->setText(field("USERS_SDAL_NAME").toString());
    detailValue(QStringLiteral("Label_Organization_Name"))
        ->setText(field("ORGANIZATION_NAME").toString());
    // The status is computed from the row and the clock at the moment of the scroll. The same row
    // can show a different status when it is visited again later.
    detailValue(QStringLiteral("Label_Status"))
        ->setText(statusText(entryStatus(entry, m_clock.now(), m_clock.today())));
    Memo_BuhAccComments->setPlainText(field("COMMENTS").toString());
}

bool ScheduleTab::listHasRows() const {
    return m_controller->hasRows();
}

std::optional<store::ScheduleSort> ScheduleTab::chosenSort() const {
    // Until a title has been clicked, no sort is passed and the controller keeps its own order.
    // After a click, the chosen field and direction go to every later list.
    if (!m_userSorted)
        return std::nullopt;
    return store::ScheduleSort{m_sortField, m_sortAscending};
}

void ScheduleTab::showDatabaseError(const fb::Error& error) {
    // A lost connection has been told by the data module, which ends the program.
    if (error.isConnectionLost())
        return;
    m_dialogs->unhandledError(error.displayText());
}

void ScheduleTab::PM_BuhAcc_CreateClick() {
    // Closes first, so a rejected filter or a failed query leaves the list closed instead of the
    // old rows under the new filters.
    closeList();
    store::ScheduleFilterError error = store::ScheduleFilterError::None;
    try {
        // Filter mistakes come back as an error value and database failures as exceptions. Each
        // filter mistake gets its own message and leaves the list closed.
        error = m_controller->show(chosenList().filter, m_clock.today(), chosenSort());
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    switch (error) {
    case store::ScheduleFilterError::None:
        break;
    case store::ScheduleFilterError::NoStatus:
        m_dialogs->error(window(),
                         QStringLiteral("Необходимо указать хотя бы один статус требуемых отчётов "
                                        "(сдан, не сдан, просрочен и тому подобное)."),
                         QStringLiteral("Ошибка выбора параметров"));
        return;
    case store::ScheduleFilterError::NoOrganisation:
        m_dialogs->error(window(),
                         QStringLiteral("Не указана организация, для которой необходимо вывести "
                                        "бухгалтерские отчёты."),
                         QStringLiteral("Ошибка выбора организации"));
        return;
    case store::ScheduleFilterError::BeginAfterEnd:
        m_dialogs->error(window(), QStringLiteral("Дата начала больше, чем дата окончания отчёта."),
                         QStringLiteral("Неверно указаны даты отчёта"));
        return;
    case store::ScheduleFilterError::TooLong:
        m_dialogs->error(window(),
                         QStringLiteral("Слишком много отфильтрованных организаций - набор данных "
                                        "в тексте SQL-запроса превышает возможности Firebird. "
                                        "Измените условия фильтрации."),
                         QStringLiteral("Превышен предел SQL-запроса"));
        return;
    }
}

void ScheduleTab::DBGrid_BuhHistoryTitleBtnClick(const QString& field) {
    // Clicks on a title with no field or no sort expression are ignored.
    if (field.isEmpty() || store::sortExpression(field).isEmpty())
        return;
    // Uncolours the old sort title before the sort field can change.
    model->setTitleColour(m_sortField, QColor());
    // The same field flips the direction and a new field starts ascending. The first click on
    // DT_ACTION flips the starting false to true, so it sorts ascending.
    if (field == m_sortField) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortField = field;
        m_sortAscending = true;
    }
    m_userSorted = true;
    model->setTitleColour(m_sortField, QColor(Qt::blue));
    try {
        // Re-sorts the rows already shown, without closing the list.
        m_controller->reorder(chosenSort());
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

void ScheduleTab::PM_BuhAccShedPopup() {
    // The row commands are enabled only while the dataset is open with at least one row. Create
    // stays enabled so a list can always be shown.
    const bool rows = qBuhAccShed->isOpen() && qBuhAccShed->rowCount() > 0;
    for (QAction* action : {PM_BuhAcc_Set, PM_BuhAcc_Cancel, MenuItem1, PM_BuhAcc_DelAll})
        action->setEnabled(rows);
}

// --- commands on rows ---

void ScheduleTab::PM_BuhAcc_SetClick() {
    // The marking object does the work on the current row.
    m_marking->setSubmitted();
}

void ScheduleTab::PM_BuhAcc_CancelClick() {
    m_marking->cancelSubmitted();
}

void ScheduleTab::MenuItem1Click() {
    // Needs a current row, whose report name is quoted in the question.
    if (!listHasRows() || qBuhAccShed->currentRow() < 0)
        return;
    const QString text =
        QStringLiteral("Вы выбрали удаление отчёта : \n\"") +
        qBuhAccShed->fieldValue(QStringLiteral("BUH_ACCOUNT_NAME")).toString() +
        QStringLiteral("\".\n \nПри удалении отчёта из базы данных, восстановить его будет "
                       "невозможно.\n \nВы действительно хотите удалить из базы данных этот "
                       "отчёт ?");
    if (!m_dialogs->ask(window(), text, QStringLiteral("Безвозвратное удаление отчёта"),
                        MsgIcon::Warning))
        return;
    try {
        // Deleted here or already elsewhere, the row leaves the list either way.
        m_controller->deleteCurrent();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

void ScheduleTab::PM_BuhAcc_DelAllClick() {
    // Both a shown list and at least one row are needed. Otherwise only the message is shown.
    if (!listHasRows() || !m_controller->isShown()) {
        m_dialogs->error(window(),
                         QStringLiteral("Список отчётов пуст. Для вывод отчётов в таблицу этого "
                                        "окна, можно попробовать поменять параметры фильтров"),
                         QStringLiteral("Сдача отчёта"));
        return;
    }
    const QString caption = QStringLiteral("Безвозвратное удаление отчётов");
    if (!m_dialogs->ask(
            window(),
            QStringLiteral("Вы выбрали удаление ВСЕХ отфильтрованных сейчас "
                           "отчётов.\n \nПри удалении отчётов из базы данных, "
                           "восстановить их будет невозможно.\n \nВы действительно "
                           "хотите удалить из базы данных ВСЕ отфильтрованные отчёты ?"),
            caption, MsgIcon::Warning))
        return;
    std::optional<QString> failure;
    store::KeyedDeletion deletion;
    {
        // The block ends the busy window before any message appears. The pump is handed to
        // deleteShown as a callback it can call while deleting.
        OptionalBusy busy(m_env ? &m_env->busy : nullptr, window(),
                          QStringLiteral("Удаляем историю..."));
        EventPump pump;
        try {
            deletion = m_controller->deleteShown([&pump] { pump(); });
        } catch (const fb::Error& e) {
            // A lost connection returns with no message, as showDatabaseError does.
            if (e.isConnectionLost())
                return;
            failure = e.displayText();
        }
    }
    // The message tells the user the database was left unchanged, followed by the error text
    // without surrounding spaces.
    if (failure) {
        m_dialogs->error(
            window(),
            QStringLiteral("Отчёты не удалены, база данных осталась без изменений:\n") +
                failure->trimmed(),
            caption);
        return;
    }
    // The list as shown went as a whole; only when some of its rows had gone already does the
    // user need to hear how many this delete took.
    if (deletion.alreadyGone > 0) {
        m_dialogs->information(
            window(),
            QStringLiteral("Удалено отчётов из истории: %1.\nЕщё %2 из показанных отчётов уже "
                           "были удалены на другом рабочем месте или в другой программе.")
                .arg(deletion.deleted)
                .arg(deletion.alreadyGone),
            caption);
    }
}

void ScheduleTab::Btn_GetStatisicClick() {
    // Statistics need a shown list with rows, checked the same way as deleting all.
    if (!listHasRows() || !m_controller->isShown()) {
        m_dialogs->error(window(),
                         QStringLiteral("Сначала необходимо получить список отчётов - перед "
                                        "получением списка, установите необходимые фильтры."),
                         QStringLiteral("Список отчётов пуст"));
        return;
    }
    ScheduleStatistics statistics;
    try {
        OptionalBusy busy(m_env ? &m_env->busy : nullptr, window(),
                          QStringLiteral("Подсчёт статистики ..."));
        // The counts are taken for today's date from the clock. A database error leaves the panel
        // and the kept counts as they were.
        statistics = m_controller->countShown(m_clock.today());
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    Panel_Statistc->display(statistics);
    // The kept counts go into printed headers until the list closes.
    m_counted = statistics;
}
