#pragma once

// The ordinary database login of the program's users. The owner of an
// enterprise database (and the server's administrator) holds every SQL
// right, the smart-card keys' among them; the users log in under a login of
// their own that has what the program needs and nothing of the keys.

#include "platform/db/Firebird.h"

#include <optional>
#include <string>
#include <vector>

// A login's name as the server keeps it: a plain name (a letter, then
// letters, digits, "_" and "$", 31 at most), upper-cased. Throws
// std::invalid_argument for any other.
std::string CheckLoginName(const std::string& login);

struct TGrantReport {
    int granted = 0;  // rights given now
    int had = 0;      // objects the login had its right on already
    // Objects passed over: their names are no plain names (made outside the
    // program in another dialect), so they cannot be named in a grant here.
    std::vector<std::string> skipped;
};

// Gives the login, through an attachment of the database's owner, what the
// program's users need: every right on the program's tables and views,
// execution of its procedures and functions, use of its generators and
// exceptions; none on the smart-card keys, the login challenges, the
// ciphers and the card administration's functions. Only what the login
// lacks is granted, all in one transaction: run again after an upgrade, it
// gives what is new.
TGrantReport GrantProgramRights(qx::db::Attachment& owner, const std::string& login);

// The login on the database's server, made when it is not there and a
// password is given (the owner's connection must be the server's
// administrator's for that); true when it was made. A database of this
// computer has no logins: a password is refused for it.
bool EnsureServerLogin(const qx::db::ConnectParams& owner, const std::string& login,
                       const std::optional<std::string>& password);
