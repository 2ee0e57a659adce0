#pragma once

// TcsRelation: the registry of the columns that refer to reference tables
// (table SprConstraints) and of the Russian captions of tables (table
// TableDescription). The database has no foreign keys for these links;
// before a reference record is deleted the registry tells which tables may
// still point to it.
//
//   TcsRelation r;
//   r.DataBaseName = "RADerovi";
//   r.Prepare();
//   r.MainTableName = "Main";
//   r.AddConstraint("IdSpr1", 0, nullptr, "Аналитика по дебету", "S", 0, "CommonSpr");
//   r.WriteTableDescription("Main", "Документы", nullptr);
//
// Every write runs in a short transaction of its own, or in the global
// transaction of the connection while one is open. The trade core reaches it
// through TRelationRegistry; InstallRelationRegistry lets TShop::Relation()
// make one.

#include "trade/core/TradeCoreHooks.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcsExecSQLQuery;
class TGenId;

class TcsRelation : public TRelationRegistry {
public:
    TcsRelation();
    ~TcsRelation() override;
    TcsRelation(const TcsRelation&) = delete;
    TcsRelation& operator=(const TcsRelation&) = delete;

    // The connection ("RADerovi").
    std::string DataBaseName;
    // MainTableName (of TRelationRegistry): the referring table of AddConstraint.
    // The generator of TableDescription ids; without one the relation uses
    // its own on DataBaseName.
    TGenId* GenId = nullptr;

    // Creates the statements, bound to DataBaseName.
    void Prepare();

    // Declares that column FieldName of MainTableName holds ids of
    // SprTableName: one id (RelationType "S") or a comma list ("M").
    // References into COMMONSPR are split by ID_TYPE, into SPRATTR by
    // IDTYPESPR; goods (LABEL) refer by their category (IDCATEGORY).
    void AddConstraint(std::string_view FieldName, int ParentFieldId, const std::vector<std::string>* Description,
                       std::string_view RusFieldName, std::string_view RelationType, int SprParentFieldId,
                       std::string_view SprTableName) override;
    // Replaces the row of (TableName, FieldName, ParentFieldId); names are
    // stored upper-cased, the caption as given.
    void InsertConstraint(std::string_view TableName, std::string_view FieldName,
                          const std::vector<std::string>* Description, std::string_view RusFieldName,
                          std::string_view RelationType, int SprParentFieldId, std::string_view SprParentFieldName,
                          std::string_view SprTableName, int ParentFieldId, std::string_view ParentFieldName);
    void DeleteConstraint(std::string_view TableName, std::string_view FieldName, int ParentFieldId);

    // True when no registered column refers to record Id of TableName;
    // otherwise false with the first referring table and column in
    // ErrorText. ParentId is the kind of the record (Id_Type of an analytic
    // record, the dictionary of an attribute), used for COMMONSPR and SPRATTR.
    // A registered column that the database lacks is shown and raised.
    bool CanDelete(std::string_view TableName, int Id, std::string& ErrorText, int ParentId) override;
    // The same, skipping the relations of Exceptions: lines "TABLE,FIELD"
    // (the relation is skipped) or "TABLE,FIELD,id,id" (those referring
    // records do not count); the lines are upper-cased in place.
    bool CanDeleteExcept(std::string_view TableName, int Id, std::vector<std::string>& Exceptions,
                         std::string& ErrorText, int ParentId) override;

    // Inserts or updates the caption row of the upper-cased table name (the
    // description only when one is given).
    void WriteTableDescription(std::string_view TableName, std::string_view RusTableName,
                               const std::vector<std::string>* Description) override;

private:
    TGenId& generator();
    void requirePrepared() const;
    bool check(std::string_view TableName, int Id, const std::vector<std::string>* Exceptions,
               std::string& ErrorText, int ParentId);

    std::unique_ptr<TcsExecSQLQuery> delete_, insert_;
    std::unique_ptr<TGenId> ownGenId_;
};

// Installs the registry into the trade core's hooks, bound to the business
// object's connection and generator.
void InstallRelationRegistry();
