#pragma once

// Merging one goods item into another ("Объединение номенклатуры"): every
// reference to the item to delete moves to the main item, the main item's
// stock is recomputed in every section of either item, and the item to
// delete loses its stock cards and prices and is closed. The merge is one
// transaction: it happens whole or not at all, and a failure is told.
// `TfrmLabelUnion` is the dialog; TLabelUnion does the work.
//
//   TLabelUnion u(shop);
//   std::string message;
//   if (!u.Merge({12}, {7}, message)) ShowWarning(message);

#include "ui/base/FormKart.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TShopLabelPanelCode;

struct TLabelUnionItem {
    int Id = 0;
    // Read from the goods card when empty.
    std::string Code = {}, Name = {};
};

class TLabelUnion {
public:
    explicit TLabelUnion(TShop& Shop);

    // НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК/USEPROCFORLABELUNION: the server merges from
    // the request written to SPR_HISTORY.
    bool UseProcedure = false;
    // The protocol of the run ("LabelUnion_" + time stamp + ".prt" in the
    // log folder), named by Merge when empty.
    std::string ProtocolFile;

    // True when merged. Message is what the user is told (the refusal, the
    // failure or "Обновление завершено").
    bool Merge(TLabelUnionItem Deleted, TLabelUnionItem Main, std::string& Message);

    // Called with the name of each step of the merge; a step that must not
    // run raises (tests make a step fail through it).
    std::function<void(std::string_view Step)> StepProbe;

private:
    void line(const std::string& Text);
    void probe(std::string_view Step);
    bool check(const TLabelUnionItem& Deleted, int IdMain, std::string& Message);
    void mergeHere(const TLabelUnionItem& Deleted, int IdMain);

    TShop& shop_;
};

class TfrmLabelUnion : public TFormKart {
public:
    explicit TfrmLabelUnion(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmLabelUnion"; }

    TShop* Shop = nullptr;
    TShopLabelPanelCode *pnlLabel = nullptr, *pnlLabelMain = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // OK: runs the merge of the two chosen items; the dialog stays open.
    void BtnOk1Click();

protected:
    void doShow() override;
};

// The menu item "Объединение номенклатуры": the dialog, modal.
void ShowLabelUnion();
