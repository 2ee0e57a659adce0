#pragma once

// Closing goods items ("Закрытие номенклатуры"): the open items (Status 0 or
// empty) that have no stock in any section (KolTek and Kol0 of every card 0)
// and appear in no document dated on or after a chosen date are closed
// (Status -1) and lose their empty stock cards. One run is one transaction:
// every selected item is closed, or none. `TfrmCloseLabel` is the dialog.
//
//   TCloseLabelResult r;
//   std::string error;
//   if (!CloseLabels(shop, date, r, error)) ShowError(error);

#include "core/data/DateTime.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <string>
#include <string_view>

class TShop;
class TcsDateTimeEdit;

struct TCloseLabelResult {
    int Checked = 0;
    int Closed = 0;
};

// Probe: called with each item about to be closed (tests make it fail).
// Progress: (0, candidates) once they are read, then (n, candidates) as the
// n-th candidate is checked.
bool CloseLabels(TShop& Shop, TDateTime Date, TCloseLabelResult& Result, std::string& ErrorText,
                 const std::function<void(int IdLabel)>& Probe = {},
                 const std::function<void(int Position, int Count)>& Progress = {});

class TfrmCloseLabel : public TFormKart {
public:
    explicit TfrmCloseLabel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCloseLabel"; }

    TShop* Shop = nullptr;
    TcsDateTimeEdit* dtp = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // "CloseLabel_" + the time stamp of showing + ".prt" in the log folder.
    std::string ProtocolFile;
    // Called with each item about to be closed by OK.
    std::function<void(int IdLabel)> Probe;

    // OK: closes the items; the dialog stays open.
    void BtnOk1Click();

protected:
    void doShow() override;
};

// The menu item "Закрытие номенклатуры": the dialog, modal.
void ShowCloseLabel();
