// The header settings of a parse, kept per open file and put back in force.
#include "macro/parsedheader.h"

#include "macro/filetable.h"
#include "macro/macroglobals.h"

// Every field, by the name it shares with its process-wide value.
#define ORV_HEADER_FIELDS(X)                                                                                  \
    X(outputMode) X(fileExt) X(defaultProc) X(procNames) X(jobId) X(jobName) X(jobTag1) X(jobTag2) X(jobTag3) \
    X(itol) X(rtol) X(tolPlace) X(inlineSt) X(inlineEnd) X(commLine) X(commStart) X(commEnd) X(blockTag) X(rowComments)  \
    X(docBlocks) X(docNumber) X(chartNum) X(chartName) X(chartMap) X(macroNameList) X(macroCount)

namespace {

// The serial of the open file whose own values are in force, -1 when the
// values are no file's (a parse under way, or values put back by a run). By
// serial, not index: a tab closed before it moves a file to another index.
int serialInForce = -1;

bool same(const ChartInfo& a, const ChartInfo& b)
{
    return a.name == b.name && a.axes == b.axes && a.descriptions == b.descriptions && a.num == b.num;
}

bool same(const std::map<int, ChartInfo>& a, const std::map<int, ChartInfo>& b)
{
    if (a.size() != b.size())
        return false;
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

bool openFile(int file) { return file >= 0 && static_cast<std::size_t>(file) < fileTable.size(); }

} // namespace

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
#define ORV_PUT(f) ::f = f;
    ORV_HEADER_FIELDS(ORV_PUT)
#undef ORV_PUT
    serialInForce = -1;
}

bool ParsedHeader::operator==(const ParsedHeader& other) const
{
#define ORV_SAME(f) if (!same(f, other.f)) return false;
    ORV_HEADER_FIELDS(ORV_SAME)
#undef ORV_SAME
    return true;
}

void ResetHeaderSettings() { ParsedHeader().apply(); }

void KeepFileHeader(int file)
{
    if (!openFile(file))
        return;
    fileTable[static_cast<std::size_t>(file)].header = ParsedHeader::current();
    serialInForce = fileSerial(file);
}

void UseFileHeader(int file)
{
    if (!openFile(file))
        return;
    const FileEntry& entry = fileTable[static_cast<std::size_t>(file)];
    // A file's expansion asks for this again and again: once in force, its
    // values stay until another file's or a parse replaces them.
    if (!entry.header || fileSerial(file) == serialInForce)
        return;
    entry.header->apply();
    serialInForce = fileSerial(file);
}
