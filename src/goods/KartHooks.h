#pragma once

// What the card index window and the goods information frames ask of other
// parts of the program: the goods card and the goods filter dialog (built
// beside this window), the report engine, the document view and the storage
// cells of the stock subsystem, which sits above goods. Each part installs
// its member when it is linked; what is not installed behaves as the member
// says.

#include "core/data/CommonSql.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Control;
}

// The goods filter dialog's question and answer.
struct TKartFilterRequest {
    // In: the categories of the section, the price field shown and the stock
    // table ("Kart" or "KartByBatch"); in and out: the condition and its
    // description.
    std::string LabelCategories;
    std::string CenaFieldName;
    std::string KartTableName = "Kart";
    TSqlCondition Condition;
    std::string Caption;
};

struct TKartHooks {
    // The goods filter dialog: false when cancelled. Without it the dialog
    // counts as cancelled.
    std::function<bool(TKartFilterRequest& Request)> ShowLabelFilterDialog;
    // The goods card of an item for editing (true when it was saved) and for
    // viewing. Without them the goods card is not part of the program: the
    // window says so.
    std::function<bool(int IdLabel)> EditLabelKart;
    std::function<void(int IdLabel)> ViewLabelKart;
    // A report of the report list run as a preview with the variables and
    // the list's rows; the grid printed with a title. Without them the
    // window says the reports are not part of the program.
    std::function<void(int ReportId, const std::map<std::string, std::string>& Variables,
                       qx::db::DataSet* Rows)>
        PreviewReport;
    std::function<void(qx::ui::Control& Grid, const std::string& Title)> PrintGrid;
    // The document of a movement opened for viewing; without it nothing.
    std::function<void(int IdDoc)> ViewDocument;
    // The calculation card of a finished good (Dish false) or of a dish
    // with the prices of shop IdShop, and a record of a user-defined table,
    // for viewing or editing; without them nothing.
    std::function<void(int IdCalc, int IdShop, bool Dish, bool Edit)> ShowCalculationCard;
    std::function<void(const std::string& Table, int IdDefine, int Id, bool Edit)> ShowAnyTableRecord;
    // Whether the card index offers its panel of where an item is included:
    // only where calculations are kept, whose cards open from that panel.
    // Without it the panel's button stays hidden.
    std::function<bool()> OffersIncludes;

    // Storage cells (stock). The distribution window of an item; the cell
    // dialog of a section (false: cancelled); the rack list; the part-of-section dialog
    // (0: cancelled) and the move request of a part; the cell card of an
    // item (false with the reason when it could not be added). Without them
    // the cell commands say that storage cells are not part of the program.
    // IdRights: the card index's rights code, whose right 1 allows changing
    // opening cell stock and racks.
    std::function<void(int IdSection, int IdLabel, double KolTek, int IdRights)> ShowKartByCell;
    std::function<bool(int IdSection, int& Part, int& Stellage, int& Cell)> AskCellPlace;
    std::function<void(int IdSection, int IdRights)> ShowStellageList;
    std::function<int()> AskPartOfSection;
    std::function<void(int IdSection, int Part)> MakePartMoveRequest;
    std::function<bool(int IdSection, int Part, int Stellage, int Cell, int IdLabel, double Kol, std::string& Error)>
        AddCellCard;
};

TKartHooks& KartHooks();

// The goods module's own answers: the goods card, the goods filter dialog,
// records of user-defined tables and the calculation cards (a calculation is
// a record of the production or the restaurant calculation table, shown in
// that table's card).
void InstallGoodsKartHooks();

// Print and preview of the card index through the report engine: print
// shows the list in the report preview, preview runs a report of the report
// list there (when the report manager installed it).
void InstallKartReportHooks();
