#include "quaxel_version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quaxel %s\n", QUAXEL_VERSION);
        return 0;
    }
    return 0;
}
