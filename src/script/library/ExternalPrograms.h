#pragma once

// Other programs started by scripts and reports: a program or a document run
// and waited for, and the archiver that packs a file and unpacks an archive.
//
// Nothing here goes through a shell. A command is an argument vector; a
// program named without a folder is looked for only in the system's fixed
// program folders (never along PATH), so no folder that a setting or a user
// puts in front decides what runs.
//
//   RunAndWait("/usr/bin/7z", "t \"my archive.7z\"", "/tmp", 0);  // exit code, -1 when not started
//   PackFile("/tmp/a.txt", "/tmp/a", "");   // "/tmp/a.7z" with the default command
//   UnPackFile("/tmp/a.7z", "");            // "a.txt;" unpacked into <temp>/FILES

#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The archiver command templates (common settings ВНЕШНИЕ ПРОГРАММЫ /
// PackCommand and UnPackCommand, read when the program starts). Placeholders:
// %PARAMS, %ARCNAME and %FILENAME.
struct ArchiverCommands {
    std::string Pack = DefaultPack;
    std::string UnPack = DefaultUnPack;
    static constexpr const char* DefaultPack = "7z %PARAMS %ARCNAME %FILENAME";
    static constexpr const char* DefaultUnPack = "7z %PARAMS %ARCNAME";
};
ArchiverCommands& Archiver();
// Reads the two settings (writing their defaults when missing).
void ReadArchiverSettings();

// The words of a command line: blanks separate, double quotes group (and are
// dropped), as command lines are written on the systems the scripts come from.
std::vector<std::string> SplitCommandWords(std::string_view Text);

// The absolute path of a program: a name with a folder must be an executable
// file there; a bare name is looked for in /usr/local/bin, /usr/bin, /bin and
// the program's own folder. Nothing when there is none.
std::optional<std::string> FindProgram(std::string_view Name);
// The archiver a pack or unpack command names: FindProgram's, and for 7-Zip
// ("7z", "7za" or "7zz") whichever of the three is installed.
std::optional<std::string> FindArchiver(std::string_view Name);

struct RunOptions {
    std::string StartDir;        // empty: the current folder
    bool CaptureOutput = false;  // the program's standard output into Output
    bool Quiet = false;          // standard output and error thrown away
    // Called while waiting (about every 20 ms); the program's own message
    // loop is served when none is given.
    std::function<void()> WhileWaiting;
};
// Runs Argv (Argv[0] an absolute path) and waits for it; its exit code, or
// -1 when it could not be started (or was ended by a signal).
int RunProgram(const std::vector<std::string>& Argv, const RunOptions& Options, std::string* Output = nullptr);

// Starts Argv (Argv[0] an absolute path) in StartDir without waiting; it is
// reaped in the background when it ends. False when it could not be started.
bool StartProgram(const std::vector<std::string>& Argv, const std::string& StartDir = {});

// FileExecute of scripts: starts the program (or opens the document with the
// desktop's program) with the parameters in StartDir and waits while the
// user interface stays alive; the exit code, -1 when it cannot be started.
// The window state (0 normal, 1 minimised, 2 maximised, 3 hidden) is left to
// the program itself.
int RunAndWait(std::string_view FileName, std::string_view Params, std::string_view StartDir, int State);

// Packs FileName into ArcName with the pack command and waits; the archive's
// name when that file exists afterwards, else empty. An archive name without
// an extension gets the archiver's own (".7z", ".rar", ".zip", ".ARJ").
std::string PackFile(std::string_view FileName, std::string_view ArcName, std::string_view Params);

// The folder UnPackFile unpacks into: "FILES" under the report variable
// TEMPDIR when that is an existing folder, else under the user's private
// temporary folder.
std::string UnPackFolder();

// Unpacks ArcName into UnPackFolder() with the unpack command. The archive is
// listed first: one with an absolute path, a ".." part, a link or a device
// among its entries is refused, and nothing is written. The folder (and only
// it) is emptied first. Returns the unpacked files' names (relative to the
// folder), each followed by ";"; empty when nothing was unpacked. Why it
// failed goes into Error when given.
std::string UnPackFile(std::string_view ArcName, std::string_view Params, std::string* Error = nullptr);

// The entry paths of an archive (directories included, without a trailing
// "/"), read through libarchive, which knows the entries' kinds whatever the
// format (tar, zip, 7z, rar, cpio, iso and compressed single files); nothing
// when the archive cannot be read, holds a symbolic or hard link, a device,
// a pipe or a socket, or more entries or bytes than any exchange of files
// needs (100 000 entries, MaxUnpackedBytes). The bytes the entries unpack
// to are counted as they inflate, not taken from the sizes the archive
// declares (a compressed file declares none).
std::optional<std::vector<std::string>> ListArchive(const std::string& ArcName, std::string* Error = nullptr,
                                                    std::uint64_t MaxUnpackedBytes = std::uint64_t{8} << 30);
// True for an entry path that would land outside the folder it is unpacked
// into: absolute, with a drive, or with a ".." part ("/" and "\" both separate).
bool EscapingArchivePath(std::string_view Path);
