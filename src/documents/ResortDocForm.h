#pragma once

// `TfrmResortDoc`, the form of one regrading document: its header (object of
// accounting and section, number, date, remark) and its rows, each a goods
// item taken in paired with goods written off; `TfrmResortLabel` adds a row.
// Rows are kept in the form (TResortRows, shown through two in-memory tables
// DocIn and DocOut) and reach ResortRow only when OK saves the document, in
// one transaction with its header. The form saves drafts only; posting is
// the register's.

#include "documents/ResortDoc.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <string>

class TShop;
class TqxDBGrid;
class TDBNavigator1;
class TAskSectionPanel;
class TcsDateTimeEdit;
class TEditNumber;
class TShopLabelPanelCode;
class TShopLabelByBatchPanelCode;
class TShopSprPrimPanelCode;
class TSprPopup;
class TcsStatusBar;
namespace qx::ui {
class Edit;
class PageControl;
class TabSheet;
class ToolBar;
class ToolButton;
}

class TfrmResortLabel : public TFormKart {
public:
    explicit TfrmResortLabel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmResortLabel"; }

    TShop* Shop = nullptr;
    TResortService* Service = nullptr;
    // The price columns of the document and the register's group.
    TResortPriceColumns Columns;
    int IdShop = 0;

    TShopLabelPanelCode *pnlLabelIn = nullptr, *pnlLabelOut = nullptr;
    // With stock by batch: the batch of each side, shown once the side has
    // a goods item (made on the first Reset that needs them).
    TShopLabelByBatchPanelCode *pnlBatchIn = nullptr, *pnlBatchOut = nullptr;
    bool UseKartByBatch = false;
    TEditNumber *edtKolIn = nullptr, *edtKolOut = nullptr, *edtCenaIn = nullptr, *edtCenaOut = nullptr;
    qx::ui::Label *lblCenaIn = nullptr, *lblCenaOut = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // Clears both sides and sets the goods filter of both pickers.
    void Reset(const std::string& LabelFilter);
    // The price of a side from the register's group, when its column is set.
    void FillPrice(bool In);
    // A goods item chosen on a side: its price and, by batch, its batches.
    void LabelChosen(bool In);
    // The checks of OK: empty when the input may be taken.
    std::string CheckInput();
    // The sides as rows (IdLabel 0 for a side left empty).
    TResortLine Side(bool In);

protected:
    void doClose(qx::ui::CloseAction& action) override;

private:
    TShopLabelByBatchPanelCode* batchPanel(bool In) const { return In ? pnlBatchIn : pnlBatchOut; }
};

// The folder of the report list whose reports the form previews.
inline constexpr int kResortDocReportFolder = 32;

class TfrmResortDoc : public TFormKart {
public:
    explicit TfrmResortDoc(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmResortDoc"; }

    TShop* Shop = nullptr;
    TResortService* Service = nullptr;
    bool ViewMode = false;
    int IdTypeSection = 0;
    int IdShop = 0;

    TResortHeader Header;
    TResortRows Rows;
    TResortPriceColumns Columns;

    qx::ui::PageControl* pgc = nullptr;
    TAskSectionPanel* pnlSection = nullptr;
    qx::ui::Edit* edtNdoc = nullptr;
    // A standard remark of kind 14, or any text typed.
    TShopSprPrimPanelCode* pnlPrim = nullptr;
    TcsDateTimeEdit* dtpDateDoc = nullptr;
    TDBNavigator1* nav = nullptr;
    qx::ui::ToolButton* btnMasterSource = nullptr;
    TqxDBGrid *grdIn = nullptr, *grdout = nullptr;
    qx::db::ClientDataSet DocIn, DocOut;
    qx::db::DataSource dsIn, dsOut;
    // The pages listing all goods taken in and written off, by name.
    qx::ui::TabSheet *tsIn = nullptr, *tsOut = nullptr;
    TqxDBGrid *grdDocIN = nullptr, *grdDocOut = nullptr;
    TDBNavigator1 *navDocIN = nullptr, *navDocOut = nullptr;
    qx::db::ClientDataSet qDocIN, qDocOut;
    qx::db::DataSource dsDocIN, dsDocOut;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* csStatusBar1 = nullptr;
    TfrmResortLabel* frmResortLabel = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // Loads the document (0: a new one numbered NDoc) into the form.
    void Load(int IdDoc, const std::string& NDoc);
    // Adds a row as the row dialog would.
    void AddRow(const TResortLine* In, const TResortLine* Out);
    void navBtnInsert();
    void navBtnDelete();
    // Saves the header and rows; false with the message shown.
    bool BtnOk1Click();
    // Refills the two tables from the rows.
    void FillTables();
    void btnMasterSourceClick();
    // The key hints of the control entered: a grid's navigator keys, else
    // the control's hint.
    void RefreshForm(qx::ui::Control* Entered);
    // Re-read the lists of the two list pages.
    void pgInEnter();
    void pgOutEnter();
    // Previews a report of the form's folder (32 from the navigator) for the
    // document and the goods item of the current row.
    void PreviewReport(int ReportId);
    // The preview itself; the program's list-report preview unless set.
    std::function<void(int ReportId, const std::map<std::string, std::string>& Variables)> ReportPreview;

protected:
    void doClose(qx::ui::CloseAction& action) override;
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    void fillGoods(TResortLine& Line);
    void makeColumns();
    bool useKartByBatch() const;
};
