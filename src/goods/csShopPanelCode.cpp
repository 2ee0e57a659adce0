#include "goods/csShopPanelCode.h"

#include "core/data/AppExceptionHandler.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/csInsBDBGrid.h"

namespace {

int loggedUserId() { return FormLayoutDefaultUser ? FormLayoutDefaultUser->LayoutUserId() : 0; }

} // namespace

TcsShopPanelCode::~TcsShopPanelCode() {
    try {
        if (ListForm() && layoutWindow_ && LayoutUserId > 0 && !GridOwnerName.empty())
            ListForm()->Grid->SaveUserSetting(LayoutUserId, GridProfileUserId);
    } catch (...) {
        LogSwallowedError("the save of the list's grid layout");
    }
}

void TcsShopPanelCode::SetGridOwnerName(const std::string& Name) {
    GridOwnerName = Name;
    if (ListForm()) ListForm()->Grid->GridOwnerName = Name;
}

void TcsShopPanelCode::LoadGridSetting() {
    TFormSprList* list = ListForm();
    if (!list) return;
    if (GridOwnerName.empty()) return;
    list->Grid->SetRuntimePropEditor(true);
    try {
        if (LayoutUserId > 0) list->Grid->SaveUserSetting(LayoutUserId, GridProfileUserId);
        list->Grid->LoadUserSetting(loggedUserId());
    } catch (const std::exception& e) {
        // A layout that cannot be read leaves the list as built.
        LogErrorToFile(className(), "LoadGridSetting", e.what(), false);
    }
    LayoutUserId = loggedUserId();
    layoutWindow_ = list->Form;
}

void TcsShopPanelCode::ButtonClick() {
    TFormSprList* list = ListForm();
    if (ListLayout || !list) return;
    list->Form->setName(list->name());
    ListLayout = new TFormLayout(list->Form);
    ListLayout->SetSetLayout(true);
    ListLayout->SetLayoutName(list->name());
}
