#pragma once

// How long one run of a script may take, by the kind of host that runs it.
// A script that loops forever would otherwise freeze the window that waits
// on it until the process is killed. The limits come from the settings at
// start-up (ОСНОВНАЯ_НАСТРОЙКА); 0 is no limit.
//
//   script.setTimeLimit(ScriptTimeLimit(ScriptHostKind::Report));
//   script.execute();
//   if (script.terminated()) fail(ScriptStoppedMessage(ScriptHostKind::Report, script.timedOut()));

#include "core/data/DeadLockMessage.h"

#include <chrono>
#include <functional>
#include <string>

enum class ScriptHostKind {
    Report,   // the scripts of report objects
    Stored,   // stored scripts, with the events of the forms they make
    Formula,  // formulas of prices and reports
};

std::chrono::milliseconds ScriptTimeLimit(ScriptHostKind Kind);
// Seconds; 0 or less is no limit. Set at start-up, and by tests.
void SetScriptTimeLimit(ScriptHostKind Kind, int Seconds);
// The message of a run the limit (TimedOut) or a person stopped.
std::string ScriptStoppedMessage(ScriptHostKind Kind, bool TimedOut);
// Reads the three limits through the settings store's integer reader.
void ReadScriptTimeLimits(const SettingIntegerReader& ReadInteger);

// Whether the person asked to stop the script the program waits on: on
// screen, Esc pressed in the waiting window (the windows repaint meanwhile
// and take no other input) or the stop button of a progress window. Looks
// at most every 100 ms; false until the forms install their poll.
bool ScriptStopRequested();
// The forms' answer to that question, installed at start-up; returns the
// previous one.
using ScriptStopPoll = std::function<bool()>;
ScriptStopPoll SetScriptStopPoll(ScriptStopPoll Poll);

// Lets the person stop a run of the script with Esc: the host calls it
// before the run; the run then ends as by stop() (terminated(), not
// timedOut(), and ScriptStoppedMessage says the person stopped it).
template <class ScriptType>
void LetPersonStopScript(ScriptType& Script) {
    Script.onPoll = [](ScriptType& Running) {
        if (ScriptStopRequested()) Running.stop();
    };
}
