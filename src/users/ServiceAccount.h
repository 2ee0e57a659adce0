#pragma once

// The account an unattended run logs in as. Its code and password are kept
// in a file that only its owner may read: "code=" and "password=" lines (the
// keys without regard to case, blanks around the values dropped). A file
// that other users could read or change, or that belongs to another user,
// is refused, and then nothing runs.

#include "users/User.h"

#include <string>

struct TServiceCredentials {
    std::string Code;
    std::string Password;
};

// The default file: "service-account" in the per-user folder "Quaxel".
std::string DefaultCredentialsFile();

// Reads the file; false with the reason (never the password) in Error.
bool ReadServiceCredentials(const std::string& File, TServiceCredentials& Credentials, std::string& Error);

// Logs the user object in as the service account: the whole login (the
// connection log, the login event) with the file's code and password in
// place of the dialog. False with the reason in Error.
bool LoginServiceAccount(TUser& User, const std::string& File, std::string& Error);
