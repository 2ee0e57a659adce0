// Closing a revision into a surplus receipt and a shortage write-off, and
// reopening it.

#include "core/data/DeadLockMessage.h"
#include "warehouse/ShopRevision.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "documents/ShopNumDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "references/csCurrency.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "users/User.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace db = qx::db;

namespace {

// A statement of the connection (it joins the connection's transaction).
struct Sql {
    TcsViewQuery q;
    // Binds the query to the given connection before the text is set, so the statement runs inside
    // the transaction open there and sees its uncommitted changes.
    Sql(TqxSqlConnection& Conn, std::string_view Text) {
        q.SetSQLConnection(&Conn);
        q.SetSQL(std::string(Text));
    }
    Sql& bind(const char* Name, const db::Value& Value) {
        q.ParamByName(Name) = Value;
        return *this;
    }
    // Returns the number of rows changed. Closing and reopening compare it with 0 or 1 to learn
    // whether an UPDATE conditioned on a status still found its row.
    int64_t exec() { return q.ExecSQL(); }
    // Kept prepared for the statements run once per goods item.
    Sql& prepared() {
        q.Prepare();
        return *this;
    }
};

using db::intOf;
// A NULL quantity, sum or price, as the outer joins below can deliver, counts as 0 instead of
// reaching asFloat.
double floatOr0(const db::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }

// Whole ten-thousandths: the precision quantities are compared at.
int64_t scaled4(double X) { return std::llround(X * 10000.0); }

// At most Length characters of a UTF-8 text.
std::string cutChars(const std::string& Text, int Length) {
    // A length of 0 or less means no limit, so the text comes back whole.
    if (Length <= 0) return Text;
    int chars = 0;
    // Only bytes that start a character are counted; UTF-8 continuation bytes have the form
    // 10xxxxxx and are passed over. The cut therefore falls between characters: "Ревизия" cut to 3
    // gives "Рев", which is 6 bytes.
    for (size_t i = 0; i < Text.size(); ++i)
        if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80 && chars++ == Length) return Text.substr(0, i);
    return Text;
}

// One side of the closing: its kind of movement, its price field and rate,
// and the document it gets (made with its first row).
struct Side {
    Moves Kind;
    // Upper case, because it is compared as plain text with the revision's field name. Empty means
    // the kind has no price field.
    std::string Field;
    // 0 means no conversion: the price is taken as it stands.
    double Rate = 0;
    // 0 until the first row of this side is added. A side still at 0 after the goods are walked
    // had no difference, and posting, date marking and logging all skip it.
    int IdDoc = 0;
    int Rows = 0;
};

// Address of a cell inside the section, ordered part, then rack, then cell so that it can serve as
// a map key. The stock cards and the counted rows build it from the same three columns, which is
// how they are matched.
struct CellKey {
    int Part = 0, Stellage = 0, Cell = 0;
    bool operator<(const CellKey& o) const {
        return std::tie(Part, Stellage, Cell) < std::tie(o.Part, o.Stellage, o.Cell);
    }
};

// What the revision holds for one goods item, added up over its rows, since an item may be counted
// in several rows or cells.
struct Counted {
    double Kol = 0;
    double Sum = 0;
    // The highest counted price among the rows; it stands in when quantity and sum give no
    // average.
    double MaxCena = 0;
    // Tells an item counted as 0 from an item with no row at all; both have Kol 0, but their cells
    // are treated differently.
    bool Has = false;
    std::map<CellKey, double> Cells;
};

// Stock of one cell as it was when read. Cell updates are computed as a change from this KolTek,
// not from what the row holds later.
struct CardCell {
    CellKey Key;
    double KolTek = 0;
};

// A sorted list of (item, quantity) walked once, in step with the goods.
struct Cursor {
    // Must be in ascending order of item id; take never goes back.
    std::vector<std::pair<int, double>> Rows;
    size_t At = 0;
    // Ask for ids in ascending order and once each. Lower ids are dropped, equal ones are summed
    // and consumed. With rows (3, 5), (7, 2), (7, 4), take(5) gives 0 and drops item 3, take(7)
    // gives 6, and a second take(7) would give 0.
    double take(int IdLabel) {
        double sum = 0;
        while (At < Rows.size() && Rows[At].first < IdLabel) ++At;
        while (At < Rows.size() && Rows[At].first == IdLabel) sum += Rows[At++].second;
        return sum;
    }
};

// Loads a whole query into memory: column 0 is the item id, column 1 the quantity. The text must
// carry its own ORDER BY on the id, because nothing is sorted here and Cursor relies on it.
Cursor readCursor(TqxSqlConnection& Conn, const std::string& Text, const std::vector<std::pair<const char*, db::Value>>& P) {
    Sql s(Conn, Text);
    for (const auto& [name, value] : P) s.bind(name, value);
    Cursor c;
    for (s.q.open(); !s.q.eof(); s.q.next()) c.Rows.push_back({intOf(s.q.field(0)), floatOr0(s.q.field(1))});
    s.q.close();
    return c;
}

} // namespace

// The first matching case wins, so consignment overrides the rest. Example: revision and kind both
// on CENAPRICE2, counted price 3.5, rate 30 give 105. If the kind uses another field holding 90 at
// rate 0, the result is 90 whatever was counted.
double RevisionRowCena(const TRevisionRowPricing& P, double CountedPrice) {
    if (P.Konsign) return P.KonsignPrice;
    auto converted = [](double Price, double Rate) { return Rate > 0 ? RoundToDigits(4, Price * Rate) : Price; };
    // Requires a counted price above 0; an item without one falls through to the price stored in
    // the kind's field.
    if (!P.RevisionField.empty() && P.RevisionField == P.KindField && CountedPrice > 0)
        return converted(CountedPrice, P.RevisionRate);
    if (P.KindField.empty()) return CountedPrice > 0 ? converted(CountedPrice, P.RevisionRate) : 0.0;
    if (P.KindFieldValue != 0) return converted(P.KindFieldValue, P.KindRate);
    return CountedPrice;
}

void TShopRevision::DeleteLinkedDocs(int IdRev, std::vector<int>* Logged) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    // The list is read completely before the first document is touched, so the deletions do not
    // run under an open query on the same table.
    std::vector<std::tuple<int, int, int>> docs;  // id, status, kind of movement
    {
        // Type1 = 2 and IdParentDoc are the marks the closing writes into the headers it makes;
        // changing them in one place requires the other, or old documents would no longer be
        // found.
        Sql s(conn, "SELECT Id, Status, IdMoves FROM Main WHERE IdParentDoc = :IdRev AND Type1 = 2 ORDER BY Id");
        s.bind("IdRev", db::Value(IdRev));
        for (s.q.open(); !s.q.eof(); s.q.next())
            docs.push_back({intOf(s.q["ID"]), intOf(s.q["STATUS"]), intOf(s.q["IDMOVES"])});
        s.q.close();
    }
    TShopDoc& service = ShopDocOf(shop_);
    for (const auto& [id, status, idMoves] : docs) {
        if (status > 0) {
            // A closed document (3) is un-posted as a posted one.
            Sql(conn, "UPDATE Main SET Status = 1 WHERE Id = :Id").bind("Id", db::Value(id)).exec();
            Moves kind;
            shop_.ReadMoves(idMoves, kind);
            std::string error;
            service.ChangeStatus(id, 0, kind, "Закрытие ревизии", error, false);
            // The refusal leaves as an exception, so the caller never reaches its commit and
            // documents already removed in this loop are not lost on their own.
            if (!error.empty()) throw std::runtime_error(error);
        }
        // The header is copied while its Main row still exists. The rows that refer to the
        // document go next and the Main row last.
        service.CopyHeaderToDelMain(id);
        for (const char* sql : {"DELETE FROM DocByBatch WHERE IdDoc = :Id", "DELETE FROM DocByCell WHERE IdDoc = :Id",
                                "DELETE FROM TempKartByBatch WHERE IdDoc = :Id",
                                "DELETE FROM TempKartByCell WHERE IdDoc = :Id", "DELETE FROM TempKart WHERE IdDoc = :Id",
                                "DELETE FROM Doc WHERE IdDoc = :Id", "DELETE FROM Main WHERE Id = :Id"})
            Sql(conn, sql).bind("Id", db::Value(id)).exec();
        // Ids are only collected here. The caller writes the log after its commit, so an abandoned
        // transaction leaves no entries about deletions that did not last.
        if (Logged) Logged->push_back(id);
    }
}

bool TShopRevision::CloseRevision(int IdRev) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    TcsViewQuery& header = OpenHeader(IdRev);
    if (header.eof()) {
        ShowInfo("Не найдена ревизионная ведомость (Id=" + std::to_string(IdRev));
        return false;
    }
    const std::string draftOnly = "Закрывать можно только ревизию в статусе <Черновик>";
    // An early answer without opening a transaction. It does not settle the matter, since the
    // status can change before the lock; the conditional UPDATE below decides.
    if (intOf(header["STATUS"]) != 0) {
        ShowInfo(draftOnly);
        return false;
    }
    // Everything needed is copied out before the header is closed, because OpenHeader hands out
    // the one query this object keeps, and a later call would reopen it.
    const std::string nDoc = Trim(header["NDOC"].asString());
    const db::Value dateValue = header["DATEDOC"].value();
    const TDateTime date = header["DATEDOC"].isNull() ? TDateTime() : header["DATEDOC"].asDateTime();
    const int idSection = intOf(header["IDSECTION"]);
    const int idMovesIn = intOf(header["IDMOVESIN"]), idMovesOut = intOf(header["IDMOVESOUT"]);
    const int idTypeIn = intOf(header["IDTYPEOPERIN"]), idTypeOut = intOf(header["IDTYPEOPEROUT"]);
    const bool byCell = intOf(header["ISKARTBYCELL"]) == 1;
    const bool partial = intOf(header["ISPARTIAL"]) == 1;
    const int nPrice = intOf(header["NPRICE"]), idShopRev = intOf(header["IDSHOP"]);
    header.close();
    const std::pair<bool, const char*> checks[] = {
        {idMovesIn > 0, "Укажите вид движения <Оприходование излишков>"},
        {idMovesOut > 0, "Укажите вид движения <Списание недостачи>"},
        {idTypeIn > 0, "Укажите объект учета <Оприходование излишков>"},
        {idTypeOut > 0, "Укажите объект учета <Списание недостачи>"},
    };
    // Stops at the first unset kind or object, before anything is locked or deleted.
    for (const auto& [ok, text] : checks)
        if (!ok) {
            ShowWarning(text);
            return false;
        }

    // Declared outside the try block because the action log written after the commit needs the
    // deleted ids and both sides.
    std::vector<int> deleted;
    Side in, out;
    double total = 0;
    try {
        TProgressForm progress;
        progress.Caption = partial ? "Закрытие выборочной ревизионной ведомости" : "Закрытие ревизионной ведомости";
        progress.Msg = "Обработано %D из %D ";
        progress.ShowTime = false;
        progress.StepTimeRefresh = 3;
        progress.SetStepPositionRefresh(50);
        progress.SetLines({"Удаление привязанных документов"});
        progress.Show();
        // Adds a line under the earlier ones, so the window keeps the list of steps. Selective
        // lets a step be marked as such, and the mark appears only when the revision is partial.
        auto progressLine = [&progress, partial](const std::string& Text, bool Selective) {
            std::vector<std::string> lines = progress.Lines();
            lines.push_back(Selective && partial ? Text + ". Выборочно" : Text);
            progress.SetLines(lines);
            progress.UpdateText();
        };
        // Everything of the closing is one unit of work, and the revision is
        // locked as a draft first: a second workstation closing it at the
        // same time waits here and then finds it closed.
        OwnGlobalTransaction tx(conn);
        // Another workstation holding the revision's row is closing it right
        // now: its update conflicts with ours. One that has finished leaves a
        // revision no longer a draft.
        bool lockedDraft = false;
        bool heldElsewhere = false;
        try {
            // Setting Status to itself changes no data but makes this transaction the writer of
            // the row until it ends. No row changed means the revision is no longer a draft.
            lockedDraft = Sql(conn, "UPDATE Revision SET Status = Status WHERE Id = :Id AND Status = 0")
                              .bind("Id", db::Value(IdRev))
                              .exec() != 0;
        } catch (const std::exception& e) {
            // Only a lock conflict is turned into the message about another workstation; other
            // errors go on to the outer handler and are shown with their own text.
            if (!IsLockConflict(e)) throw;
            heldElsewhere = true;
        }
        // The rollback comes before the message, so no transaction stays open while the user reads
        // it.
        if (!lockedDraft) {
            tx.rollback();
            ShowInfo(heldElsewhere ? "Ревизия сейчас закрывается на другом рабочем месте" : draftOnly);
            return false;
        }
        // Placed after the draft lock and before the first un-posting, to keep the order in which
        // locks are taken. A selective revision does not move the section's date and needs no
        // gate.
        if (!partial) HoldGateForSectionDate(idSection, IdRev, true);
        // Must precede the reading of book stock, or the old documents would count in it. With 10
        // on the books and 12 counted, a leftover posted surplus of 2 would raise the book to 12
        // and hide the difference.
        DeleteLinkedDocs(IdRev, &deleted);

        // The revision's own price field and currency.
        const TPriceListSetting& prices = shop_.PriceSetting(idShopRev > 0 ? idShopRev : shop_.CurrentIdShop);
        std::string revisionField;
        double revisionRate = 0;
        if (nPrice >= 1) {
            // Price number 2 gives CENAPRICE2, in the same upper-case form as the sides' fields.
            revisionField = "CENAPRICE" + std::to_string(nPrice);
        } else {
            // Without a price number the revision has a field of its own only if its price group
            // has KindCena 1. Otherwise the name stays empty and never equals a kind's field.
            Shops group;
            if (shop_.ReadShops(idShopRev, group) && group.KindCena == 1) revisionField = "LASTCENA_P";
        }
        // Rate on the revision's date, not today's. It gives 0 when the column has no currency or
        // no currency service is present, and 0 leaves prices unconverted.
        auto rateOf = [&](int IdCurrency) {
            if (IdCurrency <= 0 || !shop_.csCurrency) return 0.0;
            return shop_.csCurrency->GetRate(IdCurrency, date);
        };
        if (nPrice >= 1 && nPrice <= int(prices.PriceNames.size()))
            revisionRate = rateOf(prices.GetPriceColumnCurrency(nPrice));
        // The kinds and their price fields.
        for (auto [side, id] : {std::pair<Side*, int>{&out, idMovesOut}, std::pair<Side*, int>{&in, idMovesIn}}) {
            // The id is compared as well as the result, so the closing goes on only with the very
            // kind the revision names.
            if (!shop_.ReadMoves(id, side->Kind) || side->Kind.Id != id)
                throw std::runtime_error("Не найден вид движения (Id=" + std::to_string(id) + ")");
            // A numbered price shifts the price type: TypeCena1 5 with NPriceCena1 3 gives 7,
            // while NPriceCena1 0 leaves 5.
            const int kind = side->Kind.NPriceCena1 >= 1 ? side->Kind.TypeCena1 + side->Kind.NPriceCena1 - 1
                                                          : side->Kind.TypeCena1;
            side->Field = UpperCaseRus(prices.GetCenaFieldName(int16_t(kind)));
            const std::string column = "CENAPRICE";
            if (side->Field.rfind(column, 0) == 0) {
                // Takes the column number from the name to find its currency: CENAPRICE3 gives 3.
                // A name without digits gives 0, which the range test below rejects, so the rate
                // stays 0.
                const int n = std::atoi(side->Field.substr(column.size()).c_str());
                if (n >= 1 && n <= int(prices.PriceNames.size())) side->Rate = rateOf(prices.GetPriceColumnCurrency(n));
            }
        }
        const int idTypeSection = shop_.GetTypeOperBySpr(idSection);
        TcsViewQuery& sectionType = shop_.GetTypeOper(idTypeSection);
        // The price group of the section's type, used for the documents' headers and for reading
        // LabelCena. It is separate from idShopRev, the group the revision was counted in.
        const int idShopCena = sectionType.isEmpty() ? 0 : intOf(sectionType["IDSHOPCENA"]);
        const std::string nameTypeSection = sectionType.isEmpty() ? "" : Trim(sectionType["NAME"].asString());
        // Both the list and the id are wrapped in commas so that whole ids match: type 1 is not
        // found in "12, 31", since ",12,31," does not contain ",1,".
        const bool breakCalcs = !partial && idTypeSection > 0 &&
                                ("," + StripSubStr(LISTIDOPERWCALCS, " ") + ",").find(
                                    "," + std::to_string(idTypeSection) + ",") != std::string::npos;

        // Book stock: the opening quantity and what posted documents (no
        // orders) brought into and took out of the section up to the date.
        const std::vector<std::pair<const char*, db::Value>> p = {
            {"IDSection", db::Value(idSection)}, {"IdTypeSection", db::Value(idTypeSection)}, {"Dat", dateValue}};
        progressLine("Открытие запроса: Остатки на начало периода", true);
        // The statement has a single parameter, so only the section is passed on.
        Cursor kol0 = readCursor(conn, "SELECT IdLabel, Kol0 FROM Kart WHERE IDSection = :IDSection ORDER BY IdLabel",
                                 {p[0]});
        progressLine("Открытие запроса: Приход ТМЦ в секцию", true);
        // Documents with the section as side 1 bring goods in. The "+ 0" terms keep Firebird from
        // using an index on those columns, leaving the search to the plain conditions. Doc.IdLabel
        // + 0 > 0 also drops the NULL rows a document without lines yields through the outer join.
        Cursor received = readCursor(conn,
                                     "SELECT Doc.IdLabel, Sum(Doc.Kol) AS K  FROM Main"
                                     " LEFT OUTER JOIN Doc ON Main.Id = doc.IdDoc "
                                     "WHERE Main.IDSpr1 = :IDSection AND Main.IdType1 + 0 = :IdTypeSection AND "
                                     "Main.DateDoc <= :Dat AND Main.Status + 0 > 0 AND Main.IsInvoice +0 = 0 and "
                                     "Doc.IdLabel + 0 > 0 GROUP BY Doc.IdLabel ORDER BY Doc.IdLabel",
                                     p);
        progressLine("Открытие запроса: Расход ТМЦ из секции", true);
        // The mirror of the receipt query: here the section is side 2, the giving one. The ORDER
        // BY is needed by the cursor.
        Cursor issued = readCursor(conn,
                                   "SELECT Doc.IdLabel, Sum(Doc.Kol) AS K  FROM Main"
                                   " LEFT OUTER JOIN Doc ON Main.Id = doc.IdDoc "
                                   "WHERE Main.IDSpr2 = :IDSection AND Main.IdType2 + 0 = :IdTypeSection AND "
                                   "Main.DateDoc <= :Dat AND Main.Status + 0 > 0 AND Main.IsInvoice + 0 = 0 and "
                                   "Doc.IdLabel + 0 > 0 GROUP BY Doc.IdLabel ORDER BY Doc.IdLabel",
                                   p);

        // The counted rows by goods item; prepared items as their products.
        std::map<int, Counted> counted;
        progressLine("Открытие запроса: Ревизионная ведомость", false);
        {
            const std::string rows = "SELECT IdLabel, KolReal AS K, SummaReal AS S, CenaReal AS Cena, "
                                     "IdPartSection, IdStellage, IdCell FROM Revision_R WHERE IdRev = :IdRev";
            // Both halves must keep the same column order, as the loop reads by position. Rows
            // marked DOCALCPRODUCT = 1 are replaced by their products, valued at LastCena_P and
            // carrying no cell. UNION ALL keeps equal rows, which have to count twice.
            const std::string sql =
                breakCalcs ? rows + " AND (DOCALCPRODUCT = 0 OR DOCALCPRODUCT IS NULL)\nUNION ALL\n"
                                    "SELECT c.IdLabelProduct, c.KolProduct, c.KolProduct * lc.LastCena_P, "
                                    "lc.LastCena_P, 0, 0, 0 FROM Revision_R rw "
                                    "LEFT OUTER JOIN Revision re ON re.Id = rw.IdRev "
                                    "LEFT OUTER JOIN mf_get_product_for_label(rw.IdLabel, re.DateDoc, rw.KolReal, 1) c "
                                    "ON 1 = 1 "
                                    "LEFT OUTER JOIN LabelCena lc ON lc.IdLabel = c.IdLabelProduct AND "
                                    "lc.IdShop = re.IdShop "
                                    "WHERE rw.IdRev = :IdRev AND rw.DOCALCPRODUCT = 1"
                           : rows;
            Sql s(conn, sql);
            s.bind("IdRev", db::Value(IdRev));
            for (s.q.open(); !s.q.eof(); s.q.next()) {
                const int label = intOf(s.q.field(0));
                // A prepared item for which the product function returns nothing arrives with a
                // NULL id, read as 0; it adds neither quantity nor sum.
                if (label <= 0) continue;
                Counted& c = counted[label];
                const double kol = RoundToDigits(4, floatOr0(s.q.field(1)));
                // Rounded row by row before adding, so the stored total equals the sum of the
                // kopeck-rounded rows, not a rounding of the raw sum.
                const double sum = RoundToDigits(2, floatOr0(s.q.field(2)));
                c.Has = true;
                c.Kol += kol;
                c.Sum += sum;
                c.MaxCena = std::max(c.MaxCena, floatOr0(s.q.field(3)));
                total += sum;
                const CellKey key{intOf(s.q.field(4)), intOf(s.q.field(5)), intOf(s.q.field(6))};
                // A row with no part, rack or cell still counts for the item but not for a cell.
                // alignCells leaves out cards without an address by the same test.
                if (byCell && (key.Part > 0 || key.Stellage > 0 || key.Cell > 0)) c.Cells[key] += kol;
            }
            s.q.close();
        }
        // The cells of the section's goods, for a revision by cell.
        std::map<int, std::vector<CardCell>> cards;
        if (byCell) {
            progressLine("Открытие запроса: Остатки по ячейкам", false);
            Sql s(conn, "SELECT IdLabel, IdPartSection, IdStellage, IdCell, KolTek FROM KartByCell "
                        "WHERE IdSection = :IdSection ORDER BY IdLabel");
            s.bind("IdSection", db::Value(idSection));
            for (s.q.open(); !s.q.eof(); s.q.next())
                cards[intOf(s.q.field(0))].push_back(
                    {{intOf(s.q.field(1)), intOf(s.q.field(2)), intOf(s.q.field(3))}, floatOr0(s.q.field(4))});
            s.q.close();
            if (StepProbe) StepProbe("cells read");
        }
        // The goods walked: the catalogue, or the revision's own items.
        std::vector<std::pair<int, std::string>> goods;
        progressLine("Подготовка данных", false);
        {
            // A full revision walks the whole catalogue, so an item nobody counted meets a count
            // of 0 and its book stock is written off. A selective one touches only items it lists.
            // Both must be sorted by id, because the cursors and the counted map are walked in
            // step.
            Sql s(conn, partial ? "SELECT IdLabel, MAX(EdLabel) FROM Revision_R WHERE IdRev = :IdRev "
                                  "GROUP BY IdLabel ORDER BY IdLabel"
                                : "SELECT Id AS IdLabel, Ed AS EdLabel FROM Label ORDER BY Id");
            if (partial) s.bind("IdRev", db::Value(IdRev));
            for (s.q.open(); !s.q.eof(); s.q.next()) goods.push_back({intOf(s.q.field(0)), Trim(s.q.field(1).asString())});
            s.q.close();
        }

        // The documents' headers, made with their first row.
        Sql mainFields(conn, "SELECT * FROM Main WHERE Id = 0");
        mainFields.q.open();
        auto nameOf = [this](TcsViewQuery& q) { return q.isEmpty() ? std::string() : Trim(q["NAME"].asString()); };
        const std::string nameSection = nameOf(shop_.GetCommonSpr(idSection));
        const std::string nameTypeIn = nameOf(shop_.GetTypeOper(idTypeIn));
        const std::string nameTypeOut = nameOf(shop_.GetTypeOper(idTypeOut));
        // Builds a row for the columns Main really has: numeric ones start at 0, the rest at NULL,
        // and then the known ones are set. Status thus starts at 0, a draft, until posting.
        auto makeHeader = [&](Side& s, bool surplus) {
            std::vector<std::string> names;
            std::map<std::string, db::Value> v;
            for (int i = 0; i < mainFields.q.fieldCount(); ++i) {
                const db::Field& f = mainFields.q.field(i);
                names.push_back(f.name());
                v[f.name()] = db::isNumericType(f.type()) ? db::Value(0) : db::Value::null();
            }
            // A column the table lacks is skipped silently, and text is cut to the column's size
            // in characters, so a long name cannot make the insert fail.
            auto set = [&](const char* Name, const db::Value& Value) {
                const db::Field* f = mainFields.q.findField(Name);
                if (!f) return;
                v[f->name()] = Value.isText() && f->size() > 0 ? db::Value(cutChars(Value.asString(), f->size())) : Value;
            };
            // Setting the id also marks the side as having its document. For a surplus the section
            // is side 1 and receives; for a shortage it is side 2 and gives, matching how the
            // stock queries read the two sides.
            s.IdDoc = shop_.idGenerator().NextId("MAIN");
            const bool np = s.Kind.UseNP && s.Kind.DefaultNP;
            set("ID", db::Value(s.IdDoc));
            set("IDSHOP", db::Value(idShopCena));
            set("IDMOVES", db::Value(s.Kind.Id));
            set("TYPEMOVE", db::Value(s.Kind.TypeMove));
            set("IDTYPE1", db::Value(surplus ? idTypeSection : idTypeOut));
            set("NAMETYPE1", db::Value(surplus ? nameTypeSection : nameTypeOut));
            set("IDSPR1", db::Value(surplus ? idSection : 0));
            set("NAMESPR1", db::Value(surplus ? nameSection : std::string()));
            set("IDTYPE2", db::Value(surplus ? idTypeIn : idTypeSection));
            set("NAMETYPE2", db::Value(surplus ? nameTypeIn : nameTypeSection));
            set("IDSPR2", db::Value(surplus ? 0 : idSection));
            set("NAMESPR2", db::Value(surplus ? std::string() : nameSection));
            set("DATEDOC", dateValue);
            set("TYPE1", db::Value(2));
            set("PRIM", db::Value((surplus ? "Оприходование излишков по ревизионной ведомости "
                                           : "Списание недостачи по ревизионной ведомости ") +
                                  nDoc));
            set("IDPARENTDOC", db::Value(IdRev));
            set("ISNP", db::Value(np ? 1 : 0));
            // The number depends on the kind and both sides, so all of these are set before
            // CalcNumber. A kind without MakeN leaves NDOC at its default.
            if (s.Kind.MakeN) {
                TShopNumDoc num(shop_);
                num.SetGeneratorFormula(s.Kind.NDocGeneratorFormula);
                num.SetNumberFormula(s.Kind.NDocFormula);
                num.IdMoves = s.Kind.Id;
                num.IdType = idTypeSection;
                num.IdType1 = surplus ? idTypeSection : idTypeOut;
                num.IdType2 = surplus ? idTypeIn : idTypeSection;
                num.IdSpr1 = surplus ? idSection : 0;
                num.IdSpr2 = surplus ? 0 : idSection;
                num.CalcNumber();
                set("NDOC", db::Value(num.NumDoc));
            }
            Sql insert(conn, InsertSQLText(names, "Main"));
            for (const std::string& n : names) insert.bind(n.c_str(), v[n]);
            insert.exec();
        };
        // One prepared statement serves both documents; each call binds all its parameters anew,
        // so nothing carries over from the previous row.
        Sql insertRow(conn, "INSERT INTO doc (Id, IdDoc, IdLabel, Kol, InputKol, Ed, Cena, Cena_R, Summa, CenaV, "
                            "SummaV, CenaSeb, SummaSeb, IsNP) VALUES (GEN_ID(Doc, 1), :IdDoc, :IdLabel, :Kol, :InputKol, :Ed, "
                            ":Cena, :Cena_R, :Summa, :CenaV, :SummaV, :CenaSeb, :SummaSeb, :IsNP)");
        insertRow.prepared();
        // The group's prices in a kind's field, read once for all items.
        std::map<std::string, std::map<int, double>> fieldPrices;
        // Loads the price column on first use and keeps it by field name, so two sides with the
        // same field share one read. An item without a price gives 0, and the counted price is
        // then used.
        auto kindFieldValue = [&](const Side& s, int IdLabel) {
            if (s.Field.empty()) return 0.0;
            auto found = fieldPrices.find(s.Field);
            if (found == fieldPrices.end()) {
                // The entry is created before the query, so a field that LabelCena does not have
                // is also remembered, as an empty list, and not queried again for each item.
                std::map<int, double>& prices = fieldPrices[s.Field];
                Sql all(conn, "SELECT * FROM LabelCena WHERE IdShop = :IdShop");
                all.bind("IdShop", db::Value(idShopCena));
                all.q.open();
                const db::Field* label = all.q.findField("IDLABEL");
                const db::Field* price = all.q.findField(s.Field);
                if (label && price)
                    for (; !all.q.eof(); all.q.next()) prices[intOf(*label)] = floatOr0(*price);
                all.q.close();
                found = fieldPrices.find(s.Field);
            }
            const auto it = found->second.find(IdLabel);
            return it == found->second.end() ? 0.0 : it->second;
        };
        auto addRow = [&](Side& s, bool surplus, int IdLabel, const std::string& Ed, double Difference, double CountedCena) {
            // The header is made only now, so a side without differences leaves no empty document
            // behind.
            if (s.IdDoc == 0) makeHeader(s, surplus);
            TRevisionRowPricing pricing;
            pricing.RevisionField = revisionField;
            pricing.RevisionRate = revisionRate;
            pricing.KindField = s.Field;
            pricing.KindRate = s.Rate;
            // Only a write-off can take consignment prices. The item goes in as "id=quantity", and
            // the price is read back from after the equals sign of the same entry.
            if (!surplus && s.Kind.UseKonsignCena) {
                std::vector<std::string> list = {std::to_string(IdLabel) + "=" + db::formatNumber("0.###", Difference)};
                ShopDocOf(shop_).RecalcConsignPrices(list, idShopCena, idTypeSection, idSection, date);
                const size_t eq = list.front().find('=');
                pricing.Konsign = true;
                pricing.KonsignPrice = StrToFloatSafe(list.front().substr(eq + 1));
            } else {
                pricing.KindFieldValue = kindFieldValue(s, IdLabel);
            }
            // The price is rounded first and the sum is built from the rounded price, so row and
            // sum agree: 12.3457 times 0.125 is stored as 1.5432.
            const double cena = RoundToDigits(4, RevisionRowCena(pricing, CountedCena));
            const double summa = RoundToDigits(4, cena * Difference);
            const bool np = s.Kind.UseNP && s.Kind.DefaultNP;
            insertRow.bind("IdDoc", db::Value(s.IdDoc))
                .bind("IdLabel", db::Value(IdLabel))
                .bind("Kol", db::Value(Difference))
                .bind("InputKol", db::Value(Difference))
                .bind("Ed", db::Value(Ed))
                .bind("Cena", db::Value(cena))
                .bind("Cena_R", db::Value(s.Kind.UseCena2 ? cena : 0.0))
                .bind("Summa", db::Value(summa))
                .bind("CenaV", db::Value(0))
                .bind("SummaV", db::Value(0))
                .bind("CenaSeb", db::Value(cena))
                .bind("SummaSeb", db::Value(summa))
                .bind("IsNP", db::Value(np ? 1 : 0));
            try {
                insertRow.exec();
            } catch (const std::exception& e) {
                // Names the document the row was meant for; the outer handler shows the text and
                // the closing is given up.
                throw std::runtime_error(std::string(surplus ? "Ошибка при попытке добавить запись в документ оприходования излишков: "
                                                             : "Ошибка при попытке добавить запись в документ списания недостачи: ") +
                                         e.what());
            }
            ++s.Rows;
        };
        // A cell moves by the difference between its count and what it held
        // when the stock was read, as the item's card moves by the closing's
        // documents: a sale from the cell posted meanwhile stays in both.
        Sql cellUpdate(conn, "UPDATE KartByCell SET Kol0 = Kol0 + :Change, Koltek = Koltek + :Change "
                             "WHERE IdLabel = :IdLabel AND IdSection = :IdSection AND IdPartSection = :IdPartSection "
                             "AND IdStellage = :IdStellage AND IdCell = :IdCell");
        cellUpdate.prepared();
        // A cell that had no card gets the count both as opening and as current quantity; the
        // update above likewise moves both columns by the same amount.
        Sql cellInsert(conn, "INSERT INTO KartByCell (Id, IdLabel, IdSection, IdPartSection, IdStellage, IdCell, Kol0, "
                             "Koltek) VALUES (GEN_ID(KartByCell, 1), :IdLabel, :IdSection, :IdPartSection, :IdStellage, "
                             ":IdCell, :Koltek, :Koltek)");
        cellInsert.prepared();
        // What is the name of the one parameter in which the two statements differ: Change carries
        // a difference, Koltek a full quantity.
        auto cellStatement = [&](Sql& s, int IdLabel, const CellKey& k, const char* What, double Kol) {
            s.bind("IdLabel", db::Value(IdLabel))
                .bind("IdSection", db::Value(idSection))
                .bind("IdPartSection", db::Value(k.Part))
                .bind("IdStellage", db::Value(k.Stellage))
                .bind("IdCell", db::Value(k.Cell))
                .bind(What, db::Value(Kol))
                .exec();
        };
        // The cells of an item follow its count: a cell not counted for it
        // goes to 0, a counted one takes the count, a new one is made.
        auto alignCells = [&](int IdLabel, std::map<CellKey, double> Listed) {
            // Listed is a copy, because matched cells are struck from it; what is left at the end
            // are counted cells without a card.
            const auto it = cards.find(IdLabel);
            if (it != cards.end())
                for (const CardCell& card : it->second) {
                    const CellKey& k = card.Key;
                    if (k.Part < 1 && k.Stellage < 1 && k.Cell < 1) continue;
                    const auto listed = Listed.find(k);
                    if (listed == Listed.end()) {
                        if (card.KolTek != 0) cellStatement(cellUpdate, IdLabel, k, "Change", -card.KolTek);
                        continue;
                    }
                    // Compared in thousandths. If 8 was read and 5 counted, the change is -3;
                    // should a sale of 1 have brought the cell to 7 meanwhile, it ends at 4, not
                    // at 5.
                    if (std::llround(listed->second * 1000) != std::llround(card.KolTek * 1000))
                        cellStatement(cellUpdate, IdLabel, k, "Change", listed->second - card.KolTek);
                    // Struck out even when the quantities agree, or the loop below would insert a
                    // second card for the same cell.
                    Listed.erase(listed);
                }
            for (const auto& [k, kol] : Listed)
                if (kol != 0) cellStatement(cellInsert, IdLabel, k, "Koltek", kol);
        };

        progressLine("Закрытие ревизии", false);
        progress.SetMaxValue(int(goods.size()));
        progress.SetStepPositionRefresh(RevisionCloseRefreshStep(int(goods.size())));
        std::map<int, Counted>::iterator next = counted.begin();
        int lastLabel = 0;
        for (const auto& [label, ed] : goods) {
            progress.SetPosition(progress.Position() + 1);
            // A repeated id has to be passed over: the cursors have already given up its stock, so
            // its book quantity would come out as 0 and the count would be posted as surplus.
            // Starting from 0 also skips an item with id 0.
            if (label == lastLabel) continue;
            lastLabel = label;
            // Stands for an item without a counted row: quantity 0, no price, no cells.
            Counted none;
            while (next != counted.end() && next->first < label) ++next;
            const Counted& c = next != counted.end() && next->first == label ? next->second : none;
            // Opening stock plus receipts less issues: 10 + 5 - 3 = 12. Each cursor is asked
            // exactly once per item, counted or not, so that all three stay in step.
            const double book = kol0.take(label) + received.take(label) - issued.take(label);
            // The average over the item's rows: 2 pieces for 20 and 3 for 33 give 53 / 5 = 10.6.
            // Without a positive quantity and sum the highest counted price is used.
            const double countedCena = c.Kol > 0 && c.Sum > 0 ? RoundToDigits(4, c.Sum / c.Kol) : c.MaxCena;
            // Comparing whole numbers keeps floating-point residue from making documents: 0.1 +
            // 0.2 and 0.3 both become 3000.
            const int64_t k = scaled4(c.Kol), b = scaled4(book);
            // The difference passed on is always positive; the side gives it its direction.
            // Counted 8 against 10 writes off 2, and counted 0 against a negative book of -2 makes
            // a surplus of 2.
            if (k < b) addRow(out, false, label, ed, RoundToDigits(4, book) - RoundToDigits(4, c.Kol), countedCena);
            else if (k > b) addRow(in, true, label, ed, RoundToDigits(4, c.Kol) - RoundToDigits(4, book), countedCena);
            // Cells of a counted item, and of an item a full revision writes
            // off, hold what was counted in them.
            if (byCell && (c.Has || (!partial && k < b))) alignCells(label, c.Cells);
        }

        // The documents are priced, split by batch, posted and closed.
        TShopDoc& service = ShopDocOf(shop_);
        TShopKartByBatch& batches = shop_.Service<TShopKartByBatch>();
        // Each document goes through recalculation, batches, posting and closing in this order,
        // and the surplus is finished before the write-off starts.
        for (auto [side, surplus] : {std::pair<Side*, bool>{&in, true}, std::pair<Side*, bool>{&out, false}}) {
            if (side->IdDoc == 0) continue;
            std::string error;
            if (!service.RecalcNalog(side->IdDoc, true, error, false, false)) throw std::runtime_error(error);
            if (batches.UseKartByBatch) {
                const bool split = surplus ? batches.MakeDocInByLastBatch(side->IdDoc, error)
                                           : batches.AssignBatchesForDocOut(side->IdDoc, false, error);
                if (!split) throw std::runtime_error(error);
            }
            // Cleared because the next call reports failure only through this text, and something
            // left from the steps before would be taken for a refusal.
            error.clear();
            service.MakeStatusClean(side->IdDoc, 306, side->Kind, "Закрытие ревизии ", error);
            if (!error.empty()) throw std::runtime_error(error);
            // Moves the document from posted to closed. The condition on status 1 and the demand
            // for exactly one row also confirm that posting really took effect.
            if (Sql(conn, "UPDATE main SET Status = 3 WHERE Id = :Id AND Status = 1")
                    .bind("Id", db::Value(side->IdDoc))
                    .exec() != 1)
                throw std::runtime_error(surplus ? "Ошибка при попытке обновить статус документа оприходования излишков"
                                                 : "Ошибка при попытке обновить статус документа списания недостачи");
        }
        if (shop_.UseDateSebInLabel)
            for (const Side* side : {&out, &in})
                if (side->IdDoc > 0 && !service.MarkLabelDateSeb(side->IdDoc))
                    throw std::runtime_error("Ошибка при обновлении даты редактирования товара");
        // Still conditional on the draft status, and it comes before the section's date is set,
        // because that date is taken from closed full revisions and this one has to be among them.
        if (Sql(conn, "UPDATE Revision SET Status = 1 WHERE Id = :Id AND Status = 0").bind("Id", db::Value(IdRev)).exec() != 1)
            throw std::runtime_error("Ошибка при попытке обновить статус документа");
        if (!partial) SetSectionDateActual(idSection);
        try {
            // The total was gathered while the rows were read. When prepared items were broken
            // down, it holds the value of their products instead of the sums on their own rows.
            Sql(conn, "UPDATE Revision SET SummaReal = :SummaReal WHERE Id = :Id")
                .bind("SummaReal", db::Value(RoundToDigits(2, total)))
                .bind("Id", db::Value(IdRev))
                .exec();
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("Ошибка при попытке обновить сумму по документу\r") + e.what());
        }
        tx.commit();
    } catch (const std::exception& e) {
        // Failures from any step above arrive here with the commit not reached; the user sees the
        // reason and the caller gets false.
        ShowError(e.what());
        return false;
    }
    // Written only after the commit, so the log never tells of a closing that was undone. Without
    // a current user nothing is logged.
    if (shop_.User) {
        shop_.User->WriteDocAction(0, IdRev, 5, "Revision", "Закрытие ревизионной ведомости", 0);
        for (int id : deleted) shop_.User->WriteDocAction(306, id, 3, "MAIN", "Открытие ревизии", 0);
        for (const Side* side : {&in, &out})
            if (side->IdDoc > 0)
                shop_.User->WriteDocAction(0, side->IdDoc, 2, "Main",
                                           "Добавление документа при закрытии ревизионной ведомости", 0);
    }
    return true;
}

int RevisionCloseRefreshStep(int GoodsCount) {
    // Tried from the largest down with integer division, so "more than 50" means at least 51 full
    // steps: 25500 items give 51 for step 500 and return 500, while 25499 give 50 and fall to 100.
    for (const int step : {10000, 5000, 1000, 500})
        if (GoodsCount / step > 50) return step;
    return 100;
}

bool TShopRevision::ReopenRevision(int IdRev) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    TcsViewQuery& header = OpenHeader(IdRev);
    const std::string closedOnly = "Открывать можно только ревизию в статусе 'Закрыта'";
    // A missing revision and a draft get the same answer; the status is tested again under the
    // lock below.
    if (header.eof() || intOf(header["STATUS"]) == 0) {
        ShowInfo(closedOnly);
        return false;
    }
    const int idSection = intOf(header["IDSECTION"]);
    header.close();
    std::vector<int> deleted;
    try {
        const auto wait = ShowWaitMessage("Удаление привязанных документов");
        OwnGlobalTransaction tx(conn);
        // The counterpart of the closing's lock, conditional on status 1. Of two workstations
        // reopening the same revision, the later one finds no closed row or runs into a lock
        // conflict, which the handler below shows.
        if (Sql(conn, "UPDATE Revision SET Status = Status WHERE Id = :Id AND Status = 1")
                .bind("Id", db::Value(IdRev))
                .exec() == 0) {
            tx.rollback();
            ShowInfo(closedOnly);
            return false;
        }
        HoldGateForSectionDate(idSection, IdRev, false);
        // Runs under the lock and in this transaction, so the documents disappear together with
        // the change of status or not at all.
        DeleteLinkedDocs(IdRev, &deleted);
        wait->ShowMessage("Обновление статуса");
        Sql(conn, "UPDATE Revision SET Status = 0  WHERE Id = :Id").bind("Id", db::Value(IdRev)).exec();
        // After the status change, so that this revision no longer counts as closed and the date
        // falls back to the latest one that still is.
        SetSectionDateActual(idSection);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    // As with closing, the log follows the commit and lists the reopened revision first, then each
    // deleted document.
    if (shop_.User) {
        shop_.User->WriteDocAction(0, IdRev, 6, "Revision", "Открытие ревизионной ведомости", 0);
        for (int id : deleted) shop_.User->WriteDocAction(306, id, 3, "MAIN", "Открытие ревизии", 0);
    }
    return true;
}
