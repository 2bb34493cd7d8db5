/*
 * Tests fb::EventListener, which counts how often named database events are posted, using two
 * connections to one test database: one listens and one writes. post() wraps statements in an
 * EXECUTE BLOCK and commits them. The wait helpers pump the Qt event loop in 50 ms slices until a
 * condition holds or a time limit passes, because the listener's signals arrive through that loop.
 * Each posted signal carries a list of counts in the order the event names were given.
 */
#include "fb/attachment.h"
#include "fb/event_listener.h"
#include "fb/transaction.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The commit is what delivers the block's POST_EVENT statements; the first test shows that a
// rollback delivers none.
void post(fb::Attachment& att, const QString& body) {
    fb::Transaction tr(att);
    att.executeImmediate(tr, QStringLiteral("EXECUTE BLOCK AS BEGIN %1 END").arg(body));
    tr.commit();
}

// Waits until the engine has told the listener where the counts start, at most a few seconds:
// a posting before that would be taken for the starting state.
bool waitForStart(const fb::EventListener& listener) {
    QElapsedTimer timer;
    timer.start();
    while (!listener.knowsStartingCounts() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return listener.knowsStartingCounts();
}

// Waits for the listener's next signal, at most a few seconds.
bool waitFor(QSignalSpy& spy, int count, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (spy.count() < count && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Returns whether the count was reached, so a caller can assert on it or, with a shorter
    // limit, simply wait.
    return spy.count() >= count;
}

} // namespace

TEST(EventListener, TellsHowOftenEachEventWasPostedByAnyConnection) {
    TestDatabase db;
    auto listening = db.connect();
    auto writing = db.connect();
    // Posted before anyone listened: not counted.
    post(*writing, QStringLiteral("POST_EVENT 'A';"));

    fb::EventListener listener(*listening, {QStringLiteral("A"), QStringLiteral("B")});
    QSignalSpy spy(&listener, &fb::EventListener::posted);
    listener.start();
    ASSERT_TRUE(waitForStart(listener));
    // The extra pause gives a late report of the posting made before listening a chance to arrive,
    // which must not show up as a signal.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(spy.count(), 0);

    post(*writing, QStringLiteral("POST_EVENT 'A'; POST_EVENT 'B';"));
    ASSERT_TRUE(waitFor(spy, 1));
    EXPECT_EQ(spy.takeFirst().at(0).value<QList<int>>(), (QList<int>{1, 1}));

    post(*writing, QStringLiteral("POST_EVENT 'B';"));
    // Each connection posts B once. The two postings may arrive in one signal or in two, so the
    // loop sums the counts and waits up to two more seconds while B's total is still below 2.
    post(*listening, QStringLiteral("POST_EVENT 'B';"));
    ASSERT_TRUE(waitFor(spy, 1));
    QList<int> total{0, 0};
    while (!spy.isEmpty()) {
        const QList<int> counts = spy.takeFirst().at(0).value<QList<int>>();
        total[0] += counts[0];
        total[1] += counts[1];
        if (total[1] < 2)
            waitFor(spy, 1, 2000);
    }
    EXPECT_EQ(total, (QList<int>{0, 2}));

    // A rolled-back transaction posts nothing.
    {
        fb::Transaction tr(*writing);
        writing->executeImmediate(tr, QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'A'; END"));
        tr.rollback();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(spy.count(), 0);
    listener.stop();
    EXPECT_FALSE(listener.isListening());
}

// NEVER_BEFORE has no posting before listening starts. Its first posting is expected to be
// reported as 1, so a missing starting count has to count as zero.
TEST(EventListener, AnEventNeverPostedBeforeCountsFromItsFirstPosting) {
    TestDatabase db;
    auto listening = db.connect();
    auto writing = db.connect();
    fb::EventListener listener(*listening, {QStringLiteral("NEVER_BEFORE")});
    QSignalSpy spy(&listener, &fb::EventListener::posted);
    listener.start();
    ASSERT_TRUE(waitForStart(listener));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    post(*writing, QStringLiteral("POST_EVENT 'NEVER_BEFORE';"));
    ASSERT_TRUE(waitFor(spy, 1));
    EXPECT_EQ(spy.takeFirst().at(0).value<QList<int>>(), (QList<int>{1}));
}
