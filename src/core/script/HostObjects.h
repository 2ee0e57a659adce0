#pragma once

// The program's own objects as scripts see them: components of the form
// model (forms, controls, menus, timers), datasets and their fields and
// parameters. A reference to a component reads as nil once the component is
// freed; a component a script made without an owner belongs to the script.

#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/ScriptObjects.h"
#include "platform/ui/Component.h"

namespace qx::db {
class DataSet;
class DataSource;
class Field;
class Params;
} // namespace qx::db

namespace qx::script {

class ComponentObject : public ScriptObject {
public:
    ComponentObject(qx::ui::Component* c, bool owned);
    ~ComponentObject() override;
    void* address() const noexcept override;
    std::string className() const override;
    std::string baseClassName() const override;
    bool free() override;
    qx::ui::Component* component() const { return static_cast<qx::ui::Component*>(address()); }

private:
    qx::ui::Component* c_;
    std::weak_ptr<void> alive_;
    std::string class_;
    std::unique_ptr<qx::ui::Component> owned_;
};

// A reference to a component (nil for nullptr); `owned`: the script made it
// without an owner and frees it.
Variant componentRef(qx::ui::Component* c, bool owned = false);
qx::ui::Component* componentOf(const Variant& v);
template <class T>
T* componentAs(const Variant& v) {
    return dynamic_cast<T*>(componentOf(v));
}

// Datasets, fields and parameters. They have no life token of their own: a
// dataset reference is valid while the dataset lives, which the program's
// query components guarantee by holding it for as long as the script runs.
Variant dataSetRef(qx::db::DataSet* ds, std::string className = "TDataSet");
Variant fieldRef(qx::db::Field* f);
Variant paramsRef(qx::db::Params* p);
// Data sources (TDataSource): a reference, and the source a reference holds
// (nullptr for nil, a freed source or an object of another class).
Variant dataSourceRef(qx::db::DataSource* s);
qx::db::DataSource* dataSourceOf(const Variant& v);
// The dataset a reference holds, nullptr when it is no dataset.
qx::db::DataSet* dataSetOf(const Variant& v);

} // namespace qx::script

namespace qx::script {
class Unit;
// Registers a form: its class (ancestor "TForm" unless a class of that name
// is registered already), each named component it owns as a member of that
// class, and the form itself as an object under its name.
void addForm(Unit& unit, qx::ui::Component* form);
} // namespace qx::script
