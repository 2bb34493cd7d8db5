/*
 * Shows the organisations for picking one, together with a choice of how the main window filters
 * its reports: any organisation, none, or the selected one. DataSet_O supplies a grid through
 * DatasetModel. The search box narrows its rows by a case-insensitive substring of NAME, and arrow
 * keys in the box step the rows. After each scroll the count label and the OK button are
 * refreshed. Choosing with "selected" and an empty list is refused, and done() saves the window
 * state under kStatePath on closing.
 */
#include "books/organization_form.h"

#include "store/organizations.h"

#include "books/books_environment.h"
#include "books/grid_columns.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "widgets/data_grid.h"
#include "widgets/dataset_model.h"
#include "widgets/dialogs.h"
#include "widgets/form_parts.h"
#include "widgets/note_colours.h"
#include "widgets/window_state.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kStatePath = QStringLiteral("CASH\\");

} // namespace

TOrganization_Form::TOrganization_Form(BooksEnvironment& env, QWidget* parent)
    : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("TOrganization_Form"));
    setWindowTitle(QStringLiteral("Организации"));

    DataSet_O = new fb::Dataset(env.attachment, this);
    DataSet_O->setObjectName(QStringLiteral("DataSet_O"));
    DataSet_O->setSelectSql(store::organizations::pickerSelect());
    // The name column is 320 pixels wide; the tax system columns from grid_columns follow it.
    QList<ColumnDef> columns{{QStringLiteral("NAME"),
                              QStringLiteral("Наименовние организации"),
                              Qt::AlignLeft,
                              {},
                              {},
                              320}};
    columns.append(grid_columns::taxSystems());
    model = new DatasetModel(DataSet_O, columns, this);
    // ID 0 is the database's service record; it stands out from the clients.
    model->setRowColours([](const fb::Dataset& d, int row) {
        const QVariant id = d.value(row, QStringLiteral("ID"));
        // NULL is tested first because a NULL ID would also give 0 from toInt and would otherwise
        // be coloured as the service record.
        if (!id.isNull() && id.toInt() == 0)
            return GridRowColours{QColor(198, 244, 216), std::nullopt, QColor(192, 243, 187)};
        return GridRowColours{};
    });

    auto* layout = new QVBoxLayout(this);
    ToolBar_Main = new QToolBar(this);
    ToolBar_Main->setObjectName(QStringLiteral("ToolBar_Main"));
    layout->addWidget(ToolBar_Main);

    auto* header = new QHBoxLayout;
    Label_Header = form_parts::headerLabel(QStringLiteral("Обслуживаемые организации"), this);
    header->addWidget(Label_Header, 1);
    Label_Count = new QLabel(this);
    Label_Count->setObjectName(QStringLiteral("Label_Count"));
    QFont bold = Label_Count->font();
    bold.setBold(true);
    Label_Count->setFont(bold);
    // Light green text on the window's grey cannot be read: the green goes behind the count.
    note_colours::showAsNote(Label_Count, QColor(91, 249, 134));
    header->addWidget(Label_Count);
    layout->addLayout(header);

    GB_Filter =
        new QGroupBox(QStringLiteral("  Как отфильтровать отчётность в главном окне ?"), this);
    GB_Filter->setObjectName(QStringLiteral("GB_Filter"));
    auto* filterLayout = new QVBoxLayout(GB_Filter);
    RBtn_Any = new QRadioButton(QStringLiteral("Любая организация"), GB_Filter);
    RBtn_Any->setObjectName(QStringLiteral("RBtn_Any"));
    RBtn_None = new QRadioButton(QStringLiteral("Без организации"), GB_Filter);
    RBtn_None->setObjectName(QStringLiteral("RBtn_None"));
    RBtn_Select = new QRadioButton(QStringLiteral("Выбранная организация"), GB_Filter);
    RBtn_Select->setObjectName(QStringLiteral("RBtn_Select"));
    // The selected-organisation filter is the default, so search starts enabled.
    RBtn_Select->setChecked(true);
    filterLayout->addWidget(RBtn_Any);
    filterLayout->addWidget(RBtn_None);
    filterLayout->addWidget(RBtn_Select);
    layout->addWidget(GB_Filter);

    layout->addWidget(new QLabel(QStringLiteral("Поиск по наименованию :"), this));
    Edit_Search = new QLineEdit(this);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    Edit_Search->setMaxLength(64);
    layout->addWidget(Edit_Search);

    DBGrid_Org = new DataGrid(model, &env.dialogs, this);
    DBGrid_Org->setObjectName(QStringLiteral("DBGrid_Org"));
    layout->addWidget(DBGrid_Org, 1);

    const auto row =
        form_parts::addButtonRow(layout, this, QStringLiteral("Выбор"), QStringLiteral("Закрыть"));
    Btn_OK = row.ok;
    Btn_Cancel = row.cancel;
    resize(820, 560);

    // Any and None share one handler that disables search; only Select turns it back on.
    connect(RBtn_Any, &QRadioButton::clicked, this, &TOrganization_Form::RBtn_AnyClick);
    connect(RBtn_None, &QRadioButton::clicked, this, &TOrganization_Form::RBtn_AnyClick);
    connect(RBtn_Select, &QRadioButton::clicked, this, &TOrganization_Form::RBtn_SelectClick);
    connect(Edit_Search, &QLineEdit::textChanged, this, &TOrganization_Form::Edit_SearchChange);
    Edit_Search->installEventFilter(this);
    connect(Btn_OK, &QPushButton::clicked, this, &TOrganization_Form::Btn_OKClick);
    // A double click reaches the refusal of an empty list even while Btn_OK is disabled.
    connect(DBGrid_Org, &DataGrid::doubleClickedAnywhere, this, [this] {
        // While OK is hidden, choosing is not offered, and double clicks do nothing.
        if (!Btn_OK->isHidden())
            Btn_OKClick();
    });
    // Scrolling drives the count label and whether OK is enabled.
    connect(DataSet_O, &fb::Dataset::afterScroll, this, &TOrganization_Form::DataSet_OAfterScroll);

    // This picker keeps no layout; its section only carries the storage's mark.
    window_state::restore(env.settings, kStatePath, env.dialogs, this, {});
    // The dataset is opened only after the afterScroll connection exists, so the scroll signals
    // from opening reach DataSet_OAfterScroll.
    DataSet_O->open();
}

TOrganization_Form::~TOrganization_Form() = default;

QVariant TOrganization_Form::selectedId() const {
    // With no current row the ID is an invalid QVariant, which lets a caller tell that nothing was
    // picked.
    return DataSet_O->currentRow() >= 0 ? DataSet_O->fieldValue(QStringLiteral("ID")) : QVariant();
}

QString TOrganization_Form::selectedName() const {
    return DataSet_O->fieldValue(QStringLiteral("NAME")).toString();
}

void TOrganization_Form::RBtn_AnyClick() {
    form_parts::enableSearch(Edit_Search, DBGrid_Org, false);
}

void TOrganization_Form::RBtn_SelectClick() {
    form_parts::enableSearch(Edit_Search, DBGrid_Org, true);
}

void TOrganization_Form::Edit_SearchChange() {
    // Both the search text and each name are lowercased, so "ром" matches "Ромашка".
    const QString search = Edit_Search->text().toLower();
    if (search.isEmpty()) {
        DataSet_O->clearFilter();
        return;
    }
    const int nameField = DataSet_O->fieldIndex(QStringLiteral("NAME"));
    // The NAME column index is worked out once and captured, so each filter call only reads the
    // row's value.
    DataSet_O->setFilter([search, nameField](const fb::Dataset& d, int sourceRow) {
        return d.sourceValue(sourceRow, nameField).toString().toLower().contains(search);
    });
}

void TOrganization_Form::DataSet_OAfterScroll() {
    // OK is enabled only while there is at least one row.
    Btn_OK->setEnabled(DataSet_O->rowCount() > 0);
    Label_Count->setText(QStringLiteral("Всего организаций ( %1 )  ").arg(DataSet_O->rowCount()));
}

void TOrganization_Form::Btn_OKClick() {
    // Only the selected-organisation filter needs a row; Any and None close even on an empty list.
    if (RBtn_Select->isChecked() && DataSet_O->isEmpty()) {
        m_env.dialogs.warning(this, QStringLiteral("Нет такой организации для фильтрации."),
                              windowTitle());
        return;
    }
    accept();
}

void TOrganization_Form::done(int result) {
    // done() handles both accept and reject, so the state is saved on every close that goes
    // through it.
    window_state::save(m_env.settings, kStatePath, m_env.dialogs, this, {});
    QDialog::done(result);
}

void TOrganization_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // RBtn_Any is public and may be checked before showing; a checked Any gets the same search
    // disabling that a click gives, unless the filter group is hidden.
    if (RBtn_Any->isChecked() && !GB_Filter->isHidden())
        RBtn_AnyClick();
}

bool TOrganization_Form::eventFilter(QObject* watched, QEvent* event) {
    // stepOnArrowKey moves DataSet_O on arrow keys typed in the search box, and returning true
    // keeps those keys from the box.
    if (watched == Edit_Search && form_parts::stepOnArrowKey(event, *DataSet_O))
        return true;
    return QDialog::eventFilter(watched, event);
}
