/*
 * Builds the popup submenu whose hot keys open report previews, and holds the replaceable service
 * behind its network-stock item. AddReportHotKeys gets text lines from ReadReportHotKeys, drops
 * those without a right or a usable key, and makes a menu item of each line left. The report id
 * travels in the item's name: written when the item is made, read back by ReportIdOfItemName when
 * it is pressed. The service is looked up at the press, so it may be installed after the menu is
 * built.
 */
#include "trade/forms/ReportHotKeys.h"
#include "trade/forms/RestInventorySettings.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/db/DataSet.h"
#include "platform/os/NameValue.h"
#include "platform/value/Keys.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <utility>

using namespace qx::ui;

namespace {

const char* const kSubmenuCaption = "Дополнительно";

// The static is made on the first call, so installing the service does not depend on the order in
// which source files are initialised.
TShowStockFromServer& stockService() {
    static TShowStockFromServer fn;
    return fn;
}

// The number a text starts with; 0 when it is no number.
int leadingNumber(std::string_view Text) {
    const std::string t = Trim(std::string(Text));
    if (t.empty()) return 0;
    try {
        // stoll stops at the first character that does not fit, so used is compared with the
        // length: "12" gives 12, but "12a" uses 2 of 3 characters and gives 0. Text without
        // digits, or too long a number, throws and ends in the catch.
        size_t used = 0;
        const long long v = std::stoll(t, &used);
        if (used != t.size() || v > 0x7fffffff || v < -0x7fffffffLL) return 0;
        return int(v);
    } catch (...) {
        return 0;
    }
}

void showNetworkStock(TShop& Shop, qx::db::DataSet* DataSet) {
    if (!DataSet || !DataSet->active()) return;
    qx::db::Field* f = DataSet->findField("code");
    // label_code is tried only when the dataset has no field code at all, not when code is there
    // but blank.
    if (!f) f = DataSet->findField("label_code");
    if (!f) return;
    const std::string code = Trim(f->asString());
    if (code.empty() || !stockService()) return;
    const TRestInventorySettings& rest = Shop.Service<TRestInventorySettings>();
    stockService()(Trim(rest.RESTInventoryURL), code, rest.RESTInventoryConst, Shop.IdOwnerBase);
}

} // namespace

void SetShowStockFromServer(TShowStockFromServer Fn) { stockService() = std::move(Fn); }

const TShowStockFromServer& ShowStockFromServerService() { return stockService(); }

int ReportIdOfItemName(std::string_view Name) {
    const size_t p = Name.find('_');
    if (p == std::string_view::npos || p == 0) return 0;
    return leadingNumber(Name.substr(p + 1, 20));
}

void ReadReportHotKeys(TShop& Shop, std::vector<std::string>& List, std::string_view ReportIds, int ParentId) {
    TSqlCondition where;
    if (ParentId > 0) {
        where.Text = "Parent = :Parent";
        where.Params = {{"Parent", ParentId}};
    } else {
        where = SQLWhereFromCommaString(ReportIds, "ID", "ReportId");
        // Without a group and without ids there is nothing to read.
        if (where.Empty()) return;
    }
    TReadQuery q;
    q.SetSQLConnection(&Shop.Connection());
    // Only the condition's text joins the SQL; its values follow as parameters, so Text and Params
    // must come from the same condition.
    q.SetSQL("SELECT Id, HotKey, Name FROM ListReports WHERE " + where.Text +
             " AND NOT (HotKey IS NULL OR HotKey = '') ORDER BY Name");
    q.SetParams(where.Params);
    for (const auto& row : q.OpenRows().Rows)
        List.push_back(row[0].asString() + "=" + row[1].asString() + "," + row[2].asString());
}

void AddReportHotKeys(TShop& Shop, Menu* Menu, std::string_view ReportIds, int ParentId, bool WithRestInventory,
                      const TReportHotKeyHost& Host) {
    if (!Shop.UseHotKeyOnReports || !Menu) return;
    std::vector<std::string> lines;
    ReadReportHotKeys(Shop, lines, ReportIds, ParentId);

    MenuItem* submenu = nullptr;
    for (MenuItem* item : Menu->items().items())
        if (item->caption() == kSubmenuCaption) submenu = item;
    if (submenu) {
        // The loop runs over a copy, because freeing an item may change the submenu's own list.
        const std::vector<MenuItem*> old = submenu->items();
        for (MenuItem* item : old) item->free();
    }
    if (lines.empty()) return;
    if (!submenu) {
        submenu = Menu->add(kSubmenuCaption);
        submenu->setName("itemReportsHotKey");
        submenu->setVisible(true);
        submenu->setEnabled(true);
    }

    const std::string rights = Shop.User ? Shop.User->ReportRights.Text() : std::string();
    const TRestInventorySettings& restSettings = Shop.Service<TRestInventorySettings>();
    bool restAdded = false;
    for (const std::string& line : lines) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        const int id = leadingNumber(nv.name);
        // The commas on both sides keep a short id from matching inside a longer one: ",5," is not
        // found in ",15,25,". Without a user the rights are empty and no report passes.
        if (id <= 0 || rights.find("," + std::to_string(id) + ",") == std::string::npos) continue;
        const std::string value(nv.value);
        // Only the first comma divides key and name, so "Ctrl+F5,Sales, daily" gives the key
        // Ctrl+F5 and the caption "Sales, daily".
        const size_t comma = value.find(',');
        const ShortCut key = textToShortCut(Trim(value.substr(0, comma)));
        if (key == 0) continue;
        // The network-stock item stands first, and only when some report item is due.
        if (!restAdded && WithRestInventory && !Trim(restSettings.RESTInventoryURL).empty()) {
            restAdded = true;
            TShop* shop = &Shop;
            // The handler keeps plain pointers to the shop and the dataset, not to Host, which may
            // be gone by the press. Both objects must live as long as the menu item.
            qx::db::DataSet* data = Host.DataSet;
            MenuItem* rest = submenu->add("Остатки по всей сети", 0,
                                          [shop, data](Component*) { showNetworkStock(*shop, data); });
            rest->setName("itemRESTInventory");
            if (!restSettings.RESTInventoryHotKey.empty())
                rest->setShortCut(textToShortCut(Trim(restSettings.RESTInventoryHotKey)));
        }
        std::string caption = comma == std::string::npos ? std::string() : value.substr(comma + 1);
        caption = Trim(StrLeft(caption, 300));
        auto preview = Host.OnPreviewReport;
        MenuItem* item = submenu->add(caption, key, [preview](Component* Sender) {
            const int report = Sender ? ReportIdOfItemName(Sender->name()) : 0;
            if (report > 0 && preview) preview(Sender, std::to_string(report));
        });
        item->setName("itemReportsHotKey_" + std::to_string(id));
    }
}
