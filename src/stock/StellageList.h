#pragma once

// The racks of a warehouse section (TfrmStellageList, "Картотека
// стеллажей") and the dialog that adds a range of racks of one part with a
// rack kind (TfrmStellageListPacketIns, "Пакетное добавление стеллажей").
// The card index shows the dialog with its rack controls hidden to ask only
// the part whose goods go onto cells.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>
#include <vector>

class TEditNumber;
class TqxDBGrid;
namespace qx::ui {
class Button;
class ComboBox;
class Label;
class Panel;
class PopupMenu;
} // namespace qx::ui

// The checks of the rack dialog's OK, in their order: the control to focus
// and the information, or nullopt when the dialog may close.
struct TStellageRefusal {
    std::string Control;
    std::string Text;
};
std::optional<TStellageRefusal> StellageDialogCheck(int Part, bool RackVisible, int Rack, bool KindVisible,
                                                    int IdStellageKind);

class TfrmStellageListPacketIns : public TFormKart {
public:
    explicit TfrmStellageListPacketIns(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmStellageListPacketIns"; }

    TEditNumber* edtPartSection = nullptr;
    qx::ui::Label* lblStellage = nullptr;
    TEditNumber* edtStellage1 = nullptr;
    TEditNumber* edtStellage2 = nullptr;
    qx::ui::Label* lblStellageKind = nullptr;
    qx::ui::ComboBox* cmbStellageKind = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // Hides the rack range and kind: only the part is asked.
    void HideRacks();
    // Reads the rack kinds (id and name) into the list.
    void LoadKinds();
    int PartSection() const;
    int Stellage1() const;
    int Stellage2() const;
    // The chosen kind's id, 0 for none.
    int IdStellageKind() const;
    void SetIdStellageKind(int Id);
    void BtnOk1Click();

private:
    std::vector<int> kindIds_;
};

class TfrmStellageList : public qx::ui::Form {
public:
    explicit TfrmStellageList(qx::ui::Component* owner = nullptr);
    ~TfrmStellageList() override;
    std::string className() const override { return "TfrmStellageList"; }

    // The section; opens the list.
    void Setup(int IdSection);
    // Racks may be changed (the card index's right 1).
    bool MayEdit = true;

    TcsQuery qStellage;
    qx::db::DataSource dsStellage;
    TqxDBGrid* grdStellage = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button *btnInsert = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnPacket = nullptr,
                   *btnRefresh = nullptr, *btnExit = nullptr;
    // The list's popup: the buttons' commands with their keys.
    qx::ui::PopupMenu* ppList = nullptr;

    void BtnInsertClick();
    void BtnEditClick();
    void BtnDeleteClick();
    // "Пакетное добавление стеллажей" (Ctrl+Ins).
    void BtnPacketClick();
    void BtnRefreshClick();

private:
    // The rack dialog for one rack: a new one or the kind of the current.
    void editRack(bool New);
    int idSection_ = 0;
};
