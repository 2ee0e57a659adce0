/*
 * Builds and feeds the two grids and the totals of the goods-selection card. The free functions at
 * the top turn plain numbers into texts without touching the form, and the methods below call them
 * with the form's current state. RebuildDocRowMap reads the document's rows into maps, and the
 * field texts bound by LabelAfterOpen look into those maps whenever a goods cell is drawn. Totals
 * feed both the sum labels and the edits of the totals bar. The grid of document rows is made on
 * demand, shares the form with the goods grid, and has to give up focus, freezing and field texts
 * before it is freed.
 */
#include "documents/forms/DocLargeKartGrid.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "documents/forms/DocLargeKart.h"
#include "goods/KartQuery.h"
#include "platform/value/FieldText.h"
#include "core/data/csDialog.h"
#include "equipment/ShopKKM.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Containers.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>

namespace {

std::string largeKartNumber(const char* Pattern, double Value) { return qx::db::formatNumber(Pattern, Value); }

} // namespace

// Example for ShowKoltek 2: stock 10, document quantity 3, MoveSign -1 and 2 in KolInTempKart give
// KolTek "7", while the large and small texts are made from 5. With KolInvoice 1 the free quantity
// is 10 - 1 - 2 = 7; it starts from the stock and leaves out the document's quantity in both
// modes.
TLargeKartStockTexts LargeKartStockTexts(const TLargeKartStockRow& R, int ShowKoltek, int MoveSign,
                                         bool WithTempKart) {
    TLargeKartStockTexts t;
    // Without the flag nothing is held back, whatever the row carries.
    const double reserve = WithTempKart ? R.KolInTempKart : 0;
    if (ShowKoltek == 2) {
        const double after = R.KolTek + R.DocKol * MoveSign;
        // The sign comes from the caller: the same document quantity lowers the stock for one kind
        // of movement and raises it for the other. A result of exactly zero is shown as a blank.
        t.KolTek = after == 0 ? std::string() : largeKartNumber("0.###", after);
        const double packed = after - reserve;
        if (packed != 0) {
            t.Large = KolLargeText(packed, R.LargeKoef);
            // Without a positive LargeKoef the quantity can't be split, so the whole of it goes
            // into the small text.
            t.Small = R.LargeKoef > 0 ? KolSmallText(packed, R.LargeKoef) : largeKartNumber("0.###", packed);
        }
    } else {
        // In the other modes the document's quantity is ignored and the stock is shown as read.
        t.KolTek = largeKartNumber("#.###", R.KolTek);
        t.Large = KolLargeText(R.KolTek - reserve, R.LargeKoef);
        t.Small = KolSmallText(R.KolTek - reserve, R.LargeKoef);
    }
    const double free = R.KolTek - R.KolInvoice - reserve;
    t.Free = largeKartNumber("#.###", free);
    t.FreeLarge = KolLargeText(free, R.LargeKoef);
    t.FreeSmall = KolSmallText(free, R.LargeKoef);
    return t;
}

// A zero price gives an empty text. Otherwise, with a price of 200, a discount of 10 percent and
// Digits 2, the shown value is 200 * (1 - 0.1) = 180, rounded to two digits.
std::string LargeKartPriceText(double Price, double DiscountPercent, bool WithDiscount, int Digits,
                               const std::string& Format) {
    if (Price == 0) return {};
    double shown = Price;
    // Rounding belongs to the discounted price only; a price without discount is passed on as it
    // is, and a zero or negative percentage counts as no discount.
    if (WithDiscount && DiscountPercent > 0) shown = RoundToDigits(Digits, Price * (1 - DiscountPercent / 100));
    return CenaDisplayText(shown, Format.empty() ? "0.00" : Format);
}

// Each text is left empty when it has nothing to tell, so the labels vanish instead of showing
// zeros. Three rows with 2 large and 24 small units give "Строк: 3 (2/24)".
TLargeKartSummaTexts LargeKartSummaTexts(const TLargeKartTotals& T) {
    TLargeKartSummaTexts s;
    s.Summa = FormatMoneyOrEmpty(T.TotalSumma);
    if (T.TotalSummaV > Currency()) s.SummaV = "(" + largeKartNumber("0.00###", T.TotalSummaV.toDouble()) + ")";
    // A positive amount gets a "+ " in front; a negative one is passed to the formatter as it is,
    // without the prefix.
    if (T.TotalSummaNac > Currency()) s.SummaNac = "+ " + FormatMoneyOrEmpty(T.TotalSummaNac);
    else if (T.TotalSummaNac < Currency()) s.SummaNac = FormatMoneyOrEmpty(T.TotalSummaNac);
    // The total is compared and not its parts: a sum of 100 with -100 beside it gives 0 and no
    // text, while 100 with -10 gives the text for 90.
    if (const Currency all = T.TotalSumma + T.TotalSummaNac; all != Currency()) s.SummaAll = "= " + FormatMoneyOrEmpty(all);
    if (T.TotalCountRow > 0)
        s.Row = "Строк: " + std::to_string(T.TotalCountRow) + " (" + largeKartNumber("0.#", T.TotalInputKolLarge) + "/" +
                largeKartNumber("0.#", T.TotalInputKol) + ")";
    return s;
}

// Lists the totals that are switched on, in their order on the bar. The name is the key by which
// RefreshItogPanel finds the edit again, so it must stay unique and unchanged between the two. The
// number is the edit's width in characters, which DrawItogPanel turns into pixels.
std::vector<TLargeKartItogItem> LargeKartItogItems(const TLargeKartItogOptions& O, const TLargeKartTotals& T) {
    std::vector<TLargeKartItogItem> items;
    auto pad = [](const std::string& s, int w) { return PadRightStr(s, w, " "); };
    if (O.Kol1) items.push_back({"E_ITOG_Kol1", 12, "штук: " + pad(largeKartNumber("0.###", T.TotalInputKol), 6)});
    if (O.Kol2)
        items.push_back({"E_ITOG_Kol2", 13, "пачек: " + pad(largeKartNumber("0.###", T.TotalInputKolLarge), 6)});
    if (O.SummaNDS)
        items.push_back({"E_ITOG_SummaNDS", 21, "Сумма НДС:  " + pad(largeKartNumber("0.00", T.TotalSummaNDS.toDouble()), 10)});
    // The weight is the one total that is scaled, by the factor from the options.
    if (O.Weight)
        items.push_back({"E_ITOG_Weight", 15, "Вес:  " + pad(largeKartNumber("0.###", T.TotalWeight * O.WeightKoef), 10)});
    if (O.Volume) items.push_back({"E_ITOG_Volume", 17, "Объем:  " + pad(largeKartNumber("0.###", T.TotalVolume), 10)});
    return items;
}

// One digit per option: bar code and first price on, the other two off, give "LKDR_1_1_1_0_0".
// Documents with different columns so keep separate layouts. Changing the form of this name would
// cut users off from the layouts they have saved.
std::string LargeKartDocRowLayoutName(bool UseBarCode, bool UseCena1, bool UseCena2, bool UseCurrency) {
    auto d = [](bool b) { return b ? std::string("1") : std::string("0"); };
    return "LKDR_1_" + d(UseBarCode) + "_" + d(UseCena1) + "_" + d(UseCena2) + "_" + d(UseCurrency);
}

// ---- the card's grids and totals ----------------------------------------------------------------

using namespace qx::ui;

// Makes the goods grid's columns from nothing, in their default order. It reads UserFields, so
// LookLabelFields has to have run for the present categories. Most columns depend on the shop's
// goods settings, and each such test checks the pointer first because the shop may be missing.
void TfrmDocLargeKart::MakeGridColumns() {
    grdLAbel->ClearColumns();
    TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    // The same condition decides here, in RebuildDocRowMap and in LabelAfterOpen whether rows are
    // counted per cell. The three must agree, or the quantity column would look into a map that
    // was not filled.
    const bool cells = IsByCell && DocMove.TypeMove == "-";
    const bool largeEd = goods && goods->UseLargeEd;
    auto column = [this](const std::string& Field, const std::string& Title, int Width) {
        TcsColumn* c = grdLAbel->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Title);
        c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
        return c;
    };
    column(Fields.FieldId, " ", 15)->setVisible(false);
    column(Fields.FieldStatus, " ", 15)->SetImageComboBox(2);
    if (cells)
        for (const auto& [field, title] : {std::pair{"KartByCell_IdPartSection", "Отсек"},
                                           std::pair{"KartByCell_IdStellage", "Стеллаж"},
                                           std::pair{"KartByCell_IdCell", "Ячейка"}})
            column(field, title, 30);
    column(Fields.FieldCode, "Код", 80);
    if (goods && goods->UseBarCode) column(Fields.LabelPrefix + "BarCode", goods->BarCodeName, 100);
    column(Fields.FieldName, "Наименование", 310);
    // If the user's own fields already include LARGEKOEF, the built-in column is left out so that
    // it doesn't appear twice.
    const bool userLargeKoef = std::any_of(UserFields.LabelFields.begin(), UserFields.LabelFields.end(),
                                           [](const auto& f) { return f.first == "LARGEKOEF"; });
    if (!ShowOnlyMainColumns && largeEd && !userLargeKoef)
        column(Fields.LabelPrefix + "LargeKoef", goods->LargeKoefName, 40);
    column(Fields.LabelPrefix + "Ed", "Ед.изм.", 40);
    if (DocMove.ShowKoltek > 0) {
        column(Fields.FieldKolTek, "Ост.", 60);
        if (!ShowOnlyMainColumns && largeEd) {
            column("KolTekLarge", "Ост./ пачки", 60);
            column("KolTekSmall", "Ост./ шт", 60);
        }
    }
    if (ShowPriceColumn) {
        column("CENAPRICE", GoodsAndPricesFromContract ? "Цена по договору" : "Цена", 60);
        // Beside the contract's price, the price list's for comparison.
        if (GoodsAndPricesFromContract) column(PriceColumn, "Цена по прайсу", 60);
        // The two further prices are shown only when a price procedure is named, and each only
        // when its field name is given.
        if (!Trim(DocMove.PriceProcedureName).empty()) {
            if (!Trim(DocMove.Price1FieldName).empty()) column(DocMove.Price1FieldName, DocMove.NameCena1, 60);
            if (!Trim(DocMove.Price2FieldName).empty()) column(DocMove.Price2FieldName, DocMove.NameCena2, 60);
        }
    }
    if (cells) column("KartByCell_Koltek", "Остаток", 60);
    column("Kol", "Кол-во", 60);
    if (ShowPriceColumn && !IsCalcMode) column("CenaInDoc", "Цена в документе", 60);
    if (!ShowOnlyMainColumns && DocMove.TypeKart < 2 && goods && goods->LookCategory)
        column("CATEGORY_NAME", "Категория ТМЦ", 100);
    if (!ShowOnlyMainColumns && goods && goods->UseLabelNDS) column("Label_NDS", "НДС", 30);
    if (!ShowOnlyMainColumns && goods && goods->UseLabelNP) column("Label_NP", "НП", 30);
    // User fields: "caption;width" (no ";": no caption, the default width).
    auto userColumn = [&](const std::string& Field, const std::string& Value) {
        std::string title;
        int width = 0;
        GoodsUserFieldCaption(Value, title, width);
        // A caption without a width gives 0, and the column then gets 64 pixels.
        TcsColumn* c = column(Field, title, width > 0 ? width : 64);
        // Names are compared in upper case on both sides, because the field lists and the column
        // name may differ in case.
        const std::string result = UpperCaseRus(Field);
        if (std::any_of(UserFields.CheckBoxFields.begin(), UserFields.CheckBoxFields.end(),
                        [&](const std::string& n) { return UpperCaseRus(Trim(n)) == result; }))
            c->SetIsCheckBox(true);
        if (std::any_of(UserFields.ListIndexFields.begin(), UserFields.ListIndexFields.end(),
                        [&](const std::string& n) { return UpperCaseRus(Trim(n)) == result; }))
            c->setAlignment(Alignment::Left);
    };
    if (!ShowOnlyMainColumns) {
        // These columns are skipped altogether in the short view, whereas the batch columns
        // further down appear in it too.
        for (const auto& [name, value] : UserFields.LabelFields)
            userColumn(GoodsUserFieldColumn(UserFields, name, Fields.LabelPrefix), value);
        // Reference fields: "<name>." holds the caption and width of the
        // column of the referenced record's field.
        for (const std::string& line : UserFields.DependentFields) {
            // Example: the lines "Brand=..." and "Brand.=Марка;120" make one column. The first
            // names the field Brand; the second, with the dot, is skipped as a column and supplies
            // the value "Марка;120".
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = Trim(line.substr(0, eq));
            if (name.empty() || name.back() == '.') continue;
            std::string value;
            // The search runs to the end without stopping, so of several matching lines the last
            // one counts. With none the value stays empty and the default caption and width apply.
            for (const std::string& other : UserFields.DependentFields)
                if (const size_t e = other.find('='); e != std::string::npos &&
                                                      UpperCaseRus(Trim(other.substr(0, e))) == UpperCaseRus(name + "."))
                    value = other.substr(e + 1);
            userColumn(name, value);
        }
    }
    if (BatchFieldsShown())
        for (const std::string& f : UserFields.BatchFields) {
            std::string value;
            // The caption's key is put in upper case but the batch field's name is compared as it
            // stands, so a caption is found for names held in upper case.
            for (const std::string& line : UserFields.BatchFieldCaptions)
                if (const size_t e = line.find('='); e != std::string::npos && UpperCaseRus(line.substr(0, e)) == f)
                    value = line.substr(e + 1);
            userColumn("LabelByBatch_" + f, value);
        }
    if (!ShowOnlyMainColumns && DocMove.ShowKoltek > 0) {
        column("KolTekFree", "Свободно", 60);
        if (largeEd) {
            column("KolTekFreeLarge", "Свободно/ пачки", 60);
            column("KolTekFreeSmall", "Свободно/ шт.", 60);
        }
    }
    // Called once, after the last column has been added, so that the grid takes the whole set at a
    // time.
    grdLAbel->ColumnPosChanged();
}

// Reads the document's quantities and prices once into maps, so that drawing the goods grid needs
// no query per cell. It must run after the document's rows change; otherwise the goods grid goes
// on showing the old quantities.
void TfrmDocLargeKart::RebuildDocRowMap() {
    // Both maps are emptied before the checks below, so an early return on a closed or unsuitable
    // table leaves no figures of an earlier document.
    DocRowMap.clear();
    DocCellKolMap.clear();
    if (IsByCell && DocMove.TypeMove == "-" && tblDoc && tblDoc->active() && !tblDoc->tableName().empty() &&
        tblDoc->findField("IdLabel") && tblDoc->findField("kol") && tblDoc->findField("IdPartSectionOut") &&
        tblDoc->findField("IdStellageOut") && tblDoc->findField("IdCellOut")) {
        // One row per goods item and cell.
        auto cursor = tblDoc->database().openCursor("SELECT IdLabel, IdPartSectionOut, IdStellageOut, IdCellOut, kol FROM \"" +
                                                        tblDoc->tableName() + "\" ORDER BY IdRow DESC",
                                                    {});
        std::vector<qx::db::Value> row;
        // A missing part of the key counts as 0. The lookup in LabelAfterOpen treats nulls the
        // same way, so a row without, say, a section still meets its goods row.
        auto id = [&row](size_t i) { return row[i].isNull() ? int64_t(0) : row[i].asInt64(); };
        // Later rows overwrite earlier ones and the order is descending, so the lowest IdRow wins:
        // of rows 9 and 5 with the same key, 9 is stored first and then replaced by 5.
        while (cursor->fetch(row))
            DocCellKolMap[{id(0), id(1), id(2), id(3)}] = row[4].isNull() ? 0 : row[4].asDouble();
    }
    // The names used in the query below are checked first, since the local table isn't bound to
    // have these columns. A table that lacks one leaves the map empty, and the goods grid shows no
    // quantities.
    if (!tblDoc || !tblDoc->active() || tblDoc->tableName().empty() || !tblDoc->findField(Fields.FieldIdInDoc) ||
        !tblDoc->findField("kol") || !tblDoc->findField("Cena") || !tblDoc->findField("IdRow"))
        return;
    // One read of the local table; the first row of a goods key is its row.
    auto cursor = tblDoc->database().openCursor("SELECT " + Fields.FieldIdInDoc + ", kol, Cena FROM \"" +
                                                    tblDoc->tableName() + "\" ORDER BY IdRow DESC",
                                                {});
    std::vector<qx::db::Value> row;
    while (cursor->fetch(row)) {
        // Rows without a goods key can't belong to any goods row and are passed over.
        if (row[0].isNull()) continue;
        DocRowMap[row[0].asInt64()] = {row[1].isNull() ? 0 : row[1].asDouble(), row[2].isNull() ? 0 : row[2].asDouble()};
    }
}

// Ties computed texts to the fields of the opened goods list. The texts are worked out at drawing
// time from the current row, the maps and the form's settings, so new document figures need no new
// binding, only a rebuilt map and a redraw. Which fields are bound is decided here, so a change of
// ShowKoltek or of the cell mode does need another run.
void TfrmDocLargeKart::LabelAfterOpen() {
    TcsQuery& q = qLabel;
    auto value = [&q](const std::string& Name) {
        const qx::db::Field* f = q.findField(Name);
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    // Points into DocRowMap, or is null when the item isn't in the document. RebuildDocRowMap
    // clears that map, so the pointer is for immediate use and must not be kept.
    auto docRow = [this, &q]() -> const TDocRowValue* {
        const qx::db::Field* id = q.findField(Fields.FieldId);
        if (!id || id->isNull()) return nullptr;
        const auto it = DocRowMap.find(id->asLargeInt());
        return it == DocRowMap.end() ? nullptr : &it->second;
    };
    // Collects the row's figures anew for each cell drawn. Absent and null fields count as 0, and
    // so does the document quantity of an item that isn't in the document.
    auto stock = [this, value, docRow]() {
        TLargeKartStockRow r;
        r.KolTek = value(Fields.FieldKolTek);
        r.LargeKoef = value(Fields.LabelPrefix + "LargeKoef");
        r.KolInvoice = value("KolInvoice");
        r.KolInTempKart = value("KolInTempKart");
        if (const TDocRowValue* d = docRow()) r.DocKol = d->Kol;
        return LargeKartStockTexts(r, DocMove.ShowKoltek, MoveSign,
                                   DocMove.ShowKoltekWithTempKart && qLabel.findField("KolInTempKart"));
    };
    auto bind = [&q](const std::string& Name, std::function<std::string()> Text) {
        // Columns that the query didn't return are skipped without an error, so one list of
        // bindings serves all forms of the query.
        if (qx::db::Field* f = q.findField(Name))
            f->setOnGetText([Text = std::move(Text)](const qx::db::Field& F, bool Display) {
                return Display ? Text() : F.asString();
            });
    };
    const bool cells = IsByCell && DocMove.TypeMove == "-";
    if (cells)
        bind("kol", [this, &q] {
            auto id = [&q](const char* Name) {
                const qx::db::Field* f = q.findField(Name);
                return f && !f->isNull() ? f->asLargeInt() : int64_t(0);
            };
            // The same item can lie in several cells, so the item id alone isn't enough here. The
            // order of the four ids must match the one used to fill the map.
            const auto it = DocCellKolMap.find({id("KartByCell_IdLabel"), id("KartByCell_IdPartSection"),
                                                id("KartByCell_IdStellage"), id("KartByCell_IdCell")});
            return it == DocCellKolMap.end() ? std::string() : qx::db::formatNumber("#.###", it->second);
        });
    else
        bind("kol", [docRow] {
            const TDocRowValue* d = docRow();
            return d ? qx::db::formatNumber("#.###", d->Kol) : std::string();
        });
    if (ShowSumma && !IsCalcMode)
        bind("CenaInDoc", [docRow] {
            const TDocRowValue* d = docRow();
            return d ? FormatMoneyOrEmpty(Currency::fromDouble(d->Cena)) : std::string();
        });
    // The computed stock is used for modes 1 and 2; in any other mode these fields keep their own
    // text. The free quantities below are bound for every mode above 0.
    if (DocMove.ShowKoltek == 1 || DocMove.ShowKoltek == 2) {
        bind(Fields.FieldKolTek, [stock] { return stock().KolTek; });
        bind("KolTekLarge", [stock] { return stock().Large; });
        bind("KolTekSmall", [stock] { return stock().Small; });
    }
    if (DocMove.ShowKoltek > 0) {
        bind("KolTekFree", [stock] { return stock().Free; });
        bind("KolTekFreeLarge", [stock] { return stock().FreeLarge; });
        bind("KolTekFreeSmall", [stock] { return stock().FreeSmall; });
    }
    if (!PriceColumn.empty())
        bind("CenaPrice", [this, value] {
            return LargeKartPriceText(value("CenaPrice"), DiscountPercent, DocMove.ShowCenaPriceWithDiscount, PriceDigits,
                                      PriceFormat);
        });
    if (Shop && Shop->ShopLabel && Shop->ShopLabel->UseLabelPartia)
        bind(Fields.FieldName, [this, value, &q] {
            const qx::db::Field* name = q.findField(Fields.FieldName);
            const std::string text = name ? name->asString() : std::string();
            // An item whose parent is itself counts as a top item and isn't indented. An absent or
            // null parent reads as 0 and also leaves the name as it is.
            const double parent = value(Fields.FieldPrefix + "IdParent");
            // A batch child item stands indented under its parent.
            return parent > 0 && parent != value(Fields.FieldIdLabel) ? "      " + text : text;
        });
    // User fields: number formats and the texts of fixed-list values.
    if (UserFieldsRead) BindGoodsUserFieldTexts(q, UserFields, BatchFieldsShown());
}

// Carries Totals to the labels and the bar. It computes no totals, so they have to be up to date
// before the call.
void TfrmDocLargeKart::RefreshSumma() {
    const TLargeKartSummaTexts t = LargeKartSummaTexts(Totals);
    lblSumma->setCaption(t.Summa);
    lblSummaV->setCaption(t.SummaV);
    lblSumma_nac->setCaption(t.SummaNac);
    lblSumma_All->setCaption(t.SummaAll);
    lblRow->setCaption(t.Row);
    if (DocMove.IsKKM == 2 && Totals.TotalCountRow > 0) {
        int most = 0;
        // A MaxCheckRows function, if one is set, takes precedence over the shop's cash register.
        // If neither answers, the limit stays 0 and no warning is given.
        if (MaxCheckRows) most = MaxCheckRows();
        else if (Shop && Shop->UseKKM && Shop->ShopKKM) most = Shop->ShopKKM->GetMaxRowsInCheck();
        // Equality makes the warning appear when the count reaches the limit and not at each row
        // before it. It comes again with any refresh made at that same count.
        if (most > 0 && most == Totals.TotalCountRow)
            ShowWarning("Количество покупок в документе достигло максимально возможного для печати чека. Закройте документ");
    }
    RefreshItogPanel();
}

// Makes the edits of the totals bar anew for the options now in force. Places the user gave the
// old edits are lost with them, so LoadItogPanelLayout has to follow where they are wanted.
void TfrmDocLargeKart::DrawItogPanel() {
    // The edits are the form's components placed on the bar.
    const std::vector<Control*> placed = pnlItog->children();
    // The loop goes over a copy of the child list, because freeing an edit changes the bar's own
    // list while it is being walked.
    for (Control* c : placed)
        if (auto* e = dynamic_cast<Edit*>(c)) e->free();
    TLargeKartItogOptions o{DocMove.ItogKol1, DocMove.ItogKol2, DocMove.ItogSummaNDS, DocMove.ItogWeight,
                            DocMove.ItogVolume, DocMove.ItogWeightKoef};
    const std::vector<TLargeKartItogItem> items = LargeKartItogItems(o, Totals);
    // A bar without totals is hidden, and its visibility is what the refresh and the layout
    // methods test before they do anything.
    pnlItog->setVisible(!items.empty());
    int left = 0;
    for (const TLargeKartItogItem& i : items) {
        auto* e = pnlItog->add<Edit>(i.Name);
        e->setReadOnly(true);
        e->setTabStop(false);
        // Eleven pixels per character: the first edit of 12 characters is 132 wide, and with the
        // gap of 2 the next one starts at 134.
        e->setBounds(left, 0, 11 * i.WidthChars, 22);
        e->setText(i.Text);
        left += 11 * i.WidthChars + 2;
    }
    IsItogPanelDrawn = true;
}

// Changes only the texts, so the edits stay where the user put them. A total switched on since the
// last DrawItogPanel has no edit yet and is passed over here.
void TfrmDocLargeKart::RefreshItogPanel() {
    if (!pnlItog->visible()) return;
    TLargeKartItogOptions o{DocMove.ItogKol1, DocMove.ItogKol2, DocMove.ItogSummaNDS, DocMove.ItogWeight,
                            DocMove.ItogVolume, DocMove.ItogWeightKoef};
    for (const TLargeKartItogItem& i : LargeKartItogItems(o, Totals))
        for (Control* c : pnlItog->children())
            if (auto* e = dynamic_cast<Edit*>(c); e && e->name() == i.Name) e->setText(i.Text);
}

// Shows the grid of document rows under the goods, or removes it where the document doesn't want
// it. It may be called again at any time: the grid and its handlers are made once, while the field
// texts, the columns and the layout follow the current settings at each call.
void TfrmDocLargeKart::ShowDocRowGrid() {
    if (!DocMove.ShowDocRowInDocLargeKart || IsCalcMode || IsByCell || !tblDoc) {
        ClearGridDocRow();
        return;
    }
    TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    if (!GridDocRow) {
        // The label panel grows to 285 to make room for the grid; ClearGridDocRow sets it back to
        // 85.
        pnlLabel->setBounds(pnlLabel->left(), pnlLabel->top(), pnlLabel->width(), 285);
        GridDocRow = pnlLabel->add<TqxDBGrid>("GridDocRow");
        GridDocRow->setAlign(Align::Client);
        GridDocRow->InitSetting();
        GridDocRow->SetReadOnly(true);
        GridDocRow->setDataSource(&datDoc);
        GridDocRow->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
            // A zero key tells the grid that the press has been dealt with, so it doesn't act on
            // it as well.
            if (GridDocRowKeyDown(Key, Shift)) Key = 0;
        };
        GridDocRow->OnEnter = [this](Component*) { GridDocRowOnEnter(); };
        // The mark column shows its icon for a marked row.
        GridDocRow->OnGetIconIndex = [](Component*, int, int, int, const std::string& Field, const qx::db::Value& Value,
                                        int& Index) {
            if (UpperCaseRus(Field) == "INS") Index = !Value.isNull() && !Trim(Value.asString()).empty() ? 1 : 0;
        };
        GridDocRow->OnExit = [this](Component*) { GridDocRowOnExit(); };
    }
    // Run before the columns are made, because the price rounding may have changed since the table
    // was opened.
    tblDocAfterOpen();
    // The rows stand still while the goods grid has the focus.
    if (activeControl() != GridDocRow) setDocRowsStill(true);
    GridDocRow->ClearColumns();
    // A column that isn't wanted isn't created at all, rather than created and hidden.
    auto column = [this](const std::string& Field, const std::string& Title, int Width, bool Shown = true) {
        if (!Shown) return;
        TcsColumn* c = GridDocRow->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Title);
        c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
    };
    const bool useBarCode = goods && goods->UseBarCode;
    const bool cena1 = DocMove.UseCena1 && ShowSumma;
    column("nRow", "N п/п", 34);
    column("Code", "Код", 75);
    // A name the settings leave blank is shown as what the column holds.
    auto named = [](const std::string& Name, const char* Otherwise) {
        return Trim(Name).empty() ? std::string(Otherwise) : Name;
    };
    column("BarCode", named(goods ? goods->BarCodeName : std::string(), "Штрих код"), 100, useBarCode);
    column("Name", "Наименование", 200);
    column("kol", "Кол-во", 40);
    column("Ed", "Ед.изм.", 30);
    column("Cena", named(DocMove.NameCena1, "Цена"), 50, cena1);
    column("Summa", "Сумма", 75, cena1);
    column("CenaV", "Цена в валюте", 55, cena1 && DocMove.UseCurrency);
    column("SummaV", "Сумма в валюте", 75, cena1 && DocMove.UseCurrency);
    // The article also depends on the table, which may have been opened without that field.
    column("Label_ARTIKUL", "Артикул", 40, cena1 && !ShowOnlyMainColumns && tblDoc->findField("Label_ARTIKUL"));
    column("NDS", "Ставка НДС", 75, cena1 && !ShowOnlyMainColumns && DocMove.CalcNDS);
    column("SummaNDS", "Сумма НДС", 75, cena1 && !ShowOnlyMainColumns && DocMove.CalcNDS);
    column("Cena_R", named(DocMove.NameCena2, "Цена розничная"), 65, DocMove.UseCena2 && ShowSumma);
    column("Skidka", "Скидка", 65, DocMove.UseSkidka > 0 || DocMove.ShowColumnSkidkaByRow);
    column("InputKolLarge", "Пачки", 40, !ShowOnlyMainColumns);
    column("InputKol", "Шт.", 40, !ShowOnlyMainColumns);
    GridDocRow->ColumnPosChanged();
    // The layout is kept per user and per the options that shape the columns.
    const std::string name = LargeKartDocRowLayoutName(useBarCode, DocMove.UseCena1, DocMove.UseCena2, DocMove.UseCurrency);
    // With no user the id is 0, and the saving here and in ClearGridDocRow is skipped for it.
    const int user = Shop && Shop->User ? Shop->User->UserId : 0;
    // The stored layout is loaded only when the user or the set of options changed. A repeated
    // call with the same two goes to the branch below and loads nothing.
    if (TqxDBGrid::UseGridSetting() && (IdUserDocRowGrid != user || DocRowLayoutName != name)) {
        if (IdUserDocRowGrid >= 1 && !DocRowLayoutName.empty() && Shop && Shop->User)
            GridDocRow->SaveUserSetting(IdUserDocRowGrid, Shop->User->GetUserProfileId(IdUserDocRowGrid));
        IdUserDocRowGrid = user;
        DocRowLayoutName = name;
        GridDocRow->GridOwnerName = name;
        GridDocRow->LoadUserSetting(user);
    } else {
        DocRowLayoutName = name;
        GridDocRow->GridOwnerName = name;
    }
}

// Takes the grid down in a fixed order: focus, freezing, field texts, layout, and then the control
// itself. Does nothing if there is no grid, so it can be called freely.
void TfrmDocLargeKart::ClearGridDocRow() {
    if (!GridDocRow) return;
    // The focus goes to the goods grid first, so that the control about to be freed isn't the
    // active one. Leaving it may run GridDocRowOnExit, which freezes the rows; the release on the
    // next line must therefore come after.
    if (activeControl() == GridDocRow) setActiveControl(grdLAbel);
    setDocRowsStill(false);
    RestoreDocFieldTexts();
    // The layout is saved while the grid still has its columns and its name.
    if (TqxDBGrid::UseGridSetting() && IdUserDocRowGrid > 0 && !DocRowLayoutName.empty() && Shop && Shop->User)
        GridDocRow->SaveUserSetting(IdUserDocRowGrid, Shop->User->GetUserProfileId(IdUserDocRowGrid));
    GridDocRow->setDataSource(nullptr);
    GridDocRow->free();
    // ShowDocRowGrid, RefreshGridDocRow and this method test the pointer, so it must not keep the
    // address of the freed grid.
    GridDocRow = nullptr;
    pnlLabel->setBounds(pnlLabel->left(), pnlLabel->top(), pnlLabel->width(), 85);
}

// Returns true when the key was used; the grid's handler then clears it.
bool TfrmDocLargeKart::GridDocRowKeyDown(KeyCode Key, ShiftState Shift) {
    // F10 completes the document as from the goods grid.
    if (Key == vk::F10 && !(shift::keys(Shift) & shift::Alt)) return grdLabelKeyDown(Key, Shift);
    // The keys below act on document rows, and with none there they are left to the grid.
    if (!tblDoc || !tblDoc->active() || tblDoc->isEmpty()) return false;
    if (Key == vk::Back && shift::keys(Shift) == shift::Ctrl) {
        KolUndo();
        return true;
    }
    if (Key == vk::Delete && shift::keys(Shift) == shift::Ctrl) {
        DeleteAllDocRows();
        // Also after a deletion that stopped early: the rows drawn, the
        // goods and the totals as they are now.
        RefreshGridDocRow();
        RefreshLabels();
        RefreshSumma();
        return true;
    }
    // Works only without modifier keys and on a table that has the mark field. The whole key is
    // used up, so the grid's own action for Space doesn't follow.
    if (Key == vk::Space && !shift::keys(Shift) && tblDoc->findField("Ins")) {
        // The row's mark goes on and off; the grid then moves down.
        TSymbolInGrid symbols;
        qx::db::Field& ins = (*tblDoc)["Ins"];
        const bool marked = !Trim(ins.asString()).empty();
        tblDoc->edit();
        // Any text other than blanks counts as a mark and is cleared; a blank field gets the
        // symbol. The grid's icon handler applies the same test, so the icon agrees with the
        // stored value.
        ins.setAsString(marked ? std::string() : symbols.GetInsSymbol());
        tblDoc->post();
        tblDoc->next();
        return true;
    }
    return false;
}
