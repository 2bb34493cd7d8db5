#pragma once

#include "catalogue/report_import_plan.h"

#include <QDialog>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// The preview of loading a catalogue of statutory reports: for the chosen reporting year, the
// reports the directory gains, the reports whose terms change (old and new side by side) and
// those that stay as they are. Nothing is written here; "Загрузить перечень" accepts.
class TReportCatalogueImportForm : public QDialog {
    Q_OBJECT
public:
    TReportCatalogueImportForm(const report_catalogue::Catalogue& catalogue,
                               const QString& fileName, int year,
                               const QList<store::reports::Record>& directory,
                               QWidget* parent = nullptr);
    ~TReportCatalogueImportForm() override;

    const report_import_plan::Plan& plan() const { return m_plan; }
    void setYear(int year);

    QLabel* Label_File = nullptr;
    QSpinBox* SE_Year = nullptr;
    QLabel* Label_Added = nullptr;
    QLabel* Label_Changed = nullptr;
    QLabel* Label_Kept = nullptr;
    QTreeWidget* List_Added = nullptr;
    QTreeWidget* List_Changed = nullptr;
    QTreeWidget* List_Kept = nullptr;
    QLabel* Label_Notes = nullptr;
    QLabel* Label_Summary = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    QTreeWidget* addList(QBoxLayout* layout, const char* name, QLabel*& title,
                         const QStringList& headers);

    const report_catalogue::Catalogue& m_catalogue;
    QList<store::reports::Record> m_directory;
    report_import_plan::Plan m_plan;
};
