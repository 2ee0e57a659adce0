#pragma once

// Objects whose members nobody registers: every property read, property
// write and method call reaches the object by name while the script runs,
// as with a vendor driver's automation object. What a name means, and the
// error for a name the object does not know, are the object's own.
//
//   class Driver : public LateBoundObject { ... };
//   return Variant::object(std::make_shared<Driver>(...));
//   // script: D.PrintHeader;  D.Password := '30';  D.Beep(2);

#include <string>
#include <vector>

#include "core/script/ScriptObjects.h"

namespace qx::script {

class LateBoundObject : public ScriptObject {
public:
    // A name used without arguments: a property, or a method called without
    // any. `name` in capitals.
    virtual Variant lateGet(const std::string& name) = 0;
    virtual void lateSet(const std::string& name, const Variant& value) = 0;
    // Arguments the method writes back are written into `args`.
    virtual Variant lateCall(const std::string& name, std::vector<Variant>& args) = 0;
};

} // namespace qx::script
