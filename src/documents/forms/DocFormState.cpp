/*
 * Works out how a document form starts: its mode and title, whether it has rows, which operations
 * and analytic entries may be chosen, and which chain columns are shown. Most functions compute a
 * result from their arguments alone, while the mode and the chain columns are kept in the
 * TDocFormState that the form owns. SetMode takes its flags from DocModeInfo, which also supplies
 * the title, so the two agree. ClearVariables resets the values of one document but leaves the
 * mode and the loaded chain columns, which LoadChainColumns replaces when the document kind
 * changes.
 */
#include "documents/forms/DocFormState.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"

#include <filesystem>
#include <system_error>

// An unknown state falls to the default and opens as a read-only view. A copy gets the same values
// as a new document, and header editing shares action kind 1 with ordinary editing.
TDocModeInfo DocModeInfo(int DocState) {
    switch (DocState) {
    case dsNew: return {2, false, " Ввод нового документа", true};
    case dsEdit: return {1, false, " Редактирование документа", true};
    case dsCopy: return {2, false, " Ввод нового документа", true};
    case dsHeader: return {1, false, " Редактирование заголовка", false};
    default: return {0, true, " Просмотр документа", false};
    }
}

int DocStateOfScript(int ScriptState) {
    switch (ScriptState) {
    case 1: return dsEdit;
    case 2: return dsNew;
    default: return dsView;
    }
}

// The suffix brings its own leading space, so a kind named "Счет" opened for viewing gives "Счет,
// Просмотр документа". Without a kind (Id of 0 or less) the own operation supplies the name.
std::string DocFormTitle(const Moves& Move, const Opers& Own, int DocState) {
    const std::string name = Trim(Move.Id > 0 ? Move.Name : Own.Name);
    return name + "," + DocModeInfo(DocState).TitleSuffix;
}

// The corresponding operation counts only for an existing document; while inserting, rows depend
// on the own operation alone.
bool DocHasRows(const Opers& Own, const Opers& Corr, bool Inserting) {
    return Own.Has_row > 0 || (!Inserting && Corr.Has_row > 0);
}

IdList AllowedCorrOpers(std::string_view CorrOper, int IdType) {
    IdList ids = IdList::ParseStrict(CorrOper);
    if (IdType > 0) ids.Add(IdType);
    return ids;
}

TSqlCondition CorrOperCondition(const IdList& Allowed, std::string_view Field) {
    return SQLWhereFromCommaString(Allowed.Joined(), Field, "CorrOper");
}

// Keeps the list usable at both ends: 0 entries give 7 lines, 5 give 5, and 35 give 20.
int CorrOperDropDownRows(int64_t Count) {
    if (Count <= 0) return 7;
    if (Count > 20) return 20;
    return static_cast<int>(Count);
}

int64_t CountDocRows(std::string_view DatabaseName, int IdDoc) {
    const qx::db::Value n = SelectOneValue(DatabaseName, "SELECT COUNT(*) FROM Doc WHERE IdDoc = :IdDoc",
                                           {{"IdDoc", qx::db::Value(IdDoc)}});
    return n.isNull() ? 0 : n.asInt64();
}

// Accepts text that can stand as one condition inside a larger statement: not blank, quotes
// closed, brackets balanced, and no semicolon or comment start outside quotes.
bool IsOneSqlCondition(std::string_view Text) {
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // A doubled quote closes and reopens the string at once, so in "Name = 'a''b;c'" the
        // semicolon is still read as quoted text.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        else if (c == ';') return false;
        else if ((c == '-' || c == '/') && i + 1 < Text.size() && Text[i + 1] == (c == '-' ? '-' : '*')) return false;
        else if (c == '(') ++depth;
        else if (c == ')' && --depth < 0) return false;
    }
    // Equal bracket counts are not enough: "Id = 1) OR (Id = 2" is already refused above, where
    // the depth falls below zero.
    return depth == 0 && quote == 0 && !Trim(std::string(Text)).empty();
}

// A usable constant wins over the section list. A constant that is not one condition sets Refused
// and is ignored, so the section list, if the kind has one, still limits the choice.
std::string OwnAnalitFilter(const Moves& Move, const std::string& Constant, bool& Refused) {
    Refused = false;
    const std::string constant = Trim(Constant);
    if (!constant.empty() && !IsOneSqlCondition(constant)) Refused = true;
    const bool useConstant = !constant.empty() && !Refused;
    if (Move.Id <= 0) return useConstant ? constant : std::string();
    if (Trim(Move.SectionList).empty() && !useConstant) return {};
    if (useConstant) return constant;
    // The ids were read as integers: the filter holds nothing else.
    std::string ids;
    // A list of "3,7" becomes "(Id = 3 OR Id = 7)"; the outer brackets keep the OR together when
    // the filter is joined to other conditions.
    for (int64_t id : IdList::ParseStrict(Move.SectionList))
        ids += (ids.empty() ? "" : " OR ") + std::string("Id = ") + std::to_string(id);
    return ids.empty() ? std::string() : "(" + ids + ")";
}

void TDocFormState::SetMode(int Mode) {
    // The range test relies on dsView being the lowest state and dsHeader the highest; a value
    // outside becomes a view.
    DocState = Mode >= dsView && Mode <= dsHeader ? Mode : dsView;
    const TDocModeInfo info = DocModeInfo(DocState);
    DocActionKind = info.DocActionKind;
    IsViewOnly = info.IsViewOnly;
    // Only a copy has a source document, so an id left from an earlier copy is dropped in the
    // other modes.
    if (DocState != dsCopy) IdDocSource = -1;
}

void TDocFormState::ClearVariables() {
    IsKolEditedByRow = true;
    IsSummaEditedByRow = true;
    IdSectionIn = 0;
    NameSectionIn.clear();
    IsCenaFromContract = false;
    IsLabelFromContract = false;
    IdContract = 0;
    LastCorrOper = -1;
    SrokOplTyped = false;
    Totals.Clear();
    Totals.LastNRow = 0;
    OldSumma = Currency();
    OldKol = 0;
    OldCountRow = 0;
    FieldCenaInDoc.clear();
    ChosenPriceListField.clear();
}

namespace {
int chainStatements = 0;
}

int ChainColumnsStatements() { return chainStatements; }

// True means that the columns were read anew. False for an unchanged kind means that those in
// State still hold, while for a kind without chains they have been cleared.
bool LoadChainColumns(TDocFormState& State, const Moves& Move, std::string_view DatabaseName) {
    if (Move.Id <= 0 || Move.Id == State.ChainIdMoves) return false;
    State.ChainColumns.clear();
    State.ChainIdMoves = Move.Id;
    const IdList chains = IdList::ParseStrict(Move.DocChainList);
    if (chains.Empty()) return false;
    const TSqlCondition ids = SQLWhereFromCommaString(chains.Joined(), "Id", "Chain");
    ++chainStatements;
    const TSelectedRows rows = SelectRows(DatabaseName,
                                          "select * from DocChainList where Status >= 0 and " + ids.Text +
                                              " and NoteColumnState <> '' order by Name",
                                          ids.Params);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        // The map is keyed by chain id. A state of nothing but blanks is trimmed away here and
        // gets no entry.
        const std::string state = Trim(rows.Field(i, "NOTECOLUMNSTATE").asString());
        if (!state.empty()) State.ChainColumns[static_cast<int>(rows.Field(i, "ID").asInt64())] = state;
    }
    return true;
}

// True only when a formula is set and the folder exists at the end, either found or created with
// the user's consent. A missing formula or a declined question returns false without a further
// message.
bool PrepareDocTextCopy(const std::string& Formula, const std::string& Folder) {
    if (Trim(Formula).empty()) return false;
    if (Trim(Folder).empty()) {
        ShowWarning("Для параллельной записи в TXT файл необходимо указать каталог для хранения файлов");
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(Folder, ec)) return true;
    if (ShowQuest("Каталог <" + Folder + "> не существует. Создать каталог?") != 1) return false;
    std::filesystem::create_directories(Folder, ec);
    // The folder is tested again after the creation, so success rests on its being there and not
    // on the error code alone.
    if (ec || !std::filesystem::is_directory(Folder, ec)) {
        ShowError("Каталог <" + Folder + "> не создан: " + ec.message());
        return false;
    }
    return true;
}
