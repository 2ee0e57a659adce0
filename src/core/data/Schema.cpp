#include "core/data/Schema.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using namespace qx::db;

namespace schema {

namespace {

std::string upper(std::string_view s) { return qx::os::upperLatin(s); }

// The names of the catalogue, read in one transaction: a check of an
// up-to-date database then costs one transaction instead of one per object
// (with a shared engine every transaction start is a synchronous write).
// What a run creates is added as it goes. A check of a few objects (a
// module's tables made when it first runs) looks each one up by its name
// instead, in one read-only transaction: reading the whole catalogue costs
// as much as the rest of such a module's work.
class Catalogue {
public:
    Catalogue(Attachment& att, bool byName) : att_(att), byName_(byName) {}

    bool has(std::string_view kind, const std::string& name) {
        const std::string k = key(kind, upper(name));
        if (names_.count(k)) return true;
        if (!byName_) {
            load();
            return names_.count(k) != 0;
        }
        if (absent_.count(k)) return false;
        if (lookUp(kind, upper(name))) {
            names_.insert(k);
            return true;
        }
        absent_.insert(k);
        return false;
    }
    void add(std::string_view kind, const std::string& name) {
        const std::string k = key(kind, upper(name));
        names_.insert(k);
        absent_.erase(k);
    }

    // A column: missing, or present with or without a default.
    std::optional<bool> columnHasDefault(const std::string& table, const std::string& column) {
        columnsOf(table);
        auto it = columns_.find(upper(table) + "." + upper(column));
        if (it == columns_.end()) return std::nullopt;
        return it->second;
    }
    void setColumn(const std::string& table, const std::string& column, bool hasDefault) {
        // Read before it is set, so that a later read does not undo it.
        columnsOf(table);
        columns_[upper(table) + "." + upper(column)] = hasDefault;
    }

private:
    static std::string key(std::string_view kind, const std::string& name) {
        return std::string(kind) + ":" + name;
    }
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    Transaction& lookUps() {
        if (!lookUps_) lookUps_.emplace(att_, TransactionOptions{.readOnly = true});
        return *lookUps_;
    }

    Statement& statement(const std::string& sql) {
        auto& st = statements_[sql];
        if (!st) st = std::make_unique<Statement>(att_, sql);
        return *st;
    }

    bool lookUp(std::string_view kind, const std::string& name) {
        static const std::unordered_map<std::string_view, const char*> bySql = {
            {"RELATION", "SELECT 1 FROM rdb$relations WHERE rdb$relation_name = :N"},
            {"DOMAIN", "SELECT 1 FROM rdb$fields WHERE rdb$field_name = :N"},
            {"PROCEDURE", "SELECT 1 FROM rdb$procedures WHERE rdb$procedure_name = :N"},
            {"TRIGGER", "SELECT 1 FROM rdb$triggers WHERE rdb$trigger_name = :N"},
            {"EXCEPTION", "SELECT 1 FROM rdb$exceptions WHERE rdb$exception_name = :N"},
            {"FUNCTION", "SELECT 1 FROM rdb$functions WHERE rdb$function_name = :N AND rdb$package_name IS NULL"},
            {"GENERATOR", "SELECT 1 FROM rdb$generators WHERE rdb$generator_name = :N"},
            {"INDEX", "SELECT 1 FROM rdb$indices WHERE rdb$index_name = :N"},
            {"CONSTRAINT", "SELECT 1 FROM rdb$relation_constraints WHERE rdb$constraint_name = :N"},
        };
        const auto it = bySql.find(kind);
        if (it == bySql.end()) return false;
        Statement& st = statement(it->second);
        st.set("N", Value(name));
        Cursor c = st.open(lookUps());
        return c.next();
    }

    // The columns of a table (all of them, read once, in the mode that
    // reads the whole catalogue).
    void columnsOf(const std::string& table) {
        if (!byName_) {
            load();
            return;
        }
        const std::string t = upper(table);
        if (!columnsRead_.insert(t).second) return;
        Statement& st = statement(
            "SELECT rdb$field_name, CASE WHEN rdb$default_source IS NULL THEN 0 ELSE 1 END FROM rdb$relation_fields "
            "WHERE rdb$relation_name = :T");
        st.set("T", Value(t));
        Cursor c = st.open(lookUps());
        while (c.next()) columns_.emplace(t + "." + trimmed(c[0].asString()), c[1].asInt64() != 0);
    }

    void load() {
        if (loaded_) return;
        Transaction tx(att_, {.readOnly = true});
        const struct {
            const char* kind;
            const char* sql;
        } lists[] = {
            {"RELATION", "SELECT rdb$relation_name FROM rdb$relations"},
            // The engine's own domains (RDB$1234, one per column typed without a
            // domain) are most of the rows and never a name of the units.
            {"DOMAIN", "SELECT rdb$field_name FROM rdb$fields WHERE rdb$field_name NOT STARTING WITH 'RDB$'"},
            {"PROCEDURE", "SELECT rdb$procedure_name FROM rdb$procedures"},
            {"TRIGGER", "SELECT rdb$trigger_name FROM rdb$triggers"},
            {"EXCEPTION", "SELECT rdb$exception_name FROM rdb$exceptions"},
            {"FUNCTION", "SELECT rdb$function_name FROM rdb$functions WHERE rdb$package_name IS NULL"},
            {"GENERATOR", "SELECT rdb$generator_name FROM rdb$generators"},
            {"INDEX", "SELECT rdb$index_name FROM rdb$indices"},
            {"CONSTRAINT", "SELECT rdb$constraint_name FROM rdb$relation_constraints"},
        };
        for (const auto& l : lists) {
            Statement st(att_, l.sql);
            Cursor c = st.open(tx);
            while (c.next()) names_.insert(key(l.kind, trimmed(c[0].asString())));
        }
        // Whether a default is there, not its text: reading every default's
        // blob would cost more than the rest of the catalogue.
        Statement st(att_,
                     "SELECT rdb$relation_name, rdb$field_name, "
                     "CASE WHEN rdb$default_source IS NULL THEN 0 ELSE 1 END FROM rdb$relation_fields");
        Cursor c = st.open(tx);
        while (c.next())
            columns_[trimmed(c[0].asString()) + "." + trimmed(c[1].asString())] = c[2].asInt64() != 0;
        loaded_ = true;
    }

    Attachment& att_;
    bool byName_;
    bool loaded_ = false;
    std::unordered_set<std::string> names_;
    std::unordered_set<std::string> absent_;
    std::unordered_map<std::string, bool> columns_;
    std::unordered_set<std::string> columnsRead_;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
    std::optional<Transaction> lookUps_;
};

// Up to this many names a check looks each one up.
constexpr size_t kNamesLookedUp = 24;

std::string objectKind(const Object& o) {
    const std::string kind = upper(o.kind);
    if (kind == "VIEW") return "RELATION";
    // Never in the catalogue: its `when` alone decides.
    if (kind == "ROWS") return kind;
    if (kind == "DOMAIN" || kind == "PROCEDURE" || kind == "TRIGGER" || kind == "EXCEPTION" || kind == "FUNCTION" ||
        kind == "CONSTRAINT")
        return kind;
    throw DbError("unknown kind of schema object: " + o.kind);
}

// How a column stands in the catalogue.
enum class ColumnState { Missing, Present, FillPending };

// A column added with a fill value carries that value as its DEFAULT until
// the rows have it; a DEFAULT still in place means a fill that a previous run
// did not finish.
ColumnState columnState(Catalogue& catalogue, const std::string& table, const Column& column) {
    const std::optional<bool> hasDefault = catalogue.columnHasDefault(table, column.name);
    if (!hasDefault) return ColumnState::Missing;
    return !column.fill.empty() && *hasDefault ? ColumnState::FillPending : ColumnState::Present;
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

// A unique index the engine would not build because a key stands in two rows.
bool refusedByDoubles(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->isUniqueViolation()) return true;
    return std::string_view(e.what()).find("attempt to store duplicate value") != std::string_view::npos;
}

// The keys of a unique index that more than one row holds, the first ones
// by value with their rows, and how many there are in all.
constexpr size_t kDoubledKeysListed = 20;

Doubled doubledKeys(Attachment& att, const Index& ix) {
    Doubled d;
    d.object = "index " + ix.name;
    d.table = ix.table;
    std::string key, present;
    if (ix.computedBy.empty()) {
        key = ix.columns;
        for (std::string_view rest = ix.columns; !rest.empty();) {
            const size_t comma = rest.find(',');
            std::string column(rest.substr(0, comma));
            while (!column.empty() && column.front() == ' ') column.erase(column.begin());
            while (!column.empty() && column.back() == ' ') column.pop_back();
            // The engine lets a key of NULLs alone stand any number of times.
            present += (present.empty() ? "" : " OR ") + column + " IS NOT NULL";
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    } else {
        key = "(" + ix.computedBy + ")";
        present = key + " IS NOT NULL";
    }
    d.key = !ix.describedAs.empty() ? ix.describedAs : ix.computedBy.empty() ? ix.columns : ix.computedBy;
    Transaction tx(att, {.readOnly = true});
    Statement st(att, "SELECT " + key + ", COUNT(*) FROM " + sqlIdentifier(ix.table) + " WHERE (" + present + ")" +
                          " GROUP BY " + key + " HAVING COUNT(*) > 1 ORDER BY " + key);
    Cursor c = st.open(tx);
    while (c.next()) {
        const std::vector<Value>& row = c.row();
        const int64_t rows = row.back().asInt64();
        ++d.keyCount;
        d.rowCount += rows;
        if (d.keys.size() >= kDoubledKeysListed) continue;
        std::string text;
        for (size_t i = 0; i + 1 < row.size(); ++i) text += (i ? ", " : "") + row[i].toString();
        d.keys.emplace_back(text, rows);
    }
    return d;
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
        changing();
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

    // The transaction the probes of a run share while the run has changed
    // nothing: a check of an up-to-date database then starts one transaction
    // for all its seed probes instead of a writing one for each (with forced
    // writes every transaction start and end is a synchronous write). Empty
    // once something was changed: the probes then run as the steps do.
    Transaction* sharedLookUps() {
        if (changed_) return nullptr;
        if (!lookUps_) lookUps_.emplace(att_, TransactionOptions{.readOnly = true});
        return &*lookUps_;
    }
    // Ends the shared probes before the first change.
    void changing() {
        changed_ = true;
        if (lookUps_) {
            try {
                lookUps_->commit();
            } catch (const std::exception&) {
            }
            lookUps_.reset();
        }
    }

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
    bool changed_ = false;
    std::optional<Transaction> lookUps_;
};

// The count of a probe, or nothing when the login may not read what it
// reads: an ordinary login's start, which is not given the smart-card keys,
// leaves such a step to the owner's start.
std::optional<int64_t> probeCount(Attachment& att, Transaction& tx, const std::string& sql) {
    try {
        return selectValue(att, tx, sql).asInt64();
    } catch (const qx::db::DbError& e) {
        if (e.isNoPermission()) return std::nullopt;
        throw;
    }
}

} // namespace


std::string Doubled::message() const {
    std::string list;
    for (const auto& [k, rows] : keys) list += (list.empty() ? "" : "; ") + k + " (строк: " + std::to_string(rows) + ")";
    if (keyCount > int64_t(keys.size())) list += "; ...";
    return "В таблице " + table + " повторяются значения ключа (" + key + "), который должен быть уникальным: " + list +
           ". Всего повторяющихся значений: " + std::to_string(keyCount) + ", строк с ними: " + std::to_string(rowCount) +
           ". Уникальный индекс " + object.substr(object.find(' ') + 1) +
           " не создан; пока повторы не устранены, база от повторной записи этого ключа не защищена";
}

std::optional<PresenceLookUp> presenceLookUp(const std::vector<Unit>& units) {
    static const std::map<std::string, std::pair<const char*, const char*>> kKinds = {
        {"VIEW", {"rdb$relations", "rdb$relation_name"}},      {"DOMAIN", {"rdb$fields", "rdb$field_name"}},
        {"PROCEDURE", {"rdb$procedures", "rdb$procedure_name"}}, {"TRIGGER", {"rdb$triggers", "rdb$trigger_name"}},
        {"EXCEPTION", {"rdb$exceptions", "rdb$exception_name"}}, {"CONSTRAINT", {"rdb$relation_constraints", "rdb$constraint_name"}},
    };
    auto quoted = [](const std::string& Name) { return "'" + qx::os::upperRus(Name) + "'"; };
    PresenceLookUp look;
    auto count = [&](const std::string& Table, const std::string& Where, int64_t Names) {
        look.sql += std::string(look.sql.empty() ? "select " : " + ") + "(select count(*) from " + Table + " where " + Where + ")";
        look.expected += Names;
    };
    for (const Unit& u : units) {
        for (const Table& t : u.tables) {
            count("rdb$relations", "rdb$relation_name = " + quoted(t.name), 1);
            std::string columns;
            for (const Column& c : t.columns) {
                if (!c.fill.empty()) return std::nullopt;
                columns += (columns.empty() ? "" : ", ") + quoted(c.name);
            }
            if (!columns.empty())
                count("rdb$relation_fields",
                      "rdb$relation_name = " + quoted(t.name) + " and rdb$field_name in (" + columns + ")",
                      int64_t(t.columns.size()));
        }
        for (const Object& o : u.objects) {
            const auto kind = kKinds.find(qx::os::upperRus(o.kind));
            if (kind == kKinds.end() || o.optional) return std::nullopt;
            count(kind->second.first, std::string(kind->second.second) + " = " + quoted(o.name), 1);
        }
        for (const Generator& g : u.generators) count("rdb$generators", "rdb$generator_name = " + quoted(g.name), 1);
        for (const Index& i : u.indexes) {
            // Whether an index is due at all only its own probe can tell.
            if (!i.when.empty()) return std::nullopt;
            count("rdb$indices", "rdb$index_name = " + quoted(i.name), 1);
        }
        // The seeds' probes can be read only once the tables are known to be there.
        if (!u.seeds.empty()) return std::nullopt;
    }
    if (look.sql.empty()) return std::nullopt;
    look.sql += " from rdb$database";
    return look;
}

Report ensureSchema(Attachment& att, const std::vector<Unit>& units, OnFailure onFailure,
                    const std::function<void()>& beforeChange) {
    Runner r(att, onFailure, beforeChange);
    size_t names = 0;
    for (const Unit& unit : units) names += unit.tables.size() + unit.objects.size() + unit.generators.size() + unit.indexes.size();
    Catalogue catalogue(att, names <= kNamesLookedUp);
    for (const Unit& unit : units) {
        for (const Table& t : unit.tables) {
            const std::string name = sqlIdentifier(t.name);
            bool exists = false;
            if (!r.step("table " + t.name, [&] {
                    r.lookUp("table " + t.name);
                    exists = catalogue.has("RELATION", t.name);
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
                if (r.step("table " + t.name, [&] { r.run(ddl); })) {
                    r.report.created.push_back("table " + t.name);
                    catalogue.add("RELATION", t.name);
                    for (const Column& c : t.columns) catalogue.setColumn(t.name, c.name, false);
                }
                continue;
            }
            for (const Column& c : t.columns) {
                const std::string object = "column " + t.name + "." + c.name;
                const std::string column = sqlIdentifier(c.name);
                r.step(object, [&] {
                    r.lookUp("column " + t.name + "." + c.name);
                    ColumnState state = columnState(catalogue, t.name, c);
                    if (state == ColumnState::Present) return;
                    if (state == ColumnState::Missing) {
                        r.run("ALTER TABLE " + name + " ADD " + column + " " + c.type +
                              (c.fill.empty() ? "" : " DEFAULT " + c.fill));
                        r.report.created.push_back(object);
                        catalogue.setColumn(t.name, c.name, !c.fill.empty());
                        if (c.fill.empty()) return;
                    }
                    r.run("UPDATE " + name + " SET " + column + " = " + c.fill + " WHERE " + column + " IS NULL");
                    r.run("ALTER TABLE " + name + " ALTER " + column + " DROP DEFAULT");
                    catalogue.setColumn(t.name, c.name, false);
                    if (state == ColumnState::FillPending) r.report.created.push_back("rows " + object);
                });
            }
        }
        for (const Object& o : unit.objects) {
            const std::string object = o.kind + " " + o.name;
            if (o.optional) {
                try {
                    if (catalogue.has(objectKind(o), o.name)) continue;
                    r.run(o.ddl);
                    r.report.created.push_back(object);
                    catalogue.add(objectKind(o), o.name);
                } catch (const std::exception&) {
                }
                continue;
            }
            r.step(object, [&] {
                r.lookUp(object);
                if (catalogue.has(objectKind(o), o.name)) return;
                if (!o.when.empty()) {
                    Transaction tx(att, {.readOnly = true});
                    if (probeCount(att, tx, o.when).value_or(0) == 0) return;
                }
                r.run(o.ddl);
                r.report.created.push_back(object);
                catalogue.add(objectKind(o), o.name);
            });
        }
        for (const Seed& s : unit.seeds) {
            r.step("rows " + s.description, [&] {
                r.lookUp(s.probe);
                if (Transaction* shared = r.sharedLookUps(); shared && probeCount(att, *shared, s.probe).value_or(1) != 0)
                    return;
                Transaction tx(att);
                if (probeCount(att, tx, s.probe).value_or(1) == 0) {
                    r.lookUp(s.insert);
                    r.changing();
                    att.executeImmediate(tx, s.insert);
                    tx.commit();
                    r.report.created.push_back("rows " + s.description);
                }
            });
        }
        for (const Generator& g : unit.generators) {
            r.step("generator " + g.name, [&] {
                r.lookUp("generator " + g.name);
                if (catalogue.has("GENERATOR", g.name)) return;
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
                catalogue.add("GENERATOR", g.name);
            });
        }
        for (const Index& ix : unit.indexes) {
            r.step("index " + ix.name, [&] {
                r.lookUp("index " + ix.name);
                if (catalogue.has("INDEX", ix.name)) return;
                if (!ix.when.empty()) {
                    Transaction tx(att, {.readOnly = true});
                    if (selectValue(att, tx, ix.when).asInt64() == 0) return;
                }
                try {
                    r.run(std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + (ix.descending ? "DESCENDING " : "") +
                          "INDEX " + sqlIdentifier(ix.name) + " ON " + sqlIdentifier(ix.table) +
                          (ix.computedBy.empty() ? " (" + ix.columns + ")" : " COMPUTED BY (" + ix.computedBy + ")"));
                } catch (const std::exception& e) {
                    // Rows that hold a key twice are the data's, not the
                    // upgrade's: they are told, and the index waits for them.
                    if (!ix.unique || !refusedByDoubles(e)) throw;
                    r.lookUp("doubled keys of index " + ix.name);
                    r.report.doubled.push_back(doubledKeys(att, ix));
                    return;
                }
                r.report.created.push_back("index " + ix.name);
                catalogue.add("INDEX", ix.name);
            });
        }
    }
    return r.report;
}

} // namespace schema
