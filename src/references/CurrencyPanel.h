#pragma once

// `TCurrencyPanel`: the code panel of the currency list (CurrencyList):
// the user types a currency's code or picks it from the list, "Справочник
// валют". Document forms, payment cards and the rate forms place it.

#include "ui/grids/csPanelCode.h"

class TCurrencyPanel : public TcsPanelCode {
public:
    explicit TCurrencyPanel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TCurrencyPanel"; }
};
