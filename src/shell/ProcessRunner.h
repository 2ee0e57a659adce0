#pragma once

// The one runner of the modules' processes and the ways in made from their
// declarations: the unattended command (and the task-file line, which runs
// the same words), its help lines, the parameters card of the menu item and
// the script functions. Every way checks the same right, keeps the same
// transaction rule and writes the same action-log line.

#include "core/data/Module.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
class TUser;

// What the way in gives the run besides the values.
struct TProcessHost {
    std::function<void(int Done, int Total)> Progress{};
    std::function<bool()> Cancelled{};
};

// The values of a run from command words (Args[0] the command): the
// positional values in the order of the parameters, "/NAME=value" and
// "NAME=value" by name, "/NAME" for a flag (a switch of another kind takes
// the next word); a word with a further "/" that names no parameter is an
// absolute path, a value. Throws qx::modules::ProcessRefused naming a word it
// cannot place.
qx::modules::ProcessValues ProcessValuesFromWords(const qx::modules::Process& Process,
                                                  const std::vector<std::string>& Args);

// Fills the defaults and checks the values (required, dates, ids, the
// reference's row, the parameter's own check). Throws ProcessRefused.
void CheckProcessValues(const qx::modules::Process& Process, qx::modules::ProcessValues& Values);

// The right of the process and of the values that need one; false with the
// reason in Why.
bool ProcessAllowed(const qx::modules::Process& Process, const qx::modules::ProcessValues& Values, TUser& User,
                    std::string& Why);

// Runs a process: the values checked, the right, the transaction rule, the
// protocol lines appended to Protocol ("ОШИБКА: ..." on failure) and one
// line of the action log. True only when the run did all its work.
bool RunProcess(const qx::modules::Process& Process, qx::modules::ProcessValues Values, TShop& Shop, TUser& User,
                const TProcessHost& Host, std::vector<std::string>& Protocol);

// The action-log text of a run: its caption, its values and the outcome.
std::string ProcessLogLine(const qx::modules::Process& Process, const qx::modules::ProcessValues& Values,
                           bool Ok, const std::string& Error);

// The lines of the process in the command help.
std::vector<std::string> ProcessHelp(const qx::modules::Process& Process);

// The command words of a process run unattended as the logged-in user of
// the business object; true on success.
bool RunProcessFromWords(const qx::modules::Process& Process, const std::vector<std::string>& Args,
                         std::vector<std::string>& Protocol, TUser& User);

// The parameters card of a process (its menu item): the controls made from
// the parameters, "Выполнить" with a progress bar, and "Отмена", which
// stops a run in progress. Shown modally.
void ShowProcessCard(const qx::modules::Process& Process, TShop& Shop);

// Registers the openers of the processes' cards with the dispatcher and
// puts a script function of every process into the script engine.
void RegisterProcessOpeners();
void InstallProcessScriptFunctions();
