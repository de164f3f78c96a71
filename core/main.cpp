// Entry point of Orvell.
#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("Orvell");
    return 0;
}
