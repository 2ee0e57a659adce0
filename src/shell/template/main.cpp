// Makes the finished empty enterprise database that a new enterprise starts
// as a copy of, with the program's own code and every module's schema:
//   quaxel_database_template FILE
// An existing FILE is replaced; on a failure none is left. The file is left
// with forced writes on and stamped with the schema, so that a copy of it is
// a finished enterprise as it stands.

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
        std::filesystem::remove(file.string() + ".schema");
        qx::db::ConnectParams params;
        params.database = file.string();
        createEnterpriseDatabase(params, {});
        finishDatabaseTemplate(params);
        return 0;
    } catch (const std::exception& e) {
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(file.string() + ".schema", ignored);
        std::fprintf(stderr, "quaxel_database_template: %s\n", e.what());
        return 1;
    }
}
