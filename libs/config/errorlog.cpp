// Error log of one configuration parser object.
#include "errorlog.h"

#include <cstdio>

// Empties its file just before the first line and reopens it in append mode for each one, so an
// older log survives until a problem is actually recorded.
ErrorLogWriter::ErrorLogWriter(std::string path) : path_(std::move(path)) {}

void ErrorLogWriter::write(std::string line) {
    if (!started_) {
        if (FILE* f = std::fopen(path_.c_str(), "wb"))
            std::fclose(f);
        started_ = true;
    }
    FILE* f = std::fopen(path_.c_str(), "ab");
    if (!f)
        return;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

std::string ErrorLogWriter::fileName() const { return path_; }
