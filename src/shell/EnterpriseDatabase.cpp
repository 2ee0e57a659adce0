#include "shell/EnterpriseDatabase.h"

#include "shell/DatabaseSchema.h"

#include <filesystem>

bool isLocalDatabase(const std::string& database) {
    // An absolute path may hold a colon in a file name; otherwise a colon
    // separates the server ("host" or "host/port") from its path.
    return database.find(':') == std::string::npos || database.starts_with('/');
}

namespace {
qx::db::Attachment attachOrCreate(const qx::db::ConnectParams& params, bool& created) {
    created = false;
    if (isLocalDatabase(params.database) && !std::filesystem::exists(params.database)) {
        const std::filesystem::path folder = std::filesystem::path(params.database).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        created = true;
        return qx::db::Attachment::create(params);
    }
    return qx::db::Attachment::attach(params);
}
} // namespace

OpenedDatabase openEnterpriseDatabase(const qx::db::ConnectParams& params) {
    bool created = false;
    OpenedDatabase out{attachOrCreate(params, created), false, {}};
    out.created = created;
    out.schema = schema::ensureSchema(out.attachment, allSchemaUnits());
    return out;
}
