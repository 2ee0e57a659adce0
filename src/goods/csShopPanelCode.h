#pragma once

// A code panel whose pick list keeps its window position per user and its
// grid layout per user and profile.

#include "ui/base/FormLayout.h"
#include "ui/grids/csPanelCode.h"

class TcsShopPanelCode : public TcsPanelCode {
public:
    explicit TcsShopPanelCode(qx::ui::Component* owner = nullptr) : TcsPanelCode(owner) {}
    ~TcsShopPanelCode() override;
    std::string className() const override { return "TcsShopPanelCode"; }

    std::string GridOwnerName;
    int LayoutUserId = 0;
    TFormLayout* ListLayout = nullptr;

    void SetGridOwnerName(const std::string& Name);
    // Saves the layout of the user who had the list, loads the logged-in user's.
    void LoadGridSetting();
    void ButtonClick() override;

private:
    // The list's window, whose grid had the layout loaded: an application
    // reset frees the windows before the panels that own their lists.
    qx::ui::Watch<qx::ui::Form> layoutWindow_;
};
