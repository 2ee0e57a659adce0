#include "shell/EnterpriseDatabase.h"

#include "core/data/DefineBaseFile.h"
#include "platform/os/NamedMutex.h"
#include "shell/DatabaseSchema.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHalfMadeSuffix = ".creating";

// The lock held while a database file is made, named after the file's full
// path: two processes never make the same file at once, and a half-made file
// is removed only while nobody is making it.
qx::os::NamedMutex creationLock(const std::string& database) {
    const std::string path = fs::absolute(database).lexically_normal().string();
    uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same name in every build
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "create-%016llx", static_cast<unsigned long long>(hash));
    return qx::os::NamedMutex(name);
}

} // namespace

bool isLocalDatabase(const std::string& database) { return !IsServerDatabase(database); }

std::string halfMadeDatabaseName(const std::string& database) { return database + std::string(kHalfMadeSuffix); }

schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params) {
    const std::string& target = params.database;
    if (!isLocalDatabase(target))
        throw std::runtime_error("Новая база данных создаётся только как файл этого компьютера: " + target);
    qx::os::NamedMutex lock = creationLock(target);
    std::string error;
    if (!lock.tryLock(error))
        throw std::runtime_error("Файл базы данных " + target + " сейчас создаётся другой программой");
    if (fs::exists(target)) throw std::runtime_error("Файл базы данных " + target + " уже существует");

    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    const std::string halfMade = halfMadeDatabaseName(target);
    std::error_code ignored;
    fs::remove(halfMade, ignored);

    qx::db::ConnectParams temporary = params;
    temporary.database = halfMade;
    schema::Report report;
    try {
        qx::db::Attachment att = qx::db::Attachment::create(temporary);
        report = schema::ensureSchema(att, allSchemaUnits());
        att.detach();
        fs::rename(halfMade, target);
    } catch (...) {
        fs::remove(halfMade, ignored);
        throw;
    }
    return report;
}

void removeHalfMadeDatabases(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().string();
        if (!name.ends_with(kHalfMadeSuffix) || !it->is_regular_file(ec)) continue;
        const std::string target = name.substr(0, name.size() - kHalfMadeSuffix.size());
        qx::os::NamedMutex lock = creationLock(target);
        if (!lock.tryLock()) continue;
        std::error_code ignored;
        fs::remove(name, ignored);
    }
}
