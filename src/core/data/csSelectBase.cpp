/*
 * Finds the base definition files of a folder, settles which one to use and connects to the
 * database it describes. Execute combines the remembered settings with the file list, asks through
 * ShowChoice when needed, remembers the answer and hands the name to OpenChosenBase. OpenBase
 * reads and parses the definition, then lets ConnectDbx set up the main and the extra connections.
 * ConnectDbx reports failure by its result and leaves the reason in LastConnectError, which
 * OpenBase puts into its message. The workstation name worked out here can narrow the file list
 * and appears in the error texts.
 */
#include "core/data/csSelectBase.h"
#include "platform/os/TextCase.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/Environment.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Workstation name

WorkstationEnvironment CurrentWorkstationEnvironment() {
    // Gathers the candidates without choosing, so WorkstationNameFrom can be run on given values
    // alone.
    WorkstationEnvironment env;
    env.sessionName = qx::os::sessionName().value_or("");
    env.clientName = qx::os::clientName().value_or("");
    env.computerName = qx::os::windowsEnvironmentVariable("COMPUTERNAME");
    env.userName = qx::os::windowsEnvironmentVariable("USERNAME");
    env.systemComputerName = GetComputerNameText();
    return env;
}

std::string GetComputerNameText() {
    // The zeroed buffer and the byte held back keep the name terminated even when it is cut to
    // fit.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    std::string name(host);
    // Only the part before the first dot counts, then at most 15 bytes of it: "kassa1.shop" gives
    // "kassa1".
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return Trim(name.substr(0, 15));
}

// Picks the first usable name in a fixed order. With the client name "CONSOLE" and the computer
// name "kassa1" the result is "KASSA1".
std::string WorkstationNameFrom(const WorkstationEnvironment& env, bool canWorkFromTerminal) {
    std::string name;
    if (UpperCaseRus(env.sessionName).find("TELMORA#") != std::string::npos) {
        // The user is added so that two users in such sessions on one computer get different
        // names.
        name = env.computerName + "-" + env.userName;
    } else {
        // With the flag on, the name stays empty here and the next line takes the computer's own
        // name instead of the client's.
        if (!canWorkFromTerminal) name = env.clientName;
        if (Trim(name).empty() || UpperCaseRus(Trim(name)) == "CONSOLE") name = env.computerName;
        if (Trim(name).empty()) name = Trim(env.systemComputerName);
    }
    // Latin letters only: "касса1" stays "касса1", the name every part of
    // the program (settings, locks, logs) knows the workstation by.
    return qx::os::upperLatin(name);
}

// ---------------------------------------------------------------------------
// The choice

TcsSelectBase::TcsSelectBase() = default;
TcsSelectBase::~TcsSelectBase() = default;

std::string TcsSelectBase::Directory() const {
    // The result ends with a separator, so callers append a file name directly.
    return qx::os::withTrailingSeparator(directory_.empty() ? qx::os::programHomeFolder()
                                                            : qx::os::toNativePath(directory_));
}

std::string TcsSelectBase::GetWorkstationName() const {
    // Without a settings file the flag is off, and the client name is preferred.
    bool canWorkFromTerminal = IniFile && IniFile->ReadBool("COMMON", "CANWORKFROMTERMINAL", false);
    return WorkstationNameFrom(Environment ? Environment() : CurrentWorkstationEnvironment(), canWorkFromTerminal);
}

std::vector<std::string> TcsSelectBase::FillBaseList() {
    const std::string extension = "." + DefineBaseFileType;
    std::string mask = "*" + extension;
    // The workstation name goes into a mask: its own "*" and "?" must not
    // widen the choice.
    if (FilterByComputerName) {
        std::string ws = GetWorkstationName();
        ws.erase(std::remove_if(ws.begin(), ws.end(), [](char c) { return c == '*' || c == '?' || c == ';'; }),
                 ws.end());
        // For the workstation KASSA1 and the file type "def" the mask is "*KASSA1*.def", so the
        // name may stand anywhere in the file name.
        mask = "*" + ws + mask;
    }
    std::vector<std::string> files;
    FindFilesByMask(Directory(), mask, files);
    std::vector<std::string> bases;
    // Matched names end with the extension, so cutting its length leaves the base name.
    for (const auto& f : files) bases.push_back(f.substr(0, f.size() - extension.size()));
    // Uses the comparison by which Execute looks up the remembered base.
    std::sort(bases.begin(), bases.end(),
              [](const std::string& a, const std::string& b) { return CompareTextAnsi(a, b) < 0; });
    return bases;
}

// Returns false when the choice was refused or there is nothing to choose. True means that a base
// was chosen and OpenChosenBase returned; whether the connection was made is not part of the
// result.
bool TcsSelectBase::Execute(bool Ask) {
    if (IniFile) {
        // Without a stored answer the user is asked. A BaseName set before the call takes
        // precedence over the remembered one.
        AskAlways = IniFile->ReadBool("LAST_BASE", "ASK_ALWAYS", true);
        if (BaseName.empty()) BaseName = Trim(IniFile->ReadString("LAST_BASE", "NAME", ""));
        FilterByComputerName = IniFile->ReadBool("COMMON", "FILTERDEFFILESBYCOMPUTERNAME", false);
    }
    SelectBaseChoice choice;
    choice.bases = FillBaseList();
    for (std::size_t i = 0; i < choice.bases.size(); ++i)
        if (CompareTextAnsi(choice.bases[i], BaseName) == 0) choice.selected = static_cast<int>(i);
    // Noted before the first entry is preselected below. Otherwise a remembered base that has
    // vanished would be silently replaced by another one instead of leading to a question.
    const bool found = choice.selected >= 0;
    choice.askAlways = AskAlways;
    choice.askAlwaysVisible = IniFile != nullptr;
    if (choice.selected < 0 && !choice.bases.empty()) choice.selected = 0;

    // The question is skipped only with a settings file, both ask flags off and the wanted base in
    // the list; selected is then a valid index.
    if (!IniFile || AskAlways || Ask || !found) {
        // With no ShowChoice set, the preselected entry is taken, which may be just the first of
        // the list.
        bool ok = ShowChoice ? ShowChoice(choice) : choice.selected >= 0;
        // Checks the index because ShowChoice can change it. An empty list also ends here, as
        // nothing was found in it.
        if (!ok || choice.selected < 0 || choice.selected >= static_cast<int>(choice.bases.size())) return false;
        if (IniFile) {
            try {
                IniFile->WriteString("LAST_BASE", "NAME", choice.bases[choice.selected]);
                if (choice.askAlwaysVisible) IniFile->WriteBool("LAST_BASE", "ASK_ALWAYS", choice.askAlways);
                IniFile->WriteBool("COMMON", "FILTERDEFFILESBYCOMPUTERNAME", FilterByComputerName);
            } catch (...) {
                // The choice stands even when it cannot be remembered.
            }
        }
        AskAlways = choice.askAlways;
    }
    const std::string chosen = choice.bases[choice.selected];
    OpenChosenBase(chosen);
    // Set only after OpenChosenBase returns, so an exception from it keeps the previous name, and
    // before AfterExecute, which can already read the new one.
    BaseName = chosen;
    if (AfterExecute) AfterExecute();
    return true;
}

void TcsSelectBase::OpenBase(const std::string& baseName) {
    // Emptied first, so that a failure further down does not leave the previous base's values in
    // place.
    S_Common.clear();
    config_ = DefineBaseConfig{};
    const std::string path = Directory() + baseName + "." + DefineBaseFileType;
    auto stored = qx::os::findIgnoringCase(path);
    if (!stored) {
        ShowMessage("Не найден файл " + path);
        return;
    }
    // The key of the cipher is the name as it is stored in the folder.
    const std::string storedPath = stored->string();
    auto lines = ReadDefineBaseFile(storedPath);
    if (!lines) return;
    config_ = ParseDefineBase(*lines);
    S_Common = config_.common;
    const std::string where = "\"" + storedPath + "\"";
    const std::string workstation = "\"" + Trim(UpperCaseRus(GetWorkstationName())) + "\"";
    if (!config_.bde.valid) {
        std::string text =
            "Ошибка при подключении к базе. \r  Конфигурационный файл " + where + "\r" + "Имя компьютера: " + workstation;
        // A recognised cause is added to the box and also logged with the file's path; without one
        // the general text stands alone.
        if (const std::string cause = DefineBaseUnreadableCause(storedPath, *lines); !cause.empty()) {
            text += "\r" + cause;
            ReportError("TcsSelectBase", "OpenBase", storedPath + ": " + cause, false);
        }
        ShowError(text);
        return;
    }
    if (ConnectDbx(config_, DBEDatabase)) {
        // Set only after a successful connection; a relative path is resolved against the
        // definition folder.
        DBaseDir = ResolvePath(config_.commonValue("DBASE"));
    } else {
        ShowInfoMemo({"Ошибка при подключении к базе данных.\r Конфигурационный файл " + where + "\r" +
                          "Имя компьютера: " + workstation + "\r" + LastConnectError},
                     "");
    }
}

std::string TcsSelectBase::ResolvePath(std::string_view path) const { return ResolveDefinePath(Directory(), path); }

// Splits "srv/3051:C:\data\a.fdb" into host srv, port 3051 and the path after the first colon;
// later colons, such as that of the drive, stay in the path. Without a slash the port is given as
// 3050.
std::string ServerPlaceText(std::string_view database) {
    const std::string db = Trim(database);
    const size_t colon = db.find(':');
    std::string host = db.substr(0, colon), port = "3050";
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        port = host.substr(slash + 1);
        host.resize(slash);
    }
    // Without a colon, colon + 1 wraps round to 0 and the whole text is shown as the database.
    return "Сервер БД: " + host + ", порт " + port + "; база данных: " + db.substr(colon + 1);
}

std::string EngineReasonText(std::string_view message) {
    // The engine's lines, the later ones marked with "-", as one line.
    std::string out, line;
    // Ends the current line: trims it, drops one leading "-" and joins it with a blank. The empty
    // line between CR and LF adds nothing, so "a\r\n-b" becomes "a b".
    auto flush = [&] {
        std::string t = Trim(line);
        if (!t.empty() && t.front() == '-') t = Trim(t.substr(1));
        if (!t.empty()) out += (out.empty() ? "" : " ") + t;
        line.clear();
    };
    for (char c : message) {
        if (c == '\n' || c == '\r') flush();
        else line += c;
    }
    // Takes the last line, which need not end with a break.
    flush();
    return out;
}

namespace {

// A flag that the configuration leaves unsaid (or says wrongly) keeps the
// connection's value.
void applySupportFlags(const DbxConnectionParams& params, TqxSqlConnection& connection) {
    if (params.readOnlyTransactionSupported) connection.IsROSupported = *params.readOnlyTransactionSupported;
    if (params.customIsolationLevelSupported) connection.IsCustomSupported = *params.customIsolationLevelSupported;
}

} // namespace

// Sets up the main connection, if one is given, and then the extra ones. Exceptions do not leave
// the method; they become LastConnectError. With a null connection only the extra ones are
// prepared.
bool TcsSelectBase::ConnectDbx(const DefineBaseConfig& config, TqxSqlConnection* connection) {
    LastConnectError.clear();
    bool result = false;
    try {
        // Errors found in the definition are shown, but the attempt to connect goes on.
        for (const auto& e : config.main.errors) ShowError(e);
        if (connection) {
            // The old connection is closed before its parameters change, and Open comes last so
            // that it works with the new ones.
            connection->Close();
            connection->Params = config.main.toConnectParams(Directory());
            applySupportFlags(config.main, *connection);
            connection->IsBuiltInDriver = config.main.builtInDriver;
            connection->ResetTransactions();
            // A database file of an existing enterprise is never made anew
            // here: a missing one is an error that names it.
            const std::string& database = connection->Params.database;
            // A server's database lies on the server's side, so its path is not looked up here.
            // The exception is caught below and its text reaches the log.
            if (!IsServerDatabase(database) && !std::filesystem::exists(database))
                throw std::runtime_error("Не найден файл базы данных \"" + database + "\"");
            connection->Open();
            // A stored procedure's own error text is cut out of the message
            // only on a connection built for the built-in driver.
            SetBuiltInDriverProbe([] { return MainConnection && MainConnection->IsBuiltInDriver; });
        }
        // From here on the main connection counts as made: an exception while the extra ones are
        // prepared fills LastConnectError but leaves the result true.
        result = true;

        // Extra connections: made anew at every run, each connecting on its
        // first use.
        extra_.clear();
        // Clearing the list has destroyed the extra connections of the previous run, so pointers
        // to them must not be kept across this call. The new ones are only configured here, not
        // opened.
        for (const auto& params : config.extra) {
            for (const auto& e : params.errors) ShowError(e);
            auto extra = std::make_unique<TqxSqlConnection>(params.connectionName);
            extra->Params = params.toConnectParams(Directory());
            applySupportFlags(params, *extra);
            extra->ResetTransactions();
            extra_.push_back(std::move(extra));
        }
    } catch (const std::exception& e) {
        // The user reads the translated text; the engine's own words go to
        // the error log. For a server its place and its own answer follow,
        // so a wrong host, port or path can be told apart.
        LastConnectError = GetErrorText();
        // The connection may be null, so it is tested first. The user then sees three parts on
        // separate lines: the error text, the server's place and its answer joined into one line.
        if (connection && IsServerDatabase(connection->Params.database))
            LastConnectError += "\r" + ServerPlaceText(connection->Params.database) + "\rОтвет сервера: " +
                                EngineReasonText(e.what());
        ReportError("TcsSelectBase", "ConnectDbx", e.what(), false);
    } catch (...) {
        // Such an exception carries no text to read, so a fixed one is used and nothing is logged.
        LastConnectError = "Неизвестная ошибка";
    }
    return result;
}
