#include "core/script/Reflection.h"

namespace qx::script {

namespace {
std::vector<std::shared_ptr<Reflector>>& reflectors() {
    static std::vector<std::shared_ptr<Reflector>> list;
    return list;
}
} // namespace

void addReflector(std::shared_ptr<Reflector> reflector) {
    for (auto& r : reflectors())
        if (r == reflector) return;
    reflectors().push_back(std::move(reflector));
}

namespace rt {

bool reflectGet(Exec&, const Variant& object, const std::string& name, Variant& out) {
    for (auto& r : reflectors())
        if (r->get(object, name, out)) return true;
    return false;
}

bool reflectSet(Exec&, const Variant& object, const std::string& name, const Variant& value) {
    for (auto& r : reflectors())
        if (r->set(object, name, value)) return true;
    return false;
}

bool reflectCall(Exec&, const Variant& object, const std::string& name, std::vector<Variant>& args, Variant& out) {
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
