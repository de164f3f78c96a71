// Trace files of the runs, in the launch's log folder. While a TraceScope
// lives, every trace file stays open and buffered, so a reading costs one
// open per file rather than one per line.
#pragma once

#include <string>
#include <string_view>

namespace runs {

class TraceScope {
public:
    TraceScope();
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

private:
    bool owner_ = false;
};

// Appends text and a line end to logPath + "/" + name. Each file takes at
// most orv::kTraceLimit bytes per scope (per call outside one), then the
// count of what was left out.
void traceLine(const std::string& name, std::string_view text);

} // namespace runs
