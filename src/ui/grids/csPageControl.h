#pragma once

// `TcsPageControl`: the program's tabbed page control; Ctrl+F3 activates the
// next page whose tab is visible.
//
// `SetItemDisabledFlag`: switches single items of a list control off and on
// (the combo box keeps the flags beside its items; an item without an entry
// is enabled).

#include "platform/ui/Containers.h"
#include "ui/base/csMaskEdit.h"

#include <vector>

class TcsPageControl : public qx::ui::PageControl {
public:
    explicit TcsPageControl(qx::ui::Component* owner = nullptr) : PageControl(owner) {}
    std::string className() const override { return "TcsPageControl"; }

protected:
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
};

// Within the flags the entry takes Flag; beyond them a true Flag for one of
// the items grows the flags (new entries false); otherwise nothing.
inline void SetItemDisabledFlag(TqxCombobox& Control, int Index, bool Flag) { Control.SetItemDisabled(Index, Flag); }
