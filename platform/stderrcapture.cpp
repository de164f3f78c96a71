// Standard-error capture with open/dup/dup2.
#include "platform/stderrcapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace orv {

StderrCapture::StderrCapture(const std::string& path)
{
    std::fflush(stderr);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    ::close(fd);
    ok_ = true;
}

StderrCapture::~StderrCapture()
{
    if (!ok_)
        return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
}

} // namespace orv
