#pragma once

// Register windows: the document registers of an object of accounting
// ("Doc_", "Doc1_", "Doc2_" items), the goods registers of a kind of
// movement ("Tovar_" items) and the additional document registers. The
// openers find an open register by its window name or build the set-up of a
// new one; the window itself is the documents subsystem's, which registers
// the factory that builds it from the set-up.

#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {
class Form;
}
class TRights;

// A text made safe for window names: upper-cased (both alphabets), every
// Russian capital replaced by "_", its code-page 1251 byte in decimal and
// "_"; other characters stay. "ОПТ1" gives "_206__207__210_1".
std::string ReestrWindowCode(std::string_view Text);

// A filter text with "[" and "]" has its bracketed names replaced by the
// values of the report variables of those names ("FR." before a name is
// dropped); any other text is returned unchanged.
std::string EvalReestrFilterText(std::string_view Text);

// The open form whose name equals Name, letters a-z compared without case;
// the last one in the screen's order; nullptr when none.
qx::ui::Form* FindFormByName(std::string_view Name);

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

// The three openers. Name carries the rights code after its first "_".
// ReestrItems is the main window's register index (rights code =
// Type_oper.Id;register number). They return the set-up they built (for a
// register that was already open: an empty Name).
TReestrSetup OnReestrClick(const TRights& ReestrItems, std::string_view Name, std::string_view Caption);
TReestrSetup onTovar_Click(std::string_view Name, std::string_view Caption);
TReestrSetup OnDopReestrClick(std::string_view Name, std::string_view Caption, std::string_view MainCaption);
