#pragma once

// The visual query builder's model: tables of the database catalogue added
// from a list, their fields ticked, joins between fields of two tables,
// conditions on a field against a parameter and the order. It writes the
// statement; every table and field is checked against the catalogue and
// goes into the text through the one identifier helper, and every value a
// condition compares with is a parameter (":Name"), bound where the
// statement is used.
//
//   QueryBuilderModel b(*MainConnection);
//   b.AddTable("LABEL"); b.AddTable("GOODSGROUP");
//   b.TickField("LABEL", "NAME"); b.TickField("GOODSGROUP", "NAME");
//   b.AddJoin("LABEL", "IDGROUP", "GOODSGROUP", "ID");
//   b.AddCondition("LABEL", "CODE", ">=", "CodeFrom");
//   b.AddOrder("LABEL", "NAME");
//   std::string sql = b.Sql();

#include <string>
#include <vector>

class TqxSqlConnection;

namespace qx::report {

class QueryBuilderModel {
public:
    explicit QueryBuilderModel(TqxSqlConnection& connection);

    // The database's tables and views, in name order.
    std::vector<std::string> CatalogueTables() const;
    // The columns of a catalogue table (empty for an unknown one).
    std::vector<std::string> CatalogueFields(const std::string& table) const;

    // False (nothing added) for a name the catalogue has not, or one added already.
    bool AddTable(const std::string& table);
    // Takes the table out with its ticked fields, joins, conditions and order.
    void RemoveTable(const std::string& table);
    const std::vector<std::string>& Tables() const { return tables_; }

    struct FieldRef {
        std::string Table, Field;
        friend bool operator==(const FieldRef&, const FieldRef&) = default;
    };
    // A field of an added table into the select list (or out of it).
    bool TickField(const std::string& table, const std::string& field, bool on = true);
    bool Ticked(const std::string& table, const std::string& field) const;
    const std::vector<FieldRef>& Selected() const { return fields_; }

    struct Join {
        FieldRef Left, Right;
    };
    // A join of two added tables on equal fields.
    bool AddJoin(const std::string& leftTable, const std::string& leftField, const std::string& rightTable,
                 const std::string& rightField);
    const std::vector<Join>& Joins() const { return joins_; }

    // The comparisons a condition may use.
    static const std::vector<std::string>& Operators();
    struct Condition {
        FieldRef Field;
        std::string Operator;
        std::string Param;
    };
    // Field <op> :Param; the parameter name must be a plain identifier.
    bool AddCondition(const std::string& table, const std::string& field, const std::string& op, const std::string& param);
    const std::vector<Condition>& Conditions() const { return conditions_; }

    struct Order {
        FieldRef Field;
        bool Descending = false;
    };
    bool AddOrder(const std::string& table, const std::string& field, bool descending = false);
    const std::vector<Order>& Orders() const { return orders_; }

    // Reads back a statement of the form the builder writes (the select
    // list, joins on equal fields, conditions against parameters, order),
    // the names checked against the catalogue as when they are added. False,
    // with the builder as it was, for any other statement: a hand-written
    // one stays text only.
    bool Read(const std::string& sql);

    // The statement; empty while no table is added. Raises
    // std::invalid_argument when a name can no longer be written (the
    // catalogue changed under the builder).
    std::string Sql() const;

private:
    bool known(const std::string& table, const std::string& field) const;
    std::string column(const FieldRef& f) const;
    TqxSqlConnection& connection_;
    std::vector<std::string> tables_;
    std::vector<FieldRef> fields_;
    std::vector<Join> joins_;
    std::vector<Condition> conditions_;
    std::vector<Order> orders_;
};

} // namespace qx::report
