// Interrupts one thread with a signal from another, so that work it does
// notices a request at once (the embedded interpreter checks its pending
// work when a signal reaches the thread that runs it).
#pragma once

#include <cstdint>

namespace orv {

class ThreadKick {
public:
    // Aimed at the calling thread.
    ThreadKick();
    // Sends signal signum to that thread; false when it could not be sent.
    // Safe from any thread.
    bool send(int signum) const;

private:
    std::uint64_t thread_;
};

} // namespace orv
