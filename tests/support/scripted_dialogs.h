#pragma once

#include "widgets/dialogs.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <QSet>

#include <functional>
#include <optional>

// The dialogs service of widget tests: it records every message box, answers them from a queue
// and answers modal windows through handlers registered per window class or object name.
//
// It is strict, so that a test says what the user does: the test fails when a question (Yes/No)
// is shown with no answer queued (answerWithDefault() is the user pressing Enter), when a modal
// window has no handler, and, at the end of the test (destruction or clear()), when an answer
// or a handler it registered was never asked for. A box with only OK needs no answer.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
    ~ScriptedDialogs() override;

    struct Shown {
        MessageRequest request;
        MsgResult answer = MsgResult::Ok;
        bool answeredByDefault = false; // no scripted answer was left: the default button
    };
    using ExecHandler = std::function<int(QDialog&)>;

    // Message boxes.
    MsgResult message(const MessageRequest& request) override;
    void answer(MsgResult result) { m_answers.enqueue(result); }
    void answer(std::initializer_list<MsgResult> results);
    // The next box is answered with its preselected button, as Enter or Esc would.
    void answerWithDefault() { m_answers.enqueue(std::nullopt); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    const QList<Shown>& shown() const { return m_shown; }
    QList<MessageRequest> messages() const;
    // The last box shown; an empty request (no text) when none was shown.
    MessageRequest lastMessage() const;
    QStringList texts() const;

    // Modal windows: the handler of the window's class name (metaObject()->className()) or,
    // failing that, of its object name. An unhandled window is recorded, rejected and fails the
    // test unless allowUnhandledWindows() was called (for a test of this class itself).
    int exec(QDialog& dialog) override;
    void onExec(const QString& classOrObjectName, ExecHandler handler);
    const QStringList& execs() const { return m_execs; }
    const QStringList& unhandledExecs() const { return m_unhandled; }
    void allowUnhandledWindows() { m_unhandledAllowed = true; }

    // Non-modal windows are shown (offscreen) and recorded by class name.
    void showModeless(QWidget& window) override;
    const QStringList& modeless() const { return m_modeless; }

    // Forgets what was shown; an answer still queued fails the test. Handlers stay.
    void clear();

    // For a test program not yet brought to the strict rules: every check above off.
    static void setStrict(bool strict) { s_strict = strict; }

private:
    void failOnUnusedAnswers(const char* when);

    QQueue<std::optional<MsgResult>> m_answers; // nullopt: the preselected button
    QSet<QString> m_usedHandlers;
    bool m_unhandledAllowed = false;
    static inline bool s_strict = true;
    QList<Shown> m_shown;
    QHash<QString, ExecHandler> m_handlers;
    QStringList m_execs;
    QStringList m_unhandled;
    QStringList m_modeless;
};
