// The row calculation of the document service (TShopDoc::CalcRow) over a
// row dataset.

#include "documents/DocRowCalc.h"
#include "documents/DocTotals.h"
#include "documents/DocumentSettings.h"
#include "documents/DocRowModel.h"
#include "costing/ModelCalc.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/LockedState.h"
#include "core/data/Module.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopInvoice.h"
#include "references/csCurrency.h"
#include "platform/os/NameValue.h"
#include "stock/ShopTempKart.h"
#include "ui/base/WaitMessage.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Value.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// A column the dataset lacks and a column holding NULL both read as zero, so a caller cannot tell
// them from a stored zero. The value passes through its raw form and never through a double, which
// keeps its fraction exact.
Currency moneyField(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

// The document's header, read in the connection's transaction.
void openHeader(TcsViewQuery& H, TqxSqlConnection& Conn, int IdDoc) {
    H.SetSQLConnection(&Conn);
    H.SetSQL("SELECT * FROM Main WHERE Id = :IdDoc");
    OpenByParam(&H, "IdDoc", Variant(IdDoc));
}

// Follows the same rule as moneyField: a missing column or NULL gives 0.
double floatField(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// The columns a row calculation reads, looked up once per dataset: a
// document's rows are read one after another through the same fields.
struct RowFields {
    // Looks every column up by name once. The pointers belong to the dataset and stay null where
    // it has no such column, so a RowFields must not outlive the dataset it was built from.
    explicit RowFields(const qx::db::DataSet& Row) {
        for (size_t i = 0; i < std::size(kMoney); ++i) money[i] = Row.findField(kMoney[i]);
        for (size_t i = 0; i < std::size(kFloat); ++i) floats[i] = Row.findField(kFloat[i]);
        labelNDS = Row.findField("Label_NDS");
        labelNP = Row.findField("Label_NP");
    }
    // The stored row's columns, for a statement that reads only these.
    static std::string columns(const char* Table) {
        // The float columns come first because only their loop handles the leading comma; the
        // money loop always writes one. For the table "Doc" the text begins "Doc.Kol, Doc.NP,
        // Doc.NDS". The two label columns are not in it, and the statement that uses this list has
        // to select them under their aliases.
        std::string out;
        for (const char* c : kFloat) out += std::string(out.empty() ? "" : ", ") + Table + "." + c;
        for (const char* c : kMoney) out += std::string(", ") + Table + "." + c;
        return out;
    }
    // The position of a name is its meaning: readRow pairs entry i with entry i of its own array
    // of members. A new column goes into both lists at the same place, otherwise values land in
    // the wrong members or the index runs past the end.
    static constexpr const char* kMoney[] = {"Cena",     "Cena_R",      "CenaPrice",  "CenaP",      "Summa",
                                             "SummaNP",  "SummaNDS",    "SummaOutNDS", "SummaOutNP", "CenaOutNDS",
                                             "Summa_Nac", "Cena_Nac",   "Skidka",     "Nakidka",    "CenaV",
                                             "SummaV"};
    // readRow takes these by number: 0 is Kol, 1 is NP, 2 is NDS and 3 is Proc_Nac. Reordering the
    // names means changing those numbers too.
    static constexpr const char* kFloat[] = {"Kol", "NP", "NDS", "Proc_Nac"};
    const qx::db::Field* money[std::size(kMoney)];
    const qx::db::Field* floats[std::size(kFloat)];
    const qx::db::Field* labelNDS;
    const qx::db::Field* labelNP;
};

// Builds the row from fields that are already looked up, so in a loop over a dataset only the
// values are read again. The result is a copy and can be changed without touching the dataset.
TDocRow readRow(const RowFields& F) {
    auto m = [&](size_t i) {
        const qx::db::Field* f = F.money[i];
        return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
    };
    auto d = [&](size_t i) {
        const qx::db::Field* f = F.floats[i];
        return f && !f->isNull() ? f->asFloat() : 0;
    };
    TDocRow r;
    r.Kol = d(0);
    r.NP = d(1);
    r.NDS = d(2);
    r.Proc_Nac = d(3);
    // Lists the members in the order of kMoney; the loop below fills them by index.
    Currency* money[] = {&r.Cena,     &r.Cena_R,      &r.CenaPrice,  &r.CenaP,      &r.Summa,    &r.SummaNP,
                         &r.SummaNDS, &r.SummaOutNDS, &r.SummaOutNP, &r.CenaOutNDS, &r.Summa_Nac, &r.Cena_Nac,
                         &r.Skidka,   &r.Nakidka,     &r.CenaV,      &r.SummaV};
    for (size_t i = 0; i < std::size(money); ++i) *money[i] = m(i);
    // The label's rates stay unset when the column is absent or NULL, unlike the row's own rates,
    // which become 0. TDocTotals::Add turns an unset rate into 0 itself.
    if (F.labelNDS && !F.labelNDS->isNull()) r.LabelNDS = F.labelNDS->asFloat();
    if (F.labelNP && !F.labelNP->isNull()) r.LabelNP = F.labelNP->asFloat();
    return r;
}

// For a single row: the columns are looked up again at each call, so a loop should keep a
// RowFields instead.
TDocRow readRow(const qx::db::DataSet& Row) { return readRow(RowFields(Row)); }

} // namespace

// Has two ways to deliver its result. With Params the list is refilled and the dataset is left as
// it was; without it the calculated values go into the fields of Row. Changed reports a difference
// in either case.
void TShopDoc::CalcRow(qx::db::DataSet& Row, TSqlParamValues* Params, TDateTime /*Date*/, const Moves& DocMove,
                       bool IsNP, const TDocRowCalc& Extra, bool RecalcRates, bool UseNDS, bool& Changed) {
    TDocRow r = readRow(Row);
    // The values as read, kept so that each put below can tell a changed value from an equal one.
    const TDocRow before = r;

    TDocRowCalc calc = Extra;
    calc.NPInCena = DocMove.NPInCena == 1;
    calc.ChangeCenaIfOutNP = DocMove.ChangeCenaIfOutNP;
    calc.NalogFromCena2 = DocMove.NalogFromCena2;
    // The second price needs both the kind of movement and a Cena_R column in this dataset. The
    // same flag later decides whether Summa_Nac, Proc_Nac and Cena_Nac become parameters.
    calc.UseCena2 = DocMove.UseCena2 && Row.findField("Cena_R");
    calc.UseNP = DocMove.UseNP;
    calc.KeepDiscount = DocMove.UseSkidka > 0 || DocMove.ShowColumnSkidkaByRow;
    calc.IsNP = IsNP;
    calc.UseNDS = UseNDS;
    calc.RecalcRates = RecalcRates;
    // Either the business object's setting or the caller is enough to turn the four-digit
    // calculation on; the caller cannot turn it off.
    calc.Vat4Digits = DocumentSettingsOf(shop_).isCalcNDSW4Digit || Extra.Vat4Digits;
    Changed = CalcDocRow(r, calc);

    // One routine puts every value: into the parameters, or into the field
    // when it exists and differs.
    auto putMoney = [&](const char* name, Currency now, Currency was, bool param) {
        // The param flag counts only in parameter mode; field mode ignores it and compares values.
        // A NULL field is written even when the values are equal, because NULL was read as 0: a
        // NULL SummaNP with a calculated 0 becomes a stored 0.
        if (Params) {
            if (param) Params->push_back({name, now});
            return;
        }
        qx::db::Field* f = Row.findField(name);
        if (f && (now != was || f->isNull())) f->setAsCurrency(now.raw());
    };
    auto putFloat = [&](const char* name, double now, double was, bool param) {
        if (Params) {
            if (param) Params->push_back({name, now});
            return;
        }
        qx::db::Field* f = Row.findField(name);
        if (f && (now != was || f->isNull())) f->setAsFloat(now);
    };
    // A list used for an earlier row must not leave its entries behind. It is emptied here and not
    // later, since CalcRowSums appends to the same list at the end.
    if (Params) Params->clear();
    // The price becomes a parameter only when the calculation changed it, while the rates and sums
    // below are passed every time. A statement built from the list therefore cannot count on
    // finding Cena in it.
    putMoney("Cena", r.Cena, before.Cena, r.Cena != before.Cena);
    // A false flag keeps a value out of the parameters for good: Cena_R, CenaP, Nakidka, Skidka
    // and CenaV reach only a dataset that has those fields.
    putMoney("Cena_R", r.Cena_R, before.Cena_R, false);
    putMoney("CenaP", r.CenaP, before.CenaP, false);
    putMoney("Nakidka", r.Nakidka, before.Nakidka, false);
    putMoney("Skidka", r.Skidka, before.Skidka, false);
    putFloat("NP", r.NP, before.NP, true);
    putFloat("NDS", r.NDS, before.NDS, true);
    putMoney("Summa", r.Summa, before.Summa, true);
    putMoney("SummaNDS", r.SummaNDS, before.SummaNDS, true);
    putMoney("SummaNP", r.SummaNP, before.SummaNP, true);
    putMoney("SummaOutNDS", r.SummaOutNDS, before.SummaOutNDS, true);
    putMoney("SummaOutNP", r.SummaOutNP, before.SummaOutNP, true);
    putMoney("CenaOutNDS", r.CenaOutNDS, before.CenaOutNDS, true);
    putMoney("Summa_Nac", r.Summa_Nac, before.Summa_Nac, calc.UseCena2);
    putFloat("Proc_Nac", r.Proc_Nac, before.Proc_Nac, calc.UseCena2);
    putMoney("Cena_Nac", r.Cena_Nac, before.Cena_Nac, calc.UseCena2);
    putMoney("CenaV", r.CenaV, before.CenaV, false);
    // With a currency and a parameter list, CalcRowSums adds SummaV itself, so putting it here as
    // well would give the list two entries of one name. In field mode it is written here and then
    // replaced if the currency sum differs.
    if (Extra.IdCurrency < 1 || !Params) putMoney("SummaV", r.SummaV, before.SummaV, true);
    // Only an explicit 0 becomes 1. NULL and other values stay as they are, and in parameter mode
    // the mark is not touched.
    if (!Params)
        if (qx::db::Field* f = Row.findField("IsEdit"); f && !f->isNull() && f->asInteger() == 0) f->setAsInteger(1);
    // Comes last because in field mode the currency sums are worked out from Cena and SummaNP as
    // they were just written to the row. Its own flag is joined to Changed, since CalcRowSums
    // resets the flag it is given.
    if (Extra.IdCurrency >= 1) {
        bool currency = false;
        CalcRowSums(Row, Params, DocMove, Extra.IdCurrency, Extra.Rate, currency);
        Changed = Changed || currency;
    }
}

// Works out the row's price and sum in the document's currency from the values that stand in Row,
// not from a TDocRow. Changed is set for both modes, but only SummaV can go into the parameters.
void TShopDoc::CalcRowSums(qx::db::DataSet& Row, TSqlParamValues* Params, const Moves& DocMove, int IdCurrency,
                           double Rate, bool& Changed) {
    Changed = false;
    TcsCurrency& cur = DocCurrencies(shop_);
    // The main currency, a rate of 1 and a rate of zero or below all mean there is nothing to
    // convert. Then SummaV is passed as zero in parameter mode, and the row's fields are left
    // alone.
    const bool foreign = IdCurrency >= 1 && IdCurrency != cur.IdMainCurrency && Rate > 0 && Rate != 1;
    if (!foreign) {
        if (Params) Params->push_back({"SummaV", Currency()});
        return;
    }
    const Currency cena = moneyField(Row, "Cena");
    // The unit price is converted first and the quantity multiplies the converted price, so the
    // sum follows the CenaV that the row shows. With a CenaV of 2.50 and a Kol of 3 the sum starts
    // from 7.50; rounding by the currency's own rule comes once, at the end.
    const Currency cenaV = Currency::fromDouble(cur.ToCurrencySum(IdCurrency, cena.toDouble(), Rate));
    double summaV = floatField(Row, "Kol") * cenaV.toDouble();
    const Currency summaNP = moneyField(Row, "SummaNP");
    // When NP is not part of the price, the quantity times price lacks it, so the converted tax is
    // added on top. With NPInCena set it is already inside and adding it would count it twice.
    if (DocMove.NPInCena == 0 && summaNP > Currency()) summaV += cur.ToCurrencySum(IdCurrency, summaNP.toDouble(), Rate);
    const Currency sumV = Currency::fromDouble(cur.RoundSum(IdCurrency, summaV));
    // Set before the two modes part, so a caller that only wants parameters also learns whether
    // the stored values are out of date.
    Changed = cenaV != moneyField(Row, "CenaV") || sumV != moneyField(Row, "SummaV");
    if (Params) {
        Params->push_back({"SummaV", sumV});
        return;
    }
    if (!Changed) return;
    if (qx::db::Field* f = Row.findField("CenaV")) f->setAsCurrency(cenaV.raw());
    if (qx::db::Field* f = Row.findField("SummaV")) f->setAsCurrency(sumV.raw());
}

TcsCurrency& DocCurrencies(TShop& Shop) {
    // The returned reference belongs to the business object either way; the caller must neither
    // free it nor keep it longer than Shop.
    if (Shop.csCurrency) return *Shop.csCurrency;
    // Without the program's currency service (a job, a test) the business
    // object keeps one of its own.
    struct Own {
        // The main currency is loaded at once because CalcRowSums compares the document's currency
        // with IdMainCurrency to decide whether to convert at all.
        explicit Own(TShop& S) : currency(S.DatabaseName()) { currency.LoadMainCurrency(); }
        TcsCurrency currency;
    };
    return Shop.Service<Own>().currency;
}

namespace {

// The calculated columns of a row the recalculation writes back.
constexpr const char* kRowUpdate =
    "UPDATE Doc SET Cena = :Cena, NP = :NP, NDS = :NDS, Summa = :Summa, SummaNDS = :SummaNDS, SummaNP = :SummaNP,\n"
    "  SummaOutNDS = :SummaOutNDS, SummaOutNP = :SummaOutNP, CenaOutNDS = :CenaOutNDS,\n"
    "  Summa_Nac = :Summa_Nac, Proc_Nac = :Proc_Nac, Cena_Nac = :Cena_Nac, Skidka = :Skidka\n"
    "WHERE Id = :Id";

// The names must match the placeholders of kRowUpdate one for one; only Id is missing and is bound
// by RecalcNalog. CenaV, SummaV, Cena_R, CenaP and Nakidka are in neither, so the recalculation
// leaves them in the row as stored.
TSqlParamValues RowUpdateParams(const TDocRow& r) {
    auto money = [](Currency c) { return qx::db::Value(c); };
    return {{"Cena", money(r.Cena)},
            {"NP", r.NP},
            {"NDS", r.NDS},
            {"Summa", money(r.Summa)},
            {"SummaNDS", money(r.SummaNDS)},
            {"SummaNP", money(r.SummaNP)},
            {"SummaOutNDS", money(r.SummaOutNDS)},
            {"SummaOutNP", money(r.SummaOutNP)},
            {"CenaOutNDS", money(r.CenaOutNDS)},
            {"Summa_Nac", money(r.Summa_Nac)},
            {"Proc_Nac", r.Proc_Nac},
            {"Cena_Nac", money(r.Cena_Nac)},
            {"Skidka", money(r.Skidka)}};
}

} // namespace

// Sets the calculation flags once for the whole document, since they depend on the kind of
// movement and not on the row. The mapping mirrors the one in CalcRow, except that UseCena2 is
// taken without asking for a Cena_R column; a flag added to one usually belongs in the other.
TDocTotals::TDocTotals(const Moves& Move, bool IsNP_, bool Vat4)
    : IsNP(IsNP_), calcNDS_(Move.CalcNDS), nalogFromCena2_(Move.NalogFromCena2), useZatrat_(Move.UseZatrat == 1) {
    calc_.NPInCena = Move.NPInCena == 1;
    calc_.ChangeCenaIfOutNP = Move.ChangeCenaIfOutNP;
    calc_.NalogFromCena2 = Move.NalogFromCena2;
    calc_.UseCena2 = Move.UseCena2;
    calc_.UseNP = Move.UseNP;
    calc_.KeepDiscount = Move.UseSkidka > 0 || Move.ShowColumnSkidkaByRow;
    calc_.IsNP = IsNP;
    calc_.UseNDS = calcNDS_;
    calc_.Vat4Digits = Vat4;
}

// Sorts a taxable base and its tax by rate. The comparison is exact, and an amount at a rate not
// listed here enters no bucket, although Add and AddCost still count it in the overall totals. At
// rate 0 only the base is kept.
void TDocTotals::bucket(double Rate, Currency Base, Currency Nds) {
    if (Rate == 0) Summa0 += Base;
    else if (Rate == 10) Summa10 += Base, NDS10 += Nds;
    else if (Rate == 18) Summa18 += Base, NDS18 += Nds;
    else if (Rate == 20) Summa20 += Base, NDS20 += Nds;
}

// Recalculates the row in place and then adds it to the totals, so afterwards r holds the values
// to store. The result says whether the row needs writing; the totals include it in both cases.
bool TDocTotals::Add(TDocRow& r, const TDocRowCalc& Calc) {
    bool changed = false;
    // The label's rate replaces the one stored in the row, and 0 stands in when the tax is off or
    // the label has none. A row stored at 18 whose label now says 20 is recalculated at 20 and
    // reported as changed.
    const double nds = calcNDS_ ? r.LabelNDS.value_or(0) : 0;
    const double np = IsNP ? r.LabelNP.value_or(0) : 0;
    if (nds != r.NDS || np != r.NP) changed = true, r.NDS = nds, r.NP = np;
    // The call has to stand before the "||". With changed first, a row whose rate was just
    // replaced would skip the calculation and keep its old sums.
    changed = CalcDocRow(r, Calc) || changed;
    SumNDS += r.SummaNDS;
    SumNP += r.SummaNP;
    SumSumma += r.Summa;
    SumNac += r.Summa_Nac;
    SumV += r.SummaV;
    SumKol += r.Kol;
    ++Count;
    if (calcNDS_) {
        // NP is taken out of the base, and the mark-up is added when the tax is counted from the
        // second price. With Summa 100, Summa_Nac 20 and SummaNP 5 the base is 115 in that case
        // and 95 otherwise.
        const Currency base = nalogFromCena2_ ? r.Summa + r.Summa_Nac - r.SummaNP : r.Summa - r.SummaNP;
        // Each row is rounded before it enters a bucket, so a bucket is a sum of rounded rows and
        // can differ slightly from the rounded overall sum. In four-digit mode the finer fraction
        // is kept here and Finish does the last rounding.
        const Currency b = calc_.Vat4Digits ? RoundMoney4(base.toDouble()) : RoundMoney(base.toDouble());
        const Currency v = calc_.Vat4Digits ? RoundMoney4(r.SummaNDS.toDouble()) : RoundMoney(r.SummaNDS.toDouble());
        bucket(r.NDS, b, v);
    }
    return changed;
}

// The tax on costs is kept apart from SumNDS but shares the rate buckets with the rows. CostSum
// takes every cost, while SumSumma takes it only when the kind of movement counts costs into the
// document's sum.
void TDocTotals::AddCost(double Rate, Currency Summa, Currency Vat) {
    if (calcNDS_) {
        CostNDS += Vat;
        bucket(Rate, RoundMoney(Summa.toDouble()), RoundMoney(Vat.toDouble()));
    }
    CostSum += Summa;
    if (useZatrat_) SumSumma += Summa;
}

// Belongs after the last Add and AddCost and before the totals are written. It matters only in
// four-digit mode, where the buckets still hold the finer fraction; the overall sums are not
// rounded here.
void TDocTotals::Finish() {
    if (calc_.Vat4Digits)
        for (Currency* b : {&Summa0, &Summa10, &Summa18, &Summa20, &NDS10, &NDS18, &NDS20}) *b = RoundMoney(*b);
}

// Recalculates a draft's rows, costs, model and header in one transaction that is committed only
// at the end. False comes with a reason in ErrorText, also for exceptions, which do not leave the
// method. True can carry text as well: the warning about sums that do not agree.
bool TShopDoc::RecalcNalog(int IdDoc, bool RecalcHeader, std::string& ErrorText, bool CheckDates, bool WriteLog) {
    ErrorText.clear();
    const std::string badId = "Не опреден ID документа или определен неправильно (Id=" + std::to_string(IdDoc) + ")";
    if (IdDoc < 1) {
        ErrorText = badId;
        return false;
    }
    try {
        TqxSqlConnection& conn = shop_.Connection();
        OwnGlobalTransaction tx(conn);
        TcsViewQuery h;
        openHeader(h, conn, IdDoc);
        if (h.isEmpty()) {
            ErrorText = badId;
            return false;
        }
        auto hInt = [&](const char* name) { return qx::db::intOf(h, name); };
        auto hMoney = [&](const char* name) {
            const qx::db::Field* f = h.findField(name);
            return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
        };
        const int idMoves = hInt("IdMoves");
        // Without a kind of movement and without a model there is nothing to calculate, which
        // counts as success. Past this line at least one of the two is present.
        if (idMoves < 1 && hInt("IdModelCalc") < 1) return true;
        const int status = hInt("Status");
        if (status >= 2) {
            ErrorText = "Закрытые документы не обрабатываются";
            return false;
        }
        if (status != 0) {
            ErrorText = "Пересчитывать налоги можно только в документе со статусом <Черновик>";
            return false;
        }
        const TDateTime date = h["DateDoc"].asDateTime();
        const int isInvoice = hInt("IsInvoice");
        // An empty refusal text means the dates allow the work. ErrorText is set only on a
        // refusal, so a successful second call does not wipe a warning added in between.
        auto datesAllow = [&] {
            if (!CheckDates) return true;
            const std::string why = DateActualRefusalText(
                DateActualRefusal(isInvoice, date, hInt("IdType1"), hInt("IdSpr1"), hInt("IdType2"), hInt("IdSpr2")));
            if (!why.empty()) ErrorText = why;
            return why.empty();
        };
        if (!datesAllow()) return false;
        // The dates were read before the work; another workstation may have
        // moved them since. Read again once the steps other modules add hold
        // a slot of the closing's gate, which a writer of the dates holds
        // whole while it writes them: it has written them before this read,
        // or waits until the recalculation is in.
        auto datesStillAllow = [&] {
            // Called right before each of the two commits, after all other writes. The steps run
            // first and the dates are judged second; the other way round the answer could be
            // outdated by the time of the commit.
            if (!CheckDates) return true;
            qx::modules::DocumentStepContext context{shop_, IdDoc, h};
            RunModuleDocumentSteps(qx::modules::DocumentOperation::Recalc, false, context);
            return datesAllow();
        };
        // The header is locked for the rest of the work, and it must still
        // be a draft: a posting on another workstation meanwhile wins.
        int64_t locked = 0;
        // Setting Status to itself changes nothing but makes the database lock the row. The
        // condition repeats the draft check at the moment of locking, and a count of zero means
        // the status has changed since the header was read.
        if (!exec("UPDATE Main SET Status = Status WHERE Id = :IdDoc AND Status = 0", {{"IdDoc", IdDoc}}, &locked))
            throw std::runtime_error(LastError);
        if (locked == 0) {
            ErrorText = "Пересчитывать налоги можно только в документе со статусом <Черновик>";
            return false;
        }
        // Written only once the lock is held, so the refusals above leave no entry in the log.
        if (WriteLog && shop_.User) shop_.User->WriteDocAction(0, IdDoc, 0, "Main", "Пересчет налогов по документу", 0);
        // Without a kind of movement, move keeps its default values; it is still handed to the
        // model below.
        Moves move;
        if (idMoves >= 1) shop_.ReadMoves(idMoves, move);
        // The document's calculation model with its stored values; its
        // values and statements go with the rows, in this transaction.
        std::unique_ptr<TModelCalc> model;
        if (hInt("IdModelCalc") > 0) {
            model = std::make_unique<TModelCalc>();
            model->DataBaseName = shop_.DatabaseName();
            model->ResetForDoc(IdDoc);
            SetModelCalcHeaderValues(model.get(), move, h);
            model->LoadModel(hInt("IdModelCalc"));
            model->LoadValues();
        }
        // Does nothing without a model. A failed step stops the following ones and throws, so the
        // commit is never reached and the model's error text becomes ErrorText.
        auto storeModel = [&] {
            if (!model) return;
            if (!model->SaveValues() || !model->ExecModelUpdateSQL() || !model->ExecParamUpdateSQL())
                throw std::runtime_error(model->LastError);
        };
        // The model cannot be null here: a document with neither a kind of movement nor a model
        // has already returned. Rows, costs and header totals are not touched on this path.
        if (idMoves < 1) {
            model->Calculate(-1);
            storeModel();
            if (!datesStillAllow()) return false;
            tx.commit();
            return true;
        }
        const bool useNDS = move.CalcNDS;
        TDocTotals totals(move, hInt("IsNP") == 1, DocumentSettingsOf(shop_).isCalcNDSW4Digit);

        // A calculation model's formulas may name any column of the row;
        // without one only the calculated columns are read. The rows are
        // found by their document and then sorted ("+ 0"): walking the key
        // of the whole table in order would pass every row of every other
        // document.
        TcsViewQuery rows;
        rows.SetSQLConnection(&conn);
        // The outer join keeps rows whose label is missing; their rates come back NULL and Add
        // counts them as 0. The label aliases are the names RowFields looks for.
        rows.SetSQL("SELECT " + (model ? std::string("Doc.*") : "Doc.Id, " + RowFields::columns("Doc")) +
                    ", Label.NP as Label_NP, Label.NDS as Label_NDS \n"
                    "FROM Doc  LEFT OUTER JOIN Label ON Doc.IdLabel = Label.Id\n"
                    "WHERE Doc.IdDoc = :IdDoc ORDER BY Doc.Id + 0");
        OpenByParam(&rows, "IdDoc", Variant(IdDoc));
        // Built once the dataset is open, because the columns are found by name in it; the loop
        // then only moves the row under the same fields.
        const RowFields fields(rows);
        const qx::db::Field& rowId = rows["Id"];
        // Changes are collected first and written after the dataset is closed, so the loop does
        // not update the table it is still reading.
        struct Update {
            int id;
            TSqlParamValues params;
        };
        std::vector<Update> updates;
        std::vector<std::string> rowIds;
        for (; !rows.eof(); rows.next()) {
            TDocRow r = readRow(fields);
            // A fresh copy for each row, so that the hook set for the model's formulas stays out
            // of the shared settings in totals.
            TDocRowCalc calc = totals.RowCalc();
            if (model) {
                calc.Model = ModelCalcRowHook(*model, rows, "Id");
                rowIds.push_back(std::to_string(rowId.asInteger()));
            }
            // Add runs for every row because the totals need them all; only rows it reports as
            // changed get an UPDATE.
            if (totals.Add(r, calc)) updates.push_back({rowId.asInteger(), RowUpdateParams(r)});
        }
        rows.close();
        if (model) {
            // The model is used again by storeModel after this dataset is closed, so its table
            // pointer is cleared first. KeepRows gets the ids of all rows read, changed or not.
            model->DocTable = nullptr;
            model->KeepRows(rowIds);
        }
        if (!updates.empty()) {
            // One statement, prepared once, for every changed row.
            TcsViewQuery update;
            update.SetSQLConnection(&conn);
            update.SetSQL(kRowUpdate);
            update.Prepare();
            for (const Update& u : updates) {
                // Every placeholder is bound again for each row, so no value of the previous row
                // can remain in the prepared statement.
                for (const auto& [name, value] : u.params) update.ParamByName(name) = qx::db::storedValue(value);
                update.ParamByName("Id") = u.id;
                update.ExecSQL();
            }
        }
        // The cost rows.
        struct CostRow {
            // The order of the members matters, as the rows are filled by position below. nds is
            // the rate stored in the cost row, rate the one it should have now.
            int id;
            Currency summa, summaNDS;
            double nds, rate;
        };
        std::vector<CostRow> costs;
        {
            // The query lives in its own block and is gone before the loop below updates the same
            // table. The rate is 0 when the movement has no NDS.
            TcsViewQuery z;
            z.SetSQLConnection(&conn);
            z.SetSQL("SELECT Doc_Z.Id, Doc_Z.Summa, Doc_Z.NDS, Doc_Z.SummaNDS, Zatrat.NDS AS ZatratNDS\n"
                     "FROM Doc_Z LEFT OUTER JOIN Zatrat ON Zatrat.Id = Doc_Z.IdZatrat\nWHERE Doc_Z.IdDoc = :IdDoc\n"
                     "ORDER BY Doc_Z.Id");
            OpenByParam(&z, "IdDoc", Variant(IdDoc));
            for (; !z.eof(); z.next())
                costs.push_back({z["Id"].asInteger(), Currency::fromRaw(z["Summa"].asCurrency()),
                                 Currency::fromRaw(z["SummaNDS"].asCurrency()), z["NDS"].asFloat(),
                                 useNDS ? z["ZatratNDS"].asFloat() : 0});
        }
        for (const CostRow& c : costs) {
            // The tax is contained in the sum, not added to it: 120 at a rate of 20 gives 120 * 20
            // / 120 = 20. A rate of 0 gives 0.
            const Currency vat = RoundMoney(c.summa.toDouble() * c.rate / (c.rate + 100));
            if (c.nds != c.rate || c.summaNDS != vat)
                if (!exec("UPDATE Doc_Z SET NDS = :NDS, SummaNDS = :SummaNDS WHERE Id = :Id",
                          {{"NDS", c.rate}, {"SummaNDS", vat}, {"Id", c.id}}))
                    throw std::runtime_error(LastError);
            totals.AddCost(c.rate, c.summa, vat);
        }
        // Comes after the costs because they share the buckets with the rows, and before the
        // header is compared, so that rounded values are compared and stored.
        totals.Finish();
        writeTaxTotals(h, IdDoc, totals, RecalcHeader);
        const Currency sumSumma = totals.SumSumma;
        // Without RecalcHeader the header keeps its Summa, so a difference from the rows is only
        // reported. A header of 100.00 against rows of 99.50 adds the warning, yet the
        // recalculation is still committed and returns true.
        if (!RecalcHeader && RoundMoney(hMoney("Summa")) != RoundMoney(sumSumma))
            ErrorText += " Внимание!!! Несоответствие \tсумм по документу. Сумма = " + RoundMoney(hMoney("Summa")).toFixed(2) +
                         " по строкам документа сумма = " + RoundMoney(sumSumma).toFixed(2);
        storeModel();
        if (!datesStillAllow()) return false;
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

namespace {

// The header updates of writeTaxTotals by their text.
struct TTaxTotalsWrites {
    // Keyed by the whole statement. writeTaxTotals builds three texts: tax columns only, the full
    // header, and the full header of an order with KolInvoice.
    std::map<std::string, std::unique_ptr<TcsViewQuery>> updates;
};

} // namespace

// Writes the totals to the header only where they differ from H, which must be the document's row
// as currently stored. It opens no transaction and relies on the caller's. A failure goes to
// LastError and is thrown on.
void TShopDoc::writeTaxTotals(const qx::db::DataSet& H, int IdDoc, const TDocTotals& T, bool RecalcHeader) {
    const bool isOrder = qx::db::intOf(H, "IsInvoice") == 1;
    // SummaNDS holds the tax of rows and costs together, and SummaNDS_Z the part from costs: 20 on
    // rows and 5 on costs are stored as 25 and 5. The comparison uses the same sum as the
    // parameters below, otherwise the header would look different every time.
    bool differs = moneyField(H, "SummaNP") != T.SumNP || moneyField(H, "SummaNDS") != T.SumNDS + T.CostNDS ||
                   moneyField(H, "SummaNDS_Z") != T.CostNDS || moneyField(H, "Summa0") != T.Summa0 ||
                   moneyField(H, "Summa10") != T.Summa10 || moneyField(H, "Summa18") != T.Summa18 ||
                   moneyField(H, "Summa20") != T.Summa20 || moneyField(H, "SummaNDS10") != T.NDS10 ||
                   moneyField(H, "SummaNDS18") != T.NDS18 || moneyField(H, "SummaNDS20") != T.NDS20;
    // These columns are compared only when they may be written; otherwise a different Summa would
    // cause an update that leaves it as it was.
    if (RecalcHeader)
        differs = differs || moneyField(H, "Summa") != T.SumSumma || moneyField(H, "Summa2") != T.SumNac ||
                  moneyField(H, "SummaV") != T.SumV || qx::db::intOf(H, "CountRow") != T.Count ||
                  moneyField(H, "SumZ") != T.CostSum ||
                  (isOrder && floatField(H, "KolInvoice") != T.SumKol);
    if (!differs) return;
    std::string sql = "UPDATE Main SET SummaNDS = :SummaNDS, SummaNP = :SummaNP, SummaNDS_Z = :SummaNDS_Z,"
                      "\t\tSumma0 = :Summa0, Summa10 = :Summa10, Summa18 = :Summa18, Summa20 = :Summa20,"
                      "\t\tSummaNDS10 = :SummaNDS10, SummaNDS18 = :SummaNDS18, SummaNDS20 = :SummaNDS20";
    std::vector<std::pair<std::string, Variant>> p = {
        {"SummaNDS", T.SumNDS + T.CostNDS}, {"SummaNP", T.SumNP},       {"SummaNDS_Z", T.CostNDS},
        {"Summa0", T.Summa0},               {"Summa10", T.Summa10},     {"Summa18", T.Summa18},
        {"Summa20", T.Summa20},             {"SummaNDS10", T.NDS10},    {"SummaNDS18", T.NDS18},
        {"SummaNDS20", T.NDS20},            {"IdDoc", IdDoc}};
    // The statement and the parameter list grow side by side. A placeholder added to one needs its
    // entry in the other, and KolInvoice appears only for orders.
    if (RecalcHeader) {
        sql += "\t\t, Summa = :Summa, Summa2 = :Summa2, SumZ = :SumZ, CountRow = :CountRow, SummaV = :SummaV ";
        p.push_back({"Summa", T.SumSumma});
        p.push_back({"Summa2", T.SumNac});
        p.push_back({"SumZ", T.CostSum});
        p.push_back({"CountRow", T.Count});
        p.push_back({"SummaV", T.SumV});
        if (isOrder) {
            sql += ", KolInvoice = :KolInvoice";
            p.push_back({"KolInvoice", T.SumKol});
        }
    }
    sql += "\tWHERE Id = :IdDoc";
    // Kept prepared for the business object (a few texts at most): an import
    // writes the totals of every document it brings.
    std::unique_ptr<TcsViewQuery>& q = shop_.Service<TTaxTotalsWrites>().updates[sql];
    try {
        TqxSqlConnection& conn = shop_.Connection();
        // A text used for the first time has an empty slot in the map, which is filled here. Later
        // calls find the query ready.
        if (!q) {
            q = std::make_unique<TcsViewQuery>();
            q->SetSQLConnection(&conn);
            q->SetSQL(sql);
        } else if (q->SQLConnection() != &conn) {
            // The business object may hold another connection than at the last call, so a kept
            // query is moved to the current one.
            q->SetSQLConnection(&conn);
        }
        for (const auto& [name, value] : p) q->ParamByName(name) = qx::db::storedValue(value);
        q->Prepare();
        q->ExecSQL();
    } catch (const std::exception& e) {
        LastError = e.what();
        throw std::runtime_error(LastError);
    }
}

namespace {

// The two reads of WriteRowTotals, kept prepared for the business object:
// an import writes the totals of every document it brings. Each is closed
// again when the call ends.
struct TRowTotalsReads {
    TcsViewQuery header, costs;
    // Closes the query before binding, since it may still be open from an earlier use. Connection
    // and text are set only when they differ, so that a repeated call keeps what is prepared.
    static TcsViewQuery& open(TcsViewQuery& Q, TqxSqlConnection& Conn, const char* Sql, int IdDoc) {
        Q.close();
        if (Q.SQLConnection() != &Conn) Q.SetSQLConnection(&Conn);
        if (Q.SQLText() != Sql) Q.SetSQL(Sql);
        Q.ParamByName("IdDoc") = qx::db::Value(IdDoc);
        Q.Prepare();
        Q.open();
        return Q;
    }
};

} // namespace

// Saves reading the rows again when the caller already has their totals from Add. The totals are
// stored as they stand, so in four-digit mode Finish must have been called before. A refusal or a
// failure returns false with the reason in ErrorText.
bool TShopDoc::WriteRowTotals(int IdDoc, const TDocTotals& Totals, std::string& ErrorText) {
    ErrorText.clear();
    TRowTotalsReads& reads = shop_.Service<TRowTotalsReads>();
    // Declared outside the try block, so it closes the reads after the transaction object is gone,
    // whichever way the call ends. The exception is swallowed because one leaving a destructor
    // would end the program.
    struct Close {
        TRowTotalsReads& r;
        ~Close() {
            try {
                r.header.close();
                r.costs.close();
            } catch (...) {
                // A read that cannot close is opened anew by the next call.
            }
        }
    } close{reads};
    try {
        TqxSqlConnection& conn = shop_.Connection();
        OwnGlobalTransaction tx(conn);
        TcsViewQuery& h = TRowTotalsReads::open(reads.header, conn, "SELECT * FROM Main WHERE Id = :IdDoc", IdDoc);
        auto hInt = [&](const char* name) { return qx::db::intOf(h, name); };
        // Only what the recalculation itself would sum: a new draft with a
        // kind of movement, no calculation model and no cost rows.
        TcsViewQuery& z =
            TRowTotalsReads::open(reads.costs, conn, "SELECT FIRST 1 Id FROM Doc_Z WHERE IdDoc = :IdDoc", IdDoc);
        // A document that does not fit is refused by an exception that the handler below turns
        // into ErrorText. IsNP has to agree because Add has already used it to choose the NP rate
        // of each row.
        if (h.isEmpty() || hInt("Status") != 0 || hInt("IdMoves") < 1 || hInt("IdModelCalc") > 0 ||
            (hInt("IsNP") == 1) != Totals.IsNP || Totals.CostSum != Currency() || !z.isEmpty())
            throw std::logic_error("Итоги документа (Id=" + std::to_string(IdDoc) +
                                   ") не могут быть записаны без пересчета налогов");
        // Passes true so that the sum, row count and currency sum are written along with the
        // taxes.
        writeTaxTotals(h, IdDoc, Totals, true);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Each line comes in as "label=quantity" and leaves as "label=price", the average price of the
// next units to be taken, oldest first. Opening stock 10 at 5.00, receipts of 20 at 6.00 and 30 at
// 7.00, 15 issued and 25 wanted: 15 at 6.00 and 10 at 7.00 make 160 / 25 = 6.40.
void TShopDoc::RecalcConsignPrices(std::vector<std::string>& Prices, int IdShop, int IdTypeSection, int IdSection,
                                   TDateTime Date) {
    TqxSqlConnection& conn = shop_.Connection();
    const qx::db::Value dat = qx::db::Value(Date);
    TcsViewQuery receipts;
    receipts.SetSQLConnection(&conn);
    // CalcFIFOCENAWONAC chooses the unit price without the mark-up. The condition on Kol keeps the
    // division from meeting zero, and the order by date is what makes the list below run from the
    // oldest receipt.
    receipts.SetSQL(std::string(CalcFIFOCENAWONAC
                                    ? "SELECT doc.kol, (doc.Summa)/kol as Cena FROM Doc left outer join main on Main.id = doc.iddoc "
                                    : "SELECT doc.kol, (doc.Summa+Doc.Summa_nac)/kol as Cena FROM Doc left outer join main on "
                                      "Main.id = doc.iddoc ") +
                    "\nWHERE Doc.IdLabel = :IdLabel  AND Doc.Kol <>0 AND"
                    "\n\tMain.IdSpr1 + 0 = :IdSection AND Main.IdType1+0 = :IdTypeSection"
                    "\n\tAND Main.Datedoc <= :Dat AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0"
                    "\nORDER BY Main.DateDoc");
    TcsViewQuery issues;
    issues.SetSQLConnection(&conn);
    // Issues are found by the document's second side, receipts by its first. Both count only
    // documents past draft that are not orders, up to the same date, so the two quantities can be
    // set against each other.
    issues.SetSQL("SELECT SUM(doc.Kol) AS k FROM Doc join main on Main.id = doc.iddoc \n"
                  "WHERE Doc.IdLabel = :IdLabel AND \n"
                  "\tMain.IdSpr2 + 0 = :IdSection AND Main.IdType2+0 = :IdTypeSection\n"
                  "\tAND Main.Datedoc <= :Dat AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0");
    TcsViewQuery opening;
    opening.SetSQLConnection(&conn);
    // Has no date and no section type, which is why bind leaves those two parameters out for this
    // query.
    opening.SetSQL("SELECT Kol0 FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection");
    // The opening price is kept by the prices of the group; a database
    // without that column has none.
    std::unique_ptr<TcsViewQuery> openingPrice;
    try {
        // An exception for a missing column leaves openingPrice null, and p0 then stays 0 for
        // every line.
        const std::string column = CheckedFieldName(conn, "LabelCena", "Cena_P0");
        openingPrice = std::make_unique<TcsViewQuery>();
        openingPrice->SetSQLConnection(&conn);
        openingPrice->SetSQL("SELECT " + column + " AS P0 FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop");
    } catch (const std::invalid_argument&) {
    }
    // A long list says how far it has gone, every 50 lines.
    std::unique_ptr<TWaitMessage> wait =
        Prices.size() >= 50 ? ShowWaitMessage("Пересчет консигнационных цен") : nullptr;
    size_t index = 0;
    for (std::string& line : Prices) {
        if (wait && index % 50 == 0) wait->ShowMessage("Пересчет консигнационных цен: " + std::to_string(index));
        ++index;
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const int idLabel = StrToIntSafe(Trim(nv.name));
        // A line without "=" asks for no quantity. It can still get a price if opening stock is
        // left.
        const double wanted = nv.hasEquals ? StrToFloatSafe(Trim(nv.value)) : 0;
        auto bind = [&](TcsViewQuery& q) {
            q.close();
            q.ParamByName("IdLabel") = idLabel;
            q.ParamByName("IdSection") = IdSection;
            if (&q != &opening) {
                q.ParamByName("IdTypeSection") = IdTypeSection;
                q.ParamByName("Dat") = dat;
            }
            q.open();
        };
        bind(opening);
        const double k0 = opening.isEmpty() ? 0 : opening["Kol0"].asFloat();
        opening.close();
        double p0 = 0;
        if (openingPrice) {
            openingPrice->close();
            openingPrice->ParamByName("IdLabel") = idLabel;
            openingPrice->ParamByName("IdShop") = IdShop;
            openingPrice->open();
            if (!openingPrice->isEmpty()) p0 = openingPrice->fieldByName("P0").asFloat();
            openingPrice->close();
        }
        bind(issues);
        double consumed = issues.isEmpty() ? 0 : issues["k"].asFloat();
        issues.close();
        double openingLeft = k0;
        // Issued goods use up the opening stock before any receipt. With 10 in stock and 15
        // issued, none of the stock is left and 5 remain to be taken from receipts.
        if (k0 > 0 && consumed > 0) {
            if (k0 >= consumed) openingLeft = k0 - consumed, consumed = 0;
            else consumed -= k0, openingLeft = 0;
        }
        struct Receipt {
            double kol, cena;
        };
        std::vector<Receipt> list;
        bind(receipts);
        for (; !receipts.eof(); receipts.next()) list.push_back({receipts["kol"].asFloat(), receipts["Cena"].asFloat()});
        receipts.close();
        size_t i = 0;
        double rest = 0;
        bool hasRest = false;
        while (i < list.size() && consumed > 0) {
            // The receipt is larger than what is still to be used up, so part of it remains. One
            // used up exactly takes the other branch: 20 against 20 leaves no rest, and pricing
            // starts with the next receipt untouched.
            if (consumed - list[i].kol < 0) {
                rest = list[i].kol - consumed;
                hasRest = true;
                consumed = 0;
            } else {
                consumed -= list[i].kol;
            }
            // Moves on after a partly used receipt as well, which is why its price is read from
            // list[i - 1] further down.
            ++i;
        }
        double cost = 0, quantity = 0;
        // The opening stock left over enters whole, even when it exceeds the wanted quantity. The
        // average does not suffer: with 40 left and 10 wanted nothing is added from receipts and
        // the price is simply p0.
        if (openingLeft > consumed) {
            cost += (openingLeft - consumed) * p0;
            quantity += openingLeft - consumed;
        }
        if (hasRest) {
            // The inner maximum covers opening stock that already exceeds the wanted quantity;
            // without it the amount taken would be negative.
            const double take = std::min(rest, std::max(0.0, wanted - quantity));
            cost += take * list[i - 1].cena;
            quantity += take;
        }
        for (; i < list.size() && quantity < wanted; ++i) {
            const double take = std::min(wanted - quantity, list[i].kol);
            cost += take * list[i].cena;
            quantity += take;
        }
        // With nothing to price, for example when issues have used up all stock and receipts, the
        // price is 0.00 and no division takes place.
        const Currency price = quantity > 0 ? RoundMoney(cost / quantity) : Currency();
        qx::os::setValueOfLine(line, price.toFixed(2));
    }
}

namespace {

// A static inside the function is created at first use, so the setter works even when it is called
// while other globals are still being initialised.
DocumentPaymentChecks& paymentChecks() {
    static DocumentPaymentChecks checks;
    return checks;
}

} // namespace

// Hands back the former checks so that a caller can put them back later. An empty value switches
// the payment step of CheckDocument off.
DocumentPaymentChecks SetDocumentPaymentChecks(DocumentPaymentChecks Checks) {
    DocumentPaymentChecks previous = std::move(paymentChecks());
    paymentChecks() = std::move(Checks);
    return previous;
}

// Runs a series of independent checks on one document and returns no result; findings are shown to
// the user or corrected. A failed correction does not stop the checks that follow.
void TShopDoc::CheckDocument(int IdDoc, bool ShowSumMismatch) {
    TqxSqlConnection& conn = shop_.Connection();
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Проверка документа");
    auto step = [&](const char* text) {
        if (wait) wait->ShowMessage(text);
    };
    // Each fix is a short transaction of its own, after its question.
    auto inTransaction = [&](const std::function<bool()>& Fix) {
        // False stands for both a refused fix and an exception, whose text is dropped here. In
        // either case the commit is not reached.
        try {
            OwnGlobalTransaction tx(conn);
            if (!Fix()) return false;
            tx.commit();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    int idType[2] = {0, 0}, idSpr[2] = {0, 0}, status = 0, countRow = 0, idMoves = 0, isInvoice = 0;
    std::string nameSpr[2];
    Currency summa;
    {
        // The header values are copied into locals and the query is closed on both paths, so it is
        // not left open while later steps ask the user or write.
        TcsViewQuery& h = OpenHeader(IdDoc);
        if (h.isEmpty()) {
            h.close();
            // Reservations left by a document that is gone.
            TShopTempKart temp(shop_);
            inTransaction([&] { return temp.DeleteByDoc(IdDoc, 0) && temp.DeleteByDoc(IdDoc, 1); });
            return;
        }
        auto i = [&](const char* n) {
            const qx::db::Field* f = h.findField(n);
            return f && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
        };
        idType[0] = i("IdType1"), idType[1] = i("IdType2"), idSpr[0] = i("IdSpr1"), idSpr[1] = i("IdSpr2");
        status = i("Status");
        countRow = i("CountRow");
        idMoves = i("IdMoves");
        isInvoice = i("IsInvoice");
        summa = Currency::fromRaw(h["Summa"].asCurrency());
        nameSpr[0] = Trim(h["NameSpr1"].asString());
        nameSpr[1] = Trim(h["NameSpr2"].asString());
        h.close();
    }
    // One stock-keeping side is enough. The sums, reservations and shipped quantities are checked
    // only then; balances and payments are checked for every document.
    if (isStockKeeping(idType[0]) || isStockKeeping(idType[1])) {
        step("Проверка соответствия суммы в заголовке документа и по строкам");
        Currency total;
        int count = 0;
        // The sum takes goods and costs together, but the count takes goods rows only, as CountRow
        // in the header is written by the recalculation.
        for (const char* table : {"Doc", "Doc_Z"}) {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL(std::string("SELECT Sum(Summa) AS S, Count(*) AS cnt FROM ") + table + " WHERE IdDoc = :IdDoc");
            OpenByParam(&q, "IdDoc", Variant(IdDoc));
            total += Currency::fromRaw(q["S"].asCurrency());
            if (std::string(table) == "Doc") count = q["cnt"].asInteger();
        }
        // The mismatch is only shown, never corrected, and only when the caller asks for it. Sums
        // are compared after rounding, so a smaller fraction raises no warning.
        if ((RoundMoney(summa) != RoundMoney(total) || countRow != count) && ShowSumMismatch)
            ShowInfo("Внимание!!! Сумма по документу:" + RoundMoney(total).toFixed(2) +
                     " Количество строк: " + std::to_string(count) + "\r" + "В заголовке документа прописано: " +
                     "Сумма по документу:" + RoundMoney(summa).toFixed(2) + " Количество строк: " +
                     std::to_string(countRow) + "\r" + "Проверьте документ !!!");

        step("Проверка зарезервированного количества по документу");
        Moves move;
        if (idMoves > 0 && shop_.ReadMoves(idMoves, move) && move.RememberTempKartByExit) {
            TShopTempKart temp(shop_);
            const bool byBatch = move.TypeKart == 2 || move.TypeKart == 3;
            inTransaction([&] {
                // The document is held, as its posting and taking back hold
                // it, and its status read again: posted or taken back on
                // another workstation since it was read above, it keeps the
                // reserve its status gives it, not the one of then.
                const TSelectedRows held = RequireLockedState(conn, DocStatusRow(IdDoc));
                const bool draft = qx::db::intOf(held.First("Status")) == 0;
                // The old reservation is removed first, and only a draft gets a new one. Both
                // steps share a transaction, so if rebuilding fails the removal is not committed
                // either.
                return temp.DeleteByDoc(IdDoc, -1) &&
                       (!draft || temp.RebuildForDoc(IdDoc, idSpr[1], 0, byBatch, isInvoice > 0, true));
            });
        }

        if (shop_.UseInvoice && isInvoice > 0) {
            step("Проверка количества отгружено по заказу");
            TShopInvoice& orders = shop_.Service<TShopInvoice>();
            // The first call only checks and the last one corrects. The chain stops as soon as the
            // quantities agree or the user declines, so the error message appears only after a
            // correction that was agreed to and failed.
            if (!orders.RecalcShipped(IdDoc, false) &&
                AnyDialog("Проверка количества отгружено по заказу", "Найдены ошибки. Исправлять ?",
                          "Да(bkOk);?Нет(bkCancel)") == 1 &&
                !orders.RecalcShipped(IdDoc, true))
                ShowInfo("Ошибка при обновлении количества отгружено по заказу");
        }
    }
    step("Проверка текущего сальдо справочника");
    for (int side = 0; side < 2; ++side) {
        // A side without a directory entry or with a correct balance is skipped, so the user is
        // asked only about real differences, once per side.
        if (idSpr[side] <= 0 || shop_.IsSprSaldoValid(idSpr[side])) continue;
        if (AnyDialog("Проверка текущего сальдо",
                      "Найдены ошибки по текущему сальдо у аналитики: '" + nameSpr[side] + "'. " + "Исправлять ?",
                      "Да(bkOk);?Нет(bkCancel)") == 1)
            shop_.RecalcSprSaldo(idSpr[side]);
    }
    // Drafts are left out, judged by the status read at the start. The check is called outside any
    // transaction of this method and has to open its own if it writes.
    if (status > 0 && paymentChecks()) {
        step("Проверка суммы оплачено в документе");
        paymentChecks()(shop_, IdDoc);
    }
}
