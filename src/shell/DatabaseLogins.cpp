/*
 * Brings a database login to the state where it can work with the program's objects: one entry
 * point creates it on the server, the other grants it rights on the non-system objects of the
 * catalogue. Both first put the name through CheckLoginName and use only the upper-case form it
 * returns. Granting compares the catalogue with the privileges already recorded and issues just
 * the missing grants, all in one transaction. The two entry points do not call each other, and
 * creating a login grants it nothing.
 */
#include "shell/DatabaseLogins.h"

#include "platform/db/Services.h"
#include "shell/SmartCardSchema.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// The first character must be a letter, so "SHOP_1" passes while "1SHOP" and "_SHOP" fail. With
// upperOnly a lower-case letter fails too. The limit of 31 counts bytes.
bool plainName(const std::string& name, bool upperOnly) {
    if (name.empty() || name.size() > 31) return false;
    const auto letter = [&](unsigned char c) { return upperOnly ? (c >= 'A' && c <= 'Z') : std::isalpha(c) != 0; };
    if (!letter(static_cast<unsigned char>(name.front()))) return false;
    return std::all_of(name.begin(), name.end(), [&](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
    });
}

// The catalogue's name columns are padded with blanks; untrimmed, "GOODS   " would match neither
// the owner's list nor plainName. The unsigned cast keeps bytes above 127 from comparing as
// negative and being cut off.
std::string trimmed(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

// One kind of object to grant: how the catalogue lists them, the kind's
// number in the privileges' table, the right it needs there, and the grant.
struct Kind {
    const char* list;
    // Half of the key into the held rights, so it must equal RDB$OBJECT_TYPE for this kind.
    int objectType;
    const char* privileges;  // every letter must be there for the right to count as held
    // Must end with a blank, because the name is appended directly.
    const char* grant;       // the statement up to the object's name
};

// Each query returns the name as its first column. Routines inside a package are left out of the
// procedure and function lists, since their right is granted on the package as a whole.
const Kind kKinds[] = {
    {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", 0, "SIUDR", "GRANT ALL ON "},
    {"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL",
     5, "X", "GRANT EXECUTE ON PROCEDURE "},
    {"SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL",
     15, "X", "GRANT EXECUTE ON FUNCTION "},
    {"SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", 18, "X",
     "GRANT EXECUTE ON PACKAGE "},
    {"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", 14, "G",
     "GRANT USAGE ON GENERATOR "},
    {"SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", 7, "G",
     "GRANT USAGE ON EXCEPTION "},
};

} // namespace

// The result is joined into the text of GRANT, which takes no parameters, so this check is what
// limits the characters that get there. "shop_1" comes back as "SHOP_1".
std::string CheckLoginName(const std::string& login) {
    std::string name = login;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!plainName(name, true))
        throw std::invalid_argument("Имя пользователя базы данных \"" + login +
                                    "\": латинская буква, затем буквы, цифры, _ и $, не длиннее 31 знака");
    return name;
}

TGrantReport GrantProgramRights(qx::db::Attachment& owner, const std::string& login) {
    const std::string grantee = CheckLoginName(login);
    const std::vector<std::string>& ownerOnly = schema::smartCardOwnerObjects();
    TGrantReport report;
    qx::db::Transaction tx(owner);
    // What the login holds already: object kind and name to its letters.
    std::map<std::pair<int, std::string>, std::string> held;
    {
        // Only rows naming this login itself are read: a right it has through a role or PUBLIC
        // does not count as held and is granted directly.
        qx::db::Statement s(owner, "SELECT RDB$OBJECT_TYPE, RDB$RELATION_NAME, RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES "
                                   "WHERE RDB$USER = :Login AND RDB$USER_TYPE = 8");
        s.set("Login", qx::db::Value(grantee));
        // The table keeps one row per privilege letter, so a fully granted table gathers its five
        // letters here, in whatever order the rows come.
        for (qx::db::Cursor c = s.open(tx); c.next();)
            held[{int(c[0].asInt64()), trimmed(c[1].asString())}] += trimmed(c[2].asString());
    }
    std::vector<std::string> grants;
    for (const Kind& kind : kKinds) {
        qx::db::Statement s(owner, kind.list);
        for (qx::db::Cursor c = s.open(tx); c.next();) {
            const std::string name = trimmed(c[0].asString());
            if (std::find(ownerOnly.begin(), ownerOnly.end(), name) != ownerOnly.end()) continue;
            // Dialect 1 names every object plainly: a name that is not plain
            // cannot be written in a grant here.
            if (!plainName(name, true)) {
                report.skipped.push_back(name);
                continue;
            }
            const auto it = held.find({kind.objectType, name});
            const std::string letters = it == held.end() ? std::string() : it->second;
            // A partial right counts as missing: with "SI" held out of "SIUDR", the test stops at
            // U and the whole grant is issued again.
            if (std::all_of(kind.privileges, kind.privileges + std::char_traits<char>::length(kind.privileges),
                            [&](char p) { return letters.find(p) != std::string::npos; })) {
                ++report.had;
                continue;
            }
            grants.push_back(std::string(kind.grant) + name + " TO " + grantee);
        }
    }
    // Run only after every list has been read, so no cursor is open on the catalogue while the
    // grants change it.
    for (const std::string& g : grants) owner.executeImmediate(tx, g);
    tx.commit();
    report.granted = int(grants.size());
    return report;
}

// True only when the login was created now. False means either no password was given or the login
// exists already, whose password then stays as it was. A bad name throws even without a password.
bool EnsureServerLogin(const qx::db::ConnectParams& owner, const std::string& login,
                       const std::optional<std::string>& password) {
    const std::string name = CheckLoginName(login);
    if (!password) return false;
    if (!qx::db::serverDatabase(owner.database))
        throw std::runtime_error("У базы данных этого компьютера нет пользователей сервера: пароль не нужен");
    if (password->empty()) throw std::invalid_argument("пустой пароль: пароль читается из первой строки ввода");
    {
        // The server's administrator sees every login; anybody else sees
        // only his own, and cannot make one anyway.
        qx::db::Attachment att = qx::db::Attachment::attach(owner);
        qx::db::Transaction tx(att, {.readOnly = true});
        const bool there =
            qx::db::selectValue(att, tx, "SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = :Login",
                                {{"Login", qx::db::Value(name)}})
                .asInt64() > 0;
        tx.commit();
        att.detach();
        if (there) return false;
    }
    qx::db::addServerLogin(owner, name, *password);
    return true;
}
