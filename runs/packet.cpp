// Names, doc files and report gathering of the batch run.
#include "runs/packet.h"

#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/trace.h"


// Makes the names of iteration folders, report copies and doc files in a batch run, and collects
// the reports of one iteration into a common folder. gatherReports puts the iteration folder's
// name into each copy through reportCopyName, so equally named reports of different iterations do
// not overwrite each other.
std::string iterationFolderName(int iteration)
{
    const int n = iteration + 1;
    // Index 0 gives "01", 9 gives "10" and 99 gives "100".
    return (n <= 9 ? "0" : "") + std::to_string(n);
}

std::string reportCopyName(const std::string& fileName, const std::string& iterationFolder)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return fileName + iterationFolder;
    // The last dot counts: "out.tar.gz" with "01" becomes "out.tar01.gz".
    return fileName.substr(0, dot) + iterationFolder + fileName.substr(dot);
}

std::string docFileName(const std::string& number, const std::string& tag)
{
    std::string padded = number;
    // Zeros to three digits from the number's value: "7" and "07" give "007".
    const bool digits = !number.empty() && number.size() <= 18 &&
                        number.find_first_not_of("0123456789") == std::string::npos;
    // The limit of 18 digits keeps stoll from overflowing. Values above 99 and texts that are not
    // plain digits stay as written.
    if (digits && std::stoll(number) <= 99) {
        const std::string value = std::to_string(std::stoll(number));
        padded = std::string(3 - value.size(), '0') + value;
    }
    return "_doc-" + padded + (tag.empty() ? std::string() : "-" + tag) + ".txt";
}

// One failed file does not stop the others; the return value counts successful copies only. A
// missing "_REPORT" is no problem, just 0. trace and problems may each be null.
int gatherReports(const std::string& iterationPath, const std::string& iterationFolder,
                  const std::string& reportFolder, orv::TraceWriter* trace, std::vector<ReportProblem>* problems)
{
    const auto problem = [&](const char* code, const std::string& path, const std::string& why) {
        if (trace)
            *trace << "REPORT NOT COPIED " << code << " " << path << " " << why << "\n";
        if (problems)
            problems->push_back({code, path, why});
    };
    const std::string source = orv::joinPath(iterationPath, "_REPORT");
    std::vector<orv::OwnEntry> entries;
    const orv::FileRead listed = orv::listOwnFolder(source, entries);
    if (listed == orv::FileRead::Missing)
        return 0;
    // A "_REPORT" that leads elsewhere holds no report of the run.
    if (listed != orv::FileRead::Ok) {
        problem("PF002", source, orv::fileReadText(listed));
        return 0;
    }
    int copied = 0;
    for (const orv::OwnEntry& e : entries) {
        if (e.kind == orv::EntryKind::Folder)
            continue;
        const std::string path = orv::joinPath(source, e.name);
        const std::string copyName = reportCopyName(e.name, iterationFolder);
        // Tells the two failures apart: still Ok after a failed copy means the target could not be
        // written (FE002 with its path); otherwise the source is at fault (PF002).
        orv::FileRead state = orv::FileRead::Ok;
        std::string why;
        if (e.kind == orv::EntryKind::File &&
            orv::copyOwnFile(source, e.name, reportFolder, copyName, state, &why)) {
            ++copied;
            continue;
        }
        // Only the run's own regular files are copied: a link is never followed.
        if (e.kind != orv::EntryKind::File || state != orv::FileRead::Ok)
            problem("PF002", path, orv::fileReadText(e.kind == orv::EntryKind::File ? state : orv::FileRead::NotRegular));
        else
            problem("FE002", orv::joinPath(reportFolder, copyName), why);
    }
    return copied;
}
