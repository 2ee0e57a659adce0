#pragma once

// Command-line mode: one command given on the program's command line, or a
// task file of commands, run unattended after the start-up. Every box is
// answered by its default and logged; the run succeeds only when every
// command did.

#include "core/data/CalcSum0Period.h"
#include "core/data/DateTime.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TUser;

// One line of a task file.
struct TTaskLine {
    enum Kind { Skip, Variable, Command } kind = Skip;
    std::string Name;   // report variable's name (Variable)
    std::string Value;  // its value
    std::vector<std::string> Args;  // the command's words (Command), case kept
};

// Empty and "//" lines and REM lines are skipped; "FR.name=value" (no
// leading blanks) sets a report variable, one blank around each "=" going;
// any other line is split into words, double quotes (anywhere) and single
// quotes (at a word's start) keeping blanks inside; the quotes stay in the word.
TTaskLine ParseTaskFileLine(std::string_view Line);

// Reads a task file whole. Its commands run with the rights of the account
// the run logged in as, so the file is refused (false, the reason in Error)
// when it is a link, belongs to a user other than the running one or root,
// may be changed by its group or others, or is larger than kMaxTaskFileBytes,
// and when a folder on its way (resolved, from the root down, and the one
// holding each link of the path as given) belongs to another user or may be
// changed by its group or others without the sticky bit; the reason names
// the folder.
inline constexpr std::size_t kMaxTaskFileBytes = std::size_t{4} << 20;
bool ReadTaskFile(const std::string& FileName, std::string& Text, std::string& Error);

// The help text of the commands and processes the modules declare, line by
// line; the check of the parallel card index is listed only WithBatchStock.
std::vector<std::string> CommandLineHelp(bool WithBatchStock = false);
// True when the enterprise keeps stock by batch (the parallel card index).
bool BatchStockInUse();

// A command of a module by its name (case ignored); null when none declares it.
namespace qx::modules {
struct Command;
}
const qx::modules::Command* FindCommand(std::string_view Name);

// The section code whose right a command needs (0: a report command, which
// needs the report's own right).
int CommandRightCode(std::string_view Command);

// Runs one command (Args[0] the command) as the logged-in user; appends to
// Protocol what it did and, on failure, why. True on success.
// HelpOnUnknown: an unknown command (and HELP) put the help text into the
// protocol; a task file's lines give only the failure line.
bool ExecuteFromCommandLine(std::vector<std::string> Args, std::vector<std::string>& Protocol, TUser& User,
                            bool HelpOnUnknown = true);

// Runs the program's command words: a single command, or "EXECUTE" and a
// task file. True when every command succeeded; the protocol names each
// command and whether it failed.
bool ExecuteParamCommands(const std::vector<std::string>& ProgramArgs, std::vector<std::string>& Protocol,
                          TUser& User);
