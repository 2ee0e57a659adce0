#include "ui/base/ScriptComponents.h"

#include "core/script/Reflection.h"
#include "core/script/Registry.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "ui/base/FormQuery.h"

namespace qx::script {

ComponentObject::ComponentObject(qx::ui::Component* c, bool owned)
    : c_(c), alive_(c->lifeToken()), class_(c->className()) {
    if (owned) owned_.reset(c);
}

ComponentObject::~ComponentObject() {
    // A component the script made and never freed goes with the last reference.
    if (owned_ && alive_.expired()) owned_.release();
}

void* ComponentObject::address() const noexcept { return alive_.expired() ? nullptr : c_; }

std::string ComponentObject::className() const {
    if (auto* c = component()) return c->className();
    return class_;
}

std::string ComponentObject::baseClassName() const {
    auto* c = component();
    if (dynamic_cast<qx::ui::Form*>(c)) return "TForm";
    if (dynamic_cast<qx::ui::Control*>(c)) return "TWinControl";
    return "TComponent";
}

bool ComponentObject::free() {
    qx::ui::Component* c = component();
    if (!c) return true;
    if (owned_) {
        owned_.reset();
        return true;
    }
    if (c->owner()) {
        c->free();
        return true;
    }
    return false;
}

Variant componentRef(qx::ui::Component* c, bool owned) {
    if (!c) return Variant::nil();
    // A form's query is a dataset to scripts (Form1.qGoods.Open), valid while
    // its component lives.
    if (auto* q = dynamic_cast<TcsQueryComponent*>(c); q && !owned)
        return trackedObject(static_cast<qx::db::DataSet*>(&q->Query()), "TcsQuery", c->lifeToken(), "TDataSet");
    return Variant::object(std::make_shared<ComponentObject>(c, owned));
}

qx::ui::Component* componentOf(const Variant& v) {
    auto* o = dynamic_cast<ComponentObject*>(v.liveObject());
    return o ? o->component() : nullptr;
}

namespace {

// Published properties and methods of components, by name, without a handler.
class ComponentReflector : public Reflector {
public:
    bool get(const Variant& object, const std::string& name, Variant& out) override {
        auto* c = componentOf(object);
        if (!c) return false;
        if (c->hasProperty(name)) {
            out = c->property(name);
            return true;
        }
        if (c->hasMethod(name)) {
            out = c->callMethod(name, {});
            return true;
        }
        // An owned component by name (Form1.Button1 of a form built at run time).
        if (auto* owned = c->findComponent(name)) {
            out = componentRef(owned);
            return true;
        }
        return false;
    }
    bool set(const Variant& object, const std::string& name, const Variant& value) override {
        auto* c = componentOf(object);
        if (!c || !c->hasProperty(name)) return false;
        c->setProperty(name, value);
        return true;
    }
    bool call(const Variant& object, const std::string& name, std::vector<Variant>& args, Variant& out) override {
        auto* c = componentOf(object);
        if (!c || !c->hasMethod(name)) return false;
        out = c->callMethod(name, args);
        return true;
    }
};

struct ReflectorInstaller {
    ReflectorInstaller() { addReflector(std::make_shared<ComponentReflector>()); }
};

} // namespace

// Named members of components that no class declares reach scripts through
// the reflector; the form classes install it once.
void installComponentReflector() { static ReflectorInstaller once; }

void addForm(Unit& unit, qx::ui::Component* form) {
    if (!form) return;
    if (ClassInfo* cls = unit.addClass(form->className(), "TForm")) {
        // Members only on a class made here: a form of the plain TForm class
        // reaches its components through reflection instead.
        for (qx::ui::Component* c : form->components()) {
            if (c->name().empty()) continue;
            qx::ui::Watch<qx::ui::Component> watch(c);
            unit.addProperty(cls, c->name(), c->className(),
                             [watch](const Variant&, const ClassInfo*, const std::string&) { return componentRef(watch.get()); });
        }
    }
    if (!form->name().empty()) unit.addObject(form->name(), componentRef(form));
}

} // namespace qx::script
