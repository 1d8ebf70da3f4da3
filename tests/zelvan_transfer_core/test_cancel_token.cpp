/*
 * Checks that CancelToken calls its listeners once, in the order they were added, and calls a
 * listener added after cancellation straight away. An exception from a listener reaches the caller
 * of cancel only after the others have run.
 */
#include "zelvan_transfer/core/transfer/cancel_token.h"

#include <QTest>
#include <stdexcept>

using transfer::CancelToken;

class TestCancelToken : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listenersRunInOrderOnce() {
        CancelToken token;
        QList<int> calls;
        token.addListener([&] { calls << 1; });
        const auto removed = token.addListener([&] { calls << 2; });
        // Two listeners that do the same thing are kept as two, so 3 appears twice in the result.
        token.addListener([&] { calls << 3; });
        token.addListener([&] { calls << 3; });
        token.removeListener(removed);

        token.cancel();
        token.cancel();

        QVERIFY(token.isCancelled());
        QCOMPARE(calls, (QList<int>{1, 3, 3}));
    }

    void listenerAddedAfterCancelRunsAtOnce() {
        CancelToken token;
        token.cancel();
        int calls = 0;
        // The call happens inside addListener, so code that registers late can't miss the
        // cancellation.
        token.addListener([&] { ++calls; });
        QCOMPARE(calls, 1);
    }

    void throwingListenerDoesNotStopTheOthers() {
        CancelToken token;
        int after = 0;
        token.addListener([] { throw std::runtime_error("first"); });
        // This second failure is dropped in favour of the first. Were it the one reported, it
        // would pass the catch below, since a logic_error is not a runtime_error.
        token.addListener([] { throw std::logic_error("second"); });
        token.addListener([&] { ++after; });

        try {
            token.cancel();
            QFAIL("cancel must report the listener's failure");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("first"));
        }
        QCOMPARE(after, 1);
        // The token stays cancelled even though cancel itself threw.
        QVERIFY(token.isCancelled());
    }
};

QTEST_GUILESS_MAIN(TestCancelToken)
#include "test_cancel_token.moc"
