// Trace files of the runs: one writer per file for the length of a scope,
// each bounded.
#include "runs/runtrace.h"

#include <map>
#include <memory>

#include "core/globals.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace runs {
namespace {

std::map<std::string, std::unique_ptr<orv::TraceWriter>>* openWriters = nullptr;

} // namespace

TraceScope::TraceScope()
{
    if (!openWriters) {
        openWriters = new std::map<std::string, std::unique_ptr<orv::TraceWriter>>();
        owner_ = true;
    }
}

TraceScope::~TraceScope()
{
    if (owner_) {
        delete openWriters;
        openWriters = nullptr;
    }
}

void traceLine(const std::string& name, std::string_view text)
{
    // Bounded like the other traces: a result file is never copied whole.
    if (!openWriters) {
        orv::TraceWriter w(orv::joinPath(logPath, name), true);
        w.setLimit(orv::kTraceLimit);
        w.line(text);
        return;
    }
    auto& slot = (*openWriters)[name];
    if (!slot) {
        slot = std::make_unique<orv::TraceWriter>(orv::joinPath(logPath, name), true);
        slot->setLimit(orv::kTraceLimit);
    }
    slot->line(text);
}

} // namespace runs
