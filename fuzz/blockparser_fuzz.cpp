// Fuzz target: the block parser over a text and over the same bytes as a file;
// a crash, a second parse from the same start that differs, or a copy table
// out of step aborts.
#include "core/globals.h"
#include "core/logger.h"
#include "macro/blockparser.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string folder;

void setUp()
{
    // A work folder of this process below the working folder: libFuzzer
    // ends a timed run without atexit handlers, so nothing is left in /tmp.
    folder = orv::joinPath("blockparser_work", std::to_string(getpid()));
    if (!orv::makeFolders(folder))
        std::abort();
    // Traces and logs point into a folder that does not exist: they fail to
    // open and cost nothing, where real files would slow every run down.
    const std::string quiet = orv::joinPath(folder, "absent");
    logPath = quiet;
    programDir = quiet;
    setProgramLogPath(orv::joinPath(quiet, "program_log.txt"));
    buildMessageTable();
}

// The tables and header settings a parse adds to or changes, as a fresh
// program has them; a parse adds to what is there.
void reset()
{
    FD->clear();
    FDcopy->clear();
    macrores->clear();
    fileTable.clear();
    blockOrder.clear();
    macroNameList.clear();
    macroCount = 0;
    outputMode = "auto";
    fileExt.clear();
    defaultProc = "NULL";
    procNames.clear();
    jobId.clear();
    jobName.clear();
    jobTag1.clear();
    jobTag2.clear();
    jobTag3.clear();
    itol.clear();
    rtol.clear();
    inlineSt = "{";
    inlineEnd = "}";
    commLine = "//";
    commStart = "@/*";
    commEnd = "@*/";
    rowComments.clear();
    docBlocks.clear();
    docNumber = 0;
    chartNum = "0";
    chartMap.clear();
    // The message list grows with every coded message; keep it small.
    if (messageList)
        messageList->clear();
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (folder.empty())
        setUp();
    reset();
    // The first byte picks the special character: none, "@" or one of the input.
    std::string spec;
    std::string text;
    if (size > 0) {
        const char c = static_cast<char>(data[0]);
        spec = c == 0 ? std::string() : (c & 1) ? std::string("@") : std::string(1, c);
        text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }

    blockParseText(0, spec, text);
    const auto first = (*FD)[0];
    const auto firstOrder = blockOrder.at(0);
    reset();
    blockParseText(0, spec, text);
    if ((*FD)[0] != first || blockOrder.at(0) != firstOrder)
        fail("a second parse of the same text differs");

    reset();
    const std::string path = orv::joinPath(folder, "deck.orv");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
        fail("cannot write the deck");
    blockParse(path, 1, spec);
    if ((*FDcopy)[1] != (*FD)[1])
        fail("the copy table is out of step after a file parse");
    return 0;
}
