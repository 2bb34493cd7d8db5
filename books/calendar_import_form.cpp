#include "books/calendar_import_form.h"

#include "widgets/form_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TCalendarImportForm::TCalendarImportForm(const production_calendar::Calendar& calendar,
                                         const QString& fileName, int year,
                                         const QList<store::holidays::Record>& current,
                                         QWidget* parent)
    : QDialog(parent), m_calendar(calendar), m_current(current) {
    setObjectName(QStringLiteral("TCalendarImportForm"));
    setWindowTitle(QStringLiteral("Импорт производственного календаря"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        form_parts::headerLabel(QStringLiteral("Праздничные и рабочие дни из файла"), this));
    const QString format = calendar.format == production_calendar::FileFormat::Xml
                               ? QStringLiteral("XML")
                               : QStringLiteral("CSV портала открытых данных");
    Label_File = new QLabel(QStringLiteral("Файл: %1 (%2)").arg(fileName, format), this);
    Label_File->setObjectName(QStringLiteral("Label_File"));
    layout->addWidget(Label_File);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Календарь на год :"), this));
    CB_Year = new QComboBox(this);
    CB_Year->setObjectName(QStringLiteral("CB_Year"));
    for (int y : calendar.years.keys())
        CB_Year->addItem(QString::number(y), y);
    yearRow->addWidget(CB_Year);
    yearRow->addStretch(1);
    layout->addLayout(yearRow);

    auto* note = new QLabel(
        QStringLiteral("Справочник не хранит год: будни, объявленные выходными, станут "
                       "праздничными днями, а рабочие субботы и воскресенья — днями «Работа в "
                       "выходные». Всё остальное из справочника будет удалено."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* lists = new QVBoxLayout;
    List_Added = addList(lists, "List_Added", Label_Added);
    List_Removed = addList(lists, "List_Removed", Label_Removed);
    List_Kept = addList(lists, "List_Kept", Label_Kept);
    layout->addLayout(lists, 1);

    Label_Summary = new QLabel(this);
    Label_Summary->setObjectName(QStringLiteral("Label_Summary"));
    layout->addWidget(Label_Summary);

    const form_parts::ButtonRow buttons = form_parts::addButtonRow(
        layout, this, QStringLiteral("Заменить календарь"), QStringLiteral("Отмена"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 640);

    connect(CB_Year, &QComboBox::currentIndexChanged, this,
            [this](int index) { setYear(CB_Year->itemData(index).toInt()); });
    const int index = CB_Year->findData(year);
    CB_Year->setCurrentIndex(index >= 0 ? index : 0);
    setYear(CB_Year->currentData().toInt());
}

TCalendarImportForm::~TCalendarImportForm() = default;

int TCalendarImportForm::startYear(const production_calendar::Calendar& calendar, int currentYear) {
    for (int y : calendar.years.keys()) {
        if (y >= currentYear)
            return y;
    }
    return calendar.years.isEmpty() ? currentYear : calendar.years.lastKey();
}

QTreeWidget* TCalendarImportForm::addList(QBoxLayout* layout, const char* name, QLabel*& title) {
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name).mid(5));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* list = new QTreeWidget(this);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(
        {QStringLiteral("Дата"), QStringLiteral("Наименование дня"), QStringLiteral("Тип дня")});
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, 70);
    list->setColumnWidth(2, 150);
    layout->addWidget(list, 1);
    return list;
}

void TCalendarImportForm::fill(QTreeWidget* list, QLabel* title, const QString& caption,
                               const QList<store::holidays::Record>& rows) {
    title->setText(QStringLiteral("%1: %2").arg(caption).arg(rows.size()));
    list->clear();
    for (const store::holidays::Record& row : rows) {
        list->addTopLevelItem(new QTreeWidgetItem(
            {holiday_plan::dayText(row), row.name, holiday_plan::kindText(row.kind)}));
    }
}

void TCalendarImportForm::setYear(int year) {
    if (!m_calendar.years.contains(year))
        return;
    m_plan = holiday_plan::plan(m_calendar.years.value(year), m_current);
    fill(List_Added, Label_Added, QStringLiteral("Будут добавлены"), m_plan.added);
    fill(List_Removed, Label_Removed, QStringLiteral("Будут удалены"), m_plan.removed);
    fill(List_Kept, Label_Kept, QStringLiteral("Останутся без изменений"), m_plan.kept);
    Btn_OK->setEnabled(!m_plan.changesNothing());
    Label_Summary->setText(
        m_plan.changesNothing()
            ? QStringLiteral("Справочник уже совпадает с календарём на %1 год.").arg(year)
            : QStringLiteral("После замены в справочнике будет дней: %1.")
                  .arg(m_plan.added.size() + m_plan.kept.size()));
}
