#pragma once

// `TfrmCalcSum0Kart` "Расчет себестоимости": the period and the groups of
// objects of accounting of a cost-price calculation (a check tree when
// there are several), with the proposed start taken from the groups' cost
// periods. It calculates nothing; the caller runs TShopCalcSum0.
//
// CalcSum0ForLabels is the price list's "Расчет себестоимости" of marked
// goods: the dialog, then the steps per item and group, logged in a
// protocol file "CS_<stamp>.PRT" of the log folder.

#include "core/data/DateTime.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TShop;
class TShopCalcSum0;
class TcsTreeView;
namespace qx::ui {
class Button;
class CheckBox;
class DateTimeEdit;
class Panel;
}

// The preset's groups ("," or ";" between ids) that are numbers above 0 and
// have a name, in order, with their names.
std::vector<std::pair<int, std::string>> CalcSum0Groups(const std::string& Preset,
                                                         const std::function<std::string(int)>& NameOf);
// The proposed start: the earliest of today and the groups' period starts.
TDateTime CalcSum0ProposedDateFrom(TDateTime Today, const std::map<int, TDateTime>& Starts);

class TfrmCalcSum0Kart : public TFormKart {
public:
    explicit TfrmCalcSum0Kart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCalcSum0Kart"; }

    TShop* Shop = nullptr;
    // Given before showing: group ids ("," or ";"); empty: the calculation order.
    std::string Preset;
    // The answer: one id, or ",id,id," of the ticked ones ("," for none).
    std::string ChosenGroups;

    qx::ui::Panel* pnlMain = nullptr;
    qx::ui::DateTimeEdit *edtDate1 = nullptr, *edtDate2 = nullptr;
    qx::ui::CheckBox* chbExclusive = nullptr;
    TcsTreeView* tvShops = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    TDateTime DateFrom() const;
    TDateTime DateTo() const;
    void SetDates(TDateTime From, TDateTime To);
    const std::vector<std::pair<int, std::string>>& Groups() const { return groups_; }

    void FormShow();
    void BtnOk1Click();

private:
    std::vector<std::pair<int, std::string>> groups_;
};

// The cost price of the goods Ids (the current item when nothing is
// marked); the category's method must be FIFO (TypeCenaSeb 0). Returns the
// protocol file ("" when nothing ran).
std::string CalcSum0ForLabels(TShop& Shop, const std::vector<int>& Ids, int IdCategory);
// The menu's "Расчет себестоимости" of a period: all groups of the
// calculation order (IdShop 0) or the one group of a per-group item; the
// run's protocol "CS_<stamp>.PRT" shown and stored (action 308); a run that
// did not calculate every group says so. Returns the protocol file (""
// when cancelled).
std::string CalcSum0ForPeriod(TShop& Shop, int IdShop);
