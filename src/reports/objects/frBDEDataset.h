#pragma once

// The data objects a report template places on its dialog pages: a table
// (TfrBDETable) and a query (TfrBDEQuery). Each owns a dataset of the
// program, a data source bound to it and the report dataset "_" + its name
// through which bands, expressions ("[Query1.NAME]") and dialog controls
// read its rows; report scripts open, move and edit it by its name
// (Query1.Open; Query1.Fields['NAME']).
//
// DatabaseName picks the data: empty or the main connection's name (in any
// case) reads the enterprise database, any other name is the alias of a
// local database of the workstation ("DBTEMP"). A query's parameters are
// bound to expressions evaluated each time it opens while the report runs
// (neutral values in the designer) or left to the master data source.
//
//   auto* q = page.Add<qx::reports::TfrBDEQuery>("Query1");
//   q->SetSqlText("select Id, Name from Label where Code = :Code");
//   q->SetParamType(0, qx::reports::ParamType::String);
//   q->SetParamBound(0, true);
//   q->SetParamExpr(0, "[edtCode.Text]");
//   band->DataSetName = "Query1";

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportDataset.h"
#include "core/report/ReportObjects.h"

namespace qx::db {
class ClientDataSet;
class DataSet;
class DataSource;
enum class FieldType;
} // namespace qx::db

namespace qx::reports {

// The types a query parameter may be given; templates keep the name.
enum class ParamType { BCD, Boolean, Currency, Date, DateTime, Integer, Float, Smallint, String, Time, Word, Unknown };
// "BCD", "Boolean" ... "Word", in the order above.
const std::vector<std::string>& ParamTypeNames();

// A field the object declares (its field list in the template): a data
// field of the source, a calculated field, or a lookup field showing
// LookupResultField of the record of LookupDataSet (a data object of the
// report, by name) whose LookupKeyFields equal KeyFields.
struct DataObjectField {
    enum class Kind { Data, Calculated, Lookup };
    std::string Name;
    qx::db::FieldType Type;
    int Size = 0;
    Kind FieldKind = Kind::Data;
    std::string KeyFields, LookupDataSet, LookupKeyFields, LookupResultField;
};
const char* FieldTypeText(qx::db::FieldType type);
qx::db::FieldType FieldTypeFromText(std::string_view text);

class TfrBDEDataset : public qx::report::TfrNonVisualControl, public qx::report::TfrDataComponent {
public:
    TfrBDEDataset();
    ~TfrBDEDataset() override;
    TfrBDEDataset(const TfrBDEDataset&) = delete;
    TfrBDEDataset& operator=(const TfrBDEDataset&) = delete;

    // The dataset (nullptr while the table's database is unknown) and the
    // data source that points to it.
    virtual qx::db::DataSet* Data() const = 0;
    qx::db::DataSource& Source() const { return *source_; }
    qx::db::DataSet* ComponentDataSet() const override { return Data(); }
    qx::report::TfrDataset* ReportDataSet() const override;

    // The name the object's data source is known by in templates, when the
    // class gives it one (FindDataObject finds the object by it).
    virtual std::string SourceComponentName() const { return {}; }

    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string name);
    // The main connection's name in any case, or empty.
    bool OnMainConnection() const;
    const std::string& Filter() const { return filter_; }
    // Filtering is on exactly when the trimmed text is not empty.
    void SetFilter(std::string text);
    // The filter text onto the dataset as it is now; a text that does not
    // parse leaves filtering off instead of failing.
    void KeepFilter();
    bool Active() const;
    void SetActive(bool on);

    // The declared fields; they take effect when the dataset opens by the
    // object (Active, OPEN) or after RefreshFields.
    std::vector<DataObjectField> Fields;
    // A closed dataset takes the declared fields again.
    void RefreshFields();

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void AfterLoad() override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    // The data source of the dataset the name gives: a data object of the
    // report (by its name or "_" + name) or a dataset the program handed the
    // report; nullptr when the name finds no dataset.
    qx::db::DataSource* FindSource(std::string_view name) const;
    // The name a master or list source is written with; empty for none.
    std::string SourceName(const qx::db::DataSource* source) const;
    // The names a master or list source may be chosen from, sorted: the
    // report's data objects (less `except`) and its program datasets.
    static std::vector<std::string> DatasetNames(const qx::report::TfrReport* report, const TfrView* except);

protected:
    // The subclass made a new dataset (or none): the source and the report
    // dataset follow it, and its open declares the fields first.
    void Rebind(qx::db::DataSet* data);
    // Right before the dataset opens.
    virtual void BeforeOpen();
    // Makes the dataset again (force: also when its kind stays), with the
    // declared fields; a lookup dataset is found by name then.
    virtual void Remake(bool force) = 0;
    // The declared calculated and lookup fields onto a new dataset.
    void DeclareFields();
    // A lookup field that reads `gone` drops it: the dataset is made again
    // (and opened again when it was open).
    void ForgetLookups(const qx::db::DataSet* gone);
    // The other objects let go of `gone`, a dataset of this object that is
    // being replaced or freed.
    void LeaveReport(const qx::db::DataSet* gone);
    // The field read by FIELDS[...] missing: the message box of the class.
    virtual std::string MissingFieldText(const std::string& field) const;
    // Applies a stored link name once every object exists.
    virtual void ApplyLinks() {}
    void CopySettings(TfrBDEDataset& target) const;

    std::string databaseName_;
    std::string filter_;
    // Active as the template gave it, applied once every object exists.
    bool loadedActive_ = false;

private:
    void SaveFields(pugi::xml_node& node) const;
    void LoadFields(const pugi::xml_node& node);
    std::unique_ptr<qx::db::DataSource> source_;
    // Reads whatever dataset the object has at the moment, so a report
    // that found it once keeps a valid one.
    class ReportRows;
    std::unique_ptr<ReportRows> reportData_;
    // The datasets the lookup fields were given when last declared.
    std::vector<const qx::db::DataSet*> lookupTargets_;
    // Sources the object made for datasets the program handed the report.
    mutable std::vector<std::unique_ptr<qx::db::DataSource>> foreignSources_;
};

// A table of a local database opened by name (on the main connection: the
// table read whole). TableType is kept for templates ("DEFAULT", "PARADOX",
// "DBASE", "FOXPRO", "ASCII"); the files are the local database's either way.
class TfrBDETable : public TfrBDEDataset {
public:
    TfrBDETable();
    ~TfrBDETable() override;
    std::string ClassName() const override { return "TfrBDETable"; }
    std::string NameBase() const override { return "Table"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrBDEDataset"; }
    qx::db::DataSet* Data() const override { return data_.get(); }

    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string name);
    const std::string& TableType() const { return tableType_; }
    void SetTableType(std::string_view type);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(std::string name);
    const std::string& MasterFields() const { return masterFields_; }
    void SetMasterFields(std::string fields);
    // "" when there is no master.
    std::string MasterSource() const;
    void SetMasterSource(std::string_view name);
    // ADDINDEX: false, with the message box, when the table has no primary
    // index yet and the options do not ask for one.
    bool AddIndex(const std::string& name, const std::string& fields, const std::string& options);
    // The names of the table's indexes; empty without a table name or on errors.
    std::vector<std::string> IndexNames() const;
    // The tables of DatabaseName, sorted; empty on errors.
    std::vector<std::string> TableNames() const;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

protected:
    void BeforeOpen() override;
    std::string MissingFieldText(const std::string& field) const override;
    void ApplyLinks() override;

private:
    // Makes the dataset again after the database or the table changed.
    void Remake(bool force = true) override;
    std::unique_ptr<qx::db::DataSet> data_;
    std::string tableName_, tableType_ = "DEFAULT", indexName_, masterFields_, masterName_;
};

class TfrBDEQuery : public TfrBDEDataset {
public:
    TfrBDEQuery();
    ~TfrBDEQuery() override;
    std::string ClassName() const override { return "TfrBDEQuery"; }
    // The cached query of the class below is a "Query" as well.
    std::string NameBase() const override { return "Query"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrBDEDataset"; }
    qx::db::DataSet* Data() const override;
    qx::db::ClientDataSet& Query() const { return *query_; }

    const std::string& SqlText() const { return sql_; }
    // A new text defines the parameters again: names it still has keep
    // their type, binding and expression.
    void SetSqlText(std::string text);
    std::vector<std::string> SqlLines() const;
    bool UniDirectional() const { return uniDirectional_; }
    void SetUniDirectional(bool on) { uniDirectional_ = on; }
    std::string DataSourceName() const;
    void SetDataSourceName(std::string_view name);

    // The parameters in the order of the text.
    struct Param {
        std::string Name;
        ParamType Type = ParamType::Unknown;
        bool Bound = false;
        std::string Expression;
    };
    const std::vector<Param>& Params() const { return params_; }
    void SetParams(std::vector<Param> params);
    int ParamCount() const { return static_cast<int>(params_.size()); }
    bool IsParamBound(int index) const;
    // Bound: the value cleared and an empty expression stored; unbound: the
    // expression dropped (the master data source gives the value).
    void SetParamBound(int index, bool bound);
    std::string GetParamExpr(int index) const;
    // Stored only while the parameter is bound.
    void SetParamExpr(int index, const std::string& text);
    ParamType GetParamType(int index) const;
    void SetParamType(int index, ParamType type);
    // The bound parameters take their values: the expressions while the
    // report runs, neutral values ("01.01.00", "00:00", "0") otherwise.
    void AssignParams();
    // EXECSQL: the parameters, then the statement.
    void ExecSQL();

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

protected:
    void BeforeOpen() override;
    std::string MissingFieldText(const std::string& field) const override;
    void ApplyLinks() override;
    // Makes the query again when the kind of database changed (or when forced).
    void Remake(bool force = false) override;
    // The query reads a database server (else a local database): here the
    // main connection only.
    virtual bool OnServerConnection() const { return OnMainConnection(); }
    // A bound expression that fails shows itself in the designer (the
    // object's memo and the current object); off, the error alone goes up.
    bool markFailedExpression_ = true;

private:
    std::unique_ptr<qx::db::ClientDataSet> query_;
    bool onServer_ = false;
    std::string sql_;
    std::vector<Param> params_;
    bool uniDirectional_ = false;
    std::string sourceName_;
};

// The data object of the report a name gives (its name, "_" + name or the
// name of its data source; an "Owner." before it is passed over), or nullptr.
TfrBDEDataset* FindDataObject(const qx::report::TfrReport* report, std::string_view name);

// The databases a data object or a code panel may read, as the inspector
// offers them: the enterprise database, then the aliases of the registered
// local databases, and `current` when it is neither.
std::vector<std::string> DatabaseNameChoices(const std::string& current);

// The value a bound parameter of that type gets in the designer.
Variant NeutralParamValue(ParamType type);
// A value as a parameter of that type takes it (text is read as the type).
Variant ParamValueOfType(ParamType type, const Variant& value);

} // namespace qx::reports
