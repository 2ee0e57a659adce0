#include "users/ServiceAccount.h"
#include "platform/os/NameValue.h"

#include "core/data/StrProc.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string DefaultCredentialsFile() { return qx::os::appDataFolder() + "Quaxel/service-account"; }

bool ReadServiceCredentials(const std::string& File, TServiceCredentials& Credentials, std::string& Error) {
    Credentials = {};
    Error.clear();
    const std::string path = qx::os::toNativePath(File);
    // Opened without following a link and checked on the open file, so that
    // what is checked is what is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Error = "the service account file " + path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) Error = "the service account file " + path + " cannot be examined";
    else if (!S_ISREG(st.st_mode)) {
        Error = "the service account file " + path + " is not a plain file";
        ok = false;
    } else if (st.st_uid != ::geteuid()) {
        Error = "the service account file " + path + " belongs to another user";
        ok = false;
    } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Error = "the service account file " + path + " may be read or changed by other users (it must be mode 0600)";
        ok = false;
    } else {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536;) text.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!ok) return false;

    for (const std::string& raw : SplitText(text, '\n')) {
        const std::string line = Trim(raw);
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (line.empty() || line[0] == '#' || !nv.hasEquals) continue;
        const std::string key = UpperCaseAnsi(Trim(nv.name));
        const std::string value = Trim(nv.value);
        if (key == "CODE") Credentials.Code = value;
        else if (key == "PASSWORD") Credentials.Password = value;
    }
    if (Credentials.Code.empty() || Credentials.Password.empty()) {
        Error = "the service account file " + path + " has no code= and password= lines";
        return false;
    }
    return true;
}

bool LoginServiceAccount(TUser& User, const std::string& File, std::string& Error) {
    TServiceCredentials credentials;
    if (!ReadServiceCredentials(File, credentials, Error)) return false;
    // An account that has no password yet takes the first one typed at its
    // login; a file must not set it behind the administrator's back.
    if (User.NeedsFirstPassword(credentials.Code)) {
        Error = "the service account " + credentials.Code + " has no password yet (it is set at an interactive login)";
        return false;
    }
    LoginDialogRunner previous = SetLoginDialog([&credentials](TUser& user) {
        user.CheckLogin(credentials.Code, credentials.Password);
    });
    bool logged = false;
    try {
        logged = User.Login();
    } catch (...) {
        SetLoginDialog(previous);
        throw;
    }
    SetLoginDialog(previous);
    credentials.Password.assign(credentials.Password.size(), '\0');
    if (!logged) Error = "the service account " + credentials.Code + " was refused";
    return logged;
}
