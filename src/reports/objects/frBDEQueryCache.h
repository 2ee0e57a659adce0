#pragma once

// An editable query of a report dialog page: its rows are changed by the
// report's script (Append, Edit, Post) and the changes stay in a cache until
// the script applies or cancels them. Applying writes every pending change in
// one transaction; a refusal writes nothing, keeps the changes pending and
// raises the database's error.
//
// On a local database ("DBTEMP") the changes go through the object's three
// update statements (modify, insert, delete), whose parameters are the field
// names (the new values) and "Old_" + field (the values as read). On the
// enterprise database they are written by key into the table the statements
// name (the modify statement first), checked against the catalogue; without
// statements into the first table after FROM, keyed on Id.
//
//   qCache.SQL.Text := 'select Id, Kol, Cena from Doc where IdDoc = :IdDoc';
//   qCache.Open;
//   qCache.InitModifySQL('Doc', 'Id');
//   qCache.Edit; qCache.Fields['KOL'] := 3; qCache.Post;
//   qCache.ApplyUpdates; qCache.CommitUpdates;
//
// The class is a base for queries of other engines' layers: a subclass
// changes ClassName and Clone and keeps the rest.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/objects/frBDEDataset.h"
#include "reports/objects/frBDEEditors.h"

namespace qx::reports {

class TfrBDEQueryCache : public TfrBDEQuery {
public:
    TfrBDEQueryCache();
    ~TfrBDEQueryCache() override;
    std::string ClassName() const override { return "TfrBDEQueryCache"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrBDEQueryCache"; }

    // The update statements, lines separated by line breaks.
    const std::string& ModifySql() const { return modifySql_; }
    void SetModifySql(std::string text) { modifySql_ = std::move(text); }
    const std::string& InsertSql() const { return insertSql_; }
    void SetInsertSql(std::string text) { insertSql_ = std::move(text); }
    const std::string& DeleteSql() const { return deleteSql_; }
    void SetDeleteSql(std::string text) { deleteSql_ = std::move(text); }

    // APPEND and INSERT: a new row whose numeric fields are 0, not empty.
    void AppendRow();
    void InsertRow();
    // POST: the pending edit into the cache.
    void PostRow();
    // APPLYUPDATES: a pending edit is posted, then every cached change is
    // written in one transaction (all or nothing; the error goes up).
    void ApplyUpdates();
    // COMMITUPDATES: the cache is emptied after a successful apply (the
    // apply has done so already).
    void CommitUpdates();
    // CANCELUPDATES: the cached changes are dropped, the rows as read.
    void CancelUpdates();
    // Pending changes (rows inserted, changed or deleted).
    int PendingChanges() const;
    // INITMODIFYSQL and INITINSERTSQL with the values themselves: the
    // statements are built from the open query's fields (else a message
    // says why and nothing is built).
    void InitModifySql(const std::string& table, const std::string& keyField);
    void InitInsertSql(const std::string& table);
    // EXECSQL: the SQL text as a statement with the parameters' current
    // values; bound expressions are not evaluated.
    void ExecSqlAsIs();

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    // Arguments arrive as expression texts (INITMODIFYSQL, INITINSERTSQL).
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

protected:
    // A subclass gives its copy the values of this object.
    void CopyCacheSettings(TfrBDEQueryCache& target) const;

private:
    std::string modifySql_, insertSql_, deleteSql_;
};

// The designer's editors of the cached query: its update statements in the
// SQL editor, its parameters in TfrBDEParamsCacheForm (Cancel restores the
// types, bindings and expressions of every parameter).
void EditCacheModifySql(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
void EditCacheInsertSql(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
void EditCacheDeleteSql(qx::report::TfrDesigner& designer, qx::report::TfrView& object);
void EditCacheParams(qx::report::TfrDesigner& designer, qx::report::TfrView& object);

// The parameters of a cached query: as the query's parameter dialog, and
// the value edit's button ("Вставить выражение") opens the designer's
// expression editor, whose result replaces the edit's text.
class TfrBDEParamsCacheForm : public TfrBDEParamsForm {
public:
    explicit TfrBDEParamsCacheForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrBDEParamsCacheForm"; }
    QX_ANCESTRY(TfrBDEParamsCacheForm, TfrBDEParamsForm)

    qx::ui::Label* lblName = nullptr;
    qx::ui::Button* btnExpression = nullptr;

    void Show(TfrBDEQuery& query);
    void ChooseExpression();

private:
    TfrBDEQuery* cacheQuery_ = nullptr;
};

} // namespace qx::reports
