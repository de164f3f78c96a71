// The deadline of the Qt tests' waits for a state, stretched by
// ORVELL_TEST_TIME_SCALE, and a poll that turns the event loop until it holds.
#pragma once

#include "timescale.h"

#include <QDeadlineTimer>
#include <QTest>

namespace orvtest {

// How long a wait for a state may take before the test fails: a deadline
// for a hang, never the time the state is expected to take.
constexpr int kDeadlineMs = 60000;

inline int deadlineMs() { return scaled(kDeadlineMs); }

// Turns the event loop until ready() holds; false once the deadline passed.
template <class Ready>
bool waitUntil(Ready ready)
{
    const QDeadlineTimer deadline(deadlineMs());
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace orvtest

// QTRY_VERIFY / QTRY_COMPARE with the scaled deadline.
#define ORV_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, orvtest::deadlineMs())
#define ORV_TRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, orvtest::deadlineMs())
