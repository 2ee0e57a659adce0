/*
 * Recalculates price-list prices from the rows of one goods document and writes the accepted ones
 * back. Load reads the document's rows, adds other goods of their price groups when those are in
 * use, records the current price per list and ends with Recalc, which fills each line's Out
 * through RecalcByDocRow. SetNewPrice then overrides single lines, and Write stores the marked
 * prices and copies the resulting price into the document's rows. Load has to come before Write,
 * because Write compares the stored prices with those Load recorded. Calling Recalc again replaces
 * Out, including prices put in by SetNewPrice.
 */
#include "prices/RecalcPriceByDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "documents/StockBeforeDate.h"

#include <algorithm>
#include <set>
#include "trade/core/Shop.h"

namespace {

// Takes the value over as a scaled integer, so the amount does not pass through a double on its
// way into Currency.
Currency recalcByDocMoney(const qx::db::Value& V) { return Currency::fromRaw(V.asScaled4()); }

} // namespace

// Picks the Doc column that serves as the base of the markup. A non-blank FieldCenaCtlR wins over
// the rest; otherwise a "+" movement with FieldCenaIn "cena" gives CENASEB, and other combinations
// give CENA.
std::string RecalcByDocBaseField(const std::string& FieldCenaCtlR, const std::string& TypeMove,
                                 const std::string& FieldCenaIn) {
    if (!Trim(FieldCenaCtlR).empty()) return UpperCaseRus(Trim(FieldCenaCtlR));
    if (Trim(TypeMove) == "+" && UpperCaseRus(Trim(FieldCenaIn)) == "CENA") return "CENASEB";
    return "CENA";
}

// Computes one line without touching the database. With Base 100, Nacenka1 20, Nacenka2 30 and
// Markup 25, the range L1..L2 is 120..130 and the raw price is 125, which then goes through
// Rules.Round if it is set. A Current of 110 gives CurrentMarkup 10.
TRecalcByDocOutput RecalcByDocRow(const TRecalcByDocInput& In, const TRecalcByDocRules& Rules) {
    TRecalcByDocOutput o;
    const double b = In.Base.toDouble();
    o.L1 = Currency::fromDouble(RoundToDigits(2, (100 + In.Nacenka1) * b / 100));
    o.L2 = Currency::fromDouble(RoundToDigits(2, (100 + In.Nacenka2) * b / 100));
    const Currency raw = Currency::fromDouble((100 + In.Markup) * b / 100);
    o.New = Rules.Round ? Rules.Round(raw) : raw;
    // A price that comes out as 0 keeps the current one.
    if (o.New.isZero()) o.New = In.Current;
    // Without a positive base and a positive current price there is no meaningful percentage, and
    // a zero base would divide by zero, so the markup is reported as 0.
    o.CurrentMarkup = b > 0 && In.Current > Currency() ? (In.Current.toDouble() - b) / b * 100 : 0;
    const bool rangeFilter = Rules.FromRegrading && Rules.CheckRange;
    // With both rules on, a line is dropped when it has no positive base or when its current price
    // already lies within the range, bounds included: for 120..130, a Current of 120 is dropped
    // and 119.99 stays. The early return leaves Marked at its default.
    if (rangeFilter && (b <= 0 || (o.L1 <= In.Current && In.Current <= o.L2))) {
        o.Listed = false;
        return o;
    }
    // A price outside the range marks the line even if New equals Current, for example when a zero
    // result was replaced by the current price.
    o.Marked = Rules.MarkByDefault &&
               (o.New != In.Current || (Rules.CheckRange && (In.Current < o.L1 || In.Current > o.L2)));
    return o;
}

// Reads the list of extra goods fields for the form. Without the settings object the list is
// empty.
std::vector<std::string> RecalcExtraFieldsSetting(TShop& Shop, bool ByAssortment) {
    std::vector<std::string> out;
    if (!Shop.csCommonSetting) return out;
    std::string list;
    // Whichever recalculation runs first creates the setting, with its own
    // caption; the stored captions of existing databases are both of these.
    Shop.csCommonSetting->ReadString(
        "ПРАЙС", "FieldListForPlatLimit1", list, "",
        ByAssortment
            ? "Расчет цен по Ctrl+P. Перечень полей из номенклатурного спраовчника для отображении в форме рачета цены"
            : "Расчет цен по Ctrl+P. Перечень полей из номенклатурного справочника для отображении в форме рачета цены");
    // Semicolons and line breaks count as commas, so "A;B" and A and B on separate lines give the
    // same two names. Empty pieces are skipped below.
    for (char& c : list)
        if (c == ';' || c == '\n' || c == '\r') c = ',';
    for (const std::string& f : SplitText(list, ','))
        if (!Trim(f).empty()) out.push_back(Trim(f));
    return out;
}

// Builds the select tail for the extra fields and rewrites Fields to the names that were accepted,
// so that Fields[i] matches column X(i+1). If the second of three names is unknown, the third
// becomes X2. Callers must use the rewritten list when they read the columns.
std::string RecalcExtraSelect(TqxSqlConnection& Connection, std::vector<std::string>& Fields, const std::string& Alias) {
    std::vector<std::string> kept, checkedNames;
    std::string select;
    for (const std::string& f : Fields) {
        std::string checked;
        try {
            checked = CheckedFieldName(Connection, "Label", Trim(f));
        } catch (const std::exception&) {
            // A name the goods table does not have is no column of the form.
            LogSwallowedError("an extra goods field of the recalculation form: " + f);
            continue;
        }
        // Duplicates are compared by the checked name, so two spellings that resolve to the same
        // column yield it once.
        if (checked.empty() || std::find(checkedNames.begin(), checkedNames.end(), checked) != checkedNames.end()) continue;
        // The name as the list writes it (the form's caption); the catalogue's in the statement.
        checkedNames.push_back(checked);
        kept.push_back(Trim(f));
        select += ", " + Alias + "." + checked + " AS X" + std::to_string(kept.size());
    }
    Fields = kept;
    return select;
}

// Returns false for a Column below 1, a document that is not found, a read error (after the error
// box) or when no line remains listed. ExtraFields is narrowed to the accepted names as a side
// effect.
bool TRecalcPriceByDoc::Load(int IdDoc) {
    Lines.clear();
    idDoc_ = IdDoc;
    if (Column < 1) return false;
    try {
        const TSelectedRows head =
            SelectRows(shop_.DatabaseName(),
                       "SELECT COALESCE(mv.TypeMove, '') AS TypeMove, m.DateDoc FROM Main m LEFT JOIN Moves mv ON mv.Id = m.IdMoves "
                       "WHERE m.Id = :IdDoc",
                       {{"IdDoc", qx::db::Value(std::int64_t{IdDoc})}});
        if (head.Empty()) return false;
        // A column name cannot be bound as a parameter and is joined into the statement text, so
        // it goes through the catalogue check first.
        const std::string base = CheckedFieldName(
            shop_.Connection(), "Doc",
            RecalcByDocBaseField(FieldCenaCtlR, head.Field(0, "TypeMove").asString(), FieldCenaIn));
        const std::string price = "CENAPRICE" + std::to_string(Column);
        const TSqlParamValues doc{{"IdDoc", qx::db::Value(std::int64_t{IdDoc})}};
        // The extra fields as the catalogue names them; others dropped.
        std::vector<std::string> extra = ExtraFields;
        const std::string extraOf = RecalcExtraSelect(shop_.Connection(), extra, "l");
        // The second select starts from the already narrowed list, so X1, X2 and so on mean the
        // same fields in both statements and one reader serves both.
        std::vector<std::string> same = extra;
        const std::string extraOfLpg = RecalcExtraSelect(shop_.Connection(), same, "lpg");
        ExtraFields = extra;
        const TSelectedRows rows = SelectRows(
            shop_.DatabaseName(),
            "SELECT d.Id, d.IdLabel, d.Kol, d." + base + " AS Base, l.Code, l.FullName, d.Ed, l.LargeKoef, "
            "COALESCE(l.IdSkidka, 0) AS IdSkidka, "
            "COALESCE(l.Nacenka1, 0) AS Nacenka1, COALESCE(l.Nacenka2, 0) AS Nacenka2" + extraOf +
            " FROM Doc d JOIN Label l ON l.Id = d.IdLabel WHERE d.IdDoc = :IdDoc ORDER BY d.Id",
            doc);
        // The other goods of a price group of the document's goods, with the
        // base of their group member's row, once each.
        TSelectedRows members;
        if (shop_.UsePriceGroups)
            members = SelectRows(
                shop_.DatabaseName(),
                "SELECT d.Id, lpg.Id AS IdLabel, d." + base + " AS Base, lpg.Code, lpg.FullName, lpg.Ed, lpg.LargeKoef, "
                "COALESCE(lpg.IdSkidka, 0) AS IdSkidka, "
                "COALESCE(lpg.Nacenka1, 0) AS Nacenka1, COALESCE(lpg.Nacenka2, 0) AS Nacenka2" + extraOfLpg +
                " FROM Doc d JOIN Label l ON l.Id = d.IdLabel AND l.IdPriceGroup > 0 "
                "JOIN Label lpg ON lpg.IdPriceGroup = l.IdPriceGroup "
                "WHERE d.IdDoc = :IdDoc AND NOT EXISTS (SELECT 1 FROM Doc d2 WHERE d2.IdDoc = :IdDoc "
                "AND d2.IdLabel = lpg.Id) ORDER BY d.Id, lpg.Id",
                doc);
        TShopLabel& goods = *shop_.ShopLabel;
        std::map<int, TStockBeforeDate> stock;
        if (WithStock)
            stock = CalcStockBeforeDate(shop_, std::to_string(IdDoc), "", head.Field(0, "DateDoc").asDateTime());
        std::set<int> seen;
        auto add = [&](const TSelectedRows& From, size_t i, bool Analog) {
            TRecalcByDocLine l;
            l.IdLabel = qx::db::intOf(From.Field(i, "IDLABEL"));
            // Two document goods of one price group both bring in the same third item. The first
            // occurrence wins, which by the query's order carries the base of the lowest d.Id.
            // Document rows are not filtered, so an item on two rows gives two lines.
            if (Analog && !seen.insert(l.IdLabel).second) return;
            l.IdRow = Analog ? 0 : qx::db::intOf(From.Field(i, "ID"));
            l.IsAnalog = Analog;
            // The price-group query selects no Kol; with 0 here, the average cost of such a line
            // comes from the stock alone.
            l.Kol = Analog ? 0 : From.Field(i, "KOL").asDouble();
            l.Base = recalcByDocMoney(From.Field(i, "BASE"));
            // Converted before Recalc, so the markup and the new price are worked out from the
            // converted base.
            if (ToColumnCurrency) l.Base = ToColumnCurrency(l.Base);
            l.Code = Trim(From.Field(i, "CODE").asString());
            l.Name = Trim(From.Field(i, "FULLNAME").asString());
            l.Ed = From.Field(i, "ED").isEmpty() ? std::string() : Trim(From.Field(i, "ED").asString());
            l.LargeKoef = From.Field(i, "LARGEKOEF").isEmpty() ? 0 : From.Field(i, "LARGEKOEF").asDouble();
            for (size_t x = 1; x <= extra.size(); ++x) {
                const qx::db::Value v = From.Field(i, "X" + std::to_string(x));
                l.Extra.push_back(v.isEmpty() ? std::string() : StrLeft(Trim(v.asString()), 100));
            }
            // The total includes price-group repeats that are skipped above, so the last step
            // reported can be below it.
            if (Progress) Progress(static_cast<int>(Lines.size()) + 1, static_cast<int>(rows.Rows.size() + members.Rows.size()));
            l.Nacenka1 = From.Field(i, "NACENKA1").asDouble();
            l.Nacenka2 = From.Field(i, "NACENKA2").asDouble();
            l.IdSkidka = qx::db::intOf(From.Field(i, "IDSKIDKA"));
            for (int s : priceLists()) l.OldByList[s] = goods.GetPrice(s, l.IdLabel, price);
            // priceLists() returns at least one id, so front() has an element. The first list's
            // price is the one the form's calculations use as current.
            l.Old = l.OldByList[priceLists().front()];
            if (const auto it = stock.find(l.IdLabel); it != stock.end()) {
                l.StockKol = it->second.Kol;
                l.StockSeb = it->second.Seb;
            }
            Lines.push_back(std::move(l));
        };
        for (size_t i = 0; i < rows.Rows.size(); ++i) add(rows, i, false);
        for (size_t i = 0; i < members.Rows.size(); ++i) add(members, i, true);
    } catch (const std::exception& e) {
        ShowError("Ошибка при чтении строк документа: " + std::string(e.what()));
        Lines.clear();
        return false;
    }
    Recalc();
    // Listed is set by Recalc, so the lines can be dropped only after it has run.
    std::erase_if(Lines, [](const TRecalcByDocLine& l) { return !l.Out.Listed; });
    return !Lines.empty();
}

// Recomputes every line from its loaded values and the present markups; it reads nothing again
// from the document.
void TRecalcPriceByDoc::Recalc() {
    // Works on a copy, so the default rounding is built for the Column of this call and is not
    // left behind in Rules.
    TRecalcByDocRules rules = Rules;
    if (!rules.Round && shop_.ShopLabel) {
        TShopLabel* goods = shop_.ShopLabel;
        const int column = Column;
        rules.Round = [goods, column](Currency v) { return goods->RoundPrice(column, v); };
    }
    MissingTypes.clear();
    for (TRecalcByDocLine& l : Lines) {
        double markup = Markup;
        if (UseTypes) {
            const auto it = MarkupByType.find(l.IdSkidka);
            // A goods type without a markup is calculated at 0 percent, that is from the bare
            // base, and the item's name goes into MissingTypes.
            markup = it == MarkupByType.end() ? 0 : it->second;
            if (it == MarkupByType.end()) MissingTypes.push_back(l.Name);
        }
        l.Out = RecalcByDocRow({.Base = l.Base, .Current = l.Old, .Markup = markup, .Nacenka1 = l.Nacenka1,
                                .Nacenka2 = l.Nacenka2},
                               rules);
        l.GivenMarkup = markup;
        const double k = RoundToDigits(2, l.StockKol), s = RoundToDigits(2, l.StockSeb.toDouble());
        l.CenaSeb = l.PriceSeb = Currency();
        l.NacSeb = 0;
        // Average cost of the receipt together with the earlier stock: 10 pieces at 50 plus 5
        // pieces worth 200 give 700 / 15 = 46.67. With a markup of 20, PriceSeb becomes 56.00. If
        // the total quantity is zero or negative, the cost stays 0 and the figures based on it
        // stay 0 too.
        if (l.Kol + k > 0)
            l.CenaSeb = Currency::fromDouble(RoundToDigits(2, (l.Kol * l.Base.toDouble() + s) / (l.Kol + k)));
        if (const double cost = l.CenaSeb.toDouble(); cost > 0) {
            l.NacSeb = (l.Old.toDouble() - cost) / cost * 100;
            l.PriceSeb = Currency::fromDouble(RoundToDigits(2, (100 + markup) * cost / 100));
        }
    }
}

// Puts in a price by hand, unrounded, and derives the markups back from it: a Base of 80 and a
// Price of 100 give GivenMarkup 25. NacSeb now describes the new price, whereas Recalc takes it
// from the old one. A row out of range is ignored.
void TRecalcPriceByDoc::SetNewPrice(size_t Row, Currency Price) {
    if (Row >= Lines.size()) return;
    TRecalcByDocLine& l = Lines[Row];
    const double b = l.Base.toDouble(), n = Price.toDouble();
    l.GivenMarkup = b > 0 ? (n - b) / b * 100 : 0;
    // Compared before New is overwritten below. Entering the same price again does not clear an
    // existing mark.
    if (Price != l.Out.New) l.Out.Marked = true;
    if (const double cost = l.CenaSeb.toDouble(); cost > 0) l.NacSeb = (n - cost) / cost * 100;
    l.Out.New = Price;
}

// The lists to read and write, in the given order, without ids of zero or below; if none remains,
// the object's own group. The order matters: the first list supplies Old, and the last one decides
// the price left in the document.
std::vector<int> TRecalcPriceByDoc::priceLists() const {
    std::vector<int> out;
    for (int s : PriceLists)
        if (s > 0) out.push_back(s);
    if (out.empty()) out.push_back(idShop_);
    return out;
}

// Writes the lines to each price list in one transaction, committed after the last list. On an
// exception the commit is skipped, the counters are reset and false is returned.
bool TRecalcPriceByDoc::Write() {
    Written = 0;
    Kept.clear();
    LastError.clear();
    if (!shop_.ShopLabel) return false;
    TShopLabel& goods = *shop_.ShopLabel;
    const std::string price = "CENAPRICE" + std::to_string(Column);
    // The rows are written by code, then new price: the same goods item on
    // two rows is written twice, the higher price last.
    std::vector<size_t> order(Lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Only indexes are sorted, so Lines keeps its order and the row numbers given to SetNewPrice
    // stay valid.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const TRecalcByDocLine &x = Lines[a], &y = Lines[b];
        return x.Code != y.Code ? x.Code < y.Code : x.Out.New < y.Out.New;
    });
    try {
        // Done before the transaction opens, so the price column is in place when the run reads
        // and writes it.
        goods.EnsurePriceColumn(price);
        OwnGlobalTransaction unit(shop_.Connection());
        for (int list : priceLists()) {
            // What this run has written for an item of this list: a later row
            // of the same item finds it and must not take it for a change
            // made on another workstation.
            std::map<int, Currency> ownWrites;
            for (size_t i : order) {
                const TRecalcByDocLine& l = Lines[i];
                const auto old = l.OldByList.find(list);
                const auto own = ownWrites.find(l.IdLabel);
                // The price this run expects to find: its own last write for the item, else what
                // Load read for this list, else Old when Load did not read the list.
                const Currency shown = own != ownWrites.end()     ? own->second
                                       : old == l.OldByList.end() ? l.Old
                                                                  : old->second;
                // Read with the item's row locked until the run commits: a
                // price another workstation writes meanwhile is either seen
                // here or waits for this run.
                const Currency stored = goods.LockedPrice(list, l.IdLabel, price);
                if (StepProbe) StepProbe("price read");
                // Unmarked and kept lines also update the document below, with the price found in
                // the list.
                Currency docPrice = stored;
                if (l.Out.Marked) {
                    // A price changed on another workstation since the rows
                    // were read is left as it is.
                    if (stored != shown) {
                        // If Load saw 100 and 105 is stored now, the 105 stays and the document
                        // row gets it. The check runs per list and line, so one item can be named
                        // several times.
                        Kept.push_back(l.Code + " " + l.Name);
                    } else {
                        // A price already equal to the stored one is neither written nor counted.
                        if (l.Out.New != stored &&
                            goods.SetPriceAndRecalc(list, l.IdLabel, price, l.Out.New, TDateTime::today(),
                                                    "Пересчет цены по приходному документу"))
                            ++Written;
                        docPrice = l.Out.New;
                        // Read back after the write, so the next row of the item is compared with
                        // what is stored. With 100 loaded and new prices 110 and 120 on two rows,
                        // the second finds 110, recognises it as this run's and writes 120.
                        ownWrites[l.IdLabel] = goods.GetPrice(list, l.IdLabel, price);
                    }
                }
                // The document's rows of the item end with the price of the
                // last list; goods brought in by their price group have no row.
                if (l.IdRow > 0)
                    ExecStatement(shop_.DatabaseName(),
                                  "UPDATE Doc SET CenaPrice = :Cena WHERE IdDoc = :IdDoc AND IdLabel = :IdLabel",
                                  {{"Cena", qx::db::Value(docPrice)},
                                   {"IdDoc", qx::db::Value(idDoc_)},
                                   {"IdLabel", qx::db::Value(l.IdLabel)}});
            }
        }
        unit.commit();
    } catch (const std::exception& e) {
        LastError = e.what();
        Written = 0;
        Kept.clear();
        ShowError("Ошибка при установке цен прайса: " + LastError);
        return false;
    }
    return true;
}
