/*
 * Builds the foot and the grid of an account list on a given parent, which owns the controls, so
 * the returned pointers are good only as long as that parent lives.
 */
#include "bookkeeping/forms/AccountListControls.h"

#include "platform/ui/EditControls.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <utility>

using namespace qx::ui;

AccountListControls AddAccountListControls(Control& parent, std::function<void()> onSearch,
                                           std::initializer_list<AccountListColumn> columns,
                                           qx::db::DataSource* source) {
    AccountListControls made;
    made.statusBar = parent.add<TcsStatusBar>("StatusBar");
    made.statusBar->setAlign(Align::Bottom);
    made.search = parent.add<Edit>("edtSearch");
    made.search->setAlign(Align::Bottom);
    made.search->setCharCase(CharCase::Upper);
    made.search->setHint("Поиск");
    // Runs on each change of the text. It is called without a test, so onSearch must hold a
    // function.
    made.search->OnChange = [onSearch = std::move(onSearch)](Component*) { onSearch(); };

    TqxDBGrid* grd = made.grid = parent.add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setAlign(Align::Client);
    grd->FieldIDName = "ID";
    grd->ClearColumns();
    for (const AccountListColumn& col : columns) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(col.field);
        c->setTitle(col.title);
        c->setWidth(col.width);
        // Flags are only switched on, so a false one leaves the column as CreateColumn made it.
        if (col.readOnly) c->setReadOnly(true);
        if (col.checkBox) c->setCheckBox(true);
    }
    grd->setDataSource(source);
    return made;
}
