// The process-wide header settings of the file parsed last, kept and put back.
#include "runs/parsedheader.h"

#include "macro/macroglobals.h"

// Every field, by the name it shares with its process-wide value.
#define ORV_HEADER_FIELDS(X)                                                                                  \
    X(outputMode) X(fileExt) X(defaultProc) X(procNames) X(jobId) X(jobName) X(jobTag1) X(jobTag2) X(jobTag3) \
    X(itol) X(rtol) X(inlineSt) X(inlineEnd) X(commLine) X(commStart) X(commEnd) X(blockTag) X(rowComments)  \
    X(docBlocks) X(docNumber) X(chartNum) X(chartName) X(chartMap) X(macroNameList) X(macroCount)

namespace {

bool same(const ChartInfo& a, const ChartInfo& b)
{
    return a.name == b.name && a.axes == b.axes && a.descriptions == b.descriptions && a.num == b.num;
}

// Chosen for chartMap over the template below, whose plain == would need an operator== on
// ChartInfo.
bool same(const std::map<int, ChartInfo>& a, const std::map<int, ChartInfo>& b)
{
    if (a.size() != b.size())
        return false;
    // Both maps are sorted by key, so one parallel walk compares them: keys {1, 2} against {1, 3}
    // differ at the second step. The size check above keeps j from running past its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second))
            return false;
    return true;
}

template <class T>
bool same(const T& a, const T& b)
{
    return a == b;
}

} // namespace

// A field missing from ORV_HEADER_FIELDS is skipped here, in apply() and in the comparison alike,
// so a new member must join that list too.
ParsedHeader ParsedHeader::current()
{
    ParsedHeader h;
#define ORV_TAKE(f) h.f = ::f;
    ORV_HEADER_FIELDS(ORV_TAKE)
#undef ORV_TAKE
    return h;
}

void ParsedHeader::apply() const
{
// Inside the method a plain f is the member; only the leading :: reaches the process-wide value.
#define ORV_PUT(f) ::f = f;
    ORV_HEADER_FIELDS(ORV_PUT)
#undef ORV_PUT
}

bool ParsedHeader::operator==(const ParsedHeader& other) const
{
#define ORV_SAME(f) if (!same(f, other.f)) return false;
    ORV_HEADER_FIELDS(ORV_SAME)
#undef ORV_SAME
    return true;
}
