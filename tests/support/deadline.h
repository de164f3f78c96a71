// Deadlines of the tests' waits, stretched by ORVELL_TEST_TIME_SCALE as the
// ctest limits are, and a poll that turns the event loop until a state holds.
#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orvtest {

// How long a wait for a state may take before the test fails: a deadline
// for a hang, never the time the state is expected to take.
constexpr int kDeadlineMs = 30000;

// ORVELL_TEST_TIME_SCALE as a number; 1 when absent or not a positive number.
inline double timeScale()
{
    const char* text = std::getenv("ORVELL_TEST_TIME_SCALE");
    double scale = 1.0;
    if (!text || std::from_chars(text, text + std::strlen(text), scale).ec != std::errc() || !(scale > 0.0))
        return 1.0;
    return scale;
}

inline int scaledMs(int ms) { return static_cast<int>(ms * timeScale() + 0.999); }
inline int deadlineMs() { return scaledMs(kDeadlineMs); }

// Turns the event loop until ready() holds; false once the deadline passed.
template <class Ready>
bool waitUntil(Ready ready, int ms = kDeadlineMs)
{
    const QDeadlineTimer deadline(scaledMs(ms));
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
