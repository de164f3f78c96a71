// Generated files, written whole or said to be unwritten.
#include "core/generated.h"

#include "core/logger.h"
#include "platform/paths.h"
#include "platform/textfile.h"

namespace {
std::size_t unwritten = 0;
}

void LogUnwritten(const std::string& path, const std::string& why)
{
    ++unwritten;
    LogMessage("FE002", path + " : " + why, "");
}

std::size_t UnwrittenCount() { return unwritten; }

bool writeGeneratedFile(const std::string& path, std::string_view text)
{
    orv::makeFolders(orv::parentFolder(path));
    std::string why;
    if (orv::writeFileAtomic(path, text, &why))
        return true;
    LogUnwritten(path, why);
    return false;
}
