/*
 * Turns exceptions into Russian messages for users and records them in two error logs, one in the
 * home folder and one named after the workstation. The handlers rethrow a stored exception so that
 * it becomes the current one; GetErrorText then translates it, ReportError builds the record, and
 * writeBlock appends it to both logs and can echo it to standard error. The log names and the
 * driver probe are shared under stateMutex, which is released before a file is written or the
 * probe is called. Until InitErrorLogs or SetErrorLogNames has run, both names are empty and
 * records reach no file.
 */
#include "core/data/AppExceptionHandler.h"
#include "platform/os/TextCase.h"

#include "core/data/AppHooks.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DbError.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>

// Null means no list is being collected: ImportExceptionHandler then writes to the logs alone.
// This code neither allocates nor frees the list.
std::vector<std::string>* ImportErrorList = nullptr;

namespace {

// Guards the two log names and the probe below. It is not recursive, so a function that holds it
// must not call another one here that locks it.
std::mutex stateMutex;
std::string programLog;
std::string workstationLog;
std::function<bool()> builtInDriverProbe;

const std::string kStars = "******************";
const std::string kLostConnection = "Потеряна связь с сервером БД ";
const char* const kDatabaseShutdown = "База данных остановлена администратором.";

// A fragment replaced inside a longer message. The source is matched with its exact letter case,
// unlike the phrases of EngineMessage.
struct Translation {
    const char* source;
    const char* replacement;
};
// Applied in this order.
const Translation kTranslations[] = {
    {"Key violation.", "Нарушение условия уникальности."},
    {"violation of PRIMARY or UNIQUE KEY constraint", "Нарушение условия уникальности."},
    {"on table", "в таблице"},
    {"attempt to store duplicate value (visible to active transactions) in unique index",
     "Попытка сохранить дублирующее значение (видимое в активной транзакции) в уникальном индексе"},
    {"Invalid input value.  Use escape key to abandon changes",
     "Неправильно введенное значение (не соответствует маске ввода). Нажмите Esc чтобы отменить изменения"},
};

// The engine's messages that reach users most often (a server that cannot
// be reached, a database file that is taken, shut down or not ours to
// write, a lock conflict), each replaced whole by its Russian text when all
// its phrases occur in the upper-cased message. The engine's own words stay
// in the error log.
struct EngineMessage {
    // Must be written in upper case, since they are searched for in the upper-cased message. An
    // empty list would match every message.
    std::vector<const char*> phrases;
    const char* replacement;
};
// The first matching row wins, so narrow rows stand before broad ones. A message with both
// "connection shutdown" and "database" gets the closed-connection text; placed after the DATABASE
// and SHUTDOWN row, that text would lose to the shutdown one.
const EngineMessage kEngineMessages[] = {
    {{"DATABASE ALREADY OPENED WITH ENGINE INSTANCE"},
     "База данных уже открыта другой программой или другим экземпляром программы."},
    {{"CAN NOT ACCESS LOCK FILES DIRECTORY"},
     "Нет доступа к папке файлов блокировки сервера БД. Укажите свою папку в переменной окружения FIREBIRD_LOCK."},
    {{"NO PERMISSION FOR READ-WRITE ACCESS TO DATABASE"}, "Нет прав на запись в файл базы данных."},
    {{"YOUR USER NAME AND PASSWORD ARE NOT DEFINED"},
     "Неверное имя пользователя или пароль для подключения к базе данных."},
    {{"IS NOT A VALID DATABASE"}, "Файл не является базой данных или повреждён."},
    {{"I/O ERROR DURING", "PERMISSION DENIED"}, "Нет прав на доступ к файлу базы данных."},
    {{"I/O ERROR DURING \"OPEN\"", "NO SUCH FILE OR DIRECTORY"}, "Не найден файл базы данных."},
    {{"CONNECTION SHUTDOWN"}, "Соединение с сервером БД закрыто сервером."},
    {{"DATABASE", "SHUTDOWN"}, kDatabaseShutdown},
    {{"LOCK CONFLICT ON NO WAIT TRANSACTION"}, "Запись изменяется другим пользователем (конфликт блокировок)."},
    {{"DEADLOCK"}, "Запись изменяется другим пользователем (конфликт блокировок)."},
    {{"LOCK TIME-OUT ON WAIT TRANSACTION"}, "Запись изменяется другим пользователем (конфликт блокировок)."},
};

// Rethrowing is how the type behind an exception_ptr is reached. The null check comes first
// because rethrowing a null pointer is undefined behaviour.
bool isLostConnection(const std::exception_ptr& e) {
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const qx::db::DbError& err) {
        return err.isLostConnection();
    } catch (...) {
        // Any other exception is no lost connection.
    }
    return false;
}

// Requires a non-null pointer. GetErrorText meets this by asking isLostConnection first, which
// returns false for null.
bool isDatabaseShutdown(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const qx::db::DbError& err) {
        return err.isDatabaseShutdown();
    } catch (...) {
        // Any other exception is no shutdown.
    }
    return false;
}


// Atomic, so writeBlock can read it without taking stateMutex.
std::atomic<bool> echoToStandardError{false};

// The block as one write to standard error: its lines without the empty ones
// and without the row of stars that opens a record.
void echoBlock(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // A view, so cutting the stars and the indent leaves the logged line itself unchanged.
        // With a line made of kStars and "12:00", the echo prints "quaxel: 12:00".
        std::string_view l = line;
        if (l.starts_with(kStars)) l.remove_prefix(kStars.size());
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (l.empty()) continue;
        text += "quaxel: ";
        text += l;
        text += '\n';
    }
    if (text.empty()) return;
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// Appends the block to both logs in the chosen order, skipping a log whose name is empty. The
// names are copied under the lock and the files written after its release, so slow file access
// does not hold up threads that need stateMutex. The echo needs both the argument and the global
// switch.
void writeBlock(const std::vector<std::string>& lines, bool workstationFirst, bool echo = true) {
    std::string first, second;
    {
        std::lock_guard lock(stateMutex);
        first = workstationFirst ? workstationLog : programLog;
        second = workstationFirst ? programLog : workstationLog;
    }
    if (echo && echoToStandardError) echoBlock(lines);
    if (!first.empty()) AppendBlockToLog(first, lines);
    if (!second.empty()) AppendBlockToLog(second, lines);
}

} // namespace

// Both names change under one lock, so writeBlock cannot pick up one old and one new name.
void SetErrorLogNames(std::string programLogName, std::string workstationLogName) {
    std::lock_guard lock(stateMutex);
    programLog = std::move(programLogName);
    workstationLog = std::move(workstationLogName);
}

std::string ProgramErrorLogName() {
    std::lock_guard lock(stateMutex);
    return programLog;
}

std::string WorkstationErrorLogName() {
    std::lock_guard lock(stateMutex);
    return workstationLog;
}

// ERROR_DIR in PROTOKOLS wins; if it is blank after trimming, ERRORS in COMMON is read, with the
// Errors folder under homeFolder as the default. An empty result is passed back without a
// separator, because InitErrorLogs takes an empty folder to mean no workstation log.
std::string ErrorFolderFromSettings(const qx::os::IniFile& settings, std::string_view homeFolder) {
    std::string folder = Trim(settings.ReadString("PROTOKOLS", "ERROR_DIR", ""));
    if (folder.empty())
        folder = Trim(settings.ReadString("COMMON", "ERRORS", qx::os::joinPath(homeFolder, "Errors")));
    return folder.empty() ? std::string() : qx::os::withTrailingSeparator(qx::os::toNativePath(folder));
}

// An empty folder argument leaves the matching log name empty, which turns that log off.
void InitErrorLogs(std::string_view homeFolder, std::string_view errorFolder, std::string_view workstationName) {
    std::string program = homeFolder.empty() ? std::string() : qx::os::joinPath(homeFolder, "Err.Prt");
    std::string workstation;
    if (!errorFolder.empty())
        workstation = qx::os::joinPath(errorFolder, "Err_" + SafeWorkstationFileName(workstationName) + ".prt");
    SetErrorLogNames(std::move(program), std::move(workstation));
    // The writer captures no names: writeBlock looks them up on each call, so a later
    // SetErrorLogNames applies to these lines too.
    SetErrorLogWriter([](const std::string& line) { writeBlock({line}, false); });
}

void WriteErrorLogBlock(const std::vector<std::string>& Lines, bool Echo) { writeBlock(Lines, false, Echo); }

void EchoErrorLogToStandardError(bool On) { echoToStandardError = On; }

// Gives the untranslated text: empty for a null pointer, a fixed phrase for an exception not
// derived from std::exception. The text is copied into a string because what() is valid only while
// the exception object lives.
std::string ExceptionMessage(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& err) {
        return err.what();
    } catch (...) {
        return "Неизвестная ошибка";
    }
}

void SetBuiltInDriverProbe(std::function<bool()> probe) {
    std::lock_guard lock(stateMutex);
    builtInDriverProbe = std::move(probe);
}

// Tries the cases in order: lost network, damaged database, the kEngineMessages table, then a
// stored procedure's exception. If none applies, or something throws on the way, the caller gets
// Text back unchanged.
std::string TranslateDbError(std::string_view Text) {
    try {
        const std::string u = qx::os::upperLatin(Text);
        std::string result;
        if (u == "GENERAL SQL ERROR. CONNECTION LOST TO DATABASE" ||
            u.find("UNABLE TO COMPLETE NETWORK REQUEST TO HOST") != std::string::npos) {
            result = kLostConnection;
        } else if (u.find("INTERNAL GDS SOFTWARE CONSISTENCY CHECK (") != std::string::npos) {
            result = "Обнаружено повреждение базы данных. Вызовите специалиста.\rТекст ошибки: \r" + std::string(Text);
        } else if (auto known = std::find_if(std::begin(kEngineMessages), std::end(kEngineMessages),
                                             [&](const EngineMessage& m) {
                                                 return std::all_of(m.phrases.begin(), m.phrases.end(), [&](const char* p) {
                                                     return u.find(p) != std::string::npos;
                                                 });
                                             });
                   known != std::end(kEngineMessages)) {
            result = known->replacement;
        } else {
            // The probe is copied and then called with the lock released, so it may itself use
            // functions here that take stateMutex. An unset probe skips this case.
            std::function<bool()> probe;
            {
                std::lock_guard lock(stateMutex);
                probe = builtInDriverProbe;
            }
            if (probe && probe() && u.find("EXCEPTION") != std::string::npos) {
                // A stored procedure's exception: its own text is the third
                // line of the message. The engine breaks lines with LF, older
                // drivers with CR; a run of breaks counts as one.
                std::vector<std::string> parts;
                std::string part;
                // Splits the upper-cased text, so the result is upper-cased too. "EXCEPTION
                // 1\r\nE_STOCK\nNot enough" gives "EXCEPTION 1", "E_STOCK" and "NOT ENOUGH", and
                // the third is returned. With fewer than three parts the whole upper-cased text is
                // used.
                for (char c : u) {
                    if (c == '\r' || c == '\n') {
                        if (!part.empty()) parts.push_back(std::move(part));
                        // A moved-from string has an unspecified value; clearing it makes the next
                        // part start empty.
                        part.clear();
                    } else {
                        part += c;
                    }
                }
                if (!part.empty()) parts.push_back(std::move(part));
                result = parts.size() >= 3 ? parts[2] : u;
            }
        }
        return result.empty() ? std::string(Text) : result;
    } catch (...) {
        return std::string(Text);
    }
}

// Text that was not replaced whole comes back in angle brackets: "Key violation." becomes
// "<Нарушение условия уникальности.>". ReportError relies on that first character to tell the two
// kinds apart, so the brackets are more than decoration.
std::string GetErrorText(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::string text = ExceptionMessage(e);
        for (const auto& t : kTranslations)
            if (text.find(t.source) != std::string::npos) text = ReplaceSubStr(t.source, text, t.replacement);
        // The engine tells a lost connection by its error codes whatever the
        // wording of the message.
        // A database its administrator shut down (an enterprise moved to a
        // server leaves its old file so) is no network failure.
        if (isLostConnection(e)) return isDatabaseShutdown(e) ? kDatabaseShutdown : kLostConnection;
        // Returned before the brackets are added; otherwise an empty message would turn into "<>"
        // and no longer count as empty.
        if (text.empty()) return text;
        return TranslateDbError("<" + text + ">");
    } catch (...) {
        return {};
    }
}

// Works inside a catch block; elsewhere there is no current exception and the result is empty.
std::string GetErrorText() { return GetErrorText(std::current_exception()); }

// Must run while the exception is being handled, since it takes the error from
// std::current_exception. The record is written even when Show is false; Show controls just the
// dialog.
void ReportError(std::string_view ClassName, std::string_view MethodName, std::string_view Text, bool Show) {
    const std::string errorText = GetErrorText();
    const std::string now = NowToStr();
    std::vector<std::string> block{kStars + now, "", std::string(ClassName),
                                   "\t" + std::string(MethodName) + " : " + std::string(Text), "\t" + errorText};
    // A message replaced whole by its Russian text keeps the engine's own
    // words in the log, for whoever has to find the cause.
    const std::string raw = ExceptionMessage(std::current_exception());
    // For "deadlock" the user text is a Russian sentence without brackets, so the raw word is
    // added as an extra line. Text starting with '<' still carries the message, and the
    // damaged-database text quotes it, so a second copy is normally not needed.
    if (!errorText.empty() && errorText.front() != '<' && !raw.empty() && errorText.find(raw) == std::string::npos)
        block.push_back("\t" + BoxTextWithLineFeeds(raw));
    writeBlock(block, false);
    if (!Show) return;
    if (ClassName == "TcsQuery") {
        ShowError(errorText);
        return;
    }
    std::string box = "Ошибка !!!\rClassName = " + std::string(ClassName) + "\r";
    if (!MethodName.empty()) box += "MethodName = " + std::string(MethodName) + "\r";
    // AppExceptionHandler passes the translated error as Text as well; this test keeps it from
    // appearing twice in the box.
    if (Text != errorText) box += std::string(Text) + "\r";
    box += now + " " + "Сообщение об ошибке: " + "\r" + errorText;
    ShowError(box);
}

// Differs from ReportError in logging and showing the untranslated message, writing the
// workstation log first and using ShowInfo for the dialog. It too depends on being called inside a
// catch block.
void LogErrorToFile(std::string_view ClassName, std::string_view MethodName, std::string_view Text, bool Show) {
    const std::string raw = ExceptionMessage(std::current_exception());
    const std::string now = NowToStr();
    writeBlock({"", std::string(ClassName), "\t" + std::string(MethodName) + " : " + std::string(Text),
                "\t\t" + now + ": " + raw},
               true);
    if (!Show) return;
    std::string box = "Ошибка !!!\rClassName = " + std::string(ClassName) + "\r";
    if (!MethodName.empty()) box += "MethodName = " + std::string(MethodName) + "\r";
    if ("<" + std::string(Text) + ">" != raw) box += std::string(Text) + "\r";
    box += now + " " + "Сообщение об ошибке: " + raw;
    ShowInfo(box);
}

// Meant for a catch block that does not pass its exception on. Since the function is noexcept, an
// exception leaving it would end the program, so everything, including building the strings, stays
// inside the try.
void LogSwallowedError(std::string_view Where) noexcept {
    try {
        WriteErrorLogBlock({kStars + NowToStr() + " " + std::string(Where) + ": " +
                            ExceptionMessage(std::current_exception())});
    } catch (...) {
        // The log itself cannot be written: there is nowhere else to tell.
    }
}

// The record is written before the dialog opens, so the log entry does not depend on the dialog.
void LogAndShowInfo(std::string_view Text) {
    WriteErrorLogBlock({kStars + NowToStr() + " " + std::string(Text)});
    ShowInfo(Text);
}

void LogAndShowError(std::string_view Text) {
    WriteErrorLogBlock({kStars + NowToStr() + " " + std::string(Text)});
    ShowError(Text);
}

// An EQxBsError is shown with its own message and not logged here; anything else goes through
// ReportError with a dialog. The outer try is needed because a catch clause does not cover
// exceptions thrown by its sibling handlers.
void AppExceptionHandler(std::string_view SenderClassName, const std::exception_ptr& E) {
    if (!E) return;
    try {
        // Rethrown so that ReportError finds it as the exception being handled.
        try {
            std::rethrow_exception(E);
        } catch (const EQxBsError& err) {
            ShowError(err.what());
        } catch (...) {
            ReportError(SenderClassName, "", GetErrorText(), true);
        }
    } catch (...) {
        // Reporting an error must never raise another one.
    }
}

// Opens no dialog, as ReportError is called with Show false, so an import is not stopped by
// message boxes. EQxBsError gets no special treatment and is logged like the rest.
void ImportExceptionHandler(std::string_view SenderClassName, const std::exception_ptr& E) {
    if (!E) return;
    try {
        try {
            std::rethrow_exception(E);
        } catch (...) {
            // Taken once, so the log record and the import list carry the same wording.
            const std::string text = GetErrorText();
            ReportError(SenderClassName, "", text, false);
            if (ImportErrorList) {
                try {
                    ImportErrorList->push_back("Возникла ошибка: " + text);
                } catch (...) {
                    // The error is in the logs already; only the import's own list misses it.
                }
            }
        }
    } catch (...) {
        // The handler of last resort never raises: the error stays unreported.
    }
}
