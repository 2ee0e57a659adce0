/*
 * Connects events of host objects to script handlers. A bind wraps the script's binding in a C++
 * handler that packs its arguments into a Variant list, runs the script through call, and copies
 * changeable arguments back from the same positions when call gives true. Handlers reach the
 * object through give, except that field texts, changes of a TreeView and the mouse wheel of
 * controls are set on the object directly. A null binding clears the event. The wheel events of a
 * control share one dispatcher, which restores the earlier handler once the last script binding is
 * gone.
 */
#include "script/library/csEventAdapters.h"

#include <any>

#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/StdClasses.h"
#include "platform/db/Field.h"
#include "platform/ui/Control.h"
#include "platform/ui/TreeView.h"
#include "script/library/csGridClasses.h"
#include "ui/base/ScriptComponents.h"

using qx::script::EventBinding;
using qx::script::EventInfo;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;

namespace {

using Binding = std::shared_ptr<EventBinding>;

// Hands the typed handler to the host object (or clears its event).
template <class Handler>
void give(const Variant& object, const EventInfo& event, const Binding& b, Handler h) {
    // An empty any clears the event. A handler built around a null binding is dropped here, so the
    // b->call inside it is not reached. std::any keeps the exact type, which is why callers
    // declare h as a csScriptEvents type instead of passing the lambda itself.
    std::any handler = b ? std::any(std::move(h)) : std::any();
    // The general host events are tried first and the grid's second; the error comes when both
    // refuse, with "nil" for an object no longer there.
    if (!qx::script::setHostEvent(object, event, handler, b) && !SetGridScriptEvent(object, event, handler, b)) {
        VariantObject* o = object.liveObject();
        qx::script::raiseError("У объекта " + (o ? o->className() : std::string("nil")) + " нет события " + event.name);
    }
}

Variant integer(std::int64_t v) { return Variant(v); }

} // namespace

void TcsBDBGridSortEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::SortHandler h = [b](const Variant& field, const std::string& oldSql, std::string& parseSql, bool& allow) {
        // The element order is the order of the script's parameters; a[2] and a[3] are the ones
        // read back, and both keep the caller's values when call gives false.
        std::vector<Variant> a{field, Variant(oldSql), Variant(parseSql), Variant(allow)};
        if (!b->call(a)) return;
        parseSql = toText(a[2]);
        allow = toBool(a[3]);
    };
    give(object, event, b, h);
}

void TcsFieldGetTextEvent::bind(const Variant& object, const EventInfo&, Binding b) const {
    auto* field = qx::script::objectAs<qx::db::Field>(object);
    if (!field) qx::script::raiseError("Поле не существует", "EAccessViolation");
    if (!b) {
        field->setOnGetText(nullptr);
        return;
    }
    // Fields have no life token: the handler itself goes quiet once the
    // script is cleared, and the field then shows its own text.
    field->setOnGetText([b, object](const qx::db::Field& f, bool displayText) {
        if (!b->alive()) return f.asString();
        // The text starts empty: a script that runs but assigns nothing leaves the display empty
        // instead of showing the field's own text.
        std::vector<Variant> a{object, Variant(std::string()), Variant(displayText)};
        if (!b->call(a)) return f.asString();
        return toText(a[1]);
    });
}

void TcsGetTableNameEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::GetTableNameHandler h = [b](const Variant& sender, const Variant& ds, std::string& table) {
        std::vector<Variant> a{sender, ds, Variant(table)};
        if (b->call(a)) table = toText(a[2]);
    };
    give(object, event, b, h);
}

void TcsfsInsertRecordEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::InsertRecordHandler h = [b](std::int64_t id) {
        std::vector<Variant> a{integer(id)};
        b->call(a);
    };
    give(object, event, b, h);
}

void TcsBDBGridGetIconIndexEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::GetIconIndexHandler h = [b](const Variant& sender, const Variant& column, int& index) {
        std::vector<Variant> a{sender, column, integer(index)};
        if (b->call(a)) index = static_cast<int>(toInt(a[2]));
    };
    give(object, event, b, h);
}

void TcsBDNavigatorClickEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::NavigatorClickHandler h = [b](const Variant& sender, int button) {
        std::vector<Variant> a{sender, integer(button)};
        b->call(a);
    };
    give(object, event, b, h);
}

namespace {

// The three wheel events of a control share its one wheel event of the
// form model: the turn first, then, unless that used it up, the turn up or
// down. What the program itself had set there still gets a turn the script
// leaves unused, and comes back when the script lets go of all three.
struct WheelScripts {
    Binding wheel, up, down;
    // The handler found on the control when the first script binding came; empty when there was
    // none.
    qx::ui::MouseWheelEvent previous;
    bool empty() const { return !wheel && !up && !down; }
};

// A named type and not a lambda, so that bindWheel can recognize it in OnMouseWheel through target
// and join the scripts already there.
struct WheelDispatch {
    std::shared_ptr<WheelScripts> scripts;
    void operator()(qx::ui::Component* sender, qx::ui::ShiftState shift, int delta, int x, int y, bool& handled) const {
        // A script may unbind itself during the call, and release then overwrites the very functor
        // that is running; the local pointer keeps the state valid until the end.
        std::shared_ptr<WheelScripts> s = scripts;
        auto* ctl = dynamic_cast<qx::ui::Control*>(sender);
        // The position as the class library gives it: on the screen.
        const qx::ui::Point at = ctl ? ctl->clientToScreen({x, y}) : qx::ui::Point{x, y};
        const Variant self = qx::script::componentRef(sender);
        // b is a copy of the slot, so the binding outlives its call even when the slot is emptied
        // meanwhile.
        if (Binding b = s->wheel; b && b->alive()) {
            std::vector<Variant> a{self, integer(shift), integer(delta), integer(at.x), integer(at.y), Variant(handled)};
            if (b->call(a)) handled = toBool(a[5]);
        }
        // A turn of -120 runs the wheel script, then the down script if handled is still false,
        // then the previous handler. A delta of 0 is neither up nor down.
        if (!handled && delta != 0)
            if (Binding b = delta < 0 ? s->down : s->up; b && b->alive()) {
                std::vector<Variant> a{self, integer(shift), integer(at.x), integer(at.y), Variant(handled)};
                if (b->call(a)) handled = toBool(a[4]);
            }
        if (!handled && s->previous) s->previous(sender, shift, delta, x, y, handled);
    }
};

// Binds (or, without a binding, lets go of) one wheel event of a control.
void bindWheel(qx::ui::Control& ctl, const std::string& event, const Binding& b) {
    std::shared_ptr<WheelScripts> s;
    if (auto* d = ctl.OnMouseWheel.target<WheelDispatch>()) s = d->scripts;
    if (!s) {
        if (!b) return;
        s = std::make_shared<WheelScripts>();
        // Taken before the next line overwrites it, and once per dispatcher, so a second wheel
        // event of the control does not save the dispatcher as its own predecessor.
        s->previous = ctl.OnMouseWheel;
        ctl.OnMouseWheel = WheelDispatch{s};
    }
    Binding& slot = event == "ONMOUSEWHEELUP" ? s->up : event == "ONMOUSEWHEELDOWN" ? s->down : s->wheel;
    slot = b;
    // Puts the earlier handler back when all three slots are empty, and only while this dispatcher
    // is still installed: a handler set over it since then stays.
    auto release = [s](qx::ui::Control& c) {
        if (!s->empty()) return;
        if (auto* d = c.OnMouseWheel.target<WheelDispatch>(); d && d->scripts == s) c.OnMouseWheel = s->previous;
    };
    release(ctl);
    if (!b) return;
    qx::ui::Watch<qx::ui::Control> watch(&ctl);
    // The closure is stored in the binding itself, so a strong pointer here would make the binding
    // own itself.
    std::weak_ptr<EventBinding> mine = b;
    // With A bound and then B on the same event, the reset of A finds B in the slot and leaves it.
    // A destroyed control gives a null watch, and then only the slot is cleared.
    b->onReset = [watch, s, event, mine, release] {
        qx::ui::Control* c = watch.get();
        Binding& at = event == "ONMOUSEWHEELUP" ? s->up : event == "ONMOUSEWHEELDOWN" ? s->down : s->wheel;
        if (at == mine.lock()) at = nullptr;
        if (c) release(*c);
    };
}

} // namespace

void TcsfsMouseWheelUpDownEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    // event.upper tells up from down, since both come through this adapter. Objects that are not
    // controls take the typed handler below.
    if (auto* ctl = qx::script::componentAs<qx::ui::Control>(object)) {
        bindWheel(*ctl, event.upper, b);
        return;
    }
    csScriptEvents::MouseWheelUpDownHandler h = [b](const Variant& sender, int shift, int x, int y, bool& handled) {
        std::vector<Variant> a{sender, integer(shift), integer(x), integer(y), Variant(handled)};
        if (b->call(a)) handled = toBool(a[4]);
    };
    give(object, event, b, h);
}

void TcsfsMouseWheelEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    // The order among the three wheel events is fixed in the dispatcher and does not depend on the
    // order of binding.
    if (auto* ctl = qx::script::componentAs<qx::ui::Control>(object)) {
        bindWheel(*ctl, event.upper, b);
        return;
    }
    csScriptEvents::MouseWheelHandler h = [b](const Variant& sender, int shift, int delta, int x, int y, bool& handled) {
        std::vector<Variant> a{sender, integer(shift), integer(delta), integer(x), integer(y), Variant(handled)};
        if (b->call(a)) handled = toBool(a[5]);
    };
    give(object, event, b, h);
}

void TcsLVColumnClickEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::ColumnClickHandler h = [b](const Variant& sender, const Variant& column) {
        std::vector<Variant> a{sender, column};
        b->call(a);
    };
    give(object, event, b, h);
}

void TcsLVCompareEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::CompareHandler h = [b](const Variant& sender, const Variant& i1, const Variant& i2, int data, int& compare) {
        std::vector<Variant> a{sender, i1, i2, integer(data), integer(compare)};
        // compare starts with the caller's value, which stands when call gives false.
        if (b->call(a)) compare = static_cast<int>(toInt(a[4]));
    };
    give(object, event, b, h);
}

void TcsLVSelectItemEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::SelectItemHandler h = [b](const Variant& sender, const Variant& item, bool selected) {
        std::vector<Variant> a{sender, item, Variant(selected)};
        b->call(a);
    };
    give(object, event, b, h);
}

void TqxGridColumnPropertiesValidate::bind(const Variant& object, const EventInfo& event, Binding b) const {
    csScriptEvents::ValidateHandler h = [b](const Variant& sender, Variant& display, std::string& errorText, bool& error) {
        std::vector<Variant> a{sender, display, Variant(errorText), Variant(error)};
        if (!b->call(a)) return;
        // display returns as the Variant the script left, without conversion, so its kind may
        // change; the message and the flag are converted.
        display = a[1];
        errorText = toText(a[2]);
        error = toBool(a[3]);
    };
    give(object, event, b, h);
}

void TcsTreeViewChangeEvent::bind(const Variant& object, const EventInfo& event, Binding b) const {
    auto* tree = qx::script::componentAs<qx::ui::TreeView>(object);
    if (!tree) {
        csScriptEvents::ColumnClickHandler h = [b](const Variant& sender, const Variant& node) {
            std::vector<Variant> a{sender, node};
            b->call(a);
        };
        give(object, event, b, h);
        return;
    }
    if (!b) {
        tree->OnChange = nullptr;
        return;
    }
    // The handler and the reset both reach the tree through the watch, which gives null once the
    // tree is destroyed; a raw pointer would dangle.
    qx::ui::Watch<qx::ui::TreeView> watch(tree);
    tree->OnChange = [b, watch](qx::ui::Component* sender) {
        qx::ui::TreeView* t = watch.get();
        if (!t) return;
        // The node travels as the engine's tree node object, found through the tree.
        Variant node = qx::script::treeNodeRef(t, t->selected());
        std::vector<Variant> a{qx::script::componentRef(sender), node};
        b->call(a);
    };
    b->onReset = [watch] {
        if (auto* t = watch.get()) t->OnChange = nullptr;
    };
}
