// Temporary folders and small file helpers, shared by every test area.
#include "testutil.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/paths.h"
#include "platform/textfile.h"

namespace orvtest {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/orvtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() { orv::removeFolder(path_); }

std::wstring TempDir::wpath() const { return std::filesystem::path(path_).wstring(); }

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string path = file(name);
    orv::makeFolders(orv::parentFolder(path));
    writeBytes(path, bytes);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    oldSoft_ = lim.rlim_cur;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = oldSoft_;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::signal(SIGXFSZ, oldHandler_);
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readBytes(const std::string& path)
{
    std::string s;
    if (!orv::readFile(path, s))
        throw std::runtime_error("cannot read " + path);
    return s;
}

} // namespace orvtest
