// Rewrites one line of a text file through a temporary file and a rename, so
// a failed write leaves the old file whole.
#include "core/replaceline.h"

#include "platform/textfile.h"

bool ReplaceLine(std::string path, int lineNumber, std::string text, std::string* why)
{
    if (lineNumber < 0)
        return false;
    orv::LineReader reader;
    if (!reader.open(path))
        return false;
    std::string content;
    std::string line;
    int count = 0;
    bool crlf = false;
    while (reader.next(line)) {
        if (count == 0)
            crlf = reader.lastHadCR();
        content += count == lineNumber ? text : line;
        content += crlf ? "\r\n" : "\n";
        ++count;
    }
    // A read that stopped on an error would write back a shortened file.
    const bool failed = reader.failed();
    reader.close();
    if (failed || lineNumber >= count)
        return false;
    return orv::writeFileAtomic(path, content, why);
}
