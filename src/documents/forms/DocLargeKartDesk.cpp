// The working place of the goods-selection card: the temporary user, the
// cash drawer and the record of goods asked for but missing.

#include "documents/forms/DocLargeKart.h"

#include "core/data/GenId.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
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

        DockPanelDef = pnlGridLabel->add<Panel>("DockPanelDef");
        DockPanelDef->setAlign(Align::Right);
        DockPanelDef->setBounds(0, 0, 240, 160);
        DockPanelDef->setCaption("");
        DockPanelDef->setVisible(false);
        auto* title = DockPanelDef->add<Label>("lblDef");
        title->setCaption("Дефицит");
        title->setBounds(8, 4, 200, 20);
        pcDefLabel = DockPanelDef->add<Edit>("pcDefLabel");
        pcDefLabel->setBounds(8, 28, 220, 21);
        pcDefLabel->setHint("  F2 - вызов справочника");
        edtDefKol = DockPanelDef->add<NumberEdit>("edtDefKol");
        edtDefKol->setBounds(8, 56, 100, 21);
        edtDefKol->setDecimalPlaces(0);
        edtDefKol->setMinValue(0);
        edtDefKol->setMaxValue(9999999999.0);
        cmbDefEd = DockPanelDef->add<ComboBox>("cmbDefEd");
        cmbDefEd->setStyle(ComboBox::Style::DropDownList);
        cmbDefEd->setBounds(116, 56, 112, 21);
        btnSave = DockPanelDef->add<Button>("btnSave");
        btnSave->setCaption("Сохранить");
        btnSave->setBounds(8, 86, 100, 25);
        btnSave->OnClick = [this](Component*) { btnSaveClick(); };
        btnDEFICIENCY->OnClick = [this](Component*) {
            DockPanelDef->setVisible(btnDEFICIENCY->down());
            if (!btnDEFICIENCY->down()) return;
            // The units as the catalogue keeps them now.
            std::vector<std::string> units;
            TcsQuery q;
            q.SetDatabaseName(qLabel.DatabaseName());
            q.SetSqlText("SELECT Name FROM EdList ORDER BY Id");
            q.open();
            for (; !q.eof(); q.next())
                if (!q["Name"].isNull()) units.push_back(Trim(q["Name"].asString()));
            cmbDefEd->setItems(units);
        };
    }
    // The row card is the opener's: other openers (a move between places)
    // keep Enter for themselves.
    itemKol->setVisible(static_cast<bool>(EditRow));
    itemKol->setEnabled(static_cast<bool>(EditRow));
    itemKolForKKm->setVisible(static_cast<bool>(EditRow));
    itemKolForKKm->setEnabled(static_cast<bool>(EditRow));
    itemTempUser->setVisible(static_cast<bool>(TempUser));
    itemTempUser->setEnabled(static_cast<bool>(TempUser));
    itemOpenBox->setVisible(static_cast<bool>(OpenDrawer));
    itemOpenBox->setEnabled(static_cast<bool>(OpenDrawer));
    const TUser* temp = Shop && Shop->User ? Shop->User->TempUser() : nullptr;
    lblTempUser->setCaption(temp ? "Дополнительные права: " + temp->UserName : std::string());
    lblTempUser->setVisible(temp != nullptr);
}

bool TfrmDocLargeKart::itemTempUserClick() {
    if (!TempUser) return false;
    const std::string name = TempUser();
    lblTempUser->setCaption(name.empty() ? std::string() : "Дополнительные права: " + name);
    lblTempUser->setVisible(!name.empty());
    // The rights that decide the navigator may have changed.
    CheckUserRights();
    ShowNavigator();
    return !name.empty();
}

bool TfrmDocLargeKart::itemOpenBoxClick() { return OpenDrawer && OpenDrawer(); }

bool TfrmDocLargeKart::btnSaveClick() {
    if (!DockPanelDef) return false;
    const std::string name = Trim(pcDefLabel->text());
    // The goods item of the code typed, none for a free name.
    int idLabel = 0;
    if (!name.empty()) {
        const qx::db::Value v = SelectOneValue(qLabel.DatabaseName(), "SELECT FIRST 1 Id FROM Label WHERE Code = :Code",
                                               {{"Code", qx::db::Value(name)}});
        idLabel = v.isNull() ? 0 : static_cast<int>(v.asInt64());
    }
    const double kol = edtDefKol->valueOr0();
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
    q.ParamByName("QUANTITY")->set(kol > 0 ? kol : 0.0);
    q.ParamByName("IDUSER")->set(Shop && Shop->User ? Shop->User->UserId : 0);
    try {
        q.csExecSQL();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при записи дефицита: ") + e.what());
        return false;
    }
    pcDefLabel->setText("");
    edtDefKol->setValue(std::nullopt);
    return true;
}
