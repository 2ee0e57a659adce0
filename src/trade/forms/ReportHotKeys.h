#pragma once

// Hot keys of print forms and reports in the popup menus of list windows.
// A report of ListReports may carry a key text ("Ctrl+F5"); a list window
// asks for the submenu "Дополнительно" on its popup menu, with one item per
// report the user may use, and pressing the key previews the report through
// the window's own handler. Windows that show goods may also ask for the
// item "Остатки по всей сети" (stock of the current goods item in all
// branches, from a network service).

#include "platform/ui/Component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;

namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Menu;
}

// What the list window gives the items it gets: its report-preview handler
// (Sender, the report id as text) and the dataset whose current row is the
// goods item of the network-stock item (null: none).
struct TReportHotKeyHost {
    std::function<void(qx::ui::Component* Sender, const std::string& ReportId)> OnPreviewReport;
    qx::db::DataSet* DataSet = nullptr;
};

// The reports with a hot key as lines Id=HotKey,Name in the order of Name,
// appended to List: those of group ParentId when it is above 0, else those
// whose ids are in the comma list ReportIds. No group and no ids: no
// reports. Database errors reach the caller.
void ReadReportHotKeys(TShop& Shop, std::vector<std::string>& List, std::string_view ReportIds, int ParentId);

// Builds (or rebuilds) the submenu "Дополнительно" on Menu; nothing unless
// the setting UseHotKeyOnReports is on. Items of an earlier call are freed
// first, so calling again leaves one submenu with one set of items.
void AddReportHotKeys(TShop& Shop, qx::ui::Menu* Menu, std::string_view ReportIds, int ParentId, bool WithRestInventory,
                      const TReportHotKeyHost& Host);

// The report id an item's name carries after its first "_" (at most 20
// characters; 0 when "_" stands first or the text is no number).
int ReportIdOfItemName(std::string_view Name);

// The service that shows the stock of a goods code in every branch: the
// loyalty and messaging module installs it; without it the network-stock
// item does nothing.
using TShowStockFromServer = std::function<void(const std::string& Url, const std::string& Code,
                                                const std::string& Constant, int IdOwner)>;
void SetShowStockFromServer(TShowStockFromServer Fn);
// The service installed; empty when none is.
const TShowStockFromServer& ShowStockFromServerService();
