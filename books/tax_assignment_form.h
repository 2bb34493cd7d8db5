#pragma once

#include "catalogue/tax_assignment_plan.h"

#include <QDialog>

class QBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The preview of "Назначить отчётности по системе налогообложения ...": the reports the
// organisation files by its tax systems, ticked to be assigned and switched on (an
// entrepreneur's employer reports unticked), and apart those already assigned, which stay as
// they are. When the INN does not tell a legal entity from an entrepreneur, the window asks.
// Nothing is written here; "Да" accepts.
class TTaxAssignmentForm : public QDialog {
    Q_OBJECT
public:
    TTaxAssignmentForm(const report_catalogue::Catalogue& catalogue,
                       const store::organizations::Record& organisation,
                       const QList<store::reports::Record>& directory,
                       const QList<int>& assignedReportIds, QWidget* parent = nullptr);
    ~TTaxAssignmentForm() override;

    const tax_assignment_plan::Plan& plan() const { return m_plan; }
    // The ticked reports, as shown.
    QList<int> chosenReportIds() const;

    QLabel* Label_Org = nullptr;
    QLabel* Label_Kind = nullptr;
    QRadioButton* RBtn_Organisation = nullptr;
    QRadioButton* RBtn_Entrepreneur = nullptr;
    QLabel* Label_Assign = nullptr;
    QTreeWidget* List_Assign = nullptr;
    QLabel* Label_Assigned = nullptr;
    QTreeWidget* List_Assigned = nullptr;
    QLabel* Label_Missing = nullptr;
    QLabel* Label_Question = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    void setKind(tax_assignment_plan::PersonKind kind);
    void updateButtons();
    QTreeWidget* addList(QBoxLayout* layout, const char* name, QLabel*& title);

    const report_catalogue::Catalogue& m_catalogue;
    store::organizations::Record m_organisation;
    QList<store::reports::Record> m_directory;
    QList<int> m_assigned;
    tax_assignment_plan::Plan m_plan;
};
