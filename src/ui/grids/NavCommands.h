#pragma once

// The commands of the two dataset navigators (the panel TcsDbNavigator and
// the tool bar TDBNavigator1): one table of what each command's button
// shows (picture, hint, style) and the rule that says which commands the
// state of the dataset allows. Each navigator keeps its own button numbers
// (forms and scripts use them) and maps them onto these commands.

#include "platform/ui/Containers.h"

enum class TNavCommand {
    First, Prior, Next, Last, Separator, Insert, Copy, Delete, Edit, Post, Cancel, Refresh, Filter, FilterOff,
    Print, Preview, FullWindow, GridMode, Exit, Fetch, Excel
};

// What decides whether a command is allowed.
enum class TNavCommandGroup {
    Move,    // the cursor's place
    Change,  // a dataset that may be changed, not in an edit
    Save,    // a dataset that may be changed, in an edit
    Browse,  // not in an edit
    Always,
    None,    // separators and place holders
};

struct TNavCommandInfo {
    const char* Image;  // the name of the common picture; null for none
    const char* Hint;   // null for none
    qx::ui::ToolButton::Style Style;
    TNavCommandGroup Group;
    bool Repeats;  // repeats its click while held down
};

const TNavCommandInfo& NavCommand(TNavCommand Command);

// Whether the commands of a group may run with the dataset as it is.
bool NavGroupAllowed(TNavCommandGroup Group, bool CanModify, bool Editing);
inline bool NavCommandAllowed(TNavCommand Command, bool CanModify, bool Editing) {
    return NavGroupAllowed(NavCommand(Command).Group, CanModify, Editing);
}
