// Feeds arbitrary bytes to both result-file readers: the document reader of
// single runs and the batch reader. Neither may crash or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "runs/resultdocument.h"
#include "runs/runstate.h"

namespace {

struct Setup {
    std::string folder;
    Setup()
    {
        folder = orv::makeTempFolder("orvfuzz");
        if (folder.empty())
            std::abort();
        // Traces and the program log go nowhere: a long run must not fill the disk.
        logPath = "/dev/null";
        programDir = "/dev/null";
        defaultProjectPath = "/dev/null";
        setProgramLogPath("/dev/null");
        buildMessageTable();
        macrores->resize(1);
        (*macrores)[0].AddPTypeLog("p", "real");
    }
    ~Setup() { orv::removeFolder(folder); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const std::string text(reinterpret_cast<const char*>(data), size);

    try {
        ResultDocument doc = ResultDocument::fromText(text);
        (void)doc.Current().GetChildNames();
    } catch (const ResultFileError&) {
    }

    const std::string path = setup.folder + "/_property.txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    static struct Quiet : RunBoxService {
        void runBox(RunBoxKind, const std::string&, const std::string&) override {}
    } quiet;
    RunState runs;
    runs.setRunBoxService(&quiet);
    runs.tabSessions[0].emplace_back();
    (void)runs.ReadPackResult(setup.folder, 0);
    (void)runs.ReadResult(setup.folder, 0);
    messageList->clear();
    return 0;
}
