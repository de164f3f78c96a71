// Which messages of the log a run logged itself.
#include "runs/runmessages.h"

#include "core/globals.h"

#include <utility>
#include <vector>

namespace runs {
namespace {

struct Others {
    // [from, to) of messageList: lines logged while a run waited.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    int depth = 0;           // OthersLogging alive
    std::size_t openFrom = 0;
    int watchers = 0;        // OwnMessages alive
};

Others& others()
{
    static Others o;
    return o;
}

std::size_t logSize() { return messageList ? messageList->size() : 0; }

bool isOthers(std::size_t line)
{
    const Others& o = others();
    if (o.depth > 0 && line >= o.openFrom)
        return true;
    for (const auto& [from, to] : o.spans)
        if (line >= from && line < to)
            return true;
    return false;
}

} // namespace

OthersLogging::OthersLogging()
{
    Others& o = others();
    if (o.depth++ == 0)
        o.openFrom = logSize();
}

OthersLogging::~OthersLogging()
{
    Others& o = others();
    if (--o.depth == 0 && logSize() > o.openFrom)
        o.spans.emplace_back(o.openFrom, logSize());
}

OwnMessages::OwnMessages() : from_(logSize())
{
    Others& o = others();
    // Spans before every run that still asks are of no use.
    if (o.watchers++ == 0 && o.depth == 0)
        o.spans.clear();
}

OwnMessages::~OwnMessages() { --others().watchers; }

std::size_t OwnMessages::count() const
{
    std::size_t n = 0;
    for (std::size_t i = from_; i < logSize(); ++i)
        n += isOthers(i) ? 0 : 1;
    return n;
}

std::string OwnMessages::last() const
{
    for (std::size_t i = logSize(); i > from_; --i)
        if (!isOthers(i - 1))
            return (*messageList)[i - 1];
    return std::string();
}

} // namespace runs
