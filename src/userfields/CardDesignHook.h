#pragma once

// Opening the card of a kind of user fields in the run-time designer (the
// card layout or its filter layout). The reference setup windows call it;
// the user-field module installs it, and without that module it is empty.

#include "platform/value/Variant.h"

#include <functional>
#include <string>
#include <string_view>

using TCardDesignHook = std::function<void(std::string_view KindWord, int IdTypeSpr, bool FilterLayout)>;
TCardDesignHook& CardDesignHook();

// The pick list behind a code panel of a reference field (Kind 1 analytic
// reference, 3 user-defined table, of definition IdTypeSpr): the references
// module installs it; without it the panel keeps its own list.
class TcsPanelCode;
using TUserFieldPickListHook = std::function<void(TcsPanelCode& Panel, int Kind, int IdTypeSpr)>;
inline TUserFieldPickListHook& UserFieldPickListHook() {
    static TUserFieldPickListHook hook;
    return hook;
}

// The panel of the detail rows behind a user field of type 12 over a
// user-defined table (definition IdTypeSpr): made in the card's container,
// read when the card reads its record (MasterKey: the value of the field's
// parent field, the record's id as a rule; Copying: the card copies a
// record), written when the card is saved (raises on failure). The
// references module installs them; without them the field shows nothing.
namespace qx::ui {
class Component;
class Control;
}
struct TUserFieldDefinition;
struct TUserFieldDetailHooks {
    std::function<qx::ui::Control*(qx::ui::Component& Container, const TUserFieldDefinition& Field, int IdTypeSpr)>
        Create;
    std::function<void(qx::ui::Control& Panel, int MasterKey, bool Copying)> Read;
    std::function<void(qx::ui::Control& Panel, int MasterKey)> Write;
    // Card scripts on the panel: Property is upper case without the leading
    // point ("ENABLED", "LOCALTABLENAME", "PI.SHOWCENA"); false when the
    // control is no detail panel or the panel has no such property.
    std::function<bool(qx::ui::Control& Panel, const std::string& Property, const ::Variant& Value)> SetProperty;
    std::function<bool(qx::ui::Control& Panel, const std::string& Property, ::Variant& Value)> GetProperty;
    // A page of the card switched between view and edit: the rows turn
    // read-only or editable; false when the control is no detail panel.
    std::function<bool(qx::ui::Control& Panel, bool Editable)> SetEditable;
};
inline TUserFieldDetailHooks& UserFieldDetailHooks() {
    static TUserFieldDetailHooks hooks;
    return hooks;
}

// The code panel of a reference field over a user-defined table (definition
// IdTypeSpr): the references module makes the table's own panel, which
// reads its table, columns and filter from the definition. Such a panel
// builds its filter afresh from the definition and its extra filter, so a
// filter narrowing it by a parent field goes in as that extra filter
// (SetFilter; false when the panel is none of these). Without the module a
// plain code panel is configured by the card.
struct TUserFieldAnyTablePanelHooks {
    std::function<TcsPanelCode*(qx::ui::Component& Container, const std::string& Name, int IdTypeSpr)> Create;
    std::function<bool(TcsPanelCode& Panel, const std::string& Filter)> SetFilter;
};
inline TUserFieldAnyTablePanelHooks& UserFieldAnyTablePanelHooks() {
    static TUserFieldAnyTablePanelHooks hooks;
    return hooks;
}
