/*
 * Catches exceptions that escape any event handler and shows their text through the dialogs, so a
 * failing handler does not end the program; such an event then counts as unhandled.
 */
#include "app/application.h"

#include "fb/error.h"
#include "widgets/dialogs.h"

SrokoApplication::SrokoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool SrokoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const fb::Error& e) {
        showUnhandledError(m_dialogs, e.displayText());
    } catch (const std::exception& e) {
        showUnhandledError(m_dialogs, QString::fromUtf8(e.what()));
    }
    return false;
}

void SrokoApplication::showUnhandledError(Dialogs* dialogs, const QString& text) {
    // Without a Dialogs object the error text is dropped.
    if (dialogs)
        dialogs->unhandledError(text);
}
