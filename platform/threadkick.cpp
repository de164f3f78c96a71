// A signal sent to one thread of the process.
#include "platform/threadkick.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>

namespace orv {

static_assert(sizeof(pthread_t) <= sizeof(std::uint64_t), "a thread handle fits");

ThreadKick::ThreadKick() : thread_(0)
{
    const pthread_t self = pthread_self();
    std::memcpy(&thread_, &self, sizeof self);
}

bool ThreadKick::send(int signum) const
{
    pthread_t target;
    std::memcpy(&target, &thread_, sizeof target);
    return pthread_kill(target, signum) == 0;
}

} // namespace orv
