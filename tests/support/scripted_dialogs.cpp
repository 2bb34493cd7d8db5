/*
 * Implements the scripted dialogs of widget tests. message() answers boxes in order from a queue,
 * exec() hands modal windows to registered handlers, and both record what they saw for the test to
 * inspect. Faults are reported with GoogleTest's ADD_FAILURE, so the test goes on after one. In
 * strict mode, clear() and the destructor report answers left in the queue, and the destructor
 * also reports handlers that were never used. Strictness is one static flag shared by all
 * instances.
 */
#include "scripted_dialogs.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

ScriptedDialogs::~ScriptedDialogs() {
    // In lenient mode no check is made at the end of a test.
    if (!s_strict)
        return;
    failOnUnusedAnswers("at the end of the test");
    QStringList unused;
    // m_usedHandlers holds the key exec() matched, whether a class name or an object name, so a
    // handler found by either counts as used.
    for (auto it = m_handlers.constBegin(); it != m_handlers.constEnd(); ++it)
        if (!m_usedHandlers.contains(it.key()))
            unused << it.key();
    // Sorting keeps the message the same whatever order the hash yields.
    unused.sort();
    if (!unused.isEmpty())
        ADD_FAILURE() << "windows the test answered that never opened: "
                      << unused.join(QStringLiteral(", ")).toStdString();
}

void ScriptedDialogs::failOnUnusedAnswers(const char* when) {
    if (!s_strict || m_answers.isEmpty())
        return;
    ADD_FAILURE() << m_answers.size() << " answer(s) to boxes that were never shown, " << when;
}

MsgResult ScriptedDialogs::message(const MessageRequest& request) {
    Shown shown;
    shown.request = request;
    // With the queue empty, an OK-only box passes silently. Any other box fails in strict mode but
    // still gets its default button, so the code under test runs on.
    if (m_answers.isEmpty()) {
        if (s_strict && request.buttons != MsgButtons::Ok)
            ADD_FAILURE() << "a question nobody answered: " << request.text.toStdString();
        shown.answer = request.defaultButton;
        shown.answeredByDefault = true;
    } else if (const std::optional<MsgResult> scripted = m_answers.dequeue()) {
        shown.answer = *scripted;
    } else {
        shown.answer = request.defaultButton;
        shown.answeredByDefault = true;
    }
    m_shown << shown;
    return shown.answer;
}

void ScriptedDialogs::answer(std::initializer_list<MsgResult> results) {
    for (MsgResult result : results)
        m_answers.enqueue(result);
}

QList<MessageRequest> ScriptedDialogs::messages() const {
    QList<MessageRequest> requests;
    for (const Shown& shown : m_shown)
        requests << shown.request;
    return requests;
}

MessageRequest ScriptedDialogs::lastMessage() const {
    return m_shown.isEmpty() ? MessageRequest{} : m_shown.last().request;
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const Shown& shown : m_shown)
        list << shown.request.text;
    return list;
}

int ScriptedDialogs::exec(QDialog& dialog) {
    const QString className = QString::fromLatin1(dialog.metaObject()->className());
    m_execs << className;
    auto handler = m_handlers.constFind(className);
    // The object name is tried only when the class name has no handler and the object name is not
    // empty.
    if (handler == m_handlers.constEnd() && !dialog.objectName().isEmpty())
        handler = m_handlers.constFind(dialog.objectName());
    if (handler == m_handlers.constEnd()) {
        if (s_strict && !m_unhandledAllowed)
            ADD_FAILURE() << "a window nobody answered: " << className.toStdString();
        m_unhandled << className;
        // The dialog's result() is set too, so a caller reading it sees the same value as the
        // return.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    m_usedHandlers.insert(handler.key());
    const int result = (*handler)(dialog);
    dialog.setResult(result);
    return result;
}

void ScriptedDialogs::onExec(const QString& classOrObjectName, ExecHandler handler) {
    m_handlers.insert(classOrObjectName, std::move(handler));
}

void ScriptedDialogs::showModeless(QWidget& window) {
    m_modeless << QString::fromLatin1(window.metaObject()->className());
    window.show();
}

// Handlers and m_usedHandlers are kept, so the destructor still counts a handler used before
// clear() as used.
void ScriptedDialogs::clear() {
    failOnUnusedAnswers("when the test cleared them");
    m_answers.clear();
    m_shown.clear();
    m_execs.clear();
    m_unhandled.clear();
    m_modeless.clear();
}
