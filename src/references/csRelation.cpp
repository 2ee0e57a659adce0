#include "references/csRelation.h"

#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/qxSQLQuery.h"

#include <stdexcept>

namespace {

std::string joinLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    return text;
}

qx::db::Value descriptionValue(const std::vector<std::string>* Description) {
    if (!Description) return {};
    return qx::db::Value(joinLines(*Description));
}

} // namespace

TcsRelation::TcsRelation() = default;
TcsRelation::~TcsRelation() = default;

void TcsRelation::Prepare() {
    delete_ = std::make_unique<TcsExecSQLQuery>();
    delete_->SetDatabaseName(DataBaseName);
    delete_->SetSQL("Delete from  SprConstraints where TableName = :TableName and FieldName = :FieldName and "
                    "ParentFieldId = :ParentFieldId");
    insert_ = std::make_unique<TcsExecSQLQuery>();
    insert_->SetDatabaseName(DataBaseName);
    insert_->SetSQL("Insert Into SprConstraints (TableName,FieldName,ParentFieldName,ParentFieldId,SprTableName,\n"
                    "\tSprParentFieldName,SprParentFieldId,RelationType, RusFieldName, Description)\n"
                    "Values (:TableName,:FieldName,:ParentFieldName,:ParentFieldId,:SprTableName,\n"
                    "\t:SprParentFieldName,:SprParentFieldId,:RelationType, :RusFieldName, :Description)");
}

void TcsRelation::requirePrepared() const {
    if (!delete_ || !insert_) throw std::logic_error("TcsRelation: Prepare was not called");
}

TGenId& TcsRelation::generator() {
    if (GenId) return *GenId;
    if (!ownGenId_) ownGenId_ = std::make_unique<TGenId>();
    ownGenId_->DataBaseName = DataBaseName;
    return *ownGenId_;
}

void TcsRelation::AddConstraint(std::string_view FieldName, int ParentFieldId,
                                const std::vector<std::string>* Description, std::string_view RusFieldName,
                                std::string_view RelationType, int SprParentFieldId, std::string_view SprTableName) {
    const std::string spr = UpperCaseRus(SprTableName);
    std::string sprParentField;
    if (spr == "COMMONSPR") sprParentField = "ID_TYPE";
    else if (spr == "SPRATTR") sprParentField = "IDTYPESPR";
    const std::string parentField = UpperCaseRus(MainTableName) == "LABEL" ? "IDCATEGORY" : "";
    InsertConstraint(MainTableName, FieldName, Description, RusFieldName, RelationType, SprParentFieldId,
                     sprParentField, SprTableName, ParentFieldId, parentField);
}

void TcsRelation::InsertConstraint(std::string_view TableName, std::string_view FieldName,
                                   const std::vector<std::string>* Description, std::string_view RusFieldName,
                                   std::string_view RelationType, int SprParentFieldId,
                                   std::string_view SprParentFieldName, std::string_view SprTableName,
                                   int ParentFieldId, std::string_view ParentFieldName) {
    requirePrepared();
    DeleteConstraint(TableName, FieldName, ParentFieldId);
    TcsExecSQLQuery& q = *insert_;
    q.ParamByName("TableName") = qx::db::Value(UpperCaseRus(TableName));
    q.ParamByName("FieldName") = qx::db::Value(UpperCaseRus(FieldName));
    q.ParamByName("ParentFieldName") = qx::db::Value(UpperCaseRus(ParentFieldName));
    q.ParamByName("ParentFieldId") = qx::db::Value(ParentFieldId);
    q.ParamByName("SprTableName") = qx::db::Value(UpperCaseRus(SprTableName));
    q.ParamByName("SprParentFieldName") = qx::db::Value(UpperCaseRus(SprParentFieldName));
    q.ParamByName("SprParentFieldId") = qx::db::Value(SprParentFieldId);
    q.ParamByName("RelationType") = qx::db::Value(UpperCaseRus(RelationType));
    q.ParamByName("RusFieldName") = qx::db::Value(std::string(RusFieldName));
    q.ParamByName("Description") = descriptionValue(Description);
    q.ExecSQL();
}

void TcsRelation::DeleteConstraint(std::string_view TableName, std::string_view FieldName, int ParentFieldId) {
    requirePrepared();
    TcsExecSQLQuery& q = *delete_;
    q.ParamByName("TableName") = qx::db::Value(UpperCaseRus(TableName));
    q.ParamByName("FieldName") = qx::db::Value(UpperCaseRus(FieldName));
    q.ParamByName("ParentFieldId") = qx::db::Value(ParentFieldId);
    q.ExecSQL();
}

void TcsRelation::WriteTableDescription(std::string_view TableName, std::string_view RusTableName,
                                        const std::vector<std::string>* Description) {
    TcsQuery q;
    q.SetDatabaseName(DataBaseName);
    q.AutoApplyUpdatesOnPost = true;
    q.SetSqlText("SELECT * FROM TableDescription WHERE TableName = :TableName");
    q.ParamByName("TableName")->set(qx::db::Value(UpperCaseRus(TableName)));
    q.open();
    if (q.isEmpty())
        q.append();
    else
        q.edit();
    if (q["Id"].isNull() || q["Id"].asInteger() <= 0) q["Id"].setAsInteger(generator().NextId("TableDescription"));
    q["TableName"].setAsString(UpperCaseRus(TableName));
    q["RusTableName"].setAsString(RusTableName);
    if (Description) q["Decription"].setAsString(joinLines(*Description));
    q.Post();
    q.close();
}
