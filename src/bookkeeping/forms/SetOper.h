#pragma once

// `TfrmSetOper` "Настройка типовых операций": the typical operations (Codop)
// the entry generator turns documents into entries by, and the rows
// (Codopa) of the current one: each an entry template whose accounts,
// analytics, book, sum and content are given plainly or by formula, or a
// script that adds entries. The header list may be narrowed to the
// operations of one object of accounting; the code is kept in the window
// layout. Headers and rows are edited on cards beside the lists and
// written when OK is pressed, each change in one transaction.
//
//   MainShop->Service<TcsShopGenOper>().ShowSetOperForm();

#include "bookkeeping/TypicalOperEdit.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TcsEditFormula;
class TcsPanelCode;
class TcsStatusBar;
class TFormLayout;
class TqxDBGrid;
class TqxInsertRecord;
class TShopNavigator;
class TSprPopup;
class TBuhPlanSchet;
namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class DateTimeEdit;
class Edit;
class Label;
class Memo;
class MenuItem;
class Panel;
class Splitter;
class ToolBar;
}  // namespace qx::ui

// The header list's statement: every typical operation, or those whose
// debit or credit object code begins with the filter code (a bound LIKE
// pattern ":Code", its wildcards taken literally), in the grid's order.
std::string SetOperHeaderSql(bool Filtered, const std::string& Order);
// The pattern bound for a filter code.
std::string SetOperFilterPattern(const std::string& Code);
// The text a script row is stored with: trimmed and wrapped in
// "begin"/"end" unless it is one block already.
std::string SetOperScriptText(const std::string& Text);

class TfrmSetOper : public TFormKart {
public:
    explicit TfrmSetOper(qx::ui::Component* owner = nullptr);
    ~TfrmSetOper() override;
    std::string className() const override { return "TfrmSetOper"; }

    // The generator whose variables the formulas offer.
    TcsShopGenOper* GenOper = nullptr;

    enum class Mode { Browse, Header, Row, Script };
    Mode EditMode() const { return mode_; }
    bool Inserting() const { return inserting_; }
    // The rows list has the navigator (else the header list).
    bool RowsActive() const { return rowsActive_; }
    int CurrentHeaderId() const;
    int CurrentRowId() const;
    const std::string& FilterCode() const { return filterCode_; }
    // The header list of the objects of accounting with this code, or all.
    void SetFilterCode(const std::string& Code);

    // ---- commands (the navigator's buttons and the popups) ---------------------
    void InsertClick();
    void InsertScriptRow();
    void EditClick();
    void DeleteClick();
    void CopyClick();
    void RefreshClick();
    void PrintClick();
    void PreviewReport(int ReportId);
    void HeaderOkClick();
    void HeaderCancelClick();
    void RowOkClick();
    void RowCancelClick();
    void ScriptOkClick();
    void ScriptCancelClick();
    // The grid that takes the navigator.
    void EnterHeaders();
    void EnterRows();
    // Ctrl+F2 and Ctrl+F3 of the script and the condition: the text to put
    // at the caret; empty when nothing was chosen.
    std::string PickSchetText();
    std::string PickAnaliticText();

    TcsQuery qHeader, qRows;
    qx::db::DataSource dsHeader, dsRows;
    TShopNavigator* DBNavigator11 = nullptr;
    qx::ui::ToolBar* tbFilter = nullptr;
    qx::ui::Label* lblFilter = nullptr;
    TcsPanelCode* pnlCodopFiltr = nullptr;
    TqxDBGrid *grdHeaderOper = nullptr, *grdRows = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::Splitter *splLists = nullptr, *splCards = nullptr;
    qx::ui::Panel* pnlCards = nullptr;
    // The filter bar and both lists, left of the cards.
    qx::ui::Panel* pnlLists = nullptr;
    TSprPopup* SprPopup1 = nullptr;
    TSprPopup* SprPopupCodopa = nullptr;
    qx::ui::MenuItem* itemAddScript = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TFormLayout* FormLayout = nullptr;
    TBuhPlanSchet* PlanSchet = nullptr;

    // The header card.
    qx::ui::Panel* pnlHeader = nullptr;
    qx::ui::Edit* edtNameHeader = nullptr;
    TcsPanelCode *pnlDtHeader = nullptr, *pnlKtHeader = nullptr;
    qx::ui::DateTimeEdit *dtpDateBegin = nullptr, *dtpDateEnd = nullptr;
    qx::ui::CheckBox *chbLetManualOperByDoc = nullptr, *chbLetInvoice = nullptr, *chbUseBuhOperBuffer = nullptr;
    TcsEditFormula* edtCodopIfFormula = nullptr;
    qx::ui::Button *BtnOk2 = nullptr, *BtnCancel2 = nullptr;

    // The row card.
    qx::ui::Panel* pnlRows = nullptr;
    qx::ui::Edit* edtName = nullptr;
    TcsEditFormula* edtNameOperF = nullptr;
    TcsPanelCode *pnlDtSchet = nullptr, *pnlKtSchet = nullptr, *pnlDtCode = nullptr, *pnlKtCode = nullptr;
    TcsEditFormula *edtDt_SchetF = nullptr, *edtDtCodeFormula = nullptr, *edtKt_SchetF = nullptr,
                   *edtKtCodeFormula = nullptr, *edtFormula = nullptr, *edtIdBookFormula = nullptr;
    qx::ui::ComboBox *cmbExact = nullptr, *cmbBuhBooks = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The script card.
    qx::ui::Panel* pnlRowCommonScript = nullptr;
    qx::ui::Memo* memCommonScript = nullptr;
    TcsStatusBar* sbScript = nullptr;
    qx::ui::Button *BtnOk3 = nullptr, *BtnCancel3 = nullptr;

private:
    // Writes a row of the card (a new one gets its id) and returns to browsing on it.
    void saveRow(TCodopRow& Row, const char* Note);
    void buildHeaderCard();
    void buildRowCard();
    void buildScriptCard();
    void formShow();
    void openHeaders(int KeepId);
    void openRows(int KeepId);
    void showHeader();
    void showRow();
    void showCards();
    void setMode(Mode M, bool Inserting);
    void updateFormulaFields();
    void applyBook();
    void applyAccount(bool Debit);
    void headerInsert(bool Existing);
    void rowInsert(bool Script, bool Existing);
    TCodopHeader headerFromCard() const;
    TCodopRow rowFromCard() const;
    bool right(int Right) const;
    int bookIdAt(int Index) const;
    void fillBooks();
    void updateCaption();
    void focusLater(qx::ui::Control* Control);

    Mode mode_ = Mode::Browse;
    bool inserting_ = false;
    bool rowsActive_ = false;
    bool ready_ = false;
    bool loading_ = false;
    std::string filterCode_;
    // The list's order, as the grid's sort gives it.
    std::string order_;
    TCodopHeader header_;
    TCodopRow row_;
    std::string headerLog_;
    std::vector<int> bookIds_;
    std::vector<int> bookPlans_;
    int bookLimit_ = -1;
};

// Shows the window, or brings the open one to the front.
TfrmSetOper* ShowSetOperWindow(TcsShopGenOper& GenOper);
