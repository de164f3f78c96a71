// Standard-error capture with open/dup/dup2, or memfd for one in memory.
#include "platform/stderrcapture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orv {

// Both constructors open a target and hand it to pointAt, which saves descriptor 2 and redirects
// it; the destructor undoes this only when ok_ was set.
StderrCapture::StderrCapture(const std::string& path)
{
    std::fflush(stderr);
    pointAt(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), false);
}

StderrCapture::StderrCapture(InMemory)
{
    std::fflush(stderr);
    pointAt(::memfd_create("orvell-stderr", MFD_CLOEXEC), true);
}

void StderrCapture::pointAt(int fd, bool keep)
{
    if (fd < 0)
        return;
    saved_ = ::dup(2);
    if (saved_ < 0 || ::dup2(fd, 2) < 0) {
        if (saved_ >= 0)
            ::close(saved_);
        saved_ = -1;
        ::close(fd);
        return;
    }
    // After dup2, descriptor 2 holds the file open by itself; only text() needs fd again.
    if (keep)
        memory_ = fd;
    else
        ::close(fd);
    ok_ = true;
}

std::string StderrCapture::text() const
{
    std::string out;
    if (memory_ < 0)
        return out;
    std::fflush(stderr);
    char buf[8192];
    for (off_t at = 0;;) {
        // pread leaves the file offset alone. Descriptor 2 shares that offset, so a plain read
        // would move where the next error output lands.
        const ssize_t n = ::pread(memory_, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    return out;
}

StderrCapture::~StderrCapture()
{
    if (!ok_)
        return;
    // Text still buffered belongs to the capture, so it goes out before descriptor 2 moves back.
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    if (memory_ >= 0)
        ::close(memory_);
}

} // namespace orv
