#pragma once

// The query objects of report templates made for the dbExpress engine
// pack: TfrDBXQuery (a query) and TfrDBXQueryCache ("DBXQueryUpdate", an
// editable query with cached updates) on the first layer, TfrxDBXcsQuery
// on the second. They are the program's query objects under those class
// names: the same dataset, parameters and cache, plus the query's
// read-write transaction and packet size.
//
// Each keeps a data source named "S" + its name and the report dataset
// "_" + its name; both follow the object when it is renamed.
//
//   auto* q = page.Add<qx::reports::TfrDBXQuery>("Orders");
//   q->SetProperty("IsRWTransaction", Variant(true));
//   q->SetProperty("PacketRecords", Variant(std::int64_t{100}));
//   q->SetSqlText("select Id, Kol from Doc where IdDoc = :IdDoc");

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/objects/frBDEDataset.h"
#include "reports/objects/frBDEQueryCache.h"

namespace qx::reports {

// "S" + the object's name: the name its data source is known by.
std::string DataSourceNameOf(const qx::report::TfrView& object);

class TfrDBXQuery : public TfrBDEQuery {
public:
    TfrDBXQuery();
    std::string ClassName() const override { return "TfrDBXQuery"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrBDEQuery"; }
    std::string SourceComponentName() const override { return DataSourceNameOf(*this); }

    // The query reads (and applies) in a read-write transaction of its own.
    bool IsRWTransaction() const { return rwTransaction_; }
    void SetIsRWTransaction(bool on);
    // Rows per packet; 0 or less reads every row at open.
    int PacketRecords() const { return packetRecords_; }
    void SetPacketRecords(int rows);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

protected:
    // A parameter expression that fails stops the report with an error
    // that names the object.
    void BeforeOpen() override;
    // A name that is not the main connection's reads the living connection
    // of that name, else the local database of that alias.
    bool OnServerConnection() const override;
    // A new query (another kind of database) takes the flag and the size.
    void Remake(bool force = false) override;

private:
    void ApplyQuerySettings();
    template <class F>
    void NamingErrors(F&& run);
    bool rwTransaction_ = false;
    int packetRecords_ = 0;
};

class TfrDBXQueryCache : public TfrBDEQueryCache {
public:
    std::string ClassName() const override { return "TfrDBXQueryCache"; }
    std::string SourceComponentName() const override { return DataSourceNameOf(*this); }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
};

// The second layer's dataset over the program's query: bound to the main
// connection from the start; its script calls ExecSQL.
class TfrxDBXcsQuery : public TfrDBXQuery {
public:
    TfrxDBXcsQuery();
    std::string ClassName() const override { return "TfrxDBXcsQuery"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrxCustomQuery"; }
};

// The three classes in the report object registry, and their script
// classes (IsRWTransaction, PacketRecords; ExecSQL of the second layer).
void RegisterDbxQueryKinds();
void RegisterDbxQueryScriptClasses();

} // namespace qx::reports
