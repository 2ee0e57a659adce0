/*
 * Joins a query, a navigator, a popup menu and a grid into an editor for one table. The
 * constructor builds the controls and hooks the query's events; FormShow then applies the rights,
 * so IdRights and any replacement for HasRight must be set before the window is shown. Starting an
 * insert or edit switches the grid to edit mode through those events, and a post or cancel
 * switches it back. In choose mode a chosen row only sets the modal result, and the caller reads
 * the row through CurrentId.
 */
#include "documents/SprEditWindow.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <stdexcept>

using namespace qx::ui;

TfrmSprEditForm::TfrmSprEditForm(Component* owner) : Form(owner) {
    setName("frmSprEditForm");
    setCaption("Справочник");
    setClientSize(500, 400);
    setPosition(FormPosition::ScreenCenter);
    qSpr.SetDatabaseName(MainConnectionName);
    datSpr.setDataSet(&qSpr);
    // MainShop is looked up at each call, not once here. With no shop or no user the answer is
    // false, so nothing that needs a right is allowed.
    HasRight = [](int Key, int Code) { return MainShop && MainShop->User && MainShop->User->HasRight(Key, Code); };

    dbNavigator11 = add<TShopNavigator>("dbNavigator11");
    dbNavigator11->setAlign(Align::Top);
    dbNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbEdit1) | NavBit(nbDelete1) |
                                     NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbExit1));
    dbNavigator11->SetDataSource(&datSpr);
    dbNavigator11->OnBtnEdit = [this](Component*) { dbNavigator11BtnEdit(); };
    dbNavigator11->OnBtnDelete = [this](Component*) { dbNavigator11BtnDelete(); };
    dbNavigator11->OnBtnExit = [this](Component*) { DBNavigator11BtnExit(); };

    // Made before the status bar and before FormCreate, since both attach this menu.
    ppp = make<TSprPopup>("ppp");
    static_cast<TSprPopup*>(ppp)->SetDBNavigator(dbNavigator11);
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;

    qSpr.afterInsert = [this](qx::db::DataSet&) { qSprAfterInsert(); };
    qSpr.afterEdit = [this](qx::db::DataSet&) { qSprAfterEdit(); };
    qSpr.afterPost = [this](qx::db::DataSet&) { qSprAfterPost(); };
    // A cancel ends editing just as a post does, so both share one handler.
    qSpr.afterCancel = [this](qx::db::DataSet&) { qSprAfterPost(); };
    // Runs after the navigator, menu and data source exist, because the grid it creates is tied to
    // all three.
    FormCreate();
    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) { FormClose(); };
}

TfrmSprEditForm::~TfrmSprEditForm() {
    // The handlers capture this and use the grid, while qSpr is destroyed only after this body.
    // Clearing them keeps an event raised during that teardown from reaching a half-destroyed
    // form.
    qSpr.afterInsert = qSpr.afterEdit = qSpr.afterPost = qSpr.afterCancel = nullptr;
}

void TfrmSprEditForm::FormCreate() {
    ChooseMode = false;
    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setAlign(Align::Client);
    grd->SetGridMode(true);
    grd->setDataSource(&datSpr);
    grd->setPopupMenu(ppp);
    if (MainShop && MainShop->csCommonSetting)
        grd->Highlight = MainShop->csCommonSetting->ReadBool("ИНТЕРФЕЙС", "UseRecordFont", false,
                                                             "Использовать <Шрифт для записи> в таблицах");
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { grdKeyDown(Key, Shift); };
    grd->SetOnDblClick([this](Component*) { grdDblClick(); });
    dbNavigator11->Grid = grd;
}

// Turns rights into buttons and read-only flags. The codes asked for are 1 to edit, 2 to insert, 3
// to delete and 24 to print.
void TfrmSprEditForm::FormShow() {
    // Without a rights id nothing says the user may change the reference.
    const bool insert = IdRights > 0 && HasRight(IdRights, 2);
    const bool remove = IdRights > 0 && HasRight(IdRights, 3);
    const bool edit = IdRights > 0 && HasRight(IdRights, 1);
    TButtonSet1 shown = dbNavigator11->VisibleButtons();
    // Changes single bits of the current set, so the buttons not named below, such as those for
    // moving and refreshing, keep their state.
    auto set = [&](TNavigateBtn1 b, bool on) { shown = on ? (shown | NavBit(b)) : (shown & ~NavBit(b)); };
    set(nbInsert1, insert);
    set(nbCopy1, false);
    set(nbDelete1, remove);
    set(nbEdit1, edit);
    dbNavigator11->SetVisibleButtons(shown);
    const bool printRights = MainShop && MainShop->csCommonSetting &&
                             MainShop->csCommonSetting->ReadBool(
                                 "ИНТЕРФЕЙС", "UseRightsOnPrint", false,
                                 "Использовать проверку прав доступа для печати и экспорта из реестров");
    // Print is locked only when the setting asks for the check; with the setting off it stays open
    // even without a rights id.
    dbNavigator11->Buttons(nbPrint1)->SetLocked(printRights && (IdRights <= 0 || !HasRight(IdRights, 24)));
    // The grid and the query differ on purpose: a user with only the delete right gets a read-only
    // grid, but the query must stay writable or the row could not be deleted.
    grd->SetReadOnly(!(insert || edit));
    qSpr.setReadOnly(!(insert || edit || remove));
    SetGridBrowseMode(grd, ppp);
    static_cast<TSprPopup*>(ppp)->CheckItems();
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

void TfrmSprEditForm::FormClose() {
    // The caller has to set the id again before each showing, so a reused window does not carry
    // over the rights of the previous reference.
    IdRights = 0;
    if (qSpr.active() && (qSpr.state() == qx::db::DataSetState::Edit || qSpr.state() == qx::db::DataSetState::Insert)) {
        try {
            qSpr.cancel();
        } catch (const std::exception&) {
            // The edit goes with the window whatever the data set says.
        }
    }
}

void TfrmSprEditForm::qSprAfterInsert() {
    // The table is checked before NextId, because its name is used as the generator name. A throw
    // here skips both the switch to edit mode and OnAfterInsert.
    if (GenerateId) {
        // The generator is the table's own name, and only of a table the
        // database has.
        TqxSqlConnection& conn = ConnectionByName(qSpr.DatabaseName());
        if (!qx::db::isPlainIdentifier(TableName) || CatalogueFields(conn, TableName).empty())
            throw std::runtime_error("Таблица <" + TableName + "> не найдена в базе данных");
        if (!MainShop) throw std::runtime_error("Нет соединения с базой данных");
        // No number is drawn when the query has no ID field. The id is set before OnAfterInsert
        // runs, so the callback can already use it.
        if (qx::db::Field* id = qSpr.findField("ID")) id->setAsInteger(MainShop->idGenerator().NextId(TableName));
    }
    SetGridEditMode(grd);
    if (OnAfterInsert) OnAfterInsert();
}

void TfrmSprEditForm::qSprAfterEdit() { SetGridEditMode(grd); }

void TfrmSprEditForm::qSprAfterPost() { SetGridBrowseMode(grd, ppp); }

int TfrmSprEditForm::CurrentId() const {
    auto& q = const_cast<TcsQuery&>(qSpr);
    // A new row may already hold its generated ID, yet it counts as 0 until posted, so it can be
    // neither chosen nor deleted.
    if (!q.active() || q.isEmpty() || q.state() == qx::db::DataSetState::Insert) return 0;
    const qx::db::Field* f = q.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TfrmSprEditForm::dbNavigator11BtnEdit() {
    if (IdRights <= 0 || !HasRight(IdRights, 1)) return;
    // CurrentId is also 0 for a query without an ID field, so the field is looked up first; such
    // tables stay editable, while an empty list or an unsaved row is refused.
    if (qSpr.findField("ID") && CurrentId() < 1) return;
    qSpr.edit();
}

void TfrmSprEditForm::dbNavigator11BtnDelete() {
    if (IdRights <= 0 || !HasRight(IdRights, 3)) return;
    if (qSpr.findField("ID") && CurrentId() < 1) return;
    if (!qSpr.active()) return;
    // The callback replaces everything below, including the question, but not the rights and row
    // checks above.
    if (OnDelete) {
        OnDelete();
        return;
    }
    // The links are checked before the question, so the user is not asked to confirm a deletion
    // that would then be refused. CanDelete fills in the reason shown.
    std::string reason;
    if (MainShop && !MainShop->Relation().CanDelete(TableName, CurrentId(), reason, 0)) {
        ShowWarning("Нельзя удалять запись: " + reason);
        return;
    }
    if (!AskQuestion("Удалить запись ?", caption())) return;
    qSpr.deleteRecord();
    qSpr.ApplyUpdates();
}

void TfrmSprEditForm::grdKeyDown(KeyCode& Key, ShiftState Shift) {
    // Only a plain Enter chooses; with Shift or Ctrl held it is left alone. Zeroing Key marks the
    // press as handled. On an empty list or a new row the window stays open.
    if (Key == vk::Return && Shift == shift::None && ChooseMode && CurrentId() > 0) {
        Key = 0;
        setModalResult(mr::Ok);
    }
}

void TfrmSprEditForm::grdDblClick() {
    if (ChooseMode && CurrentId() > 0) setModalResult(mr::Ok);
}
