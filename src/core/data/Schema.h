#pragma once

// The program creates and upgrades its own database. Each subsystem describes
// the objects it needs in one schema unit; ensureSchema() compares them with
// the Firebird catalogue and creates only what is missing, so running it on
// an up-to-date database changes nothing.
//
// Every step is one look-up of the catalogue and, when the object is
// missing, one committed statement (a column with a fill value: the column,
// then the fill); a run that ends half way, by a failure or a killed
// process, is finished by the next run.

#include "platform/db/Firebird.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace schema {

struct Column {
    std::string name;
    std::string type;  // SQL type with its constraints, e.g. "VARCHAR(40) NOT NULL"
    // The value that the rows already in the table get when the column is
    // added to it (SQL text, e.g. "0"); empty leaves them NULL. Only for a
    // type without a DEFAULT of its own.
    std::string fill = {};
};

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::string primaryKey;  // column list, empty for none
};

struct Generator {
    std::string name;
    // Table whose largest Id the generator starts from; empty for none.
    std::string table;
};

struct Index {
    std::string name;
    std::string table;
    std::string columns;
    bool unique = false;
    // Descending: the engine walks it for an order by these columns DESC
    // (a list that opens at its newest rows reads them first).
    bool descending = false;
    // An expression index (columns empty): "UPPER(Code)" serves a look-up
    // that ignores the letter case.
    std::string computedBy = {};
    // A SELECT COUNT(*) ...: the index is made only while it returns more
    // than 0 (an index on a table another subsystem makes later). Empty:
    // always.
    std::string when = {};
    // How a report of doubled keys names a computed key ("IdOwnerDoc,
    // IdInOwner"); empty: the columns or the expression.
    std::string describedAs = {};
};

// A statement that runs when a catalogue probe says its object is missing:
// domains, procedures, functions, triggers, views, named table constraints.
// A "rows" object is a repair of data that a later object needs (rows that
// would refuse a constraint): it has no catalogue entry and runs, committed
// on its own, while its `when` holds.
struct Object {
    std::string kind;   // "domain", "procedure", "function", "trigger", "view", "exception", "constraint", "rows"
    std::string name;
    std::string ddl;
    // A SELECT COUNT(*) ...: the object is made only while it returns more
    // than 0 (an object whose presence switches a feature on). Empty: always.
    std::string when = {};
    // Made when the engine can: an external function whose module the
    // server does not have yet. A failure is left for a later run and
    // reported nowhere; nothing may depend on the object statically.
    bool optional = false;
};

// Rows a table must hold (e.g. the one row of Setting): inserted when the
// probe, a SELECT COUNT(*) ..., returns 0.
struct Seed {
    std::string description;
    std::string probe;
    std::string insert;
};

struct Unit {
    std::string name;  // the subsystem, for the report
    std::vector<Table> tables;
    std::vector<Generator> generators;
    std::vector<Index> indexes;
    std::vector<Object> objects;
    std::vector<Seed> seeds;
};

// A step that failed: the object, the statement (or look-up) and the
// engine's message.
struct Failure {
    std::string object;     // "column ListReports.Status"
    std::string statement;
    std::string message;
};

// A unique index the rows already in the table do not allow: the keys that
// stand in more than one row. The index is left unmade and the rows as they
// are (the run goes on); every later run looks again until the doubles are
// gone.
struct Doubled {
    std::string object;   // "index MAIN_ORIGIN_KEY"
    std::string table;
    std::string key;      // the key's columns or expression
    // The first doubled keys (their values joined by ", ") and the rows of each.
    std::vector<std::pair<std::string, int64_t>> keys;
    int64_t keyCount = 0;  // all doubled keys
    int64_t rowCount = 0;  // the rows that hold them
    // What a person reads: the index, the table, the keys and the counts.
    std::string message() const;
};

struct Report {
    std::vector<std::string> created;  // "table CommonSetting", "column Label.NDS", ...
    std::vector<Failure> failures;     // with OnFailure::Continue
    std::vector<Doubled> doubled;      // unique indexes the data does not allow yet
    bool upToDate() const { return created.empty() && failures.empty() && doubled.empty(); }
};

enum class OnFailure {
    Raise,     // the first failure raises
    Continue,  // a failed step is recorded and the next one runs
};

// Brings the database up to the units, in their order: tables and their
// columns, other objects, seed rows, generators (after the seeds, so that
// they start above seeded ids), indexes. Each object is created
// and committed on its own, so that later ones can refer to earlier ones;
// what was created before a failure stays in place (the next run goes on
// from there). A table that could not be made is skipped with its columns.
// A unique index refused by keys the rows hold twice is no failure: the
// doubled keys are reported and the index is left for a later run.
// `beforeChange`, when given, is called once, right before the first
// statement that changes the database.
Report ensureSchema(qx::db::Attachment& att, const std::vector<Unit>& units, OnFailure onFailure = OnFailure::Raise,
                    const std::function<void()>& beforeChange = {});

// One look at the catalogue for everything the units make (their tables and
// each table's columns, objects, generators and indexes): a SELECT of one
// count, and the count it gives when all are there (each name is the
// catalogue's once). None when a unit asks for what such a look cannot tell
// (a column filled when added, an optional object or one of a kind the look
// does not know, seed rows): ensureSchema is then the only check.
struct PresenceLookUp {
    std::string sql;
    int64_t expected = 0;
};
std::optional<PresenceLookUp> presenceLookUp(const std::vector<Unit>& units);

// The objects of the data-access and common-services subsystem.
Unit coreDataSchema();

} // namespace schema
