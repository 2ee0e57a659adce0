#include "platform/os/Folders.h"
#include "platform/os/Version.h"
#include "shell/ProgramStart.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

#ifdef QUAXEL_WITH_QT
int runDesktop(int, char**, StartedEnterprise& enterprise) {
    std::printf("%s: %s\n", enterprise.baseName.c_str(), enterprise.params.database.c_str());
    return 0;
}
#endif

void printUsage() {
    std::printf("Usage: quaxel [--version | --check | --help]\n"
                "  --version  print the program's version\n"
                "  --check    open (on the first start: create) the enterprise database without\n"
                "             a window, print its state and exit; 0 when all is well\n"
                "The home folder is $QUAXEL_HOME, else the program's folder.\n");
}

int check(const std::string& home) {
    auto started = startEnterprise(home);
    if (!started) {
        std::fprintf(stderr, "no enterprise was chosen\n");
        return 1;
    }
    OpenedDatabase& db = started->database;
    std::printf("home: %s\n", started->home.c_str());
    std::printf("enterprise: %s (%s)\n", started->baseName.c_str(), started->defineFile.c_str());
    std::printf("database: %s%s\n", started->params.database.c_str(), db.created ? " (created)" : "");
    std::printf("server version: %s\n", db.attachment.serverVersion().c_str());
    std::printf("SQL dialect: %d\n", db.attachment.databaseDialect());
    if (db.schema.upToDate())
        std::printf("schema: up to date\n");
    else
        std::printf("schema: brought up to date (%zu objects created)\n", db.schema.created.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "--version") {
            std::printf("quaxel %s\n", qx::os::programVersion().c_str());
            return 0;
        }
        if (command == "--help" || command == "-h") {
            printUsage();
            return 0;
        }
        const std::string home = qx::os::programHomeFolder();
        if (command == "--check") return check(home);
        if (!command.empty()) {
            std::fprintf(stderr, "unknown command: %s\n", command.c_str());
            printUsage();
            return 2;
        }
#ifdef QUAXEL_WITH_QT
        auto started = startEnterprise(home);
        if (!started) return 0;
        return runDesktop(argc, argv, *started);
#else
        std::fprintf(stderr, "this build has no screen; use --check\n");
        return 2;
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quaxel: %s\n", e.what());
        return 1;
    }
}
