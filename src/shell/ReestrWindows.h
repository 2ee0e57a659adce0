#pragma once

// Register windows: the document registers of an object of accounting
// ("Doc_", "Doc1_", "Doc2_" items), the goods registers of a kind of
// movement ("Tovar_" items) and the additional document registers. The
// openers find an open register by its window name or build the set-up of a
// new one; the window itself is the documents subsystem's, which registers
// the factory that builds it from the set-up.

#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/ReestrSetup.h"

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

// TReestrSetup and the window factory: trade/core/ReestrSetup.h.

// The three openers. Name carries the rights code after its first "_".
// ReestrItems is the main window's register index (rights code =
// Type_oper.Id;register number). They return the set-up they built (for a
// register that was already open: an empty Name).
TReestrSetup OnReestrClick(const TRights& ReestrItems, std::string_view Name, std::string_view Caption);
TReestrSetup onTovar_Click(std::string_view Name, std::string_view Caption);
TReestrSetup OnDopReestrClick(std::string_view Name, std::string_view Caption, std::string_view MainCaption);
