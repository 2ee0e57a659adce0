// The restaurant front office's results: guest accounts with their
// payments, balances and orders, dish calculations, price lists and price
// documents, each a block of plain FIELD=VALUE lines (the head, then
// sub-blocks of rows). Accounts and what hangs on them are found by their
// origin (IdOwner, IdInOwner) and get ids of this base; calculations and
// prices keep their Id in every base. The identity columns never come from
// a line's pieces.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <charconv>

namespace {

// NAME (upper case) -> value as read.
using Pieces = std::vector<std::pair<std::string, std::string>>;

Pieces plainPieces(const std::string& Line) {
    Pieces out;
    size_t at = 0;
    while (at < Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string p = Line.substr(at, end - at);
        at = end + 1;
        const size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = UpperCaseRus(Trim(p.substr(0, eq)));
        if (!name.empty()) out.push_back({name, p.substr(eq + 1)});
    }
    return out;
}

// An identity piece as a whole number; 0 when missing or not a number.
int64_t identity(const Pieces& P, const std::string& Name) {
    for (const auto& [n, v] : P)
        if (n == Name) {
            const std::string t = Trim(UpperCaseRus(v));
            int64_t x = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
            return r.ec == std::errc() && r.ptr == t.data() + t.size() ? x : 0;
        }
    return 0;
}

bool hasPiece(const Pieces& P, const std::string& Name) {
    return std::any_of(P.begin(), P.end(), [&](const auto& I) { return I.first == Name; });
}

void setPiece(Pieces& P, const std::string& Name, int64_t Value) {
    for (auto& [n, v] : P)
        if (n == Name) {
            v = std::to_string(Value);
            return;
        }
    P.push_back({Name, std::to_string(Value)});
}

// The pieces that name columns, each written when it differs from the row;
// true when anything changed.
bool applyPieces(TImportRecord& R, const Pieces& P) {
    bool changed = false;
    for (const auto& [n, v] : P) {
        if (n == "ID" || n == "IDOWNER" || n == "IDINOWNER" || !R.HasColumn(n)) continue;
        if (ImportValueChanges(R.TypeOf(n), R.Get(n), v)) {
            R.Set(n, ImportValueOfType(R.TypeOf(n), v));
            changed = true;
        }
    }
    return changed;
}

struct SubBlock {
    std::string Tag;
    std::vector<Pieces> Records;
};

// The sub-blocks after the head, each from its opening line to its closing
// line or the end of the block; lines outside them are passed over.
std::vector<SubBlock> subBlocks(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper,
                                const std::vector<std::string>& Tags) {
    std::vector<SubBlock> out;
    std::string open;
    for (size_t i = 1; i < Lines.size(); ++i) {
        const std::string u = Trim(i < Upper.size() ? Upper[i] : UpperCaseRus(Lines[i]));
        if (open.empty()) {
            for (const std::string& t : Tags)
                if (u.rfind(t, 0) == 0) {
                    open = t;
                    out.push_back({t, {}});
                }
            continue;
        }
        if (u.rfind("</" + open.substr(1), 0) == 0) {
            open.clear();
            continue;
        }
        out.back().Records.push_back(plainPieces(Lines[i]));
    }
    return out;
}

int64_t valueOf(const TImportRecord& R, const char* Column) {
    const qx::db::Value v = R.Get(Column);
    return v.isEmpty() ? 0 : v.asInt64();
}

} // namespace

void TcsImportFromTextFile::ImportRestaurantBlock(const std::string& Tag, const std::vector<std::string>& Lines,
                                                  const std::vector<std::string>& Upper) {
    if (Tag == "<RESTAURANT_ACCOUNTS>") ImportRestaurantAccounts(Lines, Upper);
    else if (Tag == "<RESTAURANT_CALCS>") ImportRestaurantCalcs(Lines, Upper);
    else if (Tag == "<RESTAURANT_DOCPRICES>") ImportRestaurantDocPrices(Lines, Upper);
    else if (Tag == "<RESTAURANT_PRICES>") ImportRestaurantPrices(Lines, Upper);
    else if (Tag == "<RESTAURANT_DOCS>") ImportRestaurantDocs(Lines, Upper);
}

namespace {

// The row of Table from that base with that id there; a new one gets an id
// of this base from the table's generator.
TImportRecord openByOrigin(TShop& Shop, const std::string& Table, int64_t Owner, int64_t InOwner) {
    if (Owner <= 0 || InOwner <= 0) throw std::runtime_error("не заданы IDOWNER и IDINOWNER записи таблицы " + Table);
    TImportRecord r;
    if (!r.Open(Shop, Table, "IdOwner = :IdOwner and IdInOwner = :IdInOwner", {{"IdOwner", Owner}, {"IdInOwner", InOwner}})) {
        r.Append();
        r.Set("ID", qx::db::Value(int64_t(Shop.GenId->NextId(Table))));
        r.Set("IDOWNER", qx::db::Value(Owner));
        r.Set("IDINOWNER", qx::db::Value(InOwner));
    }
    return r;
}

// Writes a record found by its origin. A new one whose origin another
// workstation took meanwhile (its write committed or still open) fails the
// block in words: nothing of the block is written twice.
void postByOrigin(TImportRecord& R) {
    const bool isNew = R.IsNew();
    try {
        R.Post();
    } catch (const std::exception& e) {
        const std::string table = UpperCaseRus(R.Table());
        if (!isNew || table.rfind("RESTAURANT_", 0) != 0 || !OriginKeyTaken(e, "RST_" + table.substr(11) + "_ORIGIN"))
            throw;
        throw std::runtime_error("запись " + table + " IDOWNER=" + R.Get("IDOWNER").toString() + ", IDINOWNER=" +
                                 R.Get("IDINOWNER").toString() +
                                 " записана другим рабочим местом во время этого импорта или записывается им сейчас: блок "
                                 "здесь пропущен, файл нужно импортировать повторно");
    }
}

} // namespace

void TcsImportFromTextFile::ImportRestaurantAccounts(const std::vector<std::string>& Lines,
                                                     const std::vector<std::string>& Upper) {
    if (Lines.empty()) return;
    Pieces head = plainPieces(Lines[0]);
    const int64_t owner = identity(head, "IDOWNER");
    TImportRecord account = openByOrigin(shop_, "RESTAURANT_ACCOUNTS", owner, identity(head, "IDINOWNER"));
    const int64_t idAccount = account.Id();
    // The line names the shift by its id in the source base; compared with
    // the stored row as the local shift, an account that did not change
    // stays unwritten and hands its stored shift on.
    if (hasPiece(head, "IDSHIFT")) {
        const int64_t source = identity(head, "IDSHIFT");
        TRestaurantRun& run = RestaurantRun;
        if (run.ShiftOwner != owner || run.ShiftSource != source) {
            const TSelectedRows r =
                SelectRows(MainConnectionName, "SELECT Id FROM Restaurant_Shifts WHERE IdOwner = :IdOwner and IdInOwner = :IdInOwner",
                           {{"IdOwner", owner}, {"IdInOwner", source}});
            run.ShiftOwner = owner;
            run.ShiftSource = source;
            run.ShiftLocal = r.Empty() || r.Rows[0][0].isEmpty() ? 0 : r.Rows[0][0].asInt64();
        }
        setPiece(head, "IDSHIFT", run.ShiftLocal);
    }
    const bool isNew = account.IsNew();
    const bool changed = applyPieces(account, head) || isNew;
    if (changed) postByOrigin(account);
    const int64_t idShift = valueOf(account, "IDSHIFT");
    bool written = changed;

    struct Kind {
        const char* Tag;
        const char* Table;  // empty: passed over
        bool Account, Shift;
    };
    static const Kind kinds[] = {
        {"<RESTAURANT_ACCOUNTS_ADD>", "RESTAURANT_ACCOUNTS_ADD", false, false},
        {"<RESTAURANT_ACCOUNTADVANCES>", "", false, false},
        {"<RESTAURANT_ACCOUNTPAYMENTS>", "RESTAURANT_ACCOUNTPAYMENTS", true, true},
        {"<RESTAURANT_BALANCEPAYMENTS>", "RESTAURANT_BALANCEPAYMENTS", false, true},
        {"<RESTAURANT_BALANCEACCOUNTS>", "RESTAURANT_BALANCEACCOUNTS", true, true},
        {"<RESTAURANT_ORDERS>", "RESTAURANT_ORDERS", true, false},
    };
    std::vector<std::string> tags;
    for (const Kind& k : kinds) tags.push_back(k.Tag);
    for (const SubBlock& block : subBlocks(Lines, Upper, tags)) {
        const Kind& kind = *std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& K) { return block.Tag == K.Tag; });
        const std::string table = kind.Table;
        if (table.empty()) continue;
        for (Pieces p : block.Records) {
            TImportRecord r;
            if (table == "RESTAURANT_ACCOUNTS_ADD") {
                if (!r.Open(shop_, table, "Id = :IdAccount", {{"IdAccount", idAccount}})) {
                    r.Append();
                    r.Set("ID", qx::db::Value(idAccount));
                }
            } else {
                if (kind.Account) setPiece(p, "IDACCOUNT", idAccount);
                if (kind.Shift) setPiece(p, "IDSHIFT", idShift);
                const int64_t orderOwner = identity(p, "IDOWNER");
                if (table == "RESTAURANT_ORDERS") {
                    // Parents and the row a deletion names are orders of the
                    // same base, known only once imported.
                    auto local = [&](const char* Piece) -> int64_t {
                        const int64_t source = identity(p, Piece);
                        if (source <= 0) return 0;
                        const TSelectedRows f = SelectRows(
                            MainConnectionName, "SELECT Id FROM Restaurant_Orders WHERE IdOwner = :IdOwner and IdInOwner = :IdInOwner",
                            {{"IdOwner", orderOwner}, {"IdInOwner", source}});
                        return f.Empty() || f.Rows[0][0].isEmpty() ? 0 : f.Rows[0][0].asInt64();
                    };
                    const int64_t parent = local("IPARENT"), parentSet = local("IPARENTSET"), forDelete = local("IDROWFORDELETE");
                    setPiece(p, "IDPARENT", parent);
                    setPiece(p, "IDPARENTSET", parentSet);
                    setPiece(p, "IDROWFORDELETE", forDelete);
                }
                r = openByOrigin(shop_, table, orderOwner, identity(p, "IDINOWNER"));
            }
            if (applyPieces(r, p) || r.IsNew()) {
                postByOrigin(r);
                written = true;
            }
        }
    }
    if (changed) {
        WriteAction(0, int(idAccount), 0, "Импорт из TXT файла: " + FileName, "RESTAURANT_ACCOUNTS", isNew ? 2 : 1);
        AddCounter(isNew ? "INSERT_RESTAURANT_ACCOUNTS" : "UPDATE_RESTAURANT_ACCOUNTS");
    }

    // Branches without production have their write-off documents made here,
    // once for what the block brought new.
    if (!RestaurantRun.FilialsRead) {
        RestaurantRun.FilialsRead = true;
        try {
            for (const auto& row : SelectRows(MainConnectionName, "select Id from FilialList where ISWITHOUTFACTORY = 1").Rows)
                if (!row[0].isEmpty()) RestaurantRun.WithoutFactory.insert(row[0].asInt64());
        } catch (const std::exception&) {
            // A base whose branches have no such mark has none of them.
        }
    }
    if (!written || !RestaurantRun.WithoutFactory.count(owner)) return;
    if (RestaurantRun.MakeDocExists < 0) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'RESTAURANT_MAKEDOC'");
        RestaurantRun.MakeDocExists = !r.Empty() && r.Rows[0][0].asInt64() > 0 ? 1 : 0;
        if (RestaurantRun.MakeDocExists == 0) Protocol.push_back("***** Процедура RESTAURANT_MAKEDOC не найдена");
    }
    if (RestaurantRun.MakeDocExists == 1)
        ExecStatement(MainConnectionName, "execute procedure RESTAURANT_MAKEDOC(:IdAccount)", {{"IdAccount", idAccount}});
}

namespace {

struct TIdBlock {
    const char* Head;
    const char* RowsTag;
    const char* Rows;
    const char* Parent;
};

// The row of Table with that Id, a new one with it.
TImportRecord openById(TShop& Shop, const std::string& Table, int64_t Id) {
    if (Id <= 0) throw std::runtime_error("не задан ID записи таблицы " + Table);
    TImportRecord r;
    if (!r.Open(Shop, Table, "Id = :Id", {{"Id", Id}})) {
        r.Append();
        r.Set("ID", qx::db::Value(Id));
    }
    return r;
}

} // namespace

namespace {

void importIdBlock(TcsImportFromTextFile& I, TShop& Shop, const TIdBlock& K, const std::vector<std::string>& Lines,
                   const std::vector<std::string>& Upper) {
    if (Lines.empty()) return;
    const Pieces head = plainPieces(Lines[0]);
    const int64_t id = identity(head, "ID");
    TImportRecord h = openById(Shop, K.Head, id);
    const bool isNew = h.IsNew();
    const bool changed = applyPieces(h, head) || isNew;
    if (changed) h.Post();
    // The ids stay the same in every base: this base's generator keeps above them.
    if (isNew) I.MarkGenerator(K.Head, id);
    std::vector<std::string> kept;
    for (const SubBlock& block : subBlocks(Lines, Upper, {K.RowsTag}))
        for (const Pieces& p : block.Records) {
            const int64_t rowId = identity(p, "ID");
            kept.push_back(std::to_string(rowId));
            TImportRecord r = openById(Shop, K.Rows, rowId);
            if (r.IsNew()) I.MarkGenerator(K.Rows, rowId);
            if (applyPieces(r, p) || r.IsNew()) r.Post();
        }
    I.DeleteMissingRows(UpperCaseRus(K.Rows), K.Parent, kept, int(id));
    if (changed) {
        I.WriteAction(0, int(id), 0, "Импорт из TXT файла: " + I.FileName, K.Head, isNew ? 2 : 1);
        I.AddCounter(std::string(isNew ? "INSERT_" : "UPDATE_") + K.Head);
    }
}

} // namespace

void TcsImportFromTextFile::ImportRestaurantCalcs(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper) {
    importIdBlock(*this, shop_, {"RESTAURANT_CALCS", "<RESTAURANT_CALCITEMS>", "RESTAURANT_CALCITEMS", "IDCALC"}, Lines, Upper);
}

void TcsImportFromTextFile::ImportRestaurantDocPrices(const std::vector<std::string>& Lines,
                                                      const std::vector<std::string>& Upper) {
    importIdBlock(*this, shop_, {"RESTAURANT_DOCPRICES", "<RESTAURANT_DOCPRICEROWS>", "RESTAURANT_DOCPRICEROWS", "IDDOCPRICE"},
                  Lines, Upper);
}

void TcsImportFromTextFile::ImportRestaurantPrices(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper) {
    importIdBlock(*this, shop_, {"RESTAURANT_PRICES", "<RESTAURANT_PRICESROWS>", "RESTAURANT_PRICESROWS", "IDPRICES"}, Lines,
                  Upper);
}

void TcsImportFromTextFile::DeleteMissingRows(const std::string& TableName, const std::string& ParentField,
                                              std::vector<std::string> KeptIds, int ParentId) {
    std::sort(KeptIds.begin(), KeptIds.end());
    TImportRecord probe;
    probe.Open(shop_, TableName, "1 = 0", {});
    if (!probe.HasColumn(ParentField)) throw std::runtime_error("в таблице " + TableName + " нет поля " + ParentField);
    const std::string table = CheckedTableName(shop_.Connection(), TableName);
    const TSelectedRows rows = SelectRows(
        MainConnectionName, "SELECT ID FROM " + table + " where " + qx::db::sqlIdentifier(UpperCaseRus(ParentField)) + " = :P",
        {{"P", ParentId}});
    for (const auto& row : rows.Rows) {
        if (row[0].isEmpty()) continue;
        const int64_t id = row[0].asInt64();
        if (std::binary_search(KeptIds.begin(), KeptIds.end(), std::to_string(id))) continue;
        ExecStatement(MainConnectionName, "DELETE FROM " + table + " WHERE ID = :ID", {{"ID", id}});
        AddCounter("DELETE_" + UpperCaseRus(TableName));
    }
}
