# Turns a binary file into a C++ array: cmake -DIN=<file> -DOUT=<cpp> -P embed_resource.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from ${IN}: do not edit.
#include <cstddef>
namespace tolvane_loc {
extern const unsigned char kPhyvalResource[] = {
    ${bytes}
};
extern const size_t kPhyvalResourceSize = ${size};
}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
