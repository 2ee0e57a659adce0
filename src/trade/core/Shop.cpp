/*
 * Implements the life cycle of TShop and its lookups in the database and in settings texts. The
 * constructor publishes the field type cache through a global pointer and reports the object to
 * ShopScreen; the destructor releases held locks and processes, then withdraws what was published.
 * Queries run over Connection or the connection name, and found code lengths and tree tasks are
 * cached in the object, so later changes in those tables are not seen through it.
 */
#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"
#include "core/data/IdList.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/GridSymbols.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/ReportVariables.h"
#include "trade/core/ShopLock.h"
#include "trade/core/ShopMakeRights.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"
#include "trade/core/ShopScreen.h"
#include "platform/db/Firebird.h"
#include "core/data/AppExceptionHandler.h"

#include <stdexcept>

// The constructor does not set this; the destructor clears it when it points to the object being
// destroyed.
TShop* MainShop = nullptr;
// Non-owning: points to the cache inside the TShop created last, and is null once that object is
// gone.
TSortedList* FieldTypeCache = nullptr;

TShop::TShop()
    : makeRights_(std::make_unique<TShopMakeRights>(*this)),
      fieldTypeCache_(std::make_unique<TSortedList>()),
      codeLengthCache_(std::make_unique<TSortedList>()) {
    fieldTypeCache_->DeleteEmpty = false;
    codeLengthCache_->DeleteEmpty = false;
    FieldTypeCache = fieldTypeCache_.get();
    ShopScreen().ShopCreated(*this);
}

TShop::~TShop() {
    alive_.reset();
    // Locks still held end with their transactions; the rows go with them.
    std::vector<std::pair<std::string, int>> held;
    // The keys are copied first, so a release that removes its entry from heldLocks_ cannot break
    // the iteration.
    for (const auto& entry : heldLocks_) held.push_back(entry.first);
    for (const auto& [table, id] : held) {
        // An exception leaving a destructor would end the program. Catching it per record also
        // lets the remaining locks be released.
        try {
            releaseHeld(table, id);
        } catch (...) {
            LogSwallowedError("the release of a held record");
        }
    }
    heldLocks_.clear();
    std::vector<int> processes;
    for (const auto& entry : heldProcesses_) processes.push_back(entry.first);
    for (int id : processes) ReleaseProcess(id);
    // A TShop created later may have put its own cache here; that pointer must survive the end of
    // this object.
    if (FieldTypeCache == fieldTypeCache_.get()) FieldTypeCache = nullptr;
    if (MainShop == this) MainShop = nullptr;
    // The constants go with the object that stored them.
    for (const std::string& name : constants_) GlobalVariables().Remove(name);
    ShopScreen().ShopDestroyed(*this);
}

TqxSqlConnection& TShop::Connection() const {
    // MainDatabase wins over the connection named by databaseName_; the name is looked up only
    // when there is none.
    if (MainDatabase) return *MainDatabase;
    if (TqxSqlConnection* c = FindConnection(databaseName_)) return *c;
    throw std::runtime_error("Нет соединения с базой данных " + databaseName_);
}

// ---------------------------------------------------------------------------
// SQL literals

std::string TShop::DateToSqlStr(TDateTime Date) { return "'" + FormatDateTime("dd.mm.yyyy", Date) + "'"; }

std::string TShop::DateTimeToSqlStr(TDateTime Value) {
    // Minutes are "nn" because "mm" is the month. Firebird reads a date parted by dots as day
    // first.
    return "'" + FormatDateTime("dd.mm.yyyy hh:nn:ss", Value) + "'";
}

// ---------------------------------------------------------------------------
// Lookups

void TShop::GetReportVariable(std::string_view Name, Variant& Value) const {
    // Any other name leaves Value untouched, so the caller's earlier content stays. "FR.Total"
    // asks the report variables for "Total".
    if (Name.substr(0, 3) != "FR.") return;
    Value = ReportVariables().Get(Name.substr(3));
}

// The first miss reads the code lengths of all dictionaries in one query and caches them, so later
// calls for the others need no query. A dictionary without a row gets 10, which is not cached, so
// asking for it again repeats the query.
int TShop::GetSprCodeLength(int IdTypeSpr) {
    if (IdTypeSpr <= 0) return 10;
    const std::string key = std::to_string(IdTypeSpr);
    if (codeLengthCache_->IndexOfKey(key) >= 0) return StrToIntSafe(codeLengthCache_->GetString(key));
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("SELECT DefineSprFields.FieldLength,DefineSprFields.IdTypeSpr \n"
             "FROM DefineSprFields \n"
             "WHERE DefineSprFields.TableName = :TableName AND \n"
             "\tUpper(DefineSprFields.FieldName) = :FieldCode");
    q.ParamByName("TableName") = qx::db::Value("COMMONSPR");
    q.ParamByName("FieldCode") = qx::db::Value("CODE");
    const TSelectedRows rows = OpenRows(q);
    int result = 10;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const std::string length = Trim(rows.Field(i, "FieldLength").asString());
        const int64_t id = rows.Field(i, "IdTypeSpr").asInt64();
        if (!length.empty()) codeLengthCache_->SetString(std::to_string(id), length);
        if (id == IdTypeSpr) result = StrToIntSafe(length);
    }
    return result;
}

void TShop::GetTableCaption(std::string_view TableName, std::string& Caption) const {
    Caption.clear();
    // Without a name of its own the object reads over the main connection.
    const qx::db::Value v = SelectOneValue(databaseName_.empty() ? MainConnectionName : databaseName_,
                                           "SELECT RusTableName FROM TableDescription WHERE TableName = :TableName",
                                           {{"TableName", qx::db::Value(UpperCaseRus(TableName))}});
    if (!v.isNull()) Caption = TrimRight(v.asString());
}

// With the text "12=5,1;15=7,0" and IdTypeOper 15 the value found is "7,0", which gives IdModel 7
// and Mode 0. Without an entry for the id the answer is IdModel 0 and Mode -1.
void TShop::GetModelCalcOfTypeOper(std::string_view Text, int IdTypeOper, int& Mode, int& IdModel) {
    // Entries are parted by ";" or "." or stand on lines of their own.
    std::string text = ReplaceAllText(Text, ".", ";");
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ';';
    const std::string name = std::to_string(IdTypeOper);
    std::string value;
    value = Trim(qx::os::valueOfName(SplitText(text, ';'), name, {.trimName = true}));
    const size_t comma = value.find(',');
    // The model id must stand before the comma: ",1" and a bare "5" both count as no entry.
    if (comma != std::string::npos && comma >= 1) {
        IdModel = StrToIntSafe(value.substr(0, comma));
        Mode = StrToIntSafe(value.substr(comma + 1));
    } else {
        IdModel = 0;
        Mode = -1;
    }
}

void TShop::SetLastLabelSearch(std::string Text) {
    // Only one leading mask character goes: "%%ab" is remembered as "%ab".
    if (!Text.empty() && (Text.front() == '%' || Text.front() == '*')) Text.erase(0, 1);
    LastLabelSearch = std::move(Text);
}

std::string TShop::GetLastLabelSearch() {
    // The goods object gives the default search text once it exists; until
    // then the remembered text stands alone.
    return LastLabelSearch;
}

// Only ids from 35101 to 35299 are searched. A found id is cached for the life of the object; -999
// for none is not, so a row added later is found by the next call.
int TShop::GetIdTreeTaskForSpr(int IdDictionary) {
    if (auto it = treeTaskCache_.find(IdDictionary); it != treeTaskCache_.end()) return it->second;
    TcsViewQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("SELECT * FROM TreeTask \nWHERE Id >= :IdFrom \n\tAND Id < :IdTo \n\tAND Id1 = :IdDictionary");
    q.ParamByName("IdFrom") = qx::db::Value(35101);
    q.ParamByName("IdTo") = qx::db::Value(35300);
    q.ParamByName("IdDictionary") = qx::db::Value(IdDictionary);
    const TSelectedRows rows = OpenRows(q);
    if (rows.Empty()) return -999;
    const int id = static_cast<int>(rows.Field(0, "Id").asInt64());
    treeTaskCache_[IdDictionary] = id;
    return id;
}

// The query is created once and reopened when it was closed. The reference belongs to this object,
// and a later CloseSettingRow closes the row under whoever still holds it.
TcsViewQuery& TShop::GetSettingRow() {
    if (!settingRow_) {
        settingRow_ = std::make_unique<TcsViewQuery>();
        settingRow_->SetSQLConnection(&Connection());
        settingRow_->SetSQL("select * from SETTING");
    }
    if (!settingRow_->active()) settingRow_->open();
    return *settingRow_;
}

void TShop::CloseSettingRow() {
    // Keeps the query object, so the next GetSettingRow opens it again and reads the row afresh.
    if (settingRow_) settingRow_->close();
}

// ---------------------------------------------------------------------------

bool IsAnyIdInCommaList(std::string_view Ids, std::string_view CommaList) {
    // Each element of Ids read as a whole integer (0, and so no match, when
    // it is none or out of range), looked for as written in the list. The
    // commas become line breaks, so a line break separates ids as a comma
    // does ("3\r\n5" holds 3 and 5).
    std::string lines(Ids);
    for (char& c : lines)
        if (c == '\r' || c == '\n') c = ',';
    for (const std::string& item : SplitText(lines, ',')) {
        const int id = StrToIntSafe(item);
        // Stops at the first match. Empty pieces, such as the one between CR and LF, read as 0 and
        // are passed over, so empty Ids give false.
        if (id > 0 && IdInCommaList(id, CommaList)) return true;
    }
    return false;
}
