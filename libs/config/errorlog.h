// The configuration library's error log: one text file, one line per problem.
#pragma once

#include <string>

#include "cordane_export.h"

// The first line a writer writes empties the file; every line is appended
// with its own open and close, so it is on disk before the call returns.
// A file that cannot be opened is skipped without notice.
class CORDANE_API ErrorLogWriter {
public:
    explicit ErrorLogWriter(std::string path);
    void write(std::string line);
    std::string fileName() const;

private:
    std::string path_;
    bool started_ = false;
};
