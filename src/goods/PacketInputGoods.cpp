/*
 * Fills two shared tables of callbacks, one for the goods list of packet input and one for the
 * goods pickers of user fields, so that code holding only those tables can reach the shop's
 * dialogs, panels and queries. Each installer just stores lambdas; nothing touches the shop or the
 * database until a callback runs. MainShop is global state looked up at the time of each call, and
 * the callbacks that use it check it for null first. The picker callbacks receive a general
 * control or panel and find its real kind by dynamic_cast, answering null, false or nothing when
 * it does not fit.
 */
#include "goods/PacketInputGoods.h"
#include "goods/CommonSprFilterDialog.h"

#include "equipment/csScaner.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"
#include "references/AnyTablePacket.h"
#include "trade/core/Shop.h"
#include "userfields/GoodsPickerHook.h"

// Assigns into the one object PacketInputGoodsListHooks() returns, so a second call simply
// replaces the same callbacks. It may run before MainShop exists, since no lambda captures it.
void InstallPacketInputGoods() {
    TPacketInputGoodsListHooks& hooks = PacketInputGoodsListHooks();
    hooks.Settings = [] {
        TPacketInputGoodsSettings s;
        // Without a shop the caller still gets a settings object, with the defaults of
        // TPacketInputGoodsSettings.
        if (MainShop && MainShop->ShopLabel) {
            const TShopLabel& l = *MainShop->ShopLabel;
            s.UseBarCode = l.UseBarCode;
            s.SeveralBarCodes = l.SeveralBarCodes();
            s.LookCategory = l.LookCategory;
            s.BarCodeName = l.BarCodeName;
        }
        return s;
    };
    // The list's rows are goods keyed by their own id under the list's prefix.
    hooks.Command = [](qx::db::DataSet& List, int Command, const std::string& Categories, const std::string& Prefix,
                       int RightCode, const std::vector<std::string>& Tables) {
        if (!MainShop || !MainShop->ShopLabel) return;
        TShopLabel& l = *MainShop->ShopLabel;
        // A command other than insert, copy or edit falls through and does nothing; deletion has
        // its own hook.
        if (Command == piGoodsInsert) l.InsertLabel(List, true, Categories, Prefix, RightCode, Tables);
        else if (Command == piGoodsCopy) l.CopyCurrentLabel(List, true, Categories, Prefix, RightCode, Tables);
        else if (Command == piGoodsEdit) l.EditCurrentLabel(List, true, Categories, Prefix, RightCode, Tables);
    };
    hooks.Delete = [](qx::db::DataSet& List, const std::string& Prefix, int RightCode) {
        if (MainShop && MainShop->ShopLabel) MainShop->ShopLabel->DeleteCurrentLabel(List, true, Prefix, RightCode);
    };
    hooks.Filter = [](TSqlCondition& Condition, std::string& Description, const std::string& Categories) {
        return ShowLabelFilterDialog(Condition, Description, "L", "", Categories);
    };
    hooks.CommonSprFilter = [](TSqlCondition& Condition, std::string& Description, const std::string& Alias,
                               int IdTypeSpr) { return ShowCommonSprFilterDialog(Condition, Description, Alias, IdTypeSpr); };
    // A non-empty Handler takes the scanner for Owner, an empty one gives it back.
    hooks.RouteScanner = [](std::function<void(std::string&)> Handler, const void* Owner) {
        if (!MainShop || !MainShop->Devices || !MainShop->Devices->Scaner) return;
        TcsEquipment& devices = *MainShop->Devices;
        if (Handler) devices.SwitchScaner(std::move(Handler), Owner);
        else if (devices.Scaner->HandlerObject() == Owner) devices.ScanerToDefault();
    };
}

void InstallUserFieldGoodsPicker() {
    TUserFieldGoodsHooks& hooks = UserFieldGoodsHooks();
    hooks.CreateAttribute = [](qx::ui::Component& Container, const std::string& Name, int IdTypeSpr) -> TcsPanelCode* {
        auto* p = Container.make<TShopSprAttrPanelCode>(Name);
        p->SetIdTypeSpr(IdTypeSpr);
        return p;
    };
    // An attribute hangs either on another picker, through Column, or on a fixed Category;
    // Category is ignored when Parent is given.
    hooks.LinkAttribute = [](TcsPanelCode& Attribute, TcsPanelCode* Parent, const std::string& Column, int Category) {
        auto* p = dynamic_cast<TShopSprAttrPanelCode*>(&Attribute);
        if (!p) return;
        if (Parent) p->SetParentLink(Parent, Column);
        else p->SetIdParent(Category);
    };
    hooks.Create = [](qx::ui::Component& Container, const std::string& Name) -> TcsPanelCode* {
        auto* p = Container.make<TShopLabelPanelCode>(Name);
        // The pointer is taken once, when the picker is created, and set before SetupForLabel
        // runs. A picker made while MainShop is null does not receive it later from here.
        if (MainShop) p->ShopLabel = MainShop->ShopLabel;
        p->SetupForLabel();
        return p;
    };
    hooks.CreateAnalytic = [](qx::ui::Component& Container, const std::string& Name, int IdTypeSpr) -> TcsPanelCode* {
        auto* p = Container.make<TShopCommonSprPanelCode>(Name);
        p->DatabaseName = MainConnectionName;
        p->ShowClosedRecord = false;
        p->SetIdTypeSpr(IdTypeSpr);
        return p;
    };
    hooks.SetExtraFilter = [](TcsPanelCode& Picker, const std::string& Filter) {
        auto* a = dynamic_cast<TShopCommonSprPanelCode*>(&Picker);
        if (!a) return false;
        a->SetExtraFilter(Filter);
        return true;
    };
    // Returns true only when the picker's kind knows the property. Names are compared exactly, in
    // capitals, so "idshop" is refused.
    hooks.SetProperty = [](qx::ui::Control& Picker, const std::string& Property, const ::Variant& Value) {
        if (auto* a = dynamic_cast<TShopCommonSprPanelCode*>(&Picker)) {
            // Another kind or object of accounting; the record chosen stays.
            if (Property != "IDTYPE" && Property != "IDTYPESPR") return false;
            // Read before the type changes, so that restoring it does not depend on what the
            // setters leave selected.
            const int chosen = a->IdValue();
            if (Property == "IDTYPE") a->SetIdType(int(Value.asIntOr(0)));
            else a->SetIdTypeSpr(int(Value.asIntOr(0)));
            // The order matters: new type first, then the queries prepared for it, then the old id
            // set again. An id of 0 or less means nothing was chosen and is not set back.
            a->PrepareQueries();
            if (chosen > 0) a->SetIdValue(chosen);
            return true;
        }
        auto* p = dynamic_cast<TShopLabelPanelCode*>(&Picker);
        if (!p) return false;
        // For a goods picker every value passes through trimmed text and is then converted, so a
        // script may give a number or a string.
        const std::string text = Trim(Value.toString());
        if (Property == "SHOWKOLTEK") p->ShowKoltek = StrToBoolRus(text);
        else if (Property == "SHOWCENA") p->ShowCena = StrToBoolRus(text);
        else if (Property == "IDSHOP") p->CenaIdShop = StrToIntSafe(text);
        else if (Property == "IDSECTION") p->KoltekIdSection = StrToIntSafe(text);
        else if (Property == "FIELDCENA") p->CenaField = text;
        else if (Property == "LABELCATEGORIES") p->SetCategories(text);
        else return false;
        return true;
    };
    // The counterpart of SetProperty with the same names, but values come back in the member's own
    // type, not as text. Value is left untouched when the answer is false.
    hooks.GetProperty = [](qx::ui::Control& Picker, const std::string& Property, ::Variant& Value) {
        if (auto* a = dynamic_cast<TShopCommonSprPanelCode*>(&Picker)) {
            if (Property == "IDTYPE") Value = ::Variant(a->IdType());
            else if (Property == "IDTYPESPR") Value = ::Variant(a->IdTypeSpr());
            else return false;
            return true;
        }
        auto* p = dynamic_cast<TShopLabelPanelCode*>(&Picker);
        if (!p) return false;
        if (Property == "SHOWKOLTEK") Value = ::Variant(p->ShowKoltek);
        else if (Property == "SHOWCENA") Value = ::Variant(p->ShowCena);
        else if (Property == "IDSHOP") Value = ::Variant(p->CenaIdShop);
        else if (Property == "IDSECTION") Value = ::Variant(p->KoltekIdSection);
        else if (Property == "FIELDCENA") Value = ::Variant(p->CenaField);
        else if (Property == "LABELCATEGORIES") Value = ::Variant(p->Categories());
        else return false;
        return true;
    };
    // What the detail card of packet input takes over from the chosen item:
    // the price of the picker's group and its bar code when it shows prices,
    // the stock of its section when it shows stock.
    hooks.Values = [](qx::ui::Control& Picker, int IdLabel, double& Cena, double& Koltek, std::string& BarCode) {
        auto* p = dynamic_cast<TShopLabelPanelCode*>(&Picker);
        if (!p) return false;
        // Cleared before any query, so values of a previously chosen item cannot remain. When the
        // picker is of another kind, the outputs are not touched at all.
        Cena = Koltek = 0;
        BarCode.clear();
        // CenaField may list several columns, and the first one counts: "A, B" gives "A". Without
        // a comma find returns npos and substr keeps the whole text.
        const std::string field = Trim(p->CenaField.substr(0, p->CenaField.find(',')));
        if (p->ShowCena && !field.empty() && p->CenaIdShop > 0 && IdLabel > 0) {
            // A column name cannot be a bound parameter and has to be joined into the SQL text, so
            // it must pass this test and CheckedFieldName first. A name that fails here leaves the
            // price 0, while the bar code is still read.
            if (qx::db::isPlainIdentifier(field)) {
                const qx::db::Value v = SelectOneValue(
                    MainConnectionName,
                    "SELECT " + CheckedFieldName(ConnectionByName(MainConnectionName), "LabelCena", field) +
                        " FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                    {{"IdLabel", IdLabel}, {"IdShop", p->CenaIdShop}});
                Cena = v.isNull() ? 0 : v.asNumber();
            }
            const qx::db::Value b =
                SelectOneValue(MainConnectionName, "SELECT BarCode FROM Label WHERE Id = :Id", {{"Id", IdLabel}});
            BarCode = b.isNull() ? std::string() : Trim(b.asString());
        }
        // Independent of the price block: a picker that shows stock but no prices fills Koltek
        // alone. Null from the query counts as 0, as with the price.
        if (p->ShowKoltek && p->KoltekIdSection > 0 && IdLabel > 0) {
            const qx::db::Value k = SelectOneValue(MainConnectionName,
                                                   "SELECT KolTek FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :S",
                                                   {{"IdLabel", IdLabel}, {"S", p->KoltekIdSection}});
            Koltek = k.isNull() ? 0 : k.asNumber();
        }
        // True says the picker was a goods picker, not that something was found; an item without a
        // price or stock row also ends here, with zeros.
        return true;
    };
}
