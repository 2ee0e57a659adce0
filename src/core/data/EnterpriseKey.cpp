/*
 * Decides whether the key file of this workstation belongs to the open enterprise by comparing the
 * check of the loaded key with the one in row 1 of Setting. The loaded key is state shared with
 * the SettingSecret functions, so a key must be created or loaded before its check is taken. A
 * conditional UPDATE settles which workstation's key counts, and a refused key is unloaded again.
 */
#include "core/data/EnterpriseKey.h"

#include <system_error>

#include "core/data/ReadQuery.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/qxSQLQuery.h"

namespace {

// NULL comes back as an empty string, which the caller takes as "no key claimed yet".
std::string storedCheck(std::string_view ConnectionName) {
    const qx::db::Value v = SelectOneValue(ConnectionName, "SELECT SettingsKeyCheck FROM Setting WHERE Id = 1");
    return v.isNull() ? std::string() : Trim(v.asString());
}

// Stores the check of the loaded key unless the enterprise got one meanwhile
// (two workstations opening a new enterprise at once: the first one wins).
bool claim(std::string_view ConnectionName, const std::string& Check) {
    TSQLQuery q;
    q.SetDatabaseName(std::string(ConnectionName));
    // Test and write are one statement, so a check already stored is not overwritten: the UPDATE
    // then matches no row and the result is false.
    q.SetSQL("UPDATE Setting SET SettingsKeyCheck = :Check WHERE Id = 1 AND SettingsKeyCheck IS NULL");
    q.SetParams({{"Check", qx::db::Value(Check)}});
    return q.ExecSQL() == 1;
}

std::string noKey(const std::filesystem::path& File) {
    return "На этой рабочей станции нет ключа предприятия (файл " + File.string() +
           "): пароли в настройках и учетные данные пользователей для базы данных не будут прочитаны. "
           "Возьмите файл ключа у администратора.";
}

} // namespace

bool OpenEnterpriseSettingsKey(std::string_view ConnectionName, const std::filesystem::path& File,
                               std::string& Message) {
    Message.clear();
    // Cleared before the database is read, so that no early return leaves a previously loaded key
    // in use.
    SetSettingSecretKey({});
    std::string check = storedCheck(ConnectionName);
    std::error_code ec;
    // The link itself is looked at: one whose target is gone counts as present, so it goes to the
    // load below and no new key is made.
    const bool present = std::filesystem::symlink_status(File, ec).type() != std::filesystem::file_type::not_found;
    std::string error;
    if (!present) {
        if (!check.empty()) {
            Message = noKey(File);
            return false;
        }
        if (!CreateSettingSecretKeyFile(File, error)) {
            Message = error;
            return false;
        }
        if (claim(ConnectionName, SettingSecretKeyCheck())) return true;
        // Another workstation made the enterprise's key first: ours is of no use.
        SetSettingSecretKey({});
        std::filesystem::remove(File, ec);
        Message = noKey(File);
        return false;
    }
    if (!LoadSettingSecretKeyFile(File, error)) {
        Message = error;
        return false;
    }
    // After a successful claim check stays empty and the comparison is skipped; after a lost one
    // it is read again, so the loaded key is measured against the winner's.
    if (check.empty() && !claim(ConnectionName, SettingSecretKeyCheck())) check = storedCheck(ConnectionName);
    if (!check.empty() && check != SettingSecretKeyCheck()) {
        SetSettingSecretKey({});
        Message = "Ключ в файле " + File.string() +
                  " не подходит к этому предприятию: пароли в настройках и учетные данные пользователей для базы "
                  "данных не будут прочитаны. Возьмите файл ключа у администратора.";
        return false;
    }
    return true;
}
