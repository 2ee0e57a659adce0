#include "core/data/Schema.h"
#include "platform/os/TextCase.h"

#include "platform/db/SqlText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

using namespace qx::db;

namespace schema {

namespace {

bool exists(Attachment& att, std::string_view probe, const std::vector<std::string>& args) {
    Transaction tx(att, {.readOnly = true});
    Statement s(att, probe);
    const auto names = s.paramNames();
    for (size_t i = 0; i < names.size() && i < args.size(); ++i) s.set(names[i], qx::os::upperLatin(args[i]));
    Cursor c = s.open(tx);
    return c.next() && c[0].asInt64() > 0;
}

bool tableExists(Attachment& att, const std::string& table) {
    return exists(att, "SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = :T", {table});
}

bool objectExists(Attachment& att, const Object& o) {
    const std::string kind = qx::os::upperLatin(o.kind);
    if (kind == "DOMAIN")
        return exists(att, "SELECT COUNT(*) FROM rdb$fields WHERE rdb$field_name = :N", {o.name});
    if (kind == "PROCEDURE")
        return exists(att, "SELECT COUNT(*) FROM rdb$procedures WHERE rdb$procedure_name = :N", {o.name});
    if (kind == "TRIGGER")
        return exists(att, "SELECT COUNT(*) FROM rdb$triggers WHERE rdb$trigger_name = :N", {o.name});
    if (kind == "EXCEPTION")
        return exists(att, "SELECT COUNT(*) FROM rdb$exceptions WHERE rdb$exception_name = :N", {o.name});
    if (kind == "VIEW")
        return tableExists(att, o.name);
    if (kind == "FUNCTION")
        return exists(att, "SELECT COUNT(*) FROM rdb$functions WHERE rdb$function_name = :N AND "
                           "rdb$package_name IS NULL", {o.name});
    throw DbError("unknown kind of schema object: " + o.kind);
}

// How a column stands in the catalogue.
enum class ColumnState { Missing, Present, FillPending };

// A column added with a fill value carries that value as its DEFAULT until
// the rows have it; a DEFAULT still in place means a fill that a previous run
// did not finish.
ColumnState columnState(Attachment& att, const std::string& table, const Column& column) {
    Transaction tx(att, {.readOnly = true});
    Statement s(att, "SELECT rdb$default_source FROM rdb$relation_fields WHERE rdb$relation_name = :T "
                     "AND rdb$field_name = :F");
    s.set("T", qx::os::upperLatin(table));
    s.set("F", qx::os::upperLatin(column.name));
    Cursor c = s.open(tx);
    if (!c.next()) return ColumnState::Missing;
    return !column.fill.empty() && !c[0].isNull() ? ColumnState::FillPending : ColumnState::Present;
}

// The engine's major version ("3.0.11" gives 3).
int engineMajor(Attachment& att) {
    const std::string v = att.serverVersion();
    return v.empty() ? 0 : std::atoi(v.c_str());
}

constexpr int kNameRetries = 200;

// A name the engine generated itself (RDB$PRIMARY7, INTEG_12, ...) is
// already taken.
bool isEngineNameTaken(std::string_view message) {
    if (message.find("cannot create index RDB$") != std::string_view::npos) return true;
    return message.find("violation of PRIMARY or UNIQUE KEY constraint") != std::string_view::npos &&
           (message.find("RDB$INDICES") != std::string_view::npos ||
            message.find("RDB$RELATION_CONSTRAINTS") != std::string_view::npos);
}

// Runs the steps of one ensureSchema call: each step's failure raises or is
// recorded, as asked.
class Runner {
public:
    Runner(Attachment& att, OnFailure onFailure, const std::function<void()>& beforeChange)
        : att_(att), onFailure_(onFailure), beforeChange_(beforeChange) {}

    // Runs `step`; true when it went through. `statement` names what ran
    // last, for the failure record.
    template <class Step>
    bool step(const std::string& object, Step&& fn) {
        statement_.clear();
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            if (onFailure_ == OnFailure::Raise) throw;
            report.failures.push_back({object, statement_, e.what()});
            return false;
        }
    }

    // The engine names primary keys, indexes and constraints left unnamed
    // from counters of its own. A process killed at the wrong moment can
    // lose the last steps of those counters while the names they gave stay
    // in use, so the next statement is refused for a name it did not choose.
    // Each try takes the next number: the statement is tried again, a
    // bounded number of times.
    void run(const std::string& ddl) {
        statement_ = ddl;
        if (beforeChange_) {
            beforeChange_();
            beforeChange_ = nullptr;
        }
        for (int attempt = 1;; ++attempt) {
            try {
                Transaction tx(att_);
                att_.executeImmediate(tx, ddl);
                tx.commit();
                return;
            } catch (const std::exception& e) {
                if (attempt >= kNameRetries || !isEngineNameTaken(e.what())) throw;
            }
        }
    }
    void lookUp(const std::string& probe) { statement_ = probe; }

    int major() {
        if (major_ < 0) major_ = engineMajor(att_);
        return major_;
    }

    Report report;

private:
    Attachment& att_;
    OnFailure onFailure_;
    std::function<void()> beforeChange_;
    std::string statement_;
    int major_ = -1;
};

} // namespace

Report ensureSchema(Attachment& att, const std::vector<Unit>& units, OnFailure onFailure,
                    const std::function<void()>& beforeChange) {
    Runner r(att, onFailure, beforeChange);
    for (const Unit& unit : units) {
        for (const Table& t : unit.tables) {
            const std::string name = sqlIdentifier(t.name);
            bool exists = false;
            if (!r.step("table " + t.name, [&] {
                    r.lookUp("table " + t.name);
                    exists = tableExists(att, t.name);
                }))
                continue;
            if (!exists) {
                std::string ddl = "CREATE TABLE " + name + " (";
                for (size_t i = 0; i < t.columns.size(); ++i) {
                    if (i) ddl += ", ";
                    ddl += sqlIdentifier(t.columns[i].name) + " " + t.columns[i].type;
                }
                if (!t.primaryKey.empty()) ddl += ", PRIMARY KEY (" + t.primaryKey + ")";
                ddl += ")";
                if (r.step("table " + t.name, [&] { r.run(ddl); })) r.report.created.push_back("table " + t.name);
                continue;
            }
            for (const Column& c : t.columns) {
                const std::string object = "column " + t.name + "." + c.name;
                const std::string column = sqlIdentifier(c.name);
                r.step(object, [&] {
                    r.lookUp("column " + t.name + "." + c.name);
                    ColumnState state = columnState(att, t.name, c);
                    if (state == ColumnState::Present) return;
                    if (state == ColumnState::Missing) {
                        r.run("ALTER TABLE " + name + " ADD " + column + " " + c.type +
                              (c.fill.empty() ? "" : " DEFAULT " + c.fill));
                        r.report.created.push_back(object);
                        if (c.fill.empty()) return;
                    }
                    r.run("UPDATE " + name + " SET " + column + " = " + c.fill + " WHERE " + column + " IS NULL");
                    r.run("ALTER TABLE " + name + " ALTER " + column + " DROP DEFAULT");
                    if (state == ColumnState::FillPending) r.report.created.push_back("rows " + object);
                });
            }
        }
        for (const Object& o : unit.objects) {
            const std::string object = o.kind + " " + o.name;
            if (o.optional) {
                try {
                    if (objectExists(att, o)) continue;
                    r.run(o.ddl);
                    r.report.created.push_back(object);
                } catch (const std::exception&) {
                }
                continue;
            }
            r.step(object, [&] {
                r.lookUp(object);
                if (objectExists(att, o)) return;
                if (!o.when.empty()) {
                    Transaction tx(att, {.readOnly = true});
                    if (selectValue(att, tx, o.when).asInt64() == 0) return;
                }
                r.run(o.ddl);
                r.report.created.push_back(object);
            });
        }
        for (const Seed& s : unit.seeds) {
            r.step("rows " + s.description, [&] {
                r.lookUp(s.probe);
                Transaction tx(att);
                if (selectValue(att, tx, s.probe).asInt64() == 0) {
                    r.lookUp(s.insert);
                    att.executeImmediate(tx, s.insert);
                    tx.commit();
                    r.report.created.push_back("rows " + s.description);
                }
            });
        }
        for (const Generator& g : unit.generators) {
            r.step("generator " + g.name, [&] {
                r.lookUp("generator " + g.name);
                if (exists(att, "SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = :N", {g.name}))
                    return;
                int64_t maxId = 0;
                if (!g.table.empty()) {
                    // Start above the ids already there, so the next id is free.
                    Transaction tx(att, {.readOnly = true});
                    maxId = selectValue(att, tx, "SELECT MAX(Id) FROM " + sqlIdentifier(g.table)).asInt64();
                }
                // One statement makes the generator and its start, so no run
                // can leave it made and not yet set. Engines before 4 take the
                // start as the current value, later ones as the next one.
                const int64_t start = r.major() >= 4 ? maxId + 1 : maxId;
                r.run("CREATE SEQUENCE " + sqlIdentifier(g.name) + " START WITH " + std::to_string(start));
                r.report.created.push_back("generator " + g.name);
            });
        }
        for (const Index& ix : unit.indexes) {
            r.step("index " + ix.name, [&] {
                r.lookUp("index " + ix.name);
                if (exists(att, "SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = :N", {ix.name})) return;
                r.run(std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " + sqlIdentifier(ix.name) +
                      " ON " + sqlIdentifier(ix.table) + " (" + ix.columns + ")");
                r.report.created.push_back("index " + ix.name);
            });
        }
    }
    return r.report;
}

} // namespace schema
