/*
 * Wraps one Firebird transaction on an attachment. start builds a transaction parameter block from
 * the chosen mode and asks the attachment's handle to open the transaction. commit,
 * commitRetaining and rollback then act on that handle. The handle is the only state: commit and a
 * successful rollback clear it, while commitRetaining keeps it, and every call that finds no
 * handle returns at once. Failures arrive as FbException and are passed to the attachment's raise,
 * and the destructor rolls back whatever is still open.
 */
#include "fb/transaction.h"

#include "fb/attachment.h"
#include "fb/status.h"

#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace fb {

Transaction::Transaction(Attachment& attachment, Mode mode)
    : m_attachment(attachment), m_mode(mode) {}

// A destructor cannot pass errors on, so a failed rollback here only drops the handle instead of
// raising.
Transaction::~Transaction() {
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->rollback(&status);
    } catch (const FbException&) {
        m_handle->release(); // the connection is gone; nothing left to undo
    }
    m_handle = nullptr;
}

void Transaction::start() {
    if (m_handle)
        return;
    // With no connection the error goes through the attachment's raise before any Firebird call is
    // made.
    if (!m_attachment.isConnected())
        m_attachment.raise(Error(QStringLiteral("Нет подключения к базе данных.")));
    Status status;
    IXpbBuilder* tpb = nullptr;
    try {
        // The block starts empty and each mode adds its tags. tpb stays null if the builder itself
        // fails, and the catch checks for that.
        tpb = util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        switch (m_mode) {
        case Mode::ReadWrite:
            // Read committed with record versions reads the latest committed version of a row. The
            // wait tag with lock timeout 10 makes a writer wait up to ten seconds for a row that
            // another transaction has locked.
            tpb->insertTag(&status, isc_tpb_write);
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
            tpb->insertTag(&status, isc_tpb_wait);
            tpb->insertInt(&status, isc_tpb_lock_timeout, 10);
            break;
        case Mode::ReadOnly:
            // A read-only transaction is given no wait or lock timeout tags.
            tpb->insertTag(&status, isc_tpb_read);
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
            break;
        case Mode::ReadOnlySnapshot:
            tpb->insertTag(&status, isc_tpb_read);
            // Concurrency gives the transaction one view of the data, fixed when it starts, for
            // its whole life.
            tpb->insertTag(&status, isc_tpb_concurrency);
            break;
        case Mode::Snapshot:
            tpb->insertTag(&status, isc_tpb_write);
            tpb->insertTag(&status, isc_tpb_concurrency);
            tpb->insertTag(&status, isc_tpb_wait);
            tpb->insertInt(&status, isc_tpb_lock_timeout, 10);
            break;
        }
        // The block must be complete before the call, and the builder is disposed both here and in
        // the catch.
        m_handle = m_attachment.handle()->startTransaction(&status, tpb->getBufferLength(&status),
                                                           tpb->getBuffer(&status));
        tpb->dispose();
    } catch (const FbException& e) {
        if (tpb)
            tpb->dispose();
        m_attachment.raise(e);
    }
}

void Transaction::commit() {
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->commit(&status);
        // The handle is cleared only after the commit succeeds. On failure it stays set, so a
        // later rollback or the destructor can still end the transaction.
        m_handle = nullptr;
    } catch (const FbException& e) {
        m_attachment.raise(e);
    }
}

void Transaction::commitRetaining() {
    if (!m_handle)
        return;
    Status status;
    try {
        // The handle is kept, so isActive stays true after a retaining commit.
        m_handle->commitRetaining(&status);
    } catch (const FbException& e) {
        m_attachment.raise(e);
    }
}

void Transaction::rollback() {
    if (!m_handle)
        return;
    Status status;
    try {
        m_handle->rollback(&status);
        m_handle = nullptr;
    } catch (const FbException& e) {
        // After a failed rollback the handle is released and cleared before raising, so the object
        // ends up inactive either way.
        m_handle->release();
        m_handle = nullptr;
        m_attachment.raise(e);
    }
}

} // namespace fb
