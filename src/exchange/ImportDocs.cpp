// Document headers of another base: their references resolved, matched to an
// earlier import, rewritten or refused, written as drafts; and the finishing
// of each document (recalculation, posting, closing) once its rows are in.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "exchange/ImportSettings.h"
#include "platform/db/SqlText.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <algorithm>

namespace {

// Without "=" the whole item is its name, since find then returns npos. The name comes back in
// upper case, so it has to be compared with upper-case literals.
std::string itemName(const std::string& Item) { return UpperCaseRus(Trim(Item.substr(0, Item.find('=')))); }
std::string itemValue(const std::string& Item) {
    // The split is at the first "=", so "MAIN.PRIM=a=b" has the value "a=b". An item without "="
    // and one with nothing after it both give an empty text.
    const size_t eq = Item.find('=');
    return eq == std::string::npos ? std::string() : Item.substr(eq + 1);
}

// Splits at each ";" and drops empty pieces: "A=1;; B=2;" gives "A=1" and "B=2". There is no
// quoting, so a value can't hold a semicolon.
std::vector<std::string> headerItems(const std::string& Line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string p = Trim(Line.substr(at, end - at));
        if (!p.empty()) out.push_back(p);
        at = end + 1;
    }
    return out;
}

// The value of the first item named Name; Found tells whether there is one.
std::string headerValue(const std::vector<std::string>& Items, const std::string& Name, bool* Found = nullptr) {
    // When a name occurs twice the first item wins. Found is needed where an empty value and an
    // absent item mean different things, since both return an empty text.
    for (const std::string& i : Items)
        if (itemName(i) == Name) {
            if (Found) *Found = true;
            return itemValue(i);
        }
    if (Found) *Found = false;
    return {};
}

std::string dateText(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// Id 0 stands for an object type that was not found; the other fields then keep their zero
// defaults.
struct TypeOperRow {
    int Id = 0;
    std::string Name;
    int HasRow = 0;
    int TypeSpr = 0;
};

// Read with the import's kept statements: every header asks again.
TypeOperRow typeOper(TShop& Shop, const std::string& Where, const TSqlParamValues& Params) {
    // Where goes into the SQL text as it is, so callers pass fixed conditions and bring the file's
    // values in through Params.
    const TSelectedRows r = ImportSelect(Shop, "SELECT id, name, has_row, type_spr FROM Type_oper WHERE " + Where, Params);
    TypeOperRow t;
    if (r.Empty()) return t;
    t.Id = int(r.Rows[0][0].asInt64());
    t.Name = Trim(r.Rows[0][1].asString());
    t.HasRow = r.Rows[0][2].isNull() ? 0 : int(r.Rows[0][2].asInt64());
    t.TypeSpr = r.Rows[0][3].isNull() ? 0 : int(r.Rows[0][3].asInt64());
    return t;
}

} // namespace

// Rows1 and Rows2 tell whether the debit and the credit side keep rows. Rows on both give "*", on
// debit alone "+", on credit alone "-". The same type with the same analytic record on both sides
// is no movement; type 5 with records 1 and 2 and rows on both sides is still "*".
std::string TDocTypeMove(int IdType1, int IdType2, int IdSpr1, int IdSpr2, bool Rows1, bool Rows2) {
    if (IdType1 == IdType2 && IdSpr1 == IdSpr2) return {};
    if (Rows1 && Rows2) return "*";
    if (Rows2) return "-";
    if (Rows1) return "+";
    return {};
}

// Turns the ids, codes and names of the header into ids of this base in one pass, in the order of
// the items. The first item that resolves a reference keeps it, and one that finds nothing leaves
// it at 0 for a later item to try. Read and Upper hold the same items at the same indexes, one as
// written and one in upper case, and must stay parallel.
void TcsImportFromTextFile::ResolveHeaderRefs(std::vector<std::string>& Read, std::vector<std::string>& Upper,
                                              THeaderRefs& R) {
    R = {};
    // Three elements let the side number 1 or 2 serve as the index; element 0 is unused.
    TypeOperRow side[3];
    for (size_t i = 0; i < Upper.size(); ++i) {
        // A copy is taken because the search by columns further down overwrites elements of Upper,
        // the current one included.
        const std::string u = Upper[i];
        const std::string name = itemName(u);
        const std::string value = itemValue(u), asRead = itemValue(Read[i]);
        // Returns the id of the type found, or 0. A value of 0 or less asks nothing and leaves the
        // side as it was.
        auto byId = [&](int Side) {
            const int id = StrToIntSafe(value);
            if (id > 0) side[Side] = typeOper(shop_, "Id = :IdType", {{"IdType", id}});
            return side[Side].Id;
        };
        if (name == "MAIN.IDMOVES" && R.IdMoves < 1) {
            const int id = StrToIntSafe(value);
            if (id > 0) {
                const TSelectedRows m = ImportSelect(shop_, "SELECT id, name FROM Moves WHERE Id = :Id", {{"Id", id}});
                R.IdMoves = m.Empty() ? 0 : int(m.Rows[0][0].asInt64());
            }
        } else if (name == "MAIN.NAMEMOVES" && R.IdMoves < 1) {
            if (IsEmptyStr(asRead)) continue;
            const TSelectedRows m =
                SelectRows(MainConnectionName, "SELECT Id FROM Moves WHERE Name = :Name", {{"Name", qx::db::Value(Trim(asRead))}});
            if (!m.Empty()) R.IdMoves = int(m.Rows[0][0].asInt64());
        } else if ((name == "MAIN.IDTYPE1" || name == "MAIN.IDTYPE2")) {
            // The last character is the side: "MAIN.IDTYPE2" gives '2' - '0' = 2.
            const int s = name.back() - '0';
            int& id = s == 1 ? R.IdType1 : R.IdType2;
            if (id < 1) id = byId(s);
        } else if (name == "MAIN.CODETYPE1" || name == "MAIN.CODETYPE2" || name == "MAIN.NAMETYPE1" ||
                   name == "MAIN.NAMETYPE2") {
            const int s = name.back() - '0';
            int& id = s == 1 ? R.IdType1 : R.IdType2;
            if (id >= 1 || IsEmptyStr(asRead)) continue;
            side[s] = typeOper(shop_, name.find("CODE") != std::string::npos ? "Code = :V" : "Name = :V",
                               {{"V", qx::db::Value(Trim(asRead))}});
            id = side[s].Id;
        } else if (name.rfind("MAIN.IDSPR1.", 0) == 0 || name.rfind("MAIN.IDSPR2.", 0) == 0) {
            // Index 10 is the digit just after "MAIN.IDSPR", which is ten characters long.
            const int s = name[10] - '0';
            int& id = s == 1 ? R.IdSpr1 : R.IdSpr2;
            // Analytic records are searched within the type of their side, so the item that names
            // the type has to stand earlier in the line than this one.
            if (id >= 1 || side[s].Id < 1) continue;
            // Every column item of the side: checked against CommonSpr, bound.
            std::vector<TCatalogueField> fields = CatalogueFields(shop_.Connection(), "COMMONSPR");
            std::string where;
            TSqlParamValues params;
            const std::string prefix = std::string("MAIN.IDSPR") + char('0' + s) + ".";
            bool valid = true;
            int n = 0;
            for (size_t k = 0; k < Upper.size(); ++k) {
                const std::string kn = itemName(Upper[k]);
                if (kn.rfind(prefix, 0) != 0) continue;
                const std::string column = kn.substr(prefix.size());
                // Column names become part of the SQL text and can't be bound as values, so a name
                // is used just when the table has such a column. One unknown name drops the whole
                // search, because a search by the rest could find another record.
                const auto f = std::find_if(fields.begin(), fields.end(), [&](const TCatalogueField& c) { return c.Name == column; });
                if (f == fields.end()) valid = false;
                else {
                    // The values come from the upper-cased line, so character columns are put
                    // through Upper() to match; other columns are compared as they are.
                    const std::string c = "CommonSpr." + qx::db::sqlIdentifier(column);
                    where += (f->CharLength > 0 ? "Upper(" + c + ")" : c) + " = :C" + std::to_string(n) + " AND ";
                    // The number moves on after the condition and its parameter have both used it.
                    // Two columns give conditions on :C0 and :C1, each ending in " AND ", so that
                    // the Id_Type condition can follow directly.
                    params.push_back({"C" + std::to_string(n++), qx::db::Value(itemValue(Upper[k]))});
                }
                // The items used are renamed, the fourth one of side 1 to "___1_4". The outer loop
                // then doesn't start the same search again at the next of them, and their count
                // stays the same while it runs.
                Upper[k] = "___" + std::to_string(s) + "_" + std::to_string(k + 1);
                Read[k] = Upper[k];
            }
            // The items are already renamed at this point, so the side stays at 0 unless a later
            // id, code or name resolves it.
            if (!valid) continue;
            params.push_back({"Id_Type", side[s].TypeSpr});
            const TSelectedRows r = SelectRows(
                MainConnectionName, "SELECT CommonSpr.ID, CommonSpr.Name FROM CommonSpr WHERE " + where + "CommonSpr.Id_Type = :Id_Type",
                params);
            if (!r.Empty()) {
                id = int(r.Rows[0][0].asInt64());
                (s == 1 ? R.NameSpr1 : R.NameSpr2) = Trim(r.Rows[0][1].asString());
            }
        } else if (name == "MAIN.IDSPR1" || name == "MAIN.IDSPR2") {
            const int s = name.back() - '0';
            int& id = s == 1 ? R.IdSpr1 : R.IdSpr2;
            if (id >= 1) continue;
            // An id is looked up alone, without the side's type, so this form works even before
            // the type is known.
            const TSelectedRows r = SelectRows(MainConnectionName, "SELECT CommonSpr.ID, CommonSpr.Name FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", StrToIntSafe(value)}});
            if (!r.Empty()) {
                id = int(r.Rows[0][0].asInt64());
                (s == 1 ? R.NameSpr1 : R.NameSpr2) = Trim(r.Rows[0][1].asString());
            }
        } else if (name == "MAIN.CODESPR1" || name == "MAIN.CODESPR2" || name == "MAIN.NAMESPR1" ||
                   name == "MAIN.NAMESPR2") {
            const int s = name.back() - '0';
            int& id = s == 1 ? R.IdSpr1 : R.IdSpr2;
            // Codes and names may repeat between analytic types, so without a resolved type there
            // is no search.
            if (id >= 1 || side[s].Id < 1) continue;
            // Codes and names of analytic records are matched without regard to case.
            const bool byCode = name.find("CODE") != std::string::npos;
            const TSelectedRows r = SelectRows(
                MainConnectionName,
                std::string("SELECT CommonSpr.ID, CommonSpr.Name FROM CommonSpr WHERE Upper(CommonSpr.") +
                    (byCode ? "Code" : "Name") + ") = :V AND CommonSpr.Id_Type = :Id_Type",
                {{"V", qx::db::Value(UpperCaseRus(byCode ? value : asRead))}, {"Id_Type", side[s].TypeSpr}});
            if (!r.Empty()) {
                id = int(r.Rows[0][0].asInt64());
                (s == 1 ? R.NameSpr1 : R.NameSpr2) = Trim(r.Rows[0][1].asString());
            }
        }
    }
    for (int s = 1; s <= 2; ++s) {
        TypeOperRow& t = side[s];
        const int id = s == 1 ? R.IdType1 : R.IdType2;
        // The type is read again just when the side doesn't hold the chosen id. A side that was
        // not resolved passes on zeros and an empty name, which the caller tests for.
        if (id > 0 && t.Id != id) t = typeOper(shop_, "Id = :IdType", {{"IdType", id}});
        (s == 1 ? R.Type1 : R.Type2) = {t.Id, t.Name, t.HasRow, t.TypeSpr};
    }
}

// Notes what the stored rows were before the document is rewritten, so it has to run before
// DeleteDocRows. A row with Id 5001 that came from the owner's row 812 is kept as
// OldRowIds["R812"] = 5001, and its shipped quantity, if above 0, under 5001 in OldShippedQty.
void TcsImportFromTextFile::SaveOldRowIds(int IdDoc) {
    const TImportSettings& s = shop_.Service<TImportSettings>();
    if (!s.SaveDocID) return;
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          std::string("select Doc.Id, Doc.IdLabel, Doc.KolInvoiceOut") +
                                              (s.SaveDocIDFromOwner ? ", Doc.IdInOwner" : "") + " from Doc where IdDoc = :IdDoc",
                                          {{"IdDoc", IdDoc}});
    for (const auto& row : rows.Rows) {
        // The setting is tested first because the fourth column is in the query just when it is
        // on; without it row[3] would not exist.
        if (s.SaveDocIDFromOwner && !row[3].isNull() && row[3].asInt64() > 0)
            OldRowIds["R" + std::to_string(row[3].asInt64())] = row[0].asInt64();
        if (!row[2].isNull() && row[2].asDouble() > 0) OldShippedQty[row[0].asInt64()] = row[2].asDouble();
    }
}

// The count is kept under "MAIN_" and the id. In finishDocument it is added to the rows written
// when they are compared with the announced count, and a count above 0 keeps the document from
// being posted.
void TcsImportFromTextFile::docError(int IdDoc) { ++DocRowErrors["MAIN_" + std::to_string(IdDoc)]; }

// Writes one header line and returns the document's id, or 0 when nothing was written. The
// document is found, checked, locked and brought back to a draft, its old rows are deleted, and
// then the header is written as a draft. The status the file asks for waits in PendingDocs, since
// posting needs the rows that follow in the file.
int TcsImportFromTextFile::ImportMain(const std::string& Given) {
    ShowProgressTable("Документ (MAIN)");
    // Everything that belongs to the current document is reset first, so that a return further
    // down can't leave it pointing at the document before.
    CurrentDocId = FoundDocId = 0;
    FileIdSpr1 = FileIdSpr2 = DocIdSpr1 = DocIdSpr2 = 0;
    RowsAccepted = false;
    const TImportSettings& settings = shop_.Service<TImportSettings>();
    TShopDoc& doc = ShopDocOf(shop_);
    std::vector<std::string> read = headerItems(Given), upper;
    for (const std::string& i : read) upper.push_back(UpperCaseRus(i));
    // In this mode the line changes just the fields it names in an existing header; rows, status
    // and resolved references are left alone.
    const bool update = UpdateTable == "MAIN";
    // Returns 0, so a caller can write "return refuse(...)". CurrentDocId is cleared, while
    // FoundDocId keeps the document that the refusal is about.
    auto refuse = [&](const std::string& Message) {
        RefuseStatement(Message);
        CurrentDocId = 0;
        return 0;
    };
    try {
        // The ids as the file gives them are kept before these items are taken out of the lists;
        // DocIdSpr1 and DocIdSpr2 later hold the ids resolved in this base.
        FileIdSpr1 = StrToIntSafe(headerValue(upper, "MAIN.IDSPR1"));
        FileIdSpr2 = StrToIntSafe(headerValue(upper, "MAIN.IDSPR2"));
        int64_t owner = 0, inOwner = 0;
        // The document's origin is a pair, the owner base and the id there. It is read from the
        // combined MAIN.ID if that is such a key, and otherwise from two separate items.
        if (!ReadCrossBaseKey(Trim(headerValue(upper, "MAIN.ID")), owner, inOwner)) {
            owner = StrToIntSafe(headerValue(upper, "MAIN.IDOWNERDOC"));
            inOwner = StrToIntSafe(headerValue(upper, "MAIN.IDINOWNER"));
        }
        if (!CanRewriteLocal(owner)) return 0;
        TImportRecord header;
        bool found = false;
        // A document of this very base is looked up by its own id, one from elsewhere by its
        // origin. Without a full origin the contradictory condition opens a record with no row, so
        // the line is treated as a new document.
        if (owner > 0 && inOwner > 0)
            found = owner == shop_.IdOwnerBase
                        ? header.Open(shop_, "Main", "Id = :Id", {{"Id", inOwner}})
                        : header.Open(shop_, "Main", "IdOwnerDoc = :IdOwnerDoc AND IdInOwner = :IdInOwner",
                                      {{"IdOwnerDoc", owner}, {"IdInOwner", inOwner}});
        else
            header.Open(shop_, "Main", "Id = -1 AND Id = -999", {});
        // Counted before the conditions are tested, so a header they turn away is still counted as
        // handled.
        ++HandledCount;
        if (!CheckConditions("Main", header.Query(), upper)) return 0;
        bool hasDate = false;
        const std::string dateValue = Trim(headerValue(upper, "MAIN.DATEDOC", &hasDate));
        // A missing date, or one that reads as empty, becomes today's.
        TDateTime date = hasDate ? StrToDateSafe(dateValue) : TDateTime::today();
        if (date.isEmptyDate()) date = TDateTime::today();
        const TDateTime global = doc.GetGlobalDateActual();
        // A cheap first test that refuses an outdated line before its references are looked up;
        // the fuller one with both sides follows once they are known.
        if (!update && date < global) return refuse("***** Документ не может быть импортирован: Несоответсвие даты актуальности");
        THeaderRefs refs;
        // Has to come before the removal of items below, which takes away the ids, codes and names
        // it reads.
        ResolveHeaderRefs(read, upper, refs);
        // What the dates of actuality refuse of a new or rewritten header, as
        // they stand now; and of the document found here, as it was stored
        // (its date, its sides) before it is rewritten. Checked before the
        // header is written and again once the write holds a slot of the
        // closing's gate.
        auto newDatesRefusal = [&]() -> std::string {
            // The lambda holds refs and date by reference and asks for the dates of actuality
            // afresh at each call, so the second call sees a change made since the first.
            switch (doc.DateActualRefusal(0, date, refs.IdType1, refs.IdSpr1, refs.IdType2, refs.IdSpr2)) {
            case TShopDoc::DateRefusal::None: return {};
            case TShopDoc::DateRefusal::Global:
                return "***** Документ не может быть импортирован: Несоответсвие даты актуальности";
            case TShopDoc::DateRefusal::Debit:
                return "***** Документ не может быть импортирован: Несоответствие даты актуальности по дебету (дата документа = " +
                       dateText(date) + ")";
            case TShopDoc::DateRefusal::Credit:
                return "***** Документ не может быть импортирован: Несоответствие даты актуальности по кредиту (дата документа = " +
                       dateText(date) + ")";
            }
            return {};
        };
        // These are filled after the document has been found and locked. The lambda below reads
        // them by reference, so it may be called just for a found document.
        TDateTime storedDate;
        int storedType1 = 0, storedSpr1 = 0, storedType2 = 0, storedSpr2 = 0;
        auto storedDatesRefusal = [&]() -> std::string {
            if (doc.DateActualRefusal(0, storedDate, 0, 0, 0, 0) != TShopDoc::DateRefusal::None)
                return "***** Документ не может быть импортирован: Несоответствие глобальной даты актуальности (дата документа = " +
                       dateText(storedDate) + ")";
            if (!doc.CheckDateActual(storedType1, storedSpr1, date, false))
                return "***** Документ не может быть перезаписан при импорте: Несоответствие даты актуальности по дебету (дата документа = " +
                       dateText(date) + ")";
            if (storedSpr2 > 0 && !doc.CheckDateActual(storedType2, storedSpr2, date, false))
                return "***** Документ не может быть перезаписан при импорте: Несоответствие даты актуальности по кредиту (дата документа = " +
                       dateText(date) + ")";
            return {};
        };
        // These items have been dealt with and must not reach the general loop further down, which
        // would write the other base's ids over the resolved ones. Codes and names of analytic
        // records stay in the lists, because the remark about an unresolved record quotes them.
        for (const char* name : {"MAIN.IDMOVES", "MAIN.NAMEMOVES", "MAIN.IDTYPE1", "MAIN.IDTYPE2", "MAIN.CODETYPE1",
                                 "MAIN.CODETYPE2", "MAIN.NAMETYPE1", "MAIN.NAMETYPE2", "MAIN.IDOWNERDOC", "MAIN.ID",
                                 "MAIN.IDINOWNER", "MAIN.IDSPR1", "MAIN.IDSPR2"})
            for (size_t i = 0; i < upper.size(); ++i)
                if (itemName(upper[i]) == name) {
                    // Both lists lose the same index to stay parallel, and the loop ends at once
                    // because the indexes after it have shifted.
                    upper.erase(upper.begin() + long(i));
                    read.erase(read.begin() + long(i));
                    break;
                }
        // An update keeps the stored sides, so it needs neither of them in the line.
        if (!update) {
            if (refs.IdType1 < 1 && refs.IdType2 < 1) return refuse("***** Не определен объекты учета по дебету и кредиту.");
            if (refs.IdType1 < 1) return refuse("***** Не определен объекты учета по дебету.");
            if (refs.IdType2 < 1) return refuse("***** Не определен объекты учета по кредиту.");
            if (const std::string why = newDatesRefusal(); !why.empty()) return refuse(why);
        }
        // Cleared first, so that the cost columns of an earlier incoming document don't stay in
        // force for one that isn't.
        CostPriceField.clear();
        CostSumField.clear();
        // DocMoves is kept between headers, so a run of documents of one kind reads it once.
        if (refs.IdMoves > 0 && DocMoves.Id != refs.IdMoves) shop_.ReadMoves(refs.IdMoves, DocMoves);
        if (DocMoves.TypeMove == "+") {
            CostPriceField = settings.FieldCenaIn;
            CostSumField = settings.FieldSummaSebIn;
        }
        bool hasStatus = false;
        const std::string status = Trim(headerValue(upper, "MAIN.STATUS", &hasStatus));
        int idDoc = 0;
        if (found) {
            idDoc = int(header.Id());
            // A document open on another workstation is not rewritten under
            // its user. Once it is held here, what it is now is read again:
            // another import may have rewritten it since it was looked up.
            if (!lockedDocs_.count(idDoc)) {
                if (!shop_.LockDoc("Main", idDoc, false, 0))
                    return refuse("***** Документ редактируется другим пользователем и не может быть перезаписан");
                // Noted straight after the lock succeeds, so the document is known as held even if
                // the check below refuses it.
                lockedDocs_.insert(idDoc);
                try {
                    RequireLockedState(shop_.Connection(),
                                       {.Table = "Main", .KeyColumn = "Id", .Key = qx::db::Value(idDoc), .Columns = "Status",
                                        .Allows = {}, .Refusal = "Документ удален другим пользователем во время импорта",
                                        .Busy = "Документ в это время изменяется на другом рабочем месте"});
                } catch (const TStateRefused& e) {
                    return refuse("***** " + std::string(e.what()));
                }
                header.Open(shop_, "Main", "Id = :Id", {{"Id", idDoc}});
            }
            // FoundDocId stays set through the refusals below and is cleared after the header is
            // written and the dates have been checked again.
            CurrentDocId = FoundDocId = idDoc;
            // The statuses as used here: 0 is a draft, 1 a posted document, 2 a closed one; an
            // empty field counts as a draft.
            const int stored = header.Get("STATUS").isEmpty() ? 0 : int(header.Get("STATUS").asInt64());
            if (stored == 2 && !settings.ImportUseDocStatus2)
                return refuse("***** Документ закрыт и не может быть импортирован повторно");
            // With stored status 1, a line with MAIN.STATUS=0 is refused, while one without
            // MAIN.STATUS goes on and rewrites the document.
            if (hasStatus && status == "0" && stored > 0)
                return refuse("***** Документ в статусе <Чистовик> не может быть перезаписан <Черновиком>");
            storedDate = header.Get("DATEDOC").isEmpty() ? TDateTime() : header.Get("DATEDOC").asDateTime();
            auto intOf = [&](const char* C) { return header.Get(C).isEmpty() ? 0 : int(header.Get(C).asInt64()); };
            storedType1 = intOf("IDTYPE1");
            storedSpr1 = intOf("IDSPR1");
            storedType2 = intOf("IDTYPE2");
            storedSpr2 = intOf("IDSPR2");
            if (const std::string why = storedDatesRefusal(); !why.empty()) return refuse(why);
            // Follows the status as the document is stepped down, from 2 to 1 by reopening and
            // from 1 to 0 by undoing the posting.
            int now = stored;
            if (stored == 2) {
                // A closed document stays as it is, and so do the lines of
                // its rows that follow.
                if (!(hasStatus && status == "2")) {
                    CurrentDocId = 0;
                    return 0;
                }
                std::string error;
                doc.ReopenDoc(idDoc, 0, false, "Импорт из файла" + FileName, error);
                // The outcome is judged by the status now stored in the record and not by the
                // error text, which just goes into the message.
                header.Open(shop_, "Main", "Id = :Id", {{"Id", idDoc}});
                now = intOf("STATUS");
                if (now > 1) return refuse("***** Ошибка при открытии документа: " + error);
            }
            // An update leaves a posted document posted; a full rewrite needs a draft, because its
            // rows are about to be deleted.
            if (now == 1 && !update) {
                std::string error;
                // A copy is handed over, so DocMoves stays as it was read whatever the call does
                // with its argument.
                Moves move = DocMoves;
                doc.ChangeStatus(idDoc, 0, move, "Импорт из TXT файла " + FileName, error, false);
                header.Open(shop_, "Main", "Id = :Id", {{"Id", idDoc}});
                now = intOf("STATUS");
                if (now != 0)
                    return refuse("***** Ошибка при изменении статуса документа для его перезаписи при повторном импорте: " + error);
            }
            if (!update) {
                // The order matters: the old row ids and shipped quantities can't be read once the
                // rows are deleted.
                SaveOldRowIds(idDoc);
                if (!doc.DeleteDocRows(idDoc))
                    return refuse("***** Ошибка при удалении строк документа для его перезаписи при повторном импорте");
            }
        } else {
            if (update) return 0;  // an update of a header this base has not: nothing
            // A document of this base that is no longer here is created again under its former id,
            // so owner equal to this base and 512 gives 512. One from elsewhere gets the next free
            // id.
            idDoc = owner == shop_.IdOwnerBase && owner > 0 && inOwner > 0 ? int(inOwner) : shop_.GenId->NextId("Main");
            FoundDocId = idDoc;
            header.Append();
            header.Set("ID", qx::db::Value(idDoc));
        }
        // The parent document.
        int parent = 0;
        bool hasParent = false;
        const std::string parentValue = Trim(headerValue(upper, "MAIN.IDPARENTDOC", &hasParent));
        // Removes the first item of that name from both lists, so the general loop doesn't write
        // the file's value over what was worked out here.
        auto dropItem = [&](const std::string& Name) {
            for (size_t i = 0; i < upper.size(); ++i)
                if (itemName(upper[i]) == Name) {
                    upper.erase(upper.begin() + long(i));
                    read.erase(read.begin() + long(i));
                    return;
                }
        };
        // For a restaurant account a plain number is accepted too, and a key without an owner base
        // is taken to come from the sending base.
        if (hasParent && StrToIntSafe(headerValue(upper, "MAIN.ISBYRSTACCOUNT")) == 1) {
            int64_t o = 0, p = 0;
            if (!ReadCrossBaseKey(parentValue, o, p)) p = StrToIntSafe(parentValue);
            if (o == 0) o = IdOwnerBaseFrom;
            parent = FindRestaurantAccount(o, p);
            // A parent that can't be found is noted in the protocol and doesn't stop the import;
            // the document is written without it.
            if (parent < 1) Protocol.push_back("***** Ошибка при вычислении ID Гостевого счета ресторана (MAIN.IDPARENTDOC=" + parentValue + ")");
            dropItem("MAIN.IDPARENTDOC");
        } else if (hasParent && StrToIntSafe(headerValue(upper, "MAIN.TYPE1")) == 0 &&
                   StrToIntSafe(headerValue(upper, "MAIN.TYPS")) == 0) {
            int64_t o = 0, p = 0;
            ReadCrossBaseKey(parentValue, o, p);
            parent = FindChangeCenaDoc(o, p);
            if (parent < 1) Protocol.push_back("***** Ошибка при вычислении ID акта переоценки (MAIN.IDPARENTDOC=" + parentValue + ")");
            dropItem("MAIN.IDPARENTDOC");
        } else {
            // Two other forms of the reference: ".ID" is an id of this base and is taken as it
            // stands, ".IDMAIN" is a key that has to be looked up. ".ID" is tried first.
            bool local = false;
            const std::string id = headerValue(upper, "MAIN.IDPARENTDOC.ID", &local);
            if (local) parent = StrToIntSafe(id);
            else if (bool key = false; !headerValue(upper, "MAIN.IDPARENTDOC.IDMAIN", &key).empty() || key)
                parent = FindMainDocByKey(Trim(headerValue(upper, "MAIN.IDPARENTDOC.IDMAIN")));
        }
        dropItem("MAIN.IDPARENTDOC.ID");
        dropItem("MAIN.IDPARENTDOC.IDMAIN");
        // An update skips these, since date and refs may hold defaults for what its line didn't
        // name, and they would overwrite good values.
        if (!update) {
            header.Set("DATEDOC", qx::db::Value::date(date, DatePart::Date));
            header.Set("IDOWNERDOC", qx::db::Value(owner));
            header.Set("IDINOWNER", qx::db::Value(inOwner));
            header.Set("IDTYPE1", qx::db::Value(refs.IdType1));
            header.Set("IDTYPE2", qx::db::Value(refs.IdType2));
            header.Set("IDMOVES", qx::db::Value(refs.IdMoves));
            header.Set("IDPARENTDOC", qx::db::Value(parent));
        }
        // The kind of movement read above for the document's rows.
        Moves moves;
        if (refs.IdMoves > 0 && DocMoves.Id == refs.IdMoves) moves = DocMoves;
        else if (refs.IdMoves > 0) shop_.ReadMoves(refs.IdMoves, moves);
        // The additional registers change only when the line names them.
        for (const char* name : {"MAIN.IDREESTRFIELDS", "MAIN.IDREESTRFIELDSINDOC"}) {
            bool given = false;
            const std::string v = headerValue(upper, name, &given);
            // substr(5) cuts off "MAIN." to get the column's name. The column is tested too, since
            // the table may not have it.
            if (given && header.HasColumn(std::string(name).substr(5))) header.Set(std::string(name).substr(5), qx::db::Value(StrToIntSafe(v)));
            dropItem(name);
        }
        for (const char* column : {"IDREESTRFIELDSINDOC", "IDREESTRFIELDS"}) {
            // The register of the document goes first, and the second column is skipped when it
            // names the same one, so its fields are not written twice.
            const int reestr = header.Get(column).isEmpty() ? 0 : int(header.Get(column).asInt64());
            if (reestr <= 0 || (std::string(column) == "IDREESTRFIELDS" &&
                                reestr == (header.Get("IDREESTRFIELDSINDOC").isEmpty() ? 0 : header.Get("IDREESTRFIELDSINDOC").asInt64())))
                continue;
            bool changed = false, error = false;
            std::string written;
            WriteRecordFields(header, "Main", reestr, read, false, changed, error, written);
            // Goes from the end so that an erased item doesn't shift those still to be looked at.
            // Items the register has taken are removed, or the general loop below would try them
            // again.
            for (size_t i = upper.size(); i-- > 0;)
                if (written.find(itemName(upper[i]).substr(itemName(upper[i]).rfind('.') + 1) + ";") != std::string::npos &&
                    itemName(upper[i]).rfind("MAIN.", 0) == 0) {
                    upper.erase(upper.begin() + long(i));
                    read.erase(read.begin() + long(i));
                }
        }
        // The remaining items go straight to the header columns of the same name. Items with no
        // such column are passed over without a message, and ID is left out because the document's
        // id is already settled.
        for (size_t i = 0; i < read.size(); ++i) {
            const std::string name = ReplaceSubStr("MAIN.", itemName(read[i]), "");
            if (name.empty() || !header.HasColumn(name) || name == "ID") continue;
            // Header texts are stored as the file writes them.
            const std::string v = itemValue(read[i]);
            try {
                const qx::db::FieldType type = header.TypeOf(name);
                // An empty text is accepted for a number, and so is one too large to hold: that
                // one is left for ImportValueOfType to judge. A text like "abc" fails here with a
                // plain message.
                double number = 0;
                int64_t whole = 0;
                bool tooLarge = false;
                // A whole number too large for any column is the writing's to refuse.
                if (qx::db::isNumericType(type) && !Trim(v).empty() && !ParseExchangeInteger(v, whole, &tooLarge) &&
                    !tooLarge && !ParseExchangeNumber(v, number))
                    throw std::runtime_error("'" + v + "' не является числом");
                header.Set(name, ImportValueOfType(type, Trim(v)));
            } catch (const TImportValueRefused&) {
                throw;  // the header is not written with a number changed
            } catch (const std::exception& e) {
                // The caption is built from the header as filled so far, so fields that come later
                // in the line may still be missing from it.
                auto text = [&](const char* C) { return header.Get(C).isEmpty() ? std::string() : Trim(header.Get(C).toString()); };
                const qx::db::Value day = header.Get("DATEDOC"), summa = header.Get("SUMMA");
                const std::string caption = TShopDoc::DocCaption(
                    {.NDoc = text("NDOC"),
                     .DateDoc = day.isEmpty() ? std::nullopt : std::optional<TDateTime>(day.asDateTime()),
                     .Summa = summa.isEmpty() ? Currency() : summa.toMoney(),
                     .NameType1 = text("NAMETYPE1"),
                     .NameSpr1 = text("NAMESPR1"),
                     .NameType2 = text("NAMETYPE2"),
                     .NameSpr2 = text("NAMESPR2"),
                     .Id = idDoc});
                Protocol.push_back("*****  Док-т " + caption + "): " +
                                   " Ошибка при попытке установить значение для заголовка документа: " + name + "=" + v +
                                   " Текст ошибки: " + e.what());
                Protocol.push_back(StatementPlace() + Trim(Given));
                // The bad field is left out and the import goes on, but the error counted here
                // keeps the document a draft in finishDocument.
                docError(idDoc);
            }
        }
        if (!update) {
            // Written after the general loop, so that the names of the records found in this base
            // replace those the file gave.
            header.Set("IDSPR1", qx::db::Value(refs.IdSpr1));
            header.Set("NAMESPR1", qx::db::Value(refs.IdSpr1 < 1 ? std::string() : refs.NameSpr1));
            header.Set("IDSPR2", qx::db::Value(refs.IdSpr2));
            header.Set("NAMESPR2", qx::db::Value(refs.IdSpr2 < 1 ? std::string() : refs.NameSpr2));
            header.Set("NAMETYPE1", qx::db::Value(refs.Type1.Name));
            header.Set("NAMETYPE2", qx::db::Value(refs.Type2.Name));
            const std::string ndoc = Trim(header.Get("NDOC").toString());
            const std::string head = "Док-т № " + ndoc + " от " + dateText(date) + " (ID = " + std::to_string(idDoc) + "): ";
            const std::string headLine = "*****  Док-т № " + ndoc + " от " + dateText(date) + " (ID = " + std::to_string(idDoc) + "): ";
            for (int s = 1; s <= 2; ++s) {
                const THeaderRefs::Object& t = s == 1 ? refs.Type1 : refs.Type2;
                // A side whose type has no analytic records needs none. Where one is needed and
                // was not found, the document is still written, with what the file said about it
                // added to its remark, and is kept from posting by the counted error.
                if (t.TypeSpr <= 0 || (s == 1 ? refs.IdSpr1 : refs.IdSpr2) > 0) continue;
                const std::string guessed = headerValue(upper, "MAIN.CODESPR" + std::to_string(s)) + ") " +
                                            headerValue(upper, "MAIN.NAMESPR" + std::to_string(s));
                // The text is appended to the remark already there, so when both sides are
                // unresolved the remark names both.
                header.Set("PRIM", qx::db::Value(Trim(header.Get("PRIM").toString()) +
                                                 (s == 1 ? " Не определена аналитика по дебету. Предположительно: ("
                                                         : " Не определена аналитика по кредиту. Предположительно: (") +
                                                 guessed));
                Protocol.push_back(headLine);
                Protocol.push_back((s == 1 ? "***** Не определена аналитика по дебету. Предположительно: ("
                                           : "***** Не определена аналитика по кредиту. Предположительно: (") +
                                   guessed);
                Protocol.push_back(StatementPlace() + Trim(Given));
                docError(idDoc);
            }
            const std::string typeMove = TDocTypeMove(refs.IdType1, refs.IdType2, refs.IdSpr1, refs.IdSpr2,
                                                      refs.Type1.HasRow > 0, refs.Type2.HasRow > 0);
            header.Set("TYPEMOVE", qx::db::Value(typeMove));
            // A document that moves nothing has an empty typeMove and needs no kind of movement;
            // for the others a missing one is an error that holds back the posting.
            if (!typeMove.empty() && (refs.IdMoves < 1 || moves.Id != refs.IdMoves)) {
                Protocol.push_back("      " + head);
                Protocol.push_back("***** Не определен вид движения.");
                Protocol.push_back(StatementPlace() + Trim(Given));
                docError(idDoc);
            }
            // Rows are taken in when at least one side keeps rows.
            RowsAccepted = refs.Type1.HasRow > 0 || refs.Type2.HasRow > 0;
            // Replaces a status the general loop may have taken from the line. With MAIN.STATUS=2
            // the header is stored with 0, and 2 is passed on through PendingDocs.
            header.Set("STATUS", qx::db::Value(0));
            DocIdSpr1 = refs.IdSpr1;
            DocIdSpr2 = refs.IdSpr2;
        }
        // Remembered before Post, because the action code and the counter further down still need
        // to know whether the record was new.
        const bool isNew = header.IsNew();
        try {
            // The whole document, header to rows, goes or is taken back together.
            if (!update) {
                // Set right before the header is written, so that returning to it removes the
                // header and whatever rows follow. The line number is kept for a message of
                // finishDocument, by which time LineNo has moved on.
                savepoint("SAVEPOINT QX_IMPORT_DOC");
                docSavepoint_ = true;
                docLine_ = LineNo;
            }
            header.Post();
        } catch (const std::exception& e) {
            CurrentDocId = 0;
            // Another workstation wrote the document since it was looked up
            // here: it is not written twice, and this file stays to be
            // imported again.
            if (isNew && RefuseTakenOrigin(e, "MAIN_ORIGIN_KEY", "Main", "IdOwnerDoc", "Документ", false, owner, inOwner))
                return 0;
            RefuseStatement("***** Ошибка при обработке строки (Добавления/ обновление документа): " + std::string(e.what()));
            return 0;
        }
        // The dates were read before the header was written; another
        // workstation may have moved them since. Read again once the steps
        // other modules add hold a slot of the closing's gate, which a
        // writer of the dates holds whole while it writes them: it has
        // written them before this read, or waits until the file is in. A
        // refusal takes the statement back, header and all.
        try {
            // The steps run after Post because they are given the header as it is now stored.
            qx::modules::DocumentStepContext context{shop_, idDoc, doc.OpenHeader(idDoc)};
            RunModuleDocumentSteps(qx::modules::DocumentOperation::Import, false, context);
        } catch (const std::exception& e) {
            return refuse("***** " + std::string(e.what()));
        }
        std::string why = update ? std::string() : newDatesRefusal();
        // A new document has no stored dates or sides to check; one that was found is tested again
        // with those read under the lock.
        if (why.empty() && found) why = storedDatesRefusal();
        if (!why.empty()) return refuse(why);
        FoundDocId = 0;
        // An update ends here: it is not put into PendingDocs, so it is neither recalculated nor
        // posted, and with CurrentDocId at 0 no document is left open for rows.
        if (update) {
            WriteAction(0, idDoc, 0, "Обновление заголовка. TXT-импорт из файла '" + FileName + "' ", "Main", 1);
            AddCounter("UPDATEHEADER_MAIN");
            CurrentDocId = 0;
            return idDoc;
        }
        CurrentDocId = idDoc;
        bool hasCount = false;
        const std::string countRow = Trim(headerValue(upper, "MAIN.COUNTROW", &hasCount));
        // The announced count is kept beside the real one: for document 77 the header's number is
        // under "MAIN_77_DEFINE" and the rows written under "MAIN_77".
        if (hasCount) DocRowCounts["MAIN_" + std::to_string(idDoc) + "_DEFINE"] = StrToIntSafe(countRow);
        // A receipt names the document by its origin, so both parts are needed, and a document
        // with a movement must also announce its row count. If something is missing, just a
        // warning is written and the import goes on.
        if (Receipts.ReceiptIndex > 0) {
            if (owner < 1 || inOwner < 1)
                WarnSend("***** Недопустимо применять тэг SEND к документам, у которых не определены параметры: IDOWNERDOC, IDINOWNER");
            else if (!Trim(header.Get("TYPEMOVE").toString()).empty() && !hasCount)
                WarnSend("***** Недопустимо применять тэг SEND к документам, у которых не определен параметр: COUNTROW");
            else
                AddReceiptLine("Main", std::to_string(idDoc),
                               "Main.Id=" + std::to_string(owner) + "_" + std::to_string(inOwner) + ";");
        }
        const int action = isNew ? 2 : 1;
        // An explicit 0 leaves the document a draft, a missing MAIN.STATUS asks for 1, and another
        // value is passed on as the number it reads as.
        if (hasStatus && status == "0") {
            WriteAction(0, idDoc, 0, "TXT-импорт из файла '" + FileName + "'", "Main", action);
            PendingDocs.push_back({idDoc, 0});
        } else {
            WriteAction(0, idDoc, 0, "TXT-импорт из файла '" + FileName + "' с авто-изменением статуса", "Main", action);
            PendingDocs.push_back({idDoc, hasStatus ? StrToIntSafe(status) : 1});
        }
        // What to recalculate after the rows: 1 stands for the taxes, 2 for the header sums alone,
        // 0 for nothing. With MAIN.NORECALCNALOG=1 it is 2 if the document has a kind of movement
        // and 0 if not.
        DocRecalc[idDoc] = headerValue(upper, "MAIN.NORECALCNALOG") == "1" ? (refs.IdMoves > 0 ? 2 : 0) : 1;
        AddCounter(isNew ? "INSERT_MAIN" : "UPDATE_MAIN");
        return idDoc;
    } catch (const std::exception& e) {
        CurrentDocId = 0;
        RefuseStatement("***** Ошибка при чтении заголовка документа: " + std::string(e.what()));
        return 0;
    }
}

// A warning adds two lines to the protocol and counts no error, so the document can still be
// posted.
void TcsImportFromTextFile::WarnSend(const std::string& Message) {
    Protocol.push_back(Message);
    Protocol.push_back(StatementPlace() + Line);
}

// Runs when the rows of a document are in: recalculates, compares the row count, then posts and
// closes as Wanted asks. The count is compared before the draft test, so a document that came
// short is taken back even if it was to stay a draft. That is done by throwing TDocumentTakenBack,
// which the caller has to handle.
void TcsImportFromTextFile::finishDocument(int IdDoc, int Wanted) {
    const TImportSettings& settings = shop_.Service<TImportSettings>();
    TShopDoc& doc = ShopDocOf(shop_);
    const std::string key = "MAIN_" + std::to_string(IdDoc);
    std::string error;
    const auto recalc = DocRecalc.find(IdDoc);
    const int mode = recalc == DocRecalc.end() ? 0 : recalc->second;
    bool failed = false;
    // The parts are tried in order: if writeRowTotals succeeds, the tax recalculation isn't called
    // at all. It is a failure just when both fail.
    if (mode == 1 && !writeRowTotals(IdDoc) && !doc.RecalcNalog(IdDoc, true, error, false, true)) {
        Protocol.push_back("***** Ошибка при расчете налогов по документу " + error);
        failed = true;
    } else if (mode == 2 && !doc.UpdateHeaderSums(IdDoc, error)) {
        Protocol.push_back("***** Ошибка при расчете итоговых сумм по документу " + error);
        failed = true;
    }
    // A document whose rows came short of the header's count stays out whole.
    const auto written = DocRowCounts.find(key), announced = DocRowCounts.find(key + "_DEFINE");
    if (announced != DocRowCounts.end()) {
        const int n = written == DocRowCounts.end() ? 0 : written->second;
        const int refused = DocRowErrors.count(key) ? DocRowErrors[key] : 0;
        // Refused rows count as present because the file did contain them. With 10 announced, 8
        // written and 1 refused, 9 is less than 10 and the document is taken back; with 2 refused
        // it stays as a draft. More rows than announced are accepted.
        if (n + refused < announced->second) throw TDocumentTakenBack(
            "Документ не импортирован: в файле строк " + std::to_string(n + refused) + " из " +
            std::to_string(announced->second) + " (MAIN.COUNTROW)");
    }
    // A failed recalculation, a counted error or a wanted status other than 1 or 2 leaves the
    // document a draft.
    if (failed || (DocRowErrors.count(key) && DocRowErrors[key] > 0) || (Wanted != 1 && Wanted != 2)) return;
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT Status, IdMoves FROM Main WHERE Id = :Id", {{"Id", IdDoc}});
    if (h.Empty()) return;
    // The status is read from the database, and posting is skipped if the document is no longer a
    // draft; a null status counts as one.
    if ((h.Rows[0][0].isNull() ? 0 : h.Rows[0][0].asInt64()) == 0) {
        Moves move;
        const int idMoves = h.Rows[0][1].isNull() ? 0 : int(h.Rows[0][1].asInt64());
        if (idMoves > 0) shop_.ReadMoves(idMoves, move);
        // The posting runs in the file's transaction: what it did before a
        // step failed (the stock moved, the balance not) goes back with it.
        savepoint("SAVEPOINT QX_IMPORT_POST");
        doc.ChangeStatus(IdDoc, 0, move, "Импорт из TXT файла " + FileName, error, false);
        // Success is judged by the error text. Going back to a savepoint leaves the savepoint
        // itself in place, so the release after it is needed on both paths.
        if (!error.empty()) savepoint("ROLLBACK TO SAVEPOINT QX_IMPORT_POST");
        savepoint("RELEASE SAVEPOINT QX_IMPORT_POST ONLY");
        if (!error.empty()) {
            // The document stays a draft; the file stays to be imported again.
            Protocol.push_back("***** Документ не проведен при импорте: " + error);
            Protocol.push_back("      строка " + std::to_string(docLine_) + ": MAIN (ID = " + std::to_string(IdDoc) + ")");
            // The draft is kept but counted as refused, and the error is added to the document's
            // own count as well.
            docError(IdDoc);
            ++RefusedCount;
            return;
        }
    }
    // Closing needs the setting as well as the wanted status; without it a document sent as closed
    // stays posted.
    if (Wanted == 2 && settings.ImportWithDocStatus2) {
        try {
            // The condition on Status = 1 means a draft can't jump straight to closed. A failure
            // is noted in the protocol, and the posting done before it stays.
            ExecStatement(MainConnectionName, "update main set Status = 2 where Status = 1 and Id = :Id", {{"Id", IdDoc}});
        } catch (const std::exception& e) {
            Protocol.push_back("***** Ошибка при закрытии документа: " + std::string(e.what()));
        }
        WriteAction(393, IdDoc, 0, "Импорт из TXT файла " + FileName, "Main", 5);
    }
}
