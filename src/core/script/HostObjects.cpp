/*
 * Wraps raw pointers to datasets, fields, parameter sets and data sources as script objects, and
 * gets datasets and data sources back out. A null pointer becomes nil on the way in, and a value
 * of the wrong class becomes nullptr on the way out.
 */
#include "core/script/HostObjects.h"

#include "core/script/Lexer.h"
#include "core/script/Ops.h"
#include "core/script/Reflection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"

namespace qx::script {

namespace {

// Holds the pointer without owning it, so destroying the wrapper leaves the object alone. The
// pointer is stored untyped; the class names given at creation are what tells its type later.
class DataObject : public ScriptObject {
public:
    DataObject(void* p, std::string cls, std::string base) : p_(p), class_(std::move(cls)), base_(std::move(base)) {}
    void* address() const noexcept override { return p_; }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return base_; }

private:
    void* p_;
    std::string class_, base_;
};

} // namespace

Variant dataSetRef(qx::db::DataSet* ds, std::string className) {
    if (!ds) return Variant::nil();
    return Variant::object(std::make_shared<DataObject>(ds, std::move(className), "TDataSet"));
}

Variant fieldRef(qx::db::Field* f) {
    if (!f) return Variant::nil();
    return Variant::object(std::make_shared<DataObject>(f, "TField", "TField"));
}

Variant paramsRef(qx::db::Params* p) {
    if (!p) return Variant::nil();
    return Variant::object(std::make_shared<DataObject>(p, "TParams", "TParams"));
}

Variant dataSourceRef(qx::db::DataSource* s) {
    if (!s) return Variant::nil();
    return Variant::object(std::make_shared<DataObject>(s, "TDataSource", "TComponent"));
}

qx::db::DataSource* dataSourceOf(const Variant& v) {
    auto* o = dynamic_cast<ScriptObject*>(v.liveObject());
    if (!o || o->className() != "TDataSource") return nullptr;
    return static_cast<qx::db::DataSource*>(o->address());
}

// Tests the base name because dataSetRef lets its caller choose the class name: a reference made
// with "TQuery" still has the base "TDataSet" and is accepted.
qx::db::DataSet* dataSetOf(const Variant& v) {
    auto* o = dynamic_cast<ScriptObject*>(v.liveObject());
    if (!o || o->baseClassName() != "TDataSet") return nullptr;
    return static_cast<qx::db::DataSet*>(o->address());
}

} // namespace qx::script
