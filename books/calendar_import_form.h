#pragma once

#include "calendar/holiday_plan.h"
#include "calendar/production_calendar.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// The preview of a production calendar import: for the chosen year, what the holidays
// directory gains, loses and keeps. Nothing is written here; "Заменить календарь" accepts.
class TCalendarImportForm : public QDialog {
    Q_OBJECT
public:
    // currentYear is the schedule's year: the preview starts on it (startYear) and says when
    // the schedule reaches a year the file does not hold.
    TCalendarImportForm(const production_calendar::Calendar& calendar, const QString& fileName,
                        int currentYear, const QList<store::holidays::Record>& current,
                        QWidget* parent = nullptr);
    ~TCalendarImportForm() override;

    // The year the preview starts with: the given one when the file holds it, else the first
    // later year, else the latest.
    static int startYear(const production_calendar::Calendar& calendar, int currentYear);

    const holiday_plan::Plan& plan() const { return m_plan; }
    void setYear(int year);

    QLabel* Label_File = nullptr;
    QComboBox* CB_Year = nullptr;
    QLabel* Label_UnknownYears = nullptr; // hidden when the file holds every year needed
    QLabel* Label_Added = nullptr;
    QLabel* Label_Removed = nullptr;
    QLabel* Label_Kept = nullptr;
    QTreeWidget* List_Added = nullptr;
    QTreeWidget* List_Removed = nullptr;
    QTreeWidget* List_Kept = nullptr;
    QLabel* Label_Summary = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    QTreeWidget* addList(class QBoxLayout* layout, const char* name, QLabel*& title);
    enum class ListKind { Added, Removed, Kept };
    void fill(QTreeWidget* list, QLabel* title, const QString& caption,
              const QList<store::holidays::Record>& rows, ListKind kind);
    QString summaryText() const;

    const production_calendar::Calendar& m_calendar;
    QList<store::holidays::Record> m_current;
    holiday_plan::Plan m_plan;
};
