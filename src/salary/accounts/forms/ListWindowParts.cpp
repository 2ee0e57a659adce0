/*
 * Creates the shared pieces of the list windows as children of the given form or menu and returns
 * them for further setup.
 */
#include "salary/accounts/forms/ListWindowParts.h"

#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "ui/grids/qxDbGrid.h"

#include <utility>

using namespace qx::ui;

ToolBar* AddNavigationBar(Form& Owner, std::string_view Name) {
    auto* bar = Owner.add<ToolBar>(Name);
    bar->setAlign(Align::Top);
    bar->setShowCaptions(true);
    bar->setCaption("Панель навигации");
    return bar;
}

TqxDBGrid* AddListGrid(Form& Owner, qx::db::DataSource& Source) {
    auto* grid = Owner.add<TqxDBGrid>("grd");
    grid->InitSetting();
    grid->setAlign(Align::Client);
    grid->SetReadOnly(true);
    // Names the key field, which the lists shown in this grid therefore have to supply.
    grid->FieldIDName = "ID";
    grid->setDataSource(&Source);
    return grid;
}

MenuItem* AddMenuItem(PopupMenu& Menu, MenuItem* Parent, const char* Name, const char* Caption, const char* Key,
                      std::function<void()> Run) {
    // A menu handler receives the clicked component, which Run doesn't take, so this wrapper drops
    // it. Run must be callable, as nothing tests it before the call.
    const auto click = [Run = std::move(Run)](Component*) { Run(); };
    MenuItem* i = Parent ? Parent->add(Caption, Key ? textToShortCut(Key) : 0, click)
                         : Menu.add(Caption, Key ? textToShortCut(Key) : 0, click);
    i->setName(Name);
    return i;
}
