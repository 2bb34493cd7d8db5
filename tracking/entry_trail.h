#pragma once

#include <QDialog>
#include <QList>

#include "store/audit_trail.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TBuhOrgOperationsForm;

// "История отметок о сдаче": who marked, took back or deleted one schedule entry and when, as
// the database recorded it.
class TEntryTrailForm : public QDialog {
    Q_OBJECT
public:
    TEntryTrailForm(const QString& entryText, const QList<store::audit_trail::Row>& rows,
                    QWidget* parent = nullptr);

    QLabel* Label_Entry = nullptr;
    QTableWidget* Grid_Trail = nullptr;
    QLabel* Label_Empty = nullptr;
    QPushButton* Btn_Close = nullptr;
};

namespace entry_trail {

inline const char kCommandCaption[] = "История отметок о сдаче ...";

// Adds the command to the operations window's list menu: the trail of the current entry.
void installOperationsTrail(TBuhOrgOperationsForm& form);

} // namespace entry_trail
