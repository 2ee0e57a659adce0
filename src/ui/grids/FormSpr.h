#pragma once

// `TcsFormSpr`: the window of the pick list, holding its navigator
// DBNavigator1 on a tool bar at the top; the rest is built by the list.

#include "platform/ui/Form.h"
#include "ui/grids/DBToolBar.h"

class TcsFormSpr : public qx::ui::Form {
public:
    explicit TcsFormSpr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsFormSpr"; }
    TDBNavigator1* DBNavigator1 = nullptr;
};
