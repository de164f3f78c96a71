// The messages a run logged itself. While a run waits for its processor, or
// shows a box, the window's event loop turns, and what the user does then
// (a save, the settings, a file opened) logs messages too: those are marked
// as they come and never count as the run's, yet stay in the log.
#pragma once

#include <cstddef>
#include <string>

namespace runs {

// While one lives the event loop turns for a run: every message logged
// meanwhile is someone else's.
class OthersLogging {
public:
    OthersLogging();
    ~OthersLogging();
    OthersLogging(const OthersLogging&) = delete;
    OthersLogging& operator=(const OthersLogging&) = delete;
};

// The messages logged from its making on, less the others'.
class OwnMessages {
public:
    OwnMessages();
    ~OwnMessages();
    OwnMessages(const OwnMessages&) = delete;
    OwnMessages& operator=(const OwnMessages&) = delete;

    std::size_t count() const;
    bool any() const { return count() > 0; }
    // The newest of them; "" when there is none.
    std::string last() const;

private:
    std::size_t from_;
};

} // namespace runs
