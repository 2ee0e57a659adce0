#include "core/data/ModifySettingU.h"

#include "core/data/DeadLockMessage.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csSelectBase.h"
#include "platform/db/SqlText.h"
#include "platform/os/Environment.h"

#include <stdexcept>

TcsCommonSetting* csCommonSetting = nullptr;

namespace {

constexpr std::string_view kReportSection = "НАСТРОЙКИ ОТЧЕТОВ";
// What the change log and messages show instead of a secret.
constexpr std::string_view kHidden = "*****";
// Text columns of the change log.
constexpr int kLogTextLength = 250;

std::string cacheKey(std::string_view section, std::string_view name) {
    return UpperCaseRus(std::string(section) + "," + std::string(name));
}

// The setting a secret belongs to; enciphered values are bound to it.
std::string secretContext(std::string_view section, std::string_view name) {
    return UpperCaseRus(section) + "," + UpperCaseRus(name);
}

// A TableSpec or choice text as stored lines (";" between the items).
std::vector<std::string> specLines(std::string_view spec) { return SplitText(spec, ';'); }

std::string formatFloat(double x) { return roundedDecimalText(x, 6, RoundingRule::HalfAwayFromZero); }

// The current transaction id pair for a write of the store: the global
// transaction while one is open, else the store's defaults transaction when
// one is open (Joined), else a transaction of its own.
class WriteTransaction {
public:
    WriteTransaction(TqxSqlConnection& conn, uint32_t Joined) : conn_(conn) {
        if (!conn_.IsGlobalTransaction && !conn_.Connected()) conn_.Open();
        if (conn_.IsGlobalTransaction) {
            level_ = conn_.GlobalTransDesc.TransactionID;
        } else if (Joined != 0) {
            level_ = Joined;
        } else {
            conn_.FillTransDesc(false, own_);
            conn_.StartTrans(own_);
            owns_ = true;
            level_ = own_.TransactionID;
        }
    }
    ~WriteTransaction() {
        if (owns_) conn_.RollbackTrans(own_);
    }
    uint32_t Level() const { return level_; }
    void Commit() {
        if (!owns_) return;
        owns_ = false;
        conn_.CommitTrans(own_);
    }

private:
    TqxSqlConnection& conn_;
    TTransactionDesc own_;
    bool owns_ = false;
    uint32_t level_ = 0;
};

} // namespace

// ------------------------------------------------------------------ shared helpers

bool SettingTextIsTrue(std::string_view VarValue) {
    const std::string t = Trim(VarValue);
    if (t == "1") return true;
    const std::u32string chars = DecodeUtf8(t);
    if (chars.empty()) return false;
    const std::string first = UpperCaseRus(EncodeUtf8(chars.substr(0, 1)));
    return first == "Y" || first == "T" || first == "Д";
}

std::string SettingBoolText(bool Value) { return Value ? "Да" : "Нет"; }

TSettingTableSpec ParseSettingTableSpec(std::string_view Spec) {
    TSettingTableSpec s;
    for (const std::string& line : SettingTextLines(UpperCaseRus(Spec))) {
        for (const std::string& item : specLines(line)) {
            const qx::os::NameValue nv = qx::os::splitNameValue(item);
            if (!nv.hasEquals) continue;
            const std::string key = Trim(nv.name);
            const std::string value = Trim(nv.value);
            if (key == "TABLENAME") s.TableName = value;
            else if (key == "FIELDID") s.FieldId = value;
            else if (key == "FIELDNAME") s.FieldName = value;
        }
    }
    return s;
}

std::vector<std::string> SettingTextLines(std::string_view Text) {
    // A text that is not empty splits the same way as an SQL text; only the
    // empty text differs: it has no lines here, not one empty line.
    if (Text.empty()) return {};
    return SqlTextLines(Text);
}

std::string SettingLinesText(const std::vector<std::string>& Lines) {
    std::string s;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) s += "\r\n";
        s += Lines[i];
    }
    return s;
}

// ------------------------------------------------------------------ store

struct TcsCommonSetting::Kept {
    // The writers' statements by their text (AddSetting's inserts,
    // WriteValue's update, the change log's insert): in a transaction of
    // their own (or the global one) and in a transaction the caller names.
    // A first start and an installer add hundreds of settings; each
    // statement prepared anew costs more than running it.
    std::map<std::string, std::unique_ptr<TcsExecSQLQuery>> Own;
    std::map<std::string, std::unique_ptr<TqxSQLQuery>> Joined;
    // The reads of the writers by their text (the name of a table value's
    // row, WriteValue's old value), read by OpenKeptRows.
    std::map<std::string, std::unique_ptr<TcsViewQuery>> Reads;

    template <class Q>
    Q& Statement(std::map<std::string, std::unique_ptr<Q>>& Queries, TqxSqlConnection& Conn, const std::string& Sql) {
        auto& q = Queries[Sql];
        if (!q) {
            q = std::make_unique<Q>();
            q->SetSQL(Sql);
        }
        // Another connection of the same name (opened again) prepares it anew.
        q->SetSQLConnection(&Conn);
        if (!q->Prepared()) q->Prepare();
        return *q;
    }
};

TcsCommonSetting::Kept& TcsCommonSetting::kept() {
    if (!kept_) kept_ = std::make_unique<Kept>();
    return *kept_;
}

// The workstation as the enterprise choice names it (a terminal client by its
// own name); the business object may set the name it settled on.
TcsCommonSetting::TcsCommonSetting() : ComputerName(WorkstationNameFrom(CurrentWorkstationEnvironment(), false)) {}

TcsCommonSetting::~TcsCommonSetting() {
    if (defaultsLevel_ == 0) return;
    try {
        RollbackDefaults();
    } catch (...) {
        LogSwallowedError("the rollback of the settings' defaults");
    }
}

TqxSqlConnection& TcsCommonSetting::connection() const { return ConnectionByName(DatabaseName); }

TGenId& TcsCommonSetting::generator() {
    if (GenId) return *GenId;
    if (!ownGenId_) ownGenId_ = std::make_unique<TGenId>();
    ownGenId_->DataBaseName = DatabaseName;
    return *ownGenId_;
}

void TcsCommonSetting::SetTableName(std::string Name) {
    CacheLoaded = false;
    if (Name != tableName_) {
        FreeQuery();
        kept_.reset();
        layout_ = {};
        idBlock_ = {};
    }
    tableName_ = std::move(Name);
}

void TcsCommonSetting::PrepareQuery() {
    SettingAdded = false;
    if (!query_) {
        query_ = std::make_unique<TcsViewQuery>();
        query_->SetSQL("SELECT VarType, VarValue, VarInfo, VarText FROM " + qx::db::sqlIdentifier(tableName_) +
                       "\nWHERE Section = :Section AND VarName = :VarName");
        query_->Prepare();
    }
    TqxSqlConnection& conn = connection();
    if (query_->SQLConnection() != &conn) query_->SetSQLConnection(&conn);
    // Prepared again after a change of transaction let it go: each read would
    // otherwise prepare the statement anew.
    if (!query_->Prepared()) query_->Prepare();
}

void TcsCommonSetting::FreeQuery() { query_.reset(); }

std::optional<TcsCommonSetting::Row> TcsCommonSetting::readRow(std::string_view Section, std::string_view VarName) {
    PrepareQuery();
    // Rows added in the open defaults transaction are seen only from inside
    // it. The query forgets that transaction right after: a connection
    // without read-only transactions would otherwise keep reading in it
    // after its end. It goes back to the connection's read-only transaction
    // (none: 0), the one the next read takes anyway, so that the next read
    // keeps the prepared statement instead of preparing it again (a first
    // start reads a few hundred settings in the defaults transaction).
    const uint32_t joined = defaultsLevel();
    struct JoinScope {
        TcsViewQuery& q;
        TqxSqlConnection& conn;
        ~JoinScope() {
            if (q.JoinTransactionLevel == 0) return;
            q.JoinTransactionLevel = 0;
            q.TransactionLevel = conn.ReadOnlyTransDesc.TransactionID;
        }
    } join{*query_, connection()};
    query_->JoinTransactionLevel = static_cast<int16_t>(joined);
    query_->ParamByName("Section") = qx::db::Value(UpperCaseRus(Section));
    query_->ParamByName("VarName") = qx::db::Value(UpperCaseRus(VarName));
    const TSelectedRows rows = OpenRows(*query_);
    if (rows.Empty()) return std::nullopt;
    Row r;
    const qx::db::Value& type = rows.Rows[0][0];
    r.VarType = type.isNull() ? 0 : static_cast<int>(type.asInt64());
    r.VarValue = rows.Rows[0][1].asString();
    r.VarInfo = rows.Rows[0][2].asString();
    r.VarText = rows.Rows[0][3].asString();
    return r;
}

bool TcsCommonSetting::keyedBySectionAndName() {
    const std::string asked = DatabaseName + "\n" + tableName_;
    if (keyed_.has_value() && keyedTable_ == asked) return *keyed_;
    // A unique index of exactly (Section, VarName), as the program makes it.
    const TSelectedRows rows = SelectRows(
        DatabaseName,
        "SELECT i.rdb$index_name, TRIM(s.rdb$field_name) FROM rdb$indices i JOIN rdb$index_segments s ON "
        "s.rdb$index_name = i.rdb$index_name WHERE i.rdb$relation_name = :T AND i.rdb$unique_flag = 1 AND "
        "COALESCE(i.rdb$index_inactive, 0) = 0 ORDER BY i.rdb$index_name, s.rdb$field_position",
        {{"T", qx::db::Value(UpperCaseRus(tableName_))}});
    std::map<std::string, std::vector<std::string>> indexes;
    for (const auto& r : rows.Rows) indexes[r[0].asString()].push_back(UpperCaseRus(r[1].asString()));
    bool keyed = false;
    for (const auto& [name, columns] : indexes)
        if (columns == std::vector<std::string>{"SECTION", "VARNAME"}) keyed = true;
    keyed_ = keyed;
    keyedTable_ = asked;
    return keyed;
}

std::optional<std::string> TcsCommonSetting::valueOrAdded(std::string_view Section, std::string_view VarName,
                                                          const std::function<bool()>& Add) {
    if (CacheLoaded && cache_) {
        const int i = cache_->IndexOfKey(cacheKey(Section, VarName));
        if (i >= 0) return cache_->StringAt(i);
        // A setting the loaded cache lacks is nearly always a new one: it is
        // added at once, without a read before (an installer adds hundreds).
        // The table's unique key turns away a row that another workstation
        // or a statement made since the cache was read; that row is read then.
        if (UpperCaseRus(tableName_) == "COMMONSETTING" && keyedBySectionAndName()) {
            if (Add()) return std::nullopt;
            if (auto row = readRow(Section, VarName)) return row->VarValue;
            return std::nullopt;
        }
    }
    if (auto row = readRow(Section, VarName)) return row->VarValue;
    Add();
    return std::nullopt;
}

// ------------------------------------------------------------------ readers

bool TcsCommonSetting::ReadBool(std::string_view Section, std::string_view VarName, bool Default,
                                std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            return AddSetting(Section, VarName, nullptr, skBool, SettingBoolText(Default), Caption);
        }))
        return SettingTextIsTrue(*v);
    return Default;
}

void TcsCommonSetting::ReadString(std::string_view Section, std::string_view VarName, std::string& Value,
                                  std::string_view Default, std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName,
                              [&] { return AddSetting(Section, VarName, nullptr, skString, Default, Caption); })) {
        Value = Trim(*v);
        return;
    }
    Value = Trim(Default);
}

void TcsCommonSetting::ReadPassword(std::string_view Section, std::string_view VarName, std::string& Value,
                                    std::string_view Default, std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName,
                              [&] { return AddSetting(Section, VarName, nullptr, skPassword, Default, Caption); })) {
        if (auto plain = RevealSettingSecret(*v, secretContext(Section, VarName))) {
            Value = Trim(*plain);
            // One stored in clear (by an older version or by hand) is
            // enciphered now that it has been read.
            if (!IsProtectedSettingSecret(*v) && !v->empty() && HasSettingSecretKey()) protectStored(Section, VarName, *v);
        } else {
            WriteErrorLog("Пароль в настройке " + UpperCaseRus(Section) + "/" + UpperCaseRus(VarName) +
                          " не удалось расшифровать: нет ключа или ключ другой");
            Value = Trim(Default);
        }
        return;
    }
    Value = Trim(Default);
}

int TcsCommonSetting::ReadInteger(std::string_view Section, std::string_view VarName, int Default,
                                  std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            return AddSetting(Section, VarName, nullptr, skInteger, std::to_string(Default), Caption);
        }))
        return StrToIntSafe(*v);
    return Default;
}

int TcsCommonSetting::ReadColor(std::string_view Section, std::string_view VarName, int Default,
                                std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            return AddSetting(Section, VarName, nullptr, skColor, std::to_string(Default), Caption);
        }))
        return StrToIntSafe(*v);
    return Default;
}

Currency TcsCommonSetting::ReadCurrency(std::string_view Section, std::string_view VarName, Currency Default,
                                        std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            return AddSetting(Section, VarName, nullptr, skCurrency, RoundMoney(Default).toString(), Caption);
        }))
        return RoundMoney(StrToMoney(*v));
    return Default;
}

double TcsCommonSetting::ReadFloat(std::string_view Section, std::string_view VarName, double Default,
                                   std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            return AddSetting(Section, VarName, nullptr, skFloat, formatFloat(Default), Caption);
        }))
        return StrToFloatSafe(*v);
    return Default;
}

TDateTime TcsCommonSetting::ReadDate(std::string_view Section, std::string_view VarName, TDateTime Default,
                                     std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            return AddSetting(Section, VarName, nullptr, skDate, FormatDateTime("dd.mm.yyyy", Default), Caption);
        }))
        return StrToDateSafe(*v);
    return Default;
}

int TcsCommonSetting::ReadChoice(std::string_view Section, std::string_view VarName, std::string_view Choices,
                                 int Default, std::string_view Caption) {
    if (auto v = valueOrAdded(Section, VarName, [&] {
            const std::vector<std::string> items = specLines(Choices);
            return AddSetting(Section, VarName, &items, skChoice, std::to_string(Default), Caption);
        })) {
        const std::string u = UpperCaseRus(Trim(*v));
        if (u == "ДА") return 1;
        if (u == "НЕТ") return 0;
        return StrToIntSafe(*v);
    }
    return Default;
}

int TcsCommonSetting::ReadTableValue(std::string_view Section, std::string_view VarName, std::string_view TableSpec,
                                     int Default, std::string_view Caption) {
    if (!ParseSettingTableSpec(TableSpec).Valid()) {
        ShowInfo("Общие параметры системы\rВнимание!!! Неверно определены атрибуты для параметра: " +
                 std::string(VarName) + "(Раздел: " + std::string(Section) + ")");
        return Default;
    }
    if (auto v = valueOrAdded(Section, VarName, [&] {
            const std::vector<std::string> lines = specLines(TableSpec);
            return AddSetting(Section, VarName, &lines, skTableValue, std::to_string(Default), Caption);
        }))
        return StrToIntSafe(*v);
    return Default;
}

void TcsCommonSetting::ReadTableSet(std::string_view Section, std::string_view VarName, std::string& Value,
                                    std::string_view TableSpec, std::string_view Default, std::string_view Caption) {
    if (!ParseSettingTableSpec(TableSpec).Valid()) {
        ShowInfo("Общие параметры системы\rВнимание!!! Неверно определены атрибуты для параметра: " +
                 std::string(VarName) + "(Раздел: " + std::string(Section) + ")");
        Value = std::string(Default);
        return;
    }
    if (auto v = valueOrAdded(Section, VarName, [&] {
            const std::vector<std::string> lines = specLines(TableSpec);
            return AddSetting(Section, VarName, &lines, skTableSet, Default, Caption);
        })) {
        Value = Trim(*v);
        return;
    }
    Value = std::string(Default);
}

void TcsCommonSetting::ReadMemo(std::string_view Section, std::string_view VarName, std::vector<std::string>& List,
                                std::string_view Caption) {
    if (auto row = readRow(Section, VarName)) {
        List = SettingTextLines(row->VarInfo);
        return;
    }
    const std::vector<std::string> lines = List;
    AddSetting(Section, VarName, &lines, skMemo, "", Caption);
}

void TcsCommonSetting::ReadFormula(std::string_view Section, std::string_view VarName, std::vector<std::string>& List,
                                   std::string_view Default, std::string_view Caption) {
    auto row = readRow(Section, VarName);
    if (!row) {
        AddSetting(Section, VarName, nullptr, skFormula, Default, Caption);
        return;
    }
    std::string text = Trim(row->VarInfo);
    if (text.empty()) text = row->VarValue;
    List = SettingTextLines(Trim(qx::os::upperLatin(text)));
}

// ------------------------------------------------------------------ writers

std::string TcsCommonSetting::lookUpRowName(const std::vector<std::string>& InfoLines, std::string_view Value) {
    try {
        const TSettingTableSpec spec = ParseSettingTableSpec(SettingLinesText(InfoLines));
        if (!spec.Valid()) return {};
        TqxSqlConnection& conn = connection();
        // Only the name, by the checked names; the statement is kept for the
        // next setting of the same table (an installer adds dozens of them).
        const std::string sql = "SELECT " + CheckedFieldName(conn, spec.TableName, spec.FieldName) + " FROM " +
                                CheckedTableName(conn, spec.TableName) + "\nWHERE " +
                                CheckedFieldName(conn, spec.TableName, spec.FieldId) + " = :Value";
        TcsViewQuery& q = kept().Statement(kept().Reads, conn, sql);
        q.ParamByName("Value") = qx::db::Value(std::string(Value));
        const TSelectedRows rows = OpenKeptRows(q);
        if (rows.Empty()) return {};
        return rows.Rows[0][0].asString();
    } catch (...) {
        return {};
    }
}

bool TcsCommonSetting::AddSetting(std::string_view Section, std::string_view VarName,
                                  const std::vector<std::string>* InfoLines, int VarType, std::string_view Value,
                                  std::string_view Caption) {
    const std::string key = cacheKey(Section, VarName);
    try {
        const uint32_t level = defaultsLevel();
        // Added a moment ago in the open defaults transaction, which readers
        // outside it (InsertCommonSetting's check) do not see yet.
        if (level != 0 && addedInDefaults_.count(key)) return false;
        TqxSqlConnection& conn = connection();
        // The catalogue tells whether the table the row goes to has an ID
        // column and how long a caption it takes.
        if (!layout_.Known) {
            const std::vector<TCatalogueField> fields = CatalogueFields(conn, tableName_);
            if (fields.empty()) throw std::invalid_argument("Таблица " + tableName_ + " не найдена в базе данных");
            Layout layout;
            for (const TCatalogueField& f : fields) {
                if (f.Name == "ID") layout.HasId = true;
                if (f.Name == "VARNOTE") layout.NoteLength = f.CharLength;
            }
            // The name checked once with the layout: a first start adds a few
            // hundred rows, each would look the table up again.
            layout.Table = CheckedTableName(conn, tableName_);
            layout.Known = true;
            layout_ = layout;
        }
        const bool hasId = layout_.HasId;
        const int noteLength = layout_.NoteLength;
        const std::string& table = layout_.Table;

        std::string sql = "INSERT INTO " + table + " (" + (hasId ? "ID, " : "") +
                          "Section, VarName, VarType, VarValue, VarNote, IdSettingGroup" +
                          (InfoLines ? ", VarInfo, VarText" : "") + ")\nVALUES (" + (hasId ? ":Id," : "") +
                          ":Section, :VarName, :VarType, :VarValue, :VarNote, :IdSettingGroup" +
                          (InfoLines ? ", :VarInfo, :VarText" : "") + ")";
        const std::string stored =
            VarType == skPassword ? ProtectSettingSecret(Value, secretContext(Section, VarName)) : std::string(Value);
        auto fill = [&](TSQLQuery& q) {
            // Ids of the table come from its own generator, so that the settings
            // editor, which takes ids from the same one, never meets them again.
            if (hasId) q.ParamByName("Id") = qx::db::Value(nextRowId());
            q.ParamByName("Section") = qx::db::Value(UpperCaseRus(Section));
            q.ParamByName("VarName") = qx::db::Value(UpperCaseRus(VarName));
            q.ParamByName("VarNote") =
                qx::db::Value(noteLength > 0 ? SubStr(Caption, 1, noteLength) : std::string(Caption));
            q.ParamByName("VarType") = qx::db::Value(VarType);
            q.ParamByName("IdSettingGroup") = qx::db::Value(IdSettingGroup);
            q.ParamByName("VarValue") = qx::db::Value(stored);
            if (InfoLines) {
                q.ParamByName("VarInfo") = qx::db::Value(SettingLinesText(*InfoLines));
                std::string text;
                if (VarType == skChoice) {
                    const int n = StrToIntSafe(Value);
                    if (n >= 0 && n < static_cast<int>(InfoLines->size()))
                        text = (*InfoLines)[static_cast<size_t>(n)];
                } else if (VarType == skTableValue) {
                    text = lookUpRowName(*InfoLines, Value);
                }
                q.ParamByName("VarText") = qx::db::Value(text);
            }
        };
        if (level != 0 && !conn.IsGlobalTransaction) {
            TqxSQLQuery& q = kept().Statement(kept().Joined, conn, sql);
            fill(q);
            q.TransactionLevel = level;
            q.ExecSQL();
            addedInDefaults_.insert(key);
        } else {
            TcsExecSQLQuery& q = kept().Statement(kept().Own, conn, sql);
            // As a query made now would take it (the main connection may have been opened again).
            q.IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
            fill(q);
            q.ExecSQL();
        }
        // The cache knows the new row, so the next read of it asks nobody.
        if (cache_ && CacheLoaded && UpperCaseRus(tableName_) == "COMMONSETTING") cache_->SetString(key, stored);
        SettingAdded = true;
        return true;
    } catch (const std::exception& e) {
        // Another workstation made the same setting a moment ago (its row is
        // there, or its insert is still under way): the setting exists, and
        // nobody needs to be told.
        const std::string text = e.what();
        const bool duplicate = text.find("violation of PRIMARY or UNIQUE KEY constraint") != std::string::npos ||
                               text.find("attempt to store duplicate value") != std::string::npos;
        if (!IsLockConflict(e) && !duplicate) {
            ShowInfo("Ошибка при попытке установить значение по умолчанию (\"" + tableName_ + ")\"\rSection = " +
                     std::string(Section) + "\rVarName = " + std::string(VarName) + "\rVarNote = " +
                     std::string(Caption) + "\rVarValue = " +
                     (VarType == skPassword ? std::string(kHidden) : std::string(Value)) + "\r" + GetErrorText());
            return false;
        }
        if (cache_ && CacheLoaded && UpperCaseRus(tableName_) == "COMMONSETTING") {
            try {
                TcsViewQuery q;
                q.SetSQLConnection(&connection());
                q.SetSQL("SELECT VarValue FROM CommonSetting WHERE Upper(Section) = :Section AND Upper(VarName) = :VarName");
                q.ParamByName("Section") = qx::db::Value(UpperCaseRus(Section));
                q.ParamByName("VarName") = qx::db::Value(UpperCaseRus(VarName));
                const TSelectedRows rows = OpenRows(q);
                if (!rows.Empty()) cache_->SetString(key, rows.Rows[0][0].isNull() ? std::string() : rows.Rows[0][0].asString());
            } catch (const std::exception& again) {
                // Its insert is not committed yet: the next start reads it.
                LogSwallowedError(std::string("a setting another workstation adds: ") + again.what());
            }
        }
        return false;
    } catch (...) {
        ShowInfo("Ошибка при попытке установить значение по умолчанию (\"" + tableName_ + ")\"\rSection = " +
                 std::string(Section) + "\rVarName = " + std::string(VarName) + "\rVarNote = " +
                 std::string(Caption) + "\rVarValue = " +
                 (VarType == skPassword ? std::string(kHidden) : std::string(Value)) + "\r" + GetErrorText());
        return false;
    }
}

bool TcsCommonSetting::WriteValue(std::string_view Section, std::string_view VarName, std::string_view Value,
                                  std::string_view Note) {
    const std::string section = UpperCaseRus(Section);
    const std::string name = UpperCaseRus(VarName);
    try {
        TqxSqlConnection& conn = connection();
        const std::string table = qx::db::sqlIdentifier(tableName_);
        WriteTransaction tx(conn, defaultsLevel());

        TcsViewQuery& old = kept().Statement(
            kept().Reads, conn,
            "SELECT VarType, VarValue FROM " + table + " WHERE Upper(Section) = :Section AND Upper(VarName) = :VarName");
        old.ParamByName("Section") = qx::db::Value(section);
        old.ParamByName("VarName") = qx::db::Value(name);
        const TSelectedRows rows = OpenKeptRows(old, tx.Level());
        const bool secret = !rows.Empty() && !rows.Rows[0][0].isNull() && rows.Rows[0][0].asInt64() == skPassword;
        const std::string oldValue = rows.Empty() ? std::string() : rows.Rows[0][1].asString();

        const std::string stored =
            secret ? ProtectSettingSecret(Value, secretContext(Section, VarName)) : std::string(Value);
        TqxSQLQuery& update = kept().Statement(kept().Joined, conn,
                                               "UPDATE " + table + " SET VarValue = :VarValue, VarNote = :VarNote " +
                                                   "WHERE Upper(Section) = :Section AND Upper(VarName) = :VarName");
        update.TransactionLevel = tx.Level();
        update.ParamByName("VarValue") = qx::db::Value(stored);
        update.ParamByName("VarNote") = qx::db::Value(std::string(Note));
        update.ParamByName("Section") = qx::db::Value(section);
        update.ParamByName("VarName") = qx::db::Value(name);
        update.ExecSQL();

        bool changed = !rows.Empty();
        if (changed && secret) {
            const auto before = RevealSettingSecret(oldValue, secretContext(Section, VarName));
            changed = !before || *before != Value;
        } else if (changed) {
            changed = oldValue != Value;
        }
        if (changed)
            LogChange(Section, VarName, 1, "", secret ? kHidden : Value, secret ? kHidden : oldValue, tx.Level());
        tx.Commit();

        if (cache_ && !rows.Empty()) {
            const std::string key = cacheKey(Section, VarName);
            if (cache_->IndexOfKey(key) >= 0) cache_->SetString(key, stored);
        }
        return true;
    } catch (...) {
        WriteErrorLog("Ошибка при попытке установить значение " + section + "/" + name + ": " + GetErrorText());
        ShowInfo("Ошибка при попытке установить значение");
        return false;
    }
}

void TcsCommonSetting::SaveSettingRecord(const TSettingRecord& Row, bool Insert) {
    const std::string section = UpperCaseRus(Row.Section);
    const std::string name = UpperCaseRus(Row.VarName);
    if (Trim(section).empty() || Trim(name).empty()) throw std::invalid_argument("Не заданы раздел и имя настройки");
    const bool secret = Row.VarType == skPassword;
    TqxSqlConnection& conn = connection();
    const std::string table = CheckedTableName(conn, tableName_);
    bool hasId = false;
    for (const TCatalogueField& f : CatalogueFields(conn, tableName_))
        if (f.Name == "ID") hasId = true;
    WriteTransaction tx(conn, defaultsLevel());

    std::string oldValue;
    if (!Insert) {
        TcsViewQuery old;
        old.SetSQLConnection(&conn);
        old.JoinTransactionLevel = static_cast<int16_t>(tx.Level());
        old.SetSQL("SELECT VarValue FROM " + table + " WHERE Upper(Section) = :Section AND Upper(VarName) = :VarName");
        old.ParamByName("Section") = qx::db::Value(section);
        old.ParamByName("VarName") = qx::db::Value(name);
        const TSelectedRows rows = OpenRows(old);
        if (rows.Empty()) throw std::runtime_error("Настройка " + section + "/" + name + " не найдена");
        oldValue = rows.Rows[0][0].asString();
    }
    std::string stored = secret ? ProtectSettingSecret(Row.VarValue, secretContext(section, name)) : Row.VarValue;
    // A stored secret this workstation cannot open was shown empty: saved
    // without a new value typed, it stays as it was instead of becoming empty.
    if (secret && !Insert && Row.VarValue.empty() && !oldValue.empty() &&
        !RevealSettingSecret(oldValue, secretContext(section, name)))
        stored = oldValue;

    TqxSQLQuery q;
    q.SetSQLConnection(&conn);
    q.TransactionLevel = tx.Level();
    if (Insert) {
        q.SetSQL("INSERT INTO " + table + " (" + (hasId ? "Id, " : "") +
                 "Section, VarName, VarType, VarValue, VarText, VarInfo, VarNote, IdSettingGroup)\nVALUES (" +
                 (hasId ? ":Id, " : "") +
                 ":Section, :VarName, :VarType, :VarValue, :VarText, :VarInfo, :VarNote, :IdSettingGroup)");
        if (hasId) q.ParamByName("Id") = qx::db::Value(generator().NextId(tableName_));
    } else {
        q.SetSQL("UPDATE " + table +
                 " SET VarType = :VarType, VarValue = :VarValue, VarText = :VarText, VarInfo = :VarInfo, "
                 "VarNote = :VarNote, IdSettingGroup = :IdSettingGroup\n"
                 "WHERE Upper(Section) = :Section AND Upper(VarName) = :VarName");
    }
    q.ParamByName("Section") = qx::db::Value(section);
    q.ParamByName("VarName") = qx::db::Value(name);
    q.ParamByName("VarType") = qx::db::Value(Row.VarType);
    q.ParamByName("VarValue") = qx::db::Value(stored);
    q.ParamByName("VarText") = qx::db::Value(Row.VarText);
    q.ParamByName("VarInfo") = qx::db::Value(Row.VarInfo);
    q.ParamByName("VarNote") = qx::db::Value(Row.VarNote);
    q.ParamByName("IdSettingGroup") = qx::db::Value(Row.IdSettingGroup);
    q.ExecSQL();

    // The log row after the change, in its transaction: a failed write leaves neither.
    std::string before = oldValue;
    if (secret) before = std::string(kHidden);
    LogChange(section, name, Insert ? 2 : 1, "", secret ? std::string(kHidden) : Row.VarValue, before, tx.Level());
    tx.Commit();

    if (cache_) cache_->SetString(cacheKey(section, name), stored);
    Changed = true;
}

void TcsCommonSetting::protectStored(std::string_view Section, std::string_view VarName, const std::string& Clear) {
    const std::string section = UpperCaseRus(Section);
    const std::string name = UpperCaseRus(VarName);
    try {
        const std::string stored = ProtectSettingSecret(Clear, secretContext(Section, VarName));
        TqxSqlConnection& conn = connection();
        WriteTransaction tx(conn, defaultsLevel());
        TqxSQLQuery update;
        update.SetSQLConnection(&conn);
        update.TransactionLevel = tx.Level();
        // Only the clear text read is replaced: a value saved meanwhile stays.
        update.SetSQL("UPDATE " + qx::db::sqlIdentifier(tableName_) +
                      " SET VarValue = :Stored WHERE Upper(Section) = :Section AND Upper(VarName) = :VarName"
                      " AND VarValue = :Clear");
        update.ParamByName("Stored") = qx::db::Value(stored);
        update.ParamByName("Section") = qx::db::Value(section);
        update.ParamByName("VarName") = qx::db::Value(name);
        update.ParamByName("Clear") = qx::db::Value(Clear);
        update.ExecSQL();
        tx.Commit();
        if (cache_) {
            const std::string key = cacheKey(Section, VarName);
            const int i = cache_->IndexOfKey(key);
            if (i >= 0 && cache_->StringAt(i) == Clear) cache_->SetString(key, stored);
        }
    } catch (...) {
        // The value was read; it stays in clear until the next read.
        WriteErrorLog("Пароль в настройке " + section + "/" + name + " не удалось зашифровать: " + GetErrorText());
    }
}

std::string TcsCommonSetting::EditableValue(std::string_view Section, std::string_view VarName, int VarType,
                                            std::string_view Stored) const {
    if (VarType != skPassword) return std::string(Stored);
    return RevealSettingSecret(Stored, secretContext(Section, VarName)).value_or(std::string());
}

namespace {
SettingsEditorWindow& editorWindow() {
    static SettingsEditorWindow window;
    return window;
}
} // namespace

SettingsEditorWindow SetSettingsEditorWindow(SettingsEditorWindow Window) {
    std::swap(editorWindow(), Window);
    return Window;
}

void TcsCommonSetting::EditSection(std::string_view Section, int IdSettingGroup, std::string_view Filter) {
    Changed = false;
    if (!editorWindow()) {
        WriteErrorLog("Редактор настроек не подключен");
        return;
    }
    editorWindow()(*this, std::string(Section), IdSettingGroup, std::string(Filter));
}

void TcsCommonSetting::LogChange(std::string_view Section, std::string_view VarName, int IdAction,
                                 std::string_view Prim, std::string_view NewValue, std::string_view OldValue,
                                 uint32_t TransactionLevel) {
    if (TransactionLevel == 0) TransactionLevel = defaultsLevel();
    const std::string sql =
        "INSERT INTO COMMONSETTINGAction (Id, Section, VarName, OldVarValue, NewVarValue, IdAction, Prim, "
        "ComputerName, IdUser, DateAction)\nVALUES (:Id, :Section, :VarName, :OldVarValue, :NewVarValue, "
        ":IdAction, :Prim, :ComputerName, :IdUser, :DateAction)";
    TqxSqlConnection& conn = connection();
    auto fill = [&](TSQLQuery& q) {
        q.ParamByName("Id") = qx::db::Value(generator().NextId("COMMONSETTINGAction"));
        q.ParamByName("Section") = qx::db::Value(UpperCaseRus(Section));
        q.ParamByName("VarName") = qx::db::Value(UpperCaseRus(VarName));
        q.ParamByName("OldVarValue") = qx::db::Value(SubStr(OldValue, 1, kLogTextLength));
        q.ParamByName("NewVarValue") = qx::db::Value(SubStr(NewValue, 1, kLogTextLength));
        q.ParamByName("IdAction") = qx::db::Value(IdAction);
        q.ParamByName("Prim") = qx::db::Value(SubStr(Prim, 1, kLogTextLength));
        q.ParamByName("ComputerName") = qx::db::Value(SubStr(ComputerName, 1, 100));
        q.ParamByName("IdUser") = qx::db::Value(IdUser);
        q.ParamByName("DateAction") =
            qx::db::Value(TDateTime::now());
    };
    // Kept prepared with the store's other statements: a settings editor's
    // save and an installer's values each write a log row.
    if (TransactionLevel != 0) {
        TqxSQLQuery& q = kept().Statement(kept().Joined, conn, sql);
        fill(q);
        q.TransactionLevel = TransactionLevel;
        q.ExecSQL();
    } else {
        TcsExecSQLQuery& q = kept().Statement(kept().Own, conn, sql);
        // As a query made now would take it (the main connection may have been opened again).
        q.IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
        fill(q);
        q.ExecSQL();
    }
}

// ------------------------------------------------------------------ defaults

uint32_t TcsCommonSetting::defaultsLevel() {
    if (defaultsLevel_ == 0) return 0;
    TqxSqlConnection* conn = FindConnection(defaultsConnection_);
    if (conn && conn->ConnectGeneration() == defaultsGeneration_ && conn->InTransaction(defaultsLevel_))
        return defaultsLevel_;
    // The connection was lost and opened again: the rows went with it.
    WriteErrorLog("Настройки по умолчанию не записаны: соединение с базой данных прервано");
    endDefaults(false);
    return 0;
}

void TcsCommonSetting::BeginDefaults() {
    if (defaultsLevel() != 0) return;
    TqxSqlConnection& conn = connection();
    if (conn.IsGlobalTransaction) return;
    if (!conn.Connected()) conn.Open();
    TTransactionDesc desc;
    conn.FillTransDesc(false, desc);
    conn.StartTrans(desc);
    defaultsLevel_ = desc.TransactionID;
    defaultsConnection_ = conn.Name();
    defaultsGeneration_ = conn.ConnectGeneration();
}

void TcsCommonSetting::CommitDefaults() {
    const uint32_t level = defaultsLevel();
    if (level == 0) return;
    TqxSqlConnection& conn = connection();
    TTransactionDesc desc;
    desc.TransactionID = level;
    try {
        conn.CommitTrans(desc);
    } catch (...) {
        WriteErrorLog("Настройки по умолчанию не записаны: " + GetErrorText());
        conn.RollbackTrans(desc);
        endDefaults(false);
        return;
    }
    endDefaults(true);
}

void TcsCommonSetting::RollbackDefaults() {
    if (defaultsLevel_ == 0) return;
    if (TqxSqlConnection* conn = FindConnection(defaultsConnection_)) {
        TTransactionDesc desc;
        desc.TransactionID = defaultsLevel_;
        conn->RollbackTrans(desc);
    }
    endDefaults(false);
}

bool TcsCommonSetting::DefaultsOpen() { return defaultsLevel() != 0; }

int TcsCommonSetting::nextRowId() {
    if (defaultsLevel_ == 0 && !connection().IsGlobalTransaction) return generator().NextId(tableName_);
    // Each taking from a generator writes its page synchronously; a start
    // adding hundreds of rows, or an installer adding them within its
    // transactions, takes their ids a block at a time. The ids of a block
    // left over at the end are never used.
    constexpr int kBlock = 64;
    if (idBlock_.Left == 0 || idBlock_.Table != tableName_) {
        const int first = generator().GetNextId(tableName_, kBlock);
        if (first < 0) return first;
        idBlock_ = {tableName_, first, kBlock};
    }
    --idBlock_.Left;
    return idBlock_.Next++;
}

void TcsCommonSetting::endDefaults(bool Committed) {
    defaultsLevel_ = 0;
    addedInDefaults_.clear();
    idBlock_ = {};
    // The cache may hold rows and values that were never committed.
    if (!Committed && cache_ && CacheLoaded) {
        try {
            LoadCache();
        } catch (...) {
            FreeCache();
        }
    }
}

// ------------------------------------------------------------------ cache

void TcsCommonSetting::LoadCache() {
    if (!cache_) cache_ = std::make_unique<TSortedList>();
    cache_->Clear();
    // Settings with an empty value are cached too: they exist.
    cache_->DeleteEmpty = false;
    TcsViewQuery q;
    q.SetSQLConnection(&connection());
    q.SetSQL("select Section, VarName, VarValue from CommonSetting order by Section, VarName");
    for (const auto& r : OpenRows(q).Rows) cache_->SetString(cacheKey(r[0].asString(), r[1].asString()), r[2].asString());
    CacheLoaded = true;
}

void TcsCommonSetting::FreeCache() {
    cache_.reset();
    CacheLoaded = false;
}

// ------------------------------------------------------------------ routines

namespace {

bool settingExists(const std::string& databaseName, const std::string& table, std::string_view section,
                   std::string_view name) {
    const qx::db::Value n = SelectOneValue(
        databaseName, "select count(*) from " + table + " where Section = :Section and VarName = :VarName",
        {{"Section", qx::db::Value(UpperCaseRus(section))}, {"VarName", qx::db::Value(UpperCaseRus(name))}});
    return !n.isNull() && n.asInt64() > 0;
}

// Sets a store's group for the time of one insert.
class GroupScope {
public:
    GroupScope(TcsCommonSetting& s, int group) : s_(s) { s_.IdSettingGroup = group; }
    ~GroupScope() { s_.IdSettingGroup = 0; }

private:
    TcsCommonSetting& s_;
};

} // namespace

bool InsertCommonSetting(std::string_view SectionName, std::string_view VarName, int VarType,
                         std::string_view VarNote, std::string_view VarInfo, int IdSettingGroup) {
    if (!csCommonSetting) return false;
    try {
        if (settingExists(csCommonSetting->DatabaseName, "CommonSetting", SectionName, VarName)) return false;
    } catch (...) {
        ReportError("TcsCommonSetting", "InsertCommonSetting", "", true);
        return false;
    }
    GroupScope group(*csCommonSetting, IdSettingGroup);
    const std::vector<std::string> lines = specLines(VarInfo);
    return csCommonSetting->AddSetting(SectionName, VarName, &lines, VarType, "", VarNote);
}

bool InsertReportSetting(std::string_view VarName, int VarType, std::string_view VarNote, std::string_view VarInfo,
                         int IdSettingGroup) {
    if (!csCommonSetting) return false;
    try {
        if (settingExists(csCommonSetting->DatabaseName, "ReportSetting", kReportSection, VarName)) return false;
    } catch (...) {
        ReportError("TcsCommonSetting", "InsertReportSetting", "", true);
        return false;
    }
    TcsCommonSetting store;
    store.DatabaseName = csCommonSetting->DatabaseName;
    store.GenId = csCommonSetting->GenId;
    store.IdSettingGroup = IdSettingGroup;
    store.SetTableName("ReportSetting");
    const std::vector<std::string> lines = specLines(VarInfo);
    return store.AddSetting(kReportSection, VarName, &lines, VarType, "", VarNote);
}
