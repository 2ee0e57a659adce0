// Makes the finished empty enterprise database that a new enterprise starts
// as a copy of, with the program's own code and every module's schema:
//   quaxel_database_template FILE
// An existing FILE is replaced; on a failure none is left. The file keeps
// forced writes off (every copy is switched on before it takes its name).

#include "shell/EnterpriseDatabase.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quaxel_database_template FILE\n");
        return 2;
    }
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    std::error_code ignored;
    try {
        std::filesystem::remove(file);
        qx::db::ConnectParams params;
        params.database = file.string();
        createEnterpriseDatabase(params, {});
        // Kept without forced writes: a copy is checked against the schema
        // without waiting for the disk, and switched on before it takes its
        // name.
        qx::db::Attachment::setForcedWrites(params, false);
        return 0;
    } catch (const std::exception& e) {
        std::filesystem::remove(file, ignored);
        std::fprintf(stderr, "quaxel_database_template: %s\n", e.what());
        return 1;
    }
}
