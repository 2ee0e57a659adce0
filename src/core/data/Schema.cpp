#include "core/data/Schema.h"

#include "platform/db/SqlText.h"

#include <algorithm>
#include <cctype>

using namespace qx::db;

namespace schema {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool exists(Attachment& att, std::string_view probe, const std::vector<std::string>& args) {
    Transaction tx(att, {.readOnly = true});
    Statement s(att, probe);
    const auto names = s.paramNames();
    for (size_t i = 0; i < names.size() && i < args.size(); ++i) s.set(names[i], upper(args[i]));
    Cursor c = s.open(tx);
    return c.next() && c[0].asInt64() > 0;
}

void run(Attachment& att, const std::string& ddl) {
    Transaction tx(att);
    att.executeImmediate(tx, ddl);
    tx.commit();
}

bool tableExists(Attachment& att, const std::string& table) {
    return exists(att, "SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = :T", {table});
}

bool columnExists(Attachment& att, const std::string& table, const std::string& column) {
    return exists(att, "SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = :T "
                       "AND rdb$field_name = :F", {table, column});
}

bool objectExists(Attachment& att, const Object& o) {
    const std::string kind = upper(o.kind);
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
    throw DbError("unknown kind of schema object: " + o.kind);
}

} // namespace

Report ensureSchema(Attachment& att, const std::vector<Unit>& units) {
    Report report;
    for (const Unit& unit : units) {
        for (const Table& t : unit.tables) {
            const std::string name = sqlIdentifier(t.name);
            if (!tableExists(att, t.name)) {
                std::string ddl = "CREATE TABLE " + name + " (";
                for (size_t i = 0; i < t.columns.size(); ++i) {
                    if (i) ddl += ", ";
                    ddl += sqlIdentifier(t.columns[i].name) + " " + t.columns[i].type;
                }
                if (!t.primaryKey.empty()) ddl += ", PRIMARY KEY (" + t.primaryKey + ")";
                ddl += ")";
                run(att, ddl);
                report.created.push_back("table " + t.name);
                continue;
            }
            for (const Column& c : t.columns) {
                if (columnExists(att, t.name, c.name)) continue;
                run(att, "ALTER TABLE " + name + " ADD " + sqlIdentifier(c.name) + " " + c.type);
                report.created.push_back("column " + t.name + "." + c.name);
            }
        }
        for (const Object& o : unit.objects) {
            if (objectExists(att, o)) continue;
            run(att, o.ddl);
            report.created.push_back(o.kind + " " + o.name);
        }
        for (const Seed& s : unit.seeds) {
            Transaction tx(att);
            if (selectValue(att, tx, s.probe).asInt64() == 0) {
                att.executeImmediate(tx, s.insert);
                report.created.push_back("rows " + s.description);
            }
            tx.commit();
        }
        for (const Generator& g : unit.generators) {
            if (exists(att, "SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = :N", {g.name}))
                continue;
            run(att, "CREATE GENERATOR " + sqlIdentifier(g.name));
            if (!g.table.empty()) {
                // Start above the ids already there, so the next id is free.
                Transaction tx(att);
                const int64_t maxId =
                    selectValue(att, tx, "SELECT MAX(Id) FROM " + sqlIdentifier(g.table)).asInt64();
                tx.commit();
                if (maxId > 0) run(att, "SET GENERATOR " + sqlIdentifier(g.name) + " TO " + std::to_string(maxId));
            }
            report.created.push_back("generator " + g.name);
        }
        for (const Index& ix : unit.indexes) {
            if (exists(att, "SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = :N", {ix.name})) continue;
            run(att, std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " + sqlIdentifier(ix.name) +
                         " ON " + sqlIdentifier(ix.table) + " (" + ix.columns + ")");
            report.created.push_back("index " + ix.name);
        }
    }
    return report;
}

} // namespace schema
