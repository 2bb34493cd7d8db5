/*
 * Shows the history of submission marks for the entry selected in the operations window.
 * installOperationsTrail adds a command to that window's print menu. showCurrent takes the current
 * row's ID, reads its trail rows and opens a TEntryTrailForm over the window. The form is a
 * read-only table with one row per logged change, plus a note shown only when there are none.
 */
#include "tracking/entry_trail.h"

#include "books/books_environment.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "tracking/buh_org_operations_form.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("История отметок о сдаче");

QString dayText(const QDate& day) {
    // An invalid date gives an empty cell instead of a formatted placeholder.
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Each cell can be selected but not edited, and its tooltip repeats its text for when the column
// is too narrow to show it whole.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

TEntryTrailForm::TEntryTrailForm(const QString& entryText,
                                 const QList<store::audit_trail::Row>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TEntryTrailForm"));
    setWindowTitle(kCaption);
    resize(860, 320);
    auto* layout = new QVBoxLayout(this);
    Label_Entry = new QLabel(entryText, this);
    Label_Entry->setObjectName(QStringLiteral("Label_Entry"));
    Label_Entry->setWordWrap(true);
    layout->addWidget(Label_Entry);

    const QStringList titles{QStringLiteral("Когда (время сервера)"),
                             QStringLiteral("Кто"),
                             QStringLiteral("Действие"),
                             QStringLiteral("Дата сдачи была"),
                             QStringLiteral("Дата сдачи стала"),
                             QStringLiteral("Комментарий был"),
                             QStringLiteral("Комментарий стал")};
    // The table is sized to the rows and the seven captions up front, so every setItem below lands
    // in an existing cell.
    Grid_Trail =
        new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(titles.size()), this);
    Grid_Trail->setObjectName(QStringLiteral("Grid_Trail"));
    Grid_Trail->setHorizontalHeaderLabels(titles);
    Grid_Trail->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Trail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Trail->verticalHeader()->hide();
    Grid_Trail->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < rows.size(); ++row) {
        const store::audit_trail::Row& r = rows.at(row);
        // Each row's columns follow the order of the titles above; simplified() folds line breaks
        // in comments into single spaces so each change stays on one row.
        const QStringList texts{r.loggedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                r.login,
                                store::audit_trail::actionText(r.action),
                                dayText(r.oldSubmitted),
                                dayText(r.newSubmitted),
                                r.oldComment.simplified(),
                                r.newComment.simplified()};
        for (int column = 0; column < texts.size(); ++column)
            Grid_Trail->setItem(row, column, cell(texts.at(column)));
    }
    Grid_Trail->resizeColumnsToContents();
    layout->addWidget(Grid_Trail, 1);

    Label_Empty = new QLabel(QStringLiteral("Отметок о сдаче этого отчёта ещё не было."), this);
    Label_Empty->setObjectName(QStringLiteral("Label_Empty"));
    // The note appears only when the trail has no rows, under an empty table.
    Label_Empty->setVisible(rows.isEmpty());
    layout->addWidget(Label_Empty);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Close = new QPushButton(QStringLiteral("Закрыть"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addWidget(Btn_Close);
    layout->addLayout(buttons);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
}

namespace entry_trail {
namespace {

void showCurrent(TBuhOrgOperationsForm& form) {
    BooksEnvironment& env = form.environment();
    fb::Dataset* list = form.qBuhHistory;
    // Without an open list and a current row there is no entry to look up, so only a warning
    // appears.
    if (!list->isOpen() || list->currentRow() < 0) {
        env.dialogs.warning(&form, QStringLiteral("Выберите отчёт в списке."), kCaption);
        return;
    }
    const int id = list->fieldValue(QStringLiteral("ID")).toInt();
    std::optional<QList<store::audit_trail::Row>> rows;
    try {
        // A database error is shown and stops here; an empty optional means the database keeps no
        // trail at all, which differs from a trail with no rows.
        rows = store::audit_trail::read(env.attachment, id);
    } catch (const fb::Error& e) {
        env.dialogs.error(&form, e.displayText(), kCaption);
        return;
    }
    if (!rows) {
        env.dialogs.information(&form,
                                QStringLiteral("Эта база данных не ведёт историю отметок о сдаче: "
                                               "её добавляет обновление базы до версии 2.3 "
                                               "(скрипт db/rights.sql)."),
                                kCaption);
        return;
    }
    // The heading names the report, the organisation and the current row's deadline day.
    const QString entry =
        QStringLiteral("%1, %2; срок сдачи %3")
            .arg(list->fieldValue(QStringLiteral("NAME")).toString(), form.organisationName(),
                 dayText(list->fieldValue(QStringLiteral("DT_ACTION")).toDateTime().date()));
    // Shown modally over the operations window and destroyed when the call returns.
    TEntryTrailForm trail(entry, *rows, &form);
    env.dialogs.exec(trail);
}

} // namespace

void installOperationsTrail(TBuhOrgOperationsForm& form) {
    TBuhOrgOperationsForm* f = &form;
    form.PM_Print->addSeparator();
    QAction* action = form.PM_Print->addAction(QString::fromUtf8(kCommandCaption));
    action->setObjectName(QStringLiteral("PM_Print_Trail"));
    // The form itself is the receiver, so the connection ends when the form is destroyed; the raw
    // pointer captured is valid for as long as the form lives.
    QObject::connect(action, &QAction::triggered, f, [f] { showCurrent(*f); });
}

} // namespace entry_trail
