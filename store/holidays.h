#pragma once

#include "store/dataset_sql.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace fb {
class Attachment;
}

namespace store::holidays {

// The holidays directory in calendar order.
DatasetSql list();

// One row of the calendar.
struct Record {
    int id = 0; // 0 for a row not yet stored
    QString name;
    int day = 0;
    int month = 0;
    QVariant kind; // HOLIDAY_WORK: 0 holiday, 1 worked weekend day; may be NULL or anything
};

// Every row, in calendar order. Throws fb::Error.
QList<Record> readAll(fb::Attachment& attachment);

// Deletes the rows of removeIds and inserts the new rows (keys from the calendar's generator)
// in one transaction: the whole change or none of it. Throws fb::Error.
void replaceRows(fb::Attachment& attachment, const QList<int>& removeIds, const QList<Record>& add);

} // namespace store::holidays
