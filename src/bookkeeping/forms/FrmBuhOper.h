#pragma once

// `TfrmBuhOper` "Проводки": the register of the entries of one book, or of
// one document's entries in it. The list is filtered by the book alone, by
// the autofilter (a period and an account, kept for the next window in the
// user's file "FiltrParam_frmBuhOper_<code>.tmp"), by the condition dialog
// or by the document of the current entry (Shift+D); F7 finds an entry;
// marked entries are summed.
//
//   auto* w = app().createForm<TfrmBuhOper>("frmBuhOper");
//   w->IdBook = 0; w->CodeReestr = 320;     // the first book
//   w->InitForm();
//   if (w->Opened) w->show(); else w->free();

#include "bookkeeping/BuhOperEdit.h"
#include "bookkeeping/forms/BuhOperFilter.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/db/Value.h"
#include "platform/ui/Form.h"
#include "platform/value/Currency.h"

#include <map>
#include <string>
#include <vector>

class TcsPanelCode;
class TEditNumber;
class TShopCommonSprPanelCode;
class TqxDBGrid;
class TqxInsertRecord;
class TShopNavigator;
class TcsStatusBar;
namespace qx::ui {
class Button;
class ComboBox;
class DateTimeEdit;
class Edit;
class Label;
class Memo;
class MenuItem;
class PageControl;
class Panel;
class TabSheet;
class PopupMenu;
class ToolBar;
class ToolButton;
}  // namespace qx::ui

// The list statement of the register: the entries with their accounts and
// analytic records, the condition (the book's own added when it does not
// name :IdBook; "BUHOPER." becomes "B."), ordered by the grid's sort
// fields through their columns of the statement ("B.DATEOPER" when none).
std::string BuhOperReestrSql(const std::vector<std::string>& SortFields, const std::string& Condition);

class TfrmBuhOper : public qx::ui::Form {
public:
    explicit TfrmBuhOper(qx::ui::Component* owner = nullptr);
    ~TfrmBuhOper() override;
    std::string className() const override { return "TfrmBuhOper"; }

    // ---- what the opener sets before InitForm ---------------------------------------------
    // The book (0: the first of the list); the document whose entries are
    // shown (0: the whole book); the section code of the rights and of the
    // filter file; whether the condition dialog comes first.
    int IdBook = 0;
    int IdMain = 0;
    int CodeReestr = 320;
    bool AskFilterOnOpen = false;
    // After InitForm: whether the window may be shown (false only when the
    // opening condition dialog was cancelled).
    bool Opened = false;

    void InitForm();
    // Rebuilds the list statement and its parameters; with Open (and the
    // window shown) the list is read again when anything changed.
    void InitQuery(bool Open);
    // The condition dialog; false when it was cancelled.
    bool Filter();
    void FilterOff();
    // The bar button "Фильтр по условию" and the item "Автофильтр ".
    void AutoFilterClick();
    void SetAutoFilter(bool On);
    void ApplyAutoFilter();
    // "Проводки по документу": the entries of the current entry's document,
    // or back to the book.
    void ShowOpersByDoc();
    // The search dialog (F7).
    void SearchOper();
    void PreviewReport(int ReportId);
    void Print();
    // The book chosen in the picker applies.
    void ApplyBook(bool Reopen);
    bool AutoFilter() const { return autoFilter_; }
    Currency MarkedSum() const { return markedSum_; }
    const std::string& Condition() const { return condition_; }
    // The filter file of the window.
    std::string FilterFileName() const;

    // ---- the entry card and the deletions ---------------------------------------------------
    // 0 view, 1 add, 2 edit.
    enum { cmView = 0, cmAdd = 1, cmEdit = 2 };
    int CardMode() const { return cardMode_; }
    bool Editing() const { return editing_; }
    void InsertOper();
    void CopyOper();
    void EditOper();
    // OK: the checks, then the entry is written; a refusal leaves the card
    // editing with the field to correct focused.
    void OkClick();
    void CancelClick();
    void DeleteOper();
    // "Групповое удаление" of the marked entries.
    void DeleteMarked();
    // "Удаление по документу" of the current entry's document.
    void DeleteByDoc();
    // What the card holds now (after OK: what was written).
    const TBuhOperRecord& CardRecord() const { return record_; }

    TcsQuery qBuhOper;
    qx::db::DataSource dsBuhOper;
    TcsQuery qBooks;
    TShopNavigator* dbNavigator = nullptr;
    qx::ui::ComboBox* cbBooks = nullptr;
    qx::ui::Panel* pnlFilter = nullptr;
    qx::ui::ToolBar* tbFilter = nullptr;
    qx::ui::ToolButton* btnAutoFilter = nullptr;
    qx::ui::DateTimeEdit *edtDateBegin = nullptr, *edtDateEnd = nullptr;
    TcsPanelCode* pcSchet = nullptr;
    TqxDBGrid* grd = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::Panel* pnlCard = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    qx::ui::Label *lblSumma = nullptr, *lblSummaValue = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemSort = nullptr, *itemSearch = nullptr, *itemAutoFilter = nullptr, *itemByDoc = nullptr;
    qx::ui::MenuItem *itemDeleteMarked = nullptr, *itemDeleteByDoc = nullptr;
    TfrmBuhOperFilter* FilterDialog = nullptr;

    // The card: page "Операция" with the view and the edit panel, page
    // "Описание" with the description.
    qx::ui::PageControl* pcCard = nullptr;
    qx::ui::TabSheet *tsOper = nullptr, *tsDescription = nullptr;
    qx::ui::Panel *pnlView = nullptr, *pnlEdit = nullptr;
    qx::ui::Label *lblViewNDoc = nullptr, *lblViewDateDoc = nullptr, *lblViewDateOper = nullptr,
                  *lblViewDt = nullptr, *lblViewDtAnalitic = nullptr, *lblViewKt = nullptr,
                  *lblViewKtAnalitic = nullptr, *lblViewSumma = nullptr, *lblViewName = nullptr;
    qx::ui::DateTimeEdit *edtDateOper = nullptr, *edtDateDoc = nullptr;
    qx::ui::Edit* edtNDoc = nullptr;
    TcsPanelCode *pcDtSchet = nullptr, *pcKtSchet = nullptr;
    TShopCommonSprPanelCode *pcDtAnalitic = nullptr, *pcKtAnalitic = nullptr;
    TEditNumber *edtSumma = nullptr, *edtSummaV = nullptr, *edtCursV = nullptr;
    qx::ui::Memo *memName = nullptr, *memDescription = nullptr;
    qx::ui::Button *btnOk = nullptr, *btnCancel = nullptr;

    // The card's page, built when first needed (and given the book's chart).
    void ensureCard();

private:
    void applyCardChart();
    void setCondition(const std::string& Text);
    void setParam(const std::string& Name, const qx::db::Value& V);
    void readFilterFile();
    void writeFilterFile();
    void releaseAutoFilterButton();
    void uncheckByDoc();
    void fillBooks();
    int currentId() const;
    void marked(int Id);
    void unmarked(int Id);
    void refreshMarks();
    void refreshList();
    void buildCard();
    void setCardMode(int Mode);
    void setEditing(bool On);
    void showView();
    void fillCard(const TBuhOperRecord& R, bool WithDates);
    // A side's account chosen: the analytic picker follows its reference.
    void applyAccount(bool Debit);
    int sideAccount(bool Debit) const;
    int sideAnalitic(bool Debit) const;
    void focusField(TBuhOperField Field);
    void putListRow();
    bool right(int Right) const;

    std::string condition_;
    // The values of the parameters the filters set, by upper-cased name; a
    // statement takes those it has.
    std::map<std::string, qx::db::Value> params_;
    std::vector<int> bookIds_;
    int idBuhPlan_ = 0;
    bool autoFilter_ = false;
    bool prepared_ = false;
    Currency markedSum_;
    std::map<int, Currency> markedSums_;

    int cardMode_ = cmView;
    std::string cardFilter_;  // the book's chart, for the card's account pickers
    bool editing_ = false;
    bool loading_ = false;
    TBuhOperRecord record_;
    // The account codes typed last into the pickers: a code that names no
    // account is not "no account".
    std::string typedDt_, typedKt_;
};

// Installs the register as the entries object's window.
void InstallBuhOperReestr();
