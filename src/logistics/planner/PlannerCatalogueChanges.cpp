#include "logistics/planner/PlannerCatalogueChanges.h"

#include "core/data/csDialog.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;
namespace db = qx::db;

TfrmPlannerCatalogueChanges::TfrmPlannerCatalogueChanges(Component* owner) : TFormKart(owner) {
    setCaption("Изменения карточек товаров из каталога");
    setClientSize(760, 440);
    dsRows.setDataSet(&Rows);
    lblInfo = add<Label>("lblInfo");
    lblInfo->setAlign(Align::Top);
    lblInfo->setCaption("Значения полей карточек товаров, отличающиеся от DBF файла. \"Применить\" запишет их в "
                        "карточки товаров");
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    btnApply = buttons->add<Button>("btnApply");
    btnApply->setCaption("Применить");
    btnApply->setBounds(560, 8, 90, 26);
    btnApply->OnClick = [this](Component*) { btnApplyClick(); };
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Закрыть");
    BtnCancel1->setBounds(660, 8, 90, 26);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsRows);
}

void TfrmPlannerCatalogueChanges::Fill(const std::vector<TCatalogueChange>& Changes) {
    changes_ = Changes;
    Rows.close();
    Rows.fieldDefs().clear();
    Rows.addFieldDef("IdLabel", db::FieldType::Integer);
    Rows.addFieldDef("Code", db::FieldType::String, 15);
    Rows.addFieldDef("FullName", db::FieldType::String, 200);
    Rows.addFieldDef("Field", db::FieldType::String, 31);
    Rows.addFieldDef("OldValue", db::FieldType::String, 254);
    Rows.addFieldDef("NewValue", db::FieldType::String, 254);
    Rows.setLogChanges(false);
    Rows.createDataSet();
    for (const TCatalogueChange& c : Changes) {
        Rows.append();
        Rows.fieldByName("IdLabel").setAsInteger(c.IdLabel);
        Rows.fieldByName("Code").setAsString(c.Code);
        Rows.fieldByName("FullName").setAsString(c.Name);
        Rows.fieldByName("Field").setAsString(c.Field);
        Rows.fieldByName("OldValue").setAsString(c.Old);
        Rows.fieldByName("NewValue").setAsString(c.New);
        Rows.post();
    }
    Rows.first();
    grd->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (Col c : {Col{"Code", "Код", 80}, Col{"FullName", "Товар", 240}, Col{"Field", "Поле", 90},
                  Col{"OldValue", "Было", 160}, Col{"NewValue", "Стало", 160}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
    }
    setActiveControl(grd);
}

void TfrmPlannerCatalogueChanges::btnApplyClick() {
    if (!Planer) return;
    std::string error;
    if (!Planer->ApplyCatalogueChanges(changes_, error)) {
        ShowError(error);
        return;
    }
    setModalResult(mr::Ok);
}

void InstallPlannerCatalogueChanges() {
    InvoicePlanerHooks().CatalogueChanges = [](TShopInvoicePlaner& Planer) {
        auto* w = app().createForm<TfrmPlannerCatalogueChanges>("frmPlannerCatalogueChanges");
        w->Planer = &Planer;
        w->Fill(Planer.CatalogueChanges);
        w->showModal();
        w->setName("");
        w->release();
    };
}
