/*
 * Runs external programs through posix_spawn and builds packing and unpacking on top of that.
 * FindProgram or FindArchiver turns a name into an absolute path, and RunProgram accepts only such
 * a path, spawns it and polls until it ends; StartProgram spawns and returns at once. The archiver
 * templates live in one shared object that ReadArchiverSettings fills, so it has to run before
 * packing or unpacking for stored commands to count. UnPackFile keeps a fixed order: list the
 * archive, check its paths, empty the target folder, run the archiver, then collect the files
 * found on disk.
 */
#include "script/library/ExternalPrograms.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "platform/os/Desktop.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; both spawn calls pass it on, so a child inherits
// the current environment.
extern char** environ;

namespace fs = std::filesystem;

// The function-local static is built on first use and handed out by reference: what
// ReadArchiverSettings writes here is what PackFile and UnPackFile read later. Nothing locks it.
ArchiverCommands& Archiver() {
    static ArchiverCommands commands;
    return commands;
}

void ReadArchiverSettings() {
    // Without a shop or its common settings the templates keep their current values, at first the
    // defaults from the struct.
    if (!MainShop || !MainShop->csCommonSetting) return;
    ArchiverCommands& a = Archiver();
    MainShop->csCommonSetting->ReadString("ВНЕШНИЕ ПРОГРАММЫ", "PackCommand", a.Pack, ArchiverCommands::DefaultPack,
                                          "Команда вызова архиватора (упаковка)");
    MainShop->csCommonSetting->ReadString("ВНЕШНИЕ ПРОГРАММЫ", "UnPackCommand", a.UnPack,
                                          ArchiverCommands::DefaultUnPack, "Команда вызова архиватора (распаковка)");
}

// A quote only switches grouping and does not end a word, so a"b c"d gives the single word ab cd.
// An unclosed quote groups up to the end of the text.
std::vector<std::string> SplitCommandWords(std::string_view Text) {
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from word.empty() so that a pair of quotes with nothing between them
    // still yields an empty word, while a run of blanks yields none.
    bool inWord = false, quoted = false;
    for (char c : Text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it.
    if (inWord) words.push_back(word);
    return words;
}

namespace externalPrograms {

// The regular-file test is needed besides X_OK because folders carry the execute bit too. With the
// error_code a missing path answers false instead of throwing.
bool executableFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Ties the spawn actions to a scope, so that the early returns in RunProgram and StartProgram
// release them as well.
struct SpawnActions {
    posix_spawn_file_actions_t value;
    SpawnActions() { posix_spawn_file_actions_init(&value); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
};

void serveEvents() { qx::ui::app().processMessages(); }

// What an archive may hold to be unpacked: more entries or bytes than a
// script's exchange of files needs is a damaged or hostile archive.
constexpr std::size_t kMaxArchiveEntries = 100'000;

// libarchive may have no text for an error, and building a std::string from a null pointer is
// undefined, hence the fallback.
std::string archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text && *text ? text : "неизвестная ошибка";
}

} // namespace externalPrograms

using namespace externalPrograms;

std::optional<std::string> FindProgram(std::string_view Name) {
    const std::string name = Trim(std::string(Name));
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    // A name with either kind of slash is tried at that one place and never falls through to the
    // folder search; a relative one counts from the current folder.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        const fs::path p = fs::absolute(qx::os::toNativePath(name), ec);
        if (!ec && executableFile(p)) return p.string();
        return std::nullopt;
    }
    // The order is the priority: the first folder with a match wins, and the program's own folder
    // comes last.
    std::vector<fs::path> folders = {"/usr/local/bin", "/usr/bin", "/bin"};
    if (const std::string exe = qx::os::executablePath(); !exe.empty()) folders.push_back(fs::path(exe).parent_path());
    for (const fs::path& folder : folders) {
        const fs::path p = folder / name;
        if (executableFile(p)) return p.string();
        // Names as the scripts of other systems write them ("7Z", "7z.exe").
        std::string lower = name;
        // The cast to unsigned char matters: tolower is undefined for negative values, which the
        // bytes of a UTF-8 name can be.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "7Z.EXE" becomes "7z.exe" and then "7z". The length test keeps a name that is just
        // ".exe" from shrinking to nothing.
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) lower.resize(lower.size() - 4);
        // Both spellings are tried in one folder before the next, so 7z in /usr/local/bin is taken
        // ahead of an exact 7Z in /usr/bin.
        if (lower != name && executableFile(folder / lower)) return (folder / lower).string();
    }
    return std::nullopt;
}

int RunProgram(const std::vector<std::string>& Argv, const RunOptions& Options, std::string* Output) {
    // posix_spawn does not search PATH, so a bare name would be resolved against the current
    // folder; callers get an absolute path from FindProgram first.
    if (Argv.empty() || Argv[0].empty() || Argv[0][0] != '/') return -1;
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of programs spawned meanwhile, which would otherwise hold
    // the write end open and delay end of file. The copy that dup2 makes as the child's output
    // does not carry the flag.
    if (Options.CaptureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    SpawnActions actions;
    // With an empty standard input a program that asks a question reads end of file instead of
    // waiting for an answer nobody can type.
    posix_spawn_file_actions_addopen(&actions.value, 0, "/dev/null", O_RDONLY, 0);
    if (Options.CaptureOutput) {
        posix_spawn_file_actions_adddup2(&actions.value, pipeFds[1], 1);
        // When output is captured, Quiet silences only the error stream; the standard output still
        // goes to the pipe.
        if (Options.Quiet) posix_spawn_file_actions_addopen(&actions.value, 2, "/dev/null", O_WRONLY, 0);
    } else if (Options.Quiet) {
        posix_spawn_file_actions_addopen(&actions.value, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions.value, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!Options.StartDir.empty()) {
        std::error_code ec;
        const std::string dir = qx::os::toNativePath(Options.StartDir);
        if (!fs::is_directory(dir, ec)) {
            // Both pipe ends are plain descriptors without an owner, so each early return after
            // pipe2 has to close what is still open.
            if (pipeFds[0] >= 0) ::close(pipeFds[0]), ::close(pipeFds[1]);
            return -1;
        }
        posix_spawn_file_actions_addchdir_np(&actions.value, dir.c_str());
    }
    std::vector<char*> argv;
    // The pointers refer to the strings inside Argv, which must not change before the spawn. The
    // const_cast only meets the char* signature.
    for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions.value, nullptr, argv.data(), environ);
    // The parent gives up its write end whether or not the spawn worked; while it stayed open, the
    // final read below could never reach end of file.
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (rc != 0) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        return -1;
    }
    std::string captured;
    // Non-blocking reads let the loop return to the message queue when the child is silent.
    if (pipeFds[0] >= 0) ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    for (;;) {
        // The pipe is drained on each round, not just at the end: a child that fills it would
        // block on writing and never exit.
        if (pipeFds[0] >= 0) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) captured.append(buffer, static_cast<size_t>(n));
        }
        // WNOHANG returns 0 while the child runs, and the loop goes on. An error other than EINTR
        // means there is no status to be had; status -1 marks that for the test after the loop.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        // Without a callback the message queue is served on this thread, so event handlers can
        // run, and even start another program, before this call returns.
        if (Options.WhileWaiting) Options.WhileWaiting();
        else serveEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Output written between the last drain and the exit is still in the pipe. Reading now blocks,
    // so the loop ends at end of file and not at a momentary gap.
    if (pipeFds[0] >= 0) {
        ::fcntl(pipeFds[0], F_SETFL, 0);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) captured.append(buffer, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    if (Output) *Output = std::move(captured);
    // A child that exits with code 2 gives 2; one ended by a signal has no exit code and gives -1.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool StartProgram(const std::vector<std::string>& Argv, const std::string& StartDir) {
    if (Argv.empty() || Argv[0].empty() || Argv[0][0] != '/') return false;
    SpawnActions actions;
    // Only the input is redirected; the output and error streams stay those of this process.
    posix_spawn_file_actions_addopen(&actions.value, 0, "/dev/null", O_RDONLY, 0);
    if (!StartDir.empty()) {
        std::error_code ec;
        const std::string dir = qx::os::toNativePath(StartDir);
        if (!fs::is_directory(dir, ec)) return false;
        posix_spawn_file_actions_addchdir_np(&actions.value, dir.c_str());
    }
    std::vector<char*> argv;
    for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions.value, nullptr, argv.data(), environ) != 0) return false;
    // A child nobody waits for stays a zombie, so a detached thread waits for this one pid. The
    // pid is captured by value because this function returns before the thread is done.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

int RunAndWait(std::string_view FileName, std::string_view Params, std::string_view StartDir, int) {
    RunOptions options;
    options.StartDir = std::string(StartDir);
    std::vector<std::string> argv;
    // A name that is not found as a program is treated as a document. Params is not used then, and
    // the result is the opener's exit code, not that of the program showing the document.
    if (std::optional<std::string> program = FindProgram(FileName)) {
        argv.push_back(*program);
        for (std::string& w : SplitCommandWords(Params)) argv.push_back(std::move(w));
    } else {
        // A document: the desktop's program for it opens it.
        std::error_code ec;
        const std::string name = qx::os::toNativePath(Trim(std::string(FileName)));
        fs::path doc = name;
        // A relative document is looked for in the current folder first and under StartDir only
        // when it is not there.
        if (doc.is_relative() && !options.StartDir.empty() && !fs::exists(doc, ec))
            doc = fs::path(qx::os::toNativePath(options.StartDir)) / doc;
        const std::string opener = qx::os::findDesktopOpener();
        if (name.empty() || opener.empty() || !fs::exists(doc, ec)) return -1;
        // The path is made absolute because the opener starts in StartDir, where a relative name
        // would point elsewhere.
        argv = {opener, fs::absolute(doc, ec).string()};
    }
    return RunProgram(argv, options);
}

namespace externalPrograms {

std::string upper(std::string_view s) { return UpperCaseRus(s); }

// The extension an archiver gives an archive named without one.
std::string archiverExtension(const std::string& program) {
    // Only the file name in upper case is compared, so a folder called 7z on the way to another
    // archiver does not matter. RAR and ZIP must match whole, while 7Z may be a part: 7z, 7za and
    // 7zz all give ".7z".
    const std::string p = upper(qx::os::fileName(program));
    if (p.find("WINRAR") != std::string::npos || p == "RAR") return ".rar";
    if (p.find("WINZIP") != std::string::npos || p == "ZIP") return ".zip";
    if (p.find("ARJ") != std::string::npos) return ".ARJ";
    if (p.find("7Z") != std::string::npos) return ".7z";
    return {};
}

// The template's words with %PARAMS (the parameters' own words when it is a
// word of its own), %ARCNAME and %FILENAME replaced inside their words.
std::vector<std::string> expandTemplate(const std::string& Template, const std::vector<std::string>& Params,
                                        const std::string& ArcName, const std::string& FileName) {
    // The template is split before anything is replaced, so a path with blanks stays one argument.
    // With the default pack template, parameter a, archive /tmp/my a.7z and file /tmp/b.txt the
    // result is four words: 7z, a, /tmp/my a.7z, /tmp/b.txt.
    std::vector<std::string> out;
    for (std::string w : SplitCommandWords(Template)) {
        if (upper(w) == "%PARAMS") {
            out.insert(out.end(), Params.begin(), Params.end());
            continue;
        }
        // Where the placeholder is only part of a word, the parameters are joined with blanks and
        // stay inside that one argument.
        std::string joined;
        for (const std::string& p : Params) joined += (joined.empty() ? "" : " ") + p;
        w = ReplaceAllText(w, "%PARAMS", joined);
        w = ReplaceAllText(w, "%ARCNAME", ArcName);
        w = ReplaceAllText(w, "%FILENAME", FileName);
        // A word left empty by its replacement is dropped, so the archiver does not receive an
        // empty argument. UnPackFile relies on this when it passes no file name.
        if (!w.empty()) out.push_back(w);
    }
    return out;
}

} // namespace externalPrograms

std::optional<std::string> FindArchiver(std::string_view Name) {
    if (std::optional<std::string> p = FindProgram(Name)) return p;
    // 7-Zip comes as 7z and 7za (p7zip-full) or as 7zz (7zip): a command
    // that names one of them runs whichever is installed.
    std::string name = qx::os::lowerLatin(Trim(std::string(Name)));
    // The ending is cut here as well, so "7za.exe" can fall back to 7z or 7zz.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
    if (name != "7z" && name != "7za" && name != "7zz") return std::nullopt;
    for (const char* other : {"7z", "7zz", "7za"})
        if (std::optional<std::string> p = FindProgram(other)) return p;
    return std::nullopt;
}

std::string PackFile(std::string_view FileName, std::string_view ArcName, std::string_view Params) {
    const std::vector<std::string> words = SplitCommandWords(Archiver().Pack);
    if (words.empty()) return {};
    const std::optional<std::string> program = FindArchiver(words[0]);
    if (!program) return {};
    std::string arc = qx::os::toNativePath(Trim(std::string(ArcName)));
    const std::string file = qx::os::toNativePath(Trim(std::string(FileName)));
    if (arc.empty() || file.empty()) return {};
    // The extension follows the name written in the template, not the program found: a template
    // with 7z gives ".7z" even if 7zz runs. It is added before the run because the same name is
    // looked for afterwards.
    if (qx::os::extension(arc).empty()) arc += archiverExtension(words[0]);
    std::vector<std::string> params = SplitCommandWords(Params);
    // Blank parameters become a, the add command of the common archivers.
    if (Trim(std::string(Params)).empty()) params = {"a"};
    std::vector<std::string> argv = expandTemplate(Archiver().Pack, params, arc, file);
    // The first word still holds the name as the template spells it; RunProgram needs the absolute
    // path.
    argv[0] = *program;
    RunOptions options;
    options.Quiet = true;
    RunProgram(argv, options);
    std::error_code ec;
    return fs::is_regular_file(arc, ec) ? arc : std::string();
}

std::string UnPackFolder() {
    std::string base = ReportVariables().Get("TEMPDIR").isEmpty() ? std::string()
                                                                  : ReportVariables().Get("TEMPDIR").toString();
    std::error_code ec;
    if (!base.empty()) base = qx::os::toNativePath(base);
    // A TEMPDIR that is blank or names no existing folder is passed over rather than created.
    if (base.empty() || !fs::is_directory(base, ec)) base = qx::os::privateRuntimeFolder("quaxel-temp");
    return (fs::path(base) / "FILES").string();
}

bool EscapingArchivePath(std::string_view Path) {
    if (Path.empty()) return false;
    if (Path[0] == '/' || Path[0] == '\\') return true;
    if (Path.size() >= 2 && Path[1] == ':') return true;
    std::string part;
    // The loop runs one step past the last character so that a final part is checked too: "a/.."
    // is caught at i = 4. Whole parts are compared, so "a..b" passes.
    for (size_t i = 0; i <= Path.size(); ++i) {
        if (i == Path.size() || Path[i] == '/' || Path[i] == '\\') {
            if (part == "..") return true;
            part.clear();
        } else {
            part += Path[i];
        }
    }
    return false;
}

// What a compressed file inflates to as one stream, counted up to Limit
// (past it: Limit + 1): an unpacker takes a .gz, or a .tar.gz, for the one
// file it holds, whatever the stream looks like inside (zeros read as an
// empty tar).
std::uint64_t inflatedStreamBytes(const std::string& ArcName, std::uint64_t Limit) {
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    if (!a) return 0;
    archive_read_support_filter_all(a.get());
    archive_read_support_format_raw(a.get());
    archive_entry* entry = nullptr;
    // libarchive counts the plain, unfiltered stream as one filter, so a count of 1 means that
    // nothing is compressed. Such a file gives 0, as does one that cannot be opened.
    if (archive_read_open_filename(a.get(), ArcName.c_str(), 1 << 16) != ARCHIVE_OK ||
        archive_read_next_header(a.get(), &entry) != ARCHIVE_OK || archive_filter_count(a.get()) <= 1)
        return 0;
    std::uint64_t total = 0;
    for (;;) {
        const void* block = nullptr;
        size_t bytes = 0;
        la_int64_t offset = 0;
        // End of data and a read error both end the count; the bytes seen so far are the answer.
        if (archive_read_data_block(a.get(), &block, &bytes, &offset) != ARCHIVE_OK) return total;
        // The end of the furthest block is kept rather than a sum of block sizes, so a gap between
        // blocks counts as well.
        total = std::max(total, static_cast<std::uint64_t>(std::max<la_int64_t>(offset, 0)) + bytes);
        if (total > Limit) return Limit + 1;
    }
}

std::optional<std::vector<std::string>> ListArchive(const std::string& ArcName, std::string* Error,
                                                    std::uint64_t MaxUnpackedBytes) {
    // Each refusal goes through here: the reason is stored if asked for, and the empty optional
    // tells a refused archive from one with no entries, which gives an empty list.
    auto fail = [&](const std::string& why) -> std::optional<std::vector<std::string>> {
        if (Error) *Error = why;
        return std::nullopt;
    };
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    if (!a) return fail("архив " + ArcName + " не читается: недостаточно памяти");
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    // A compressed file that is no archive (file.gz) is one entry.
    archive_read_support_format_raw(a.get());
    if (archive_read_open_filename(a.get(), ArcName.c_str(), 1 << 16) != ARCHIVE_OK)
        return fail("архив " + ArcName + " не читается: " + archiveError(a.get()));
    std::vector<std::string> entries;
    std::uint64_t unpacked = 0;
    const std::string tooLarge =
        "архив " + ArcName + " распаковывается больше чем в " + std::to_string(MaxUnpackedBytes) + " байт";
    archive_entry* entry = nullptr;
    while (true) {
        const int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF) break;
        // Codes from ARCHIVE_WARN upwards still deliver a usable entry; only the ones below it
        // stop the listing.
        if (rc < ARCHIVE_WARN) return fail("архив " + ArcName + " не читается: " + archiveError(a.get()));
        // The raw format accepts any bytes. Raw with no compression around it therefore means an
        // ordinary file, while file.gz has a second filter and passes.
        if (archive_format(a.get()) == ARCHIVE_FORMAT_RAW && archive_filter_count(a.get()) <= 1)
            return fail("архив " + ArcName + " не читается: это не архив");
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = archive_entry_pathname(entry);
        std::string path = utf8 ? utf8 : raw ? raw : "";
        // A link: a later entry could be written through it to any place.
        // Devices, pipes and sockets are no files to unpack either.
        const mode_t type = archive_entry_filetype(entry);
        // The type alone is not enough: a hard link can be recorded as a regular file with a link
        // target, so the targets are asked for too.
        if (type == AE_IFLNK || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return fail("архив " + ArcName + " содержит ссылки: " + path);
        if (type != AE_IFREG && type != AE_IFDIR)
            return fail("архив " + ArcName + " содержит особый файл: " + path);
        // The test comes before the push, so exactly 100 000 entries pass and the next one is
        // refused.
        if (entries.size() >= kMaxArchiveEntries)
            return fail("архив " + ArcName + " содержит больше " + std::to_string(kMaxArchiveEntries) + " файлов");
        // A declared size too large refuses at once; the bytes themselves
        // are counted all the same, since the unpacker writes what inflates.
        const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        // unpacked never exceeds MaxUnpackedBytes, because each entry is held to what remains; so
        // the subtraction cannot wrap. With a limit of 100 and 60 counted, an entry declaring 40
        // passes and one declaring 41 is refused.
        if (size > 0 && static_cast<std::uint64_t>(size) > MaxUnpackedBytes - unpacked) return fail(tooLarge);
        std::uint64_t entryEnd = 0;
        // An entry this reader cannot inflate (one under a password the
        // unpacker's parameters give, or of a method it lacks) counts by the
        // size it declares, as it did before its bytes were counted.
        const bool declaredOnly = archive_entry_is_data_encrypted(entry) != 0;
        if (declaredOnly) entryEnd = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        while (!declaredOnly) {
            const void* block = nullptr;
            size_t bytes = 0;
            la_int64_t offset = 0;
            const int data = archive_read_data_block(a.get(), &block, &bytes, &offset);
            if (data == ARCHIVE_EOF) break;
            if (data < ARCHIVE_WARN) {
                // If the data cannot be read, the declared size stands in for it. An entry that
                // declares none gives nothing to count by, and the archive is refused.
                if (!archive_entry_size_is_set(entry))
                    return fail("архив " + ArcName + " не читается: " + archiveError(a.get()));
                entryEnd = std::max(entryEnd, static_cast<std::uint64_t>(std::max<la_int64_t>(size, 0)));
                break;
            }
            // A sparse entry's holes unpack to zeros as well: it ends where
            // its last block does.
            entryEnd = std::max(entryEnd, static_cast<std::uint64_t>(std::max<la_int64_t>(offset, 0)) + bytes);
            if (entryEnd > MaxUnpackedBytes - unpacked) return fail(tooLarge);
        }
        unpacked += entryEnd;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // Paths are stored as the archive gives them; whether one leaves the target folder is for
        // the caller to check with EscapingArchivePath.
        entries.push_back(std::move(path));
    }
    // A compressed file that is no archive was counted as its one entry.
    const bool counted = archive_format(a.get()) == ARCHIVE_FORMAT_RAW;
    // The entries of a .tar.gz can add up to less than the whole stream, which is what an unpacker
    // may write as one .tar file. So the stream is read a second time and held to the same limit.
    if (!counted && inflatedStreamBytes(ArcName, MaxUnpackedBytes) > MaxUnpackedBytes) return fail(tooLarge);
    return entries;
}

std::string UnPackFile(std::string_view ArcName, std::string_view Params, std::string* Error) {
    auto fail = [&](const std::string& why) {
        if (Error) *Error = why;
        return std::string();
    };
    const std::vector<std::string> words = SplitCommandWords(Archiver().UnPack);
    if (words.empty()) return fail("не задана команда распаковки");
    const std::optional<std::string> program = FindArchiver(words[0]);
    if (!program) return fail("не найден архиватор " + words[0]);
    std::error_code ec;
    // The archiver is started inside the target folder, where a relative archive name would no
    // longer be found.
    const std::string arc = fs::absolute(qx::os::toNativePath(Trim(std::string(ArcName))), ec).string();
    if (ec || !fs::is_regular_file(arc, ec)) return fail("архив " + std::string(ArcName) + " не найден");
    std::string why;
    // Listing and path checks come before the folder is touched, so a refused archive leaves the
    // files of the previous unpacking in place.
    const std::optional<std::vector<std::string>> entries = ListArchive(arc, &why);
    if (!entries) return fail(why);
    for (const std::string& e : *entries)
        if (EscapingArchivePath(e)) return fail("архив " + arc + " содержит недопустимый путь: " + e);

    // Only the folder FILES itself is emptied, never a link that stands in its place.
    const fs::path folder = UnPackFolder();
    // This has to precede the tests below: exists and is_directory follow a link, and a link to a
    // folder would pass both.
    if (fs::is_symlink(folder, ec)) return fail("папка " + folder.string() + " является ссылкой");
    if (fs::exists(folder, ec)) {
        if (!fs::is_directory(folder, ec)) return fail("папка " + folder.string() + " не является папкой");
        // The entries are removed, not the folder; remove_all deletes a link itself and does not
        // follow it.
        for (const fs::directory_entry& d : fs::directory_iterator(folder, ec)) fs::remove_all(d.path(), ec);
    } else {
        fs::create_directories(folder, ec);
    }
    if (!fs::is_directory(folder, ec)) return fail("папка " + folder.string() + " не создана");

    std::vector<std::string> params = SplitCommandWords(Params);
    if (Trim(std::string(Params)).empty()) params = {"x"};
    // 7-Zip takes its target folder joined to -o without a blank. Pushed as one word, it survives
    // blanks in the path where %PARAMS stands alone. Other archivers are sent there by StartDir
    // only.
    if (upper(qx::os::fileName(words[0])).find("7Z") != std::string::npos) params.push_back("-o" + folder.string());
    std::vector<std::string> argv = expandTemplate(Archiver().UnPack, params, arc, {});
    argv[0] = *program;
    RunOptions options;
    options.Quiet = true;
    options.StartDir = folder.string();
    // The exit code is not looked at; the result is built from the files found in the folder,
    // which was emptied before.
    RunProgram(argv, options);

    std::vector<std::string> names;
    // increment with an error_code ends the walk on a failure instead of throwing. Folders are
    // left out of the list, so an empty one in the archive does not show in the result.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), folder, ec).string());
    // Directory order is unspecified; sorting makes the result repeatable. The files sub/a.txt and
    // b.txt give "b.txt;sub/a.txt;".
    std::sort(names.begin(), names.end());
    std::string result;
    for (const std::string& n : names) result += n + ";";
    return result;
}
