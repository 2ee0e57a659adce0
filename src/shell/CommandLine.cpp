#include "shell/CommandLine.h"

#include "shell/ProcessRunner.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/RunningCommand.h"
#include "core/data/StrProc.h"
#include "platform/os/Paths.h"
#include "reports/csReport.h"
#include "core/data/ReportVariables.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <filesystem>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string upper(std::string_view s) { return UpperCaseRus(s); }

// One left-to-right pass replacing every From by To.
std::string replaceAll(std::string s, std::string_view From, std::string_view To) {
    std::string out;
    size_t i = 0;
    for (size_t at; (at = s.find(From, i)) != std::string::npos; i = at + From.size()) out += s.substr(i, at - i) + std::string(To);
    return out + s.substr(i);
}

} // namespace

TTaskLine ParseTaskFileLine(std::string_view Line) {
    TTaskLine t;
    const std::string trimmed = Trim(Line);
    if (trimmed.empty() || trimmed.rfind("//", 0) == 0) return t;
    const size_t eq = Line.find('=');
    if (upper(Line.substr(0, 3)) == "FR." && eq != std::string_view::npos && eq > 3) {
        std::string s = replaceAll(std::string(Line), "= ", "=");
        s = replaceAll(s, " =", "=");
        const size_t e = s.find('=');
        // "FR. = x" loses its only blank with the blanks around "=": it names
        // no variable and is read as words like "FR.=x".
        if (!Trim(s.substr(3, e - 3)).empty()) {
            t.kind = TTaskLine::Variable;
            t.Name = s.substr(3, e - 3);
            t.Value = s.substr(e + 1);
            return t;
        }
    }
    const std::string s = Trim(replaceAll(std::string(Line), "  ", " "));
    std::string cur;
    // The quote that opened the word being read, 0 outside quotes. Double
    // quotes open anywhere; a single quote at a word's start or after "=",
    // as the help's examples write a name with blanks
    // ('/home/shop/Продажи январь.TXT'), so that an apostrophe inside a word
    // (O'Brien) stays a letter.
    char quoted = 0;
    for (char c : s) {
        if (quoted) {
            cur += c;
            if (c == quoted) {
                t.Args.push_back(cur);
                cur.clear();
                quoted = 0;
            }
        } else if (c == ' ') {
            // Arguments are positional: a blank ends one also when it is
            // empty (two blanks count as one, so three leave an empty one).
            t.Args.push_back(cur);
            cur.clear();
        } else if (c == '"' || (c == '\'' && (cur.empty() || cur.back() == '='))) {
            quoted = c;
            cur += c;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) t.Args.push_back(cur);
    if (t.Args.empty() || upper(t.Args[0]) == "REM") return {};
    t.kind = TTaskLine::Command;
    return t;
}

const qx::modules::Command* FindCommand(std::string_view Name) {
    const std::string c = upper(Name);
    for (auto [module, command] : qx::modules::ModuleCommands())
        if (command->Name == c) return command;
    return nullptr;
}

int CommandRightCode(std::string_view Command) {
    if (const qx::modules::Process* p = qx::modules::FindProcess(upper(Command))) return p->RightCode;
    const qx::modules::Command* c = FindCommand(Command);
    return c ? c->RightCode : 0;
}

namespace {

// The help lines of a command or process as the enterprise shows them: the
// check of the parallel card index only where that card index is kept.
void appendHelp(std::vector<std::string>& To, const std::vector<std::string>& Lines, bool WithBatchStock) {
    for (const std::string& line : Lines)
        if (WithBatchStock || line.rfind("\tKARTBYBATCHKOLTEK", 0) != 0) To.push_back(line);
}

} // namespace

bool BatchStockInUse() {
    return MainShop && qx::modules::HoldingConditions(*MainShop).count("UseKartByBatch") > 0;
}

std::vector<std::string> CommandLineHelp(bool WithBatchStock) {
    const std::string stars(50, '*');
    std::vector<std::string> h;
    // Each module's commands, then its processes.
    const auto commands = qx::modules::ModuleCommands();
    const auto processes = qx::modules::ModuleProcesses();
    for (const qx::modules::Module* m : qx::modules::OrderedModules()) {
        for (auto [module, command] : commands) {
            if (module != m || command->Help.empty()) continue;
            h.push_back(stars);
            appendHelp(h, command->Help, WithBatchStock);
        }
        for (auto [module, process] : processes) {
            if (module != m) continue;
            h.push_back(stars);
            appendHelp(h, ProcessHelp(*process), WithBatchStock);
        }
    }
    h.push_back(stars);
    return h;
}

bool ExecuteFromCommandLine(std::vector<std::string> Args, std::vector<std::string>& Protocol, TUser& User,
                            bool HelpOnUnknown) {
    if (Args.empty()) return false;
    // Reports and scripts the command runs read its words.
    const TRunningCommand running(Args);
    const std::string command = upper(Args[0]);
    const std::string line = [&] {
        std::string s;
        for (const auto& a : Args) s += (s.empty() ? "" : " ") + a;
        return s;
    }();
    auto fail = [&](const std::string& why) {
        Protocol.push_back("ОШИБКА: " + line + ": " + why);
        return false;
    };
    // HELP asks for the list of commands: that is its work, not a failure.
    if (command == "HELP" && Args.size() == 1 && HelpOnUnknown) {
        const std::vector<std::string> help = CommandLineHelp(BatchStockInUse());
        Protocol.insert(Protocol.end(), help.begin(), help.end());
        return true;
    }
    // A process: its words, its right and its run, as every way in has them.
    if (const qx::modules::Process* process = command == "EXECUTE" ? nullptr : qx::modules::FindProcess(command)) {
        Args[0] = command;
        // Words the process cannot take: its help says how to call it.
        if (HelpOnUnknown) {
            try {
                qx::modules::ProcessValues values = ProcessValuesFromWords(*process, Args);
                CheckProcessValues(*process, values);
            } catch (const std::exception& e) {
                appendHelp(Protocol, ProcessHelp(*process), BatchStockInUse());
                Protocol.push_back("ОШИБКА: " + process->Name + ": " + e.what());
                return false;
            }
        }
        return RunProcessFromWords(*process, Args, Protocol, User);
    }
    // EXECUTE runs a task file from the command words only, never from a task file.
    const qx::modules::Command* known = command == "EXECUTE" ? nullptr : FindCommand(command);
    if (!known) {
        // A task file's protocol names the line; the whole help there would
        // bury it.
        if (HelpOnUnknown) {
            const std::vector<std::string> help = CommandLineHelp(BatchStockInUse());
            Protocol.insert(Protocol.end(), help.begin(), help.end());
        }
        return fail(HelpOnUnknown ? "неизвестная команда" : "неизвестная команда (список команд: quaxel HELP)");
    }
    // The account's rights come before anything runs.
    if (const int code = CommandRightCode(command); code > 0 && !User.HasRight(3, code))
        return fail("Проверьте свои права на работу в разделе: " + std::to_string(code));
    // A /FILTER condition is SQL: only an administrator of the users may give one.
    for (const auto& a : Args)
        if (upper(a).rfind("/FILTER=", 0) == 0 && !User.HasRight(3, 379))
            return fail("условие /FILTER= разрешено только администратору пользователей");
    if (command.rfind("FR_", 0) == 0) {
        if (Args.size() < 2) return fail("не указана печатная форма");
        const int id = ResolveReportArg(Args[1]);
        if (id <= 0) return fail("печатная форма <" + Args[1] + "> не найдена");
        if (!CodeInCommaText(User.ReportRights.Text(), std::to_string(id)) && !User.HasRight(3, 380))
            return fail("нет прав на печатную форму " + std::to_string(id));
        if (command == "FR_SAVEREPORT" && (Args.size() < 3 || TcsReport::SaveFormatOfFileName(Args[2]).empty()))
            return fail("не указан файл отчета с расширением FRP, TXT, XLS, XLSX, PDF или CSV");
    }
    if (known->Run) return known->Run(Args, Protocol);
    return fail("раздел <" + known->Subsystem + "> в этой версии программы не подключен");
}

namespace {

// Why a folder on a task file's way lets another user put a file of his
// there (owned by another user than the running one or root, or writable by
// its group or others without the sticky bit); empty when it does not.
std::string unsafeFolder(const struct stat& st, const std::string& Folder) {
    if (!S_ISDIR(st.st_mode)) return "<" + Folder + "> не папка";
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return "папка <" + Folder + "> принадлежит другому пользователю (" + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        return "папку <" + Folder + "> могут изменять другие пользователи (снимите право записи: chmod go-w " + Folder + ")";
    return {};
}

// Opens the task file as ssh checks its files: every folder from the root
// down to the file's own, on the path as resolved, belongs to the running
// user or root and nobody else may change it; each is opened without
// following a link and checked on the open folder, so that a folder swapped
// for a link meanwhile is refused, not followed. A link on the path as given
// lies in a folder that passes the same check, so nobody else chooses where
// it leads. -1 with Error set when refused.
int openTaskFile(const std::string& FileName, std::string& Error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path given = fs::absolute(FileName, ec);
    if (ec || !given.has_filename()) {
        Error = ec ? ec.message() : "не указано имя файла";
        return -1;
    }
    fs::path prefix;
    for (auto it = given.begin(); it != given.end() && std::next(it) != given.end(); ++it) {
        const fs::path parent = prefix;
        prefix /= *it;
        struct stat link {}, folder {};
        if (::lstat(prefix.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
        if (::stat(parent.c_str(), &folder) != 0) {
            Error = std::strerror(errno);
            return -1;
        }
        if (std::string why = unsafeFolder(folder, parent.string()); !why.empty()) {
            Error = why + ", в ней ссылка <" + prefix.string() + ">";
            return -1;
        }
    }
    const fs::path real = fs::canonical(given.parent_path(), ec);
    if (ec) {
        Error = ec.message();
        return -1;
    }
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    fs::path at = "/";
    const auto refused = [&] {
        struct stat st {};
        if (::fstat(dir, &st) != 0) Error = std::strerror(errno);
        else Error = unsafeFolder(st, at.string());
        if (!Error.empty()) ::close(dir);
        return !Error.empty();
    };
    if (dir < 0) {
        Error = std::strerror(errno);
        return -1;
    }
    if (refused()) return -1;
    for (auto it = std::next(real.begin()); it != real.end(); ++it) {
        at /= *it;
        const int next = ::openat(dir, it->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        if (next < 0) {
            Error = errno == ELOOP || errno == ENOTDIR ? "папка <" + at.string() + "> является ссылкой" : std::strerror(errno);
            return -1;
        }
        dir = next;
        if (refused()) return -1;
    }
    // The file itself is opened without following a link either.
    const int fd = ::openat(dir, given.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Error = errno == ELOOP ? "файл является ссылкой" : std::strerror(errno);
    ::close(dir);
    return fd;
}

} // namespace

bool ReadTaskFile(const std::string& FileName, std::string& Text, std::string& Error) {
    Text.clear();
    Error.clear();
    // Checked on the open file, so that what is checked is what is read.
    const int fd = openTaskFile(FileName, Error);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) Error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) Error = "это не обычный файл";
    else if (st.st_uid != ::geteuid() && st.st_uid != 0)
        Error = "файл принадлежит другому пользователю (" + std::to_string(st.st_uid) + ")";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        Error = "файл могут изменять другие пользователи (снимите право записи: chmod go-w)";
    else if (st.st_size > static_cast<off_t>(kMaxTaskFileBytes))
        Error = "файл больше " + std::to_string(kMaxTaskFileBytes) + " байт";
    if (Error.empty()) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Error = std::strerror(errno);
            if (n <= 0) break;
            Text.append(buffer, static_cast<size_t>(n));
            if (Text.size() > kMaxTaskFileBytes) {
                Error = "файл больше " + std::to_string(kMaxTaskFileBytes) + " байт";
                break;
            }
        }
    }
    ::close(fd);
    if (!Error.empty()) Text.clear();
    return Error.empty();
}

bool ExecuteParamCommands(const std::vector<std::string>& ProgramArgs, std::vector<std::string>& Protocol,
                          TUser& User) {
    if (ProgramArgs.empty()) return true;
    if (upper(ProgramArgs[0]) != "EXECUTE") {
        // Command and switch names are compared without case; the
        // arguments (file names, paths) keep theirs.
        std::vector<std::string> args = ProgramArgs;
        args[0] = upper(args[0]);
        const bool ok = ExecuteFromCommandLine(args, Protocol, User);
        Protocol.push_back((ok ? "выполнено: " : "не выполнено: ") + args[0]);
        return ok;
    }
    if (ProgramArgs.size() < 2 || !std::filesystem::is_regular_file(ProgramArgs[1])) {
        Protocol.push_back("ОШИБКА: Файл <" + (ProgramArgs.size() < 2 ? std::string() : ProgramArgs[1]) +
                           "> не найден");
        return false;
    }
    // The file's commands run with the service account's rights: only a
    // file that account (or root) owns and nobody else may change is read.
    std::string text, why;
    if (!ReadTaskFile(ProgramArgs[1], text, why)) {
        Protocol.push_back("ОШИБКА: Файл <" + ProgramArgs[1] + "> не читается: " + why);
        return false;
    }
    std::istringstream in(text);
    std::string line;
    bool all = true;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const TTaskLine t = ParseTaskFileLine(line);
        if (t.kind == TTaskLine::Variable) {
            ReportVariables().Set(t.Name, t.Value);
        } else if (t.kind == TTaskLine::Command) {
            const bool ok = ExecuteFromCommandLine(t.Args, Protocol, User, false);
            Protocol.push_back((ok ? "выполнено: строка " : "не выполнено: строка ") + std::to_string(number) + ": " +
                               Trim(line));
            all = all && ok;
        }
    }
    return all;
}
