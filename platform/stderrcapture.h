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
    // Into an anonymous file in memory instead, which neither a full nor a
    // read-only disk refuses; text() reads it back.
    struct InMemory {};
    explicit StderrCapture(InMemory);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    bool ok() const { return ok_; }
    // What reached a capture in memory so far (the C stream flushed first);
    // "" for one into a file.
    std::string text() const;

private:
    // Points descriptor 2 at fd, which it closes unless kept is set.
    void pointAt(int fd, bool keep);
    int saved_ = -1;
    int memory_ = -1;
    bool ok_ = false;
};

} // namespace orv
