/*
 * Builds the schedule tab: a filter column on the left and, on the right, the grid over the
 * controller's data set above a details panel of labelled values and a read-only comment box. The
 * constructor creates the ScheduleListController first, because the grid model, the menu commands
 * and the marking helper all work on its data set. The model renders each column from fields of
 * its own row and the clock, and colours rows by entry status. The actions menu is built before
 * the filters and the grid, since the toolbar button and the grid's context menu both take it.
 * Marking goes through a SubmissionMarking created last, whose user is set later by
 * setBooksEnvironment.
 */
#include "tracking/schedule_tab.h"

#include "tracking/calendar_export.h"
#include "tracking/print_commands.h"

#include "books/books_environment.h"
#include "books/report_picker.h"
#include "core/clock.h"
#include "fb/dataset.h"
#include "status/entry_status.h"
#include "tracking/schedule_list_controller.h"
#include "tracking/statistics_panel.h"
#include "tracking/submission_marking.h"
#include "widgets/button_edit.h"
#include "widgets/caption_strip.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/spin_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads fields of the given row rather than the current one, so the model can draw any row without
// moving the data set.
BuhEntry entryAt(const fb::Dataset& d, int row) {
    return buhEntryFrom([&](const QString& field) { return d.value(row, field); });
}

// Every section caption in the tab is made here, so they all look the same.
QLabel* header(const QString& text) {
    return new CaptionStrip(text);
}

// Text of the organisation box while no organisation is chosen; kept as a UTF-8 array and
// converted with fromUtf8 where it is used.
const char kNoOrganisation[] = "Организация не указана";

} // namespace

ScheduleTab::ScheduleTab(fb::Attachment& attachment, Dialogs* dialogs, const Clock& clock,
                         QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_clock(clock) {
    setObjectName(QStringLiteral("TS_BuhShedule"));
    // Parented to the tab, so the controller and its data set are destroyed with it.
    m_controller = new ScheduleListController(attachment, store::ListNames::Schedule, this);
    // Not owned: it points into the controller and stays valid only as long as the controller
    // does.
    qBuhAccShed = &m_controller->list();
    qBuhAccShed->setObjectName(QStringLiteral("qBuhAccShed"));

    // The column and colour lambdas capture this pointer, so the Clock passed in must outlive the
    // tab; the model calls them on each repaint.
    const Clock* clk = &clock;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // One formatter is shared by the deadline column and the column for when the record was added.
    const auto dateTime = display::dateTime(QStringLiteral("dd.MM.yyyy hh:mm "));
    // Each column names the field it reads; a formatter is given that value together with the data
    // set and row, so it can read other fields of the same row.
    model = new DatasetModel(
        qBuhAccShed,
        {{QStringLiteral("DT_END_ACCOUNT"),
          QStringLiteral("Отчётный период"),
          Qt::AlignLeft,
          [](const QVariant& v, const fb::Dataset& d, int row) {
              // The period text joins the row's CYCLING value with the period's end date.
              return periodText(d.value(row, QStringLiteral("CYCLING")), v.toDate());
          },
          {},
          0},
         {QStringLiteral("DT_ACTION"), QStringLiteral("Крайняя дата сдачи"), Qt::AlignLeft,
          dateTime, QColor(Qt::blue), 0},
         {QStringLiteral("DT_ACTUAL"),
          QStringLiteral("Дата сдачи бухгалтером"),
          Qt::AlignLeft,
          [clk](const QVariant&, const fb::Dataset& d, int row) {
              // The text depends on the clock's current time, so it can change on repaint while
              // the data stays the same.
              return actualDateText(entryAt(d, row), clk->now());
          },
          {},
          0},
         {QStringLiteral("CYCLING"),
          QStringLiteral("Цикличность"),
          centred,
          [](const QVariant& v, const fb::Dataset&, int) { return cyclingText(v); },
          {},
          0},
         {QStringLiteral("BUH_ACCOUNT_NAME"),
          QStringLiteral("Наименование отчётности"),
          Qt::AlignLeft,
          {},
          {},
          250},
         {QStringLiteral("USERS_SDAL_NAME"),
          QStringLiteral("Кто сдал отчёт"),
          Qt::AlignLeft,
          {},
          {},
          0},
         {QStringLiteral("ID"),
          QStringLiteral("Статус отчёта"),
          centred,
          [clk](const QVariant&, const fb::Dataset& d, int row) {
              // A row whose ID is not valid gets no status, so statusText is given nullopt.
              return statusText(entryAt(d, row).id.isValid()
                                    ? entryStatus(entryAt(d, row), clk->now(), clk->today())
                                    : std::nullopt);
          },
          {},
          0},
         {QStringLiteral("ORGANIZATION_NAME"),
          QStringLiteral("Организация"),
          Qt::AlignLeft,
          {},
          {},
          200},
         {QStringLiteral("DT_ADD_RECORD"),
          QStringLiteral("Запись в базу"),
          Qt::AlignLeft,
          dateTime,
          {},
          0}},
        this);
    // rowColours is called twice per row: the background and font come from the call with false,
    // and the grid's third colour is the font from the call with true.
    model->setRowColours([clk](const fb::Dataset& d, int row) {
        const RowColours c = rowColours(entryAt(d, row), clk->now(), clk->today(), false,
                                        ScheduleWindow::ScheduleTab);
        const RowColours h = rowColours(entryAt(d, row), clk->now(), clk->today(), true,
                                        ScheduleWindow::ScheduleTab);
        return GridRowColours{c.background, c.font, h.font};
    });

    // No margins or spacing, so the caption strip and the splitter fill the tab edge to edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header(QStringLiteral(
        "  Расписание создаётся в справочнике отчётностей, здесь оно только выводится")));

    // Must run before buildFilters and before the grid is made, because the toolbar button and the
    // grid's context menu are both given PM_BuhAccShed.
    buildMenu();
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildFilters());

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    bottomSplitter = new QSplitter(Qt::Vertical, right);
    DBGrid_BuhHistory = new DataGrid(model, dialogs, bottomSplitter);
    DBGrid_BuhHistory->setObjectName(QStringLiteral("DBGrid_BuhHistory"));
    DBGrid_BuhHistory->setContextMenu(PM_BuhAccShed);
    bottomSplitter->addWidget(DBGrid_BuhHistory);
    bottomSplitter->addWidget(buildDetails());
    // The grid takes any extra height; 500 and 190 are only the starting heights of grid and
    // details.
    bottomSplitter->setStretchFactor(0, 1);
    bottomSplitter->setSizes({500, 190});
    rightLayout->addWidget(bottomSplitter);
    split->addWidget(right);
    // Only the right side grows with the window, so the filter column keeps its width.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // Made after the controller and the grid exist, since it works on the controller's list and is
    // given this tab.
    m_marking = std::make_unique<SubmissionMarking>(*m_controller, *m_dialogs, m_clock, this,
                                                    SubmissionMarking::Options{true});
    // Runs last, once every widget and action the handlers use exists.
    connectHandlers();
}

ScheduleTab::~ScheduleTab() = default;

void ScheduleTab::setBooksEnvironment(BooksEnvironment* env) {
    m_env = env;
    // With a null environment the marking helper keeps whatever user it had before.
    if (env)
        m_marking->setUser(true, env->seatUserId);
}

void ScheduleTab::buildMenu() {
    PM_BuhAccShed = new QMenu(this);
    PM_BuhAccShed->setObjectName(QStringLiteral("PM_BuhAccShed"));
    // The menu owns each action; the object name is the one the rest of the program finds it by.
    auto add = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        QAction* action = PM_BuhAccShed->addAction(style()->standardIcon(icon), caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    PM_BuhAcc_Create = add("PM_BuhAcc_Create", QStringLiteral("Показать расписание отчётов ..."),
                           QStyle::SP_FileDialogContentsView);
    PM_BuhAccShed->addSeparator();
    PM_BuhAcc_Set =
        add("PM_BuhAcc_Set", QStringLiteral("Сдать отчёт ..."), QStyle::SP_DialogApplyButton);
    PM_BuhAcc_Set->setShortcut(QKeySequence(Qt::Key_Insert));
    PM_BuhAcc_Cancel = add("PM_BuhAcc_Cancel", QStringLiteral("Отменить сдачу отчёта ..."),
                           QStyle::SP_DialogCancelButton);
    PM_BuhAcc_Cancel->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    PM_BuhAccShed->addSeparator();
    MenuItem1 = add("MenuItem1", QStringLiteral("Удалить выделенный отчёт из истории ..."),
                    QStyle::SP_TrashIcon);
    PM_BuhAcc_DelAll =
        add("PM_BuhAcc_DelAll", QStringLiteral("Удалить все отфильтрованные отчёты из истории ..."),
            QStyle::SP_DialogDiscardButton);
    PM_BuhAccShed->addSeparator();
    PM_BuhAcc_Print = PM_BuhAccShed->addMenu(style()->standardIcon(QStyle::SP_FileIcon),
                                             QStringLiteral("Печать"));
    PM_BuhAcc_Print->setObjectName(QStringLiteral("PM_BuhAcc_Print"));
    // Captures this, and the connections use the tab as context, so they end when the tab is
    // destroyed.
    printing::addSchedulePrintCommands(PM_BuhAcc_Print, this,
                                       [this](bool table) { return printedList(table); });
    calendar_export::addExportCommand(PM_BuhAccShed, "PM_BuhAcc_ExportIcs", this,
                                      [this] { return exportSource(); });
    // The keys of the menu work while the tab has the focus.
    for (QAction* action : {PM_BuhAcc_Set, PM_BuhAcc_Cancel}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
}

QWidget* ScheduleTab::buildFilters() {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    Panel_BuhParams = new QWidget;
    Panel_BuhParams->setObjectName(QStringLiteral("Panel_BuhParams"));
    auto* v = new QVBoxLayout(Panel_BuhParams);
    v->setContentsMargins(4, 4, 4, 4);

    auto* toolbar = new QToolBar(Panel_BuhParams);
    toolbar->setIconSize(QSize(32, 32));
    TBtn_BuhAccShedAction = new QToolButton(toolbar);
    TBtn_BuhAccShedAction->setObjectName(QStringLiteral("TBtn_BuhAccShedAction"));
    TBtn_BuhAccShedAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    TBtn_BuhAccShedAction->setToolTip(QStringLiteral("Действия над отчётностью"));
    TBtn_BuhAccShedAction->setMenu(PM_BuhAccShed);
    // A click opens the actions menu at once instead of waiting for a press on a separate arrow.
    TBtn_BuhAccShedAction->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(TBtn_BuhAccShedAction);
    v->addWidget(toolbar);

    Panel_Statistc = new StatisticsPanel(Panel_BuhParams);
    v->addWidget(Panel_Statistc);

    v->addWidget(header(QStringLiteral("  Не сданные отчёты")));
    // The boxes are made without a parent and placed by the loop below, which puts them under the
    // right headers.
    CB_Buh_NeSdan = new QCheckBox(QStringLiteral("Ещё не сданные, без предупреждения"));
    CB_Buh_Warning = new QCheckBox(QStringLiteral("С предупреждениями о скорой сдаче"));
    CB_Buh_Alarm_NeSdan = new QCheckBox(QStringLiteral("Просроченные, не сданные"));
    v->addWidget(header(QStringLiteral("  Сданные отчёты")));
    CB_Buh_Sdan = new QCheckBox(QStringLiteral("Сданные вовремя"));
    CB_Buh_Alarm_Sdan = new QCheckBox(QStringLiteral("Сданные, но просроченные"));
    CB_Buh_Alarm_Podozrenue = new QCheckBox(QStringLiteral("Сданные, подозрительные"));
    CB_Buh_Alarm_Podozrenue->setToolTip(suspiciousHintText());
    const QList<std::pair<QCheckBox*, const char*>> boxes{
        {CB_Buh_NeSdan, "CB_Buh_NeSdan"},
        {CB_Buh_Warning, "CB_Buh_Warning"},
        {CB_Buh_Alarm_NeSdan, "CB_Buh_Alarm_NeSdan"},
        {CB_Buh_Sdan, "CB_Buh_Sdan"},
        {CB_Buh_Alarm_Sdan, "CB_Buh_Alarm_Sdan"},
        {CB_Buh_Alarm_Podozrenue, "CB_Buh_Alarm_Podozrenue"}};
    int index = 0;
    for (const auto& [box, name] : boxes) {
        box->setObjectName(QString::fromLatin1(name));
        // Every status starts checked, so the first list shows entries of all kinds.
        box->setChecked(true);
        // The two groups sit under their own headers.
        v->insertWidget(index < 3 ? v->count() - 1 : v->count(), box);
        ++index;
    }

    v->addWidget(header(QStringLiteral("  Временной промежуток отчётов")));
    RBtn_BuhAllDB = new QRadioButton(QStringLiteral("Все отчёты, хранящиеся в базе данных"));
    RBtn_BuhAllDB->setObjectName(QStringLiteral("RBtn_BuhAllDB"));
    RBtn_BuhDT = new QRadioButton(QStringLiteral("Диапазон крайней сдачи отчётов  :"));
    RBtn_BuhDT->setObjectName(QStringLiteral("RBtn_BuhDT"));
    // The two period radio buttons share Panel_BuhParams as parent and so exclude each other; the
    // period range is the default.
    RBtn_BuhDT->setChecked(true);
    v->addWidget(RBtn_BuhAllDB);
    v->addWidget(RBtn_BuhDT);
    auto* period = new QGridLayout;
    CB_BuhMonth_Begin = new QComboBox;
    CB_BuhMonth_Begin->setObjectName(QStringLiteral("CB_BuhMonth_Begin"));
    CB_BuhMonth_Begin->addItems(monthItems());
    CB_BuhMonth_End = new QComboBox;
    CB_BuhMonth_End->setObjectName(QStringLiteral("CB_BuhMonth_End"));
    CB_BuhMonth_End->addItems(monthItems());
    // The end month starts at index 11 while the begin month stays on the first item.
    CB_BuhMonth_End->setCurrentIndex(11);
    SE_BuhYear_Begin = new SpinEdit(2017, 2099, 2017);
    SE_BuhYear_Begin->setObjectName(QStringLiteral("SE_BuhYear_Begin"));
    SE_BuhYear_End = new SpinEdit(2017, 2099, 2017);
    SE_BuhYear_End->setObjectName(QStringLiteral("SE_BuhYear_End"));
    period->addWidget(new QLabel(QStringLiteral("С :")), 0, 0);
    period->addWidget(CB_BuhMonth_Begin, 0, 1);
    period->addWidget(SE_BuhYear_Begin, 0, 2);
    period->addWidget(new QLabel(QStringLiteral("По :")), 1, 0);
    period->addWidget(CB_BuhMonth_End, 1, 1);
    period->addWidget(SE_BuhYear_End, 1, 2);
    v->addLayout(period);

    v->addWidget(new QLabel(QStringLiteral("Бухгалтерская отчётность :")));
    CE_BuhAccounts = new ButtonEdit;
    CE_BuhAccounts->setObjectName(QStringLiteral("CE_BuhAccounts"));
    // Shows the filter text of a default-constructed choice until the user picks reports.
    CE_BuhAccounts->setText(report_picker::Choice().filterText());
    CE_BuhAccounts->setToolTip(QStringLiteral("Нажмите на кнопку для выбора отчётности"));
    v->addWidget(CE_BuhAccounts);

    v->addWidget(header(QStringLiteral("  Организации, входящие в отчёт")));
    RBtn_BuhOrg_All = new QRadioButton(QStringLiteral("По всем организациям"));
    RBtn_BuhOrg_All->setObjectName(QStringLiteral("RBtn_BuhOrg_All"));
    RBtn_BuhOrg_All->setChecked(true);
    RBtn_BuhOrg_One = new QRadioButton(QStringLiteral("Одна определённая организация"));
    RBtn_BuhOrg_One->setObjectName(QStringLiteral("RBtn_BuhOrg_One"));
    // A parent of their own makes the two organisation radio buttons exclusive with each other
    // only, not with the period buttons.
    auto* orgBox = new QWidget;
    auto* orgLayout = new QVBoxLayout(orgBox);
    orgLayout->setContentsMargins(0, 0, 0, 0);
    orgLayout->addWidget(RBtn_BuhOrg_All);
    orgLayout->addWidget(RBtn_BuhOrg_One);
    CB_BuhOrg = new ButtonEdit;
    CB_BuhOrg->setObjectName(QStringLiteral("CB_BuhOrg"));
    CB_BuhOrg->setText(QString::fromUtf8(kNoOrganisation));
    CB_BuhOrg->setToolTip(QStringLiteral("Нажмите на кнопку для выбора организации"));
    // Starts disabled, in step with "all organisations" being checked.
    CB_BuhOrg->setEnabled(false);
    orgLayout->addWidget(CB_BuhOrg);
    v->addWidget(orgBox);
    // The stretch keeps the filter controls packed at the top when the column is tall.
    v->addStretch(1);
    scroll->setWidget(Panel_BuhParams);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With horizontal scrolling off, the area keeps at least the panel's preferred width plus a
    // margin of 24, so the filters are never squeezed.
    scroll->setMinimumWidth(Panel_BuhParams->sizeHint().width() + 24);
    return scroll;
}

QWidget* ScheduleTab::buildDetails() {
    Panel_ReportBottom = new QWidget;
    Panel_ReportBottom->setObjectName(QStringLiteral("Panel_ReportBottom"));
    auto* h = new QVBoxLayout(Panel_ReportBottom);
    h->setContentsMargins(0, 0, 0, 0);
    detailSplitter = new QSplitter(Qt::Horizontal, Panel_ReportBottom);
    Panel_Podrobno = new QWidget(detailSplitter);
    Panel_Podrobno->setObjectName(QStringLiteral("Panel_Podrobno"));
    auto* form = new QFormLayout(Panel_Podrobno);
    form->setContentsMargins(6, 4, 6, 4);
    form->setVerticalSpacing(2);
    // The object names are what detailValue looks the value labels up by.
    const QList<std::pair<const char*, QString>> pairs{
        {"Label_DT_End_Account", QStringLiteral("Отчётный период :")},
        {"Label_DT_Action", QStringLiteral("Крайняя дата сдачи :")},
        {"Label_DT_Actual", QStringLiteral("Дата сдачи бухгалтером :")},
        {"Label_Cycling", QStringLiteral("Цикличность :")},
        {"Label_Buh_Account_Name", QStringLiteral("Наименование отчётности :")},
        {"Label_Users_Sdal_Name", QStringLiteral("Кто сдал отчёт :")},
        {"Label_Status", QStringLiteral("Статус отчёта :")},
        {"Label_Organization_Name", QStringLiteral("Организация :")},
        {"Label_Add_Record", QStringLiteral("Запись в базу :")}};
    for (const auto& [name, caption] : pairs) {
        auto* value = new QLabel(QStringLiteral("-"));
        value->setObjectName(QString::fromLatin1(name));
        // A long name wraps instead of pushing the captions out of the panel.
        value->setWordWrap(true);
        // Only the deadline value is shown in bold.
        if (value->objectName() == QLatin1String("Label_DT_Action")) {
            QFont f = value->font();
            f.setBold(true);
            value->setFont(f);
        }
        form->addRow(caption, value);
        // m_detailValues keeps the labels in the order of pairs.
        m_detailValues << value;
    }
    auto* commentBox = new QWidget(detailSplitter);
    auto* commentLayout = new QVBoxLayout(commentBox);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    commentLayout->setSpacing(0);
    commentLayout->addWidget(
        header(QStringLiteral("  Комментарий бухгалтера для сданной отчётности")));
    Memo_BuhAccComments = new QPlainTextEdit(commentBox);
    Memo_BuhAccComments->setObjectName(QStringLiteral("Memo_BuhAccComments"));
    // Read-only, so the comment is only shown here.
    Memo_BuhAccComments->setReadOnly(true);
    commentLayout->addWidget(Memo_BuhAccComments);
    detailSplitter->addWidget(Panel_Podrobno);
    detailSplitter->addWidget(commentBox);
    // The captions are never cut: the panel keeps at least their width and room for a date.
    detailSplitter->setCollapsible(0, false);
    detailSplitter->setStretchFactor(1, 1);
    // Example: a minimum size hint of 180 and a date width of 90 give a minimum of 270, and the
    // splitter below starts at 330 for the panel and 400 for the comment box.
    Panel_Podrobno->setMinimumWidth(
        Panel_Podrobno->minimumSizeHint().width() +
        Panel_Podrobno->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")));
    detailSplitter->setSizes({Panel_Podrobno->minimumWidth() + 60, 400});
    h->addWidget(detailSplitter);
    return Panel_ReportBottom;
}

// A linear search over the nine value labels by object name; an unknown name gives nullptr.
QLabel* ScheduleTab::detailValue(const QString& name) const {
    for (QLabel* label : m_detailValues) {
        if (label->objectName() == name)
            return label;
    }
    return nullptr;
}
