#pragma once

// Pages of a card built in code: the tabs can be hidden as a whole (a card of
// one page shows no tab bar at all), and Ctrl+F3 moves to the next page
// whose tab is visible, from the last one back to the first.

#include "platform/ui/Containers.h"

namespace qx::ui {

class CardPageControl : public PageControl {
public:
    explicit CardPageControl(Component* owner = nullptr);
    std::string className() const override { return "TCardPageControl"; }
    QX_ANCESTRY(CardPageControl, PageControl)
    bool tabsVisible() const { return tabsVisible_; }
    void setTabsVisible(bool v);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;

private:
    bool tabsVisible_ = true;
};

} // namespace qx::ui
