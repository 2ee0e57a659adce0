// The document form's way into the goods-selection card: the rows popup's
// "Пакетный ввод" and "Пакетный ввод документа возврата" hand the card the
// document's rows and totals and take them back.

#include "core/data/MainConnectionName.h"
#include "documents/DocumentSettings.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "documents/forms/DocRowKart.h"
#include "ui/base/ComboBoxCenaList.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "documents/ShopDocSave.h"
#include "documents/forms/DocFormDevices.h"
#include "equipment/csCash.h"
#include "goods/ShopSprPanelCode.h"
#include "users/User.h"
#include "script/library/csScripter.h"

#include <map>
#include <tuple>

#include <algorithm>

namespace {

// A missing field and a null both give an empty text, which the caller takes as the signal to look
// the name up in the database.
std::string largeKartHeaderText(const qx::db::DataSet& h, std::string_view Name) {
    const qx::db::Field* f = h.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

} // namespace

// Returns the text of the first check that fails, or an empty string when packet input may start.
// The order of the checks therefore decides which message the user sees when several apply.
std::string PacketInputRefusal(const TPacketInputCase& C) {
    if (!C.KolEditedByRow) return "Запрещено менять количество по строкам в документе";
    if (!C.SummaEditedByRow) return "Запрещено менять cумму по строкам в документе";
    // Only a register that is present but not connected refuses the entry; with no register in use
    // the check passes. itemLargeKartClick recognises this message by its opening words, so
    // changing them changes how it is shown.
    if (C.IsKKM == 2 && C.CashPresent && !C.CashConnected) return "Ошибка соединение с кассой. Вход в режим запрещен";
    // The rules about working only from source documents apply to the plain variant; return entry
    // and the automatic start pass them by.
    if (C.Variant == TPacketInputVariant::Plain) {
        if (C.UseBack && C.BackOnlyByDoc)
            return "Возврат можно оформлять только по накладным (Режим оформления возврата вызывается по клавише "
                   "<Ctrl+B>, <Shift+Ins>)";
        if (!C.UseBack && C.DoUse && C.DoOnly) return C.DoName + " можно оформлять только по накладным";
    }
    // Both texts ask for the section code. With no default code configured the user is told where
    // to set one, otherwise to check the one that is set.
    if (C.SectionMissing)
        return C.SectionCodeDefault.empty()
                   ? "Введите код секции\r(Код секции по умолчанию можно установить в настройке видов движения, на странице ИНТЕРФЕЙС)\r"
                     "\"Настройка\" > \"Виды движения\" > страница \"Интерфейс\" > \"Код секции по умолчанию\""
                   : "Введите код секции\r(Проверьте настройку <Код секции по умолчанию> в настройке видов движения, на странице ИНТЕРФЕЙС)\r"
                     "\"Настройка\" > \"Виды движения\" > страница \"Интерфейс\" > \"Код секции по умолчанию\"";
    return {};
}

// Keeps the section's categories that the counterparty also allows. Section "1;2;5" with
// counterparty "2,5,7" gives "2,5,"; an empty counterparty list allows all of them, giving
// "1,2,5,".
std::string DocGoodsCategoryList(const std::string& SectionCategories, const std::string& CounterpartCategories,
                                 const std::string& GroupCategories) {
    // Accepts both semicolons and commas and drops items that are not plain positive numbers, such
    // as "3a" or a blank.
    auto items = [](const std::string& Text) {
        std::string t = Text;
        std::replace(t.begin(), t.end(), ';', ',');
        std::vector<int> ids;
        for (const std::string& item : SplitText(t, ','))
            if (const std::string v = Trim(item); !v.empty() && v.find_first_not_of("0123456789") == std::string::npos)
                if (const int id = StrToIntSafe(v); id > 0) ids.push_back(id);
        return ids;
    };
    const std::vector<int> allowed = items(CounterpartCategories);
    std::string list;
    for (int id : items(SectionCategories))
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), id) != allowed.end())
            list += std::to_string(id) + ",";
    // The group's list is used when the section names no categories, and also when the section and
    // the counterparty have none in common.
    if (list.empty()) list = Trim(GroupCategories);
    return list;
}

// Turns "2,5," into "L.IDCATEGORY IN (2,5)"; the blank item after the last comma is skipped. With
// no usable id the result is empty, meaning no condition at all. The query that takes it in must
// use the alias L for the goods table.
std::string DocGoodsCategoryWhere(const std::string& CategoryList) {
    // Only ids read back as numbers become part of the condition.
    std::string in;
    for (const std::string& item : SplitText(CategoryList, ','))
        if (const std::string v = Trim(item); !v.empty() && v.find_first_not_of("0123456789") == std::string::npos)
            if (const int id = StrToIntSafe(v); id > 0) in += (in.empty() ? "" : ",") + std::to_string(id);
    return in.empty() ? std::string() : "L.IDCATEGORY IN (" + in + ")";
}

// Collects the category lists of the section and the counterparty from CommonSpr and combines them
// through DocGoodsCategoryList. Shops that do not tie categories to sections get an empty list.
std::string TfrmDoc::PacketInputCategoryList() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !shop->UseCategoryBySection) return {};
    auto categoriesOf = [](int IdSpr) {
        if (IdSpr <= 0) return std::string();
        const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", qx::db::Value(IdSpr)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    };
    // The section counts only if the operation has a reference type on that side, and the
    // counterparty only while its panel is visible.
    const std::string section = Oper.Type_Spr > 0 && pnlAnalit ? categoriesOf(pnlAnalit->IdValue()) : std::string();
    const std::string counterpart =
        pnlKontrAgent && pnlKontrAgent->visible() ? categoriesOf(pnlKontrAgent->IdValue()) : std::string();
    return DocGoodsCategoryList(section, counterpart, Shop.LabelCategories);
}

// Supplies the variables in the kind's goods filter text: form options by the prefix FR., the rest
// from the document's header or the records it points to. Errors are shown to the user, and the
// filter is returned even so.
TLargeKartGoodsFilter TfrmDoc::PacketInputGoodsFilter() {
    qx::db::DataSet* h = datMain.dataSet();
    // Each record is read at most once per evaluation.
    std::map<std::string, std::map<std::string, qx::db::Value>> records;
    // The returned reference stays valid while other records are added, because std::map does not
    // move its elements. A record that is not found is cached as an empty map, so it is not
    // queried again either.
    auto recordOf = [&](const std::string& Table, int Id) -> std::map<std::string, qx::db::Value>& {
        const std::string key = Table + ":" + std::to_string(Id);
        auto it = records.find(key);
        if (it != records.end()) return it->second;
        auto& fields = records[key];
        TcsQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText("SELECT * FROM " + Table + " WHERE Id = :Id");
        q.ParamByName("Id")->set(Id);
        q.open();
        if (!q.isEmpty())
            for (int i = 0; i < q.fieldCount(); ++i) {
                const qx::db::Field& f = q.field(i);
                // Field names are stored in upper case, and the variable's field part is looked up
                // as it comes, so it has to be in upper case as well.
                fields[UpperCaseRus(f.name())] = f.value();
            }
        return fields;
    };
    TLargeKartFilterLookup lookup;
    lookup.Value = [&](const std::string& Variable, std::string& Error) -> std::optional<qx::db::Value> {
        if (Variable.rfind("FR.", 0) == 0) {
            // An unknown form option gives no value and sets no error text, unlike an unknown
            // header field below.
            const auto it = FormOptions.find(Variable.substr(3));
            if (it == FormOptions.end()) return std::nullopt;
            return qx::db::Value(it->second);
        }
        // "MAIN.IDSPR1.NAME" becomes "IDSPR1.NAME"; the loop then matches the prefix "IDSPR1.",
        // follows the header's IdSpr1 to its COMMONSPR record and takes the field NAME.
        const std::string rest = Variable.substr(5);  // after "MAIN."
        const char* const noSprField = "В таблице COMMONSPR не найдено поле <";
        const char* const noTypeField = "В таблице TYPE_OPER не найдено поле <";
        for (const auto& [prefix, table, side, noField] :
             {std::tuple{"IDSPR1.", "COMMONSPR", "IdSpr1", noSprField}, std::tuple{"IDSPR2.", "COMMONSPR", "IdSpr2", noSprField},
              std::tuple{"IDTYPE1.", "TYPE_OPER", "IdType1", noTypeField},
              std::tuple{"IDTYPE2.", "TYPE_OPER", "IdType2", noTypeField}}) {
            if (rest.rfind(prefix, 0) != 0) continue;
            const std::string field = rest.substr(std::string(prefix).size());
            // Without a header the id is 0. If no record has the id, the map is empty, and the
            // user gets the message about a field that was not found.
            auto& record = recordOf(table, h ? qx::db::intOf(*h, side) : 0);
            const auto it = record.find(field);
            if (it == record.end()) {
                Error = std::string(noField) + field + ">";
                return std::nullopt;
            }
            return it->second;
        }
        // Names without one of the four prefixes are fields of the header itself.
        const qx::db::Field* f = h ? h->findField(rest) : nullptr;
        if (!f) {
            Error = "В таблице MAIN не найдено поле <" + rest + ">";
            return std::nullopt;
        }
        return f->value();
    };
    TLargeKartGoodsFilter filter = LargeKartGoodsFilter(Move.LabelFilterText, lookup);
    for (const std::string& e : filter.Errors) ShowError(e);
    return filter;
}

// Lists the goods groups that occur in the allowed categories as "name=id" texts, sorted by name,
// ready for LargeKartSplitGroups.
std::vector<std::string> TfrmDoc::PacketInputGroups(const std::string& CategoryList, const TSqlCondition& GoodsFilter) {
    std::vector<std::string> groups;
    // No allowed categories: no group query at all.
    std::vector<int> categories;
    for (const std::string& c : SplitText(CategoryList, ','))
        if (const int id = StrToIntSafe(Trim(c)); id > 0) categories.push_back(id);
    if (categories.empty()) return groups;
    std::string in;
    TSqlParamValues params;
    for (size_t i = 0; i < categories.size(); ++i) {
        in += (i ? ", " : "") + std::string(":Cat") + std::to_string(i);
        // The category parameters are named Cat0, Cat1 and so on; the parameters of GoodsFilter
        // join the same query and so must not use these names.
        params.push_back({"Cat" + std::to_string(i), qx::db::Value(categories[i])});
    }
    std::string sql = "Select distinct g.id, g.name\nfrom label l\nleft outer join sprattr g on g.id = l.idgroup\nwhere  "
                      "l.idcategory IN (" + in + ")";
    if (!Trim(GoodsFilter.Text).empty()) {
        // The brackets keep an OR inside the filter from reaching past the category condition.
        sql += " and (" + GoodsFilter.Text + ")";
        params.insert(params.end(), GoodsFilter.Params.begin(), GoodsFilter.Params.end());
    }
    sql += "\norder by g.name";
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText(sql);
    for (const auto& [name, value] : params)
        if (qx::db::Param* p = q.ParamByName(name)) p->set(value);
    try {
        q.open();
    } catch (const std::exception& e) {
        // A filter the database rejects costs only the group buttons: the error is logged and the
        // card opens without them.
        LogSwallowedError(std::string("TfrmDoc.PacketInputGroups: ") + e.what());
        return groups;
    }
    // The outer join yields a row with a null id for goods that belong to no group; it gets no
    // button.
    for (; !q.eof(); q.next())
        if (!q["id"].isNull()) groups.push_back(Trim(q["name"].asString()) + "=" + std::to_string(q["id"].asInteger()));
    return groups;
}

// Runs packet input from start to end: checks whether it is allowed, writes the header, fills the
// opening record with the document's data and callbacks, shows the card, and takes totals and rows
// back. A refusal or a failed header check returns false before the card is shown.
bool TfrmDoc::itemLargeKartClick(bool ReturnEntry, bool Automatic) {
    qx::db::DataSet* h = datMain.dataSet();
    if (!canEditRows() || !h || !h->active()) return false;
    TPacketInputCase c;
    // A return entry stays a return entry even if Automatic is also set.
    c.Variant = ReturnEntry ? TPacketInputVariant::Return : Automatic ? TPacketInputVariant::Automatic
                                                                      : TPacketInputVariant::Plain;
    c.KolEditedByRow = State.IsKolEditedByRow;
    c.SummaEditedByRow = State.IsSummaEditedByRow;
    // Without a chosen kind of movement the cash register is not considered at all.
    c.IsKKM = IdMoves > 0 ? Move.IsKKM : 0;
    if (c.IsKKM == 2) {
        std::shared_ptr<TDocCashRegister> r = DocCashRegister();
        TcsCash* cash = r && r->InUse() ? r->Cash() : nullptr;
        c.CashPresent = cash && cash->DeviceUse;
        // The connection is asked about only when a register is in use.
        c.CashConnected = c.CashPresent && Devices().RegisterConnected();
    }
    c.UseBack = Move.UseBack;
    c.BackOnlyByDoc = Move.BackOnlyByDoc;
    c.DoUse = Move.DoUse;
    c.DoOnly = Move.DoOnly;
    c.DoName = Move.DoName;
    c.SectionMissing = pnlAnalit && pnlAnalit->visible() && pnlAnalit->GetIdValue() <= 0;
    c.SectionCodeDefault = Trim(Move.SectionCodeDefault);
    if (const std::string refusal = PacketInputRefusal(c); !refusal.empty()) {
        // The lost register connection is shown as an error, the other refusals as warnings; the
        // two are told apart by the start of the text.
        if (refusal.rfind("Ошибка соединение", 0) == 0) ShowError(refusal);
        else ShowWarning(refusal);
        return false;
    }
    // A header that does not pass its checks stops packet input.
    if (!WriteHeader(false, true, false)) return false;
    // Bound only after WriteHeader has succeeded. The reference serves to prepare the opening;
    // after the card closes the table is asked for again, because the document may have moved on
    // to another one.
    qx::db::LocalTable& rows = *Document->LocalTable();
    // The own side of the header is the document's section.
    // The section the goods come from or go to: the own side of the kind.
    const bool ownFirst = Move.TypeMove == "+";
    const int idSection = qx::db::intOf(*h, ownFirst ? "IdSpr1" : "IdSpr2");
    std::string sectionName = largeKartHeaderText(*h, ownFirst ? "NameSpr1" : "NameSpr2");
    // The header may carry the id without the name; the name is then read from the reference for
    // the card's caption.
    if (sectionName.empty() && idSection > 0)
        sectionName = Trim(SelectOneValue(MainConnectionName, "SELECT Name FROM CommonSpr WHERE Id = :Id",
                                          {{"Id", qx::db::Value(idSection)}})
                               .asString());

    // This record works in both directions: the card reads its opening values from it, and the
    // totals and the goods item to locate are read from it after the card closes.
    TLargeKartOpening o;
    o.Opener = TLargeKartOpener::Document;
    o.DocMove = Move;
    o.DocOpers = Oper;
    o.DocShop = Shop;
    o.IdSection = idSection;
    o.GoodsRightsId = GoodsRightsId;
    o.BarCodeFieldName = LargeKartBarCodeField(Move);
    if (Move.ShowKolScladIn) {
        o.IdSectionIn = State.IdSectionIn;
        o.SectionInName = State.NameSectionIn;
    }
    o.IsBack = ReturnEntry;
    // The table, the list of deleted row ids and the header are handed over as pointers to the
    // form's own objects, so what the card changes there is changed in the document directly.
    o.DocTable = &rows;
    o.DateDoc = h->findField("DateDoc") ? (*h)["DateDoc"].asDateTime() : TDateTime();
    // The card keeps the document's running totals while it adds rows.
    const TDocTotals& t = State.Totals;
    // The same totals are copied in several places: here, after a price kind change, after a row
    // edit, on completion and on return. A new total has to be added to each of them that needs
    // it.
    o.Totals.TotalSumma = t.Summa;
    o.Totals.TotalSummaV = Currency::fromDouble(t.SummaV);
    o.Totals.TotalSummaNDS = Currency::fromDouble(t.SummaNDS);
    o.Totals.TotalSummaNac = t.SummaNac;
    o.Totals.TotalCountRow = t.CountRow;
    o.Totals.TotalKol = t.Kol;
    o.Totals.TotalInputKolLarge = t.InputKolLarge;
    o.Totals.TotalInputKol = t.InputKol;
    o.Totals.TotalWeight = t.Weight;
    o.Totals.TotalVolume = t.Volume;
    if (rows.findField("NRow")) {
        // The scan for the highest row number moves the cursor, so the current row is remembered
        // and found again. Rows numbered 1, 2 and 7 give 7, even if the current row is number 2.
        const int keep = qx::db::intOf(rows, "IdRow");
        for (rows.first(); !rows.eof(); rows.next())
            o.Totals.LastNRow = std::max(o.Totals.LastNRow, qx::db::intOf(rows, "NRow"));
        rows.locate("IdRow", qx::db::Value(keep));
    }
    // The rows the card adds itself (a scanned code, Space) take the price
    // the row card would: the chosen price type, else the kind's own.
    o.CenaFieldName = Move.UseCena1 ? FieldCenaInDoc() : State.FieldCenaInDoc;
    o.PriceListField = PriceListField();
    // The card takes goods and prices from the contract only if both of them come from there.
    o.GoodsAndPricesFromContract = State.IsLabelFromContract && State.IsCenaFromContract;
    o.DocFormVisible = visible();
    o.ShowSumma = ShowSums;
    o.LetDocChange = [this] { return IsLetDocChange(); };
    o.KolEditedByRow = State.IsKolEditedByRow;
    o.SummaEditedByRow = State.IsSummaEditedByRow;
    o.IdDoc = Document->IdDocument;
    o.IsNP = SalesTaxOn();
    o.DeletedRowIds = &DeletedRowIds;
    o.CategoryList = PacketInputCategoryList();
    o.CategoryWhere = DocGoodsCategoryWhere(o.CategoryList);
    const TLargeKartGoodsFilter filter = PacketInputGoodsFilter();
    o.GoodsFilter = TSqlCondition{filter.Text, filter.Params};
    // Group buttons exist for settings 1 to 3; for other values the group query is not run.
    if (Move.DocLargeKartGroupPanel >= 1 && Move.DocLargeKartGroupPanel <= 3)
        LargeKartSplitGroups(PacketInputGroups(o.CategoryList, *o.GoodsFilter), Move.DocLargeKartGroupPanel, o.GroupButtons1,
                             o.GroupButtons2);
    TShop& shop = Document->Shop();
    o.Caption = LargeKartDocCaption(caption(), sectionName, shop.User ? shop.User->UserName : std::string());
    // What the rows' prices, totals and departments depend on.
    o.Totals.TotalSummaPrice = t.SummaPrice;
    o.IdCurrencyDoc = qx::db::intOf(*h, "IdCurrency");
    // The rate is passed on only for a document with a currency and a positive rate other than 1;
    // otherwise CursDoc keeps its default.
    if (const qx::db::Field* rate = h->findField("CursV"); rate && !rate->isNull() && o.IdCurrencyDoc > 0 &&
                                                            rate->asFloat() > 0 && rate->asFloat() != 1)
        o.CursDoc = rate->asFloat();
    // The counterparty is the side opposite the own section; a null price column is passed on as
    // 0.
    if (const int counterparty = qx::db::intOf(*h, ownFirst ? "IdSpr2" : "IdSpr1"); counterparty > 0) {
        const qx::db::Value n = SelectOneValue(MainConnectionName, "SELECT NPrice FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", qx::db::Value(counterparty)}});
        o.KontrNPrice = n.isNull() ? 0 : static_cast<int>(n.asInt64());
    }
    o.WeightField = t.WeightField;
    o.VolumeField = t.VolumeField;
    o.DocHeader = h;
    // The document's discount as the card shows and chooses it.
    o.DiscountNote = DiscountNote;
    o.CalcNDS = State.CalcNDS;
    // Evaluated when the card calls it, not at opening, so a counterparty chosen later from within
    // the card is shown by its new name.
    o.CounterpartName = [this]() -> std::string {
        if (!pnlKontrAgent || !pnlKontrAgent->visible() || pnlKontrAgent->IdValue() <= 0) return {};
        return Trim(pnlKontrAgent->EditNameText());
    };
    o.ChooseClientDiscount = [this](int& NPrice, double& Percent) {
        if (!pnlKontrAgent || !pnlKontrAgent->visible()) {
            ShowWarning("Не найден аналитический справочник");
            return false;
        }
        // The panel's list; taking a record runs the form's own handling of
        // a chosen counterparty, which sets the client's discount.
        pnlKontrAgent->OnButtonClick();
        // Read only after the panel's handler has run, since that handler puts the chosen client's
        // discount into Move.
        NPrice = Move.DiscountPriceColumn;
        Percent = Move.PercentDiscount;
        return pnlKontrAgent->IdValue() > 0;
    };
    o.HandDiscount = [this] { return itemSkidkaClick(); };
    // The contract whose goods (and prices) the card lists.
    o.DocMove.IsLabelFromContract = State.IsLabelFromContract;
    // Set on the card's copy of the kind, not on Move, and only after that copy was made above;
    // assigning DocMove again later would lose the contract.
    o.DocMove.IdContract = State.IdContract;
    // A discount chosen in the card is written to the form's kind and to the document's copy of
    // it, so that the two do not drift apart. The base sum is cleared along with it.
    o.DiscountChosen = [this](int NPrice, double Percent) {
        Move.DiscountPriceColumn = NPrice;
        Move.PercentDiscount = Percent;
        Move.DiscountBaseSum = Currency();
        if (Document) Document->Moves = Move;
    };

    // The card's price kind is the document's by position: the rows are
    // re-priced and their taxes recounted here, the card takes back the
    // price field and the totals.
    o.PriceKindChanged = [this](int Index, std::string& Field, TLargeKartTotals& Back) {
        // The index is a position in the form's own price list; without a visible list or within
        // no valid position the change is refused and nothing is touched.
        if (!cmbTypeCena || !cmbTypeCena->visible() || Index < 0 || Index >= static_cast<int>(cmbTypeCena->Codes.size()))
            return false;
        if (Index != cmbTypeCena->itemIndex()) {
            const qx::ui::NotifyEvent change = cmbTypeCena->OnChange;
            // The handler is detached while the index is set and then called once by hand, so the
            // rows are re-priced exactly once whether or not setItemIndex raises the event itself.
            cmbTypeCena->OnChange = nullptr;
            cmbTypeCena->setItemIndex(Index);
            cmbTypeCena->OnChange = change;
            cmbTypeCenaChange(cmbTypeCena);
        }
        // Taxes are recounted even if the index did not change, so the totals handed back match
        // the rows as they stand.
        itemReCalcNalogClick();
        const TDocTotals& now = State.Totals;
        Back.TotalSumma = now.Summa;
        Back.TotalSummaV = Currency::fromDouble(now.SummaV);
        Back.TotalSummaNDS = Currency::fromDouble(now.SummaNDS);
        Back.TotalSummaNac = now.SummaNac;
        Back.TotalCountRow = now.CountRow;
        Back.TotalKol = now.Kol;
        Back.TotalInputKolLarge = now.InputKolLarge;
        Back.TotalInputKol = now.InputKol;
        Back.TotalWeight = now.Weight;
        Back.TotalVolume = now.Volume;
        Field = State.FieldCenaInDoc;
        return true;
    };
    // The card is a shared object, obtained here for the section, and not one created for this
    // opening.
    TfrmDocLargeKart* card = SharedLargeKart(idSection);
    card->Shop = &shop;
    o.CompleteDocument = [this, card] { return CompleteFromLargeKart(*card); };
    o.NextDocument = [this]() -> std::optional<TLargeKartNextDoc> {
        // A next document is offered only after CompleteFromLargeKart has saved the current one
        // and prepared another; otherwise the empty result tells the card there is none.
        if (!NextDocPrepared || !Document || !Document->LocalTable()) return std::nullopt;
        TLargeKartNextDoc next;
        next.Table = Document->LocalTable();
        next.IdDoc = Document->IdDocument;
        next.PercentDiscount = Move.PercentDiscount;
        if (const qx::db::DataSet* nh = datMain.dataSet(); nh && nh->findField("DateDoc"))
            next.DateDoc = (*nh)["DateDoc"].asDateTime();
        return next;
    };
    // Opens the row card over the large card's current row and, after OK, recounts the document's
    // totals for the large card. Returns false without touching the totals when the row card is
    // cancelled.
    o.EditRow = [this, card](qx::db::LocalTable& Rows, TLargeKartTotals& Totals) {
        TfrmDocRowKart& rowKart = SharedDocRowKart();
        // The same opening as the form's own row commands.
        static_cast<TDocRowKartOpening&>(rowKart) = rowCardOpening();
        // These settings follow the general opening above, which is the one the form's own row
        // commands use, and mark this call as coming from the large card.
        rowKart.FromLargeKart = true;
        rowKart.MaxReturnKol = card->RowKartMaxReturnKol;
        rowKart.IsRowCopy = card->RowKartIsRowCopy;
        rowKart.datLocalDoc.setDataSet(&Rows);
        // The row card is shared with the form's own commands, so its special settings and data
        // set are cleared on every way out, exceptions included; otherwise they would leak into
        // the next opening.
        struct Release {
            TfrmDocRowKart& r;
            ~Release() {
                r.FromLargeKart = false;
                r.MaxReturnKol = 0;
                r.IsRowCopy = false;
                r.datLocalDoc.setDataSet(nullptr);
            }
        } release{rowKart};
        const bool ok = rowKart.showModal() == qx::ui::mr::Ok;
        const bool editing = Rows.state() == qx::db::DataSetState::Edit || Rows.state() == qx::db::DataSetState::Insert;
        // Only an accepted edit is posted here; after a cancel the row is left in the state it is
        // in.
        if (editing && ok) Rows.post();
        if (!ok) return false;
        // The document's totals as its rows now stand.
        const int lastNRow = Totals.LastNRow;
        // The current row is remembered and located again, because reading the totals may move the
        // cursor through the table.
        const int keep = qx::db::intOf(Rows, "IdRow");
        readTotals(Rows);
        Rows.locate("IdRow", qx::db::Value(keep));
        const TDocTotals& t = State.Totals;
        Totals.TotalSumma = t.Summa;
        Totals.TotalSummaV = Currency::fromDouble(t.SummaV);
        Totals.TotalSummaNDS = Currency::fromDouble(t.SummaNDS);
        Totals.TotalSummaNac = t.SummaNac;
        Totals.TotalCountRow = t.CountRow;
        Totals.TotalKol = t.Kol;
        Totals.TotalInputKolLarge = t.InputKolLarge;
        Totals.TotalInputKol = t.InputKol;
        Totals.TotalWeight = t.Weight;
        Totals.TotalVolume = t.Volume;
        // The last row number never goes down: with 7 before and an edited row numbered 3 it stays
        // 7, and a new row numbered 8 raises it to 8.
        Totals.LastNRow = std::max(lastNRow, qx::db::intOf(Rows, "nRow"));
        return true;
    };
    o.TempUser = [this]() -> std::string {
        itemTempUserClick();
        // The name is given only if the form is now in temporary-user mode; an empty text means
        // that no such user is active.
        const TUser* temp = IsTimeUser && Document && Document->Shop().User ? Document->Shop().User->TempUser() : nullptr;
        return temp ? temp->UserName : std::string();
    };
    // The callback stays empty when the form's own command is hidden or disabled, so the card gets
    // no drawer command the form would not offer.
    if (itemOpenBox->visible() && itemOpenBox->enabled()) o.OpenDrawer = [this] { return itemOpenBoxClick(); };
    // Cleared before the card opens, so that a document prepared during an earlier session is not
    // offered as the next one.
    NextDocPrepared = false;
    try {
        card->ShowLargeKart(o);
    } catch (...) {
        // The form stays consistent; the error goes on.
        State.Totals.Summa = o.Totals.TotalSumma;
        State.Totals.CountRow = o.Totals.TotalCountRow;
        if (Document && Document->LocalTable() && Document->LocalTable()->active()) Document->LocalTable()->refresh();
        showHeaderTexts();
        throw;
    }

    // From here on the card's totals become the form's; they are taken over without reading the
    // rows again.
    TDocTotals& back = State.Totals;
    back.SummaPrice = o.Totals.TotalSummaPrice;
    back.Summa = o.Totals.TotalSumma;
    back.SummaV = o.Totals.TotalSummaV.toDouble();
    back.SummaNDS = o.Totals.TotalSummaNDS.toDouble();
    back.SummaNac = o.Totals.TotalSummaNac;
    back.CountRow = o.Totals.TotalCountRow;
    back.Kol = o.Totals.TotalKol;
    back.InputKolLarge = o.Totals.TotalInputKolLarge;
    back.InputKol = o.Totals.TotalInputKol;
    back.Weight = o.Totals.TotalWeight;
    back.Volume = o.Totals.TotalVolume;
    // A completed quick-input document left the form on the next one: its
    // rows are those read again.
    if (qx::db::LocalTable* now = Document ? Document->LocalTable() : nullptr; now && now->active()) {
        now->refresh();
        // Puts the cursor on the goods item the card named, if it named one.
        if (o.IdLabelToLocate > 0) now->locate("IdLabel", qx::db::Value(o.IdLabelToLocate));
    }
    showHeaderTexts();
    return true;
}

// Called by the card to finish the document: merges rows if the kind wants it, runs the script
// before the money input, takes over totals and kind, saves through the form and prepares the next
// document. Returns false if the script or the save refuses.
bool TfrmDoc::CompleteFromLargeKart(TfrmDocLargeKart& Card) {
    if (!Document || !Document->LocalTable()) return false;
    TShop& shop = Document->Shop();
    // The kind comes back together with the totals, because the card worked on its own copy, in
    // which settings may have changed.
    auto takeOver = [&] {
        TDocTotals& t = State.Totals;
        t.Summa = Card.Totals.TotalSumma;
        t.SummaNac = Card.Totals.TotalSummaNac;
        t.CountRow = Card.Totals.TotalCountRow;
        t.Kol = Card.Totals.TotalKol;
        t.InputKolLarge = Card.Totals.TotalInputKolLarge;
        t.InputKol = Card.Totals.TotalInputKol;
        t.SummaNDS = Card.Totals.TotalSummaNDS.toDouble();
        t.Weight = Card.Totals.TotalWeight;
        t.Volume = Card.Totals.TotalVolume;
        Move = Card.DocMove;
    };
    if (Card.DocMove.UnionDocRowBeforeSave) UnionRows();
    if (Card.DocMove.RunScriptBeforeInputMoney > 0) {
        // The flag is a shop-wide constant, so it is reset first; a refusal left from an earlier
        // run would otherwise block this document.
        shop.SetConst("KKMAskChange_IsError", Variant(0));
        shop.scripter().RunScriptById(Card.DocMove.RunScriptBeforeInputMoney);
        // The script may have changed the rows, so the card's grid has to see them afresh.
        if (Card.GridDocRow && Document->LocalTable()->active()) Document->LocalTable()->refresh();
        if (shop.GetConst("KKMAskChange_IsError").toMoney() == Currency(1)) {
            // The script refused the payment: nothing is written.
            takeOver();
            return false;
        }
    }
    // Has to come before BtnOkClick, which works with the form's own State and Move and not with
    // the card's values.
    takeOver();
    qx::db::DataSet* h = datMain.dataSet();
    if (DocumentSettingsOf(shop).DateDocQuickInterface && h && h->findField("DateDoc")) {
        const TDateTime today = TDateTime::today();
        // Only the day is compared, so a document already dated today keeps its time. In quick
        // input a document left open past midnight is thus saved under the new day.
        if ((*h)["DateDoc"].isNull() || (*h)["DateDoc"].asDateTime().datePart() != today) {
            if (h->state() == qx::db::DataSetState::Browse) h->edit();
            SetFieldFromVariant((*h)["DateDoc"], Variant(today));
        }
    }
    // The save of the form; a refusal has been told and changes nothing.
    // The money-input script ran above, so the save does not run it again.
    SavingFromCard = true;
    // The flag is lowered on every way out, also when the save throws, so that a later save from
    // the form itself is not taken for one from the card.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{SavingFromCard};
    if (!BtnOkClick()) return false;
    // Counted only after the save has succeeded.
    ++PacketSavedCount;
    // The card closed over a form that is shown: the form closes saved.
    if (!PrepareNextDoc) return true;
    // The result is remembered for the NextDocument callback and does not change the return value:
    // the current document is saved whether or not another one could be prepared.
    NextDocPrepared = PrepareNextDoc();
    return true;
}

// Decides whether a form just opened goes straight into packet input, and into which variant. It
// needs a new document without rows, a chosen section and an enabled OK button.
TPacketInputAutoStart PacketInputAutoStart(const TPacketInputAutoCase& C) {
    if (!C.OkEnabled || !C.NewDocument || !C.RowsOpen) return TPacketInputAutoStart::None;
    // Return entry goes first, for kinds that take returns only by document. If its command is not
    // enabled, the plain variant is still tried below.
    if (C.ReturnEnabled && C.BackOnlyByDoc && !C.HasRows && C.SectionChosen) return TPacketInputAutoStart::Return;
    if (!C.PlainEnabled || C.HasRows || !C.SectionChosen) return TPacketInputAutoStart::None;
    return TPacketInputAutoStart::Plain;
}

void TfrmDoc::BeginNewDocFRomPI() {
    if (!Move.BeginNewDocFromPI) return;
    autoPacketInput("TfrmDoc.BeginNewDocFRomPI");
}

// Gathers the state of the form, lets PacketInputAutoStart decide and starts the chosen variant.
// True means that packet input was attempted, even if itemLargeKartClick itself then refused;
// false means that none was started or that an exception was logged.
bool TfrmDoc::autoPacketInput(const char* Where) {
    try {
        qx::db::DataSet* h = datMain.dataSet();
        qx::db::LocalTable* rows = Document ? Document->LocalTable() : nullptr;
        TPacketInputAutoCase c;
        c.OkEnabled = BtnOk1->enabled();
        c.PlainEnabled = itemPacketVvod->enabled();
        c.ReturnEnabled = itemPacketVvodBack->visible() && itemPacketVvodBack->enabled();
        c.NewDocument = DocState == dsNew;
        c.RowsOpen = rows && rows->active();
        // isEmpty is asked only of an open table, so a missing or closed one counts as having no
        // rows.
        c.HasRows = c.RowsOpen && !rows->isEmpty();
        c.SectionChosen = h && h->active() && qx::db::intOf(*h, Move.TypeMove == "+" ? "IdSpr1" : "IdSpr2") > 0;
        c.BackOnlyByDoc = Move.BackOnlyByDoc;
        switch (PacketInputAutoStart(c)) {
        case TPacketInputAutoStart::Return: itemLargeKartClick(true); return true;
        // Passed as automatic, so the rules that limit the plain variant to source documents do
        // not stop it.
        case TPacketInputAutoStart::Plain: itemLargeKartClick(false, true); return true;
        case TPacketInputAutoStart::None: break;
        }
    } catch (const std::exception& e) {
        // The form stays as it is; the user starts packet input by hand.
        LogSwallowedError(std::string(Where) + ": " + e.what());
    }
    return false;
}
