#pragma once

// Members of the program's objects that scripts reach by name without a
// registered handler: the published properties and methods of the form
// model's components, datasets, fields and parameters. A reflector answers
// for the objects it knows and leaves the rest to the next one.

#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"

namespace qx::script {

class Reflector {
public:
    virtual ~Reflector() = default;
    // `name` in capitals. True when the reflector served the access.
    virtual bool get(const Variant& object, const std::string& name, Variant& out) = 0;
    virtual bool set(const Variant& object, const std::string& name, const Variant& value) = 0;
    virtual bool call(const Variant& object, const std::string& name, std::vector<Variant>& args, Variant& out) = 0;
    // obj[i] on an object without a registered default property.
    virtual bool defaultGet(const Variant&, const std::vector<Variant>&, Variant&) { return false; }
    virtual bool defaultSet(const Variant&, const std::vector<Variant>&, const Variant&) { return false; }
};

// Process-wide; the first reflector that serves an access wins.
void addReflector(std::shared_ptr<Reflector> reflector);

namespace rt {
struct Exec;
bool reflectGet(Exec& x, const Variant& object, const std::string& name, Variant& out);
bool reflectSet(Exec& x, const Variant& object, const std::string& name, const Variant& value);
bool reflectCall(Exec& x, const Variant& object, const std::string& name, std::vector<Variant>& args, Variant& out);
bool reflectDefaultGet(Exec& x, const Variant& object, const std::vector<Variant>& idx, Variant& out);
bool reflectDefaultSet(Exec& x, const Variant& object, const std::vector<Variant>& idx, const Variant& value);
} // namespace rt

} // namespace qx::script
