/*
 * Shows the holidays directory as a dialog. A dataset read through the store's holidays list feeds
 * a grid model, and the toolbar adds, edits or deletes rows through a small entry dialog, then
 * refreshes that dataset. A name search sets a lowercase substring filter on the same dataset, and
 * arrow keys in the search box step its current row. The schedule correction passes m_holidays to
 * correctSchedule, and the calendar import reads a file, previews a plan against the stored
 * records, applies it and then offers the correction. Window and grid layout are restored in the
 * constructor and saved in done.
 */
#include "books/buh_holidays_form.h"

#include "books/name_check.h"
#include "store/holidays.h"

#include "books/books_environment.h"
#include "books/buh_holidays_ae_form.h"
#include "books/calendar_import_form.h"
#include "books/run_messages.h"
#include "calendar/calendar_import.h"
#include "core/clock.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "schedule/event_pump.h"
#include "schedule/schedule_correction.h"
#include "widgets/busy_indicator.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/dialogs.h"
#include "widgets/file_choice.h"
#include "widgets/form_parts.h"
#include "widgets/spin_edit.h"
#include "widgets/window_state.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings prefix for the saved window and grid layout; the constructor's restore and done's save
// must use the same value.
const QString kStatePath = QStringLiteral("BUH_HOLIDAYS\\");
// Used both as the grid's object name and as the grid's key inside the saved form state.
const QString kGridName = QStringLiteral("DBGrid_BuhAccount");
const QString kImportCaption = QStringLiteral("Импорт производственного календаря");

} // namespace

TBuhHolidaysForm::TBuhHolidaysForm(BooksEnvironment& env, QWidget* parent)
    : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("TBuhHolidaysForm"));
    setWindowTitle(QStringLiteral("Праздничные дни на текущий год"));

    qBuhHolidays = new fb::Dataset(env.attachment, this);

    qBuhHolidays->setKeepSelectOrder(true);
    qBuhHolidays->setObjectName(QStringLiteral("qBuhHolidays"));
    store::bind(*qBuhHolidays, store::holidays::list());

    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // Each column gives field, caption, alignment, an optional code-to-text display, an optional
    // text colour and a width. HOLIDAY_WORK shows code 0 as a holiday and 1 as a working weekend.
    model = new DatasetModel(
        qBuhHolidays,
        {{QStringLiteral("MONTH_YEAR"),
          QStringLiteral("Месяц в году"),
          centred,
          {},
          QColor(0, 0, 255),
          100},
         {QStringLiteral("DAY_MONTH"), QStringLiteral("День в месяце"), centred, {}, {}, 100},
         {QStringLiteral("NAME"), QStringLiteral("Наименование дня"), Qt::AlignLeft, {}, {}, 330},
         {QStringLiteral("HOLIDAY_WORK"),
          QStringLiteral("Тип дня"),
          Qt::AlignLeft,
          display::codes(
              {{0, QStringLiteral("Праздничный день")}, {1, QStringLiteral("Работа в выходные")}}),
          {},
          160}},
        this);

    auto* layout = new QVBoxLayout(this);
    Label_Header =
        form_parts::headerLabel(QStringLiteral("Справочник праздничных и рабочих дней"), this);
    layout->addWidget(Label_Header);
    Label_Info2 = new QLabel(
        QStringList{
            QStringLiteral("В случае, если вы изменяете этот справочник ( удаляете день или "
                           "добавляете новый, или меняете параметры дня ), то после окончания "
                           "изменений всех дней, для корректировки расписания отчётностей за "
                           "период :"),
            QString(),
            QStringLiteral("[ 31 декабря предыдущего года - 31 декабря текущего года ],"),
            QString(),
            QStringLiteral("необходимо нажать кнопку \"Откорректировать расписание...\"."),
            QString(),
            QStringLiteral("При создании расписания в базе данных, при выпадении дня сдачи "
                           "отчётности на праздничный день, день сдачи будет перенесён вперёд; "
                           "при выпадении дня сдачи на выходной день, являющийся рабочим днём, "
                           "день сдачи будет установлен на этот выходной день."),
        }
            .join(QStringLiteral("\r\n")),
        this);
    Label_Info2->setObjectName(QStringLiteral("Label_Info2"));
    Label_Info2->setWordWrap(true);
    layout->addWidget(Label_Info2);

    ToolBar_Main = new QWidget(this);
    ToolBar_Main->setObjectName(QStringLiteral("ToolBar_Main"));
    auto* bar = new QHBoxLayout(ToolBar_Main);
    bar->setContentsMargins(0, 0, 0, 0);
    TBtn_Add = form_parts::toolButton(ToolBar_Main, "TBtn_Add", QStyle::SP_FileDialogNewFolder,
                                      QStringLiteral("Добавить новый праздник"));
    TBtn_Chng = form_parts::toolButton(ToolBar_Main, "TBtn_Chng", QStyle::SP_FileDialogDetailedView,
                                       QStringLiteral("Редактировать праздник"));
    TBtn_Del = form_parts::toolButton(ToolBar_Main, "TBtn_Del", QStyle::SP_TrashIcon,
                                      QStringLiteral("Удалить праздник"));
    TBtn_CorrectHistory = form_parts::toolButton(
        ToolBar_Main, "TBtn_CorrectHistory", QStyle::SP_BrowserReload,
        QStringLiteral("Откорректировать расписание с учётом праздничных дней"));
    TBtn_ImportCalendar = form_parts::toolButton(ToolBar_Main, "TBtn_ImportCalendar",
                                                 QStyle::SP_DialogOpenButton, kImportCaption);
    TBtn_ImportCalendar->setText(kImportCaption + QStringLiteral(" ..."));
    TBtn_ImportCalendar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFrame* line = form_parts::separator(ToolBar_Main, "TBtn_Sep_01");
    QFrame* importLine = form_parts::separator(ToolBar_Main, "TBtn_Sep_02");
    auto* correctLabel =
        new QLabel(QStringLiteral("Откорректировать расписание :    "), ToolBar_Main);
    correctLabel->setObjectName(QStringLiteral("Label_CorrectHistory"));
    bar->addWidget(TBtn_Add);
    bar->addWidget(TBtn_Chng);
    bar->addWidget(TBtn_Del);
    bar->addWidget(line);
    bar->addWidget(correctLabel);
    bar->addWidget(TBtn_CorrectHistory);
    bar->addWidget(importLine);
    bar->addWidget(TBtn_ImportCalendar);
    bar->addStretch(1);
    layout->addWidget(ToolBar_Main);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск по наименованию :"), this));
    Edit_Search = new QLineEdit(this);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    Edit_Search->setMaxLength(64);
    search->addWidget(Edit_Search, 1);
    layout->addLayout(search);

    DBGrid_BuhAccount = new DataGrid(model, &env.dialogs, this);
    DBGrid_BuhAccount->setObjectName(kGridName);
    layout->addWidget(DBGrid_BuhAccount, 1);

    // Only the close button is taken from the button row; closing ends in done, which saves the
    // layout.
    Btn_Cancel =
        form_parts::addButtonRow(layout, this, QString(), QStringLiteral("Закрыть")).cancel;
    resize(760, 620);

    connect(TBtn_Add, &QToolButton::clicked, this, &TBuhHolidaysForm::TBtn_AddClick);
    connect(TBtn_Chng, &QToolButton::clicked, this, &TBuhHolidaysForm::TBtn_ChngClick);
    connect(TBtn_Del, &QToolButton::clicked, this, &TBuhHolidaysForm::TBtn_DelClick);
    connect(TBtn_CorrectHistory, &QToolButton::clicked, this,
            &TBuhHolidaysForm::TBtn_CorrectHistoryClick);
    connect(TBtn_ImportCalendar, &QToolButton::clicked, this,
            &TBuhHolidaysForm::TBtn_ImportCalendarClick);
    connect(Edit_Search, &QLineEdit::textChanged, this, &TBuhHolidaysForm::Edit_SearchChange);
    // Lets eventFilter turn arrow keys typed in the search box into row steps on the dataset.
    Edit_Search->installEventFilter(this);
    // The change button's enabled state stands in for "a row exists", so a double-click on an
    // empty grid does nothing.
    connect(DBGrid_BuhAccount, &DataGrid::rowDoubleClicked, this, [this] {
        if (TBtn_Chng->isEnabled())
            TBtn_ChngClick();
    });
    // Keeps the change and delete buttons in step with whether the dataset has rows. The handlers
    // also check hasRows themselves, so they don't rely on the button state alone.
    connect(qBuhHolidays, &fb::Dataset::afterScroll, this,
            &TBuhHolidaysForm::qBuhHolidaysAfterScroll);

    // Opened after the signals are connected and before the layout restore, which needs the grid
    // already built.
    qBuhHolidays->open();
    window_state::restore(env.settings, kStatePath, env.dialogs, this,
                          [this](const FormState& state) {
                              window_state::applyStateAndSize(this, state);
                              DBGrid_BuhAccount->restoreFrom(state, kGridName);
                          });
    // Decided once: without organisations there is no schedule to correct.
    TBtn_CorrectHistory->setEnabled(env.organizations && env.organizations->isOpen() &&
                                    !env.organizations->isEmpty());
}

TBuhHolidaysForm::~TBuhHolidaysForm() = default;

bool TBuhHolidaysForm::hasRows() const {
    // A closed dataset counts as having no rows, so edit and delete are refused before it opens.
    return qBuhHolidays->isOpen() && !qBuhHolidays->isEmpty();
}

void TBuhHolidaysForm::qBuhHolidaysAfterScroll() {
    TBtn_Chng->setEnabled(hasRows());
    TBtn_Del->setEnabled(hasRows());
}

void TBuhHolidaysForm::Edit_SearchChange() {
    // Lowercasing both the typed text and each NAME makes the match case-insensitive. For example,
    // "год" matches a day named "Новый Год".
    const QString search = Edit_Search->text().toLower();
    if (search.isEmpty()) {
        // An empty search removes the filter instead of setting one that would match every row.
        qBuhHolidays->clearFilter();
        return;
    }
    // The field index is looked up once and captured, so the predicate doesn't search fields by
    // name for every row.
    const int nameField = qBuhHolidays->fieldIndex(QStringLiteral("NAME"));
    qBuhHolidays->setFilter([search, nameField](const fb::Dataset& d, int sourceRow) {
        return d.sourceValue(sourceRow, nameField).toString().toLower().contains(search);
    });
}

void TBuhHolidaysForm::TBtn_AddClick() {
    // Clearing the text fires Edit_SearchChange, which drops any name filter before the new day is
    // appended.
    Edit_Search->clear();
    editHoliday(0);
}

void TBuhHolidaysForm::TBtn_ChngClick() {
    // Reached from the button and from a grid double-click; it edits the current row only.
    if (!hasRows())
        return;
    editHoliday(1);
}

// Mode 0 appends a new row; any other value edits the current row. The entry dialog works on the
// same dataset.
void TBuhHolidaysForm::editHoliday(int mode) {
    TBuhHolidaysAEForm form(*qBuhHolidays, this);
    form.setEditMode(mode);
    // Only edit mode prefills the entry fields from the current row; a new day starts from the
    // dialog's defaults.
    if (mode == 0) {
        form.setWindowTitle(QStringLiteral("Новый праздник"));
    } else {
        form.setWindowTitle(QStringLiteral("Редактирование праздника"));
        form.Edit_Buh_Holidays_Name->setText(
            qBuhHolidays->fieldValue(QStringLiteral("NAME")).toString());
        form.SE_Day_Month->setValue(qBuhHolidays->fieldValue(QStringLiteral("DAY_MONTH")).toInt());
        form.SE_Month_Year->setValue(
            qBuhHolidays->fieldValue(QStringLiteral("MONTH_YEAR")).toInt());
        form.setHolidayWork(qBuhHolidays->fieldValue(QStringLiteral("HOLIDAY_WORK")).toInt());
    }
    // A rejected dialog leaves the dataset untouched, so no append or edit is ever opened.
    if (m_env.dialogs.exec(form) != QDialog::Accepted)
        return;
    try {
        // The dataset is put into insert or edit state only after acceptance, so cancel in the
        // catch always has a pending change to drop.
        if (mode == 0)
            qBuhHolidays->append();
        else
            qBuhHolidays->edit();
        qBuhHolidays->setFieldValue(QStringLiteral("NAME"), form.nameValue());
        qBuhHolidays->setFieldValue(QStringLiteral("DAY_MONTH"), form.SE_Day_Month->value());
        qBuhHolidays->setFieldValue(QStringLiteral("MONTH_YEAR"), form.SE_Month_Year->value());
        qBuhHolidays->setFieldValue(QStringLiteral("HOLIDAY_WORK"), form.holidayWork());
        // Any fb::Error from the field writes or from post lands in the catch with the dataset
        // still in insert or edit state.
        qBuhHolidays->post();
    } catch (const fb::Error& e) {
        // Usually a name the calendar holds already; the change is dropped.
        qBuhHolidays->cancel();
        m_env.dialogs.error(
            this,
            refusedWriteText(e, QStringLiteral("Произошла ошибка записи в базу данных, возможно, "
                                               "праздник с таким наименованием уже присутствует в "
                                               "базе данных.")),
            QStringLiteral("Праздничный день"));
        return;
    }
    // Read again so the day takes its place in month and day order.
    qBuhHolidays->refresh();
}

void TBuhHolidaysForm::TBtn_DelClick() {
    if (!hasRows())
        return;
    // The name is read before the question so the confirmation text names the row that
    // deleteCurrent will remove.
    const QString name = qBuhHolidays->fieldValue(QStringLiteral("NAME")).toString();
    if (!m_env.dialogs.ask(this,
                           QStringList{QStringLiteral("Для удаления выбран праздничный день \"") +
                                           name + QStringLiteral("\"."),
                                       QStringLiteral(" "),
                                       QStringLiteral("Вы действительно желаете удалить этот "
                                                      "праздничный день из справочника?")}
                               .join(QLatin1Char('\n')),
                           QStringLiteral("Удаление праздничного дня"), MsgIcon::Warning))
        return;
    try {
        // A failed delete is only reported; no refresh follows, so the grid keeps what the dataset
        // holds.
        qBuhHolidays->deleteCurrent();
    } catch (const fb::Error& e) {
        m_env.dialogs.unhandledError(e.displayText());
    }
}

// Builds the confirmation text for year Y: the range runs from 31 December of Y−1 to 31 December
// of Y, which matches the range in the form's info label.
QString TBuhHolidaysForm::correctionQuestion(int year) {
    return QStringLiteral(
               "После изменения списка праздничных дней, необходимо откорректировать расписание "
               "сдачи бухгалтерской отчётности за текущий год.\nКорректировка расписания будет "
               "заключаться в следующем :\n \n- при выпадении дня сдачи отчётности на "
               "праздничный день, день сдачи будет перенесён вперёд.\n- при выпадении дня сдачи "
               "на выходной день, являющийся рабочим днём, день сдачи будет установлен на этот "
               "выходной день. \n \nИзменить расписание за текущий год, а именно :\n \n   c: 31 "
               "декабря ") +
           QString::number(year - 1) + QStringLiteral(" года") + QStringLiteral("\n") +
           QStringLiteral("  по: 31 декабря ") + QString::number(year) + QStringLiteral(" года") +
           QStringLiteral("\n") + QStringLiteral(" ") + QStringLiteral("\n") +
           QStringLiteral("в соответствии со списком праздничных дней ?");
}

void TBuhHolidaysForm::TBtn_CorrectHistoryClick() {
    // The year comes from the environment clock, the same clock handed to correctSchedule, so the
    // question and the work agree.
    const int year = m_env.clock.currentYear();
    if (!m_env.dialogs.ask(this, correctionQuestion(year),
                           QString::fromUtf8(run_messages::kCorrectionCaption), MsgIcon::Warning))
        return;
    CorrectionResult result;
    {
        BusyScope busy(m_env.busy, this, QStringLiteral("Выпоняется операция...."));
        EventPump pump;
        // The progress callback ignores its number and only pumps pending events, so the window
        // keeps repainting during the correction. m_holidays is handed over here, and holidays()
        // exposes it afterwards.
        result =
            correctSchedule(m_env.attachment, m_env.clock, m_holidays, [&pump](int) { pump(); });
    }
    m_env.dialogs.message(run_messages::correctionDone(result, this));
}

void TBuhHolidaysForm::TBtn_ImportCalendarClick() {
    const QString path = file_choice::choose(
        m_env.dialogs, this, "OpenDialogCalendar", file_choice::Mode::Open, kImportCaption,
        QStringLiteral("Производственный календарь (*.xml *.csv);;Все файлы (*)"), QString());
    // An empty path means the file dialog was cancelled; nothing is read.
    if (path.isEmpty())
        return;
    production_calendar::Calendar calendar;
    QList<store::holidays::Record> current;
    // Both reads share one try block, so a bad file or a failed database read stops before the
    // preview, and nothing has been written yet.
    try {
        calendar = production_calendar::readFile(path);
        current = store::holidays::readAll(m_env.attachment);
    } catch (const production_calendar::FileError& e) {
        m_env.dialogs.error(this, e.message() + QStringLiteral("\nКалендарь не изменён."),
                            kImportCaption);
        return;
    } catch (const fb::Error& e) {
        m_env.dialogs.error(this,
                            QStringLiteral("Не удалось прочитать справочник праздничных дней.\n") +
                                e.message().trimmed(),
                            kImportCaption);
        return;
    }
    // The preview gets only the file name, the clock's year and the stored records; the plan it
    // returns decides what apply writes.
    TCalendarImportForm preview(calendar, QFileInfo(path).fileName(), m_env.clock.currentYear(),
                                current, this);
    if (m_env.dialogs.exec(preview) != QDialog::Accepted)
        return;
    const holiday_plan::Plan plan = preview.plan();
    try {
        // The database changes only here; a refusal leaves the stored calendar as it was, as the
        // message says.
        calendar_import::apply(m_env.attachment, plan);
    } catch (const fb::Error& e) {
        m_env.dialogs.error(this,
                            QStringLiteral("Календарь не изменён: база данных не приняла "
                                           "изменения.\n") +
                                e.message().trimmed(),
                            kImportCaption);
        return;
    }
    // Re-reads so the grid shows the calendar as applied.
    qBuhHolidays->refresh();
    // Reports the plan's own counts. For example, a plan with 3 added, 1 removed and 10 kept days
    // prints 3, 1 and 10 with plan.year.
    const QString done =
        QStringLiteral("Календарь на %1 год загружен: добавлено дней — %2, удалено — %3, без "
                       "изменений — %4.")
            .arg(plan.year)
            .arg(plan.added.size())
            .arg(plan.removed.size())
            .arg(plan.kept.size());
    m_env.dialogs.information(this, done, kImportCaption);
    // The deadlines already in the schedule still stand on the old calendar.
    if (TBtn_CorrectHistory->isEnabled())
        TBtn_CorrectHistoryClick();
}

// Every way of closing the dialog ends here, so the layout is saved once per close, before the
// base class hides the dialog.
void TBuhHolidaysForm::done(int result) {
    window_state::save(m_env.settings, kStatePath, m_env.dialogs, this, [this](FormState& state) {
        window_state::storeStateAndSize(this, state);
        DBGrid_BuhAccount->saveTo(state, kGridName);
    });
    QDialog::done(result);
}

bool TBuhHolidaysForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the arrow key so the line edit doesn't also handle it; all other
    // events go to the base filter.
    if (watched == Edit_Search && form_parts::stepOnArrowKey(event, *qBuhHolidays))
        return true;
    return QDialog::eventFilter(watched, event);
}
