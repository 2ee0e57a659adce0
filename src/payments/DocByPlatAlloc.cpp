// Allocation through the window TfrmDocByPlat: a payment of a counterparty
// of the third kind spread over the documents that carry it, and the
// advances of a counterparty taken for one document (TShopPlatByDoc).

#include "payments/PlatByDoc.h"

#include "payments/AllocWorkTable.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "payments/DocByPlat.h"
#include "payments/PlatByDocSettings.h"
#include "payments/PlatByDocSql.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/value/DateTime.h"
#include "references/csCurrency.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WaitMessage.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>

namespace {

using namespace payments_alloc;
using qx::db::Value;

// Strips double quotes from a configured field name, because the bare name is what gets looked up
// in MAIN, compared with the upper-case list of own columns and used to build column names. The
// string is taken by value, so the caller's setting keeps its quotes.
std::string plainName(std::string Name) {
    std::erase(Name, '"');
    return Name;
}

// The counterparty's balance under the window.
std::string saldoText(TShop& Shop, const Opers& Oper, int IdSpr) {
    // The operation's own currency picks the balance here, not the currency of the payment. With a
    // currency set, the balance in currency is shown with two to five decimals (1.5 gives 1.50,
    // 1.23456 stays whole); otherwise the main balance is shown with two.
    return Oper.IdCurrency > 0 ? FormatNumberByFormat("0.00###", Shop.GetCurrentSaldoV(IdSpr).toDouble())
                               : FormatNumberByFormat("0.00", Shop.GetCurrentSaldo(IdSpr).toDouble());
}


} // namespace

// ------------------------------------------------------------------ kind 3

bool TShopPlatByDoc::AllocatePaymentKind3(int IdPlat, bool Silent) {
    // Cleared first so that a text found here after the call belongs to this call. A false result
    // alone does not mean an error: a non-positive id, a payment that is not found, an empty list
    // and a cancelled window return false too.
    LastError.clear();
    if (IdPlat <= 0) return false;
    // The wait message is one shared object, not owned by this call. It has to be hidden before
    // every message box, before the window is shown and on the way out through an exception, or it
    // would stay on the screen.
    TWaitMessage& wait = GlobalWaitMessage();
    try {
        TqxSqlConnection& conn = shop_.Connection();
        const TSelectedRows h = payments_sql::Rows(conn, "SELECT * FROM Main WHERE Id = :Id", {{"Id", Value(IdPlat)}});
        if (h.Empty()) return false;
        const int idType = qx::db::intOf(h.First("IdType1")), idSpr = qx::db::intOf(h.First("IdSpr1"));
        Opers oper;
        shop_.ReadOpers(idType, oper);
        TcsCurrency& currencies = DocCurrencies(shop_);
        const int idCurrency = qx::db::intOf(h.First("IdCurrency"));
        // Decides the unit of the whole run. With a currency other than the main one, sums come
        // from the V columns and are rounded to that currency's digits; with no currency (0) or
        // the main one, the plain columns and 2 digits are used. Rows, totals, the check of the
        // rest and the written links must all follow this one flag.
        const bool inCurrency = idCurrency >= 1 && idCurrency != currencies.IdMainCurrency;
        const int digits = inCurrency ? currencies.GetExactSum(idCurrency) : 2;
        const double cursV = vnum(h.First("CursV"));
        // A negative payment counts as zero, so it gives the window nothing to spread; the
        // document's sums below are not clipped this way.
        const double summa = std::max(0.0, vnum(h.First("Summa")));
        const double summaV = std::max(0.0, vnum(h.First("SummaV")));
        const TDateTime datePlat = vdate(h.First("DateDoc"));
        const int platStatus = qx::db::intOf(h.First("Status"));
        // Every difference goes through this before it is compared with zero. Without it a binary
        // remainder such as 0.0000001 would pass as an open balance and list a document that is
        // fully paid.
        auto rnd = [digits](double V) { return RoundToDigits(digits, V); };

        auto form = qx::ui::makeForm<TfrmDocByPlat>(nullptr);
        wait.ShowMessage("Чтение списка неоплаченных документов");
        TAllocTable table(shop_, "DocByPlat");
        // Locals are destroyed in reverse order: this guard first, then the table, then the form.
        // The form's data source points at the table's rows, so the guard must stay declared after
        // both of them.
        TDetachRows detach{*form};
        // The text fields the display list names, as the listed document has them.
        // A name the table has already (NDoc, Prim ...) shows that column.
        static const std::set<std::string> own = {"ID", "IDDOC", "DATEDOC", "SROKOPL", "NDOC", "N_SF", "PRIM",
                                                  "SUMMA", "SUMMAOPL", "SUMMABACK", "NAMETYPE", "NAMESPR",
                                                  "MOVESNAME", "RECORDCOLOR", "RECORDFONT", "SUMMAPLAT", "WASSUMMA",
                                                  "ISREADONLY", "PLATBYDOC_ID", "SALDODOC", "SALDODOCV", "SALDODOC2"};
        // Two results come out of the loop below. The string fields goes to the window as
        // FieldList and names every accepted column; display holds just the names that the working
        // table lacks and that must be created, selected and filled here.
        std::vector<std::pair<std::string, int>> display;
        std::string fields;
        for (const TPlatByDocSettings::Field& f : settings().PlatByDocFields3) {
            const std::string name = plainName(f.Name);
            int length = 0;
            // A configured name that MAIN does not have, or that has no positive length, is
            // dropped without a message; otherwise it would break both the CREATE and the SELECT
            // text built from it.
            if (!shop_.GetFieldLength("MAIN", name, length) || length <= 0) continue;
            // For example, NDoc with the caption "No" adds "NDoc=No" to the column list, but since
            // NDOC is among the table's own names it gets no second column. The comparison is made
            // in upper case, so the set must hold upper-case names.
            fields += (fields.empty() ? "" : ",") + name + "=" + f.Caption;
            if (!own.contains(UpperCaseRus(name))) display.emplace_back(name, length);
        }
        // A name Car of length 20 yields ", Car Char(20)" for the local table and ", m1.Car AS
        // m1_Car" for the query. Both pieces begin with a comma because they are appended after an
        // existing column. The local column has the bare name while the query's has the m1_
        // prefix, and the insert below joins the two.
        std::string displayColumns, displaySelect;
        for (const auto& [name, length] : display) {
            displayColumns += ", " + name + " Char(" + std::to_string(length) + ")";
            displaySelect += ", m1." + name + " AS m1_" + name;
        }
        // The listed document in the m1_ columns and in the window's own
        // (IdDoc, Summa, SummaOpl ...); the first document it pays itself in
        // the m2_ columns.
        if (!table.Create(
                "Id Integer PRIMARY KEY, IdDoc Integer, DateDoc Date, SrokOpl Date, NDoc Char(10), N_SF Char(10), "
                "Prim Char(100), Summa Numeric(19, 4), SummaOpl Numeric(19, 4), SummaBack Numeric(19, 4), "
                "NameType Char(50), NameSpr Char(50), MovesName Char(50), "
                "m2_Id Integer, m2_IdSpr1 Integer, m2_IdSpr2 Integer, m2_DateDoc Date, m2_SrokOpl Date, "
                "m2_NDoc Char(10), RecordColor Char(20), RecordFont Char(20), m2_prim Char(100), m2_N_SF Char(10), "
                "SummaPlat Numeric(19, 4), m2_Summa Numeric(19, 4), m2_SummaV Numeric(19, 4), "
                "m2_Summa0 Numeric(19, 4), m2_Summa10 Numeric(19, 4), m2_Summa18 Numeric(19, 4), "
                "m2_Summa20 Numeric(19, 4), m2_SummaNDS10 Numeric(19, 4), m2_SummaNDS18 Numeric(19, 4), "
                "m2_SummaNDS20 Numeric(19, 4)" + displayColumns +
                    ", m2_SummaNP Numeric(19, 2), m2_SummaNDS Numeric(19, 2), WasSumma Numeric(19, 4), "
                    "m2_NameType1 Char(50), m2_NameType2 Char(50), m2_NameSpr1 Char(50), m2_NameSpr2 Char(50), "
                    "m2_MovesName Char(50), IsReadOnly Integer, PlatByDoc_ID Integer, "
                    "m1_Id Integer, m1_IdSpr1 Integer, m1_IdSpr2 Integer, m1_DateDoc Date, m1_SrokOpl Date, "
                    "m1_NDoc Char(10), m1_prim Char(100), m1_N_SF Char(10), m1_Summa Numeric(19, 4), "
                    "m1_SummaV Numeric(19, 4), m1_NameType1 Char(50), m1_NameType2 Char(50), m1_NameSpr1 Char(50), "
                    "m1_NameSpr2 Char(50), m1_MovesName Char(50), SaldoDoc Numeric(19, 4), "
                    "SaldoDocV Numeric(19, 4), SaldoDoc2 Numeric(19, 4)",
                {"m1_DateDoc", "m1_SrokOpl", "m1_NDoc", "m1_Prim", "m1_N_SF", "m2_DateDoc", "m2_SrokOpl", "m2_NDoc",
                 "m2_Prim", "DateDoc"})) {
            wait.HideMessage();
            ShowError("Ошибка при создании файла '" + table.Folder() + table.Name + "'");
            return false;
        }
        wait.ShowMessage("Открытие запроса по неоплаченным документам");
        // Read before the rows: a change of the payment's links from here on
        // refuses the confirmation.
        const std::string linksAtOpen = LinksPrintOf(conn, "IdPlat", IdPlat);
        // What this payment allocated to a listed document before comes back
        // as its part, so that confirming replaces it.
        const TSelectedRows docs = payments_sql::Rows(
            conn,
            "SELECT m1.Id AS m1_Id, m1.IdSpr1 AS m1_IdSpr1, m1.IdSpr2 AS m1_IdSpr2, m1.DateDoc AS m1_DateDoc,\n"
            "  m1.SrokOpl AS m1_SrokOpl, m1.NDoc AS m1_NDoc, m1.Prim AS m1_Prim, m1.N_SF AS m1_N_SF,\n"
            "  m1.Summa AS m1_Summa, m1.Summa2 AS m1_Summa2, m1.SummaOpl AS m1_SummaOpl, m1.SummaBack AS m1_SummaBack,\n"
            "  m1.SummaV AS m1_SummaV, m1.SummaOplV AS m1_SummaOplV, m1.SummaBackV AS m1_SummaBackV,\n"
            "  m1.NameType1 AS m1_NameType1, m1.NameType2 AS m1_NameType2, m1.NameSpr1 AS m1_NameSpr1,\n"
            "  m1.NameSpr2 AS m1_NameSpr2, m1.IdMoves AS m1_IdMoves, mv1.Name AS m1_MovesName,\n"
            "  m1.RecordColor, m1.RecordFont, m1.Status AS m1_Status,\n"
            "  m2.Id AS m2_Id, m2.IdSpr1 AS m2_IdSpr1, m2.IdSpr2 AS m2_IdSpr2, m2.DateDoc AS m2_DateDoc,\n"
            "  m2.SrokOpl AS m2_SrokOpl, m2.NDoc AS m2_NDoc, m2.Prim AS m2_Prim, m2.N_SF AS m2_N_SF,\n"
            "  m2.Summa AS m2_Summa, m2.SummaV AS m2_SummaV, m2.Summa0 AS m2_Summa0, m2.Summa10 AS m2_Summa10,\n"
            "  m2.Summa18 AS m2_Summa18, m2.Summa20 AS m2_Summa20, m2.SummaNDS10 AS m2_SummaNDS10,\n"
            "  m2.SummaNDS18 AS m2_SummaNDS18, m2.SummaNDS20 AS m2_SummaNDS20, m2.SummaNP AS m2_SummaNP,\n"
            "  m2.SummaNDS AS m2_SummaNDS, m2.NameType1 AS m2_NameType1, m2.NameType2 AS m2_NameType2,\n"
            "  m2.NameSpr1 AS m2_NameSpr1, m2.NameSpr2 AS m2_NameSpr2, Moves.Name AS m2_MovesName,\n"
            "  (SELECT SUM(l.Summa) FROM PlatByDoc l WHERE l.IdPlat = :IdPlat1 AND l.IdDoc = m1.Id\n"
            "    AND l.TypeKontragent = 3) AS LinkSumma,\n"
            "  (SELECT SUM(l.SummaV) FROM PlatByDoc l WHERE l.IdPlat = :IdPlat2 AND l.IdDoc = m1.Id\n"
            "    AND l.TypeKontragent = 3) AS LinkSummaV" +
                displaySelect +
                "\nFROM Main m1\n"
                "  LEFT OUTER JOIN Moves mv1 ON m1.IdMoves = mv1.Id\n"
                "  LEFT OUTER JOIN PlatByDoc ON PlatByDoc.IdPlat = m1.Id AND PlatByDoc.TypeKontragent = 1\n"
                "  LEFT OUTER JOIN Main m2 ON PlatByDoc.IdDoc = m2.Id\n"
                "  LEFT OUTER JOIN Moves ON m2.IdMoves = Moves.Id\n"
                "WHERE m1.IdSpr2 = :IdSpr AND m1.IdType2 = :IdType\n"
                "  AND (m1.Status+0 > 0) AND (COALESCE(m1.typs, 0) = 0) AND (COALESCE(m1.IsInvoice, 0)+0 = 0)\n"
                "  AND m1.Id <> :IdPlat3\n"
                "  AND (COALESCE(m1.Summa, 0) > COALESCE(m1.SummaOpl, 0) OR COALESCE(m1.SummaV, 0) > "
                "COALESCE(m1.SummaOplV, 0)\n"
                "    OR EXISTS (SELECT 1 FROM PlatByDoc l WHERE l.IdPlat = :IdPlat4 AND l.IdDoc = m1.Id\n"
                "      AND l.TypeKontragent = 3))\n"
                "ORDER BY m1.DateDoc, m1.Id, PlatByDoc.Id",
            {{"IdPlat1", Value(IdPlat)},
             {"IdPlat2", Value(IdPlat)},
             {"IdPlat3", Value(IdPlat)},
             {"IdPlat4", Value(IdPlat)},
             {"IdSpr", Value(idSpr)},
             {"IdType", Value(idType)}});
        // The join to PlatByDoc returns a listed document once for each document it pays itself,
        // so the same m1_Id can come back several times. The query sorts by PlatByDoc.Id within a
        // document, which is why keeping the first row keeps the earliest link.
        std::set<int> listed;
        double allocated = 0;
        int n = 0;
        for (size_t i = 0; i < docs.Rows.size(); ++i) {
            auto f = [&](const char* Name) -> const Value& { return docs.Field(i, Name); };
            const int id = qx::db::intOf(f("m1_Id"));
            // What this payment already gave the document, summed over its links of kind 3 and
            // taken in the unit of the run. It is taken out of the paid sum below and offered
            // again as the row's starting part.
            const double link = rnd(inCurrency ? vnum(f("LinkSummaV")) : vnum(f("LinkSumma")));
            // The document's open sum as if this payment had given it nothing. With a sum of 100,
            // 60 paid of which 20 by this payment, and 10 returned, it is 100 - (60 - 20) - 10 =
            // 50.
            const double open = inCurrency ? rnd(vnum(f("m1_SummaV")) - (vnum(f("m1_SummaOplV")) - link) -
                                                 vnum(f("m1_SummaBackV")))
                                           : rnd(vnum(f("m1_Summa")) - (vnum(f("m1_SummaOpl")) - link) -
                                                 vnum(f("m1_SummaBack")));
            // The SQL condition does not look at returned sums, so this is the deciding test. A
            // document with nothing open stays in the list while it has a link from this payment,
            // since the user must be able to reduce or remove that part.
            if (!(open > 0 || link > 0)) continue;
            // One row per listed document, with the first document it pays.
            if (!listed.insert(id).second) continue;
            // The increment inside the progress text also numbers the row: n becomes the primary
            // key Id just below and is tested for an empty list after the loop. If the message is
            // removed, the increment has to stay.
            wait.ShowMessage("Чтение списка неоплаченных документов: " + std::to_string(++n));
            const double docSumma = rnd(inCurrency ? vnum(f("m1_SummaV")) : vnum(f("m1_Summa")));
            const double paid = rnd((inCurrency ? vnum(f("m1_SummaOplV")) : vnum(f("m1_SummaOpl"))) - link);
            const double back = rnd(inCurrency ? vnum(f("m1_SummaBackV")) : vnum(f("m1_SummaBack")));
            // With the figures 100, 60, 20 and 10 used above, paid is 40, back is 10 and the
            // balance is 50. SaldoDoc gets that 50, and SaldoDoc2 gets what remains after the
            // starting part, 30.
            const double saldo = rnd(docSumma - paid - back);
            // Id is just the row's number and IdDoc is the document. SummaPlat and WasSumma both
            // start from the existing link, so confirming without a change asks for the same
            // distribution as before.
            std::vector<std::pair<std::string, Value>> row = {
                {"Id", Value(n)},
                {"IdDoc", Value(id)},
                {"DateDoc", dateParam(f("m1_DateDoc"))},
                {"SrokOpl", dateParam(f("m1_SrokOpl"))},
                {"NDoc", Value(vstr(f("m1_NDoc")))},
                {"N_SF", Value(vstr(f("m1_N_SF")))},
                {"Prim", Value(vstr(f("m1_Prim")))},
                {"Summa", Value(docSumma)},
                {"SummaOpl", Value(paid)},
                {"SummaBack", Value(back)},
                {"NameType", Value(vstr(f("m1_NameType1")))},
                {"NameSpr", Value(vstr(f("m1_NameSpr1")))},
                {"MovesName", Value(vstr(f("m1_MovesName")))},
                {"RecordColor", Value(vstr(f("RecordColor")))},
                {"RecordFont", Value(vstr(f("RecordFont")))},
                {"SummaPlat", Value(link)},
                {"WasSumma", Value(link)},
                {"SaldoDoc", Value(saldo)},
                {"SaldoDoc2", Value(rnd(saldo - link))},
                // Kind 3 knows only the date rule.
                {"IsReadOnly", Value(CheckRestrict(3, qx::db::intOf(f("m1_Status")), vdate(f("m1_DateDoc")), datePlat,
                                                   platStatus, false))}};
            // The remaining columns are copied under equal names, grouped by how the value is
            // read: integers, dates, texts and numbers. A name added to one of these lists must
            // also be in the CREATE text and among the query's aliases. The m2_ values come from
            // outer joins and are null for a document that pays nothing itself.
            for (const char* name :
                 {"m1_Id", "m1_IdSpr1", "m1_IdSpr2", "m2_Id", "m2_IdSpr1", "m2_IdSpr2"})
                row.emplace_back(name, Value(qx::db::intOf(f(name))));
            for (const char* name : {"m1_DateDoc", "m1_SrokOpl", "m2_DateDoc", "m2_SrokOpl"})
                row.emplace_back(name, dateParam(f(name)));
            for (const char* name : {"m1_NDoc", "m1_prim", "m1_N_SF", "m1_NameType1", "m1_NameType2", "m1_NameSpr1",
                                     "m1_NameSpr2", "m1_MovesName", "m2_NDoc", "m2_prim", "m2_N_SF", "m2_NameType1",
                                     "m2_NameType2", "m2_NameSpr1", "m2_NameSpr2", "m2_MovesName"})
                row.emplace_back(name, Value(vstr(f(name))));
            for (const char* name : {"m1_Summa", "m1_SummaV", "m2_Summa", "m2_SummaV", "m2_Summa0", "m2_Summa10",
                                     "m2_Summa18", "m2_Summa20", "m2_SummaNDS10", "m2_SummaNDS18", "m2_SummaNDS20",
                                     "m2_SummaNP", "m2_SummaNDS"})
                row.emplace_back(name, Value(vnum(f(name))));
            for (const auto& [name, length] : display) row.emplace_back(name, Value(vstr(f(("m1_" + name).c_str()))));
            table.Insert(row);
            // Must grow by exactly what was put into SummaPlat, and only for inserted rows. The
            // window takes it as the sum of the parts at the start and judges OK by comparing that
            // sum with the amount to spread.
            allocated += link;
        }
        wait.ShowMessage("Инициализация формы");
        if (n == 0) {
            wait.HideMessage();
            ShowInfo("<" + oper.Name + ">: Не найдено документов к оплате");
            return false;
        }
        // Opened after the last insert. The reference is used by the window and again when the
        // links are rewritten, so the table object has to live until the operation below has
        // ended.
        qx::db::LocalTable& rows = table.Open();
        TfrmDocByPlat& w = *form;
        w.dat.setDataSet(&rows);
        w.SummaAllocated = allocated;
        // The amount is in the same unit as the parts in the rows, so the window can compare them
        // directly. The caption, in contrast, shows the plain sum and adds the sum in currency
        // when there is one.
        w.SummaToAllocate = inCurrency ? summaV : summa;
        w.IdAnalit = idSpr;
        w.IdTypeOper = idType;
        w.TypeKontragent = 3;
        w.IdLinked = IdPlat;
        w.IdReport = 45;
        w.IsInvoice = w.IsStorno = w.IsPrepayment = false;
        w.DecimalCount = digits;
        w.FieldList = fields;
        std::string caption = vstr(h.First("NameSpr1")) + ". Документ оплаты " + vstr(h.First("NDoc")) + " от " +
                              FormatDateTime("dd/mm/yyyy", datePlat) + " на сумму " +
                              FormatMoneyOrEmpty(Currency::fromDouble(summa));
        if (inCurrency) caption += " в валюте: " + FormatNumberByFormat("0.00###", summaV);
        w.setCaption(caption);
        w.lblSaldo2Note->setCaption("Общее сальдо");
        w.lblSaldo2->setCaption(saldoText(shop_, oper, idSpr));
        w.BtnOk1->setEnabled(true);
        // Despite its name, Silent does not skip the window: it prepares the distribution and the
        // window is still shown below for OK. FormShow comes first because the commands need the
        // window set up. The old parts are cleared before spreading because the automatic command
        // spreads just the rest; with 100 to spread and 30 already placed it would otherwise work
        // with 70.
        if (Silent) {
            w.FormShow();
            w.itemDelOplClick();
            w.itemAutoOplClick();
        }
        wait.HideMessage();
        // Nothing has been written up to this point, so leaving in another way than by an enabled
        // OK keeps the payment's links as they were. The working table held the user's changes.
        if (w.showModal() != qx::ui::mr::Ok || !w.BtnOk1->enabled()) return false;

        const std::string note = "Перепривязка платежей (в реестре платежных документов)";
        // The steps inside report failure by throwing. The exception leaves inOperation and ends
        // in the catch below, so a refused link or total stops the remaining steps and the method
        // returns false.
        inOperation([&] {
            // The payment's row is held while its links change.
            lockMain(IdPlat);
            // RewriteLinks is shared with the advances, and this structure tells it what a row
            // means here. The callbacks capture locals by reference and must not be kept beyond
            // this call.
            TLinkRewrite how;
            // The rows' own Id is a counter in this table, so the document's id has to be taken
            // from m1_Id.
            how.RowId = "m1_Id";
            // The pair is document first, payment second. Here the row supplies the document and
            // the payment is fixed; in AllocateAdvance it is the other way round.
            how.Pair = [IdPlat](int Doc) { return std::pair{Doc, IdPlat}; };
            how.DeleteNote = how.AddNote = note;
            // Takes the same print of the payment's links as linksAtOpen, but at the time of the
            // call. The two can be compared only while both are made with the same key column and
            // id.
            how.Links = [&] { return LinksPrintOf(conn, "IdPlat", IdPlat); };
            how.LinksPrint = linksAtOpen;
            how.ChangedElsewhere = kAllocatedElsewhere;
            // Asks the database for what the document can still take now, since the balance in the
            // row dates from the time the window was filled. The unit and the digits are passed on
            // so that the answer is comparable with the part.
            how.RestNow = [&](int Doc) {
                return DocumentRestNow(*this, conn, Doc, IdPlat, 3, false, inCurrency, digits);
            };
            // The listed document is the one paid: it carries the counterparty.
            how.Link = [&](int Doc, double Part, qx::db::DataSet& Row) {
                // The document's date is read from the row, because it differs from row to row,
                // while the payment's date is the same for the whole run. Part is in the unit of
                // the window, so SetLinkAmount also gets the currency flag and the payment's rate.
                TPlatLink link;
                link.IdDoc = Doc;
                link.IdPlat = IdPlat;
                link.DateDoc = qx::db::dateOf(Row, "m1_DateDoc");
                link.DatePlat = datePlat;
                link.TypeKontragent = 3;
                SetLinkAmount(link, Part, inCurrency, currencies, idCurrency, cursV);
                return link;
            };
            // The result is a set, so a document is recalculated once however many of its links
            // were changed.
            const std::set<int> touched = RewriteLinks(*this, rows, how);
            // The paid sums follow the links.
            for (int doc : touched) {
                Currency s;
                // The paid sum is refreshed both in the main money and in currency, whatever the
                // unit of the run, since a link can carry both. A failure throws, so the method
                // does not report success with totals that lag behind the links.
                double v = 0;
                if (!CheckSummaOpl(doc, s, true) || !CheckSummaOplV(doc, v, true))
                    throw std::runtime_error("Не удается обновить <Сумма оплачено по документу>");
            }
        });
        wait.HideMessage();
        return true;
    } catch (const std::exception& e) {
        // The wait message goes first so that it does not cover the error box. The text also stays
        // in LastError, where the caller can read it after the false result.
        wait.HideMessage();
        LastError = e.what();
        ShowError(kAllocError + LastError);
        return false;
    }
}

// ------------------------------------------------------------------ advances

TfrmDocByPlat& TShopPlatByDoc::AdvanceWindow() {
    // Created at the first use and then kept by this object, with FreeForm as the deleter because
    // the pointer was released from its original owner. Since the same window serves later calls,
    // values set for one document are still there for the next, and AllocateAdvance must set again
    // whatever it relies on.
    if (!advanceWindow_)
        advanceWindow_ = std::shared_ptr<TfrmDocByPlat>(qx::ui::makeForm<TfrmDocByPlat>(nullptr).release(),
                                                        qx::ui::FreeForm{});
    return *advanceWindow_;
}

// Tries both sides of the document in turn, each with its own table, window session and operation.
// Returns true when at least one side was confirmed, even if the other was cancelled or failed;
// LastError may then hold the failure of that other side.
bool TShopPlatByDoc::AllocateAdvance(int IdDoc) {
    LastError.clear();
    if (IdDoc <= 0) return false;
    TWaitMessage& wait = GlobalWaitMessage();
    TqxSqlConnection& conn = shop_.Connection();
    TSelectedRows h;
    try {
        // The document is read once, outside the loop, and both sides work from this copy. A
        // failure here ends the call, because neither side could go on without it.
        h = payments_sql::Rows(conn, "SELECT * FROM Main WHERE Id = :Id", {{"Id", Value(IdDoc)}});
    } catch (const std::exception& e) {
        LastError = e.what();
        ShowError(kAllocError + LastError);
        return false;
    }
    if (h.Empty()) return false;
    const TDateTime dateDoc = vdate(h.First("DateDoc"));
    // Only the days are compared. With an actuality date of the 10th at 15:00, a document of the
    // 10th at 09:00 is accepted and one of the 9th at 23:00 is refused.
    if (dateDoc.datePart() < shop_.DateActual.datePart()) {
        ShowWarning("Дата документа меньше даты актуальности: " + FormatDateTime("dd.mm.yyyy hh:nn:ss", shop_.DateActual) +
                    ". ");
        return false;
    }
    const int docStatus = qx::db::intOf(h.First("Status"));
    // Reduced to 0 or 1: a null or a value other than 1 counts as an ordinary document. The result
    // is stored in each new link and also sets the window's mode.
    const int docIsInvoice = qx::db::intOf(h.First("IsInvoice")) == 1 ? 1 : 0;
    // The two results are separate: processed counts the sides that have a counterparty of the
    // fitting kind and serves the final message, while confirmed records that links were really
    // rewritten.
    int processed = 0;
    bool confirmed = false;
    for (int J : {1, 2}) {
        // The document's counterparty on side J; its payments carry it on
        // the other side, and the kind is the number of that side.
        const int side = 3 - J, kind = side;
        const std::string j = std::to_string(J), p = std::to_string(side), k = std::to_string(kind);
        const int idType = qx::db::intOf(h.First("IdType" + j)), idSpr = qx::db::intOf(h.First("IdSpr" + j));
        // For J = 1 the object in IdType1 has to be of kind 2, and its payments are searched by
        // IdSpr2 and IdType2; for J = 2 it is kind 1 with IdSpr1 and IdType1. A document that fits
        // on both sides brings up the window twice.
        if (TypeKontragentOf(idType) != kind) continue;
        ++processed;
        // The try stands inside the loop so that a failure on the first side is reported and the
        // second side still gets its turn.
        try {
            Opers oper;
            shop_.ReadOpers(idType, oper);
            TcsCurrency& currencies = DocCurrencies(shop_);
            const int idCurrency = qx::db::intOf(h.First("IdCurrency"));
            const bool inCurrency = idCurrency >= 1 && idCurrency != currencies.IdMainCurrency;
            const int digits = inCurrency ? currencies.GetExactSum(idCurrency) : 2;
            auto rnd = [digits](double V) { return RoundToDigits(digits, V); };
            const double cursV = vnum(h.First("CursV"));
            // A buyer's document counts Summa2 where the buyers' payments do,
            // a supplier's where the suppliers' do.
            const double amount = std::max(
                0.0, vnum(h.First("Summa")) + (PlatWithSumma2(kind == 2) ? vnum(h.First("Summa2")) : 0.0));
            // The sum in currency is taken from SummaV alone. In the main money a Summa of 100
            // with a Summa2 of 20 gives 120 when the setting for the kind includes Summa2, and 100
            // when it does not.
            const double amountV = std::max(0.0, vnum(h.First("SummaV")));
            const TPlatByDocSettings& s = settings();
            // With the setting on, only payments with the same operation type as the document are
            // offered, and the type's name is put before the caption so that the user sees the
            // narrower choice.
            const bool withType = kind == 1 ? s.PlatWithTypeOper1 : s.PlatWithTypeOper2;

            TAllocTable table(shop_, "DocByPlat");
            TfrmDocByPlat& w = AdvanceWindow();
            // The window outlives this table, because it is kept for later calls. The guard is
            // declared after the table so that it runs first, before the rows the window was
            // showing are gone.
            TDetachRows detach{w};
            // Here IdDoc, the key, holds the id of a payment, not of a document: one row stands
            // for one payment that the document may draw on.
            if (!table.Create("IdDoc Integer PRIMARY KEY, IdSpr1 Integer, IdSpr2 Integer, DateDoc Date, SrokOpl Date, "
                              "NDoc Char(10), MAIN_ADDINFO_N_DOC Char(20), MAIN_ADDINFO_N_DATEDOC Date, "
                              "RecordColor Char(20), RecordFont Char(20), Prim Char(100), SummaPlat Numeric(19, 4), "
                              "Summa Numeric(19, 4), SummaV Numeric(19, 4), IsInvoice Integer, "
                              "SummaOpl Numeric(19, 4), SummaBack Numeric(19, 4), SummaOplV Numeric(19, 4), "
                              "SummaBackV Numeric(19, 4), SummaByOplInvoice Numeric(19, 4), SummaNP Numeric(19, 2), "
                              "SummaNDS Numeric(19, 2), WasSumma Numeric(19, 4), NameType Char(50), NameSpr Char(50), "
                              "MovesName Char(50), IsReadOnly Integer, IsReadODel Integer, SaldoDoc Numeric(19, 4), "
                              "SaldoDocV Numeric(19, 4), SaldoDoc2 Numeric(19, 4), Status Integer",
                              {"DateDoc", "NDoc", "Prim"})) {
                wait.HideMessage();
                ShowError("Ошибка при создании файла '" + table.Folder() + table.Name + "'");
                // Returns confirmed and not false, because the first side may already have been
                // written when the table for the second cannot be created.
                return confirmed;
            }
            wait.ShowMessage("Открытие запроса по неоплаченным документам");
            // Read before the rows: a change of the document's links from
            // here on refuses the confirmation.
            const std::string linksAtOpen = LinksPrintOf(conn, "IdDoc", IdDoc);
            // The payments already linked to the document (their links come
            // back as parts) and those with something left to allocate.
            const std::string counterparty =
                (idSpr > 0 ? "m.IdSpr" + p + " = :IdSpr" : "(m.IdSpr" + p + " = 0 OR m.IdSpr" + p + " IS NULL)") +
                (withType ? " AND m.IdType" + p + " = :IdType" : std::string());
            // The two optional parameters are added under the same conditions that put their
            // placeholders into the counterparty text; the conditions must be changed together, or
            // a parameter and the SQL would no longer match.
            payments_sql::Params params = {{"IdDoc1", Value(IdDoc)}, {"IdDoc2", Value(IdDoc)},
                                           {"IdDoc3", Value(IdDoc)}, {"IdDoc4", Value(IdDoc)},
                                           {"Kind1", Value(kind)},   {"Kind2", Value(kind)},
                                           {"Kind3", Value(kind)},   {"Kind4", Value(kind)}};
            if (idSpr > 0) params.emplace_back("IdSpr", Value(idSpr));
            if (withType) params.emplace_back("IdType", Value(idType));
            // In currency, what a payment has already given is summed from its links, leaving out
            // those of orders. In the main money the stored SummaToOpl1 or SummaToOpl2 is used.
            // The expression serves both as a column and in the filter, so the two agree.
            const std::string allocatedV =
                "(SELECT SUM(l.SummaV) FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.TypeKontragent = :Kind3 "
                "AND l.IsInvoice = 0)";
            const TSelectedRows pays = payments_sql::Rows(
                conn,
                "SELECT m.*,\n"
                "  (SELECT SUM(l.Summa) FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.IdDoc = :IdDoc1\n"
                "    AND l.TypeKontragent = :Kind1) AS LinkSumma,\n"
                "  (SELECT SUM(l.SummaV) FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.IdDoc = :IdDoc2\n"
                "    AND l.TypeKontragent = :Kind2) AS LinkSummaV,\n  " +
                    allocatedV +
                    " AS SummaToOplV\n"
                    "FROM Main m\n"
                    "WHERE " +
                    counterparty +
                    "\n  AND (m.Status+0 > 0) AND (COALESCE(m.typs, 0) = 0) AND (COALESCE(m.IsInvoice, 0) = 0)\n"
                    "  AND m.Id <> :IdDoc3\n"
                    "  AND (EXISTS (SELECT 1 FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.IdDoc = :IdDoc4\n"
                    "      AND l.TypeKontragent = :Kind4)\n" +
                    (inCurrency ? "    OR COALESCE(m.SummaV, 0) > COALESCE(" + allocatedV + ", 0))\n"
                                : "    OR COALESCE(m.Summa, 0) > COALESCE(m.SummaToOpl" + k + ", 0))\n") +
                    "ORDER BY m.DateDoc, m.Id",
                params);
            double allocated = 0;
            int n = 0;
            for (size_t i = 0; i < pays.Rows.size(); ++i) {
                auto f = [&](const std::string& Name) -> const Value& { return pays.Field(i, Name); };
                const double link = rnd(inCurrency ? vnum(f("LinkSummaV")) : vnum(f("LinkSumma")));
                // The total this payment has given to documents, including the present one.
                // Subtracting link leaves the share of the others, which is what the row shows as
                // already used.
                const double given = inCurrency ? vnum(f("SummaToOplV")) : vnum(f("SummaToOpl" + k));
                const double summa = inCurrency ? vnum(f("SummaV"))
                                                : vnum(f("Summa")) + (kind == 1 && s.IsSupplierPlatWithSumma2
                                                                          ? vnum(f("Summa2"))
                                                                          : 0.0);
                const double back = inCurrency ? vnum(f("SummaBackV")) : vnum(f("SummaBack"));
                // With a payment of 100, 70 given of which 30 to this document, and 10 returned,
                // 100 - (70 - 30) - 10 = 50 is left, so it is listed. A payment used up completely
                // is still listed while it has a link to the document, so that the part can be
                // taken back.
                if (!(rnd(summa - (given - link) - back) > 0 || link > 0)) continue;
                ++n;
                const double rowSumma = rnd(summa), rowPaid = rnd(given - link);
                const double saldo = rnd(rowSumma - rowPaid);
                const TDateTime datePlat = vdate(f("DateDoc"));
                const int platStatus = qx::db::intOf(f("Status"));
                // The names are read from side J because the payment carries the chosen
                // counterparty on the other side; side J shows the other party. The two
                // restriction codes differ in the last argument alone, so a row can answer
                // differently for a change and for a removal.
                table.Insert({{"IdDoc", Value(qx::db::intOf(f("Id")))},
                              {"IsInvoice", Value(qx::db::intOf(f("IsInvoice")))},
                              {"NDoc", Value(vstr(f("NDoc")))},
                              {"RecordColor", Value(vstr(f("RecordColor")))},
                              {"RecordFont", Value(vstr(f("RecordFont")))},
                              {"Prim", Value(vstr(f("Prim")))},
                              {"DateDoc", dateParam(f("DateDoc"))},
                              {"SrokOpl", dateParam(f("SrokOpl"))},
                              {"SummaNP", Value(vnum(f("SummaNP")))},
                              {"SummaNDS", Value(vnum(f("SummaNDS")))},
                              {"Summa", Value(rowSumma)},
                              {"SummaOpl", Value(rowPaid)},
                              {"SummaBack", Value(rnd(back))},
                              {"SaldoDoc", Value(saldo)},
                              {"WasSumma", Value(link)},
                              {"SummaPlat", Value(link)},
                              {"SaldoDoc2", Value(saldo)},
                              {"NameType", Value(vstr(f("NameType" + j)))},
                              {"NameSpr", Value(vstr(f("NameSpr" + j)))},
                              {"MovesName", Value(std::string())},
                              {"Status", Value(platStatus)},
                              {"IsReadOnly", Value(CheckRestrict(kind, docStatus, dateDoc, datePlat, platStatus, false))},
                              {"IsReadODel", Value(CheckRestrict(kind, docStatus, dateDoc, datePlat, platStatus, true))}});
                allocated += link;
            }
            // Goes on to the other side of the document instead of leaving: this counterparty may
            // have no free payments while the other has some.
            if (n == 0) {
                wait.HideMessage();
                ShowInfo("<" + oper.Name + ">: Не найдено неразнесенных платежей");
                continue;
            }
            qx::db::LocalTable& rows = table.Open();
            w.dat.setDataSet(&rows);
            // The window is reused, so a second-level table from an earlier use must not stay
            // attached to these rows.
            w.dat2.setDataSet(nullptr);
            w.SummaAllocated = allocated;
            w.SummaToAllocate = inCurrency ? amountV : amount;
            w.IsInvoice = docIsInvoice == 1;
            w.IsStorno = false;
            w.IsPrepayment = true;
            w.DecimalCount = digits;
            std::string caption = vstr(h.First("NameSpr" + j)) + ". Документ " + vstr(h.First("NDoc")) + " от " +
                                  FormatDateTime("dd/mm/yyyy", dateDoc) + " на сумму " +
                                  FormatMoneyOrEmpty(Currency::fromDouble(amount));
            if (inCurrency) caption += " в валюте: " + FormatMoneyOrEmpty(Currency::fromDouble(amountV));
            if (withType) caption = vstr(h.First("NameType" + j)) + ", " + caption;
            w.setCaption(caption);
            w.lblSaldo2Note->setCaption("Общее сальдо");
            w.lblSaldo2->setCaption(oper.IdCurrency > 0
                                        ? FormatNumberByFormat("0.00", shop_.GetCurrentSaldoV(idSpr).toDouble())
                                        : FormatNumberByFormat("0.00", shop_.GetCurrentSaldo(idSpr).toDouble()));
            // The kept window may still have OK disabled from its last use. It has to be enabled
            // before showing, because the test after showModal accepts the result only with the
            // button enabled.
            w.BtnOk1->setEnabled(true);
            wait.HideMessage();
            // A cancelled side leaves its links untouched and does not cancel the other one.
            if (w.showModal() != qx::ui::mr::Ok || !w.BtnOk1->enabled()) continue;

            inOperation([&] {
                // The document's row is held while its links change.
                lockMain(IdDoc);
                TLinkRewrite how;
                // The row supplies the payment and the document is fixed, the mirror image of
                // AllocatePaymentKind3. For the same reason the print of links below is taken by
                // IdDoc.
                how.Pair = [IdDoc](int Plat) { return std::pair{IdDoc, Plat}; };
                how.Links = [&] { return LinksPrintOf(conn, "IdDoc", IdDoc); };
                how.LinksPrint = linksAtOpen;
                how.ChangedElsewhere = kDocPaidElsewhere;
                how.TakenElsewhere = kAllocatedElsewhere;
                // The rows are payments, so the current rest is that of the payment. It gets the
                // same kind, Summa2 rule and unit as the list was filled with; a different rule
                // here would refuse parts that the window had offered.
                how.RestNow = [&](int Plat) {
                    return PaymentRestNow(*this, conn, Plat, IdDoc, kind, kind == 1 && s.IsSupplierPlatWithSumma2,
                                          inCurrency, digits);
                };
                how.DeleteNote = "Разноска предоплаты (в реестре документов)";
                how.AddNote = "Разнесение аванса на документы";
                // The dates swap their sources compared with kind 3: the document's date is fixed
                // and the payment's comes from the row. The rate and the currency are those of the
                // document. IsInvoice goes into the link because sums over links tell orders from
                // documents by it.
                how.Link = [&](int Plat, double Part, qx::db::DataSet& Row) {
                    TPlatLink link;
                    link.IdDoc = IdDoc;
                    link.IdPlat = Plat;
                    link.DateDoc = dateDoc;
                    link.DatePlat = qx::db::dateOf(Row, "DateDoc");
                    link.TypeKontragent = kind;
                    link.IsInvoice = docIsInvoice;
                    SetLinkAmount(link, Part, inCurrency, currencies, idCurrency, cursV);
                    return link;
                };
                const std::set<int> payments = RewriteLinks(*this, rows, how);
                probe("links written");
                // The payments' allocated sums and the document's paid sums
                // follow the links (an order's links count in neither
                // allocated sum).
                Currency sum;
                double sumV = 0;
                // Each payment touched has its own allocated total, so they are refreshed one by
                // one; the document is common to all the links and needs its paid sums refreshed
                // once, after the loop. The values returned in sum and sumV are not used further.
                for (int idPlat : payments)
                    if (!CheckSummaToOpl(idPlat, sum, kind, true))
                        throw std::runtime_error("Ошибка при обновлении <Суммы разнесенной оплаты>");
                if (!CheckSummaOpl(IdDoc, sum, true) || !CheckSummaOplV(IdDoc, sumV, true))
                    throw std::runtime_error("Не удается обновить <Сумма оплачено по документу>");
            });
            // Reached only when the operation ended without an exception, so a true result means
            // that the links and the totals of at least one side were written.
            confirmed = true;
            wait.HideMessage();
        } catch (const std::exception& e) {
            wait.HideMessage();
            LastError = e.what();
            ShowError(kAllocError + LastError);
        }
    }
    wait.HideMessage();
    // Shown only if neither side had a counterparty of the needed kind. Sides that were found but
    // cancelled, empty or failed are counted too and do not lead here.
    if (processed == 0)
        ShowInfo("'" + vstr(h.First("NameType1")) + "' не является получателем денежных средств\n'" +
                 vstr(h.First("NameType2")) + "' не является плательщиком" + kCounterpartyKindPlace);
    return confirmed;
}

// ------------------------------------------------------------------ storno

bool TShopPlatByDoc::StornoPayment(int IdPlatStorno) {
    LastError.clear();
    if (IdPlatStorno <= 0) return false;
    TWaitMessage& wait = GlobalWaitMessage();
    bool confirmed = false;
    try {
        TqxSqlConnection& conn = shop_.Connection();
        const TSelectedRows h =
            payments_sql::Rows(conn, "SELECT * FROM Main WHERE Id = :Id", {{"Id", Value(IdPlatStorno)}});
        if (h.Empty()) return false;
        const TDateTime dateStorno = vdate(h.First("DateDoc"));
        // As for advances, whole days are compared, and the refusal comes before a window is built
        // or a record is touched.
        if (dateStorno.datePart() < shop_.DateActual.datePart()) {
            ShowWarning("Дата документа меньше даты актуальности: " +
                        FormatDateTime("dd.mm.yyyy hh:nn:ss", shop_.DateActual) + ". " + "Сторнирование запрещено");
            return false;
        }
        const double summa = vnum(h.First("Summa"));
        // A storno may have either sign, so the amount to spread is taken without it: -150.00
        // gives 150.00. The sign itself is used below to find the counterparty's side.
        const double amount = RoundToDigits(2, std::fabs(summa));
        auto form = qx::ui::makeForm<TfrmDocByPlat>(nullptr);
        int kinds = 0;
        for (int K : {1, 2}) {
            // A zero sum has no sign to choose a side by. Both kinds are skipped, kinds stays 0
            // and the user is told at the end that the document reverses nothing.
            if (summa == 0) continue;
            // The counterparty stands on side 1 of a negative storno of kind
            // 1 and of a positive one of kind 2; on side 2 otherwise. The
            // payments it reverses carry it on side K.
            const int side = (K == 1) == (summa < 0) ? 1 : 2;
            const std::string sd = std::to_string(side), k = std::to_string(K);
            const int idType = qx::db::intOf(h.First("IdType" + sd)), idSpr = qx::db::intOf(h.First("IdSpr" + sd));
            if (TypeKontragentOf(idType) != K) continue;
            ++kinds;
            // Catches a sum that is not zero but rounds to nothing, such as 0.004. The amount is
            // the same for both kinds, so this ends the call before any of them could have been
            // written.
            if (amount < 0.01) {
                ShowInfo("Документ не является сторнирующим");
                return false;
            }
            Opers oper;
            shop_.ReadOpers(idType, oper);
            form->IsStorno = true;
            if (!form->BtnOk1->enabled()) continue;
            TAllocTable table(shop_, "StornoByPlat");
            TDetachRows detach{*form};
            if (!table.Create("IdDoc Integer PRIMARY KEY, IdSpr1 Integer, IdSpr2 Integer, DateDoc Date, SrokOpl Date, "
                              "NDoc Char(10), Prim char(10), SummaPlat Numeric(19, 2), Summa Numeric(19, 2), "
                              "IsInvoice Integer, SummaBack Numeric(19, 2), SummaOpl Numeric(19, 2), "
                              "SummaByOplInvoice Numeric(19, 2), SummaNP Numeric(19, 2), SummaNDS Numeric(19, 2), "
                              "WasSumma Numeric(19, 2), SummaToOpl1 Numeric(19, 2), SummaToOpl2 Numeric(19, 2), "
                              "SummaToStorno1 Numeric(19, 2), SummaToStorno2 Numeric(19, 2), "
                              "SummaStornoWas Numeric(19, 2), NameType Char(50), NameSpr Char(50), "
                              "SaldoDoc Numeric(19, 2), SaldoDoc2 Numeric(19, 2), IsReadOnly Integer",
                              {"DateDoc", "SrokOpl", "NDoc", "Prim"})) {
                ShowError("Ошибка при создании файла '" + table.Folder() + "StornoByPlat.DB" + "'");
                return false;
            }
            form->lblSaldo2Note->setCaption("");
            form->lblSaldo2->setCaption("");
            // The counterparty of side K: its record (or none) and its object.
            const std::string counterparty =
                (idSpr > 0 ? "main.IdSpr" + k + " = :IdSpr" : "(main.IdSpr" + k + " = 0 OR main.IdSpr" + k + " IS NULL)") +
                " AND main.IdType" + k + " = :IdType";
            // Both queries share these columns and the tail, and differ in SummaStorno: the
            // recorded sum in one, 0 in the other. That lets a single loop read both results.
            const std::string columns =
                "SELECT main.id AS IdPlat, main.id, main.idspr1, main.idspr2, main.datedoc, main.ndoc, main.prim, "
                "main.summa, main.summaopl, main.summaBack, main.srokopl, main.SummaNDS, main.SummaNP, main.IsInvoice, "
                "main.NameType1, main.NameType2, main.NameSpr1, main.NameSpr2, ";
            const std::string tail = "main.RecordColor, main.RecordFont,\n"
                                     "    Main.SummaToStorno1, Main.SummaToStorno2, Main.SummaToOpl1, Main.SummaToOpl2\n";
            payments_sql::Params p = {{"IdType", Value(idType)}};
            if (idSpr > 0) p.emplace_back("IdSpr", Value(idSpr));
            // The parameters are copied because just the first query has the IdPlatStorno
            // placeholder; the second one carries the storno's id in its text.
            payments_sql::Params p1 = p;
            p1.emplace_back("IdPlatStorno", Value(IdPlatStorno));
            // Payments that this storno already reverses for the kind. They are read without
            // regard to what is left on them, so a fully reversed payment can be edited again.
            const TSelectedRows before = payments_sql::Rows(
                conn,
                columns + "StornoByPlat.Summa AS SummaStorno, " + tail +
                    "FROM main, StornoByPlat \nWHERE StornoByPlat.IdPlat = Main.Id AND "
                    "StornoByPlat.IdPlatStorno = :IdPlatStorno AND StornoByPlat.TypeKontragent = " + k + " AND " +
                    counterparty +
                    "\n  AND (Main.Status+0 > 0) AND (COALESCE(Main.typs, 0) = 0) AND (COALESCE(Main.IsInvoice, 0)+0 = 0)",
                p1);
            // Payments with a positive sum that is not yet reversed in full. A payment reversed in
            // part by this same storno comes back here too, this time with SummaStorno 0.
            const TSelectedRows open = payments_sql::Rows(
                conn,
                columns + "0 AS SummaStorno, " + tail + "FROM main \nWHERE " + counterparty +
                    "\n  AND (main.Status+0 > 0) AND (COALESCE(main.typs, 0)+0 = 0) AND (COALESCE(Main.IsInvoice, 0)+0 = 0)"
                    "\n  AND main.Summa+0 > 0 AND main.Summa+0 > COALESCE(main.SummaToStorno" + k + ", 0)"
                    "\n  AND main.Id <> " + std::to_string(IdPlatStorno) + "\nORDER BY main.DateDoc, main.Id",
                p);
            std::set<int> listed;
            double already = 0;
            // The order matters: a payment found by both queries must be taken from the first,
            // which knows its recorded part. The other way round it would be listed with 0 and
            // confirming would drop the old reversal.
            for (const TSelectedRows* rs : {&before, &open}) {
                for (size_t i = 0; i < rs->Rows.size(); ++i) {
                    auto f = [&](const std::string& Name) -> const Value& { return rs->Field(i, Name); };
                    const int id = qx::db::intOf(f("IdPlat"));
                    const double e = vnum(f("SummaStorno"));
                    const double rowSumma = vnum(f("Summa"));
                    if (!(RoundToDigits(2, rowSumma - e) > 0 || e > 0)) continue;
                    // A payment dated after the day of the storno is left out; one from the same
                    // day is accepted at whatever hour.
                    if (listed.contains(id) || vdate(f("DateDoc")).datePart() > dateStorno.datePart()) continue;
                    listed.insert(id);
                    // The total taken from the payment by all storno documents, this one included.
                    // With a sum of 100, a total of 60 and 20 of it from this storno, SummaOpl
                    // gets 40 and SaldoDoc 60. The 40 is read again on confirming, to see whether
                    // others have taken more since.
                    const double reversed = vnum(f("SummaToStorno" + k));
                    // The payments carry the counterparty on side K, so the names shown are those
                    // of the opposite side.
                    const int nameSide = K == 1 ? 2 : 1;
                    // Prim is cut to 10 because the column in this working table is that short,
                    // unlike the 100 in the tables for allocation.
                    table.Insert({{"IdDoc", Value(id)},
                                  {"IdSpr1", Value(qx::db::intOf(f("IdSpr1")))},
                                  {"IdSpr2", Value(qx::db::intOf(f("IdSpr2")))},
                                  {"NDoc", Value(vstr(f("NDoc")))},
                                  {"Prim", Value(vstr(f("Prim")).substr(0, 10))},
                                  {"DateDoc", dateParam(f("DateDoc"))},
                                  {"SrokOpl", dateParam(f("SrokOpl"))},
                                  {"Summa", Value(rowSumma)},
                                  {"SummaNDS", Value(vnum(f("SummaNDS")))},
                                  {"SummaNP", Value(vnum(f("SummaNP")))},
                                  {"SummaOpl", Value(reversed - e)},
                                  {"SummaToStorno1", Value(vnum(f("SummaToStorno1")))},
                                  {"SummaToStorno2", Value(vnum(f("SummaToStorno2")))},
                                  {"SummaToOpl1", Value(vnum(f("SummaToOpl1")))},
                                  {"SummaToOpl2", Value(vnum(f("SummaToOpl2")))},
                                  {"SaldoDoc", Value(RoundToDigits(2, rowSumma - (reversed - e)))},
                                  {"WasSumma", Value(e)},
                                  {"SummaPlat", Value(e)},
                                  {"SummaStornoWas", Value(e)},
                                  {"IsReadOnly", Value(0)},
                                  {"NameType", Value(vstr(f("NameType" + std::to_string(nameSide))))},
                                  {"NameSpr", Value(vstr(f("NameSpr" + std::to_string(nameSide))))}});
                    already += RoundToDigits(2, e);
                }
            }
            if (listed.empty()) {
                ShowInfo("<" + oper.Name + ">: Не найдено документов для сторнирования");
                continue;
            }
            qx::db::LocalTable& rows = table.Open();
            form->dat.setDataSet(&rows);
            form->dat2.setDataSet(nullptr);
            form->SummaAllocated = already;
            form->SummaToAllocate = amount;
            form->IsInvoice = false;
            form->IsStorno = true;
            form->IsPrepayment = false;
            form->TypeKontragent = K;
            form->DecimalCount = 2;
            form->setCaption(vstr(h.First("NameType" + sd)) + ", " + vstr(h.First("NameSpr" + sd)) +
                             ". Документ сторно оплаты " + vstr(h.First("NDoc")) + " от " +
                             FormatDateTime("dd/mm/yyyy", dateStorno) + " на сумму " +
                             FormatMoneyOrEmpty(Currency::fromDouble(amount)));
            wait.HideMessage();
            if (!form->BtnOk1->enabled() || form->showModal() != qx::ui::mr::Ok) continue;
            // The old records, the storno payment's links of the kind and the
            // new records with their links: one change.
            inOperation([&] {
                // The old reversal records and links go before the new ones are written, since the
                // rows hold the complete new distribution and not a difference. Should a later
                // step throw, the whole operation is left through the exception.
                if (!DeleteStornoByStorno(IdPlatStorno, K, "Привязка Сторно оплаты", true))
                    throw std::runtime_error("Ошибка при попытке выполнить удаление старых записей");
                wait.ShowMessage("Запись данных");
                std::string refused;
                if (!DeleteByPlat(IdPlatStorno, K, true, "Запись связи по Сторно платежам", true, refused))
                    throw std::runtime_error(refused);
                // Every row is visited, also those with no part: a payment whose part was reduced
                // from 20 to 0 gets no new record, but its reversed total must still be refreshed
                // at the end of the loop body.
                for (rows.first(); !rows.eof(); rows.next()) {
                    const int idPlat = qx::db::intOf(rows, "IdDoc");
                    const double part = RoundToDigits(2, qx::db::floatOf(rows, "SummaPlat"));
                    if (part > 0) {
                        // The reversed payment as it stands now, with its row
                        // held: what other storno documents took of it may
                        // have grown since the window was filled.
                        lockMain(idPlat);
                        // The reversed sum is added up from the records of other storno documents,
                        // so it can be compared with SummaOpl in the row, which also leaves this
                        // storno out.
                        const TSelectedRows now = payments_sql::Rows(
                            conn,
                            "SELECT m.Summa, m.SummaToOpl" + k + " AS Given,\n"
                            "  (SELECT SUM(s.Summa) FROM StornoByPlat s WHERE s.IdPlat = m.Id AND s.TypeKontragent = :Kind\n"
                            "    AND s.IdPlatStorno <> :IdPlatStorno) AS Reversed\n"
                            "FROM Main m WHERE m.Id = :Id",
                            {{"Kind", Value(K)}, {"IdPlatStorno", Value(IdPlatStorno)}, {"Id", Value(idPlat)}});
                        const double summaNow = now.Empty() ? 0.0 : vnum(now.First("Summa"));
                        const double reversedNow = now.Empty() ? 0.0 : vnum(now.First("Reversed"));
                        const double reversedThen = qx::db::floatOf(rows, "SummaOpl");
                        // Both conditions must hold. With a payment of 100, 40 reversed by others
                        // at opening and 70 now, a part of 50 is refused because 30 is left, while
                        // a part of 30 still passes. The 0.005 absorbs differences below half a
                        // kopeck.
                        if (reversedNow > reversedThen + 0.005 && part > RoundToDigits(2, summaNow - reversedNow) + 0.005)
                            throw std::runtime_error("Платеж № " + Trim(rows.fieldByName("NDoc").asString()) + " от " +
                                                     FormatDateTime("dd/mm/yyyy", qx::db::dateOf(rows, "DateDoc")) +
                                                     " сторнирован на другой рабочей станции");
                        // What the payment has not allocated nor lost to other
                        // storno payments goes first; the rest is taken back
                        // from its documents.
                        const double free =
                            std::max(0.0, (summaNow - (now.Empty() ? 0.0 : vnum(now.First("Given")))) - reversedNow);
                        // With a sum of 100, 50 given to documents and 20 reversed by others, 30
                        // is free. A part of 50 then takes 20 back from the documents, a part of
                        // 25 takes nothing back, and with nothing free the whole part is taken
                        // back.
                        const double back = free > 0 ? (part < free ? 0.0 : part - free) : part;
                        // A negative result means failure, with the reason in LastError. It is
                        // turned into an exception so that the operation stops.
                        if (AddStornoLink(IdPlatStorno, idPlat, K, Currency::fromDouble(part)) < 0)
                            throw std::runtime_error(LastError);
                        AddStornoDocLinks(idPlat, IdPlatStorno, K, RoundMoney(back));
                    }
                    // Runs after the records of this payment are written, so that the stored total
                    // includes the new part.
                    UpdateSummaToStorno(idPlat, K);
                }
                probe("records written");
            });
            confirmed = true;
        }
        wait.HideMessage();
        // Neither kind applied: the sum is zero, or the side chosen by the sign holds no
        // counterparty of the needed kind.
        if (kinds == 0) ShowInfo("Документ не является сторнирующим");
        return confirmed;
    } catch (const std::exception& e) {
        wait.HideMessage();
        LastError = e.what();
        ShowError(kAllocError + LastError);
        return false;
    }
}
