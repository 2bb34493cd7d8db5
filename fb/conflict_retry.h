#pragma once

#include "fb/error.h"

#include <QThread>

namespace fb {

// Runs a write that may meet another seat's write of the same row: the engine waits for the
// other transaction and then refuses ours with a conflict, which goes through once tried again
// in a transaction of its own. A few tries with a short pause, then the conflict is reported.
template <typename Write> auto retryOnWriteConflict(Write write) -> decltype(write()) {
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            return write();
        } catch (const Error& e) {
            if (!e.isWriteConflict() || e.isConnectionLost() || attempt == kTries)
                throw;
        }
        QThread::msleep(static_cast<unsigned long>(50 * attempt));
    }
}

} // namespace fb
