#include "core/script/Reflection.h"

#include "core/script/LateBound.h"

namespace qx::script {

namespace {
std::vector<std::shared_ptr<Reflector>>& reflectors() {
    static std::vector<std::shared_ptr<Reflector>> list;
    return list;
}

// A late-bound object answers every name itself, before any reflector.
LateBoundObject* lateBound(const Variant& object) { return dynamic_cast<LateBoundObject*>(object.liveObject()); }
} // namespace

void addReflector(std::shared_ptr<Reflector> reflector) {
    for (auto& r : reflectors())
        if (r == reflector) return;
    reflectors().push_back(std::move(reflector));
}

namespace rt {

bool reflectGet(Exec&, const Variant& object, const std::string& name, Variant& out) {
    if (LateBoundObject* o = lateBound(object)) {
        out = o->lateGet(name);
        return true;
    }
    for (auto& r : reflectors())
        if (r->get(object, name, out)) return true;
    return false;
}

bool reflectSet(Exec&, const Variant& object, const std::string& name, const Variant& value) {
    if (LateBoundObject* o = lateBound(object)) {
        o->lateSet(name, value);
        return true;
    }
    for (auto& r : reflectors())
        if (r->set(object, name, value)) return true;
    return false;
}

bool reflectCall(Exec&, const Variant& object, const std::string& name, std::vector<Variant>& args, Variant& out) {
    if (LateBoundObject* o = lateBound(object)) {
        out = o->lateCall(name, args);
        return true;
    }
    for (auto& r : reflectors())
        if (r->call(object, name, args, out)) return true;
    return false;
}

bool reflectDefaultGet(Exec&, const Variant& object, const std::vector<Variant>& idx, Variant& out) {
    for (auto& r : reflectors())
        if (r->defaultGet(object, idx, out)) return true;
    return false;
}

bool reflectDefaultSet(Exec&, const Variant& object, const std::vector<Variant>& idx, const Variant& value) {
    for (auto& r : reflectors())
        if (r->defaultSet(object, idx, value)) return true;
    return false;
}

} // namespace rt

} // namespace qx::script
