// Fuzz target: the block parser over a text and over the same bytes as a file;
// a crash or a copy table out of step aborts.
#include "core/globals.h"
#include "core/logger.h"
#include "macro/blockparser.h"
#include "macro/macroglobals.h"
#include "tests/support/macrotables.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The deck file lives in memory: one descriptor, rewritten per input, read
// back through its /proc path, so no input creates a file on disk.
int deckFd = -1;
std::string deckPath;

void setUp()
{
    deckFd = memfd_create("deck.orv", MFD_CLOEXEC);
    if (deckFd < 0)
        std::abort();
    deckPath = "/proc/self/fd/" + std::to_string(deckFd);
    // No trace or log folder: each trace fails to open and costs a lookup,
    // where real files would slow every input down.
    logPath = "/nonexistent-orvell-fuzz";
    programDir = logPath;
    setProgramLogPath(logPath + "/program_log.txt");
    buildMessageTable();
}

void writeDeck(const std::string& text)
{
    if (ftruncate(deckFd, 0) != 0)
        std::abort();
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = pwrite(deckFd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
}

// The tables and header settings as a fresh program has them; a parse adds
// to what is there.
void reset()
{
    orvtest::resetMacroTables();
    // The message list grows with every coded message; keep it small.
    if (messageList)
        messageList->clear();
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// After a parse the copy table holds what the parse put in the block table.
void checkParsed(int file)
{
    const auto parsed = FD->find(file);
    const auto copy = FDcopy->find(file);
    if (parsed == FD->end() || copy == FDcopy->end() || copy->second != parsed->second)
        fail("the copy table is out of step after a parse");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (deckFd < 0)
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
    checkParsed(0);

    writeDeck(text);
    blockParse(deckPath, 1, spec);
    checkParsed(1);
    return 0;
}
