#pragma once

// `TcsFormAdvDbDialog`: a list dialog with a block of parameter controls
// above the list (two dates or texts, three code panels, four number edits,
// four check boxes), a tool bar whose buttons and pictures the script
// gives, the navigator, the key hints of the grid's popup menu and the
// marked-record count. Once shown, the grid no longer appends records from
// the keyboard (Down on the last row, Insert).

#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/FormKart.h"

#include <array>

class TBDBGrid;
class TEditNumber;
class TFormLayout;
class TSprPopup;
class TcsDbNavigator;
class TcsInsertRecord;
class TcsPanelCode;
class TcsQueryComponent;
class TcsStatusBar;

class TcsFormAdvDbDialog : public TFormKart {
public:
    explicit TcsFormAdvDbDialog(qx::ui::Component* owner = nullptr);
    ~TcsFormAdvDbDialog() override;
    std::string className() const override { return "TcsFormAdvDbDialog"; }
    QX_ANCESTRY(TcsFormAdvDbDialog, TFormKart)

    qx::ui::Panel* pnlData = nullptr;
    qx::ui::Label* lblData1 = nullptr;
    qx::ui::Label* lblData2 = nullptr;
    qx::ui::DateTimeEdit* dtpData1 = nullptr;
    qx::ui::Edit* edtData1 = nullptr;

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::ToolBar* ToolBar = nullptr;
    // ToolButton1 to ToolButton8; the fifth is a separator.
    std::array<qx::ui::ToolButton*, 8> ToolButtons{};
    qx::ui::ImageList* ImageList = nullptr;

    qx::ui::Panel* pnlCtrl = nullptr;
    qx::ui::Panel* Bevel1 = nullptr;
    qx::ui::Panel* Bevel2 = nullptr;
    qx::ui::Label* Lblpc1 = nullptr;
    qx::ui::Label* Lblpc2 = nullptr;
    qx::ui::Label* Lblpc3 = nullptr;
    qx::ui::Label* Lblpc21 = nullptr;
    qx::ui::Label* Lblpc22 = nullptr;
    std::array<qx::ui::Label*, 3> lblEditNumber{};
    std::array<TcsPanelCode*, 3> csPanelCode{};
    std::array<TEditNumber*, 4> EdtNumber{};
    std::array<qx::ui::CheckBox*, 4> chb{};

    qx::ui::Panel* pnlGrid = nullptr;
    TcsDbNavigator* DbNavigator = nullptr;
    TBDBGrid* BDBGrid = nullptr;
    TSprPopup* popGrid = nullptr;
    qx::ui::MenuItem* miEditKol = nullptr;

    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    qx::ui::Panel* pnlButton = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;
    TcsStatusBar* csStatusBar = nullptr;

    TcsQueryComponent* Query = nullptr;
    qx::db::DataSource DataSource;
    TcsInsertRecord* csInsertRecord = nullptr;
    TFormLayout* FormLayout = nullptr;

protected:
    void doShow() override;
};
