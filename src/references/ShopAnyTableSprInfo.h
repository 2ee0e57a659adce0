#pragma once

// TShopAnyTableSprInfo: the one writer of definitions of user-defined tables
// (DefineSprInAnyTable) and of their fields (DefineSprFields) from code.
// Installers fill the properties as a designer fills its form and call
// WriteTable, then WriteField per field. Both are idempotent: a missing row
// is inserted, a row that differs is rewritten, an equal row is left alone,
// so every installer can run again on each upgrade.
//
//   TShopAnyTableSprInfo info;
//   info.Clear();
//   info.Name = "Валюты";
//   info.SetTableName("CurrencyList");
//   info.SetFieldName("Name");
//   info.PageCount = 1;
//   const int id = info.WriteTable();
//   info.Clear();
//   info.SetTableName("AnyTable");
//   info.SetIdTypeSpr(id);
//   info.Nomer = 1; info.SetFieldName("Name"); info.FieldType = 0; info.FieldLength = "40";
//   info.WriteField();
//
// Generated parts of the event scripts are merged into the stored scripts
// between the SYSTEM BEGIN and SYSTEM END marker lines; what the
// administrator wrote outside them survives every run.
//
// Names (table, alias, name and code columns, field names) must be
// identifiers of the form [A-Z][A-Z0-9_]* or names the database catalogue
// has; every value reaches SQL as a bound parameter.

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "platform/db/Value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TGenId;
class TqxSqlConnection;
struct TAnyTableComparedSelect;
struct TAnyTableFieldLayout;
namespace qx::db {
class Statement;
}

// Prepared statements of the writers, one set per connection (For): they
// are dropped when the connection closes or is opened again.
class TShopAnyTableStatements {
public:
    static TShopAnyTableStatements& For(TqxSqlConnection& Conn);
    TShopAnyTableStatements();
    ~TShopAnyTableStatements();
    // Frees the statements (the attachment is still there).
    void Clear();
    // Forgets them without a word to an attachment that is gone.
    void Abandon();
    TShopAnyTableStatements(const TShopAnyTableStatements&) = delete;
    TShopAnyTableStatements& operator=(const TShopAnyTableStatements&) = delete;
    qx::db::Statement& Get(TqxSqlConnection& Conn, const std::string& Sql);
    // The first column of the first row (null without one), and a
    // statement's rows affected, in the connection's global transaction
    // while one is open, else in a short one of their own.
    qx::db::Value Select(TqxSqlConnection& Conn, const std::string& Sql,
                         const std::vector<std::pair<std::string, qx::db::Value>>& Params);
    int64_t Execute(TqxSqlConnection& Conn, const std::string& Sql,
                    const std::vector<std::pair<std::string, qx::db::Value>>& Params);
    // Execute of a statement that changes field rows of the one definition
    // IdTypeSpr only: what is kept of the others' stays.
    int64_t ExecuteOnFields(TqxSqlConnection& Conn, int IdTypeSpr, const std::string& Sql,
                            const std::vector<std::pair<std::string, qx::db::Value>>& Params);
    // How many statements the writers of every connection ran (Execute and
    // the definitions' own writes), counted for as long as the program
    // runs: what a look-up found missing is missing still while it stays
    // the same.
    static uint64_t Writes() { return writes_; }
    static void Wrote() { ++writes_; }
    // A definition with this table and alias (upper-cased) was written.
    static void WroteDefinition(const std::string& Table, const std::string& Alias) {
        ++writes_;
        definitionWrittenAt_[Table] = writes_;
        if (!Alias.empty()) definitionWrittenAt_[Alias] = writes_;
    }
    // Whether a definition found by Name (a table or an alias, upper-cased)
    // may have come since the count stood at Since: a statement of any text
    // ran, or a definition of that name was written.
    static bool MayHaveWritten(const std::string& Name, uint64_t Since) {
        if (statementAt_ > Since) return true;
        const auto it = definitionWrittenAt_.find(Name);
        return it != definitionWrittenAt_.end() && it->second > Since;
    }
    // The next id of a row of Table (a definition or a field) from its
    // generator, taken in blocks for all the writers of the connection: the
    // first of Block ids, each next one twice the last, up to eight times
    // Block (a large set asks the generator a few times, a small one leaves
    // a small gap). ForgetIds (a run's start) and a reconnect give up what
    // is left, and the ids never used are a gap.
    int NextId(TqxSqlConnection& Conn, TGenId& Gen, const std::string& Table, int Block);
    void ForgetIds() { ids_.clear(); }
    // The definition the table writer has just inserted: until any other
    // statement of the writers runs, it has no field rows, and the first
    // field write after it need not look for them. Taken once.
    void Inserted(int Id) {
        inserted_ = Id;
        insertedAt_ = writes_;
    }
    bool TakeInserted(int Id) {
        const bool fresh = Id > 0 && inserted_ == Id && insertedAt_ == writes_;
        inserted_ = 0;
        return fresh;
    }
    // While a keeper lasts (a run of a reference set), the field rows of the
    // definitions the writers of this connection read or wrote are kept for
    // the next writer of the same definition (the second pass writes the
    // same definitions again), and so are the names of the definitions
    // once one was looked for in vain: they hold while no statement but
    // the writers' own changed their table (qx::db::Attachment::
    // rowsGeneration; a rollback counts as a change), or one of the
    // writers' statements that sets other columns only.
    class KeepRows {
    public:
        explicit KeepRows(TShopAnyTableStatements& Statements);
        ~KeepRows();
        KeepRows(const KeepRows&) = delete;
        KeepRows& operator=(const KeepRows&) = delete;

    private:
        TShopAnyTableStatements& statements_;
    };
    // While a keeper lasts: the definition whose table name (upper-cased)
    // or alias (upper-cased) is Name, the first by Id, from the ids, table
    // names and aliases of every definition, read once and kept as the
    // writers add to them (read again once other statements changed the
    // table); 0 when none; nullopt when no keeper lasts.
    std::optional<int> KeptDefinition(TqxSqlConnection& Conn, const std::string& Name);
    // While a keeper lasts: the names are read at the first look-up by name,
    // for a run that looks many up (rather than after some).
    void WantDefinitions();
    // While a keeper lasts and the names are kept: whether a definition has
    // this table name and alias (both upper-cased); nullopt otherwise.
    std::optional<bool> KeptDefinitionOf(const std::string& Table, const std::string& Alias);
    // While a keeper lasts and the definition's field rows of the kind
    // (TableName, upper-cased) are kept: whether one has this field name.
    std::optional<bool> KeptField(int IdTypeSpr, const std::string& Kind, const std::string& Field);
    // Every row of a read with its column names, the values as a data set
    // gives them (SelectRows), the same way; made again once this program
    // changed a schema, as a data set's statement is.
    TSelectedRows Selected(TqxSqlConnection& Conn, const std::string& Sql,
                           const std::vector<std::pair<std::string, qx::db::Value>>& Params = {});
    // Every row of a query, the same way.
    std::vector<std::vector<qx::db::Value>> Rows(TqxSqlConnection& Conn, const std::string& Sql,
                                                 const std::vector<std::pair<std::string, qx::db::Value>>& Params = {});
    // Every column of the rows of Table (upper-cased, one of the definition
    // tables) that Where picks, in the table's order (as Columns gives
    // them); short texts of text blobs come within the rows.
    std::vector<std::vector<qx::db::Value>> WholeRows(TqxSqlConnection& Conn, const std::string& Table,
                                                      const std::string& Where,
                                                      const std::vector<std::pair<std::string, qx::db::Value>>& Params);
    // Rows of a query without parameters on one table (upper-cased): while
    // rows are kept (a run), read again only once a statement of this
    // program may have changed that table's rows.
    std::vector<std::vector<qx::db::Value>> RowsOfTable(TqxSqlConnection& Conn, const std::string& Table,
                                                        const std::string& Sql);
    // The columns of one of the definition tables (upper-cased) with their
    // kinds (qx::db::ColumnType as int), read once.
    const std::vector<std::pair<std::string, int>>& Columns(TqxSqlConnection& Conn, const std::string& Table);
    // The character set of each text blob column of that table (by the
    // upper-cased column), read once from the catalogue.
    const std::map<std::string, std::string>& TextCharsets(TqxSqlConnection& Conn, const std::string& Table);
    // The select list the writer compares the rows of a table by, made by
    // Make once.
    const TAnyTableComparedSelect& Compared(TqxSqlConnection& Conn, const std::string& Table,
                                           const std::function<TAnyTableComparedSelect()>& Make);

private:
    std::string db_;
    uint64_t generation_ = 0;
    std::unordered_map<std::string, std::unique_ptr<qx::db::Statement>> statements_;
    // The last few statements asked for (their texts are the map's keys): a
    // writer asks for the same ones again and again, and comparing a long
    // text is cheaper than hashing it.
    struct Recent {
        const std::string* Sql = nullptr;
        qx::db::Statement* Statement = nullptr;
    };
    std::array<Recent, 4> recent_{};
    size_t recentNext_ = 0;
    std::map<std::string, std::pair<uint64_t, std::vector<std::vector<qx::db::Value>>>> tableRows_;
    std::map<std::string, std::vector<std::pair<std::string, int>>> columns_;
    std::map<std::string, std::map<std::string, std::string>> charsets_;
    std::map<std::string, std::unique_ptr<TAnyTableComparedSelect>> compared_;
    static inline uint64_t writes_ = 0;
    static inline uint64_t statementAt_ = 0;
    static inline std::map<std::string, uint64_t> definitionWrittenAt_;
    int inserted_ = 0;
    struct IdBlock {
        int Next = 0, Left = 0, Size = 0;
    };
    std::map<std::string, IdBlock> ids_;
    uint64_t insertedAt_ = 0;
    std::map<std::string, uint64_t> selectedSchema_;
    friend class TShopAnyTableSprInfo;
    struct Kept;
    int keepers_ = 0;
    std::unique_ptr<Kept> kept_;
    // The kept rows of the field table, dropped when others changed it.
    Kept* kept();
    // The same with the definitions' ids, names and aliases read.
    Kept* keptDefinitions(TqxSqlConnection& Conn);
    // The columns of a table (upper-cased) that have a default, read once.
    const std::set<std::string>& defaulted(TqxSqlConnection& Conn, const std::string& Table);
    std::map<std::string, std::set<std::string>> defaulted_;
    // How the field writers read and write the field table, made once.
    const std::shared_ptr<const TAnyTableFieldLayout>& fieldLayout(TqxSqlConnection& Conn);
    std::shared_ptr<const TAnyTableFieldLayout> fieldLayout_;
    // Drops what an earlier attachment of Conn held.
    void current(TqxSqlConnection& Conn);
};

class TShopAnyTableSprInfo {
public:
    explicit TShopAnyTableSprInfo(std::string DataBaseName = MainConnectionName, TGenId* GenId = nullptr);
    ~TShopAnyTableSprInfo();
    TShopAnyTableSprInfo(const TShopAnyTableSprInfo&) = delete;
    TShopAnyTableSprInfo& operator=(const TShopAnyTableSprInfo&) = delete;

    // Insertions and rewrites of all builders since the last reset; the
    // installers zero them before a reference set and report them after it.
    static inline int InsertedTables = 0;
    static inline int UpdatedTables = 0;
    static inline int InsertedFields = 0;
    static inline int UpdatedFields = 0;
    static void ResetCounters() { InsertedTables = UpdatedTables = InsertedFields = UpdatedFields = 0; }

    bool AllowInsert = true;
    bool AllowUpdate = true;
    // A field that cannot be written raises with the text the box would
    // show (a driver that keeps a transaction per reference takes it back),
    // instead of showing it and going on. Not reset by Clear.
    bool RaiseErrors = false;

    // Kept upper-cased.
    const std::string& TableName() const { return tableName_; }
    const std::string& AliasName() const { return aliasName_; }
    const std::string& FieldName() const { return fieldName_; }
    const std::string& FieldCode() const { return fieldCode_; }
    void SetTableName(std::string_view Name);
    void SetAliasName(std::string_view Name);
    void SetFieldName(std::string_view Name);
    void SetFieldCode(std::string_view Name);
    void SetFilterText(std::string_view Text) { FilterText = std::string(Text); }

    // The table part.
    std::string Name;
    std::string FilterText;
    int IdSettingGroup = 0;  // 0 keeps the group of an existing row
    int IsSystem = 0;
    int HideInMenu = 0;
    int IsVirtual = 0;  // of the table, or of the field
    bool IsRestrictAdd = false;
    bool IsRestrictEdit = false;
    bool IsRestrictDelete = false;
    int UsePacketInput = 0;
    int PIUseSpace = 0;
    int PIUseSecondSpace = 0;
    std::string PIFieldName;
    bool ImportDoInsertRecord = true;  // written on insertion only
    bool ImportDoUpdateRecord = true;
    int PageCount = 0;  // PAGECOUNT of InterfaceValues; 0 leaves it as stored
    std::vector<std::string> OnActivateScript, OnChangeFocusScript, OnCheckErrorScript, OnWriteDataScript,
        OnDeleteScript, OnShowReestrScript;

    // The field part.
    int IdTypeSpr() const { return idTypeSpr_; }
    // Takes the definition's alias (its table name when it has none) as the
    // prefix of the composite column names.
    void SetIdTypeSpr(int Id);
    // The same with the alias known to the caller.
    void SetIdTypeSpr(int Id, std::string_view Alias);
    int FieldType = 0;
    int FieldKind = 0;
    std::string FieldLength, FieldNote, FieldHint, FieldSpr, ListValues;
    int Nomer = 0;
    int PageNumber = 1;
    std::string ParentFieldSpr, RelationFieldForParent, DefaultValue, AdditionTableName;
    int ShowInReestr = 0;
    int WidthInReestr = 0;
    int Is_Always = 0;
    int IsFormula = 0;
    int IsUnique = 0;
    int ShowInPI = 0;
    int TypeLetter = 0;
    int IsVisible = 1;
    std::vector<std::string> OnChangeScript;  // reset by WriteField

    // Every property back to its initial value.
    void Clear();

    // Writes the table part; the definition's Id (0 when it is missing and
    // AllowInsert is off). Database errors and refused names raise.
    int WriteTable();
    // Writes one field of the definition IdTypeSpr; errors are shown and the
    // result is false, so that an installer goes on with its next field
    // (with RaiseErrors they raise). Resets OnChangeScript and IsVirtual
    // afterwards.
    bool WriteField();

    // The definition whose table name or alias is Name; 0 when none.
    int FindIdTypeSpr(std::string_view Name);
    // The SettingGroup row of that name (case ignored), created when missing
    // and AllowInsert is set; 0 when none.
    int GetSettingGroupId(std::string_view Name);

    // Merges the generated part into the stored script. The result is left
    // in Generated; Stored is wrapped in "begin"/"end" as the result is, so
    // that the two compare. A begin marker without an end marker keeps the
    // lines after it: the end marker is added after the generated part.
    static void MergeSystemScript(std::vector<std::string>& Stored, std::vector<std::string>& Generated);

private:
    friend class TShopAnyTableStatements;
    struct FieldCache;
    struct TableState;
    TableState compareTable(bool Found, const std::function<const qx::db::Value*(std::string_view)>& Get);
    TGenId& generator();
    TShopAnyTableStatements& statements();
    FieldCache& fields();

    std::string dataBaseName_;
    TGenId* genId_ = nullptr;
    std::unique_ptr<TGenId> ownGenId_;
    std::string tableName_, aliasName_, fieldName_, fieldCode_;
    int idTypeSpr_ = 0;
    std::shared_ptr<FieldCache> fields_;
};

// The two marker lines of the generated part of an event script.
inline constexpr const char* kSystemScriptBegin = "{  ---------------  SYSTEM BEGIN  ---------------  }";
inline constexpr const char* kSystemScriptEnd = "{  ---------------  SYSTEM END  ---------------  }";

// The lines of a stored text ("\r\n" or "\n" ends a line).
std::vector<std::string> TextToLines(std::string_view Text);
// The lines joined by "\r\n", without a final line end.
std::string LinesToText(const std::vector<std::string>& Lines);
