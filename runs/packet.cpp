// Names, doc files and report gathering of the batch run.
#include "runs/packet.h"

#include "platform/paths.h"
#include "platform/trace.h"

#include <filesystem>

std::string iterationFolderName(int iteration)
{
    const int n = iteration + 1;
    return (n <= 9 ? "0" : "") + std::to_string(n);
}

std::string reportCopyName(const std::string& fileName, const std::string& iterationFolder)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return fileName + iterationFolder;
    return fileName.substr(0, dot) + iterationFolder + fileName.substr(dot);
}

std::string docFileName(const std::string& number, const std::string& tag)
{
    std::string padded = number;
    // Zeros to three digits from the number's value: "7" and "07" give "007".
    const bool digits = !number.empty() && number.size() <= 18 &&
                        number.find_first_not_of("0123456789") == std::string::npos;
    if (digits && std::stoll(number) <= 99) {
        const std::string value = std::to_string(std::stoll(number));
        padded = std::string(3 - value.size(), '0') + value;
    }
    return "_doc-" + padded + (tag.empty() ? std::string() : "-" + tag) + ".txt";
}

int gatherReports(const std::string& iterationPath, const std::string& iterationFolder,
                  const std::string& reportFolder, orv::TraceWriter* trace)
{
    const std::string source = orv::joinPath(iterationPath, "_REPORT");
    if (!orv::folderExists(source))
        return 0;
    int copied = 0;
    for (const std::string& name : orv::listFiles(source)) {
        const std::string target = orv::joinPath(reportFolder, reportCopyName(name, iterationFolder));
        std::error_code ec;
        std::filesystem::copy_file(orv::joinPath(source, name), target,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            if (trace)
                *trace << "REPORT NOT COPIED " << name << " " << ec.message() << "\n";
            continue;
        }
        ++copied;
    }
    return copied;
}
