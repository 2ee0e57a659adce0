#pragma once

// How objects of the program are handed to scripts. A script sees an object
// through a reference (a Variant of kind Object); the reference knows whether
// the object still lives, so a script never reaches a freed object: it reads
// as nil, Free on it does nothing and a call raises a script error.
//
//   objectRef(form)                  a component: nil once its owner frees it
//   ownedObject(std::make_unique<T>(), "TStringList")
//                                    made by a script: freed by Free, or when
//                                    the last reference goes
//   hostObject(&list, "TSortedList") a host object that outlives the scripts

#include <memory>
#include <string>
#include <type_traits>

#include "core/data/Variant.h"

namespace qx::script {

class ScriptObject : public VariantObject {
public:
    // Frees the object when the reference owns it (Free in a script); false
    // when it is not the script's to free.
    virtual bool free() { return false; }
    // The class to fall back on when className() is not registered.
    virtual std::string baseClassName() const { return "TObject"; }
};

template <class T>
class OwnedObject : public ScriptObject {
public:
    OwnedObject(std::unique_ptr<T> object, std::string className, std::string base = "TObject")
        : object_(std::move(object)), class_(std::move(className)), base_(std::move(base)) {}
    void* address() const noexcept override { return object_.get(); }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return base_; }
    bool free() override {
        object_.reset();
        return true;
    }
    T* get() const { return object_.get(); }

private:
    std::unique_ptr<T> object_;
    std::string class_;
    std::string base_;
};

// A reference to an object someone else owns; `alive` expires with the object
// (an empty token means the object outlives every script).
class HostObject : public ScriptObject {
public:
    HostObject(void* object, std::string className, std::weak_ptr<void> alive, bool tracked,
               std::string base = "TObject")
        : object_(object), class_(std::move(className)), alive_(std::move(alive)), tracked_(tracked),
          base_(std::move(base)) {}
    void* address() const noexcept override { return tracked_ && alive_.expired() ? nullptr : object_; }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return base_; }

private:
    void* object_;
    std::string class_;
    std::weak_ptr<void> alive_;
    bool tracked_;
    std::string base_;
};

template <class T>
Variant ownedObject(std::unique_ptr<T> object, std::string className, std::string base = "TObject") {
    return Variant::object(std::make_shared<OwnedObject<T>>(std::move(object), std::move(className), std::move(base)));
}

inline Variant hostObject(void* object, std::string className, std::string base = "TObject") {
    if (!object) return Variant::nil();
    return Variant::object(std::make_shared<HostObject>(object, std::move(className), std::weak_ptr<void>(), false,
                                                        std::move(base)));
}

inline Variant trackedObject(void* object, std::string className, std::weak_ptr<void> alive,
                             std::string base = "TObject") {
    if (!object) return Variant::nil();
    return Variant::object(
        std::make_shared<HostObject>(object, std::move(className), std::move(alive), true, std::move(base)));
}

// The object of a reference as T, or nullptr (nil, freed, or not a T when T is
// polymorphic and the object was registered as T).
template <class T>
T* objectAs(const Variant& v) {
    VariantObject* o = v.liveObject();
    return o ? static_cast<T*>(o->address()) : nullptr;
}

// An exception as a script sees it (on E: Exception do, Exception.Create).
class ExceptionObject : public ScriptObject {
public:
    ExceptionObject(std::string className, std::string message)
        : class_(std::move(className)), message(std::move(message)) {}
    void* address() const noexcept override { return const_cast<ExceptionObject*>(this); }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return "Exception"; }
    std::string class_;
    std::string message;
};

} // namespace qx::script
