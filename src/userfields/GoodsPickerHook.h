#pragma once

// The goods picker of user-field cards: a code panel over the goods that
// lists prices, stock and bar codes. The goods module installs it; without
// it a goods field is a plain code panel over table Label and its goods
// properties are unknown to card scripts.

#include "platform/value/Variant.h"

#include <functional>
#include <string>

namespace qx::ui {
class Component;
class Control;
}
class TcsPanelCode;

struct TUserFieldGoodsHooks {
    // Makes the picker named Name in Container (set up for the goods).
    std::function<TcsPanelCode*(qx::ui::Component& Container, const std::string& Name)> Create;
    // Card scripts on the picker: Property is upper case without the leading
    // point ("SHOWKOLTEK", "SHOWCENA", "IDSHOP", "IDSECTION", "FIELDCENA",
    // "LABELCATEGORIES"); false when the control is no goods picker or has
    // no such property.
    std::function<bool(qx::ui::Control& Picker, const std::string& Property, const ::Variant& Value)> SetProperty;
    std::function<bool(qx::ui::Control& Picker, const std::string& Property, ::Variant& Value)> GetProperty;
    // Price, bar code and stock of the chosen item as the picker shows them
    // (its list row when that holds the item, else read for its shop and
    // section); false when the control is no goods picker.
    std::function<bool(qx::ui::Control& Picker, int IdLabel, double& Cena, double& Koltek, std::string& BarCode)>
        Values;
    // The attribute picker of a field over attribute dictionary IdTypeSpr
    // (its new attributes take that dictionary); without it a plain code
    // panel over table SprAttr.
    std::function<TcsPanelCode*(qx::ui::Component& Container, const std::string& Name, int IdTypeSpr)> CreateAttribute;
    // The picker of an analytic reference of kind IdTypeSpr (closed records
    // not offered); without it a plain code panel over CommonSpr.
    std::function<TcsPanelCode*(qx::ui::Component& Container, const std::string& Name, int IdTypeSpr)> CreateAnalytic;
    // The extra filter of an analytic picker (kept beside its kind's own
    // filter); false when the control is no analytic picker.
    std::function<bool(TcsPanelCode& Picker, const std::string& Filter)> SetExtraFilter;
    // A dependent attribute picker: its parent attribute is the value of
    // Column in the record chosen in Parent; or, Parent null, the fixed
    // parent Category (the goods category of a goods card's field).
    std::function<void(TcsPanelCode& Attribute, TcsPanelCode* Parent, const std::string& Column, int Category)>
        LinkAttribute;
};
inline TUserFieldGoodsHooks& UserFieldGoodsHooks() {
    static TUserFieldGoodsHooks hooks;
    return hooks;
}
