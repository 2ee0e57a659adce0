#pragma once

// Hand distribution of a document's rows over batch cards, for the storage
// key of one side of the document ("Распределение ТМЦ по партиям").
//
// TAssignDocByBatch holds the distribution (what each row puts on each card)
// and the edits the window's keys make; TfrmAssignDocByBatch shows the rows
// above and the batch cards of the current row's goods item below.
//
//   TAssignDocByBatch a;
//   a.Rows = {{.Id = 11, .IdLabel = 100, .Kol = 10}};
//   a.Space(11, 501, 100);                       // the rest of row 11 on card 501
//   if (auto refusal = a.Enter(11, 501, 100, 8)) ShowInfo(*refusal);

#include "stock/ShopKartByBatch.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

class TDBNavigator1;

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TqxDBGrid;
class TcsStatusBar;
namespace qx::ui {
class Button;
class Edit;
class MenuItem;
class PopupMenu;
} // namespace qx::ui

class TAssignDocByBatch {
public:
    struct TRow {
        int Id = 0, IdLabel = 0;
        double Kol = 0;
        // Decimals a quantity of the row's goods item keeps (the category's
        // KolRound; 0 for piece goods).
        int Decimals = 0;
    };
    std::vector<TRow> Rows;
    // (row, card) -> quantity; row -> its total; card -> its goods item.
    std::map<std::pair<int, int>, double> Pairs;
    std::map<int, double> RowTotals;
    std::map<int, int> CardLabel;

    const TRow* Row(int IdRow) const;
    double Pair(int IdRow, int Card) const;
    double Total(int IdRow) const;
    // What the row still has to distribute.
    double Rest(int IdRow) const;
    // A stored batch row: the quantities of one pair add up.
    void Load(int IdRow, int Card, int IdLabel, double Kol);
    // Space: the row's rest onto the card.
    void Space(int IdRow, int Card, int IdLabel);
    // Ctrl+Space: every row's rest onto the first card of its goods item
    // (FirstCard: goods item -> card, 0 when it has none).
    void AutoDistribute(const std::map<int, int>& FirstCard,
                        const std::function<void(int Done, int Count)>& Progress = {});
    // Ctrl+Del: the row's distribution goes.
    void Clear(int IdRow);
    // Whether Enter may ask a quantity for the pair: "Нет свободного
    // количества для ввода" when the pair holds nothing and the row has no
    // rest.
    std::optional<std::string> EnterRefusal(int IdRow, int Card) const;
    // Enter with a value: the pair becomes Value (rounded to the row's
    // decimals) unless the row would get more than its quantity; then the
    // refusal "Количество не может быть больше, чем <largest>".
    std::optional<std::string> Enter(int IdRow, int Card, int IdLabel, double Value);
    // The pairs above 0 as batch rows of a document under a key.
    std::vector<TShopKartByBatch::TDocByBatchRow> BatchRows(int IdDoc, const TBatchKey& Key) const;
};

// Replaces the document's batch rows of the keys by the distribution, in one
// transaction: refused (false, ErrorText) when the document is no draft any
// more (the header held by "UPDATE Main SET Status = Status WHERE Id = :Id
// AND Status = 0"); any failure leaves the old rows.
bool WriteDocByBatch(TShopKartByBatch& Batches, int IdDoc, const std::vector<TBatchKey>& Keys,
                     const TAssignDocByBatch& Distribution, std::string& ErrorText);

class TfrmAssignDocByBatch : public TFormKart {
public:
    explicit TfrmAssignDocByBatch(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmAssignDocByBatch"; }

    // ---- set by the opener
    int IdDoc = 0, IdSection = 0;
    TShopKartByBatch* Batches = nullptr;
    // The keys the rows are written under (the opened side's first) and
    // whether the user may change the document.
    std::vector<TBatchKey> Keys;
    bool MayEdit = false;

    TAssignDocByBatch Distribution;
    TcsQuery qDoc, qBatch;
    qx::db::DataSource dsDoc, dsBatch;
    TqxDBGrid *grdDoc = nullptr, *grdBatch = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // First, prior, next, last, refresh, print, preview and export of the
    // list that has the focus; in the batch list also new, copy and edit.
    TDBNavigator1* DBNavigator11 = nullptr;
    void navigateList(TqxDBGrid* Grid);
    // The commands of the two lists, with their keys.
    qx::ui::PopupMenu *pppDoc = nullptr, *pppBatch = nullptr;
    qx::ui::MenuItem *itemDocCtrlSpace = nullptr, *itemBatchSpace = nullptr, *itemBatchCtrlDel = nullptr,
                     *itemBatchEnter = nullptr;
    TcsStatusBar* StatusBar = nullptr;

    void FormShow();
    void DocAfterScroll();
    int CurrentRow() const;
    int CurrentCard() const;
    void itemBatchSpaceClick();
    void itemDocCtrlSpaceClick();
    void itemBatchCtrlDelClick();
    // Asks the quantity over the current card (the number window).
    void itemBatchEnterClick();
    // Enter with a value already given (the number window's answer).
    void EnterQuantity(double Value);
    void BtnOk1Click();
    void edtSearchChange();

private:
    void redraw();
    std::map<int, int> firstCards();
    TqxDBGrid* searchGrid_ = nullptr;
    std::string batchSortField_;
};
