/*
 * Builds the preview dialog: a header, a line describing the file, a year box and three lists for
 * added, changed and unchanged reports. setYear builds a fresh plan from the catalogue, the year
 * and the directory snapshot, then refills every list and label from it. The caller reads the
 * result through plan() after the dialog is accepted. The form holds the catalogue by reference,
 * so the catalogue must outlive the form, while the directory list is held by value.
 */
#include "books/report_catalogue_import_form.h"

#include "widgets/form_parts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Adds " (до date)" to the stored terms text only when the terms carry a valid year-end date.
QString termsText(int cycling, const report_terms::Terms& terms) {
    QString text = report_terms::storedTermsText(cycling, terms.dayAction, terms.dayAction12);
    if (terms.yearEndDate.isValid())
        text += QStringLiteral(" (до %1)")
                    .arg(terms.yearEndDate.toString(QStringLiteral("dd.MM.yyyy")));
    return text;
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TReportCatalogueImportForm::TReportCatalogueImportForm(
    const report_catalogue::Catalogue& catalogue, const QString& fileName, int year,
    const QList<store::reports::Record>& directory, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_directory(directory) {
    setObjectName(QStringLiteral("TReportCatalogueImportForm"));
    setWindowTitle(QStringLiteral("Загрузка перечня отчётностей"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_parts::headerLabel(
        catalogue.title.isEmpty() ? QStringLiteral("Перечень отчётностей") : catalogue.title,
        this));
    // The three-string arg fills %1 to %3 and the following arg fills %4, because that overload
    // accepts strings only.
    Label_File = new QLabel(QStringLiteral("Файл: %1, перечень %2 от %3, проверен на %4 год")
                                .arg(fileName, catalogue.version, dateText(catalogue.date))
                                .arg(catalogue.checkedFor),
                            this);
    Label_File->setObjectName(QStringLiteral("Label_File"));
    layout->addWidget(Label_File);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(
        QStringLiteral("Годовые сроки («25.03» и т. п.) — в днях для отчётов за"), this));
    SE_Year = new QSpinBox(this);
    SE_Year->setObjectName(QStringLiteral("SE_Year"));
    // QSpinBox clamps any value outside 2000 to 2200 to the nearer bound.
    SE_Year->setRange(2000, 2200);
    SE_Year->setValue(year);
    yearRow->addWidget(SE_Year);
    yearRow->addWidget(new QLabel(QStringLiteral("год"), this));
    yearRow->addStretch(1);
    layout->addLayout(yearRow);

    auto* note = new QLabel(
        QStringLiteral("Отчётности сопоставляются по наименованию. Отчётности справочника, "
                       "которых нет в перечне, не изменяются и не удаляются; у имеющихся "
                       "меняются только сроки."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    List_Added = addList(layout, "List_Added", Label_Added,
                         {QStringLiteral("Наименование отчётности"), QStringLiteral("Цикличность"),
                          QStringLiteral("Срок"), QStringLiteral("Основание")});
    List_Changed = addList(layout, "List_Changed", Label_Changed,
                           {QStringLiteral("Наименование отчётности"), QStringLiteral("Было"),
                            QStringLiteral("Станет"), QStringLiteral("Основание")});
    List_Kept = addList(layout, "List_Kept", Label_Kept,
                        {QStringLiteral("Наименование отчётности"), QStringLiteral("Срок"),
                         QStringLiteral("Примечание")});

    // The notes label starts empty; setYear shows it only when the plan has notes.
    Label_Notes = new QLabel(this);
    Label_Notes->setObjectName(QStringLiteral("Label_Notes"));
    Label_Notes->setWordWrap(true);
    layout->addWidget(Label_Notes);
    Label_Summary = new QLabel(this);
    Label_Summary->setObjectName(QStringLiteral("Label_Summary"));
    Label_Summary->setWordWrap(true);
    layout->addWidget(Label_Summary);

    const form_parts::ButtonRow buttons = form_parts::addButtonRow(
        layout, this, QStringLiteral("Загрузить перечень"), QStringLiteral("Отмена"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    resize(1180, 760);

    // The connection is made after setValue, so the initial value emits nothing. The explicit call
    // then fills the lists once.
    connect(SE_Year, &QSpinBox::valueChanged, this, &TReportCatalogueImportForm::setYear);
    setYear(year);
}

TReportCatalogueImportForm::~TReportCatalogueImportForm() = default;

QTreeWidget* TReportCatalogueImportForm::addList(QBoxLayout* layout, const char* name,
                                                 QLabel*& title, const QStringList& headers) {
    // addTitledList creates the list and sets title to its heading label through the reference.
    auto* list = form_parts::addTitledList(layout, this, name, title, headers);
    // The names and the articles are read whole; the short columns take what they need.
    list->setColumnWidth(0, 430);
    // Column 0 stays at 430 pixels, the middle columns fit their contents and the last stretches.
    // With four headers, columns 1 and 2 fit and 3 stretches; with three, only column 1 fits.
    for (int column = 1; column + 1 < headers.size(); ++column)
        list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    return list;
}

void TReportCatalogueImportForm::setYear(int year) {
    // Called from outside, this moves the spin box. Called through valueChanged, the values
    // already match, so no second signal follows.
    if (SE_Year->value() != year)
        SE_Year->setValue(year);
    // Each year change replaces the whole plan, and the lists below are cleared and rebuilt from
    // it.
    m_plan = report_import_plan::plan(m_catalogue, year, m_directory);

    Label_Added->setText(QStringLiteral("Будут добавлены: %1").arg(m_plan.added.size()));
    List_Added->clear();
    for (const auto& a : m_plan.added) {
        auto* item =
            new QTreeWidgetItem({a.entry.name, report_catalogue::cyclingText(a.entry.cycling),
                                 termsText(a.entry.cycling, a.terms), a.entry.basis()});
        item->setToolTip(0, report_catalogue::termText(a.entry));
        List_Added->addTopLevelItem(item);
    }
    Label_Changed->setText(QStringLiteral("Изменятся сроки: %1").arg(m_plan.changed.size()));
    List_Changed->clear();
    // Old and new terms are both rendered with the catalogue entry's cycling, so the two columns
    // compare like with like.
    for (const auto& c : m_plan.changed) {
        auto* item = new QTreeWidgetItem(
            {c.report.name, termsText(c.entry.cycling, report_import_plan::storedTerms(c.report)),
             termsText(c.entry.cycling, c.terms), c.entry.basis()});
        item->setToolTip(0, report_catalogue::termText(c.entry));
        List_Changed->addTopLevelItem(item);
    }
    Label_Kept->setText(QStringLiteral("Останутся без изменений: %1").arg(m_plan.kept.size()));
    List_Kept->clear();
    // Unchanged reports use their stored cycling; an empty reason reads as terms matching the
    // catalogue.
    for (const auto& k : m_plan.kept) {
        List_Kept->addTopLevelItem(new QTreeWidgetItem(
            {k.report.name,
             termsText(k.report.cycling.toInt(), report_import_plan::storedTerms(k.report)),
             k.reason.isEmpty() ? QStringLiteral("сроки совпадают с перечнем") : k.reason}));
    }
    Label_Notes->setText(m_plan.notes.join(QLatin1Char('\n')));
    Label_Notes->setVisible(!m_plan.notes.isEmpty());
    // OK stays disabled when nothing would change, so accepting always carries work for apply.
    Btn_OK->setEnabled(!m_plan.changesNothing());
    Label_Summary->setText(
        m_plan.changesNothing()
            ? QStringLiteral("Справочник уже совпадает с перечнем для отчётов за %1 год.").arg(year)
            : QStringLiteral("Будет добавлено отчётностей: %1, изменятся сроки у %2. После "
                             "изменения сроков расписание этих отчётностей будет создано "
                             "заново.")
                  .arg(m_plan.added.size())
                  .arg(m_plan.changed.size()));
}
