#include "references/ShopAnyTableSprInfo.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// A name of the form [A-Z][A-Z0-9_]*.
bool isPlainUpperName(std::string_view Name) {
    if (Name.empty() || Name[0] < 'A' || Name[0] > 'Z') return false;
    return std::all_of(Name.begin(), Name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool hasTable(TqxSqlConnection& Conn, const std::string& Table) {
    const std::vector<std::string> tables = CatalogueTableNames(Conn, true);
    return std::find(tables.begin(), tables.end(), Table) != tables.end();
}

bool hasColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Column) {
    for (const TCatalogueField& f : CatalogueFields(Conn, Table))
        if (UpperCaseRus(f.Name) == Column) return true;
    return false;
}

// A name of a definition: plain, or one the catalogue has (a table, or a
// column of Table when one is given). Empty names pass.
void checkName(TqxSqlConnection& Conn, const std::string& Name, const char* What, const std::string& Table = {}) {
    if (Name.empty() || isPlainUpperName(Name)) return;
    if (Table.empty() ? hasTable(Conn, Name) : hasColumn(Conn, Table, Name)) return;
    throw std::invalid_argument(std::string("Недопустимое имя ") + What + " <" + Name + ">");
}

std::string text(const qx::db::Field& f) { return f.isNull() ? std::string() : f.asString(); }

// A stored script field as lines, trimmed as a whole.
std::vector<std::string> scriptLines(const qx::db::Field* f) {
    if (!f || f->isNull()) return {};
    const std::string t = Trim(f->asString());
    if (t.empty()) return {};
    return TextToLines(t);
}

std::vector<std::string> trimmedLines(const std::vector<std::string>& Lines) {
    const std::string t = Trim(LinesToText(Lines));
    if (t.empty()) return {};
    return TextToLines(t);
}

bool isMarker(const std::string& Line, std::string_view Word) {
    std::string n = UpperCaseRus(Line);
    std::replace(n.begin(), n.end(), '\t', ' ');
    for (const auto& [from, to] : {std::pair{"  ", " "}, {"- ", "-"}, {"{ ", "{"}, {" -", "-"}, {" }", "}"}})
        n = ReplaceAllText(n, from, to);
    n = Trim(n);
    return n.size() >= 4 && n.starts_with("{-") && n.ends_with("-}") &&
           n.find("-SYSTEM " + std::string(Word) + "-", 1) != std::string::npos;
}

void unwrap(std::vector<std::string>& Lines) {
    if (Lines.size() < 2) return;
    const std::string last = UpperCaseRus(Lines.back());
    if (UpperCaseRus(Lines.front()) != "BEGIN" || (last != "END" && last != "END;")) return;
    Lines.erase(Lines.begin());
    Lines.pop_back();
    const std::string t = TrimRight(LinesToText(Lines));
    Lines = t.empty() ? std::vector<std::string>{} : TextToLines(t);
}

void wrap(std::vector<std::string>& Lines) {
    if (Lines.empty()) return;
    Lines.insert(Lines.begin(), "begin");
    Lines.push_back("end");
}

// The value of a key of name=value lines ("" when absent).
std::string lineValue(const std::vector<std::string>& Lines, std::string_view Key) {
    return qx::os::valueOfName(Lines, Key, {.trimName = true});
}

void setLineValue(std::vector<std::string>& Lines, std::string_view Key, const std::string& Value) {
    if (const int i = qx::os::indexOfName(Lines, Key, {.trimName = true}); i >= 0)
        qx::os::setValueOfLine(Lines[size_t(i)], Value);
    else
        Lines.push_back(std::string(Key) + "=" + Value);
}

void zeroNullNumbers(qx::db::DataSet& d) { NullNumericFieldsToZero(d); }

} // namespace

std::vector<std::string> TextToLines(std::string_view Text) {
    std::vector<std::string> lines = SplitText(Text, '\n');
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string LinesToText(const std::vector<std::string>& Lines) {
    std::string t;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) t += "\r\n";
        t += Lines[i];
    }
    return t;
}

TShopAnyTableSprInfo::TShopAnyTableSprInfo(std::string DataBaseName, TGenId* GenId)
    : dataBaseName_(std::move(DataBaseName)), genId_(GenId) {}

TShopAnyTableSprInfo::~TShopAnyTableSprInfo() = default;

TGenId& TShopAnyTableSprInfo::generator() {
    if (genId_) return *genId_;
    if (!ownGenId_) {
        ownGenId_ = std::make_unique<TGenId>();
        ownGenId_->DataBaseName = dataBaseName_;
    }
    return *ownGenId_;
}

void TShopAnyTableSprInfo::SetTableName(std::string_view Name) { tableName_ = UpperCaseRus(Trim(Name)); }
void TShopAnyTableSprInfo::SetAliasName(std::string_view Name) { aliasName_ = UpperCaseRus(Trim(Name)); }
void TShopAnyTableSprInfo::SetFieldName(std::string_view Name) { fieldName_ = UpperCaseRus(Trim(Name)); }
void TShopAnyTableSprInfo::SetFieldCode(std::string_view Name) { fieldCode_ = UpperCaseRus(Trim(Name)); }

void TShopAnyTableSprInfo::Clear() {
    AllowInsert = AllowUpdate = true;
    tableName_.clear();
    aliasName_.clear();
    fieldName_.clear();
    fieldCode_.clear();
    Name.clear();
    FilterText.clear();
    IdSettingGroup = IsSystem = HideInMenu = IsVirtual = 0;
    IsRestrictAdd = IsRestrictEdit = IsRestrictDelete = false;
    UsePacketInput = PIUseSpace = PIUseSecondSpace = 0;
    PIFieldName.clear();
    ImportDoInsertRecord = ImportDoUpdateRecord = true;
    PageCount = 0;
    for (auto* l : {&OnActivateScript, &OnChangeFocusScript, &OnCheckErrorScript, &OnWriteDataScript, &OnDeleteScript,
                    &OnShowReestrScript, &OnChangeScript})
        l->clear();
    FieldType = FieldKind = 0;
    FieldLength.clear();
    FieldNote.clear();
    FieldHint.clear();
    FieldSpr.clear();
    ListValues.clear();
    Nomer = 0;
    PageNumber = 1;
    ParentFieldSpr.clear();
    RelationFieldForParent.clear();
    DefaultValue.clear();
    AdditionTableName.clear();
    ShowInReestr = WidthInReestr = Is_Always = IsFormula = IsUnique = ShowInPI = TypeLetter = 0;
    IsVisible = 1;
    SetIdTypeSpr(0);
}

void TShopAnyTableSprInfo::SetIdTypeSpr(int Id) {
    if (Id == idTypeSpr_) return;
    aliasName_.clear();
    if (Id != 0) {
        TReadQuery q;
        q.SetSQLConnection(&ConnectionByName(dataBaseName_));
        q.SetSQL("SELECT Id,AliasName,TableName FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr");
        q.ParamByName("IdTypeSpr") = qx::db::Value(Id);
        const TSelectedRows r = q.OpenRows();
        if (!r.Empty()) {
            const qx::db::Value& alias = r.Field(0, "AliasName");
            const std::string a = alias.isNull() ? std::string() : Trim(alias.asString());
            const qx::db::Value& table = r.Field(0, "TableName");
            aliasName_ = UpperCaseRus(!a.empty() ? a : table.isNull() ? std::string() : Trim(table.asString()));
        }
    }
    idTypeSpr_ = Id;
}

void TShopAnyTableSprInfo::MergeSystemScript(std::vector<std::string>& Stored, std::vector<std::string>& Generated) {
    unwrap(Generated);
    unwrap(Stored);
    std::vector<std::string> result;
    bool inside = false;
    bool placed = false;
    for (size_t i = 0; i < Stored.size(); ++i) {
        const std::string& line = Stored[i];
        if (!inside && !placed && isMarker(line, "BEGIN")) {
            result.push_back(kSystemScriptBegin);
            result.insert(result.end(), Generated.begin(), Generated.end());
            placed = true;
            const bool closed = std::any_of(Stored.begin() + static_cast<long>(i) + 1, Stored.end(),
                                            [](const std::string& l) { return isMarker(l, "END"); });
            if (closed) {
                inside = true;
            } else {
                // No end marker: what follows is the administrator's, not an old generated part.
                result.push_back(kSystemScriptEnd);
            }
        } else if (inside && isMarker(line, "END")) {
            result.push_back(kSystemScriptEnd);
            inside = false;
        } else if (!inside) {
            result.push_back(line);
        }
    }
    if (!placed && !Generated.empty()) {
        std::vector<std::string> head{kSystemScriptBegin};
        head.insert(head.end(), Generated.begin(), Generated.end());
        head.push_back(kSystemScriptEnd);
        result.insert(result.begin(), head.begin(), head.end());
    }
    const std::string t = TrimRight(LinesToText(result));
    result = t.empty() ? std::vector<std::string>{} : TextToLines(t);
    wrap(result);
    wrap(Stored);
    Generated = std::move(result);
}

int TShopAnyTableSprInfo::WriteTable() {
    TqxSqlConnection& conn = ConnectionByName(dataBaseName_);
    if (tableName_.empty()) throw std::invalid_argument("Не задано имя таблицы справочника");
    checkName(conn, tableName_, "таблицы");
    if (!aliasName_.empty() && !isPlainUpperName(aliasName_))
        throw std::invalid_argument("Недопустимое краткое название таблицы <" + aliasName_ + ">");
    checkName(conn, fieldName_, "поля", tableName_);
    checkName(conn, fieldCode_, "поля", tableName_);
    checkName(conn, UpperCaseRus(Trim(PIFieldName)), "поля", tableName_);

    TcsQuery q;
    q.SetDatabaseName(dataBaseName_);
    q.AutoApplyUpdatesOnPost = true;
    q.SetSqlText("SELECT * FROM DefineSprInAnyTable WHERE TableName = :TableName " +
                 std::string(aliasName_.empty() ? "" : "\tAND Upper(AliasName) = :AliasName ") + "ORDER BY Id");
    q.ParamByName("TableName")->set(qx::db::Value(tableName_));
    if (!aliasName_.empty()) q.ParamByName("AliasName")->set(qx::db::Value(aliasName_));
    q.open();
    const bool found = !q.isEmpty();

    struct Script {
        const char* Column;
        std::vector<std::string> Generated;
        std::vector<std::string> Stored;
    };
    std::vector<Script> scripts;
    for (const auto& [column, lines] :
         {std::pair{"OnActivateScript", &OnActivateScript}, {"OnChangeFocusScript", &OnChangeFocusScript},
          {"OnCheckErrorScript", &OnCheckErrorScript}, {"OnDeleteScript", &OnDeleteScript},
          {"OnWriteDataScript", &OnWriteDataScript}, {"OnShowReestrScript", &OnShowReestrScript}}) {
        const qx::db::Field* f = q.findField(column);
        // A database without the column keeps working without its script.
        if (!f) continue;
        Script s{column, trimmedLines(*lines), found ? scriptLines(f) : std::vector<std::string>{}};
        MergeSystemScript(s.Stored, s.Generated);
        scripts.push_back(std::move(s));
    }
    const qx::db::Field* interfaceField = q.findField("InterfaceValues");
    std::vector<std::string> interfaceValues =
        found && interfaceField && !interfaceField->isNull() ? TextToLines(interfaceField->asString())
                                                             : std::vector<std::string>{};

    if (!found) {
        if (!AllowInsert) return 0;
        ++InsertedTables;
        q.append();
        q["Id"].setAsInteger(generator().NextId("DefineSprInAnyTable"));
    } else {
        if (!AllowUpdate) return qx::db::intOf(q["Id"]);
        if (IdSettingGroup == 0) IdSettingGroup = qx::db::intOf(q["IdSettingGroup"]);
        bool differs = text(q["TableName"]) != tableName_ || Trim(text(q["AliasName"])) != aliasName_ ||
                       text(q["FilterText"]) != Trim(FilterText) || text(q["Name"]) != Name ||
                       text(q["FieldName"]) != fieldName_ || text(q["FieldCode"]) != fieldCode_ ||
                       qx::db::intOf(q["IdSettingGroup"]) != IdSettingGroup || qx::db::intOf(q["IsSystem"]) != IsSystem ||
                       qx::db::intOf(q["HideInMenu"]) != HideInMenu || qx::db::intOf(q["IsVirtual"]) != IsVirtual ||
                       qx::db::intOf(q["IsRestrictAdd"]) != (IsRestrictAdd ? 1 : 0) ||
                       qx::db::intOf(q["IsRestrictDelete"]) != (IsRestrictDelete ? 1 : 0) ||
                       qx::db::intOf(q["IsRestrictEdit"]) != (IsRestrictEdit ? 1 : 0) ||
                       qx::db::intOf(q["UsePacketInput"]) != UsePacketInput || text(q["PIFieldName"]) != PIFieldName ||
                       qx::db::intOf(q["PIUseSpace"]) != PIUseSpace || qx::db::intOf(q["PIUseSecondSpace"]) != PIUseSecondSpace;
        // A page count of 0 says nothing about the layout: the stored one stands.
        if (PageCount > 0 && lineValue(interfaceValues, "PAGECOUNT") != std::to_string(PageCount)) differs = true;
        for (const Script& s : scripts)
            if (s.Stored != s.Generated) differs = true;
        if (!differs) return qx::db::intOf(q["Id"]);
        ++UpdatedTables;
        q.edit();
    }
    zeroNullNumbers(q);
    q["TableName"].setAsString(tableName_);
    q["AliasName"].setAsString(aliasName_);
    q["FieldName"].setAsString(fieldName_);
    q["FieldCode"].setAsString(fieldCode_);
    q["FilterText"].setAsString(Trim(FilterText));
    q["Name"].setAsString(Name);
    q["IdSettingGroup"].setAsInteger(IdSettingGroup);
    q["IsSystem"].setAsInteger(IsSystem);
    q["IsVirtual"].setAsInteger(IsVirtual);
    q["HideInMenu"].setAsInteger(HideInMenu);
    q["UsePacketInput"].setAsInteger(UsePacketInput);
    q["PIUseSpace"].setAsInteger(PIUseSpace);
    q["PIUseSecondSpace"].setAsInteger(PIUseSecondSpace);
    q["PIFieldName"].setAsString(PIFieldName);
    q["IsRestrictAdd"].setAsInteger(IsRestrictAdd ? 1 : 0);
    q["IsRestrictDelete"].setAsInteger(IsRestrictDelete ? 1 : 0);
    q["IsRestrictEdit"].setAsInteger(IsRestrictEdit ? 1 : 0);
    if (!found) {
        q["ImportDoInsertRecord"].setAsInteger(ImportDoInsertRecord ? 1 : 0);
        q["ImportDoUpdateRecord"].setAsInteger(ImportDoUpdateRecord ? 1 : 0);
    }
    if (PageCount > 0 && interfaceField) {
        setLineValue(interfaceValues, "PAGECOUNT", std::to_string(PageCount));
        q["InterfaceValues"].setAsString(LinesToText(interfaceValues));
    }
    for (const Script& s : scripts) q[s.Column].setAsString(LinesToText(s.Generated));
    const int id = qx::db::intOf(q["Id"]);
    q.Post();
    q.close();
    return id;
}

bool TShopAnyTableSprInfo::WriteField() {
    bool ok = true;
    try {
        if (FieldType == 12) IsVirtual = 1;
        if (aliasName_.size() + fieldName_.size() > 30)
            ShowWarning("Общая длина названия таблицы и названия поля <" + aliasName_ + "_" + fieldName_ +
                        "> должна быть не более 31 символа. " +
                        "Измените название таблицы или укажите краткое название (алиас) таблицы");
        std::vector<std::string> generated = trimmedLines(OnChangeScript);
        const std::string addition = UpperCaseRus(Trim(AdditionTableName));
        TqxSqlConnection& conn = ConnectionByName(dataBaseName_);
        if (fieldName_.empty()) throw std::invalid_argument("Не задано имя поля");
        // A field name that is no plain identifier must be a column of its table.
        std::string valueTable = addition;
        if (valueTable.empty() && tableName_ == "ANYTABLE" && idTypeSpr_ > 0) {
            const qx::db::Value t = SelectOneValue(dataBaseName_, "SELECT TableName FROM DefineSprInAnyTable WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(idTypeSpr_)}});
            valueTable = t.isNull() ? std::string() : UpperCaseRus(Trim(t.asString()));
        }
        if (!isPlainUpperName(fieldName_) && (valueTable.empty() || !hasColumn(conn, valueTable, fieldName_)))
            throw std::invalid_argument("Недопустимое имя поля <" + fieldName_ + ">");
        checkName(conn, addition, "таблицы");

        TcsQuery q;
        q.SetDatabaseName(dataBaseName_);
        q.AutoApplyUpdatesOnPost = true;
        q.SetSqlText("SELECT * FROM DefineSprFields WHERE IdTypeSpr = :IdTypeSpr AND TableName = :TableName AND "
                     "FieldName= :FieldName ORDER BY Id");
        q.ParamByName("IdTypeSpr")->set(qx::db::Value(idTypeSpr_));
        q.ParamByName("TableName")->set(qx::db::Value(tableName_));
        q.ParamByName("FieldName")->set(qx::db::Value(fieldName_));
        q.open();
        std::vector<std::string> stored;
        bool write = false;
        if (q.isEmpty()) {
            if (AllowInsert) {
                MergeSystemScript(stored, generated);
                ++InsertedFields;
                q.append();
                q["Id"].setAsInteger(generator().NextId("DefineSprFields"));
                write = true;
            }
        } else if (AllowUpdate) {
            stored = scriptLines(q.findField("OnChangeScript"));
            MergeSystemScript(stored, generated);
            const bool differs =
                qx::db::intOf(q["IdTypeSpr"]) != idTypeSpr_ || text(q["TableName"]) != tableName_ ||
                text(q["FieldName"]) != fieldName_ || qx::db::intOf(q["FieldType"]) != FieldType ||
                Trim(text(q["FieldLength"])) != Trim(FieldLength) ||
                Trim(text(q["ListValues"])) != Trim(ListValues) || text(q["FieldSpr"]) != FieldSpr ||
                qx::db::intOf(q["ShowInReestr"]) != ShowInReestr || qx::db::intOf(q["Is_Always"]) != Is_Always ||
                qx::db::intOf(q["FieldKind"]) != FieldKind || text(q["ParentFieldSpr"]) != ParentFieldSpr ||
                qx::db::intOf(q["TypeLetter"]) != TypeLetter || qx::db::intOf(q["IsFormula"]) != IsFormula ||
                text(q["DefaultValue"]) != DefaultValue || text(q["AdditionTableName"]) != addition ||
                text(q["FieldNote"]) != FieldNote || text(q["FieldHint"]) != FieldHint ||
                qx::db::intOf(q["IsUnique"]) != IsUnique || qx::db::intOf(q["ShowInPI"]) != ShowInPI ||
                qx::db::intOf(q["IsVisible"]) != IsVisible || text(q["RelationFieldForParent"]) != RelationFieldForParent ||
                qx::db::intOf(q["PageNumber"]) != PageNumber || qx::db::intOf(q["IsVirtual"]) != IsVirtual ||
                qx::db::intOf(q["WidthInReestr"]) != WidthInReestr || qx::db::intOf(q["Nomer"]) != Nomer || stored != generated;
            if (differs) {
                q.edit();
                ++UpdatedFields;
                write = true;
            }
        }
        if (write) {
            zeroNullNumbers(q);
            q["IdTypeSpr"].setAsInteger(idTypeSpr_);
            q["TableName"].setAsString(tableName_);
            q["FieldName"].setAsString(fieldName_);
            q["FieldType"].setAsInteger(FieldType);
            q["FieldLength"].setAsString(FieldLength);
            q["ListValues"].setAsString(ListValues);
            q["FieldSpr"].setAsString(FieldSpr);
            q["ShowInReestr"].setAsInteger(ShowInReestr);
            q["Is_Always"].setAsInteger(Is_Always);
            q["FieldKind"].setAsInteger(FieldKind);
            q["ParentFieldSpr"].setAsString(ParentFieldSpr);
            q["TypeLetter"].setAsInteger(TypeLetter);
            q["IsFormula"].setAsInteger(IsFormula);
            q["DefaultValue"].setAsString(DefaultValue);
            q["AdditionTableName"].setAsString(addition);
            q["FieldNote"].setAsString(FieldNote);
            q["FieldHint"].setAsString(FieldHint);
            q["IsUnique"].setAsInteger(IsUnique);
            q["ShowInPI"].setAsInteger(ShowInPI);
            q["IsVisible"].setAsInteger(IsVisible);
            q["RelationFieldForParent"].setAsString(RelationFieldForParent);
            q["PageNumber"].setAsInteger(PageNumber);
            q["IsVirtual"].setAsInteger(IsVirtual);
            q["WidthInReestr"].setAsInteger(WidthInReestr);
            q["Nomer"].setAsInteger(Nomer);
            if (q.findField("OnChangeScript")) q["OnChangeScript"].setAsString(LinesToText(generated));
            q.Post();
        }
        q.close();
    } catch (...) {
        ok = false;
        const std::string error = GetErrorText();
        int width = 0;
        if (UpperCaseRus(error).find("OR STRING TRUNCATION") != std::string::npos) {
            try {
                for (const TCatalogueField& f : CatalogueFields(ConnectionByName(dataBaseName_), "DEFINESPRFIELDS"))
                    if (UpperCaseRus(f.Name) == "FIELDNAME") width = f.CharLength;
            } catch (...) {
                LogSwallowedError("the width of DefineSprFields.FieldName (the default is kept)");
            }
        }
        const int length = Utf8Length(fieldName_);
        if (width > 0 && length > width)
            ShowError("В таблице \"DefineSprFields\" слишком короткое поле \"FieldName\": " + std::to_string(width) +
                      " требуется: " + std::to_string(length) + " для: " + fieldName_);
        else
            ReportError("TShopAnyTableSprInfo", "InsertFieldInfo",
                        width > 0 ? "\rВ таблице definesprfields слишком короткое поле для хранения строки." : "",
                        true);
    }
    OnChangeScript.clear();
    IsVirtual = 0;
    return ok;
}

int TShopAnyTableSprInfo::FindIdTypeSpr(std::string_view Name) {
    const std::string n = UpperCaseRus(Trim(Name));
    const qx::db::Value v =
        SelectOneValue(dataBaseName_,
                       "SELECT Id FROM DefineSprInAnyTable WHERE TableName = :N OR Upper(AliasName) = :N ORDER BY Id",
                       {{"N", qx::db::Value(n)}});
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

int TShopAnyTableSprInfo::GetSettingGroupId(std::string_view Name) {
    // Compared here, not by the server's Upper, so that Cyrillic names match
    // whatever the column's collation.
    const std::string wanted = UpperCaseRus(Trim(Name));
    TReadQuery q;
    q.SetSQLConnection(&ConnectionByName(dataBaseName_));
    q.SetSQL("SELECT Id, Name FROM SettingGroup ORDER BY Id");
    const TSelectedRows rows = q.OpenRows();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value& n = rows.Field(i, "Name");
        if (!n.isNull() && UpperCaseRus(Trim(n.asString())) == wanted) return static_cast<int>(rows.Field(i, "Id").asInt64());
    }
    if (!AllowInsert) return 0;
    const int id = generator().NextId("SettingGroup");
    if (!CommonQuery(dataBaseName_, "INSERT INTO SettingGroup (Id, Name) VALUES (:Id, :Name)",
                     {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value(std::string(Name))}}))
        throw std::runtime_error("Не удалось добавить раздел настроек <" + std::string(Name) + ">");
    return id;
}
