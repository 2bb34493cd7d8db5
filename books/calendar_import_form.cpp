/*
 * Shows how the holidays directory would change if it were replaced by one year of an imported
 * production calendar: the rows it would gain, lose and keep. The constructor builds the layout
 * and fills the year box from the calendar's years. It then selects the start year from startYear,
 * and setYear fills the form. Each year change rebuilds m_plan from that year's calendar and the
 * m_current records, then refills the three lists, the summary and the OK button state. The
 * calendar is held by reference, so it must outlive the dialog; plan() returns the last plan
 * built.
 */
#include "books/calendar_import_form.h"

#include "widgets/form_parts.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TCalendarImportForm::TCalendarImportForm(const production_calendar::Calendar& calendar,
                                         const QString& fileName, int currentYear,
                                         const QList<store::holidays::Record>& current,
                                         QWidget* parent)
    : QDialog(parent), m_calendar(calendar), m_current(current) {
    setObjectName(QStringLiteral("TCalendarImportForm"));
    setWindowTitle(QStringLiteral("Импорт производственного календаря"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        form_parts::headerLabel(QStringLiteral("Праздничные и рабочие дни из файла"), this));
    // Only Xml gets the XML caption; every other format is shown with the CSV caption.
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
    // The keys come from a map, so the years are listed in ascending order; each item also carries
    // its year as data, which the index-change handler passes to setYear.
    for (int y : calendar.years.keys())
        CB_Year->addItem(QString::number(y), y);
    yearRow->addWidget(CB_Year);
    yearRow->addStretch(1);
    layout->addLayout(yearRow);

    auto* note = new QLabel(
        QStringLiteral("Справочник не хранит год. Праздничные дни Трудового кодекса (1–8 января, "
                       "23 февраля, 8 марта, 1 и 9 мая, 12 июня, 4 ноября) сохраняются на все "
                       "годы, в какой бы день недели они ни выпали. Будни, объявленные "
                       "выходными, станут праздничными днями, а рабочие субботы и воскресенья — "
                       "днями «Работа в выходные»: их берут из календаря выбранного года. Всё "
                       "остальное из справочника будет удалено."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    // The schedule's year-end deadlines fall into the next year, whose moves come out later.
    Label_UnknownYears = new QLabel(
        holiday_plan::unknownYearsNote(holiday_plan::unknownYears(calendar, currentYear)), this);
    Label_UnknownYears->setObjectName(QStringLiteral("Label_UnknownYears"));
    Label_UnknownYears->setWordWrap(true);
    Label_UnknownYears->setStyleSheet(QStringLiteral("color: #9c2a00;"));
    Label_UnknownYears->setVisible(!Label_UnknownYears->text().isEmpty());
    layout->addWidget(Label_UnknownYears);

    auto* lists = new QVBoxLayout;
    // addList sets the title label through its reference argument, so Label_Added and the others
    // are valid once these calls return; the call order gives the top-to-bottom order Added,
    // Removed, Kept.
    List_Added = addList(lists, "List_Added", Label_Added);
    List_Removed = addList(lists, "List_Removed", Label_Removed);
    List_Kept = addList(lists, "List_Kept", Label_Kept);
    lists->setStretchFactor(List_Added, 2); // the longest list of an import
    // A stretch of 1 gives the lists all the height left over by the labels and buttons.
    layout->addLayout(lists, 1);

    Label_Summary = new QLabel(this);
    Label_Summary->setObjectName(QStringLiteral("Label_Summary"));
    Label_Summary->setWordWrap(true);
    layout->addWidget(Label_Summary);

    const form_parts::ButtonRow buttons = form_parts::addButtonRow(
        layout, this, QStringLiteral("Заменить календарь"), QStringLiteral("Отмена"));
    Btn_OK = buttons.ok;
    Btn_Cancel = buttons.cancel;
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 700);

    // Adding the first item already made index 0 current, so setCurrentIndex below signals only
    // when the start year is a later item.
    connect(CB_Year, &QComboBox::currentIndexChanged, this,
            [this](int index) { setYear(CB_Year->itemData(index).toInt()); });
    // findData gives -1 only when the box is empty, because startYear returns a key of the map
    // whenever the map has one.
    const int index = CB_Year->findData(startYear(calendar, currentYear));
    CB_Year->setCurrentIndex(index >= 0 ? index : 0);
    // Needed when the start year is the first item: no index change is signalled then, and the
    // lists would stay unfilled. With an empty calendar the data is invalid, toInt gives 0, and
    // setYear returns at once unless 0 is a key.
    setYear(CB_Year->currentData().toInt());
}

TCalendarImportForm::~TCalendarImportForm() = default;

// Example: years {2023, 2025} and currentYear 2024 give 2025; currentYear 2026 finds no later key
// and gives 2025 as the last key; an empty map gives currentYear back unchanged.
int TCalendarImportForm::startYear(const production_calendar::Calendar& calendar, int currentYear) {
    for (int y : calendar.years.keys()) {
        if (y >= currentYear)
            return y;
    }
    return calendar.years.isEmpty() ? currentYear : calendar.years.lastKey();
}

QTreeWidget* TCalendarImportForm::addList(QBoxLayout* layout, const char* name, QLabel*& title) {
    auto* list =
        form_parts::addTitledList(layout, this, name, title,
                                  {QStringLiteral("Дата"), QStringLiteral("Наименование дня"),
                                   QStringLiteral("Тип дня"), QStringLiteral("Название из файла")});
    // Only the name column stretches; turning off last-section stretching keeps the note column at
    // its measured width.
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    // The kind and note columns are as wide as their longest text, the name takes the rest.
    const QFontMetrics metrics = list->fontMetrics();
    // Each fixed column is as wide as a sample text in the list's font, plus 24 pixels of spare
    // room.
    list->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("00.00")) + 24);
    list->setColumnWidth(
        2, metrics.horizontalAdvance(QStringLiteral("Праздничный день, сохраняется на все годы")) +
               24);
    list->setColumnWidth(3, metrics.horizontalAdvance(QStringLiteral("Название из файла")) + 24);
    return list;
}

void TCalendarImportForm::fill(QTreeWidget* list, QLabel* title, const QString& caption,
                               const QList<store::holidays::Record>& rows, ListKind kind) {
    // The caption shows the row count, e.g. 12 rows give "caption: 12".
    title->setText(QStringLiteral("%1: %2").arg(caption).arg(rows.size()));
    // setYear refills the same trees on every year change, so old items are dropped first.
    list->clear();
    for (const store::holidays::Record& row : rows) {
        // Removed rows show only their kind, while added and kept rows use the text that says
        // whether the day is kept for all years.
        const QString kindText = kind == ListKind::Removed ? holiday_plan::kindText(row.kind)
                                                           : holiday_plan::keptKindText(row);
        auto* item = new QTreeWidgetItem({holiday_plan::dayText(row), row.name, kindText});
        const holiday_plan::TitleNote* note =
            kind == ListKind::Added ? m_plan.titleNoteOf(row) : nullptr;
        if (note) {
            // Any change other than Cut is shown as a replacement.
            const bool cut = note->change == holiday_plan::TitleChange::Cut;
            item->setText(3, cut ? QStringLiteral("сокращено") : QStringLiteral("заменено"));
            const QString why =
                cut ? QStringLiteral("В справочнике название не длиннее %1 символов.")
                          .arg(holiday_plan::kNameLength)
                    : QStringLiteral("В кодировке Windows-1251 базы данных нет некоторых знаков "
                                     "этого названия.");
            const QString tip = QStringLiteral("В файле: «%1».\n%2").arg(note->fileTitle, why);
            // The note is attached to both the name and note columns, so hovering either explains
            // the change.
            for (int column : {1, 3}) {
                item->setToolTip(column, tip);
                item->setForeground(column, QColor(0x9c, 0x2a, 0x00));
            }
        }
        list->addTopLevelItem(item);
    }
}

QString TCalendarImportForm::summaryText() const {
    // When nothing changes, the summary names the year and the counts are skipped.
    if (m_plan.changesNothing())
        return QStringLiteral("Справочник уже совпадает с календарём на %1 год.").arg(m_plan.year);
    QString text = QStringLiteral("После замены в справочнике будет дней: %1.")
                       .arg(m_plan.added.size() + m_plan.kept.size());
    // The cut and replaced counts are each appended only when they are above zero.
    const int cut = m_plan.titleCount(holiday_plan::TitleChange::Cut);
    const int replaced = m_plan.titleCount(holiday_plan::TitleChange::Replaced);
    if (cut > 0)
        text += QStringLiteral(" Названий из файла сокращено до %1 символов: %2.")
                    .arg(holiday_plan::kNameLength)
                    .arg(cut);
    if (replaced > 0)
        text += QStringLiteral(" Названий из файла заменено (их знаков нет в Windows-1251): %1.")
                    .arg(replaced);
    return text;
}

void TCalendarImportForm::setYear(int year) {
    // Ignores a year the calendar does not hold, such as the 0 read from an empty year box, and
    // leaves the previous plan in place.
    if (!m_calendar.years.contains(year))
        return;
    // m_current is the dialog's own copy of the records taken at construction, so every year is
    // planned against the same starting directory.
    m_plan = holiday_plan::plan(m_calendar.years.value(year), m_current);
    fill(List_Added, Label_Added, QStringLiteral("Будут добавлены"), m_plan.added, ListKind::Added);
    fill(List_Removed, Label_Removed, QStringLiteral("Будут удалены"), m_plan.removed,
         ListKind::Removed);
    fill(List_Kept, Label_Kept, QStringLiteral("Останутся без изменений"), m_plan.kept,
         ListKind::Kept);
    // Replacing is not offered when the plan would leave the directory as it is.
    Btn_OK->setEnabled(!m_plan.changesNothing());
    Label_Summary->setText(summaryText());
}
