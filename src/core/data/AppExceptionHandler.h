#pragma once

// What happens to an error: the text the user sees (`GetErrorText`, with the
// translation of the common database messages), the two error logs every
// recorded error is appended to, and the handler of errors nobody caught.
//
// Error logs: "Err.Prt" in the home folder, always; "Err_" + workstation +
// ".prt" in the error folder, when there is one. Each record is one block of
// lines, written whole (see AppendBlockToLog), so records written at the same
// time by two threads or two workstations never interleave.
//
// `GetErrorText`, `ReportError` and `LogErrorToFile` read the exception being
// handled: call them inside the catch block (or in a function called from it).
// Outside one they see no exception and give empty texts.

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx::os {
class IniFile;
}

// The program's own errors meant for the user: shown with their message
// alone and never logged.
class EQxBsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Error logs

// The full names of the two logs ("" switches a log off). Set once at start.
void SetErrorLogNames(std::string programLog, std::string workstationLog);
std::string ProgramErrorLogName();
std::string WorkstationErrorLogName();

// The error folder as the machine settings file gives it: [PROTOKOLS]
// ERROR_DIR, else [COMMON] ERRORS, else home + "Errors/"; with a trailing
// separator, or "" when the settings leave it empty.
std::string ErrorFolderFromSettings(const qx::os::IniFile& settings, std::string_view homeFolder);

// Sets both log names from the home folder, the error folder and the
// workstation's name: home + "Err.Prt"; folder + "Err_" + name + ".prt" with
// the name reduced to characters safe in a file name ("" without a folder).
// Also makes these logs the destination of WriteErrorLog (AppHooks.h).
void InitErrorLogs(std::string_view homeFolder, std::string_view errorFolder, std::string_view workstationName);

// Appends a block of lines to "Err.Prt", then to the workstation log, each
// receiving the block whole; a log whose name is empty is skipped. Never
// raises. With the echo on the block also goes to standard error, unless
// Echo is false (a text the caller writes there itself).
void WriteErrorLogBlock(const std::vector<std::string>& Lines, bool Echo = true);

// Whether every block of the error logs is also written to standard error,
// whole, so that a program run by a service manager or a scheduler keeps what
// went wrong in its journal or mail, also before the logs have their names.
// Off unless the program turns it on.
void EchoErrorLogToStandardError(bool On);

// ---------------------------------------------------------------------------
// Error texts

// The message of an exception ("" for none; a fixed text for an exception
// that is not a std::exception).
std::string ExceptionMessage(const std::exception_ptr& e);

// The user's text of an error message: rules for a lost connection, a
// damaged database and, on the built-in driver, a stored procedure's own
// exception text. Never raises.
std::string TranslateDbError(std::string_view Text);

// The text of the exception being handled, translated and put in "<" ">"
// (unless TranslateDbError replaced it); "" when none is being handled.
std::string GetErrorText();
// The same for a given exception.
std::string GetErrorText(const std::exception_ptr& e);

// Rule 3 of TranslateDbError applies only while the main connection was
// built for the built-in driver; the business object tells it through this
// probe (none installed: the rule is skipped).
void SetBuiltInDriverProbe(std::function<bool()> probe);

// ---------------------------------------------------------------------------
// Reporting

// Writes the error block (time, class, method and text, translated message
// of the exception being handled) to both logs; with Show then shows it in
// the error box.
void ReportError(std::string_view ClassName, std::string_view MethodName, std::string_view Text, bool Show);

// The shorter block of the code panels and the progress window (the raw
// exception message, the workstation log first); with Show, the information
// box.
void LogErrorToFile(std::string_view ClassName, std::string_view MethodName, std::string_view Text, bool Show);

// For a catch that goes on without the failed work: logs "******************"
// + time + " " + Where + ": " + the message of the exception being handled,
// and nothing else. Never raises.
void LogSwallowedError(std::string_view Where) noexcept;

// Logs "******************" + time + " " + Text, then shows Text.
void LogAndShowInfo(std::string_view Text);
void LogAndShowError(std::string_view Text);

// The handler of errors that nobody caught: an EQxBsError is shown and not
// logged; anything else goes to ReportError(SenderClassName, "",
// GetErrorText(), true). Never raises, never ends the program.
void AppExceptionHandler(std::string_view SenderClassName, const std::exception_ptr& E);

// While a text import runs, its errors are logged without a box and added to
// the import's own list ("Возникла ошибка: " + text) when one is set.
extern std::vector<std::string>* ImportErrorList;
void ImportExceptionHandler(std::string_view SenderClassName, const std::exception_ptr& E);
