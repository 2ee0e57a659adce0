#pragma once

// `TcsFormServiceDialog`: a service window over two lists, goods (grid) and
// their serial numbers (grid1, at the right behind a splitter), with a bar
// of large buttons. "Выход" and the navigator's exit close it; the other
// four buttons do what the script assigns to them. The width the user gives
// grid1 is kept from one opening to the next.

#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"

#include <array>

class TFormLayout;
class TcsDbNavigator;
class TcsPanel;
class TcsQueryComponent;
class TqxDBGrid;
class TqxInsertRecord;

// A large button of a service bar: a picture over its caption. Scripts
// know it by the bar-button class, whose click event they assign.
class TBarLargeButton : public qx::ui::ToolButton {
public:
    explicit TBarLargeButton(qx::ui::Component* owner = nullptr) : ToolButton(owner) {}
    std::string className() const override { return "TdxBarLargeButton"; }
    QX_ANCESTRY(TBarLargeButton, qx::ui::ToolButton)
};

class TcsFormServiceDialog : public qx::ui::Form {
public:
    explicit TcsFormServiceDialog(qx::ui::Component* owner = nullptr);
    ~TcsFormServiceDialog() override;
    std::string className() const override { return "TcsFormServiceDialog"; }
    QX_ANCESTRY(TcsFormServiceDialog, qx::ui::Form)

    // The bar "Custom 1": btn1 to btn5.
    qx::ui::ToolBar* Bar = nullptr;
    std::array<TBarLargeButton*, 5> btn{};
    TcsDbNavigator* csDbNavigator = nullptr;
    TqxDBGrid* grid = nullptr;
    qx::ui::Splitter* cxSplitter1 = nullptr;
    TqxDBGrid* grid1 = nullptr;
    TcsPanel* pnlBottom = nullptr;
    TcsPanel* pnlInsert = nullptr;
    qx::ui::StatusBar* dxStatusBar1 = nullptr;
    TcsQueryComponent* Query = nullptr;
    TcsQueryComponent* Query1 = nullptr;
    qx::db::DataSource DataSource, DataSource1;
    TqxInsertRecord* csInsertRecord = nullptr;
    TFormLayout* FormLayout = nullptr;

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& Action) override;
};
