/*
 * Builds and runs the modal window that lists one organisation's report deadlines through a
 * ScheduleListController, with filters, three counters, a comment memo and commands to mark,
 * print, export and trace entries. The constructor builds the controls and takes qBuhHistory from
 * the controller for the grid's model. It then wires every filter control to closeList, so any
 * change empties the list until SBtn_FilterClick reads it again and CountOrgStatuses refills the
 * counters. Closing the dataset resets the counters through stateChanged, and m_counted mirrors
 * what they show for the print header. open() loads the assigned report IDs before the first
 * filter, and window state is restored in the constructor and saved in done.
 */
#include "tracking/buh_org_operations_form.h"

#include "tracking/calendar_export.h"
#include "tracking/entry_trail.h"
#include "tracking/print_commands.h"

#include "books/books_environment.h"
#include "books/report_picker.h"
#include "core/clock.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "status/entry_status.h"
#include "store/history.h"
#include "store/operations_list.h"
#include "tracking/period_controls.h"
#include "tracking/schedule_list_controller.h"
#include "tracking/submission_marking.h"
#include "widgets/button_edit.h"
#include "widgets/caption_strip.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/dialogs.h"
#include "widgets/spin_edit.h"
#include "widgets/window_state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Settings key under which the window's state and size are restored in the constructor and saved
// in done.
const char kStatePath[] = "BUH_ORG_OPERATIONS\\";

// Colours a label's text through its WindowText palette role; bold only adds weight and never
// clears it.
void paintText(QLabel* label, const QColor& colour, bool bold = false) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
}

// Dates in the workstation's Russian form, e.g. "05 апр. 2025".
ColumnDef::DisplayFn russianDate(const QString& format) {
    // An invalid or null value, as for a report not yet submitted, shows as an empty cell rather
    // than a default date.
    return [format](const QVariant& value, const fb::Dataset&, int) {
        if (!value.isValid() || value.isNull())
            return QString();
        // Built once on first use and shared by every column made here, whatever its format.
        static const QLocale russian(QLocale::Russian);
        return russian.toString(value.toDateTime(), format);
    };
}

// Adapts one dataset row to the field getter buhEntryFrom expects; the lambda captures d and row
// by reference, which is sound only because it is called before entryAt returns.
BuhEntry entryAt(const fb::Dataset& d, int row) {
    return buhEntryFrom([&](const QString& field) { return d.value(row, field); });
}

} // namespace

TBuhOrgOperationsForm::TBuhOrgOperationsForm(BooksEnvironment& env, int organisationId,
                                             const QString& organisationName, QWidget* parent)
    : QDialog(parent), m_env(env), m_organisationId(organisationId),
      m_organisationName(organisationName) {
    setObjectName(QStringLiteral("TBuhOrgOperationsForm"));
    setWindowTitle(QStringLiteral("Операции над бухгалтерскими отчётами"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(920, 630);

    // Must come before buildGrid, since the model built there wraps the controller's list and has
    // nothing to show without it.
    m_controller = new ScheduleListController(env.attachment, store::ListNames::Operations, this);
    qBuhHistory = &m_controller->list();
    qBuhHistory->setObjectName(QStringLiteral("qBuhHistory"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    // Top to bottom: header band, filters beside counters, grid taking the spare height, comment
    // memo, then the button row.
    layout->addWidget(buildHeader(organisationName));
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(6, 2, 6, 2);
    filters->addWidget(buildFilters(), 1);
    filters->addWidget(buildCounters());
    layout->addLayout(filters);
    buildGrid();
    layout->addWidget(DBGrid_BuhHistory, 1);
    Memo_BuhAccComments = new QPlainTextEdit(this);
    Memo_BuhAccComments->setObjectName(QStringLiteral("Memo_BuhAccComments"));
    Memo_BuhAccComments->setReadOnly(true);
    Memo_BuhAccComments->setMaximumHeight(70);
    QPalette memo = Memo_BuhAccComments->palette();
    memo.setColor(QPalette::Text, QColor(9, 83, 115));
    Memo_BuhAccComments->setPalette(memo);
    layout->addWidget(Memo_BuhAccComments);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 0);
    // Every button made here gets an icon from the current style and autoDefault off, so Enter in
    // the dialog does not press Set, Cancel or Close.
    const auto button = [this, buttons](const char* name, const QString& caption,
                                        const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    SBtn_Acc_Set = button("SBtn_Acc_Set", QStringLiteral("Сдать ..."),
                          QStringLiteral("Установить отметку о сдаче отчётности"),
                          QStyle::SP_DialogApplyButton);
    SBtn_Acc_Cancel = button("SBtn_Acc_Cancel", QStringLiteral("Отменить сдачу"),
                             QStringLiteral("Отменить отметку о сдаче отчётности"),
                             QStyle::SP_DialogCancelButton);
    SBtn_Acc_Print = button("SBtn_Acc_Print", QStringLiteral("Печать ..."),
                            QStringLiteral("Распечатать отчётности"), QStyle::SP_FileIcon);
    buttons->addStretch(1);
    Btn_Cancel =
        button("Btn_Cancel", QStringLiteral("Закрыть"), QString(), QStyle::SP_DialogCloseButton);
    layout->addLayout(buttons);
    // Wide enough for the period choices beside the counters, whatever the font.
    resize(std::max(980, sizeHint().width()), 680);

    // Created before the print, export and trail commands are added, since each of them appends
    // actions to this menu.
    PM_Print = new QMenu(this);
    PM_Print->setObjectName(QStringLiteral("PM_Print"));
    // The list is described through a lambda, so printing reads the filters and counters at the
    // moment it is asked for, not as they stood at construction.
    printing::addOperationsPrintCommands(PM_Print, this, [this] { return printedList(); });
    calendar_export::addExportCommand(PM_Print, "PM_Print_ExportIcs", this,
                                      [this] { return exportSource(); });
    entry_trail::installOperationsTrail(*this);

    // Marking works on the controller's list, so it has to follow the controller's creation.
    m_marking = std::make_unique<SubmissionMarking>(
        *m_controller, env.dialogs, env.clock, this,
        SubmissionMarking::Options{env.sharedDatabase, env.seatUserId});

    connect(SBtn_Filter, &QPushButton::clicked, this, &TBuhOrgOperationsForm::SBtn_FilterClick);
    connect(SBtn_Acc_Set, &QPushButton::clicked, this, &TBuhOrgOperationsForm::SBtn_Acc_SetClick);
    connect(SBtn_Acc_Cancel, &QPushButton::clicked, this,
            &TBuhOrgOperationsForm::SBtn_Acc_CancelClick);
    connect(SBtn_Acc_Print, &QPushButton::clicked, this,
            &TBuhOrgOperationsForm::SBtn_Acc_PrintClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a row does the same as the Set button.
    connect(DBGrid_BuhHistory, &DataGrid::rowDoubleClicked, this,
            [this](int) { SBtn_Acc_SetClick(); });
    connect(CE_BuhAccounts, &ButtonEdit::buttonClicked, this,
            &TBuhOrgOperationsForm::CE_BuhAccountsButtonClick);
    connect(CE_BuhAccounts, &ButtonEdit::doubleClicked, this,
            &TBuhOrgOperationsForm::CE_BuhAccountsButtonClick);
    // Any change of a filter closes the list, so the grid never shows rows read under different
    // filters; the closing resets the counters through stateChanged below.
    for (QRadioButton* r : {RBtn_Buh_SdanNesdan, RBtn_Buh_Sdan, RBtn_Buh_Nesdan})
        connect(r, &QRadioButton::clicked, this, &TBuhOrgOperationsForm::closeList);
    connect(RBtn_BuhAllDB, &QRadioButton::clicked, this, [this] {
        paintPeriodControls(false);
        closeList();
    });
    connect(RBtn_BuhDT, &QRadioButton::clicked, this, [this] {
        paintPeriodControls(true);
        closeList();
    });
    for (QComboBox* box : {CB_BuhMonth_Begin, CB_BuhMonth_End})
        connect(box, &QComboBox::currentIndexChanged, this, &TBuhOrgOperationsForm::closeList);
    for (SpinEdit* edit : {SE_BuhYear_Begin, SE_BuhYear_End})
        connect(edit, &QSpinBox::valueChanged, this, &TBuhOrgOperationsForm::closeList);
    // The memo follows the current row's COMMENTS only while the list is open and positioned; when
    // it closes, the memo keeps its last text.
    connect(qBuhHistory, &fb::Dataset::afterScroll, this, [this] {
        if (qBuhHistory->isOpen() && qBuhHistory->currentRow() >= 0)
            Memo_BuhAccComments->setPlainText(
                qBuhHistory->fieldValue(QStringLiteral("COMMENTS")).toString());
    });
    connect(qBuhHistory, &fb::Dataset::stateChanged, this, [this] {
        if (!qBuhHistory->isOpen())
            resetCounters();
    });

    // The current quarter of the current year.
    const QDate today = env.clock.today();
    // The years run from 2017 to next year and start on this one; for example, with today in 2025
    // the range is 2017 to 2026 and both show 2025.
    for (SpinEdit* edit : {SE_BuhYear_Begin, SE_BuhYear_End}) {
        edit->setRange(2017, today.year() + 1);
        edit->setValue(today.year());
    }
    // first and last are 1-based months, while the combo indexes start at 0, hence the minus one;
    // chosenFilter adds it back.
    const auto [first, last] = store::quarterMonths(today);
    CB_BuhMonth_Begin->setCurrentIndex(first - 1);
    CB_BuhMonth_End->setCurrentIndex(last - 1);

    // Runs after the default resize above, so a saved state and size replace it.
    window_state::restore(
        env.settings, QString::fromLatin1(kStatePath), env.dialogs, this,
        [this](const FormState& state) { window_state::applyStateAndSize(this, state); });
}

void TBuhOrgOperationsForm::open(BooksEnvironment& env, int organisationId,
                                 const QString& organisationName, QWidget* owner) {
    // The form lives on the stack for the call, and exec blocks until it closes.
    TBuhOrgOperationsForm form(env, organisationId, organisationName, owner);
    // Read first, so the report picker is limited to the organisation's assigned reports from the
    // start; the list is then read and counted before the window appears.
    form.LoadOrgAccountIds();
    form.SBtn_FilterClick();
    env.dialogs.exec(form);
}

TBuhOrgOperationsForm::~TBuhOrgOperationsForm() = default;

QWidget* TBuhOrgOperationsForm::buildHeader(const QString& organisationName) {
    // A filled band with a fixed blue background; the organisation label replaces its placeholder
    // text only when a name was given.
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("Panel_Header"));
    band->setAutoFillBackground(true);
    QPalette p = band->palette();
    p.setColor(QPalette::Window, QColor(104, 140, 248));
    band->setPalette(p);
    auto* v = new QVBoxLayout(band);
    v->setContentsMargins(10, 6, 10, 6);
    auto* title =
        new QLabel(QStringLiteral("Операции над бухгалтерскими отчётами для организации :"), band);
    paintText(title, Qt::white, true);
    Label_Info2 = new QLabel(QStringLiteral("Для организации :"), band);
    Label_Info2->setObjectName(QStringLiteral("Label_Info2"));
    paintText(Label_Info2, QColor(196, 245, 129), true);
    if (!organisationName.isEmpty())
        Label_Info2->setText(organisationName);
    auto* note = new QLabel(QStringLiteral("В этом окне выводятся отчёты только для прикреплённых "
                                           "сейчас  к организации отчётностей"),
                            band);
    paintText(note, Qt::white);
    v->addWidget(title);
    v->addWidget(Label_Info2);
    v->addWidget(note);
    return band;
}

QWidget* TBuhOrgOperationsForm::buildFilters() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Бухгалт. отчётность :"), box), 0, 0);
    CE_BuhAccounts = new ButtonEdit(box);
    CE_BuhAccounts->setObjectName(QStringLiteral("CE_BuhAccounts"));
    CE_BuhAccounts->setText(report_picker::Choice().filterText());
    CE_BuhAccounts->setToolTip(QStringLiteral("Нажмите на кнопку для выбора отчётности"));
    // The report field spans the four columns to the right of its caption.
    grid->addWidget(CE_BuhAccounts, 0, 1, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Тип событий отчётов :"), box), 1, 0);
    RBtn_Buh_SdanNesdan = new QRadioButton(QStringLiteral("Сданные и не сданные отчёты"), box);
    RBtn_Buh_SdanNesdan->setObjectName(QStringLiteral("RBtn_Buh_SdanNesdan"));
    RBtn_Buh_SdanNesdan->setChecked(true);
    RBtn_Buh_Sdan = new QRadioButton(QStringLiteral("Только сданные отчёты"), box);
    RBtn_Buh_Sdan->setObjectName(QStringLiteral("RBtn_Buh_Sdan"));
    RBtn_Buh_Nesdan = new QRadioButton(QStringLiteral("Только не сданные отчёты"), box);
    RBtn_Buh_Nesdan->setObjectName(QStringLiteral("RBtn_Buh_Nesdan"));
    auto* events = new QWidget(box);
    // One under the other, so that the captions are read whole beside the counters.
    auto* eventsLayout = new QVBoxLayout(events);
    eventsLayout->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* r : {RBtn_Buh_SdanNesdan, RBtn_Buh_Sdan, RBtn_Buh_Nesdan})
        eventsLayout->addWidget(r);
    eventsLayout->addStretch(1);
    grid->addWidget(events, 1, 1, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Временной диапазон :"), box), 2, 0);
    auto* periods = new QWidget(box);
    auto* periodLayout = new QVBoxLayout(periods);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    RBtn_BuhAllDB = new QRadioButton(
        QStringLiteral(
            "Все отчёты, хранящиеся в базе данных  ( только для прикреплённых отчётностей )"),
        periods);
    RBtn_BuhAllDB->setObjectName(QStringLiteral("RBtn_BuhAllDB"));
    RBtn_BuhDT = new QRadioButton(QStringLiteral("Диапазон крайней сдачи отчётов  ( по умолчанию - "
                                                 "установлен текущий квартал ) :"),
                                  periods);
    RBtn_BuhDT->setObjectName(QStringLiteral("RBtn_BuhDT"));
    RBtn_BuhDT->setChecked(true);
    periodLayout->addWidget(RBtn_BuhAllDB);
    periodLayout->addWidget(RBtn_BuhDT);
    grid->addWidget(periods, 2, 1, 1, 4);

    CB_BuhMonth_Begin = new QComboBox(box);
    CB_BuhMonth_Begin->setObjectName(QStringLiteral("CB_BuhMonth_Begin"));
    CB_BuhMonth_End = new QComboBox(box);
    CB_BuhMonth_End->setObjectName(QStringLiteral("CB_BuhMonth_End"));
    for (QComboBox* c : {CB_BuhMonth_Begin, CB_BuhMonth_End}) {
        c->addItems(monthItems());
        // Chosen by mouse only.
        c->installEventFilter(this);
    }
    // Starts at 2017 to 2099; the constructor narrows the range and sets the current year
    // afterwards.
    SE_BuhYear_Begin = new SpinEdit(2017, 2099, 2017, box);
    SE_BuhYear_Begin->setObjectName(QStringLiteral("SE_BuhYear_Begin"));
    SE_BuhYear_End = new SpinEdit(2017, 2099, 2017, box);
    SE_BuhYear_End->setObjectName(QStringLiteral("SE_BuhYear_End"));
    grid->addWidget(new QLabel(QStringLiteral("С :"), box), 3, 1);
    grid->addWidget(CB_BuhMonth_Begin, 3, 2);
    grid->addWidget(SE_BuhYear_Begin, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("По :"), box), 4, 1);
    grid->addWidget(CB_BuhMonth_End, 4, 2);
    grid->addWidget(SE_BuhYear_End, 4, 3);
    SBtn_Filter = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                  QStringLiteral("Применить фильтр"), box);
    SBtn_Filter->setObjectName(QStringLiteral("SBtn_Filter"));
    SBtn_Filter->setToolTip(QStringLiteral("Применить фильтр"));
    SBtn_Filter->setAutoDefault(false);
    // Spans both date rows in the last column, which takes all the spare width.
    grid->addWidget(SBtn_Filter, 3, 4, 2, 1);
    grid->setColumnStretch(4, 1);
    return box;
}

QWidget* TBuhOrgOperationsForm::buildCounters() {
    Panel_Warnings = new QWidget(this);
    Panel_Warnings->setObjectName(QStringLiteral("Panel_Warnings"));
    Panel_Warnings->setAutoFillBackground(true);
    QPalette grey = Panel_Warnings->palette();
    // Dark enough that the yellow, pink and white counters read on it (contrast above 4.5).
    grey.setColor(QPalette::Window, QColor(80, 80, 80));
    Panel_Warnings->setPalette(grey);
    auto* grid = new QGridLayout(Panel_Warnings);
    grid->setContentsMargins(8, 6, 8, 6);
    // The row order, warnings, overdue, total, matches the order of m_counted and of the values
    // CountOrgStatuses writes.
    const struct {
        QLabel** value;
        const char* name;
        const char* caption;
        QColor colour;
    } rows[] = {
        {&Label_Warning_MinDays, "Label_Warning_MinDays",
         "Предупреждений о скорой сдаче :", QColor(253, 241, 41)},
        {&Label_Warning_Alarm, "Label_Warning_Alarm",
         "Просроченных, не сданных :", QColor(255, 200, 190)},
        {&Label_BuhCount, "Label_BuhCount", "Всего отфильтрованно отчётов :", QColor(Qt::white)},
    };
    int row = 0;
    // Each row makes a caption and a value label in the same colour and stores the value label
    // back into its member through the pointer, so the counters can be updated by name later.
    for (const auto& r : rows) {
        auto* caption = new QLabel(QString::fromUtf8(r.caption), Panel_Warnings);
        auto* value = new QLabel(QStringLiteral("---"), Panel_Warnings);
        value->setObjectName(QString::fromLatin1(r.name));
        paintText(caption, r.colour, true);
        paintText(value, r.colour, true);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1, Qt::AlignRight);
        *r.value = value;
        ++row;
    }
    return Panel_Warnings;
}

void TBuhOrgOperationsForm::buildGrid() {
    // A pointer to the environment's clock is captured by the display and colour lambdas, so
    // statuses and colours are worked out from now and today each time a cell is drawn.
    const Clock* clock = &m_env.clock;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    model = new DatasetModel(
        qBuhHistory,
        {{QStringLiteral("DT_END_ACCOUNT"),
          QStringLiteral("Отчётный период"),
          centred,
          [](const QVariant& v, const fb::Dataset& d, int row) {
              // The period cell combines the row's CYCLING with its DT_END_ACCOUNT date, so it is
              // read from two fields of the same row.
              return periodText(d.value(row, QStringLiteral("CYCLING")), v.toDate());
          },
          {},
          0},
         {QStringLiteral("DT_ACTION"), QStringLiteral("Крайняя дата сдачи"), Qt::AlignLeft,
          russianDate(QStringLiteral("dd MMM yyyy")), QColor(Qt::blue), 0},
         {QStringLiteral("DT_ACTUAL"),
          QStringLiteral("Дата сдачи бухгалтером"),
          Qt::AlignLeft,
          russianDate(QStringLiteral("dd MMM yyyy")),
          {},
          0},
         {QStringLiteral("CYCLING"),
          QStringLiteral("Цикличность"),
          centred,
          [](const QVariant& v, const fb::Dataset&, int) { return cyclingText(v); },
          {},
          0},
         {QStringLiteral("NAME"),
          QStringLiteral("Наименование отчётности"),
          Qt::AlignLeft,
          {},
          {},
          250},
         {QStringLiteral("USERS_NAME"), QStringLiteral("Кто сдал отчёт"), Qt::AlignLeft, {}, {}, 0},
         {QStringLiteral("ID"),
          QStringLiteral("Статус отчёта"),
          Qt::AlignLeft,
          [clock](const QVariant&, const fb::Dataset& d, int row) {
              // The ID column does not show the ID; it shows a status derived from the whole row
              // and the clock, which can change with time without the list being read again.
              return statusText(entryStatus(entryAt(d, row), clock->now(), clock->today()));
          },
          {},
          200},
         {QStringLiteral("DT_ADD_RECORD"),
          QStringLiteral("Запись в базу"),
          Qt::AlignLeft,
          russianDate(QStringLiteral("dd MMM yyyy HH:mm")),
          {},
          0}},
        this);
    // Colours are worked out twice per row: the plain call gives background and font, and the call
    // with the flag set supplies only the font placed third.
    model->setRowColours([clock](const fb::Dataset& d, int row) {
        const BuhEntry e = entryAt(d, row);
        const RowColours c =
            rowColours(e, clock->now(), clock->today(), false, ScheduleWindow::Operations);
        const RowColours h =
            rowColours(e, clock->now(), clock->today(), true, ScheduleWindow::Operations);
        return GridRowColours{c.background, c.font, h.font};
    });
    DBGrid_BuhHistory = new DataGrid(model, &m_env.dialogs, this);
    DBGrid_BuhHistory->setObjectName(QStringLiteral("DBGrid_BuhHistory"));
    DBGrid_BuhHistory->setContextMenu(PM_Print);
}

// Key presses and releases on either month combo are swallowed here, so the months cannot be
// changed from the keyboard; all other events go on to QDialog.
bool TBuhOrgOperationsForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == CB_BuhMonth_Begin || watched == CB_BuhMonth_End) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Centres the window over the owner's top-level frame, on the first show only, and only when there
// is a parent; m_centred keeps a later show from moving it again.
void TBuhOrgOperationsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the main window.
    if (!m_centred && parentWidget()) {
        m_centred = true;
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
}

// Called as the all-dates or date-range choice is clicked, to give the month and year controls the
// enabled or disabled look.
void TBuhOrgOperationsForm::paintPeriodControls(bool enabled) {
    period_controls::paint({CB_BuhMonth_Begin, CB_BuhMonth_End, SE_BuhYear_Begin, SE_BuhYear_End},
                           enabled);
}

// The IDs feed only the report picker's allowed choices, not chosenFilter; an organisation with
// none returns false.
bool TBuhOrgOperationsForm::LoadOrgAccountIds() {
    m_reportIds.clear();
    m_reportIds = store::assignedReportIds(m_env.attachment, m_organisationId);
    return !m_reportIds.isEmpty();
}

// Clearing m_counted as well keeps a print made after the list closes from repeating counts no
// longer on screen.
void TBuhOrgOperationsForm::resetCounters() {
    m_counted.reset();
    for (QLabel* label : {Label_Warning_MinDays, Label_Warning_Alarm, Label_BuhCount})
        label->setText(QStringLiteral("---"));
}

void TBuhOrgOperationsForm::closeList() {
    // The comment memo keeps its text.
    m_controller->close();
}

// Months go out 1-based; the events choice is SubmittedOnly or OpenOnly for the two narrow
// options, and All otherwise.
store::OperationsFilter TBuhOrgOperationsForm::chosenFilter() const {
    store::OperationsFilter filter;
    filter.organisationId = m_organisationId;
    filter.reportId = m_reportId;
    filter.allDates = RBtn_BuhAllDB->isChecked();
    filter.beginMonth = CB_BuhMonth_Begin->currentIndex() + 1;
    filter.beginYear = SE_BuhYear_Begin->value();
    filter.endMonth = CB_BuhMonth_End->currentIndex() + 1;
    filter.endYear = SE_BuhYear_End->value();
    filter.events = RBtn_Buh_Sdan->isChecked()     ? store::EventType::SubmittedOnly
                    : RBtn_Buh_Nesdan->isChecked() ? store::EventType::OpenOnly
                                                   : store::EventType::All;
    return filter;
}

// The list is closed first, so that if the new read fails, no old rows remain under new filters.
void TBuhOrgOperationsForm::SBtn_FilterClick() {
    closeList();
    const store::OperationsFilter filter = chosenFilter();
    try {
        // show returns false on a start after the end, for example April 2025 to March 2025; the
        // list then stays closed and the counters stay at "---".
        if (!m_controller->show(filter)) {
            m_env.dialogs.error(this,
                                QStringLiteral("Дата начала больше, чем дата окончания отчёта."),
                                QStringLiteral("Неверно указаны даты отчёта"));
            return;
        }
        CountOrgStatuses();
    } catch (const fb::Error& e) {
        // After a database error the list is closed again; a lost connection gets no dialog here,
        // while any other error is shown as unhandled.
        closeList();
        if (!e.isConnectionLost())
            m_env.dialogs.unhandledError(e.displayText());
    }
}

void TBuhOrgOperationsForm::CountOrgStatuses() {
    // One aggregate pass over the rows of the list just opened, in the snapshot it was read in;
    // the grid is not walked.
    const QString day = QStringLiteral(":COUNT_TODAY");
    // The two predicates are bound to COUNT_TODAY as today; matching holds their counts in the
    // same order, and value() gives 0 for a missing slot.
    const store::ListCounts counts =
        m_controller->countAsRead({statusPredicate(BuhEntryStatus::Warning, day),
                                   statusPredicate(BuhEntryStatus::AlarmNeSdan, day)},
                                  {{QStringLiteral("COUNT_TODAY"), m_env.clock.today()}});
    Label_Warning_MinDays->setText(QString::number(counts.matching.value(0)));
    Label_Warning_Alarm->setText(QString::number(counts.matching.value(1)));
    Label_BuhCount->setText(QString::number(counts.total));
    // Stored in the counters' order, for the print header made by printedList.
    m_counted = {counts.matching.value(0), counts.matching.value(1), counts.total};
}

printing::PrintedList TBuhOrgOperationsForm::printedList() const {
    // The header says what the controls say when the print is asked for.
    const OperationsListDescription list{chosenFilter(), CE_BuhAccounts->text(), m_counted};
    // const_cast is needed because PrintedList takes a non-const owner widget.
    return {const_cast<TBuhOrgOperationsForm*>(this),
            &m_env.dialogs,
            qBuhHistory,
            &m_env.clock,
            ScheduleWindow::Operations,
            QStringLiteral("frxDBD_BuhHistory"),
            operationsListTexts(list)};
}

calendar_export::ExportSource TBuhOrgOperationsForm::exportSource() const {
    // The organisation name is passed, so every exported entry carries this organisation rather
    // than a per-row name.
    return {const_cast<TBuhOrgOperationsForm*>(this), &m_env.dialogs,    qBuhHistory, &m_env.clock,
            m_controller->reportNameField(),          m_organisationName};
}

void TBuhOrgOperationsForm::SBtn_Acc_SetClick() {
    m_marking->setSubmitted();
}

void TBuhOrgOperationsForm::SBtn_Acc_CancelClick() {
    m_marking->cancelSubmitted();
}

// The menu drops down from the button's bottom-left corner.
void TBuhOrgOperationsForm::SBtn_Acc_PrintClick() {
    PM_Print->popup(SBtn_Acc_Print->mapToGlobal(QPoint(0, SBtn_Acc_Print->height())));
}

// The picker is opened for filtering, with the current report preselected and the organisation's
// assigned IDs as the only choices.
void TBuhOrgOperationsForm::CE_BuhAccountsButtonClick() {
    // Only the reports assigned to the organisation, and none switched off.
    const std::optional<report_picker::Choice> choice =
        report_picker::pick(m_env, m_env.dialogs, this,
                            {report_picker::Purpose::Filter, m_reportId, false, m_reportIds});
    // Cancelling the picker changes nothing.
    if (!choice)
        return;
    CE_BuhAccounts->setText(choice->filterText());
    // The text is refreshed on any choice, but the list closes only when the report really
    // changed; it is read again only by Apply filter.
    if (choice->id != m_reportId) {
        m_reportId = choice->id;
        closeList();
    }
}

// Every way of closing passes through done, so the window state is saved whether the user pressed
// Close or Escape.
void TBuhOrgOperationsForm::done(int result) {
    window_state::save(m_env.settings, QString::fromLatin1(kStatePath), m_env.dialogs, this,
                       [this](FormState& state) { window_state::storeStateAndSize(this, state); });
    QDialog::done(result);
}
