#pragma once

// What the openers of the main window hand a new document register window,
// and the factory through which the documents subsystem builds the window
// from it. The openers live in the shell, the window in the documents; both
// meet here, below them.

#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <string>
#include <vector>

// What a new register window is given before it builds itself.
struct TReestrSetup {
    std::string Name;       // the window name, also the layout key
    std::string LayoutKey;  // Name, or Name + "_" + the kind of movement's id
    std::string Caption;
    std::string Sign;       // " " main register, "+" incoming, "-" outgoing, "" neither
    Opers Oper;
    Shops Shop;
    Moves Move;
    int MoveId = 0;
    std::vector<std::string> SumFields;
    bool AskFilter = false;
    int IdReestr = 0;  // the additional register's rights code
    bool RestrictChanges = false;
    std::string ExtraFilter;
    std::string DefaultValues;
    bool OnlyThesePrintForms = false;
    std::string PrintForms;
};

// Builds and shows a register window from its set-up; false when the
// register could not be built (the window is then freed unseen). Installed
// by the documents subsystem; returns the previous factory.
using ReestrWindowFactory = std::function<bool(const TReestrSetup&)>;
ReestrWindowFactory SetReestrWindowFactory(ReestrWindowFactory Factory);
// The factory installed (empty when none).
const ReestrWindowFactory& CurrentReestrWindowFactory();
