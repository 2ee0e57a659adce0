#include <any>

#include "ui/base/ScriptComponents.h"

#include "core/script/Events.h"
#include "core/script/Ops.h"
#include "platform/ui/Components.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/os/Utf8.h"

namespace qx::script {

bool setHostEvent(const Variant& object, const EventInfo& event, std::any handler,
                  const std::shared_ptr<EventBinding>& binding) {
    auto* host = dynamic_cast<ScriptEventHost*>(componentOf(object));
    if (!host) return false;
    bool ok = host->setScriptEvent(event.upper, handler);
    if (ok && binding) {
        qx::ui::Watch<qx::ui::Component> watch(componentOf(object));
        std::string name = event.upper;
        binding->onReset = [watch, name] {
            if (auto* h = dynamic_cast<ScriptEventHost*>(watch.get())) h->setScriptEvent(name, std::any());
        };
    }
    return ok;
}

namespace {

// The form model's own event fields, reached by event name.
qx::ui::NotifyEvent* notifyField(qx::ui::Component* c, const std::string& name) {
    if (auto* f = dynamic_cast<qx::ui::Form*>(c)) {
        if (name == "ONSHOW") return &f->OnShow;
        if (name == "ONHIDE") return &f->OnHide;
        if (name == "ONACTIVATE") return &f->OnActivate;
    }
    if (auto* ctl = dynamic_cast<qx::ui::Control*>(c)) {
        if (name == "ONCLICK") return &ctl->OnClick;
        if (name == "ONDBLCLICK") return &ctl->OnDblClick;
        if (name == "ONENTER") return &ctl->OnEnter;
        if (name == "ONEXIT") return &ctl->OnExit;
        if (name == "ONCHANGE") return &ctl->OnChange;
        if (name == "ONRESIZE") return &ctl->OnResize;
    }
    if (auto* m = dynamic_cast<qx::ui::MenuItem*>(c); m && name == "ONCLICK") return &m->OnClick;
    if (auto* t = dynamic_cast<qx::ui::Timer*>(c); t && name == "ONTIMER") return &t->OnTimer;
    return nullptr;
}

template <class Field>
void resetOnGo(const std::shared_ptr<EventBinding>& binding, qx::ui::Component* c, Field* field) {
    if (!binding) return;
    qx::ui::Watch<qx::ui::Component> watch(c);
    std::size_t offset = reinterpret_cast<char*>(field) - reinterpret_cast<char*>(c);
    binding->onReset = [watch, offset] {
        if (auto* alive = watch.get()) *reinterpret_cast<Field*>(reinterpret_cast<char*>(alive) + offset) = nullptr;
    };
}

[[noreturn]] void noEvent(const Variant& object, const EventInfo& event) {
    VariantObject* o = object.liveObject();
    raiseError("У объекта " + (o ? o->className() : std::string("nil")) + " нет события " + event.name);
}

} // namespace

std::shared_ptr<const EventAdapterClass> notifyEventAdapter() {
    static auto adapter = std::make_shared<FunctionEventAdapter>(
        "TfsNotifyEvent", [](const Variant& object, const EventInfo& event, std::shared_ptr<EventBinding> b) {
            qx::ui::Component* c = componentOf(object);
            if (qx::ui::NotifyEvent* field = notifyField(c, event.upper)) {
                if (!b) {
                    *field = nullptr;
                    return;
                }
                *field = [b](qx::ui::Component* sender) {
                    std::vector<Variant> args{componentRef(sender)};
                    b->call(args);
                };
                resetOnGo(b, c, field);
                return;
            }
            ScriptNotifyHandler h;
            if (b)
                h = [b](const Variant& sender) {
                    std::vector<Variant> args{sender};
                    b->call(args);
                };
            if (!setHostEvent(object, event, b ? std::any(h) : std::any(), b)) noEvent(object, event);
        });
    return adapter;
}

std::shared_ptr<const EventAdapterClass> keyEventAdapter() {
    static auto adapter = std::make_shared<FunctionEventAdapter>(
        "TfsKeyEvent", [](const Variant& object, const EventInfo& event, std::shared_ptr<EventBinding> b) {
            auto* ctl = dynamic_cast<qx::ui::Control*>(componentOf(object));
            qx::ui::KeyEvent* field = !ctl                         ? nullptr
                                      : event.upper == "ONKEYDOWN" ? &ctl->OnKeyDown
                                      : event.upper == "ONKEYUP"   ? &ctl->OnKeyUp
                                                                   : nullptr;
            if (field) {
                if (!b) {
                    *field = nullptr;
                    return;
                }
                *field = [b](qx::ui::Component* sender, qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
                    std::vector<Variant> args{componentRef(sender), Variant(std::int64_t{key}), Variant(std::int64_t{shift})};
                    if (b->call(args)) key = static_cast<qx::ui::KeyCode>(toInt(args[1]));
                };
                resetOnGo(b, ctl, field);
                return;
            }
            ScriptKeyHandler h;
            if (b)
                h = [b](const Variant& sender, int& key, int shift) {
                    std::vector<Variant> args{sender, Variant(std::int64_t{key}), Variant(std::int64_t{shift})};
                    if (b->call(args)) key = static_cast<int>(toInt(args[1]));
                };
            if (!setHostEvent(object, event, b ? std::any(h) : std::any(), b)) noEvent(object, event);
        });
    return adapter;
}

std::shared_ptr<const EventAdapterClass> keyPressEventAdapter() {
    static auto adapter = std::make_shared<FunctionEventAdapter>(
        "TfsKeyPressEvent", [](const Variant& object, const EventInfo& event, std::shared_ptr<EventBinding> b) {
            auto* ctl = dynamic_cast<qx::ui::Control*>(componentOf(object));
            if (ctl && event.upper == "ONKEYPRESS") {
                if (!b) {
                    ctl->OnKeyPress = nullptr;
                    return;
                }
                ctl->OnKeyPress = [b](qx::ui::Component* sender, char32_t& ch) {
                    std::string s;
                    if (ch) qx::os::appendUtf8(s, ch);
                    std::vector<Variant> args{componentRef(sender), Variant(s)};
                    if (!b->call(args)) return;
                    std::string back = toText(args[1]);
                    char32_t cp = 0;
                    std::size_t len = 0;
                    ch = back.empty() ? 0 : (qx::os::decodeUtf8(back, 0, cp, len) ? cp : static_cast<unsigned char>(back[0]));
                };
                resetOnGo(b, ctl, &ctl->OnKeyPress);
                return;
            }
            ScriptKeyPressHandler h;
            if (b)
                h = [b](const Variant& sender, std::string& key) {
                    std::vector<Variant> args{sender, Variant(key)};
                    if (b->call(args)) key = toText(args[1]);
                };
            if (!setHostEvent(object, event, b ? std::any(h) : std::any(), b)) noEvent(object, event);
        });
    return adapter;
}

} // namespace qx::script
