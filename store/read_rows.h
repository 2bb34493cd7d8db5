#pragma once

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"

#include <QList>
#include <QString>

namespace store {

// Reads every row of a select in one read-only transaction, each made by rowFrom(query).
template <typename Row, typename RowFrom>
QList<Row> readRows(fb::Attachment& attachment, const QString& select, RowFrom rowFrom) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction, select);
    query.open();
    QList<Row> rows;
    while (query.fetch())
        rows.append(rowFrom(query));
    transaction.commit();
    return rows;
}

} // namespace store
