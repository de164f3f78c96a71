// Pieces of the batch run that stand apart from the processor launch:
// folder and file names, doc files and the gathering of report files.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orv { class TraceWriter; }

// Iteration folder of iteration i (from 0): "01" to "09", then "10", "11"...
std::string iterationFolderName(int iteration);

// Name of a report file's copy in the run's "_REPORT": the name before its
// last ".", the iteration folder name, then the extension; a name without
// "." gets the folder name at its end (README -> README03).
std::string reportCopyName(const std::string& fileName, const std::string& iterationFolder);

// "_doc-" + number (zeros to three digits up to 99) + ("-" + tag) + ".txt".
std::string docFileName(const std::string& number, const std::string& tag);

// Something of a run's "_REPORT" that was not copied: code PF002 for what is
// no regular file of the run's own (a link, a FIFO; "_REPORT" itself when it
// is a link), FE002 for a copy that could not be written; path names it.
struct ReportProblem {
    std::string code;
    std::string path;
    std::string why;
};

// Copies the regular files (not the folders) of iterationPath/_REPORT into
// reportFolder under their copy names, replacing older copies; nothing
// through a link. What is not copied leaves a line in trace and an entry in
// problems, and the rest go on. The number of files copied.
int gatherReports(const std::string& iterationPath, const std::string& iterationFolder,
                  const std::string& reportFolder, orv::TraceWriter* trace,
                  std::vector<ReportProblem>* problems = nullptr);
