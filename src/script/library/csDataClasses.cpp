#include "script/library/csDataClasses.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "script/library/csDataPacket.h"
#include "script/library/csFunctions.h"
#include "ui/base/FormQuery.h"
#include "ui/base/ScriptComponents.h"

#include <functional>
#include <stdexcept>

using qx::script::ClassInfo;
using qx::script::Unit;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;
namespace db = qx::db;

namespace script_data_classes {

using Self = const Variant&;
using Args = std::vector<Variant>;

// ---------------------------------------------------------------- objects scripts make

// A dataset made with an owner belongs to the owner, as a component does: a
// form a script shows keeps its query after the script has ended.
class DataSetHolder : public qx::ui::Component {
public:
    DataSetHolder(qx::ui::Component* owner, std::unique_ptr<db::DataSet> ds, std::string cls)
        : Component(owner), ds_(std::move(ds)), class_(std::move(cls)) {}
    std::string className() const override { return class_; }
    db::DataSet* dataSet() const { return ds_.get(); }

private:
    std::unique_ptr<db::DataSet> ds_;
    std::string class_;
};

// A dataset a script made: without an owner freed by Free or with its last
// reference; with one, by Free or by the owner.
class DataSetObject : public qx::script::ScriptObject {
public:
    DataSetObject(std::unique_ptr<db::DataSet> ds, std::string cls) : ds_(std::move(ds)), class_(std::move(cls)) {}
    DataSetObject(DataSetHolder* holder, std::string cls) : holder_(holder), class_(std::move(cls)) {}
    void* address() const noexcept override {
        db::DataSet* d = ds_ ? ds_.get() : holder_ ? holder_->dataSet() : nullptr;
        return d ? static_cast<void*>(d) : nullptr;
    }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return "TDataSet"; }
    bool free() override {
        ds_.reset();
        if (DataSetHolder* h = holder_.get()) h->free();
        return true;
    }

private:
    std::unique_ptr<db::DataSet> ds_;
    qx::ui::Watch<DataSetHolder> holder_;
    std::string class_;
};

// What reaches a statement query: one a script made, or the inner query of a TcsQuery.
class StatementRef : public qx::script::ScriptObject {
public:
    virtual TSQLQuery* statement() const = 0;
    void* address() const noexcept override { return statement(); }
};

class StatementObject : public StatementRef {
public:
    explicit StatementObject(std::unique_ptr<TcsExecSQLQuery> q) : q_(std::move(q)) {}
    TSQLQuery* statement() const override { return q_.get(); }
    TcsExecSQLQuery* query() const { return q_.get(); }
    std::string className() const override { return "TcsExecSQLQuery"; }
    bool free() override {
        q_.reset();
        return true;
    }

private:
    std::unique_ptr<TcsExecSQLQuery> q_;
};

// The inner statement query of a TcsQuery, valid while the TcsQuery lives.
class InnerStatement : public StatementRef {
public:
    InnerStatement(std::weak_ptr<VariantObject> outer, TqxSQLQuery* q) : outer_(std::move(outer)), q_(q) {}
    TSQLQuery* statement() const override {
        auto o = outer_.lock();
        return o && o->alive() ? q_ : nullptr;
    }
    std::string className() const override { return "TqxSQLQuery"; }

private:
    std::weak_ptr<VariantObject> outer_;
    TqxSQLQuery* q_;
};

db::DataSet* dataSetOfSelf(Self v) {
    if (db::DataSet* d = qx::script::dataSetOf(v)) return d;
    if (auto* c = qx::script::componentAs<TcsQueryComponent>(v)) return &c->Query();
    return nullptr;
}

template <class T>
T& as(Self v, const char* cls) {
    auto* t = dynamic_cast<T*>(dataSetOfSelf(v));
    if (!t) raiseError(std::string("Объект ") + cls + " не существует", "EAccessViolation");
    return *t;
}

TSQLQuery& statementOf(Self v) {
    if (auto* s = dynamic_cast<StatementRef*>(v.liveObject()))
        if (TSQLQuery* q = s->statement()) return *q;
    if (auto* q = dynamic_cast<TcsViewQuery*>(dataSetOfSelf(v))) return *q;
    raiseError("Запрос не существует", "EAccessViolation");
}

TcsExecSQLQuery& execOf(Self v) {
    auto* s = dynamic_cast<StatementObject*>(v.liveObject());
    if (!s || !s->query()) raiseError("Объект TcsExecSQLQuery не существует", "EAccessViolation");
    return *s->query();
}

std::weak_ptr<VariantObject> weakOf(Self v) {
    const auto* o = v.asObject();
    return o ? std::weak_ptr<VariantObject>(*o) : std::weak_ptr<VariantObject>();
}

// A statement parameter (of TcsViewQuery, TcsExecSQLQuery or an inner query),
// reached through its query by name.
class StatementParam : public qx::script::ScriptObject {
public:
    StatementParam(std::weak_ptr<VariantObject> query, std::string name) : query_(std::move(query)), name_(std::move(name)) {}
    void* address() const noexcept override {
        auto q = query_.lock();
        return q && q->alive() ? const_cast<StatementParam*>(this) : nullptr;
    }
    std::string className() const override { return "TcsStatementParam"; }
    std::string baseClassName() const override { return "TParam"; }
    db::Value& value() const {
        auto q = query_.lock();
        if (!q || !q->alive()) raiseError("Запрос не существует", "EAccessViolation");
        return statementOf(Variant::object(q)).ParamByName(name_);
    }
    const std::string& name() const { return name_; }

private:
    std::weak_ptr<VariantObject> query_;
    std::string name_;
};

StatementParam& paramOf(Self v) {
    auto* p = dynamic_cast<StatementParam*>(v.liveObject());
    if (!p) raiseError("Параметр не существует", "EAccessViolation");
    return *p;
}

// ---------------------------------------------------------------- the in-memory dataset

std::vector<std::string> indexFieldList(const std::string& fields) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        std::string name = cur;
        const std::size_t blank = name.find(' ');
        if (blank != std::string::npos) name.resize(blank);
        if (!name.empty()) out.push_back(name);
        cur.clear();
    };
    for (char c : fields) {
        if (c == ';') flush();
        else cur += c;
    }
    flush();
    return out;
}

class ScriptClientDataSet : public db::ClientDataSet {
public:
    // The first other record with the same key under a unique index, or -1.
    int duplicateOf(const db::IndexDef& index, const std::vector<db::Value>& values, std::uint64_t self) const {
        std::vector<int> columns;
        for (const std::string& n : indexFieldList(index.fields)) columns.push_back(fieldIndex(n));
        for (int r = 0; r < storedRecordCount(); ++r) {
            if (storedBookmark(r).id == self) continue;
            bool same = true;
            for (int c : columns)
                if (c < 0 || c >= int(values.size()) || compareValues(storedValue(r, c), values[std::size_t(c)]) != 0) {
                    same = false;
                    break;
                }
            if (same) return r;
        }
        return -1;
    }

    // Makes this dataset a second cursor on the records of source: it shows
    // every record the source holds, follows the source's changes, and writes
    // its own posts and deletes into the source. Reset leaves the clone
    // without an index; KeepSettings keeps the clone's own; otherwise the
    // source's index definitions and current index come along.
    void cloneCursor(db::DataSet& source, bool reset, bool keepSettings) {
        if (&source == this) throw db::DataSetError("Нельзя клонировать курсор набора данных на самого себя");
        std::vector<db::IndexDef> indexes = indexDefs();
        std::string index = indexName(), indexFields = indexFieldNames();
        if (!reset && !keepSettings) {
            indexes = source.indexDefs();
            index = source.indexName();
            indexFields = source.indexFieldNames();
        } else if (reset) {
            indexes.clear();
            index.clear();
            indexFields.clear();
        }
        link_.setDataSource(nullptr);
        mirror_.setDataSet(nullptr);
        close();
        columns_.clear();
        std::vector<db::FieldDef> defs;
        for (int i = 0; i < source.fieldCount(); ++i) {
            const db::Field& f = source.field(i);
            if (f.kind() != db::FieldKind::Data) continue;
            defs.push_back({f.name(), f.type(), f.size(), false});
            columns_.push_back(i);
        }
        fieldDefs() = std::move(defs);
        indexDefs() = std::move(indexes);
        setIndexName({});
        setIndexFieldNames({});
        createDataSet();
        setLogChanges(false);
        mirror_.setDataSet(&source);
        link_.setDataSource(&mirror_);
        resync(source.active() && !source.bookmark().empty() ? int64_t(source.bookmark().id) : 0);
        if (!index.empty()) setIndexName(index);
        else if (!indexFields.empty()) setIndexFieldNames(indexFields);
    }

protected:
    void writeRecord(db::RecordData& rec, std::vector<db::Value>& newValues, bool inserted) override {
        for (const db::IndexDef& index : indexDefs())
            if (index.unique && duplicateOf(index, newValues, rec.id()) >= 0)
                throw db::DataSetError("Нарушение уникальности ключа индекса " + index.name);
        if (db::DataSet* source = mirror_.dataSet()) {
            writeThrough(*source, [&](db::DataSet& s) {
                if (inserted) s.append();
                else {
                    s.gotoBookmark({std::uint64_t(sourceKeyOf(rec))});
                    s.edit();
                }
                for (std::size_t i = 0; i < columns_.size() && i < newValues.size(); ++i) s.field(columns_[i]).setValue(newValues[i]);
                s.post();
                if (inserted) setSourceKey(rec, std::int64_t(s.bookmark().id));
            });
        }
        db::ClientDataSet::writeRecord(rec, newValues, inserted);
    }
    void removeRecord(db::RecordData& rec) override {
        if (db::DataSet* source = mirror_.dataSet(); source && sourceKeyOf(rec) != 0)
            writeThrough(*source, [&](db::DataSet& s) {
                s.gotoBookmark({std::uint64_t(sourceKeyOf(rec))});
                s.deleteRecord();
            });
        db::ClientDataSet::removeRecord(rec);
    }

private:
    class MirrorLink : public db::DataLink {
    public:
        explicit MirrorLink(ScriptClientDataSet& owner) : owner_(owner) {}
        void activeChanged() override { owner_.resync(); }
        void dataSetChanged() override { owner_.resync(); }

    private:
        ScriptClientDataSet& owner_;
    };

    // Runs a change on the source with its cursor put back afterwards; a
    // refused change leaves the source as it was.
    template <class F>
    void writeThrough(db::DataSet& s, F change) {
        struct Guard {
            bool& on;
            ~Guard() { on = false; }
        } guard{forwarding_ = true};
        const db::Bookmark at = s.active() ? s.bookmark() : db::Bookmark{};
        s.disableControls();
        try {
            change(s);
        } catch (...) {
            if (s.editing()) s.cancel();
            s.enableControls();
            throw;
        }
        if (!at.empty() && s.bookmarkValid(at)) s.gotoBookmark(at);
        s.enableControls();
    }

    // Takes the source's records again, staying on the same record.
    void resync(std::int64_t at = -1) {
        // A source closed or freed leaves the clone with the records it has.
        db::DataSet* source = mirror_.dataSet();
        if (forwarding_ || !active() || editing() || !source || !source->active()) return;
        if (at < 0) {
            at = 0;
            const db::Bookmark here = bookmark();
            for (const auto& r : records())
                if (r->id() == here.id) at = sourceKeyOf(*r);
        }
        dropRecords();
        for (int r = 0; r < source->storedRecordCount(); ++r) {
            std::vector<db::Value> row;
            for (int c : columns_) row.push_back(source->storedValue(r, c));
            addRecord(std::move(row), std::int64_t(source->storedBookmark(r).id));
        }
        db::Bookmark keep;
        for (const auto& r : records())
            if (at != 0 && sourceKeyOf(*r) == at) keep.id = r->id();
        dataChanged(keep);
    }

    db::DataSource mirror_;
    MirrorLink link_{*this};
    std::vector<int> columns_;  // the source's field of each field here
    bool forwarding_ = false;
};

// ---------------------------------------------------------------- registration helpers

struct Reg {
    Unit& u;
    void method(ClassInfo* c, const char* decl, std::function<Variant(Self, Args&)> f) const {
        if (!c) return;
        u.addMethod(c, decl, [f](Self v, const ClassInfo*, const std::string&, Args& a) { return f(v, a); });
    }
    void act(ClassInfo* c, const char* decl, std::function<void(Self)> f) const {
        method(c, decl, [f](Self v, Args&) {
            f(v);
            return Variant();
        });
    }
    void prop(ClassInfo* c, const char* name, const char* type, std::function<Variant(Self)> get,
              std::function<void(Self, const Variant&)> set = {}) const {
        if (!c) return;
        qx::script::SetHandler s;
        if (set) s = [set](Self v, const ClassInfo*, const std::string&, const Variant& x) { set(v, x); };
        u.addProperty(c, name, type, [get](Self v, const ClassInfo*, const std::string&) { return get(v); }, s);
    }
    template <class T>
    void flag(ClassInfo* c, const char* name, const char* cls, bool T::*member) const {
        prop(c, name, "Boolean", [cls, member](Self v) { return Variant(as<T>(v, cls).*member); },
             [cls, member](Self v, const Variant& x) { as<T>(v, cls).*member = toBool(x); });
    }
    template <class T>
    void text(ClassInfo* c, const char* name, const char* cls, std::string T::*member) const {
        prop(c, name, "String", [cls, member](Self v) { return Variant(as<T>(v, cls).*member); },
             [cls, member](Self v, const Variant& x) { as<T>(v, cls).*member = toText(x); });
    }
    // The SQL lines of a query, read from and written to the query.
    void sql(ClassInfo* c, std::function<std::string(Self)> get, std::function<void(Self, std::string)> set) const {
        prop(c, "SQL", "TStrings", [get, set](Self v) {
            std::weak_ptr<VariantObject> w = weakOf(v);
            auto self = [w] {
                auto o = w.lock();
                return o && o->alive() ? Variant::object(o) : Variant::nil();
            };
            qx::script::BoundText bound;
            bound.alive = w;
            bound.read = [self, get] {
                Variant s = self();
                return s.isNil() ? std::string() : get(s);
            };
            bound.write = [self, set](const std::string& text) {
                Variant s = self();
                if (!s.isNil()) set(s, text);
            };
            return Variant::object(std::make_shared<qx::script::StringsObject>(std::move(bound)));
        });
    }
    template <class T>
    void constructor(ClassInfo* c, const char* cls, std::function<std::unique_ptr<T>()> make) const {
        if (!c) return;
        std::string name = cls;
        u.addConstructor(c, "constructor Create(AOwner: TComponent)", [make, name](Self, const ClassInfo*, const std::string&, Args& a) {
            if (qx::ui::Component* owner = a.empty() ? nullptr : qx::script::componentOf(a[0]))
                return Variant::object(std::make_shared<DataSetObject>(new DataSetHolder(owner, make(), name), name));
            return Variant::object(std::make_shared<DataSetObject>(make(), name));
        });
    }
};

// The TParam of a TcsQuery: nil when the statement has no such parameter.
Variant queryParam(const ClassInfo* from, db::Params& params, const std::string& name) {
    const ClassInfo* list = from && from->home ? from->home->findClass("TParams") : nullptr;
    if (!list) return Variant::nil();
    const qx::script::Member member = list->findMember("FINDPARAM");
    auto find = std::get_if<std::shared_ptr<qx::script::MethodInfo>>(&member);
    if (!find || !*find) return Variant::nil();
    Args a{Variant(name)};
    return (*find)->handler(qx::script::paramsRef(&params), list, "FINDPARAM", a);
}

db::Value dateOnly(const Variant& x) { return db::Value::date(qx::script::toDate(x).datePart(), DatePart::Date); }

std::vector<db::Value> keyValues(const Variant& x) {
    std::vector<db::Value> out;
    if (VariantArray* a = x.asArray())
        for (const Variant& v : a->items) out.push_back(db::storedValue(v));
    else out.push_back(db::storedValue(x));
    return out;
}

void registerStatementParam(const Reg& r) {
    ClassInfo* c = r.u.findClass("TcsStatementParam");
    if (!c) c = r.u.addClass("TcsStatementParam", "TParam");
    auto val = [](Self v) -> db::Value& { return paramOf(v).value(); };
    r.prop(c, "Name", "String", [](Self v) { return Variant(paramOf(v).name()); });
    r.prop(c, "Value", "Variant", [val](Self v) { return val(v); }, [val](Self v, const Variant& x) { val(v) = db::storedValue(x); });
    r.prop(c, "IsNull", "Boolean", [val](Self v) { return Variant(val(v).isNull()); });
    r.act(c, "procedure Clear", [val](Self v) { val(v) = db::Value::null(); });
    struct As {
        const char* name;
        const char* type;
        Variant (*get)(const db::Value&);
        db::Value (*set)(const Variant&);
    };
    const As rows[] = {
        {"AsString", "String", [](const db::Value& x) { return Variant(x.asString()); }, [](const Variant& x) { return db::Value(toText(x)); }},
        {"AsInteger", "Integer", [](const db::Value& x) { return Variant(x.asInt64()); },
         [](const Variant& x) { return db::Value(static_cast<long long>(toInt(x))); }},
        {"AsFloat", "Double", [](const db::Value& x) { return Variant(x.asNumber()); },
         [](const Variant& x) { return db::Value(qx::script::toFloat(x)); }},
        {"AsCurrency", "Currency", [](const db::Value& x) { return Variant(Currency::fromRaw(x.asScaled4())); },
         [](const Variant& x) { return db::Value(qx::script::toMoney(x)); }},
        {"AsDateTime", "TDateTime", [](const db::Value& x) { return Variant(x.asDateTime()); },
         [](const Variant& x) { return FunctionsHost().DateTimeAsDate ? dateOnly(x) : db::Value(qx::script::toDate(x)); }},
        {"AsDate", "TDateTime", [](const db::Value& x) { return Variant(x.asDateTime().datePart()); }, dateOnly},
        {"AsBoolean", "Boolean", [](const db::Value& x) { return Variant(x.asFlag()); }, [](const Variant& x) { return db::Value(toBool(x)); }},
    };
    for (const As& a : rows) {
        auto get = a.get;
        auto set = a.set;
        r.prop(c, a.name, a.type, [val, get](Self v) { return get(val(v)); }, [val, set](Self v, const Variant& x) { val(v) = set(x); });
    }
}

// Members that the statement queries share: the SQL, the parameters, preparing.
void statementMembers(const Reg& r, ClassInfo* c) {
    r.sql(c, [](Self v) { return statementOf(v).SQLText(); }, [](Self v, std::string t) { statementOf(v).SetSQL(std::move(t)); });
    r.prop(c, "DatabaseName", "String", [](Self v) { return Variant(statementOf(v).DatabaseName()); },
           [](Self v, const Variant& x) { statementOf(v).SetDatabaseName(toText(x)); });
    // The parameter is not the dataset's TParam, so the declared class is the
    // one whose members serve it.
    r.method(c, "function ParamByName(ParamName: String):TcsStatementParam", [](Self v, Args& a) {
        const std::string name = toText(a.at(0));
        try {
            statementOf(v).ParamByName(name);
        } catch (const std::out_of_range&) {
            raiseError("Параметр " + name + " не найден", "EDatabaseError");
        }
        return Variant::object(std::make_shared<StatementParam>(weakOf(v), name));
    });
    r.act(c, "procedure Prepare", [](Self v) { statementOf(v).Prepare(); });
    r.act(c, "procedure UnPrepare", [](Self v) { statementOf(v).UnPrepare(); });
}

// ---------------------------------------------------------------- the program's queries

void registerQueries(const Reg& r) {
    Unit& u = r.u;
    ClassInfo* q = u.findClass("TcsQuery");
    ClassInfo* bde = u.findClass("TcsBDEQuery");
    ClassInfo* view = u.findClass("TcsViewQuery");
    ClassInfo* exec = u.findClass("TcsExecSQLQuery");
    ClassInfo* inner = u.findClass("TqxSQLQuery");
    const char* Q = "TcsQuery";
    const char* B = "TcsBDEQuery";

    r.constructor<TcsQuery>(q, Q, [] {
        auto p = std::make_unique<TcsQuery>();
        p->SetDatabaseName(FunctionsHost().MainDatabaseName ? FunctionsHost().MainDatabaseName() : std::string());
        return p;
    });
    r.constructor<TcsBDEQuery>(bde, B, [] {
        auto p = std::make_unique<TcsBDEQuery>();
        p->SetDatabaseName("DBTEMP");
        return p;
    });
    r.constructor<TcsViewQuery>(view, "TcsViewQuery", [] {
        auto p = std::make_unique<TcsViewQuery>();
        p->SetDatabaseName(FunctionsHost().MainDatabaseName ? FunctionsHost().MainDatabaseName() : std::string());
        return p;
    });
    if (exec)
        u.addConstructor(exec, "constructor Create(AOwner: TComponent)", [](Self, const ClassInfo*, const std::string&, Args&) {
            auto p = std::make_unique<TcsExecSQLQuery>();
            p->SetDatabaseName(FunctionsHost().MainDatabaseName ? FunctionsHost().MainDatabaseName() : std::string());
            return Variant::object(std::make_shared<StatementObject>(std::move(p)));
        });

    // TcsQuery.
    r.sql(q, [Q](Self v) { return as<TcsQuery>(v, Q).SqlText(); }, [Q](Self v, std::string t) { as<TcsQuery>(v, Q).SetSqlText(std::move(t)); });
    r.prop(q, "DatabaseName", "String", [Q](Self v) { return Variant(as<TcsQuery>(v, Q).DatabaseName()); },
           [Q](Self v, const Variant& x) { as<TcsQuery>(v, Q).SetDatabaseName(toText(x)); });
    r.prop(q, "Params", "TParams", [Q](Self v) { return qx::script::paramsRef(&as<TcsQuery>(v, Q).params()); });
    for (const char* decl : {"procedure Append", "procedure Insert"}) {
        const bool append = decl[10] == 'A';
        r.act(q, decl, [Q, append](Self v) {
            TcsQuery& s = as<TcsQuery>(v, Q);
            append ? s.append() : s.insert();
            NullNumericFieldsToZero(s);
        });
    }
    r.act(q, "procedure Post", [Q](Self v) { as<TcsQuery>(v, Q).Post(); });
    r.act(q, "procedure csPost", [Q](Self v) { as<TcsQuery>(v, Q).csPost(); });
    r.act(q, "procedure csOpen", [Q](Self v) { as<TcsQuery>(v, Q).csOpen(); });
    r.act(q, "procedure csClose", [Q](Self v) { as<TcsQuery>(v, Q).csClose(); });
    r.method(q, "procedure csGotoBookmark(Bookmark: Pointer)", [Q](Self v, Args& a) {
        as<TcsQuery>(v, Q).csGotoBookmark(db::Bookmark{static_cast<std::uint64_t>(a.at(0).asIntOr(0))});
        return Variant();
    });
    r.act(q, "procedure ExecSQL", [Q](Self v) { as<TcsQuery>(v, Q).ExecSQL(); });
    r.act(q, "procedure csExecSQL", [Q](Self v) { as<TcsQuery>(v, Q).csExecSQL(); });
    r.act(q, "procedure ApplyUpdates", [Q](Self v) { as<TcsQuery>(v, Q).ApplyUpdates(); });
    r.act(q, "procedure CommitUpdates", [Q](Self v) { as<TcsQuery>(v, Q).CommitUpdates(); });
    r.act(q, "procedure ReadFields", [Q](Self v) { as<TcsQuery>(v, Q).ReadFields(); });
    r.act(q, "procedure Prepare", [Q](Self v) { as<TcsQuery>(v, Q).Prepare(); });
    r.act(q, "procedure UnPrepare", [Q](Self v) { as<TcsQuery>(v, Q).UnPrepare(); });
    if (q)
        u.addMethod(q, "function ParamByName(ParamName: String):TParam", [Q](Self v, const ClassInfo* c, const std::string&, Args& a) {
            return queryParam(c, as<TcsQuery>(v, Q).params(), toText(a.at(0)));
        });
    r.method(q, "procedure CheckLengthOfStringParam(ParName: String; L: Integer)", [Q](Self v, Args& a) {
        as<TcsQuery>(v, Q).CheckLengthOfStringParam(toText(a.at(0)), int(toInt(a.at(1))));
        return Variant();
    });
    // The read-write query writes through its key fields: the Init members
    // only name the table and the key, no statement text is built.
    r.method(q, "procedure InitInsertSQLQuery(TableName: String)", [Q](Self v, Args& a) {
        as<TcsQuery>(v, Q).MainTableName = toText(a.at(0));
        return Variant();
    });
    for (const char* decl : {"procedure InitModifySQLQuery(TableName, FieldId: String)",
                             "procedure InitDeleteSQLQuery(TableName, FieldId: String)",
                             "procedure InitUpdateObjects(TableName, FieldId: String)"})
        r.method(q, decl, [Q](Self v, Args& a) {
            TcsQuery& s = as<TcsQuery>(v, Q);
            s.MainTableName = toText(a.at(0));
            s.KeyFields = toText(a.at(1));
            return Variant();
        });
    r.flag<TcsQuery>(q, "AutoApplyUpdatesOnPost", Q, &TcsQuery::AutoApplyUpdatesOnPost);
    r.flag<TcsQuery>(q, "AutoCommitUpdatesOnPost", Q, &TcsQuery::AutoCommitUpdatesOnPost);
    r.flag<TcsQuery>(q, "csAutoEnableControls", Q, &TcsQuery::csAutoEnableControls);
    r.flag<TcsQuery>(q, "IsRWTransaction", Q, &TcsQuery::IsRWTransaction);
    r.flag<TcsQuery>(q, "IsRestrictAutoTransaction", Q, &TcsQuery::IsRestrictAutoTransaction);
    r.text<TcsQuery>(q, "KeyFields", Q, &TcsQuery::KeyFields);
    r.text<TcsQuery>(q, "NoUpdateFields", Q, &TcsQuery::NoUpdateFields);
    r.text<TcsQuery>(q, "MainTableName", Q, &TcsQuery::MainTableName);
    r.prop(q, "SQLQuery", "TqxSQLQuery", [Q](Self v) {
        return Variant::object(std::make_shared<InnerStatement>(weakOf(v), &as<TcsQuery>(v, Q).SQLQuery));
    });
    r.prop(q, "RecordCount", "Integer", [Q](Self v) { return Variant(std::int64_t{as<TcsQuery>(v, Q).recordCount()}); });

    // csPost and csExecSQL wait out a lock conflict by themselves; the retry
    // timer is theirs, so a script's start or stop of it changes nothing.
    for (ClassInfo* c : {q, bde}) {
        r.act(c, "procedure EnableTimer", [](Self) {});
        r.act(c, "procedure DisableTimer", [](Self) {});
    }

    // TcsBDEQuery.
    r.sql(bde, [B](Self v) { return as<TcsBDEQuery>(v, B).SqlText(); }, [B](Self v, std::string t) { as<TcsBDEQuery>(v, B).SetSqlText(std::move(t)); });
    r.prop(bde, "DatabaseName", "String", [B](Self v) { return Variant(as<TcsBDEQuery>(v, B).DatabaseName()); },
           [B](Self v, const Variant& x) { as<TcsBDEQuery>(v, B).SetDatabaseName(toText(x)); });
    r.prop(bde, "Params", "TParams", [B](Self v) { return qx::script::paramsRef(&as<TcsBDEQuery>(v, B).params()); });
    if (bde)
        u.addMethod(bde, "function ParamByName(ParamName: String):TParam", [B](Self v, const ClassInfo* c, const std::string&, Args& a) {
            return queryParam(c, as<TcsBDEQuery>(v, B).params(), toText(a.at(0)));
        });
    r.act(bde, "procedure Post", [B](Self v) { as<TcsBDEQuery>(v, B).Post(); });
    r.act(bde, "procedure csPost", [B](Self v) { as<TcsBDEQuery>(v, B).csPost(); });
    r.act(bde, "procedure csOpen", [B](Self v) { as<TcsBDEQuery>(v, B).csOpen(); });
    r.act(bde, "procedure csClose", [B](Self v) { as<TcsBDEQuery>(v, B).csClose(); });
    r.act(bde, "procedure ExecSQL", [B](Self v) { as<TcsBDEQuery>(v, B).ExecSQL(); });
    r.act(bde, "procedure csExecSQL", [B](Self v) { as<TcsBDEQuery>(v, B).csExecSQL(); });
    r.method(bde, "procedure csGotoBookmark(Bookmark: Pointer)", [B](Self v, Args& a) {
        as<TcsBDEQuery>(v, B).csGotoBookmark(db::Bookmark{static_cast<std::uint64_t>(a.at(0).asIntOr(0))});
        return Variant();
    });
    r.method(bde, "procedure CheckLengthOfStringParam(ParName: String; L: Integer)", [B](Self v, Args& a) {
        as<TcsBDEQuery>(v, B).CheckLengthOfStringParam(toText(a.at(0)), int(toInt(a.at(1))));
        return Variant();
    });
    r.method(bde, "procedure InitInsertSQLQuery(TableName: String)", [B](Self v, Args& a) {
        as<TcsBDEQuery>(v, B).InitInsertSQLQuery(toText(a.at(0)));
        return Variant();
    });
    r.method(bde, "procedure InitModifySQLQuery(TableName, FieldId: String)", [B](Self v, Args& a) {
        as<TcsBDEQuery>(v, B).InitModifySQLQuery(toText(a.at(0)), toText(a.at(1)));
        return Variant();
    });
    r.method(bde, "procedure InitDeleteSQLQuery(TableName, FieldId: String)", [B](Self v, Args& a) {
        as<TcsBDEQuery>(v, B).InitDeleteSQLQuery(toText(a.at(0)), toText(a.at(1)));
        return Variant();
    });
    r.method(bde, "procedure InitUpdateObjects(TableName, FieldId: String)", [B](Self v, Args& a) {
        as<TcsBDEQuery>(v, B).InitUpdateObjects(toText(a.at(0)), toText(a.at(1)));
        return Variant();
    });
    r.flag<TcsBDEQuery>(bde, "AutoApplyUpdatesOnPost", B, &TcsBDEQuery::AutoApplyUpdatesOnPost);
    r.flag<TcsBDEQuery>(bde, "AutoCommitUpdatesOnPost", B, &TcsBDEQuery::AutoCommitUpdatesOnPost);
    r.flag<TcsBDEQuery>(bde, "csAutoEnableControls", B, &TcsBDEQuery::csAutoEnableControls);

    // TcsViewQuery and TcsExecSQLQuery.
    statementMembers(r, view);
    statementMembers(r, exec);
    statementMembers(r, inner);
    r.act(view, "procedure Last", [](Self v) { as<TcsViewQuery>(v, "TcsViewQuery").Last(); });
    r.prop(view, "RecordCount", "Integer", [](Self v) { return Variant(std::int64_t{as<TcsViewQuery>(v, "TcsViewQuery").RecordCount()}); });
    r.prop(view, "IsRestrictAutoTransaction", "Boolean",
           [](Self v) { return Variant(as<TcsViewQuery>(v, "TcsViewQuery").IsRestrictAutoTransaction); },
           [](Self v, const Variant& x) { as<TcsViewQuery>(v, "TcsViewQuery").IsRestrictAutoTransaction = toBool(x); });
    r.method(exec, "function ExecSQL: Integer", [](Self v, Args&) { return Variant(execOf(v).ExecSQL()); });
    r.prop(exec, "RowsAffected", "Integer", [](Self v) { return Variant(execOf(v).RowsAffected()); });
    r.prop(exec, "IsRestrictAutoTransaction", "Boolean", [](Self v) { return Variant(execOf(v).IsRestrictAutoTransaction); },
           [](Self v, const Variant& x) { execOf(v).IsRestrictAutoTransaction = toBool(x); });
    r.prop(inner, "SQLConnection", "TqxSqlConnection", [](Self v) {
        return qx::script::hostObject(statementOf(v).SQLConnection(), "TqxSqlConnection");
    });
}

// ---------------------------------------------------------------- class library data classes

TqxSqlConnection& connectionOf(Self v) {
    auto* c = qx::script::objectAs<TqxSqlConnection>(v);
    if (!c || !v.liveObject() || v.liveObject()->className() != "TqxSqlConnection")
        raiseError("Соединение не существует", "EAccessViolation");
    return *c;
}

db::LocalDatabase& localOf(Self v) {
    auto* d = qx::script::objectAs<db::LocalDatabase>(v);
    if (!d || v.liveObject()->className() != "TDatabase") raiseError("База данных не существует", "EAccessViolation");
    return *d;
}

void registerDataSets(const Reg& r) {
    Unit& u = r.u;
    ClassInfo* dataset = u.findClass("TDataSet");
    ClassInfo* bdeSet = u.findClass("TBDEDataSet");
    ClassInfo* dbSet = u.findClass("TDBDataSet");
    ClassInfo* database = u.findClass("TDatabase");
    ClassInfo* connection = u.findClass("TCustomConnection");
    ClassInfo* sqlConnection = u.findClass("TqxSqlConnection");
    const char* D = "TDataSet";

    r.prop(dataset, "State", "TDataSetState", [D](Self v) { return Variant(std::int64_t(as<db::DataSet>(v, D).state())); });

    // TBDEDataSet: the local query's cached updates.
    const char* B = "TBDEDataSet";
    r.act(bdeSet, "procedure ApplyUpdates", [B](Self v) {
        if (auto* q = dynamic_cast<TcsBDEQuery*>(dataSetOfSelf(v))) q->ApplyUpdates();
        else as<db::ClientDataSet>(v, B).applyUpdates();
    });
    r.act(bdeSet, "procedure CommitUpdates", [B](Self v) { as<db::ClientDataSet>(v, B).mergeChangeLog(); });
    r.act(bdeSet, "procedure CancelUpdates", [B](Self v) { as<db::ClientDataSet>(v, B).cancelUpdates(); });
    for (const char* decl : {"procedure Append", "procedure Insert"}) {
        const bool append = decl[10] == 'A';
        r.act(bdeSet, decl, [B, append](Self v) {
            db::DataSet& s = as<db::DataSet>(v, B);
            append ? s.append() : s.insert();
            NullNumericFieldsToZero(s);
        });
    }
    r.prop(bdeSet, "CachedUpdates", "Boolean", [B](Self v) { return Variant(as<db::ClientDataSet>(v, B).logChanges()); },
           [B](Self v, const Variant& x) { as<db::ClientDataSet>(v, B).setLogChanges(toBool(x)); });
    // Local queries read their rows whole; the flag is kept for the scripts that set it.
    r.prop(
        dbSet, "UniDirectional", "Boolean",
        [](Self v) {
            as<db::DataSet>(v, "TDBDataSet");
            return Variant(false);
        },
        [](Self v, const Variant& x) {
            as<db::DataSet>(v, "TDBDataSet");
            toBool(x);
        });
    r.prop(dbSet, "Database", "TDatabase", [](Self v) {
        return qx::script::hostObject(as<TcsBDEQuery>(v, "TDBDataSet").Database(), "TDatabase", "TComponent");
    });

    // TDatabase: the local database's transaction.
    r.act(database, "procedure StartTransaction", [](Self v) { localOf(v).startTransaction(); });
    r.act(database, "procedure Commit", [](Self v) { localOf(v).commit(); });
    r.act(database, "procedure Rollback", [](Self v) { localOf(v).rollback(); });
    r.prop(database, "InTransaction", "Boolean", [](Self v) { return Variant(localOf(v).inTransaction()); });

    // The program's connection.
    r.act(connection, "procedure Open", [](Self v) { connectionOf(v).Open(); });
    r.act(connection, "procedure Close", [](Self v) { connectionOf(v).Close(); });
    r.act(sqlConnection, "procedure StartGlobalTransaction", [](Self v) { connectionOf(v).StartGlobalTransaction(); });
    r.act(sqlConnection, "procedure CommitGlobalTransaction", [](Self v) { connectionOf(v).CommitGlobalTransaction(); });
    r.act(sqlConnection, "procedure RollbackGlobalTransaction", [](Self v) { connectionOf(v).RollbackGlobalTransaction(); });
    r.prop(sqlConnection, "DatabaseName", "String", [](Self v) { return Variant(connectionOf(v).Name()); });
    using Flag = std::pair<const char*, bool TqxSqlConnection::*>;
    for (const Flag& f : {Flag{"IsGlobalTransaction", &TqxSqlConnection::IsGlobalTransaction},
                          Flag{"IsROSupported", &TqxSqlConnection::IsROSupported},
                          Flag{"IsCustomSupported", &TqxSqlConnection::IsCustomSupported}}) {
        const char* name = f.first;
        auto m = f.second;
        r.prop(sqlConnection, name, "Boolean", [m](Self v) { return Variant(connectionOf(v).*m); },
               [m](Self v, const Variant& x) { connectionOf(v).*m = toBool(x); });
    }
}

// ---------------------------------------------------------------- field definitions

// The field definitions of a dataset, reached through the dataset.
class FieldDefsObject : public qx::script::ScriptObject {
public:
    FieldDefsObject(std::weak_ptr<VariantObject> owner, db::DataSet* ds, int index = -1)
        : owner_(std::move(owner)), ds_(ds), index_(index) {}
    void* address() const noexcept override {
        auto o = owner_.lock();
        return o && o->alive() ? ds_ : nullptr;
    }
    std::string className() const override { return index_ < 0 ? "TFieldDefs" : "TFieldDef"; }
    db::DataSet& dataSet() const {
        if (!address()) raiseError("Набор данных не существует", "EAccessViolation");
        return *ds_;
    }
    db::FieldDef& def() const {
        auto& defs = dataSet().fieldDefs();
        if (index_ < 0 || index_ >= int(defs.size())) qx::script::raiseError("Определение поля не существует", "EListError");
        return defs[std::size_t(index_)];
    }
    std::weak_ptr<VariantObject> owner() const { return owner_; }

private:
    std::weak_ptr<VariantObject> owner_;
    db::DataSet* ds_;
    int index_;
};

FieldDefsObject& defsOf(Self v) {
    auto* o = dynamic_cast<FieldDefsObject*>(v.liveObject());
    if (!o) raiseError("Определения полей не существуют", "EAccessViolation");
    return *o;
}

// The class library's field types in their order, as the program's kinds.
constexpr const char* fieldTypeNames =
    "ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, "
    "ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, "
    "ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, "
    "ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd";

db::FieldType fieldTypeOf(std::int64_t ordinal) {
    using T = db::FieldType;
    static const T kinds[] = {T::Unknown, T::String,   T::SmallInt, T::Integer,  T::Integer, T::Boolean, T::Float,
                              T::Currency, T::Currency, T::Date,     T::Time,     T::DateTime, T::Blob,  T::Blob,
                              T::Integer,  T::Blob,     T::Memo,     T::Blob,     T::Memo,     T::Blob,  T::Blob,
                              T::Blob,     T::Unknown,  T::String,   T::String,   T::LargeInt};
    if (ordinal < 0 || ordinal >= std::int64_t(std::size(kinds)) || kinds[ordinal] == T::Unknown)
        raiseError("Тип поля не поддерживается", "EDatabaseError");
    return kinds[ordinal];
}

std::int64_t ordinalOf(db::FieldType t) {
    using T = db::FieldType;
    switch (t) {
    case T::String: return 1;
    case T::SmallInt: return 2;
    case T::Integer: return 3;
    case T::Boolean: return 5;
    case T::Float: return 6;
    case T::Currency: return 7;
    case T::Date: return 9;
    case T::Time: return 10;
    case T::DateTime: return 11;
    case T::Blob: return 15;
    case T::Memo: return 16;
    case T::LargeInt: return 25;
    default: return 0;
    }
}

void registerFieldDefs(const Reg& r) {
    Unit& u = r.u;
    u.addEnum("TFieldType", fieldTypeNames);
    ClassInfo* dataset = u.findClass("TDataSet");
    ClassInfo* defs = u.findClass("TFieldDefs");
    ClassInfo* def = u.findClass("TFieldDef");
    r.prop(dataset, "FieldDefs", "TFieldDefs", [](Self v) {
        return Variant::object(std::make_shared<FieldDefsObject>(weakOf(v), &as<db::DataSet>(v, "TDataSet")));
    });
    r.method(defs, "procedure Add(const Name: string; DataType: TFieldType; Size: Integer; Required: Boolean)", [](Self v, Args& a) {
        const int size = a.size() > 2 && !a[2].isEmpty() ? int(toInt(a[2])) : 0;
        const bool required = a.size() > 3 && !a[3].isEmpty() && toBool(a[3]);
        defsOf(v).dataSet().addFieldDef(toText(a.at(0)), fieldTypeOf(toInt(a.at(1))), size, required);
        return Variant();
    });
    r.act(defs, "procedure Clear", [](Self v) { defsOf(v).dataSet().fieldDefs().clear(); });
    r.prop(defs, "Count", "Integer", [](Self v) { return Variant(std::int64_t(defsOf(v).dataSet().fieldDefs().size())); });
    if (defs)
        u.addDefaultProperty(defs, "Items", "Integer", "TFieldDef", [](Self v, const ClassInfo*, const std::string&, Args& a) {
            FieldDefsObject& o = defsOf(v);
            const std::int64_t i = toInt(a.at(0));
            if (i < 0 || i >= std::int64_t(o.dataSet().fieldDefs().size())) qx::script::raiseError("Индекс списка за границами (" + std::to_string(i) + ")", "EListError");
            return Variant::object(std::make_shared<FieldDefsObject>(o.owner(), &o.dataSet(), int(i)));
        }, true);
    r.prop(def, "Name", "String", [](Self v) { return Variant(defsOf(v).def().name); });
    r.prop(def, "DataType", "TFieldType", [](Self v) { return Variant(ordinalOf(defsOf(v).def().type)); });
    r.prop(def, "Size", "Integer", [](Self v) { return Variant(std::int64_t{defsOf(v).def().size}); });
    r.prop(def, "Required", "Boolean", [](Self v) { return Variant(defsOf(v).def().required); });
}

// ---------------------------------------------------------------- client datasets and memory tables

void addIndex(db::ClientDataSet& ds, const std::string& name, const std::string& fields, std::int64_t options,
              const std::string& descFields) {
    // TIndexOptions: ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ...
    const bool unique = options & 2;
    const bool allDesc = options & 4;
    std::vector<std::string> desc = indexFieldList(descFields);
    std::string spec;
    for (const std::string& f : indexFieldList(fields)) {
        bool d = allDesc;
        for (const std::string& x : desc) d = d || UpperCaseRus(x) == UpperCaseRus(f);
        spec += (spec.empty() ? "" : ";") + f + (d ? " DESC" : "");
    }
    if (spec.empty()) raiseError("Индекс " + name + " не содержит полей", "EDatabaseError");
    db::IndexDef def{name, spec, unique, bool(options & 1)};
    auto& defs = ds.indexDefs();
    for (const db::IndexDef& d : defs)
        if (CompareTextAnsi(d.name, name) == 0) raiseError("Индекс " + name + " уже существует", "EDatabaseError");
    if (unique)
        if (auto* s = dynamic_cast<ScriptClientDataSet*>(&ds))
            for (int r = 0; r < s->storedRecordCount(); ++r) {
                std::vector<db::Value> values;
                for (int c = 0; c < s->fieldCount(); ++c) values.push_back(s->storedValue(r, c));
                if (s->duplicateOf(def, values, s->storedBookmark(r).id) >= 0)
                    raiseError("Нарушение уникальности ключа индекса " + name, "EDatabaseError");
            }
    defs.push_back(std::move(def));
}

void registerClientDataSets(const Reg& r) {
    Unit& u = r.u;
    ClassInfo* cds = u.findClass("TCustomClientDataSet");
    ClassInfo* client = u.findClass("TClientDataSet");
    ClassInfo* mem = u.findClass("TkbmCustomMemTable");
    ClassInfo* kbm = u.findClass("TkbmMemTable");
    const char* C = "TCustomClientDataSet";
    const char* M = "TkbmMemTable";
    r.constructor<db::ClientDataSet>(client, "TClientDataSet", [] { return NewScriptClientDataSet(); });
    r.constructor<db::ClientDataSet>(kbm, M, [] { return NewScriptClientDataSet(); });

    for (ClassInfo* c : {cds, mem}) {
        const char* cls = c == mem ? M : C;
        r.act(c, "procedure CreateDataSet", [cls](Self v) { as<db::ClientDataSet>(v, cls).createDataSet(); });
        r.act(c, "procedure EmptyDataSet", [cls](Self v) { as<db::ClientDataSet>(v, cls).emptyDataSet(); });
        r.method(c, "procedure LoadFromFile(const FileName : String)", [cls](Self v, Args& a) {
            LoadDataPacketFile(as<db::ClientDataSet>(v, cls), toText(a.at(0)));
            return Variant();
        });
        r.method(c, "procedure SaveToFile(const FileName : String)", [cls](Self v, Args& a) {
            SaveDataPacketFile(as<db::ClientDataSet>(v, cls), toText(a.at(0)));
            return Variant();
        });
        r.prop(c, "RecordCount", "Integer", [cls](Self v) { return Variant(std::int64_t{as<db::ClientDataSet>(v, cls).recordCount()}); });
        r.prop(c, "IndexName", "String", [cls](Self v) { return Variant(as<db::ClientDataSet>(v, cls).indexName()); },
               [cls](Self v, const Variant& x) { as<db::ClientDataSet>(v, cls).setIndexName(toText(x)); });
        r.prop(c, "IndexFieldNames", "String", [cls](Self v) { return Variant(as<db::ClientDataSet>(v, cls).indexFieldNames()); },
               [cls](Self v, const Variant& x) { as<db::ClientDataSet>(v, cls).setIndexFieldNames(toText(x)); });
    }
    r.method(cds, "procedure CloneCursor(Source : TCustomClientDataSet; Reset: Boolean; KeepSettings: Boolean)", [C](Self v, Args& a) {
        auto* self = dynamic_cast<ScriptClientDataSet*>(&as<db::ClientDataSet>(v, C));
        db::DataSet* source = dataSetOfSelf(a.at(0));
        if (!source) raiseError("Набор данных не существует", "EAccessViolation");
        if (!self) raiseError("Этот набор данных не может быть клоном", "EDatabaseError");
        self->cloneCursor(*source, a.size() > 1 && toBool(a[1]), a.size() > 2 && toBool(a[2]));
        return Variant();
    });
    r.method(cds, "procedure DeleteIndex(const Name: String)", [C](Self v, Args& a) {
        db::ClientDataSet& ds = as<db::ClientDataSet>(v, C);
        const std::string name = toText(a.at(0));
        auto& defs = ds.indexDefs();
        for (auto it = defs.begin(); it != defs.end(); ++it)
            if (CompareTextAnsi(it->name, name) == 0) {
                if (CompareTextAnsi(ds.indexName(), name) == 0) ds.setIndexName({});
                defs.erase(it);
                return Variant();
            }
        raiseError("Индекс " + name + " не найден", "EDatabaseError");
    });
    r.method(cds,
             "procedure AddIndex(const Name, Fields: string; Options: TIndexOptions; const DescFields: String; const "
             "CaseInsFields: String; const GroupingLevel: Integer)",
             [C](Self v, Args& a) {
                 auto text = [&a](std::size_t i) { return i < a.size() && !a[i].isEmpty() ? toText(a[i]) : std::string(); };
                 addIndex(as<db::ClientDataSet>(v, C), text(0), text(1), a.size() > 2 && !a[2].isEmpty() ? toInt(a[2]) : 0, text(3));
                 return Variant();
             });
    r.method(cds, "function FindKey(const KeyValues: array): Boolean",
             [C](Self v, Args& a) { return Variant(as<db::ClientDataSet>(v, C).findKey(keyValues(a.at(0)))); });
    r.method(cds, "procedure FindNearest(const KeyValues: array)", [C](Self v, Args& a) {
        as<db::ClientDataSet>(v, C).findNearest(keyValues(a.at(0)));
        return Variant();
    });

    // The memory table copies records in and out.
    r.method(mem, "procedure LoadFromDataSet(Source:TDataSet)", [M](Self v, Args& a) {
        db::ClientDataSet& self = as<db::ClientDataSet>(v, M);
        db::DataSet* source = dataSetOfSelf(a.at(0));
        if (!source) raiseError("Набор данных не существует", "EAccessViolation");
        std::vector<db::FieldDef> defs;
        std::vector<int> columns;
        for (int i = 0; i < source->fieldCount(); ++i) {
            const db::Field& f = source->field(i);
            if (f.kind() != db::FieldKind::Data) continue;
            defs.push_back({f.name(), f.type(), f.size(), false});
            columns.push_back(i);
        }
        std::vector<std::vector<db::Value>> rows;
        const db::Bookmark at = source->active() ? source->bookmark() : db::Bookmark{};
        source->disableControls();
        try {
            for (source->first(); !source->eof(); source->next()) {
                std::vector<db::Value> row;
                for (int i : columns) row.push_back(source->field(i).value());
                rows.push_back(std::move(row));
            }
            if (!at.empty() && source->bookmarkValid(at)) source->gotoBookmark(at);
        } catch (...) {
            source->enableControls();
            throw;
        }
        source->enableControls();
        self.close();
        self.fieldDefs() = defs;
        self.createDataSet();
        self.setLogChanges(false);
        for (const auto& row : rows) self.appendRecord(row);
        self.setLogChanges(true);
        self.first();
        return Variant();
    });
    r.method(mem, "procedure SaveToDataSet(Destination:TDataSet)", [M](Self v, Args& a) {
        db::ClientDataSet& self = as<db::ClientDataSet>(v, M);
        db::DataSet* target = dataSetOfSelf(a.at(0));
        if (!target) raiseError("Набор данных не существует", "EAccessViolation");
        std::vector<std::pair<int, db::Field*>> pairs;
        for (int i = 0; i < self.fieldCount(); ++i)
            if (db::Field* f = target->findField(self.field(i).name()); f && f->kind() == db::FieldKind::Data) pairs.emplace_back(i, f);
        for (int r = 0; r < self.storedRecordCount(); ++r) {
            target->append();
            for (auto [i, f] : pairs) f->setValue(self.storedValue(r, i));
            target->post();
        }
        return Variant();
    });
    using Decl = std::pair<const char*, bool>;
    for (const Decl& d : {Decl{"procedure LoadFromStream(Stream:TStream)", false}, Decl{"procedure SaveToStream(Stream: TStream)", true}}) {
        const char* decl = d.first;
        const bool s = d.second;
        r.method(mem, decl, [M, s](Self v, Args& a) {
            qx::script::StreamObject* stream = qx::script::streamOf(a.at(0));
            if (!stream) raiseError("Поток не существует", "EAccessViolation");
            if (s) {
                stream->write(DataPacketText(as<db::ClientDataSet>(v, M)));
            } else {
                LoadDataPacket(as<db::ClientDataSet>(v, M), std::string_view(stream->bytes).substr(std::min(stream->position, stream->bytes.size())));
                stream->position = stream->bytes.size();
            }
            return Variant();
        });
    }
}

} // namespace script_data_classes

std::unique_ptr<db::ClientDataSet> NewScriptClientDataSet() { return std::make_unique<script_data_classes::ScriptClientDataSet>(); }

void RegisterDataClassMembers(Unit& u) {
    using namespace script_data_classes;
    const Reg r{u};
    registerStatementParam(r);
    registerQueries(r);
    registerDataSets(r);
    registerFieldDefs(r);
    registerClientDataSets(r);
}
