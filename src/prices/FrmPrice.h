#pragma once

// `TfrmPrice` "Прейскурант": the goods of the catalogue with the prices the
// current group of objects of accounting keeps for them (LabelCena: the
// accounting price and the price-list columns), read-only. It is given the
// goods list's condition (goods under the alias L, with bound parameters)
// and the rights code it was opened under; closed goods are left out.
//
//   TSqlCondition filter{"L.IdCategory = :Cat", {{"Cat", 3}}};
//   ShowPriceListWindow(shop, filter, /*modal*/ false, 304);

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/value/Currency.h"

#include <map>
#include <string>
#include <vector>

class TShop;
struct TPriceListSetting;
class TFormLayout;
class TfrmImage;
class TfrmMovesKart;
class TqxDBGrid;
class TqxInsertRecord;
namespace qx::ui {
class CheckBox;
class DockPanel;
class DockSite;
class Edit;
class Panel;
class Timer;
class Label;
class MenuItem;
class PopupMenu;
class ToolBar;
class ToolButton;
}

// What the list returns to after a group or analogs list: the filter in
// force, else the search, else the last remembered search; and the row.
struct TPriceListRemembered {
    bool IsFilter = false;
    TSqlCondition Filter;
    std::string Search;
    int Row = 0;
};
TPriceListRemembered RememberPriceListState(const TSqlCondition& Filter, const std::string& Search,
                                            const std::string& LastSearch, int Row);

// The purchase-price panel's markup: (CenaPrice1 - LastCena_P) / LastCena_P
// x 100 as "0.##%", "?%" for a purchase price of 0.
std::string PriceListMarkupText(Currency CenaPrice1, Currency LastCenaP);

class TfrmPrice : public qx::ui::Form {
public:
    explicit TfrmPrice(qx::ui::Component* owner = nullptr);
    ~TfrmPrice() override;
    std::string className() const override { return "TfrmPrice"; }

    TShop* Shop = nullptr;
    TcsQuery qPrice;
    qx::db::DataSource dsPrice;
    TqxDBGrid* grdPrice = nullptr;
    qx::ui::Label* lblFilter = nullptr;
    qx::ui::ToolBar* tbNavigator = nullptr;
    qx::ui::ToolButton *nbInsert = nullptr, *nbCopy = nullptr, *nbDelete = nullptr, *nbEdit = nullptr,
                       *nbRefresh = nullptr, *nbExit = nullptr, *nbFilter = nullptr, *nbFilterOff = nullptr,
                       *nbPrint = nullptr;
    // "Искать в отфильтрованном": pressed, a new search keeps the filter;
    // enabled while a filter is in force.
    qx::ui::ToolButton* tbSearchInFilter = nullptr;
    // "Показать справочник по партиям ТМЦ" (batch accounting only).
    qx::ui::CheckBox* chbByBatch = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemCopyWithPrices = nullptr, *itemDeleteMarked = nullptr, *itemInputPrice = nullptr,
                     *itemStatus = nullptr, *itemJoinPriceGroup = nullptr, *itemClearPriceGroup = nullptr,
                     *itemShowPriceGroup = nullptr;
    // The incremental search over the names ("*" for any characters).
    qx::ui::Edit* edtIncrementalSearch = nullptr;
    // Space, Ctrl+A and Ctrl+D mark goods for the batch delete.
    TqxInsertRecord* csInsertRecord1 = nullptr;

    // What the caller gives before showing.
    TSqlCondition Filter;
    int RightsId = 304;
    // The group whose prices show: the business object's current group.
    int IdShop = 0;
    // The price columns shown: Cena_R and the group's CenaPrice1..N that
    // the table has.
    std::vector<std::string> PriceFields;
    // Their display formats, by field.
    std::vector<std::string> PriceFormats;
    // The typed search (empty: none) and whether closed goods show.
    std::string SearchText;
    // Goods user fields shown: name (a Label column or "TABLE.COLUMN") and
    // caption;width.
    std::vector<std::pair<std::string, std::string>> UserFields;
    // Reference user fields: "FIELD=table,id column,name column,holder";
    // their columns show the name of the record.
    std::vector<std::string> ReferenceLinks;
    // Display of user fields by result name ("LABEL_F"): number formats,
    // fixed-list fields and their lines ("LABEL_F_<position>" = text).
    std::map<std::string, std::string> UserNumberFormats, UserListValues;
    std::vector<std::string> UserListFields;
    void LookLabelFields();
    // The grid's search field (a display name; empty: by the sort).
    std::string SearchField;
    bool ShowClosed = false;
    // The goods filter dialog's condition (goods under L, prices as
    // LabelCena, bound values) and its description, the documents chosen in
    // it and, with batch accounting, their batch cards.
    TSqlCondition GoodsFilter;
    std::string GoodsFilterCaption;
    std::string DocFilter;
    std::vector<int> BatchFilter;
    // The list shows batch cards (LabelByBatch) instead of goods.
    bool BatchView = false;
    // Batch-card user fields shown: name and caption;width.
    std::vector<std::pair<std::string, std::string>> BatchFields;
    // The navigator's filter: the goods filter dialog with the category
    // limit; an empty condition switches the filter off.
    void FilterClick();
    void FilterOffClick();
    // Letters needed before a typed search runs (LabelCategory.NStartSearch).
    int SearchStartLength = 0;
    // Goods categories the list is limited to (UseCategoryBySection).
    std::vector<int> Categories;
    // The batch view on or off: marks cleared, columns, rights, the list.
    void SetBatchView(bool On);
    // Columns as the group and the view show them.
    void MakeColumns();
    // With per-user layouts: the layout of the group (and of the batch
    // view) for the logged-in user, the previous one stored first.
    void ChangeColumnSetting();
    // The key the layout is kept under: "FRMPRICE_<group>" and "_BYBATCH".
    std::string LayoutKey() const;
    // The toggles "Движение" and "Изображение": the current item's
    // movements and picture in dock panels beside the list, following the
    // row; shown again as the user left them ("IsShowMoves", "IsShowImage").
    qx::ui::ToolBar* tbSwitches = nullptr;
    qx::ui::ToolButton *btnMoves = nullptr, *btnImage = nullptr;
    qx::ui::DockSite* DockSiteRight = nullptr;
    qx::ui::DockPanel *pnlMoves = nullptr, *pnlImage = nullptr;
    // Made when pnlMoves first shows.
    TfrmMovesKart* frmMovesKart = nullptr;
    TfrmImage* frmImage = nullptr;
    TFormLayout* FormLayout = nullptr;
    void btnMovesClick();
    void btnImageClick();
    // What the timer does for the panels: a new current item is shown.
    void RefreshInfoPanels();
    // "Ввести карточку партии" (Ctrl+F5, UseLabelPartia): a batch item of
    // the current item; "Спецификация на производство" (Ctrl+F11) while the
    // production module is part of the program.
    qx::ui::MenuItem *itemInsertBatchLabel = nullptr, *itemSpecification = nullptr;
    void InsertBatchLabelClick();
    void SpecificationClick();
    // The list reopened after a toggle; a failing statement is shown with
    // its text ("Ошибка выполнения запроса") and the list comes back
    // without the toggle's filter.
    void ReopenAfterToggle();

    // The statement of the list (columns from the catalogue only).
    TSqlCondition ListQuery() const;
    // Builds the price columns for the group and opens the list.
    void FormShow();
    void RefreshList();
    // Enables the commands by the rights the window was opened under
    // (insert and copy 2, edit 1, delete 3, prices 11, print 24); the
    // batch view asks the batch-card catalogue's rights (314).
    void CheckUserRights();

    // The goods card commands on the current row: the list keeps its rows,
    // the changed or new row is filled from the item.
    void navBtnInsert();
    void navBtnCopy();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnRefresh();
    void itemCopyWithPricesClick();
    // "Изменить статус" (Ctrl+Enter): a closed item is reopened, an open one
    // closed when the card index holds no stock of it.
    void ChangeStatus();
    // "Показать цену прихода" (Ctrl+P, right 317 of kind 81): the panel of
    // the last purchase price and the markup of the current item.
    qx::ui::Panel* pnlLastCena = nullptr;
    qx::ui::Label *lblLastCena = nullptr, *lblNacenka = nullptr;
    qx::ui::MenuItem *itemShowLastCena = nullptr, *itemCalcSum0 = nullptr, *itemShowAnalogs = nullptr,
                     *itemCheckKolTek = nullptr;
    qx::ui::MenuItem *itemContextSearch = nullptr, *itemShowClosed = nullptr;
    // "Поиск" (F7): a part of the name anywhere in it.
    void ContextSearch();
    // "Показать закрытые": closed goods shown or left out.
    void ShowClosedClick();
    // The toggle "Аналоги": the analogs of the current item, then back.
    void ShowAnalogs(bool Down);
    bool AnalogsShown() const { return analogsShown_; }
    // "Проверка текущего количества" (Ctrl+K) of the marked goods, else the current one.
    void CheckKolTekClick();
    // Preview of a report (7: the group's print forms when it has them).
    void PreviewReport(int IdReport);
    qx::ui::MenuItem *itemRecalc = nullptr, *itemRecalcMarked = nullptr;
    // "Пересчет цен в прайсе" (Ctrl+R) and "... по отмеченным позициям"
    // (Shift+R; the current item, marked, when nothing is marked).
    void RecalcClick(bool Marked);
    // "Расчет себестоимости" (Shift+S) of the marked goods, else the current one.
    void CalcSum0Click();
    void ShowLastCenaClick();
    // What the 300 ms timer does: the texts of the current item.
    void RefreshLastCena();
    // "Объединить отмеченные в одну ценовую группу" / "Убрать принадлежность
    // к ценовой группе" on the marked goods.
    void JoinPriceGroup();
    void ClearPriceGroup();
    // The toggle "Ценовая группа": the goods of the current item's group,
    // then back to the search or filter and row of before.
    void ShowPriceGroup(bool Down);
    bool PriceGroupShown() const { return groupShown_; }
    void RefreshFormCaption();
    // A scanned code searches the goods by bar code while the window is active.
    void OnBarCode(const std::string& Code);
    void activate() override;
    void deactivate() override;
    void itemDeleteMarkedClick();
    // "Изменить цену" (Enter): the price card of the current item in the
    // group; the row shows the prices written.
    void InputPrice();
    // The row of an item takes its stored prices and goods fields again
    // (the list itself is not read again).
    void RefreshPriceRow(int IdLabel);

private:
    bool batchAccounting() const;
    void fillInfoPanels(int IdLabel);
    void ensureMovesKart();
    void hideEmptyDockSites();
    int currentLabel() const;
    int infoShown_ = -1;
    // The name of the group shown, read with the group at the showing.
    std::string groupName_;
    bool panelsRestored_ = false;
    bool groupShown_ = false;
    std::string layoutKey_;
    std::string layoutPriceFields_;
    int layoutUser_ = 0;
    bool analogsShown_ = false;
    int lastShown_ = -1;
    qx::ui::Timer* timerLastCena_ = nullptr;
    TPriceListRemembered remembered_;
};

// The price fields a group shows with their display formats: KindCena 0
// "CENA_R" "0.00"; else "LASTCENA_P" by the largest rounding of the kinds of
// movement that remember the last purchase price (R <= 0 "0", 1 "0.#",
// R >= 2 "0.00" and R - 2 "#"), then the price columns LOOK_PRICE_COLUMN
// admits with the formats of their digits.
std::vector<std::pair<std::string, std::string>> PriceListKindCena(int KindCena, const TPriceListSetting& Setting,
                                                                   const std::string& LookPriceColumn, int MaxRound);
// A price as the list shows it: empty for 0, else by the format.
std::string PriceListCenaText(double Value, const std::string& Format);
// Reopens a closed item (true, NewStatus 0) or closes an open one (NewStatus
// -1) in one transaction under the item's row lock; an item with stock in
// the card index is refused with the reason.
bool ChangeLabelStatus(int IdLabel, int& NewStatus, std::string& Refusal);

// Opens the price list with the goods list's filter: one window for the
// program, made anew when the filter differs from the one it was opened
// with, closed first when visible; modal or not as asked.
TfrmPrice* ShowPriceListWindow(TShop& Shop, const TSqlCondition& Filter, bool Modal, int RightsId);
// Installs the goods service's way to the price list.
void InstallPriceListHook();
// The menu's way in: "Прайс" (IdShop 0) asks for the group (TShop.SelectShop),
// a per-group item names its group, which becomes the current one; the
// rights code is the item's code.
void OpenPriceListSection(int IdShop, int RightsId);
