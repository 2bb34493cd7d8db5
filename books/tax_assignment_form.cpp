/*
 * Builds the preview dialog for assigning reports by tax system. The constructor lays out the
 * organisation header, the person-kind row, two report lists and the question, then calls setKind
 * with the kind read from the INN. setKind rebuilds the plan with tax_assignment_plan::plan from
 * the stored catalogue, organisation, directory and assigned ids, refills both lists and calls
 * updateButtons. The only choice the dialog keeps is which rows of List_Assign are ticked;
 * chosenReportIds reads them back through the item data. Nothing is written to the database here;
 * the caller reads the result after "Да" accepts.
 */
#include "books/tax_assignment_form.h"

#include "catalogue/report_import_plan.h"
#include "widgets/form_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using tax_assignment_plan::PersonKind;

namespace {

// Item data role that holds the report id. itemOf stores it in column 0 and chosenReportIds reads
// it back there, so both must use this same role.
constexpr int kIdRole = Qt::UserRole + 1;

// Makes one row for either list: name, cycling, stored term text, the candidate's reason and the
// entry's basis, in the order of the five headers set in addList. The caller owns the new item
// until it is added to a tree.
QTreeWidgetItem* itemOf(const tax_assignment_plan::Candidate& candidate) {
    const report_terms::Terms terms = report_import_plan::storedTerms(candidate.report);
    auto* item = new QTreeWidgetItem(
        {candidate.report.name, report_catalogue::cyclingText(candidate.report.cycling.toInt()),
         report_terms::storedTermsText(candidate.report.cycling.toInt(), terms.dayAction,
                                       terms.dayAction12),
         candidate.why, candidate.entry.basis()});
    item->setData(0, kIdRole, candidate.report.id);
    // The name column's tooltip carries the catalogue entry's term text, next to the stored terms
    // shown in column 2.
    item->setToolTip(0, report_catalogue::termText(candidate.entry));
    return item;
}

} // namespace

// The organisation, directory and assigned ids are copied, but only a reference to the catalogue
// is kept, so the catalogue must outlive the dialog; setKind reads it on every change of kind.
TTaxAssignmentForm::TTaxAssignmentForm(const report_catalogue::Catalogue& catalogue,
                                       const store::organizations::Record& organisation,
                                       const QList<store::reports::Record>& directory,
                                       const QList<int>& assignedReportIds, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_organisation(organisation), m_directory(directory),
      m_assigned(assignedReportIds) {
    setObjectName(QStringLiteral("TTaxAssignmentForm"));
    setWindowTitle(QStringLiteral("Назначение отчётностей по системе налогообложения"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_parts::headerLabel(organisation.name, this));

    // The kind comes from the INN alone. Unknown shows the radio buttons below, and the first plan
    // is built with Unknown until the user picks one.
    const PersonKind kind = tax_assignment_plan::personKindOf(organisation.inn);
    Label_Org = new QLabel(
        QStringLiteral("Система налогообложения: %1. ИНН: %2. Перечень %3 от %4.")
            .arg(tax_assignment_plan::taxSystemsText(tax_assignment_plan::taxSystemsOf(
                     organisation.taxMain, organisation.taxAddit)),
                 organisation.inn.isEmpty() ? QStringLiteral("не указан") : organisation.inn,
                 catalogue.version, catalogue.date.toString(QStringLiteral("dd.MM.yyyy"))),
        this);
    Label_Org->setObjectName(QStringLiteral("Label_Org"));
    Label_Org->setWordWrap(true);
    layout->addWidget(Label_Org);

    auto* kindRow = new QHBoxLayout;
    Label_Kind = new QLabel(this);
    Label_Kind->setObjectName(QStringLiteral("Label_Kind"));
    kindRow->addWidget(Label_Kind);
    RBtn_Organisation = new QRadioButton(QStringLiteral("Юридическое лицо"), this);
    RBtn_Organisation->setObjectName(QStringLiteral("RBtn_Organisation"));
    RBtn_Entrepreneur = new QRadioButton(QStringLiteral("Индивидуальный предприниматель"), this);
    RBtn_Entrepreneur->setObjectName(QStringLiteral("RBtn_Entrepreneur"));
    // The group makes the two buttons exclusive. Neither is checked here, so with an unknown kind
    // nothing is chosen until the user clicks one.
    auto* group = new QButtonGroup(this);
    group->addButton(RBtn_Organisation);
    group->addButton(RBtn_Entrepreneur);
    kindRow->addWidget(RBtn_Organisation);
    kindRow->addWidget(RBtn_Entrepreneur);
    kindRow->addStretch(1);
    layout->addLayout(kindRow);
    // The INN decides; only without one the user says which it is.
    const bool ask = kind == PersonKind::Unknown;
    RBtn_Organisation->setVisible(ask);
    RBtn_Entrepreneur->setVisible(ask);
    Label_Kind->setText(
        ask ? QStringLiteral("По ИНН не понять, кто это — укажите:")
            : QStringLiteral("Вид: %1 (по ИНН).").arg(tax_assignment_plan::personKindText(kind)));

    // addList sets Label_Assign and Label_Assigned through its reference argument. setKind writes
    // the counts into them, so these calls must come before setKind.
    List_Assign = addList(layout, "List_Assign", Label_Assign);
    List_Assigned = addList(layout, "List_Assigned", Label_Assigned);
    Label_Missing = new QLabel(this);
    Label_Missing->setObjectName(QStringLiteral("Label_Missing"));
    Label_Missing->setWordWrap(true);
    layout->addWidget(Label_Missing);
    Label_Question = new QLabel(this);
    Label_Question->setObjectName(QStringLiteral("Label_Question"));
    Label_Question->setWordWrap(true);
    layout->addWidget(Label_Question);

    const form_parts::ButtonRow buttons =
        form_parts::addButtonRow(layout, this, QStringLiteral("Да"), QStringLiteral("Нет"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Ticking or unticking a row emits itemChanged and re-evaluates the OK button and the
    // question. setKind blocks this signal while it refills the list.
    connect(List_Assign, &QTreeWidget::itemChanged, this, &TTaxAssignmentForm::updateButtons);
    // Both lambdas act only when a button is switched on. Moving from one button to the other
    // therefore replans once, not twice.
    connect(RBtn_Organisation, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setKind(PersonKind::Organisation);
    });
    connect(RBtn_Entrepreneur, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setKind(PersonKind::Entrepreneur);
    });
    resize(1180, 640);
    // setKind runs last because it fills lists and labels and calls updateButtons, all of which
    // must already exist and be connected.
    setKind(kind);
}

TTaxAssignmentForm::~TTaxAssignmentForm() = default;

// Adds one titled five-column list under layout. name becomes the list's object name, and title
// receives the label widget.
QTreeWidget* TTaxAssignmentForm::addList(QBoxLayout* layout, const char* name, QLabel*& title) {
    auto* list = form_parts::addTitledList(layout, this, name, title,
                                           {QStringLiteral("Наименование отчётности"),
                                            QStringLiteral("Цикличность"), QStringLiteral("Срок"),
                                            QStringLiteral("Почему"), QStringLiteral("Основание")});
    // The names and the articles are read whole; the short columns take what they need.
    list->setColumnWidth(0, 400);
    // Columns 1 to 3 (cycling, term, reason) size to their contents, and the last column, basis,
    // takes the remaining width.
    for (int column = 1; column < 4; ++column)
        list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    return list;
}

// Recomputes m_plan for the given kind and rebuilds both lists from scratch, so any ticks the user
// changed are reset to the plan's defaults whenever the kind is switched.
void TTaxAssignmentForm::setKind(PersonKind kind) {
    m_plan = tax_assignment_plan::plan(m_catalogue, m_organisation, kind, m_directory, m_assigned);
    // Without the blocker, each added and checked item would fire itemChanged. With it,
    // updateButtons runs once at the end.
    const QSignalBlocker blocker(List_Assign);
    List_Assign->clear();
    for (const auto& candidate : m_plan.offered) {
        QTreeWidgetItem* item = itemOf(candidate);
        // Only List_Assign rows are checkable. Each row's first tick comes from the plan's
        // candidate.ticked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, candidate.ticked ? Qt::Checked : Qt::Unchecked);
        List_Assign->addTopLevelItem(item);
    }
    Label_Assign->setText(
        QStringLiteral("Будут назначены и включены (отмеченные): %1").arg(m_plan.offered.size()));
    // Rows of List_Assigned have no check state, so they never reach chosenReportIds.
    List_Assigned->clear();
    for (const auto& candidate : m_plan.assigned)
        List_Assigned->addTopLevelItem(itemOf(candidate));
    Label_Assigned->setText(
        QStringLiteral("Уже назначены — останутся как есть: %1").arg(m_plan.assigned.size()));
    // Missing entries are shown one per line, and the label hides when there are none.
    Label_Missing->setText(m_plan.missing.join(QLatin1Char('\n')));
    Label_Missing->setVisible(!m_plan.missing.isEmpty());
    updateButtons();
}

// Returns the ids of the checked top-level rows in list order; the list is empty when nothing is
// ticked.
QList<int> TTaxAssignmentForm::chosenReportIds() const {
    QList<int> ids;
    for (int row = 0; row < List_Assign->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = List_Assign->topLevelItem(row);
        if (item->checkState(0) == Qt::Checked)
            ids.append(item->data(0, kIdRole).toInt());
    }
    return ids;
}

// The question has three states: kind unknown, nothing ticked, or a count of ticked reports. OK is
// enabled only in the last one. Example: a known kind with 3 ticked rows enables OK and puts "(3)"
// in the question.
void TTaxAssignmentForm::updateButtons() {
    const bool known = m_plan.kind != PersonKind::Unknown;
    const int chosen = chosenReportIds().size();
    Btn_OK->setEnabled(known && chosen > 0);
    if (!known)
        Label_Question->setText(QStringLiteral("Укажите, юридическое лицо это или "
                                               "индивидуальный предприниматель."));
    else if (chosen == 0)
        Label_Question->setText(QStringLiteral("Назначать нечего: отметьте отчётности."));
    else
        Label_Question->setText(QStringLiteral("Назначить отмеченные отчётности (%1) этой "
                                               "организации, включить их и составить расписание?")
                                    .arg(chosen));
}
