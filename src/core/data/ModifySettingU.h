#pragma once

// The common settings store: the enterprise's settings in table CommonSetting
// (and ReportSetting, same layout), one row per setting addressed by a section
// and a name, both kept upper-case. Each typed reader gets a default and a
// caption; a setting that does not exist yet is created with them, so every
// database builds its own catalogue of settings as the program runs and the
// settings editor can show and change them. A whole-table cache makes the
// many reads at start-up cheap.
//
//   TcsCommonSetting s;
//   s.DatabaseName = "RADerovi";
//   s.LoadCache();
//   int n = s.ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "CountRepeatInDeadLock", 10, "Количество повторов ...");
//
// Password settings (kind 13) are stored enciphered (SettingSecret.h).

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/SortedList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TGenId;
class TcsViewQuery;
class TqxSqlConnection;

// Kinds of setting (column VarType).
enum TSettingKind : int {
    skBool = 0,         // "Логический"
    skString = 1,       // "Строка"
    skInteger = 2,      // "Целое число"
    skCurrency = 3,     // "Денежный формат"
    skFloat = 4,        // "Дробное число"
    skDate = 5,         // "Дата"
    skChoice = 6,       // "Значение из списка"
    skTableValue = 7,   // "Значение из таблицы"
    skTableSet = 8,     // "Множество из таблицы"
    skMemo = 9,         // "Многострочный текст"
    skFormula = 10,     // "Формула"
    skColor = 11,       // "Цвет"
    skTime = 12,        // "Время"
    skPassword = 13,    // "Пароль"
};

// The one reading of a boolean setting's text, shared with the settings
// editor so that a true setting never turns false when it is saved: true when
// the first letter, upper-cased, is Y, T or Д, or the text is "1".
bool SettingTextIsTrue(std::string_view VarValue);
// The text a boolean setting is stored with: "Да" or "Нет".
std::string SettingBoolText(bool Value);

// A table description of kinds 7 and 8 ("TableName=...;FieldId=...;FieldName=..."),
// keys and values upper-cased.
struct TSettingTableSpec {
    std::string TableName, FieldId, FieldName;
    bool Valid() const { return !TableName.empty() && !FieldId.empty() && !FieldName.empty(); }
};
TSettingTableSpec ParseSettingTableSpec(std::string_view Spec);

// Lines of a text (CR LF, LF or CR) and back (joined by CR LF).
std::vector<std::string> SettingTextLines(std::string_view Text);
std::string SettingLinesText(const std::vector<std::string>& Lines);

// One setting row as the settings editor's card fills it.
struct TSettingRecord {
    std::string Section, VarName, VarNote, VarValue, VarText, VarInfo;
    int VarType = 0;
    int IdSettingGroup = 0;
};

class TcsCommonSetting {
public:
    TcsCommonSetting();
    ~TcsCommonSetting();
    TcsCommonSetting(const TcsCommonSetting&) = delete;
    TcsCommonSetting& operator=(const TcsCommonSetting&) = delete;

    // The connection the store reads and writes ("RADerovi").
    std::string DatabaseName;
    // Cleared when the settings editor opens; set by it after a save or delete.
    bool Changed = false;
    // The group that created settings receive (0: none).
    int IdSettingGroup = 0;
    bool CacheLoaded = false;
    // Set after AddSetting inserted a row; cleared by PrepareQuery.
    bool SettingAdded = false;
    // Called by the settings card when it builds a formula editor.
    std::function<void(const std::string& Section, const std::string& VarName)> OnFillFormulaVariables;

    // The business object's generator; without one the store uses its own.
    TGenId* GenId = nullptr;
    // Who changes settings, for the change log: the workstation (its name by
    // default) and the logged-in user's id.
    std::string ComputerName;
    int IdUser = 0;

    const std::string& TableName() const { return tableName_; }
    // Switches to another table of the same layout (ReportSetting).
    void SetTableName(std::string Name);

    // ---- readers ---------------------------------------------------------------
    // Section and VarName are compared upper-cased. A missing setting is
    // created with the default (and the caption) and the default returned.
    bool ReadBool(std::string_view Section, std::string_view VarName, bool Default, std::string_view Caption);
    void ReadString(std::string_view Section, std::string_view VarName, std::string& Value, std::string_view Default,
                    std::string_view Caption);
    void ReadPassword(std::string_view Section, std::string_view VarName, std::string& Value,
                      std::string_view Default, std::string_view Caption);
    int ReadInteger(std::string_view Section, std::string_view VarName, int Default, std::string_view Caption);
    int ReadColor(std::string_view Section, std::string_view VarName, int Default, std::string_view Caption);
    Currency ReadCurrency(std::string_view Section, std::string_view VarName, Currency Default,
                          std::string_view Caption);
    double ReadFloat(std::string_view Section, std::string_view VarName, double Default, std::string_view Caption);
    TDateTime ReadDate(std::string_view Section, std::string_view VarName, TDateTime Default,
                       std::string_view Caption);
    // Choices: the items separated by ";".
    int ReadChoice(std::string_view Section, std::string_view VarName, std::string_view Choices, int Default,
                   std::string_view Caption);
    // TableSpec: "TableName=...;FieldId=...;FieldName=..." (see ParseSettingTableSpec).
    int ReadTableValue(std::string_view Section, std::string_view VarName, std::string_view TableSpec, int Default,
                       std::string_view Caption);
    void ReadTableSet(std::string_view Section, std::string_view VarName, std::string& Value,
                      std::string_view TableSpec, std::string_view Default, std::string_view Caption);
    // List holds the default on entry and the text on return.
    void ReadMemo(std::string_view Section, std::string_view VarName, std::vector<std::string>& List,
                  std::string_view Caption);
    void ReadFormula(std::string_view Section, std::string_view VarName, std::vector<std::string>& List,
                     std::string_view Default, std::string_view Caption);

    // ---- writers ---------------------------------------------------------------
    // Inserts one setting row; on failure shows why and returns false.
    bool AddSetting(std::string_view Section, std::string_view VarName, const std::vector<std::string>* InfoLines,
                    int VarType, std::string_view Value, std::string_view Caption);
    // Overwrites value and caption of an existing row and, when the value
    // changed, writes the change log row in the same transaction. The cache,
    // when loaded, gets the new value. On failure shows
    // "Ошибка при попытке установить значение" and returns false.
    bool WriteValue(std::string_view Section, std::string_view VarName, std::string_view Value,
                    std::string_view Note);
    // Appends a row to the change log COMMONSETTINGAction (IdAction: 1 edit,
    // 2 insert, 0 other). With a TransactionLevel the row is written in that
    // transaction of the connection (the one that writes the change itself),
    // else in a short one of its own. Raises on failure. Callers pass
    // "*****" instead of the values of a password setting.
    void LogChange(std::string_view Section, std::string_view VarName, int IdAction, std::string_view Prim,
                   std::string_view NewValue, std::string_view OldValue, uint32_t TransactionLevel = 0);

    // The settings editor's save: updates the row of the section and name
    // (Insert: adds it, with an id from the table's generator when the table
    // has an Id), a password's value protected, then writes the change log
    // row (1 edit, 2 insert; a password's values hidden) in the same
    // transaction, and marks the store changed. Raises on failure; then
    // neither the row nor the log row is written.
    void SaveSettingRecord(const TSettingRecord& Row, bool Insert);
    // The value the card shows: a password's value opened (empty when it
    // cannot be), any other as stored.
    std::string EditableValue(std::string_view Section, std::string_view VarName, int VarType,
                              std::string_view Stored) const;

    // Shows the settings editor on every section (Section empty) or one, on
    // the settings of the group (IdSettingGroup above 0) or on those without
    // one, limited by Filter (an SQL condition from code). Changed tells the
    // caller afterwards whether something was saved or deleted. Without an
    // installed editor window the error log says so.
    void EditSection(std::string_view Section, int IdSettingGroup, std::string_view Filter);

    // ---- defaults written together -------------------------------------------------
    // A start creates hundreds of settings; each in a transaction of its own
    // costs a synchronous write of several pages. Between BeginDefaults and
    // CommitDefaults every write of this store (the rows readers create, the
    // values and log rows written) goes into one write transaction; readers
    // see those rows through the cache and the store's own reading query, so
    // a setting is never added twice. The rows become visible to others at
    // the commit; a start killed before it leaves none of them, and the next
    // start creates them again. Nothing happens while the connection runs a
    // global transaction: writes join that one already.
    void BeginDefaults();
    // Commits the rows; a failed commit is logged and the cache read again
    // (the rows are made again at the next start).
    void CommitDefaults();
    // Drops the rows written since BeginDefaults; the cache is read again.
    void RollbackDefaults();
    // Whether a transaction begun by BeginDefaults is open.
    bool DefaultsOpen();

    // ---- cache and reading query -------------------------------------------------
    void LoadCache();
    void FreeCache();
    const TSortedList* Cache() const { return cache_.get(); }
    void PrepareQuery();
    void FreeQuery();

private:
    struct Row {
        int VarType = 0;
        std::string VarValue, VarInfo, VarText;
    };
    // The cached value (only while the cache is loaded), else the row's
    // value; none when the setting did not exist and Add (which adds it with
    // its default) was called.
    std::optional<std::string> valueOrAdded(std::string_view Section, std::string_view VarName,
                                            const std::function<bool()>& Add);
    // The table turns away a second row of one section and name.
    bool keyedBySectionAndName();
    std::optional<Row> readRow(std::string_view Section, std::string_view VarName);
    // Replaces a password stored in clear by its enciphered text.
    void protectStored(std::string_view Section, std::string_view VarName, const std::string& Clear);
    TGenId& generator();
    TqxSqlConnection& connection() const;
    // The level of the open defaults transaction, 0 when there is none.
    uint32_t defaultsLevel();
    // The Id of a new row of the table: from the table's generator, in the
    // defaults transaction a block at a time.
    int nextRowId();
    // Ends the defaults transaction's bookkeeping and reads the cache again
    // when rows it knew of were not committed.
    void endDefaults(bool Committed);
    std::string lookUpRowName(const std::vector<std::string>& InfoLines, std::string_view Value);

    std::string tableName_ = "COMMONSETTING";
    std::unique_ptr<TcsViewQuery> query_;
    // The statements the writers run again and again (AddSetting's
    // inserts), each prepared once and kept until the table changes.
    struct Kept;
    std::unique_ptr<Kept> kept_;
    // Whether tableName_ of DatabaseName has the unique key of section and
    // name, once asked.
    std::optional<bool> keyed_;
    std::string keyedTable_;
    Kept& kept();
    std::unique_ptr<TSortedList> cache_;
    std::unique_ptr<TGenId> ownGenId_;
    // The table's layout as AddSetting needs it, read once per table.
    struct Layout {
        bool Known = false, HasId = false;
        int NoteLength = 0;
        std::string Table;  // the table's name checked against the catalogue, quoted for SQL
    } layout_;
    // The defaults transaction and the settings added in it.
    uint32_t defaultsLevel_ = 0;
    uint64_t defaultsGeneration_ = 0;
    std::string defaultsConnection_;
    std::set<std::string> addedInDefaults_;
    // Ids taken from the generator and not handed out yet (defaults only).
    struct IdBlock {
        std::string Table;
        int Next = 0, Left = 0;
    } idBlock_;
};

// Keeps a store's defaults in one transaction for the time of a step: begun
// by the constructor, committed by Commit, rolled back when the scope is left
// without it (an exception), so that a failed step leaves nothing half-made.
class TSettingDefaultsScope {
public:
    explicit TSettingDefaultsScope(TcsCommonSetting& Store) : store_(Store) { store_.BeginDefaults(); }
    ~TSettingDefaultsScope() {
        if (!done_) store_.RollbackDefaults();
    }
    TSettingDefaultsScope(const TSettingDefaultsScope&) = delete;
    TSettingDefaultsScope& operator=(const TSettingDefaultsScope&) = delete;
    void Commit() {
        done_ = true;
        store_.CommitDefaults();
    }

private:
    TcsCommonSetting& store_;
    bool done_ = false;
};

// The window behind TcsCommonSetting::EditSection; the windows layer installs
// it. Returns the previous one.
using SettingsEditorWindow = std::function<void(TcsCommonSetting& Store, const std::string& Section,
                                                int IdSettingGroup, const std::string& Filter)>;
SettingsEditorWindow SetSettingsEditorWindow(SettingsEditorWindow Window);

// The main window's store (set at start-up; nullptr before).
extern TcsCommonSetting* csCommonSetting;

// Register a setting description without a value when the setting does not
// exist yet (scripts use them). VarInfo: lines separated by ";". True when a
// row was added.
bool InsertCommonSetting(std::string_view SectionName, std::string_view VarName, int VarType,
                         std::string_view VarNote, std::string_view VarInfo, int IdSettingGroup);
bool InsertReportSetting(std::string_view VarName, int VarType, std::string_view VarNote, std::string_view VarInfo,
                         int IdSettingGroup);
