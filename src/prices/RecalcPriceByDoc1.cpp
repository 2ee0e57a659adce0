/*
 * Prices the goods of one or more documents in the price columns of a price list, lets single
 * prices be retyped, and writes the marked ones. Load reads the settings and column formulas into
 * Calc, selects the document rows and, with price groups on, the other goods of those groups, and
 * passes each row through TRecalcByDoc1::Compute. The results stay in Lines, which SetNewPrice
 * changes and Write stores, so Load has to come first. The formula callback finds its item through
 * the shared member evalLabel_, which must be set before a formula is evaluated.
 */
#include "prices/RecalcPriceByDoc1.h"
#include "prices/RecalcPriceByDoc.h"
#include "prices/DocPriceCalc.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "documents/StockBeforeDate.h"
#include "references/csCurrency.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "prices/csDocPrice.h"


// The formula is upper-cased because Compute looks for upper-case names in it. The part up to the
// closing bracket of Curs must stay exactly as spelled, without spaces: Compute replaces that very
// text when the price comes from the document. With a last price of 200, a rate of 1 and
// Label.Nacenka 15 it gives 230.
std::string TRecalcByDoc1::DefaultBasicFormula() {
    return UpperCaseRus("LabelCena.LastCena_P*Curs(LabelCena.IdLastCurrency) * (100 + Label.Nacenka)/ 100");
}

// Starts from the stored prices, then goes through the columns from left to right and replaces the
// price of each column that has a formula. LP is the receipt price in its own currency and LPB the
// same price in the base currency. Nothing is read from the database here directly; prices come
// from Row and from the Evaluate callback.
TRecalcByDocResult TRecalcByDoc1::Compute(const TRecalcByDocRow& Row) const {
    TRecalcByDocResult r;
    const bool fromDoc = LastFromDoc();
    int lastCurrency = 0;
    // A price taken from the document counts as base currency: the rate is 1, LPB equals LP and
    // lastCurrency stays 0, whatever currency the item's stored last price has.
    if (fromDoc) {
        r.LP = LastCenaPWithCast ? Row.DocCenaSeb : Row.DocCena;
        r.Rate = 1;
        r.LPB = r.LP;
    } else {
        r.LP = Row.LastCenaP;
        lastCurrency = Row.IdLastCurrency;
        if (lastCurrency == 0 || lastCurrency == BaseCurrency) {
            r.Rate = 1;
            r.LPB = r.LP;
        } else {
            // LP keeps its own currency and only LPB is converted. Without the ToBaseSum callback,
            // a last price of 10 at a rate of 90 gives an LPB of 900.
            r.Rate = Row.LastRate;
            r.LastCurrency = lastCurrency;
            r.LPB = Currency::fromDouble(ToBaseSum ? ToBaseSum(lastCurrency, r.LP.toDouble(), r.Rate)
                                                   : r.LP.toDouble() * r.Rate);
        }
    }
    const size_t n = Columns.size();
    r.NewPrices.assign(n, Currency());
    r.Markups.assign(n, 0.0);
    // A column beyond the end of Row.Stored starts from a price of 0.
    for (size_t i = 0; i < n && i < Row.Stored.size(); ++i) r.NewPrices[i] = Row.Stored[i];

    // Markup of a column's price over the receipt price, in percent to 3 digits. When both share a
    // currency they are compared directly, so no rate rounding gets in: LP 200 and price 250 give
    // 25. Otherwise the price is brought to the base currency and compared with LPB: LPB 900 and a
    // base price of 1080 give 20. A zero receipt price gives 0 instead of a division by zero.
    auto markupOf = [&](size_t i) {
        const TRecalcByDocColumn& c = Columns[i];
        const Currency p = r.NewPrices[i];
        double m = 0;
        if (c.Currency == lastCurrency) {
            if (!r.LP.isZero()) m = (p - r.LP).toDouble() / r.LP.toDouble() * 100;
        } else {
            const double pb = c.Rate > 0 ? RoundToDigits(4, ToBaseSum ? ToBaseSum(c.Currency, p.toDouble(), c.Rate)
                                                                     : p.toDouble() * c.Rate)
                                         : p.toDouble();
            if (!r.LPB.isZero()) m = (pb - r.LPB.toDouble()) / r.LPB.toDouble() * 100;
        }
        return RoundToDigits(3, m);
    };
    // These markups belong to the stored prices. A column without a formula keeps both its stored
    // price and this markup, while the loop below computes the markup again for each column it
    // reprices.
    for (size_t i = 0; i < n; ++i) r.Markups[i] = markupOf(i);

    for (size_t i = 0; i < n; ++i) {
        const int column = static_cast<int>(i + 1);
        const TRecalcByDocColumn& c = Columns[i];
        std::string formula = UpperCaseRus(Trim(c.Formula));
        const bool own = !formula.empty();
        // The default formula steps in for the basic column alone; another column with a blank
        // formula is skipped and keeps its stored price.
        if (!own && column == NPriceBasic) formula = DefaultBasicFormula();
        if (formula.empty()) continue;
        // This row's new prices of the earlier columns, whole words only.
        for (size_t j = 0; j < i; ++j) {
            // The qualified name goes first, so that replacing the short name cannot leave a bare
            // "LABELCENA." in front of a number. Whole-word matching keeps CENAPRICE1 from being
            // found inside CENAPRICE10. A formula naming its own column or a later one is not
            // changed here, and that name goes on to Evaluate.
            const std::string value = TcsDocPrice::FormatPrice(r.NewPrices[j]);
            formula = ReplaceWholeWordCase("LABELCENA.CENAPRICE" + std::to_string(j + 1), formula, value);
            formula = ReplaceWholeWordCase("CENAPRICE" + std::to_string(j + 1), formula, value);
        }
        // The product with CURS must be replaced before the bare name. The document's price is
        // already treated as base currency, so the rate has to disappear together with the name;
        // the other order would leave the multiplication by the stored currency's rate in the
        // formula.
        if (fromDoc) {
            const std::string lp = TcsDocPrice::FormatPrice(r.LP);
            formula = ReplaceWholeWordCase("LABELCENA.LASTCENA_P*CURS(LABELCENA.IDLASTCURRENCY)", formula, lp);
            formula = ReplaceWholeWordCase("LABELCENA.LASTCENA_P", formula, lp);
        }
        Currency price = Evaluate ? Evaluate(column, formula) : Currency();
        // The basic column priced by the default formula, kept in a currency.
        if (c.Currency > 0 && !own && c.Currency != BaseCurrency && c.Rate > 0) {
            const double v = ToCurrencySum ? ToCurrencySum(c.Currency, price.toDouble(), c.Rate) : price.toDouble() / c.Rate;
            price = Round ? Round(column, Currency::fromDouble(v)) : Currency::fromDouble(v);
        }
        r.NewPrices[i] = price;
        r.Markups[i] = markupOf(i);
        // The basic column alone decides whether the row is marked, although Write then stores all
        // the columns of a marked row. The test is on the stored price, not the new one. With LP
        // 100, Nacenka1 10, Nacenka2 30 and no column rate, the range is 110 to 130: a stored 105
        // with a new price of 120 is marked, a stored 115 is not. A price exactly on a bound
        // counts as inside, and an unchanged price is not marked.
        if (column == NPriceBasic) {
            double l1 = (100 + Row.Nacenka1) * r.LP.toDouble() / 100, l2 = (100 + Row.Nacenka2) * r.LP.toDouble() / 100;
            if (c.Rate > 0) {
                l1 = ToCurrencySum ? ToCurrencySum(c.Currency, l1, c.Rate) : l1 / c.Rate;
                l2 = ToCurrencySum ? ToCurrencySum(c.Currency, l2, c.Rate) : l2 / c.Rate;
            }
            const Currency old = i < Row.Stored.size() ? Row.Stored[i] : Currency();
            r.Marked = (old.toDouble() < l1 || old.toDouble() > l2) && old != price;
        }
    }
    return r;
}

TRecalcPriceByDoc1Run::TRecalcPriceByDoc1Run(TShop& Shop, int IdShop, const Moves& Kind)
    : shop_(Shop), idShop_(IdShop), kind_(Kind) {}

// Returns true only when at least one line was computed. Lines is emptied first, so a return of
// false leaves no lines from an earlier document for Write to pick up.
bool TRecalcPriceByDoc1Run::Load(const std::string& DocList) {
    Lines.clear();
    if (!shop_.ShopLabel) return false;
    TShopLabel& goods = *shop_.ShopLabel;
    const TPriceListSetting& setting = shop_.PriceSetting(idShop_);
    NPrice = setting.NPrice;
    if (NPrice <= 0) {
        const TSelectedRows n = SelectRows(shop_.DatabaseName(), "SELECT Name FROM Shops WHERE Id = :Id",
                                           {{"Id", qx::db::Value(idShop_)}});
        ShowWarning("Для \"" + (n.Empty() ? std::string() : Trim(n.Field(0, "NAME").asString())) +
                    "\" в ОПС не заданы колонки прайса (\"Настройка\" > \"Общие параметры системы\" > раздел \"" +
                    setting.PriceSection + "\" > \"Количество колонок в прайсе\")");
        return false;
    }
    if (TcsCommonSetting* ini = shop_.csCommonSetting) {
        ShowMaxDiscount = ini->ReadBool("ПРАЙС", "CTRL+P_SHOWMAXDISCOUNT", false,
                                        "Расчет цен по Ctrl+P показывает поле Label.MaxDiscount");
        ShowForm = ini->ReadBool("ПРАЙС", "CTRL+P_SHOWRECALCFORM", true,
                                 "Расчет цен по Ctrl+P показывает результат расчета в диалоговой форме");
        ini->ReadBool("ПРАЙС", "CTRL+P_DOCPRICE", true,
                      "Расчет цен по Ctrl+P создает распоряжение на изменение цены \"По накладной\"");
        Calc.LastCenaPFromDoc = ini->ReadBool("ПРАЙС", "CTRL+P_LASTCENAPFROMDOC", false,
                                              "Расчет цен по Ctrl+P берет цену последнего прихода  из документа");
        Calc.LastCenaPWithCast =
            ini->ReadBool("ПРАЙС", "CTRL+P_LASTCENAPWITHCAST", false,
                          "Расчет цен по Ctrl+P берет цену последнего прихода  из документа c затратами");
        Calc.RememberOnly = ini->ReadBool("ПРАЙС", "CTRL+P_REMEMBERONLY", false,
                                          "Расчет цен по Ctrl+P берет цену последнего прихода  из документа только если в виде движения указано \"Запоминать цену посл...\" ");
    }
    std::string movesIn, look;
    if (TcsCommonSetting* ini = shop_.csCommonSetting)
        ini->ReadString("ПРАЙС", "LOOK_PRICE_COLUMN", look, "", "Колонки прайса для просмотра");
    // The columns shown (all are calculated and written): "2;3", blanks ignored.
    ShownColumns.clear();
    // Both separators are accepted, and numbers outside 1 to NPrice are dropped: "2;3;9" with
    // three columns shows 2 and 3. If nothing usable remains, all columns are shown. This list
    // does not limit what Compute prices or Write stores.
    std::replace(look.begin(), look.end(), ';', ',');
    for (const std::string& item : SplitText(look, ','))
        if (const int n = StrToIntSafe(Trim(item)); n >= 1 && n <= NPrice) ShownColumns.push_back(n);
    if (ShownColumns.empty())
        for (int n = 1; n <= NPrice; ++n) ShownColumns.push_back(n);
    if (TcsCommonSetting* ini = shop_.csCommonSetting)
        ini->ReadTableSet("ПРАЙС", "LISTIDMOVESIN", movesIn,
                          "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='+' and "
                          "Status >= 0",
                          "", "Расчет цен по Ctrl+P ищет цену предыдущего прихода в видах движения");
    Calc.RememberLastCenaP = kind_.RememberLastCena_P;
    Calc.NPriceBasic = setting.NPriceBasic;
    // With 0 as the base, Compute treats a last price without a currency as base money and
    // converts one with any other currency id.
    Calc.BaseCurrency = 0;
    Calc.Columns.clear();
    const TDateTime today = TDateTime::today();
    for (int n = 1; n <= NPrice; ++n) {
        TRecalcByDocColumn c;
        // The lines of a formula are joined with line breaks, and the Evaluate callback splits
        // them again through PriceFormulaLines. A formula of blanks alone is cleared, so that
        // Compute sees the column as having none.
        if (const std::vector<std::string>* lines = setting.GetPriceColumnFormula(n))
            for (const std::string& l : *lines) c.Formula += (c.Formula.empty() ? "" : "\n") + l;
        if (!Trim(c.Formula).empty()) c.Formula = goods.SubstituteCurrencyRates(c.Formula, false, today);
        else c.Formula.clear();
        c.Currency = setting.GetPriceColumnCurrency(n);
        if (c.Currency > 0) c.Rate = goods.CurrencyRate(c.Currency, today);
        Calc.Columns.push_back(c);
    }
    // The callback stays in Calc after Load and serves the public Evaluate later, still with the
    // date of the load. It captures this, so a copy of the object would carry a callback that
    // reads evalLabel_ of the first one. The price comes back already rounded for its column.
    Calc.Evaluate = [&goods, this, today](int Column, const std::string& Formula) {
        return goods.RoundPrice(Column, goods.CalcPriceByFormula(idShop_, evalLabel_, PriceFormulaLines(Formula), today));
    };
    Calc.Round = [&goods](int Column, Currency V) { return goods.RoundPrice(Column, V); };
    // Without csCurrency these two callbacks are not assigned here, and where they are unset
    // Compute multiplies or divides by the plain rate.
    if (shop_.csCurrency) {
        TcsCurrency* cur = shop_.csCurrency;
        Calc.ToBaseSum = [cur](int Id, double Sum, double Rate) { return cur->ToBaseSum(Id, Sum, Rate); };
        Calc.ToCurrencySum = [cur](int Id, double Sum, double Rate) { return cur->ToCurrencySum(Id, Sum, Rate); };
    }
    try {
        const TSqlCondition docs = SQLWhereFromCommaString(DocList, "d.IdDoc", "Doc");
        // An empty document condition ends the load without a message, unlike a query that finds
        // no rows, which is reported at the end.
        if (docs.Empty()) return false;
        std::string prices;
        for (int n = 1; n <= NPrice; ++n) prices += ", COALESCE(lc.CenaPrice" + std::to_string(n) + ", 0) AS P" + std::to_string(n);
        // The extra goods fields and the largest discount, of the row's own item.
        if (ExtraFields.empty()) ExtraFields = RecalcExtraFieldsSetting(shop_, true);
        // RecalcExtraSelect shortens the list it is given to the names the goods table has, so the
        // second call works on a copy taken before the first. Both selects then number the same
        // fields X1, X2 and so on, and the reading loop can rely on the shortened ExtraFields for
        // either result.
        std::vector<std::string> extraMembers = ExtraFields;
        const std::string extraOf = RecalcExtraSelect(shop_.Connection(), ExtraFields, "l") +
                                    (ShowMaxDiscount ? ", COALESCE(l.MaxDiscount, 0) AS MaxDiscount" : "");
        const std::string extraOfLpg = RecalcExtraSelect(shop_.Connection(), extraMembers, "lpg") +
                                       (ShowMaxDiscount ? ", COALESCE(l.MaxDiscount, 0) AS MaxDiscount" : "");
        TSqlParamValues params = docs.Params;
        params.emplace_back("IdShop", qx::db::Value(idShop_));
        // The left join keeps goods that have no LabelCena row yet for this price list; their
        // prices and last receipt price read as 0. An item standing in several document rows gives
        // a line for each of them.
        const TSelectedRows rows = SelectRows(
            shop_.DatabaseName(),
            "SELECT d.Id, d.IdLabel, d.Kol, d.Cena, d.CenaSeb, l.Code, l.FullName, l.Ed, l.LargeKoef, "
            "(SELECT cl.Name FROM CurrencyList cl WHERE cl.Id = lc.IdLastCurrency) AS LastCurrencyName, "
            "COALESCE(l.IdPriceGroup, 0) AS "
            "IdPriceGroup, COALESCE(l.Nacenka1, 0) AS "
            "Nacenka1, COALESCE(l.Nacenka2, 0) AS Nacenka2, COALESCE(lc.LastCena_P, 0) AS LastCena_P, "
            "COALESCE(lc.IdLastCurrency, 0) AS IdLastCurrency" + prices + extraOf +
                " FROM Doc d JOIN Label l ON l.Id = d.IdLabel "
                "LEFT JOIN LabelCena lc ON lc.IdLabel = l.Id AND lc.IdShop = :IdShop WHERE " + docs.Text +
                " ORDER BY d.IdLabel, d.Id",
            params);
        // The other goods of a price group of the documents' goods, once
        // each, priced as their group member of the document.
        TSelectedRows members;
        if (shop_.UsePriceGroups) {
            // The document list is bound a second time under the name Other, because this query
            // tests it both on the joined row and inside NOT EXISTS. The subquery leaves out group
            // goods that stand in the documents themselves, since the first select already brings
            // those.
            const TSqlCondition others = SQLWhereFromCommaString(DocList, "d2.IdDoc", "Other");
            TSqlParamValues mp = params;
            mp.insert(mp.end(), others.Params.begin(), others.Params.end());
            members = SelectRows(
                shop_.DatabaseName(),
                "SELECT d.Id, d.IdLabel AS IdMember, lpg.Id AS IdLabel, d.Kol, d.Cena, d.CenaSeb, lpg.Code, "
                "lpg.FullName, lpg.Ed, lpg.LargeKoef, (SELECT cl.Name FROM CurrencyList cl WHERE cl.Id = "
                "lc.IdLastCurrency) AS LastCurrencyName, lpg.IdPriceGroup, COALESCE(lpg.Nacenka1, 0) AS Nacenka1, COALESCE(lpg.Nacenka2, 0) AS "
                "Nacenka2, COALESCE(lc.LastCena_P, 0) AS LastCena_P, COALESCE(lc.IdLastCurrency, 0) AS IdLastCurrency" +
                    prices + extraOfLpg +
                    " FROM Doc d JOIN Label l ON l.Id = d.IdLabel AND l.IdPriceGroup > 0 "
                    "JOIN Label lpg ON lpg.IdPriceGroup = l.IdPriceGroup "
                    "LEFT JOIN LabelCena lc ON lc.IdLabel = l.Id AND lc.IdShop = :IdShop WHERE " + docs.Text +
                    " AND NOT EXISTS (SELECT 1 FROM Doc d2 WHERE d2.IdLabel = lpg.Id AND " + others.Text +
                    ") ORDER BY d.Id, lpg.Id",
                mp);
        }
        // The previous receipt price: the last row of the chosen kinds of
        // movement before the earliest of the documents.
        const TSqlCondition kinds = SQLWhereFromCommaString(movesIn, "p.IdMoves", "Moves");
        HasPreviousPrice = !kinds.Empty();
        TDateTime firstDate;
        if (!kinds.Empty()) {
            const TSqlCondition heads = SQLWhereFromCommaString(DocList, "m.Id", "Head");
            firstDate = SelectRows(shop_.DatabaseName(), "SELECT MIN(m.DateDoc) AS DateDoc FROM Main m WHERE " +
                                                            heads.Text, heads.Params)
                            .Field(0, "DATEDOC")
                            .asDateTime();
        }
        WithStock = shop_.ShowSebInCtrlP;
        std::map<int, TStockBeforeDate> stock;
        if (WithStock) stock = CalcStockBeforeDate(shop_, DocList, "", TDateTime::today());
        std::set<int> seen;
        // Turns one selected row into a finished line. It serves both queries; Analog tells the
        // group goods from the rows of the documents.
        auto add = [&](const TSelectedRows& rows, size_t i, bool Analog) {
            TRecalcByDoc1Line l;
            l.IdRow = qx::db::intOf(rows.Field(i, "ID"));
            l.IdLabel = qx::db::intOf(rows.Field(i, "IDLABEL"));
            // A group good comes once for each document row of its group, and the first is kept.
            // The query sorts by d.Id, so the document row with the lowest Id sets its price.
            // Document rows skip this test, so repeated items among them stay.
            if (Analog && !seen.insert(l.IdLabel).second) return;
            l.IsAnalog = Analog;
            l.IdPriceGroup = qx::db::intOf(rows.Field(i, "IDPRICEGROUP"));
            // A group's other goods are priced as their member of the document.
            evalLabel_ = Analog ? qx::db::intOf(rows.Field(i, "IDMEMBER")) : l.IdLabel;
            // A group good was not received by the document, so its quantity is 0 and its cost
            // below rests on the stock alone.
            l.Kol = Analog ? 0 : rows.Field(i, "KOL").asDouble();
            l.Code = Trim(rows.Field(i, "CODE").asString());
            l.Name = Trim(rows.Field(i, "FULLNAME").asString());
            const qx::db::Value ed = rows.Field(i, "ED"), pack = rows.Field(i, "LARGEKOEF"),
                                currency = rows.Field(i, "LASTCURRENCYNAME");
            l.Ed = ed.isEmpty() ? std::string() : Trim(ed.asString());
            l.LargeKoef = pack.isEmpty() ? 0 : pack.asDouble();
            l.IdLastCurrency = qx::db::intOf(rows.Field(i, "IDLASTCURRENCY"));
            l.LastCurrencyName = currency.isEmpty() ? std::string() : Trim(currency.asString());
            for (size_t x = 1; x <= ExtraFields.size(); ++x) {
                const qx::db::Value v = rows.Field(i, "X" + std::to_string(x));
                l.Extra.push_back(v.isEmpty() ? std::string() : StrLeft(Trim(v.asString()), 100));
            }
            if (ShowMaxDiscount) l.MaxDiscount = rows.Field(i, "MAXDISCOUNT").asDouble();
            if (Progress) Progress(static_cast<int>(Lines.size()) + 1, static_cast<int>(rows.Rows.size() + members.Rows.size()));
            TRecalcByDocRow in;
            // Money passes from scaled integers into Currency without a double in between, so
            // reading adds no rounding to the values that Write later compares exactly through
            // Old.
            in.DocCena = Currency::fromRaw(rows.Field(i, "CENA").asScaled4());
            in.DocCenaSeb = Currency::fromRaw(rows.Field(i, "CENASEB").asScaled4());
            in.LastCenaP = Currency::fromRaw(rows.Field(i, "LASTCENA_P").asScaled4());
            in.IdLastCurrency = qx::db::intOf(rows.Field(i, "IDLASTCURRENCY"));
            in.LastRate = in.IdLastCurrency > 0 ? goods.CurrencyRate(in.IdLastCurrency, today) : 1;
            in.Nacenka1 = rows.Field(i, "NACENKA1").asDouble();
            in.Nacenka2 = rows.Field(i, "NACENKA2").asDouble();
            l.Nacenka1 = in.Nacenka1;
            l.Nacenka2 = in.Nacenka2;
            for (int n = 1; n <= NPrice; ++n)
                in.Stored.push_back(Currency::fromRaw(rows.Field(i, "P" + std::to_string(n)).asScaled4()));
            l.Old = in.Stored;
            l.Out = Calc.Compute(in);
            if (WithStock) {
                const auto it = stock.find(l.IdLabel);
                const double k = it == stock.end() ? 0 : RoundToDigits(2, it->second.Kol);
                const double sum = it == stock.end() ? 0 : RoundToDigits(2, it->second.Seb.toDouble());
                // Average cost of the stock together with this row's goods. A stock of 10 costing
                // 900 and a row of 5 at 120 give (600 + 900) / 15 = 100. A new price of 130 is
                // then 30 percent over cost in NacSeb, while PriceSeb puts the first column's
                // markup over the receipt price, 8.333, on the cost: 108.333. Where the quantities
                // add up to zero or less, as with a negative stock, no cost is computed and the
                // step below is skipped.
                if (l.Kol + k > 0) {
                    l.KolCalc = k;
                    l.CenaSeb = Currency::fromDouble(RoundToDigits(2, (l.Kol * l.Out.LP.toDouble() + sum) / (l.Kol + k)));
                }
                const double cost = l.CenaSeb.toDouble();
                if (cost > 0 && !l.Out.NewPrices.empty()) {
                    l.NacSeb = (l.Out.NewPrices[0].toDouble() - cost) / cost * 100;
                    l.PriceSeb = Currency::fromDouble(
                        RoundToDigits(4, (100 + (l.Out.Markups.empty() ? 0 : l.Out.Markups[0])) * cost / 100));
                }
            }
            // This query runs once per line. The date test is strict, so a receipt on the date of
            // the earliest document does not count as previous.
            if (!kinds.Empty()) {
                TSqlParamValues p = kinds.Params;
                p.emplace_back("DateDoc", qx::db::Value::date(firstDate, DatePart::Date));
                p.emplace_back("IdLabel", qx::db::Value(l.IdLabel));
                const TSelectedRows prev = SelectRows(
                    shop_.DatabaseName(),
                    "SELECT FIRST 1 p.Cena FROM MAIN_DOC p WHERE " + kinds.Text +
                        " AND p.DateDoc < :DateDoc AND p.IdLabel = :IdLabel AND p.Cena > 0 ORDER BY p.DateDoc DESC",
                    p);
                if (!prev.Empty()) {
                    l.CenaPP = RoundToDigits(4, prev.Field(0, "CENA").asDouble());
                    // Tested again after rounding, because a tiny positive price can round to 0
                    // and must not become the divisor. A receipt price of 110 after a previous 100
                    // gives a change of 10 percent.
                    if (l.CenaPP > 0)
                        l.CenaPPDelta = RoundToDigits(2, (l.Out.LP.toDouble() - l.CenaPP) * 100 / l.CenaPP);
                }
            }
            Lines.push_back(std::move(l));
        };
        for (size_t i = 0; i < rows.Rows.size(); ++i) add(rows, i, false);
        for (size_t i = 0; i < members.Rows.size(); ++i) add(members, i, true);
    } catch (const std::exception& e) {
        ShowError("Пересчет цен по накладной : " + std::string(e.what()));
        // Lines computed before the error are dropped, so a half-read document cannot be written.
        Lines.clear();
        return false;
    }
    if (Lines.empty()) ShowInfo("Не найдено ТМЦ для изменения цены");
    return !Lines.empty();
}

// Stores the marked lines in each chosen price list within one transaction. True means the commit
// went through, not that every price was written: lines with a price left alone are named in Kept.
// Written counts prices, not lines, so a line with three changed columns adds 3.
bool TRecalcPriceByDoc1Run::Write() {
    Written = 0;
    Kept.clear();
    if (!shop_.ShopLabel) return false;
    TShopLabel& goods = *shop_.ShopLabel;
    std::vector<int> lists;
    // Ids of zero or less are ignored; if none remain, the list the object was created for is
    // written.
    for (int s : PriceLists)
        if (s > 0) lists.push_back(s);
    if (lists.empty()) lists.push_back(idShop_);
    // Prices are compared as whole numbers, so the noise of the double conversion cannot make
    // equal prices look different: 12.3456 becomes 1234560 on both sides.
    auto fiveDecimals = [](Currency v) { return std::llround(v.toDouble() * 100000); };
    try {
        OwnGlobalTransaction unit(shop_.Connection());
        for (int list : lists)
            for (const TRecalcByDoc1Line& l : Lines) {
                if (!l.Out.Marked) continue;
                bool kept = false;
                for (int n = 1; n <= NPrice && n <= int(l.Out.NewPrices.size()); ++n) {
                    const std::string field = "CenaPrice" + std::to_string(n);
                    const Currency stored = goods.GetPrice(list, l.IdLabel, field);
                    const Currency value = l.Out.NewPrices[n - 1];
                    // This test comes before the one for foreign changes, so a price that someone
                    // else has already set to the same new value is neither written nor reported
                    // as kept.
                    if (fiveDecimals(value) == fiveDecimals(stored)) continue;
                    // The register's list: a price changed since it was read
                    // (on another workstation) is left.
                    if (list == idShop_ && n <= int(l.Old.size()) && stored != l.Old[n - 1]) {
                        kept = true;
                        continue;
                    }
                    if (goods.SetPrice(list, l.IdLabel, field, value, TDateTime::today(),
                                       "Установка цены в приходной накладной (по Ctrl+P)", true))
                        ++Written;
                }
                if (kept) Kept.push_back(l.Code + " " + l.Name);
            }
        unit.commit();
    } catch (const std::exception& e) {
        // The exception came before the commit finished, so the count and the names gathered so
        // far describe nothing that was stored.
        Written = 0;
        Kept.clear();
        ShowError("Пересчет цен по накладной : " + std::string(e.what()));
        return false;
    }
    return true;
}

// Prices any formula for the item of one line, without changing the line. The callback knows its
// item only through evalLabel_, which is why that is set just before the call. An unknown line, or
// a call before Load has set the callback, gives a zero price.
Currency TRecalcPriceByDoc1Run::Evaluate(size_t Line, int Column, const std::string& Formula) {
    if (Line >= Lines.size() || !Calc.Evaluate) return Currency();
    evalLabel_ = Lines[Line].IdLabel;
    return Calc.Evaluate(Column, Formula);
}

// Puts a typed price into one column of a line and, when price groups are in use, of all loaded
// lines in the same group. A group id of 0 means no group, so such goods are not tied together.
// The lines are marked even if the price equals the stored one; Write skips equal prices itself.
// Marking also lets Write store the line's other computed columns, not just the typed one.
void TRecalcPriceByDoc1Run::SetNewPrice(size_t Line, int Column, Currency Value) {
    if (Line >= Lines.size() || Column < 1) return;
    const int group = shop_.UsePriceGroups ? Lines[Line].IdPriceGroup : 0;
    for (size_t i = 0; i < Lines.size(); ++i) {
        TRecalcByDoc1Line& l = Lines[i];
        if (i != Line && (group <= 0 || l.IdPriceGroup != group)) continue;
        if (size_t(Column) > l.Out.NewPrices.size()) continue;
        l.Out.NewPrices[Column - 1] = Value;
        // With a cost of 80, a typed 100 in the first column gives a markup of 25 percent; without
        // a cost NacSeb stays as it was.
        l.Out.Marked = true;
        // The first column's markup over the cost follows its new price.
        if (const double cost = l.CenaSeb.toDouble(); Column == 1 && cost > 0) l.NacSeb = (Value.toDouble() - cost) / cost * 100;
    }
}
