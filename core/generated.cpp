// Generated files, written whole or said to be unwritten.
#include "core/generated.h"

#include "core/globals.h"
#include "core/logger.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <algorithm>
#include <vector>

namespace {
// The messageList lines LogUnwritten logged, in order.
std::vector<std::size_t>& unwrittenLines()
{
    static std::vector<std::size_t> lines;
    return lines;
}
} // namespace

void LogUnwritten(const std::string& path, const std::string& why)
{
    LogMessage("FE002", WithCause(path, why), "");
    if (messageList && !messageList->empty())
        unwrittenLines().push_back(messageList->size() - 1);
}

std::size_t UnwrittenCount() { return unwrittenLines().size(); }

bool IsUnwrittenMessage(std::size_t index)
{
    const std::vector<std::size_t>& lines = unwrittenLines();
    return std::binary_search(lines.begin(), lines.end(), index);
}

bool writeGeneratedFile(const std::string& path, std::string_view text)
{
    orv::makeFolders(orv::parentFolder(path));
    std::string why;
    // A file of the program's own: a link at its name (a processor may
    // leave one) is refused, never written through.
    if (orv::writeFileAtomic(path, text, &why, orv::TargetLink::Refuse))
        return true;
    LogUnwritten(path, why);
    return false;
}
