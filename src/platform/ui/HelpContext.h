#pragma once

// Help in the form model: every form may carry a help context, the number F1
// asks help for (as a rule the section the window was opened from). F1 that
// no control used goes to the application's help event, which the program
// installs (the help store shows the topic of that number).

#include <cstdint>
#include <functional>

namespace qx::ui {

class Form;

int helpContext(const Form& form);
void setHelpContext(Form& form, int context);

// The help event: command 1 asks for a context, data is its number;
// callHelp left True would ask for a system help, which the program has none of.
using HelpEvent = std::function<bool(int command, int64_t data, bool& callHelp)>;
// Installs the event; returns the one installed before.
HelpEvent setHelpEvent(HelpEvent event);
// Raises the event for a context; False when none is installed.
bool callHelpContext(int context);

} // namespace qx::ui
