#pragma once

// `TfrmRecalcPriceByDoc` "Наценка цен прайса по накладной": the rows of the
// invoice with the base price, the price-list price now, the new price at
// the markup and the item's range, on the work table "RP_<stamp>_<user>".
// Space marks or unmarks a row, Ctrl+A marks all, Ctrl+D none, "Выделить
// увеличенные цены" marks the rows whose price goes up; OK writes the marked
// prices (with Doc.CenaPrice) in one transaction.

#include "platform/db/DataSource.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Control.h"
#include "prices/RecalcPriceByDoc.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

class TqxDBGrid;
class TNumberForm;
struct Moves;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class Label;
class MenuItem;
class ToolBar;
class ToolButton;
class PopupMenu;
}

class TfrmRecalcPriceByDoc : public TFormKart {
public:
    explicit TfrmRecalcPriceByDoc(qx::ui::Component* owner = nullptr);
    ~TfrmRecalcPriceByDoc() override;
    std::string className() const override { return "TfrmRecalcPriceByDoc"; }

    // Given before showing: the rows already read and computed.
    TRecalcPriceByDoc* Calc = nullptr;

    TqxDBGrid* grdRows = nullptr;
    qx::db::DataSource dsRows;
    std::unique_ptr<qx::db::LocalTable> tblRows;
    qx::ui::Label* lblLegend = nullptr;
    // "Легенда": aqua for a price that falls, light red for one that rises.
    qx::ui::Label *lblDown = nullptr, *lblUp = nullptr;
    // "Количество по документу :" of the current row.
    qx::ui::Label* lblKol = nullptr;
    qx::ui::ToolBar* tbRows = nullptr;
    // "Убрать товары из ценовых групп": the goods brought in by their price
    // group hidden while pressed.
    qx::ui::ToolButton *btnHidePriceGroups = nullptr, *nbEdit = nullptr, *nbPreview = nullptr, *nbPrint = nullptr;
    qx::ui::MenuItem* itemEditPrice = nullptr;
    TNumberForm* nf = nullptr;
    // Whether the stock-and-cost columns were computed; the column's digits.
    bool ShowSebInCtrlP = false;
    int nRound = 2;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemMark = nullptr, *itemMarkAll = nullptr, *itemUnmarkAll = nullptr,
                     *itemMarkIncreased = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    std::string TableName;

    // False (after the box) when the work table cannot be made.
    bool FormShow();
    void MarkCurrent();
    // Every row marked (or unmarked); OnlyIncreased marks the rows whose new
    // price is above the current one and unmarks the others.
    void MarkAll(bool On, bool OnlyIncreased = false);
    // The marks into the rows, then the write; false when it failed.
    bool BtnOk1Click();
    // "Изменить цену" (Enter): the number pop-up over the new price; a
    // changed price marks the row and gives its markup.
    void EditPrice();
    void HidePriceGroups(bool On);
    // Report 37 with the current row's goods item.
    void PreviewReport(int IdReport);
    // The colour of a cell: aqua for a price that falls, light red for one
    // that rises (new price against the current one; the cost against the
    // supplier's price).
    static qx::ui::Color PriceCellColor(double Was, double Now);

private:
    void showKol();
    qx::db::LocalDatabase& local();
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
};

// Asks the column and the markup, shows the rows and writes what the user
// confirms; false when nothing was written.
bool RunRecalcPriceByDoc(int IdDoc, const Moves& Kind, const std::string& ItemName);

// The work tables of the recalculation forms ("RP_<stamp>_<user>") live in
// the workstation's temporary folder; these are their common steps.
// False, with the box, when that folder cannot be used.
bool RecalcTempFolderReady();
// A new table name, its old file (if any) cleared; raises when it cannot be.
std::string NewRecalcWorkTableName(qx::db::LocalDatabase& Db);
// Closes and drops the table (a table left behind is made anew next time
// under another name).
void DropRecalcWorkTable(qx::db::DataSource& Source, std::unique_ptr<qx::db::LocalTable>& Table,
                         qx::db::LocalDatabase& Db, const std::string& Name, const char* Where);
