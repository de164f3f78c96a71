// Where the macro editor's copies go: the data files of a parsed file and
// the paths a copy of a given name writes.
#pragma once

#include <string>
#include <vector>

#include "macro/sourcelines.h"

namespace macroed {

struct DataFile {
    std::string number;
    std::string ext;
    std::string text;
    // The file's line of each line of text.
    FileLines lines;
};

// The data blocks of file's "datafile" block, in block order.
std::vector<DataFile> dataFiles(int file);
// The folder of a path ("." without one) and its extension with the dot.
std::string folderOf(const std::string& path);
std::string extensionOf(const std::string& path);

// Every path a copy of source under the name text writes: the single file,
// or one per data file. The one rule for both the proposal and the writer.
std::vector<std::string> copyPaths(const std::string& source, const std::string& name, bool clone, bool multy,
                                   const std::vector<DataFile>& data);

// The first free name for a copy of source: base-clon for a clone; for a
// duplicate base-paramNN with no file of the copy present yet.
std::string proposeCopyName(const std::string& source, bool clone, bool multy, const std::vector<DataFile>& data);

} // namespace macroed
