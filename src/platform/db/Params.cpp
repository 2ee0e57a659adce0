/*
 * Keeps a statement's parameters in a plain list, searched from the front by name without regard
 * to case. set(), get() and resetNames() all look names up through find(), and sqlParamNames()
 * yields a list of names that resetNames() can take.
 */
#include "platform/db/Params.h"

#include "platform/db/SqlText.h"

#include <algorithm>

namespace qx::db {

void Params::set(std::string_view name, Value value) {
    if (Param* p = find(name)) {
        p->set(std::move(value));
        return;
    }
    items_.push_back({std::string(name), storedValue(std::move(value)), true});
}

Param* Params::find(std::string_view name) {
    for (auto& p : items_)
        if (sameName(p.name, name)) return &p;
    return nullptr;
}

const Param* Params::find(std::string_view name) const {
    for (auto& p : items_)
        if (sameName(p.name, name)) return &p;
    return nullptr;
}

Value Params::get(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->value : Value::null();
}

void Params::resetNames(const std::vector<std::string>& names) {
    std::vector<Param> next;
    // find() still searches the old list here, as items_ is replaced only after the loop. A kept
    // parameter takes the new spelling but keeps its value and its assigned flag.
    for (auto& n : names) {
        if (const Param* p = find(n)) {
            Param q = *p;
            q.name = n;
            next.push_back(std::move(q));
        } else {
            next.push_back({n, Value::null(), false});
        }
    }
    items_ = std::move(next);
}

std::vector<std::string> sqlParamNames(std::string_view sql) {
    std::vector<std::string> out;
    for (auto& n : parseNamedParams(sql).names)
        if (std::none_of(out.begin(), out.end(), [&](const std::string& x) { return sameName(x, n); }))
            out.push_back(n);
    return out;
}

} // namespace qx::db
