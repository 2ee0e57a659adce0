#pragma once

// The words of the unattended command being run (the command line's command,
// or one line of a task file), upper-cased; empty in interactive mode. Report
// functions read them (GETAPPLICATIONPARAM), so that a report run by a
// command sees the words that command was given.
//
//   TRunningCommand running({"REPORT", "12"});   // while the command runs
//   RunningCommandWords()[1] == "12"

#include <string>
#include <vector>

const std::vector<std::string>& RunningCommandWords();

// Holds the words while it lives and gives back the ones before it (a task
// file's command inside the EXECUTE command).
class TRunningCommand {
public:
    explicit TRunningCommand(const std::vector<std::string>& Words);
    ~TRunningCommand();
    TRunningCommand(const TRunningCommand&) = delete;
    TRunningCommand& operator=(const TRunningCommand&) = delete;

private:
    std::vector<std::string> outer_;
};
