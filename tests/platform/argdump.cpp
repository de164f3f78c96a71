// Writes each argument as "<length>:<bytes>\n", so tests see exact bytes.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::printf("%zu:", std::strlen(argv[i]));
        std::fwrite(argv[i], 1, std::strlen(argv[i]), stdout);
        std::printf("\n");
    }
    std::fflush(stdout);
    std::fprintf(stderr, "argc=%d\n", argc - 1);
    return argc - 1;
}
