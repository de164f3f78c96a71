// Points the process's standard error (file descriptor 2) at a file for a while.
#pragma once

#include <string>

namespace orv {

// Rewrites path and points file descriptor 2 (and so the C stream stderr and
// anything else writing there) at it for the guard's lifetime; the previous
// target comes back when the guard ends. The C stream is flushed at both ends.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& path);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    bool ok() const { return ok_; }

private:
    int saved_ = -1;
    bool ok_ = false;
};

} // namespace orv
