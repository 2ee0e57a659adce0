#pragma once

#include "platform/db/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::db {

// One named parameter of a statement (":Name" in the SQL text). Names compare
// without case. `assigned` tells a deliberate null apart from a value never set.
struct Param {
    std::string name;
    Value value = Value::null();
    bool assigned = false;

    void set(Value v) { value = storedValue(std::move(v)); assigned = true; }
    void clear() { value = Value::null(); assigned = true; }
};

class Params {
public:
    // Sets a parameter, adding it when missing.
    void set(std::string_view name, Value value);
    Param* find(std::string_view name);
    const Param* find(std::string_view name) const;
    // The value, or null when missing.
    Value get(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }

    // Makes the list exactly the names given, keeping values of names kept.
    void resetNames(const std::vector<std::string>& names);

    std::vector<Param>& items() { return items_; }
    const std::vector<Param>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    void clear() { items_.clear(); }

private:
    std::vector<Param> items_;
};

// The parameter names of a statement in order of first use: ":Name" outside
// string literals, quoted identifiers and comments ("::" is not a parameter).
std::vector<std::string> sqlParamNames(std::string_view sql);

} // namespace qx::db
