/*
 * Builds a table name from the caller's prefix and values that vary between calls, and hands it
 * out only after ClearLocalTableFile has succeeded for it.
 */
#include "core/data/LocalWorkTables.h"

#include "core/data/FileUtils.h"
#include "core/data/csBDEQuery.h"

#include <atomic>
#include <stdexcept>

std::string NewLocalWorkTableName(qx::db::LocalDatabase& Database, std::string_view Prefix, int IdUser) {
    // Atomic, so that calls on different threads never draw the same number.
    static std::atomic<int> counter{0};
    const std::string name =
        std::string(Prefix) + NowFileStamp() + "_" + std::to_string(IdUser) + "_" + std::to_string(++counter);
    if (!ClearLocalTableFile(Database, name)) throw std::runtime_error("Не удается создать локальную таблицу " + name);
    return name;
}
