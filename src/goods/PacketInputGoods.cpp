#include "goods/PacketInputGoods.h"

#include "equipment/csScaner.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "references/AnyTablePacket.h"
#include "trade/core/Shop.h"

void InstallPacketInputGoods() {
    TPacketInputGoodsListHooks& hooks = PacketInputGoodsListHooks();
    hooks.Settings = [] {
        TPacketInputGoodsSettings s;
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
    hooks.RouteScanner = [](std::function<void(std::string&)> Handler, const void* Owner) {
        if (!MainShop || !MainShop->Devices || !MainShop->Devices->Scaner) return;
        TcsEquipment& devices = *MainShop->Devices;
        if (Handler) devices.SwitchScaner(std::move(Handler), Owner);
        else if (devices.Scaner->HandlerObject() == Owner) devices.ScanerToDefault();
    };
}
