#pragma once

// `TfrmRecalcPriceByDoc2` "Пересчет цен по ассортименту приходных накладных":
// the rows of the marked invoices with, per price column, the old price,
// the new price by the column's formula and its markup over the last
// purchase price, on the work table "RP_<stamp>_<user>". Space marks or
// unmarks a row, Ctrl+A marks all, Ctrl+D none; OK writes the marked rows.

#include "platform/db/DataSource.h"
#include "platform/db/LocalTable.h"
#include "prices/DocPriceCalc.h"
#include "prices/RecalcPriceByDoc1.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <vector>

class TqxDBGrid;
class TcsPanelFewCode;
struct Moves;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class Label;
class MenuItem;
class NumberEdit;
class PopupMenu;
class ToolBar;
class ToolButton;
}

// `TfrmPriceEdit2` "Пересчет цен прайса по приходным накладным": the new prices of one row of the
// recalculation, one edit per price column; OK hands the changed ones back
// to the row (and its price group), nothing is written to the database.
// Its arithmetic is the price card's: a price left gives its markup and the
// later columns follow their formulas, a markup left gives its price.
class TfrmPriceEdit2 : public TFormKart {
public:
    explicit TfrmPriceEdit2(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPriceEdit2"; }
    // Given before showing.
    TRecalcPriceByDoc1Run* Calc = nullptr;
    size_t Line = 0;
    std::vector<qx::ui::NumberEdit*> Edits;  // column n at n-1
    std::vector<qx::ui::NumberEdit*> MarkupEdits;  // "Nac_" + n at n-1
    // "Диапазон наценки: <low>% - <high>%" of the row's item.
    qx::ui::Label* lblRange = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    void FormShow();
    void BtnOk1Click();
    // Leaving the price or the markup of column N.
    void OnExitCena(int N);
    void OnExitNacenka(int N);
    const TDocPriceCalc& Arithmetic() const { return calc_; }

private:
    void showColumns();
    TDocPriceCalc calc_;
};

class TfrmRecalcPriceByDoc2 : public TFormKart {
public:
    explicit TfrmRecalcPriceByDoc2(qx::ui::Component* owner = nullptr);
    ~TfrmRecalcPriceByDoc2() override;
    std::string className() const override { return "TfrmRecalcPriceByDoc2"; }

    // Given before showing: the rows already read and computed.
    TRecalcPriceByDoc1Run* Calc = nullptr;

    TqxDBGrid* grdRows = nullptr;
    qx::db::DataSource dsRows;
    std::unique_ptr<qx::db::LocalTable> tblRows;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemMark = nullptr, *itemMarkAll = nullptr, *itemUnmarkAll = nullptr, *itemEdit = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    std::string TableName;
    qx::ui::ToolBar* tbRows = nullptr;
    // "Прейскуранты": the price lists written, the kind's (or the
    // register's) ones offered and all chosen.
    TcsPanelFewCode* pcShops = nullptr;
    qx::ui::ToolButton *btnHidePriceGroups = nullptr, *nbEdit = nullptr, *nbPrint = nullptr, *nbPreview = nullptr;
    // Given before showing: the price lists offered (ids).
    std::vector<int> OfferedShops;

    // False (after the box) when the work table cannot be made.
    bool FormShow();
    void MarkCurrent();
    void MarkAll(bool On);
    void HidePriceGroups(bool On);
    // Report 37 with the current row's goods item.
    void PreviewReport(int IdReport);
    // Enter: the twin card of the current row; its prices into the rows.
    void EditCurrent();
    // The marks into the rows, then the write; false when it failed.
    bool BtnOk1Click();

private:
    qx::db::LocalDatabase& local();
    void refreshRows();
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
};

// The register's "Пересчитать цены прайса по накладной": the rows of the
// documents computed, confirmed in the form (CTRL+P_SHOWRECALCFORM) or
// written at once; false when nothing was written.
bool RunRecalcPriceByDoc1(const std::string& DocList, int IdShop, const Moves& Kind);
