#pragma once

// The choice of the enterprise database: the workstation name that filters
// the configuration files, and `TcsSelectBase`, which runs the whole choice,
// reads the chosen configuration and connects the main connection.

#include "core/data/DefineBaseFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::os {
class IniFile;
}

// ---------------------------------------------------------------------------
// Workstation name

// What the workstation name is made of; gathered from the environment by
// CurrentWorkstationEnvironment(), filled by hand in tests.
struct WorkstationEnvironment {
    std::string sessionName;    // SESSIONNAME
    std::string clientName;     // CLIENTNAME, the terminal client's name
    std::string computerName;   // COMPUTERNAME
    std::string userName;       // USERNAME
    std::string systemComputerName;  // the system's own name of the computer
};
WorkstationEnvironment CurrentWorkstationEnvironment();

// The workstation name, its Latin letters upper-cased (other letters keep
// their case): COMPUTERNAME-USERNAME in a "TELMORA#" session; otherwise the
// terminal client's name (unless canWorkFromTerminal, blank or "CONSOLE"),
// else COMPUTERNAME, else the system's computer name (at most 15 characters,
// trimmed). The chooser, the settings and the user's name of the workstation
// (locks, logs) are one name.
std::string WorkstationNameFrom(const WorkstationEnvironment& env, bool canWorkFromTerminal);

// The system's computer name, at most 15 characters, trimmed.
std::string GetComputerNameText();

// ---------------------------------------------------------------------------
// The choice

class TqxSqlConnection;

// What the choice window shows and what the user answered. The window (or,
// without a screen, the default answer) works on this.
struct SelectBaseChoice {
    std::vector<std::string> bases;  // enterprise names, sorted
    int selected = -1;               // index into bases, -1 for none
    bool askAlways = true;           // the check box "Всегда показывать при старте"
    bool askAlwaysVisible = false;   // shown only with a settings file
};

class TcsSelectBase {
public:
    TcsSelectBase();
    ~TcsSelectBase();

    std::string DefineBaseFileType = "DEF";
    // The main connection (`RADerovi`); may be null (then only the
    // configuration is read).
    TqxSqlConnection* DBEDatabase = nullptr;
    std::string BaseName;
    bool AskAlways = true;
    qx::os::IniFile* IniFile = nullptr;
    std::string DBaseDir;
    std::function<void()> AfterExecute;
    std::vector<std::string> S_Common;

    bool FilterByComputerName = false;
    std::string LastConnectError;

    // The configuration read by the last OpenBase.
    const DefineBaseConfig& Config() const { return config_; }

    // Folder of the configuration files; the program's home folder when unset.
    void SetDirectory(std::string directory) { directory_ = std::move(directory); }
    std::string Directory() const;

    // Shows the choice window and returns true on "Ok". Without a window
    // (no screen) the default answer is taken: "Ok" when an entry is
    // selected, otherwise "Отмена".
    std::function<bool(SelectBaseChoice&)> ShowChoice;
    // Where the workstation's environment comes from (tests replace it).
    std::function<WorkstationEnvironment()> Environment = CurrentWorkstationEnvironment;

    // The whole choice; false only when the user cancels.
    bool Execute(bool Ask);
    // The enterprise names offered (file names without the extension), sorted.
    std::vector<std::string> FillBaseList();
    // Reads the configuration and connects; reports errors itself.
    void OpenBase(const std::string& baseName);
    void OpenChosenBase(const std::string& baseName) { OpenBase(baseName); }
    // Applies the configuration to the main connection and connects it; false
    // with LastConnectError set on failure.
    bool ConnectDbx(const DefineBaseConfig& config, TqxSqlConnection* connection);

    std::string GetWorkstationName() const;

    // A path of the configuration (DBASE, REPORTS, USER_DIR, DATABASE) as a
    // path of this system: a relative one is taken from Directory().
    std::string ResolvePath(std::string_view path) const;

    // The extra named connections of the last run, in file order.
    const std::vector<std::unique_ptr<TqxSqlConnection>>& ExtraConnections() const { return extra_; }

private:
    std::string directory_;
    DefineBaseConfig config_;
    std::vector<std::unique_ptr<TqxSqlConnection>> extra_;
};

// "Сервер БД: host, порт N; база данных: path" of a "host[/port]:path" name.
std::string ServerPlaceText(std::string_view database);
// The engine's message lines as one line, without their "-" marks.
std::string EngineReasonText(std::string_view message);
