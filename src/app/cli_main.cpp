// Until the job loop exists, the command line only says what it will do.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lansong-cli %s\n", LANSONG_VERSION);
        return 0;
    }
    std::printf(
        "Usage: lansong-cli [OPTION]... [LINE]...\n"
        "Downloads the pictures of item pages, picture addresses and data packages.\n"
        "The download job itself is not built yet; this build carries the foundation library.\n");
    return 0;
}
