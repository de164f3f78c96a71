// Console mode: one file opened, block-parsed and written back beside itself.
#include "app/console.h"

#include "core/generated.h"
#include "core/globals.h"
#include "core/logger.h"
#include "macro/filetable.h"
#include "macro/fileops.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"

#include <cstdio>
#include <exception>
#include <iostream>

std::string consoleOutputName(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A name without a folder part goes beside the input in the working folder.
    return folder + name.substr(0, name.find('.')) + "Orv.txt";
}

namespace {

// The messages logged from index from on, on stderr: the first few, then how
// many more the program log holds.
void reportMessages(std::size_t from)
{
    constexpr std::size_t kShown = 5;
    const std::size_t count = messageList->size() - from;
    for (std::size_t k = from; k < messageList->size() && k < from + kShown; ++k)
        std::cerr << MessageWithoutTime((*messageList)[k]) << std::endl;
    if (count > kShown)
        std::cerr << count - kShown << " more messages in " << programLogPath << std::endl;
}

} // namespace

int runConsoleFile(const ConsoleJob& job, PythonInterpreter& python)
{
    // Checked before any open: opening a FIFO without a writer blocks, and a
    // device or FIFO would be read as some text and saved over the output.
    if (!orv::isRegularFile(job.fileName)) {
        std::cerr << (orv::pathExists(job.fileName) ? "Orvell: the input is not a regular file: "
                                                    : "Orvell: cannot read the input file: ")
                  << job.fileName << std::endl;
        return kConsoleFileError;
    }
    {
        std::FILE* probe = std::fopen(job.fileName.c_str(), "rb");
        if (!probe) {
            std::cerr << "Orvell: cannot read the input file: " << job.fileName << std::endl;
            return kConsoleFileError;
        }
        std::fclose(probe);
    }
    python.start();
    std::cout << "PYTHON INIT" << std::endl;
    const int file = static_cast<int>(fileTable.size());
    const std::size_t before = messageList->size();
    const std::size_t unwrittenBefore = UnwrittenCount();
    orvOpen(job.fileName, job.specChar, "");
    // As in the window: a message names the file by it.
    if (openFilePaths.size() < fileTable.size())
        openFilePaths.resize(fileTable.size());
    openFilePaths[static_cast<std::size_t>(file)] = job.fileName;
    // The file's macros are worked out as a calculation would (its math and
    // func lines run): a file the window refuses is no output here either.
    if (messageList->size() == before) {
        try {
            orvUpdate(file, "", false);
        } catch (const std::exception& e) {
            LogMessage("PE005", e.what(), "");
        } catch (...) {
            LogMessage("PE005", "", "");
        }
    }
    if (messageList->size() > before) {
        std::cerr << "Orvell: the file " << job.fileName << " was not processed: the output is not written" << std::endl;
        reportMessages(before);
        // A file the program could not write (its module) is no fault of
        // the file's text.
        return UnwrittenCount() > unwrittenBefore ? kConsoleFileError : kConsoleFileFailed;
    }
    std::cout << "FILE PROCESSED" << std::endl;
    // The output is a file of its own beside the input: a link there is
    // refused as a run refuses one where it writes, never written through.
    const std::string output = consoleOutputName(job.fileName);
    std::string why;
    if (!saveFile(output, file, &why)) {
        LogUnwritten(output, why);
        std::cerr << "Orvell: the output of " << job.fileName << " is not written" << std::endl;
        reportMessages(before);
        return kConsoleFileError;
    }
    std::cout << "FILE SAVED" << std::endl;
    return kConsoleDone;
}

int runConsoleMode(int argc, char** argv)
{
    std::cout << "Console version launched" << std::endl;
    ConsoleJob job;
    bool haveFile = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "-c" && i + 1 < argc) {
            job.fileName = argv[i + 1];
            haveFile = true;
        } else if (arg == "-s" && i + 1 < argc) {
            job.specChar = argv[i + 1];
        }
    }
    std::cout << "FILENAME: " << job.fileName << " Special character: " << job.specChar << std::endl;
    if (!haveFile) {
        std::cerr << "Orvell: -c needs a file name" << std::endl;
        return kConsoleNoFile;
    }
    std::cout << "Process started" << std::endl;
    // Finalized when the run is over, after the temporary folder is gone.
    PythonInterpreter python(PythonInterpreter::AtEnd::Finalize);
    const int status = runConsoleFile(job, python);
    if (status == kConsoleDone)
        std::cout << "Process executed" << std::endl;
    // Only the program folder's temporary folder, never one below the working folder.
    orv::removeFolder(orv::joinPath(programDir, "temp"));
    return status;
}
