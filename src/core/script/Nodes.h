/*
 * Gives the executable tree its variable nodes, which differ in where the Variant is found: a slot
 * of the current frame, a slot some frames up, a global slot, a reference held in a frame, or a
 * cell shared with the host. Reading goes through eval() for a value or peek() for a pointer in
 * place, and address() hands out the same place for writing. A store() first coerces the new value
 * to the node's type and then moves it in, so a failed conversion leaves the variable as it was.
 */
#pragma once

// Node classes of the executable tree (engine-internal).

#include <memory>
#include <string>
#include <vector>

#include "core/script/Engine.h"
#include "core/script/Ops.h"

namespace qx::script {
class EventAdapterClass;
}

namespace qx::script::rt {

// ---------------------------------------------------------------- values

struct LocalNode : Expr {
    int slot;
    explicit LocalNode(int s) : slot(s) {
        pure = true;
        leaf = Leaf::Local;
        leafSlot = s;
    }
    // False means the slot holds something other than an Int right now and `out` is untouched;
    // nothing is converted here, even for a text such as "5".
    bool evalInt(Exec& x, std::int64_t& out) const override {
        if (const std::int64_t* p = x.frame->slots[slot].asInt()) {
            out = *p;
            return true;
        }
        return false;
    }
    bool evalNum(Exec& x, Num& out) const override { return numOf(x.frame->slots[slot], out); }
    Variant eval(Exec& x) const override { return x.frame->slots[slot]; }
    // The pointer leads into the frame's own slot, so a later store to the variable shows through
    // it.
    const Variant* peek(Exec& x) const override { return &x.frame->slots[slot]; }
    Variant* address(Exec& x) const override { return &x.frame->slots[slot]; }
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override {
        coerce(v, type);
        x.frame->slots[slot] = std::move(v);
    }
};

// A variable of an enclosing frame: hops 0 is the current frame, hops 2 is x.frame->up->up.
struct OuterNode : Expr {
    int hops, slot;
    OuterNode(int h, int s) : hops(h), slot(s) { pure = true; }
    bool evalInt(Exec& x, std::int64_t& out) const override {
        if (const std::int64_t* p = at(x)->asInt()) {
            out = *p;
            return true;
        }
        return false;
    }
    // The chain is walked without a null test, so `hops` must not exceed the number of frames
    // above the running one.
    Variant* at(Exec& x) const {
        Frame* f = x.frame;
        for (int i = 0; i < hops; ++i) f = f->up;
        return &f->slots[slot];
    }
    bool evalNum(Exec& x, Num& out) const override { return numOf(*at(x), out); }
    Variant eval(Exec& x) const override { return *at(x); }
    const Variant* peek(Exec& x) const override { return at(x); }
    Variant* address(Exec& x) const override { return at(x); }
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override {
        coerce(v, type);
        *at(x) = std::move(v);
    }
};

struct GlobalNode : Expr {
    int slot;
    explicit GlobalNode(int s) : slot(s) {
        pure = true;
        leaf = Leaf::Global;
        leafSlot = s;
    }
    bool evalInt(Exec& x, std::int64_t& out) const override {
        if (const std::int64_t* p = x.globals->slots[slot].asInt()) {
            out = *p;
            return true;
        }
        return false;
    }
    bool evalNum(Exec& x, Num& out) const override { return numOf(x.globals->slots[slot], out); }
    Variant eval(Exec& x) const override { return x.globals->slots[slot]; }
    const Variant* peek(Exec& x) const override { return &x.globals->slots[slot]; }
    Variant* address(Exec& x) const override { return &x.globals->slots[slot]; }
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override {
        coerce(v, type);
        x.globals->slots[slot] = std::move(v);
    }
};

// A variable reached through a pointer kept in a frame's refs. The pointer must be set before the
// node runs, since at() returns it unchecked and its users dereference it.
struct RefNode : Expr {
    int hops, index;
    RefNode(int h, int i) : hops(h), index(i) {}
    Variant* at(Exec& x) const {
        Frame* f = x.frame;
        for (int i = 0; i < hops; ++i) f = f->up;
        return f->refs[index];
    }
    Variant eval(Exec& x) const override { return *at(x); }
    const Variant* peek(Exec& x) const override { return at(x); }
    Variant* address(Exec& x) const override { return at(x); }
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override {
        coerce(v, type);
        *at(x) = std::move(v);
    }
};

// Shares ownership of the VarInfo, so the description of the variable lives as long as the node;
// reads and writes go straight to its cell and need no frame.
struct HostVarNode : Expr {
    std::shared_ptr<VarInfo> var;
    explicit HostVarNode(std::shared_ptr<VarInfo> v) : var(std::move(v)) {}
    Variant eval(Exec&) const override { return *var->cell; }
    const Variant* peek(Exec&) const override { return var->cell.get(); }
    Variant* address(Exec&) const override { return var->cell.get(); }
    bool assignable() const override { return true; }
    void store(Exec&, Variant v) const override {
        coerce(v, type);
        *var->cell = std::move(v);
    }
};

} // namespace qx::script::rt
