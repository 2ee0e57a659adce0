#pragma once

// Frames that fill a whole card page for a kind of user field and keep
// their values apart from the record (rows of their own tables, one set per
// record). The subsystem that owns such a frame registers a maker for its
// field type; the card builder asks for it when it draws the field, and the
// card reads, clears and writes the frame through this interface.

#include "platform/ui/Variant.h"

#include <functional>
#include <string>
#include <string_view>

namespace qx::ui {
class Component;
class Control;
} // namespace qx::ui
struct TUserFieldDefinition;

class TcsUserFieldFrame {
public:
    virtual ~TcsUserFieldFrame() = default;
    // The record whose values the frame shows and writes.
    virtual void SetRecordId(int Id) = 0;
    virtual void ClearValues() = 0;
    virtual void LoadValues() = 0;
    // The card holds a copy of the record SourceId.
    virtual void CopyValuesFrom(int SourceId) = 0;
    // Writes what changed for the record; database errors propagate.
    virtual void SaveValues() = 0;
    virtual void SetEditable(bool Editable) = 0;
    // A property of card scripts (upper-case name without the point); false
    // when the frame has no such property.
    virtual bool SetScriptProperty(std::string_view Name, const qx::ui::Variant& Value) {
        (void)Name;
        (void)Value;
        return false;
    }
    virtual bool GetScriptProperty(std::string_view Name, qx::ui::Variant& Value) const {
        (void)Name;
        (void)Value;
        return false;
    }
};

// Makes the frame of a field (owned by Owner; the result must also be a
// TcsUserFieldFrame), for the host table the card writes (DataTableName).
using TUserFieldFrameMaker = std::function<qx::ui::Control*(qx::ui::Component* Owner, const std::string& ControlName,
                                                            const TUserFieldDefinition& Definition,
                                                            const std::string& DataTableName)>;

void RegisterUserFieldFrame(int FieldType, TUserFieldFrameMaker Maker);
// The maker of a field type; empty when no subsystem registered one.
const TUserFieldFrameMaker* UserFieldFrameMaker(int FieldType);
