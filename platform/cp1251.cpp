// Windows-1251 <-> UTF-8 through iconv.
#include "platform/cp1251.h"

#include <cerrno>
#include <iconv.h>

namespace orv {

namespace {

// Converts one character at a time on failure: an unconvertible or invalid
// input byte gives "?" and the conversion goes on after it.
std::string convert(const std::string& in, const char* to, const char* from)
{
    std::string out;
    if (in.empty())
        return out;
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        const std::size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip one whole UTF-8 sequence (or one byte) and mark it.
        std::size_t skip = 1;
        const auto lead = static_cast<unsigned char>(*src);
        if (std::string(from) == "UTF-8") {
            if ((lead & 0xE0) == 0xC0)
                skip = 2;
            else if ((lead & 0xF0) == 0xE0)
                skip = 3;
            else if ((lead & 0xF8) == 0xF0)
                skip = 4;
            for (std::size_t k = 1; k < skip; ++k) {
                if (k >= srcLeft || (static_cast<unsigned char>(src[k]) & 0xC0) != 0x80) {
                    skip = k;
                    break;
                }
            }
        }
        src += skip;
        srcLeft -= skip;
        out += '?';
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
    return out;
}

} // namespace

std::string utf8ToCp1251(const std::string& utf8) { return convert(utf8, "CP1251", "UTF-8"); }

std::string cp1251ToUtf8(const std::string& cp1251) { return convert(cp1251, "UTF-8", "CP1251"); }

} // namespace orv
