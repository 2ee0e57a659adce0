#pragma once

// What a report's batch commands may do beyond import and mail: start a
// program that the administrator listed, and only from the template's own
// text.
//
// A report run as "Выполнить команды, после построения отчета" carries its
// commands in text lines marked "<BATCH>". Those lines are the template
// author's; the values a report prints (goods names, notes) are not, so a
// mark that a value brings along is taken out before the commands are read
// and the line stays ordinary text. A command that names a program runs it
// only when the program's full path is among the settings' ОТЧЕТЫ /
// BatchPrograms (one path a line, none by default); the program gets the
// rest of the line split into words (double quotes group), with no shell.
//
//   KeepTemplateBatchMarks(report);           // after preparing, before the text export
//   if (auto p = ListedBatchProgram("/usr/local/bin/load", BatchPrograms()))
//       RunBatchProgram(*p, "/tmp/0312.TXT -q");

#include <optional>
#include <string>
#include <vector>

namespace qx::report {
class TfrReport;
}

// The listed programs, one a line, blank lines left out; empty without the
// business object's settings. Creates the empty setting when it is missing.
std::vector<std::string> BatchPrograms();

// The listed program a command names: the command as a path of this system
// ("\" separators allowed) equal to a listed path, exactly or, since the
// commands of old templates arrive upper-cased, with case ignored; the path
// as listed. Nothing for a name that is no absolute path or is not listed.
std::optional<std::string> ListedBatchProgram(const std::string& Command, const std::vector<std::string>& Listed);

// Starts the program with Argument split into words and waits for it while
// the program's windows stay alive; its exit code, -1 when it could not start.
int RunBatchProgram(const std::string& Program, const std::string& Argument);

// In the prepared pages of a report, takes "<BATCH>" and "</BATCH>" out of
// every printed line whose mark did not come from the template's own text of
// that object (the parts outside "[...]").
void KeepTemplateBatchMarks(qx::report::TfrReport& Report);
