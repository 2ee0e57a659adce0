// The working place of the goods-selection card: the temporary user, the
// cash drawer and the record of goods asked for but missing.

#include "documents/forms/DocLargeKart.h"

#include <algorithm>

#include "core/data/GenId.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "goods/ShopLabelPanelCode.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "users/User.h"

using namespace qx::ui;

void TfrmDocLargeKart::ShowDeskItems() {
    // One pointer guards the making of both menu items and the label, so later calls only renew
    // their state. itemTempUserClick uses the label without a check and needs this method to have
    // run.
    if (!itemTempUser) {
        itemTempUser = ppp->add("Смена пользователя", makeShortCut('X', shift::Ctrl),
                                [this](Component*) { itemTempUserClick(); });
        itemTempUser->setName("itemTempUser");
        itemOpenBox = ppp->add("ККМ. Открытие денежного ящика", makeShortCut('O', shift::Ctrl),
                               [this](Component*) { itemOpenBoxClick(); });
        itemOpenBox->setName("itemOpenBox");
        lblTempUser = pnlBottom->add<Label>("lblTempUser");
        lblTempUser->setBounds(8, 26, 400, 20);
        lblTempUser->setVisible(false);

    }
    // The row card is the opener's: other openers (a move between places)
    // keep Enter for themselves.
    itemKol->setVisible(static_cast<bool>(EditRow));
    itemKol->setEnabled(static_cast<bool>(EditRow));
    itemKolForKKm->setVisible(static_cast<bool>(EditRow));
    itemKolForKKm->setEnabled(static_cast<bool>(EditRow));
    // These commands exist only through the opener's callbacks, so TempUser and OpenDrawer must be
    // set before this call for their items to show.
    itemTempUser->setVisible(static_cast<bool>(TempUser));
    itemTempUser->setEnabled(static_cast<bool>(TempUser));
    itemOpenBox->setVisible(static_cast<bool>(OpenDrawer));
    itemOpenBox->setEnabled(static_cast<bool>(OpenDrawer));
    // The name is read from the current user, so a temporary user already in force when this runs
    // is shown without a click.
    const TUser* temp = Shop && Shop->User ? Shop->User->TempUser() : nullptr;
    lblTempUser->setCaption(temp ? "Дополнительные права: " + temp->UserName : std::string());
    lblTempUser->setVisible(temp != nullptr);
}

// An empty name from the callback means no temporary user: the label is cleared and hidden and the
// result is false. The rights are worked out again in that case too, because extra rights may just
// have ended.
bool TfrmDocLargeKart::itemTempUserClick() {
    if (!TempUser) return false;
    const std::string name = TempUser();
    lblTempUser->setCaption(name.empty() ? std::string() : "Дополнительные права: " + name);
    lblTempUser->setVisible(!name.empty());
    // The rights that decide the navigator may have changed.
    CheckUserRights();
    return !name.empty();
}

bool TfrmDocLargeKart::itemOpenBoxClick() { return OpenDrawer && OpenDrawer(); }

bool TfrmDocLargeKart::btnSaveClick() {
    if (!DockPanelDef || !pcDefLabel) return false;
    // A goods item of the catalogue, or only a name typed for goods the
    // catalogue lacks.
    const int idLabel = std::max(0, pcDefLabel->IdValue());
    std::string name = Trim(pcDefLabel->EditNameText());
    if (name.empty()) name = Trim(pcDefLabel->EditCodeText());
    if (idLabel == 0 && name.empty()) return false;
    const double kol = edtDefKol->valueOr0();
    // With no unit chosen the index is below zero, and the unit is stored as empty text instead of
    // reading outside the list.
    const int unit = cmbDefEd->itemIndex();
    const std::string ed = unit >= 0 && unit < int(cmbDefEd->items().size()) ? cmbDefEd->items()[size_t(unit)] : "";
    std::string error;
    TcsQuery q;
    q.SetDatabaseName(qLabel.DatabaseName());
    q.SetSqlText("Insert into LABELDEFICIENCY (id,DATEDOC,IDMAIN,IDLABEL,NAMELABEL,EDLABEL,QUANTITY,IDUSER) "
                 "values (Gen_Id(LABELDEFICIENCY,1),:DATEDOC,:IDMAIN,:IDLABEL,:NAMELABEL,:EDLABEL,:QUANTITY,:IDUSER) ");
    q.ParamByName("DATEDOC")->set(TDateTime::now());
    q.ParamByName("IDMAIN")->set(IdDoc);
    q.ParamByName("IDLABEL")->set(idLabel);
    q.ParamByName("NAMELABEL")->set(name);
    q.ParamByName("EDLABEL")->set(ed);
    // A quantity that is empty or negative is stored as 0, so the request is recorded even when
    // nobody said how much was wanted.
    q.ParamByName("QUANTITY")->set(kol > 0 ? kol : 0.0);
    q.ParamByName("IDUSER")->set(Shop && Shop->User ? Shop->User->UserId : 0);
    try {
        q.csExecSQL();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при записи дефицита: ") + e.what());
        return false;
    }
    // The inputs are cleared only after the insert succeeded; on an error they stay filled for
    // another try. The chosen unit is kept in both cases.
    pcDefLabel->SetIdValue(0);
    pcDefLabel->SetEditCodeText("");
    pcDefLabel->SetEditNameText("");
    edtDefKol->setValue(std::nullopt);
    return true;
}
