/*
 * Shows the served organisations in a grid, with the current row's comments in a read-only memo
 * beside it. Adding, editing and deleting are offered through a popup menu that also serves as the
 * toolbar's action button and as grid shortcuts. The dataset is bound to its query here but read
 * only when open() is called. Its scroll, reset, insert and remove signals keep the enabled state
 * of edit and delete in step with the list. Scroll and post signals refill the memo. Adding and
 * editing go through a modal form whose values are written back with append or edit, then post,
 * and the row is cancelled if the database refuses.
 */
#include "books/organizations_panel.h"

#include "books/name_check.h"
#include "store/organizations.h"

#include "books/grid_columns.h"
#include "books/organization_ae_form.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "widgets/caption_strip.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/dialogs.h"
#include "widgets/form_parts.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

OrganizationsPanel::OrganizationsPanel(fb::Attachment& attachment, Dialogs* dialogs,
                                       QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("Panel_Organizations"));
    qOrgan = new fb::Dataset(attachment, this);
    qOrgan->setKeepSelectOrder(true);
    qOrgan->setObjectName(QStringLiteral("qOrgan"));
    // The query from store::organizations::list() is attached without opening the dataset, so the
    // grid stays empty until open() runs.
    store::bind(*qOrgan, store::organizations::list());

    // The name column comes first, then whatever columns grid_columns::taxSystems() supplies, then
    // INN and KPP. The model reads each column by the field name given first.
    QList<ColumnDef> columns{{QStringLiteral("NAME"),
                              QStringLiteral("Наименование организации"),
                              Qt::AlignLeft,
                              {},
                              {},
                              300}};
    columns.append(grid_columns::taxSystems());
    columns.append({QStringLiteral("REQ_INN"), QStringLiteral("ИНН"), Qt::AlignLeft, {}, {}, 110});
    columns.append({QStringLiteral("REQ_KPP"), QStringLiteral("КПП"), Qt::AlignLeft, {}, {}, 100});
    model = new DatasetModel(qOrgan, columns, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CaptionStrip(QStringLiteral(
        "  Список обслуживаемых организаций - щёлкните по организации, чтобы посмотреть "
        "привязанные к ней отчёты")));

    PM_Org = new QMenu(this);
    PM_Org->setObjectName(QStringLiteral("PM_Org"));
    PM_Org_Add = PM_Org->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                   QStringLiteral("Добавить новую организацию ..."));
    PM_Org_Add->setObjectName(QStringLiteral("PM_Org_Add"));
    PM_Org_Add->setShortcut(QKeySequence(Qt::Key_Insert));
    PM_Org_Edit = PM_Org->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                    QStringLiteral("Отредактировать организацию ..."));
    PM_Org_Edit->setObjectName(QStringLiteral("PM_Org_Edit"));
    PM_Org_Edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    PM_Org->addSeparator();
    PM_Org_Del = PM_Org->addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                   QStringLiteral("Удалить организацию ..."));
    PM_Org_Del->setObjectName(QStringLiteral("PM_Org_Del"));
    PM_Org_Del->setShortcut(QKeySequence(Qt::Key_Delete));
    // With this context each shortcut fires only while focus is inside a widget the action was
    // added to (the menu, or the grid at the addActions call), so Insert and Delete typed in other
    // panels are not taken.
    for (QAction* action : PM_Org->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The enabled state is recomputed every time the menu opens, not only on dataset signals.
    connect(PM_Org, &QMenu::aboutToShow, this, &OrganizationsPanel::PM_OrgPopup);
    connect(PM_Org_Add, &QAction::triggered, this, &OrganizationsPanel::PM_Org_AddClick);
    connect(PM_Org_Edit, &QAction::triggered, this, &OrganizationsPanel::PM_Org_EditClick);
    connect(PM_Org_Del, &QAction::triggered, this, &OrganizationsPanel::PM_Org_DelClick);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // One call builds the toolbar, its action button bound to PM_Org and a refresh button, and
    // returns all three.
    const auto tools = form_parts::panelToolBar(this, "TB_Organization", "TBtn_OrgAction",
                                                QStringLiteral("Действия над организациями"),
                                                PM_Org, "TBtn_OrganRefresh");
    TBtn_OrgAction = tools.action;
    TBtn_OrganRefresh = tools.refresh;
    // Refresh re-reads the dataset in place. The memo and the menu state follow through the
    // dataset's signals.
    connect(TBtn_OrganRefresh, &QToolButton::clicked, this, [this] { qOrgan->refresh(); });
    auto* toolbar = tools.bar;
    body->addWidget(toolbar);

    splitter = new QSplitter(Qt::Horizontal, this);
    DBGrid_Organs = new DataGrid(model, dialogs, splitter);
    DBGrid_Organs->setObjectName(QStringLiteral("DBGrid_Organs"));
    DBGrid_Organs->setContextMenu(PM_Org);
    // Adding the menu's actions to the grid is what lets their shortcuts work while the grid has
    // focus, without opening the menu.
    DBGrid_Organs->addActions(PM_Org->actions());
    Panel_OrgComments = new QWidget(splitter);
    Panel_OrgComments->setObjectName(QStringLiteral("Panel_OrgComments"));
    auto* commentsLayout = new QVBoxLayout(Panel_OrgComments);
    commentsLayout->setContentsMargins(0, 0, 0, 0);
    Memo_Comments = new QPlainTextEdit(Panel_OrgComments);
    Memo_Comments->setObjectName(QStringLiteral("Memo_Comments"));
    // Comments are changed only through the edit form; this memo just mirrors the current row.
    Memo_Comments->setReadOnly(true);
    commentsLayout->addWidget(Memo_Comments);
    splitter->addWidget(DBGrid_Organs);
    splitter->addWidget(Panel_OrgComments);
    // Extra width goes to the grid; 700 and 250 are only the starting split.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({700, 250});
    body->addWidget(splitter, 1);
    layout->addLayout(body, 1);

    // An empty list ignores double-clicks rather than opening an edit form with no row behind it.
    connect(DBGrid_Organs, &DataGrid::rowDoubleClicked, this, [this] {
        if (hasRows())
            PM_Org_EditClick();
    });
    connect(qOrgan, &fb::Dataset::afterScroll, this, &OrganizationsPanel::showComments);
    // The shortcuts of the popup work outside it: their state follows the list.
    for (auto signal : {&fb::Dataset::afterScroll, &fb::Dataset::resetDone,
                        &fb::Dataset::rowRemoved, &fb::Dataset::rowsInserted})
        connect(qOrgan, signal, this, &OrganizationsPanel::PM_OrgPopup);
    // After a post the current row may hold new comments without a scroll happening, so the memo
    // is refilled here as well.
    connect(qOrgan, &fb::Dataset::afterPost, this, &OrganizationsPanel::showComments);
}

OrganizationsPanel::~OrganizationsPanel() = default;

// The memo is filled for the first current row at once, rather than waiting for a scroll signal.
void OrganizationsPanel::open() {
    qOrgan->open();
    showComments();
}

void OrganizationsPanel::showComments() {
    // A closed dataset gives an empty memo instead of reading a field that has no row.
    Memo_Comments->setPlainText(
        qOrgan->isOpen() ? qOrgan->fieldValue(QStringLiteral("COMMENTS")).toString() : QString());
}

QString OrganizationsPanel::windowCaption() const {
    // Dialogs raised by this panel take the title of the top-level window they sit in.
    return window()->windowTitle();
}

bool OrganizationsPanel::hasRows() const {
    // Edit and delete need both an open dataset and a current row; either missing disables them.
    return qOrgan->isOpen() && !qOrgan->isEmpty();
}

void OrganizationsPanel::PM_OrgPopup() {
    PM_Org_Edit->setEnabled(hasRows());
    PM_Org_Del->setEnabled(hasRows());
}

void OrganizationsPanel::PM_Org_AddClick() {
    // Mode 0 means a new organisation; any other mode edits the current row.
    editOrganization(0);
}

void OrganizationsPanel::PM_Org_EditClick() {
    // The shortcut reaches here even while the menu would offer no change.
    if (!hasRows())
        return;
    editOrganization(1);
}

// The form is created on the stack with the panel's window as parent. In edit mode every field is
// loaded from the current row before it is shown.
void OrganizationsPanel::editOrganization(int mode) {
    TOrganization_AE_Form form(*m_dialogs, *qOrgan, window());
    form.setEditMode(mode);
    if (mode == 0) {
        form.setWindowTitle(QStringLiteral("Новая организация"));
    } else {
        form.setWindowTitle(QStringLiteral("Редактирование параметров организации"));
        form.Edit_Name->setText(qOrgan->fieldValue(QStringLiteral("NAME")).toString());
        form.Edit_ReqINN->setText(qOrgan->fieldValue(QStringLiteral("REQ_INN")).toString());
        form.Edit_ReqKPP->setText(qOrgan->fieldValue(QStringLiteral("REQ_KPP")).toString());
        form.Memo_Comments->setPlainText(qOrgan->fieldValue(QStringLiteral("COMMENTS")).toString());
        // The stored tax-system code is used directly as the combo box index.
        form.CB_Buh_Tax_System_Main->setCurrentIndex(
            qOrgan->fieldValue(QStringLiteral("BUH_TAX_SYSTEM_MAIN")).toInt());
        form.CB_Buh_Tax_System_Addit->setCurrentIndex(
            qOrgan->fieldValue(QStringLiteral("BUH_TAX_SYSTEM_ADDIT")).toInt());
    }
    // A tax system left as it was shown keeps the stored code, even one the lists cannot show.
    const int shownMain = form.CB_Buh_Tax_System_Main->currentIndex();
    const int shownAddit = form.CB_Buh_Tax_System_Addit->currentIndex();
    // A cancelled form writes nothing and leaves the dataset in browse state.
    if (m_dialogs->exec(form) != QDialog::Accepted)
        return;
    try {
        // append or edit must come before the field writes, which set values on the pending row.
        if (mode == 0)
            qOrgan->append();
        else
            qOrgan->edit();
        qOrgan->setFieldValue(QStringLiteral("NAME"), form.nameValue());
        qOrgan->setFieldValue(QStringLiteral("USERS_ID"), 0);
        qOrgan->setFieldValue(QStringLiteral("REQ_INN"), form.innValue());
        qOrgan->setFieldValue(QStringLiteral("REQ_KPP"), form.kppValue());
        qOrgan->setFieldValue(QStringLiteral("COMMENTS"), form.commentsValue());
        // Example: a stored main code of 7 that the list cannot show puts the box at some other
        // index. If the user leaves the box alone, the index still equals shownMain, the field is
        // not written and 7 survives. Picking index 2 writes 2. A new row always writes both
        // fields.
        if (mode == 0 || form.CB_Buh_Tax_System_Main->currentIndex() != shownMain)
            qOrgan->setFieldValue(QStringLiteral("BUH_TAX_SYSTEM_MAIN"),
                                  form.CB_Buh_Tax_System_Main->currentIndex());
        if (mode == 0 || form.CB_Buh_Tax_System_Addit->currentIndex() != shownAddit)
            qOrgan->setFieldValue(QStringLiteral("BUH_TAX_SYSTEM_ADDIT"),
                                  form.CB_Buh_Tax_System_Addit->currentIndex());
        // Any fb::Error thrown by append, edit, the field writes or post ends up in the handler
        // below.
        qOrgan->post();
    } catch (const fb::Error& e) {
        // The usual cause is a name the database already holds; the row is dropped either way.
        qOrgan->cancel();
        // The message comes from refusedWriteText, given the caught error and a fallback text
        // about a duplicate name.
        m_dialogs->error(
            window(),
            refusedWriteText(e,
                             QStringLiteral("Ошибка записи в базу данных - возможно, организция с "
                                            "таким именем, уже существует в базе данных.")),
            windowCaption());
    }
}

void OrganizationsPanel::PM_Org_DelClick() {
    // Like edit, delete does nothing on an empty or closed list, whichever way it is reached.
    if (!hasRows())
        return;
    const QString text =
        QStringList{
            QStringLiteral("Вместе с этой организацией, из базы данных, так же будут удалены все "
                           "ссылки на отчётности, связанные с ней, а именно :"),
            QStringLiteral(" "),
            QStringLiteral("- ссылки в таблице \"Отчётности для организации\""),
            QStringLiteral("- вся история сдач отчётностей для данной организации"),
            QStringLiteral(" "),
            QStringLiteral(
                "Справочники отчётностей и праздничных дней при этой операции не изменятся."),
            QStringLiteral(" "),
            QStringLiteral("Вы действительно хотите удалить эту организацию из базы данных?"),
        }
            .join(QLatin1Char('\n'));
    // Nothing is deleted unless the user confirms the warning, which lists what goes with the
    // organisation.
    if (!m_dialogs->ask(window(), text, QStringLiteral("Безвозвратное удаление организации"),
                        MsgIcon::Warning, MsgResult::No))
        return;
    try {
        // The database takes the organisation's assignments and schedule history with it.
        qOrgan->deleteCurrent();
    } catch (const fb::Error& e) {
        // Unlike a failed edit there is no pending row to cancel, so only the error's display text
        // is shown.
        m_dialogs->unhandledError(e.displayText());
    }
}
