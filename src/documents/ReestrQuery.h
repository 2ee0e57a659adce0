#pragma once

// The document register's query, built from parts: the select list (the
// header columns, the computed placeholders, the kind's name, the user
// columns and the chain columns), the joins of the extension tables and the
// user fields, the register's own condition (object or kind, closed
// documents, the additional register's condition, the allowed subjects and
// objects), the user's filter and the order. Every part is text the program
// makes itself; values travel as bound parameters beside it. The user's
// filter is a list of structured items (a known field, an operator, a typed
// value) turned into a condition at every use, so nothing a user typed or a
// file held ever becomes SQL text.
//
//   TReestrQueryInput in;
//   in.Base = ReestrBaseWhere(base);
//   in.Filter = filter.Condition();
//   const TReestrQuery q = BuildReestrQuery(in);
//   query.SetSQL(q.Lines);  for (auto& [n, v] : q.Params) *query.ParamByName(n) = v;

#include "core/data/CommonSql.h"
#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "platform/db/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TqxSqlConnection;

// ---------------------------------------------------------------------------
// The register's own condition

struct TReestrBaseInput {
    int IdMoves = 0;        // > 0: a register of one kind of movement
    std::string Sign{};       // " ", "+", "-", or empty (an additional register without object)
    int IdTypeOper = 0;     // the object of accounting; 0 when none
    bool ShowClosed = false;           // right 13: closed documents are listed
    std::string SystemFilter{};          // the additional register's condition (checked)
    bool FilterBySubject = false;      // РЕЕСТРЫ_ДОКУМЕНТОВ/IsFilterBySubject
    bool FilterByTypeOper = false;     // РЕЕСТРЫ_ДОКУМЕНТОВ/IsFilterByTypeOper
    // The register's show script may put its own condition in place of the
    // object's or kind's (checked as one condition); the rest stays.
    std::string OwnCondition{};
};

// The object's or kind's part of the own condition as the show script sees
// it (the id written out).
std::string ReestrOwnConditionText(const TReestrBaseInput& In);

// The condition no user filter can escape: it stands bracketed before the
// user's part, which is bracketed too.
TSqlCondition ReestrBaseWhere(const TReestrBaseInput& In);

// An administrator's condition text (an additional register's filter, the
// show script's FORM.FIRSTFILTERTEXT) is accepted only as one condition:
// brackets balanced outside quotes, no ";" and no comment. False for any
// other text.
bool IsSingleCondition(std::string_view Text);

// ---------------------------------------------------------------------------
// The user's filter

enum class TReestrFilterOp {
    Equal,         // F = :P
    GreaterEqual,  // F >= :P
    LessEqual,     // F <= :P
    Greater,       // F > :P
    Less,          // F < :P
    LessThanDay,   // F < :P, the day after the value (a date range's end)
    Like,          // F LIKE :P
    UpperLike,     // Upper(F) Like :P
    InIds,         // (F = :P1 OR F = :P2 ...)
    InCommaList,   // a comma list column holding one of the ids
    UpperIn,       // (Upper(F) = :P1 OR ...), the texts of a fixed list
    Yes,           // F = 1
    NoOrNull,      // (F = 0 or F is null)
    State,         // a fixed condition of the program named by Value
};

struct TReestrFilterItem {
    std::string Field{};        // a column of Main, or "Table.Field" of an addition table
    TReestrFilterOp Op = TReestrFilterOp::Equal;
    qx::db::Value Value = qx::db::Value::null();  // the typed value (texts already with their wildcards)
    std::vector<int> Ids{};     // InIds, InCommaList
    std::vector<std::string> Texts{};  // UpperIn
    std::string Param{};        // the parameter's name; a name of its own when empty
    std::string Caption{};      // the Russian words of a user field's item
    std::string ValueText{};    // the value as the user saw it
    bool UserField = false;
    friend bool operator==(const TReestrFilterItem&, const TReestrFilterItem&) = default;
};

// The fixed conditions of the payment and order states, by name.
struct TReestrStateCondition {
    std::string Name{};         // "OPL_NONE" ...
    std::string Entry{};        // the dialog's entry
    std::string Condition{};    // without its leading " AND "
    std::string Description{};  // the caption's words (payment states)
};
const std::vector<TReestrStateCondition>& ReestrPayStates();
const std::vector<TReestrStateCondition>& ReestrInvoiceStates();

// The columns of Main a filter item may name.
bool IsReestrFilterField(std::string_view Field);

class TReestrFilter {
public:
    std::vector<TReestrFilterItem> Items{};

    bool Empty() const { return Items.empty(); }
    void Clear() { Items.clear(); }
    // The condition of all items joined by " AND " and its parameters; empty
    // for no items. A field that is neither a column of Main nor a user field
    // in Allowed ("TABLE.FIELD" or "FIELD", upper case) raises
    // std::invalid_argument.
    TSqlCondition Condition(const std::vector<std::string>& AllowedUserFields = {}) const;
    // The item with that parameter, or nullptr.
    const TReestrFilterItem* FindParam(std::string_view Param) const;
    TReestrFilterItem* FindParam(std::string_view Param);
    // The lower date bound (DateDoc >= :Dat1) is among the items.
    bool HasDateFrom() const { return FindParam("Dat1") != nullptr; }
    // Sets (or adds) the lower date bound to Date.
    void SetDateFrom(TDateTime Date);

    // The items as lines of text and back (the filter files). A line that
    // does not read as an item is dropped; Read answers how many were.
    std::vector<std::string> Write() const;
    static TReestrFilter Read(const std::vector<std::string>& Lines, int* Dropped = nullptr);
};

// The date of a Date parameter value; nullopt for null or another type.
std::optional<TDateTime> FilterDate(const qx::db::Value& V);
qx::db::Value DateParam(TDateTime Date);
qx::db::Value DateTimeParam(TDateTime Date);
// A date bound of the documents: a date, or a moment when a time was typed
// with it (documents dated with their time).
qx::db::Value DateBoundParam(TDateTime Date);
qx::db::Value MoneyParam(Currency Amount);

// The lower date bound that any register keeps: Value raised to
// DateFiltrDoc (only when WithFiltrDoc) and then to MinDateDocView, each
// only when it is later than 01.01.1900.
TDateTime ReestrDateGuard(TDateTime Value, TDateTime DateFiltrDoc, TDateTime MinDateDocView, bool WithFiltrDoc);

// ---------------------------------------------------------------------------
// The query

struct TReestrQueryInput {
    bool ShowMoveName = false;
    // The grid's sort fields expanded to expressions; empty: by date.
    std::string SortText{};
    // User columns: name (a Main column, or "Table.Field") = caption;width.
    std::vector<std::string> ExtraColumns{};
    // Tables joined one-to-one on Id (names checked against the catalogue).
    std::vector<std::string> ExtensionTables{};
    // Chains with a state column.
    std::vector<int> ChainIds{};
    // The select and join fragments of the reference user fields.
    std::string UserFieldsSelect{}, UserFieldsJoins{};
    TSqlCondition Base;
    TSqlCondition Filter;
    bool FilterHasDateFrom = false;
    // The date guard: the lower bound whenever MinDateDocView is set, or
    // DateFiltrDoc on the first opening.
    TDateTime MinDateDocView, DateFiltrDoc;
    bool Initialized = false;
    // Dat1 as the query had it (kept by a rebuild after the first opening).
    std::optional<TDateTime> PreviousDat1;
    // A Main column checked against the catalogue; empty: none.
    std::string SecondFieldInOrderBy{};
};

struct TReestrQuery {
    std::vector<std::string> Lines{};
    TSqlParamValues Params;
    // Lines from the first join to the end of the conditions (the totals
    // query takes them over).
    std::vector<std::string> FromLines{};
    std::string Text() const;
    const qx::db::Value* Param(std::string_view Name) const;
};

TReestrQuery BuildReestrQuery(const TReestrQueryInput& In);

// The sums of the whole list: the same joins, conditions and parameters.
TReestrQuery BuildReestrTotalsQuery(const TReestrQuery& Query);

// The setting РЕЕСТРЫ_ДОКУМЕНТОВ/SecondFieldInOrderBy as a column of Main,
// or empty (logged) when it names none.
std::string CheckedSecondOrderField(TqxSqlConnection& Connection, std::string_view Setting);

// ---------------------------------------------------------------------------
// Display texts

// The side of the register's object a document stands on.
struct TReestrRowSides {
    int IdType1 = 0, IdType2 = 0;
    std::string NameType1{}, NameType2{}, NameSpr1{}, NameSpr2{};
};
std::string ReestrVidText(const TReestrRowSides& Row, int IdTypeOper);
std::string ReestrNameTypeText(const TReestrRowSides& Row, int IdTypeOper);
std::string ReestrNameSprText(const TReestrRowSides& Row, int IdTypeOper);
std::string ReestrNameSpr0Text(const TReestrRowSides& Row, int IdTypeOper);

// "Полностью отгружен" and the others of an order.
std::string ReestrStatusInvoiceText(double KolInvoice, double KolInvoiceOut, double KolNoActual);

// The state text of a chain column: 1 nothing made yet, 3 all made, 2 in between.
std::string ReestrChainStateText(double KAll, double KMade, const std::vector<std::string>& States);

// Money as "### ##0.00" (blank groups), empty for zero.
std::string ReestrMoneyText(Currency Amount);

// ---------------------------------------------------------------------------
// Columns

struct TReestrColumnDef {
    std::string Field{};
    std::string Caption{};
    int Width = 0;
    bool GroupFooterSum = false;
    bool FooterSum = false;
    bool GroupFooterCount = false;
    std::string GroupRowFormat{};  // "Сумма = ,0.00"
    bool GroupByDate = false;
    bool SortByDisplayText = false;
    bool CheckBox = false;
    int IconImage = -1;          // an icon column: the status picture of value 1
    bool Hidden = false;
    bool Money = false;          // listed among the sum captions
};

struct TReestrChainColumn {
    int Id = 0;
    std::string Caption{};
};

struct TReestrColumnsInput {
    int IdMoves = 0;
    std::string Sign{};
    bool HasOper = false;
    // Captions of the object (register of an object) or of the kind.
    std::string KontrAgentName{}, KontrAgentName1{}, KontrAgentName2{}, AnalitName{};
    std::string DateDocCaption{}, SummaName{}, SummaNacName{}, SummaAllName{};
    bool ShowMoveName = false, ShowCounterpart = false, ShowSums = false, ShowMarkup = false;
    bool UseBuhState = false, IsInvoice = false;
    bool UseCurrency = false, UsePlat = false, UseSF = false, UseSrokOpl = false;
    bool CalcNDS = false, ShowNDSColumns = false, UseNP = false;
    int UseZatrat = 0, IsKKM = 0;
    bool ShowSystemPrim = false;
    std::string SystemPrimCaption{};
    std::vector<TReestrChainColumn> Chains{};
    // name = caption;width, with the lookups (short names upper-cased) and
    // the check-box fields of the user fields.
    std::vector<std::string> ExtraColumns{}, UserFieldLookups{}, UserFieldLinks{}, CheckBoxFields{};
};

struct TReestrColumns {
    std::vector<TReestrColumnDef> Columns{};
    // FIELD = caption of every money column, and COUNTROW, SUMMANDS.
    std::vector<std::pair<std::string, std::string>> SumFieldCaptions{};
    std::vector<std::string> SortReplaces{};
};

TReestrColumns MakeReestrColumns(const TReestrColumnsInput& In);

// ---------------------------------------------------------------------------
// Sums

// The walk to the nearest amount from a start row over amounts in sort
// order: the index it ends on.
int NearestSumRow(const std::vector<Currency>& Amounts, int Start, Currency S);
