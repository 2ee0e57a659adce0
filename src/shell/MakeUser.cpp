#include "shell/MakeUser.h"
#include "core/data/IdList.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/HelpContext.h"
#include "shell/EditUser.h"
#include "shell/RightsWindows.h"
#include "shell/SectionDispatcher.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/csPanelCode.h"

#include <utility>

using namespace qx::ui;

namespace {

BurnSmartCardWindow gBurnWindow;

int rowInt(TcsViewQuery& q, const char* name) {
    if (!q.active() || q.isEmpty()) return 0;
    const qx::db::Value v = q.fieldByName(name).value();
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

Button* action(TfrmMakeUser* f, const char* name, const char* caption, int& x, std::function<void()> run) {
    auto* b = f->add<Button>(name);
    b->setCaption(caption);
    // As wide as the caption is drawn, with the button's frame on each side.
    const int w = 20 + measureText(b->font(), caption).width;
    b->setBounds(x, 4, w, 26);
    x += w + 4;
    b->OnClick = [run = std::move(run)](Component*) { run(); };
    return b;
}

// A check list over a table's rows (Id, Name), ticked from a comma list.
bool chooseIdsOnScreen(const std::string& Table, std::string& List) {
    auto f = makeForm<TfrmSetUser>(nullptr);
    f->setCaption("Выбор");
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("select Id, Name from " + CheckedTableName(conn, Table) + " order by Name");
    const TSelectedRows rows = OpenRows(q);
    std::vector<TDbTreeItem> items;
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        items.push_back({rows.Rows[i][0].asString(), "0", TrimRight(rows.Rows[i][1].asString()), ""});
    f->csDbTreeView1->LoadItems(items);
    const IdList checked = IdList::Parse(List);
    for (int i = 0; i < f->csDbTreeView1->ItemCount(); ++i)
        f->csDbTreeView1->SetItemChecked(i, checked.Contains(std::stoll(items[i].Key)));
    if (f->showModal() != mr::Ok) return false;
    List = IdList::Parse(f->csDbTreeView1->GetCheckedIds()).Joined();
    return true;
}

} // namespace

BurnSmartCardWindow SetBurnSmartCardWindow(BurnSmartCardWindow Window) {
    return std::exchange(gBurnWindow, std::move(Window));
}

TfrmMakeUser::TfrmMakeUser(Component* owner, TUser& Editor)
    : TFormKart(owner), conn_(Editor.Connection()), editor_(Editor) {
    setName("frmMakeUser");
    setCaption("Настройка прав доступа");
    setBounds(0, 0, 780, 540);
    setKeyPreview(true);
    setHelpContext(*this, 379);
    ChooseIds = &chooseIdsOnScreen;
    qUsers.SetSQLConnection(&conn_);
    dsUsers.setDataSet(&qUsers);

    DBNavigator11 = add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                                     NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    DBNavigator11->SetDataSource(&dsUsers);
    DBNavigator11->ConfirmDelete = false;
    DBNavigator11->DontLookCanModify = true;
    DBNavigator11->setBounds(4, 4, DBNavigator11->BarWidth(), 26);
    DBNavigator11->OnBtnInsert = [this](Component*) { InsertAccount(); };
    DBNavigator11->OnBtnEdit = [this](Component*) { EditAccount(); };
    DBNavigator11->OnBtnDelete = [this](Component*) { DeleteCurrent(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) {
        statement_.clear();
        loadGroups();
        RebuildList();
    };
    DBNavigator11->OnBtnPrint = [this](Component*) { PrintList(); };
    DBNavigator11->OnBtnPreview = [this](Component*) { PreviewList(); };
    DBNavigator11->OnBtnExit = [this](Component*) { close(); };

    int x = 0;
    AUserRights = action(this, "AUserRights", "Назначить права", x, [this] { EditRights(0); });
    AUserReportsRights = action(this, "AUserReportsRights", "Назначить права на отчеты", x, [this] { EditRights(1); });
    AUserFieldsRights =
        action(this, "AUserFieldsRights", "Назначить права на поля ввода", x, [this] { EditRights(2); });
    AUserFieldsRights->setHint("Назначить права на поля ввода  в диалоговых формах");
    AReTreeTasks = action(this, "AReTreeTasks", "Восстановить дерево прав", x, [this] { ReTreeTasks(); });
    ABurnSmartCard = action(this, "ABurnSmartCard", "Создать SmartCard", x, [this] { BurnSmartCard(); });
    // Offered in the popup only; the button is the action's holder.
    ACopyRights = action(this, "ACopyRights", "Копировать права для отмеченных записей", x, [this] { CopyRights(); });
    ACopyRights->setVisible(false);
    // Offered when the data diagnostics have installed their rebuild.
    AReTreeTasks->setVisible(CanRebuildRightsTree());
    auto* second = add<Panel>("pnlToolBar2");
    cmbFilter = add<ComboBox>("cmbFilter");
    cmbFilter->setItems({"Все", "Группы", "Пользователи"});
    cmbFilter->setHint("Фильтр по типу");
    cmbFilter->setBounds(4, 0, 130, 24);
    btnClearFilter = add<Button>("btnClearFilter");
    btnClearFilter->setGlyph("ClearFilter");
    btnClearFilter->setHint("Очистить");
    btnClearFilter->setBounds(136, 0, 24, 24);
    btnClearFilter->OnClick = [this](Component*) {
        cmbFilter->setItemIndex(0);
        RebuildList();
    };
    csGroups1 = add<ComboBox>("csGroups1");
    csGroups1->setHint("Фильтр по группе пользователей");
    csGroups1->setBounds(166, 0, 200, 24);
    csGroups1->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // Delete alone clears the group filter.
        if (key == vk::Delete && shift::keys(shift) == shift::None) {
            csGroups1->setItemIndex(0);
            RebuildList();
            key = 0;
        }
    };
    btnClearGroup = add<Button>("btnClearGroup");
    btnClearGroup->setGlyph("ClearFilter");
    btnClearGroup->setHint("Очистить");
    btnClearGroup->setBounds(368, 0, 24, 24);
    btnClearGroup->OnClick = [this](Component*) {
        csGroups1->setItemIndex(0);
        RebuildList();
    };
    AUserConfig = action(this, "AUserConfig", "Доступные конфигурации", x, [this] { ChooseList("Configurations"); });
    AUserSheets = action(this, "AUserSheets", "Доступные страницы меню", x, [this] { ChooseList("MenuSheets"); });
    ASprConfig = action(this, "ASprConfig", "Справочник конфигураций", x, [this] { ShowSprConfig(); });
    ASprConfig->setHint("Редактирование справочника конфигураций");
    ASprConfig->setEnabled(editor_.HasRight(3, 36513));

    // The window fits the smallest screen (800 by 600): the buttons go in
    // rows, the next row begun where one would pass the right edge; the
    // filters begin a row of their own.
    const int right = width() - 4;
    int rowTop = 4, rowRight = 4;
    auto place = [&](std::vector<Control*> block, bool newRow) {
        int blockWidth = 0;
        for (Control* c : block) blockWidth = std::max(blockWidth, c->right() - block.front()->left());
        if (newRow || (rowRight > 4 && rowRight + 4 + blockWidth > right)) {
            rowTop += 30;
            rowRight = 4;
        }
        const int shift = (rowRight > 4 ? rowRight + 4 : 4) - block.front()->left();
        for (Control* c : block) c->setBounds(c->left() + shift, rowTop + (26 - c->height()) / 2, c->width(), c->height());
        rowRight = block.front()->left() + blockWidth;
    };
    DBNavigator11->setBounds(4, 4, DBNavigator11->width(), DBNavigator11->height());
    rowRight = DBNavigator11->right() + 4;
    for (Button* b : {AUserRights, AUserReportsRights, AUserFieldsRights, AReTreeTasks, ABurnSmartCard})
        if (b->visible()) place({b}, false);
    const int secondTop = rowTop + 28;
    place({cmbFilter, btnClearFilter, csGroups1, btnClearGroup}, true);
    for (Button* b : {AUserConfig, AUserSheets, ASprConfig}) place({b}, false);
    second->setBounds(0, secondTop, width(), rowTop + 30 - secondTop);
    const int listTop = rowTop + 32;

    edtIncrSearch = add<Edit>("edtIncrSearch");
    edtIncrSearch->setBounds(4, listTop, 200, 24);
    edtIncrSearch->setCharCase(CharCase::Upper);
    edtIncrSearch->OnChange = [this](Component*) { RebuildList(); };
    edtContextSearch = add<Edit>("edtContextSearch");
    edtContextSearch->setBounds(210, listTop, 200, 24);
    edtContextSearch->setHint("Поиск по фрагменту наименования");
    edtContextSearch->setVisible(false);
    edtContextSearch->OnExit = [this](Component*) { EndContextSearch(); };
    edtContextSearch->OnKeyDown = [this](Component*, KeyCode& key, ShiftState) {
        if (key == vk::Return || key == vk::Escape) {
            if (key == vk::Escape) edtContextSearch->setText("");
            key = 0;
            setActiveControl(grdUsers);
        }
    };
    pnlInsert = add<Panel>("pnlInsert");
    pnlInsert->setBounds(416, listTop, 184, 24);
    pnlInsert->setVisible(false);

    grdUsers = add<TqxDBGrid>("grdUsers");
    grdUsers->InitSetting();
    // The accounts on the left, the lists of the current account beside them.
    const int listsWidth = 300, gridTop = listTop + 28, gridBottom = height() - 44;
    grdUsers->setBounds(4, gridTop, width() - listsWidth - 16, gridBottom - gridTop);
    grdUsers->setDataSource(&dsUsers);
    grdUsers->FieldIDName = "ID";
    grdUsers->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (Col c : {Col{"ID", "№", 40}, Col{"STATUS", "Статус", 50}, Col{"ISGROUP", "Тип", 80},
                  Col{"USERNAME", "Имя", 160}, Col{"USERCODE", "Код", 70}, Col{"USERGROUP", "Группа", 100}}) {
        TcsColumn* col = grdUsers->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        col->SetReadonly(true);
        // A closed account (-1) shows the closed picture.
        if (std::string_view(c.field) == "STATUS") col->SetImageComboBox(2);
        if (std::string_view(c.field) == "ISGROUP") col->setAlignment(Alignment::Left);
    }
    grdUsers->SetReadOnly(true);
    // The grid's own sort proposal stands: the list statement keeps its order.
    grdUsers->OnSort = [](qx::db::Field*, const std::string&, std::string&, bool&) {};
    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    csInsertRecord1->SetFieldId("ID");
    csInsertRecord1->Grid = grdUsers;
    csInsertRecord1->InsertPanel = pnlInsert;
    csInsertRecord1->SearchRunning = [this] { return activeControl() == edtContextSearch; };
    grdUsers->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const qx::db::Value&,
                                      int& Index) { Index = csInsertRecord1->GetMarkIconIndex(Row); };
    grdUsers->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        csInsertRecord1->GridKeyDown(key, shift);
    };

    const int listHeight = (gridBottom - gridTop - 8) / 2;
    auto listGrid = [&](const char* name, const char* table, const char* caption, int top) {
        auto* g = add<TcsListIdGrid>(name);
        g->setBounds(width() - listsWidth - 4, top, listsWidth, listHeight);
        g->DatabaseName = conn_.Name();
        g->TableName = table;
        g->FieldCode = "Nomer";
        g->FieldName = "Name";
        g->Caption = caption;
        // The lists change through the buttons, for the marked accounts too.
        g->ListIdReadOnly = true;
        return g;
    };
    grdSheets = listGrid("grdSheets", "UsersSheetSetting", "Доступные страницы", gridTop);
    grdConf = listGrid("grdConf", "UsersConfigurations", "Конфигурации", gridTop + listHeight + 8);

    pppUsers = make<TSprPopup>("pppUsers");
    auto item = [this](Button* b) {
        pppUsers->items().add(b->caption(), 0, [b](Component*) {
            if (b->enabled() && b->visible()) b->click();
        });
    };
    for (Button* b : {AUserRights, AUserReportsRights, AUserFieldsRights, AUserSheets}) item(b);
    // The tool bar's short "Доступные конфигурации" says what the list is; the menu says what the command does.
    pppUsers->items().add("Разрешить использовать конфигурации", 0, [b = AUserConfig](Component*) {
        if (b->enabled() && b->visible()) b->click();
    });
    pppUsers->items().add("Изменить статус", makeShortCut(vk::Return, shift::Ctrl),
                          [this](Component*) { ToggleStatus(); });
    pppUsers->items().add("-");
    pppUsers->items().add("Поиск", makeShortCut(vk::F7, shift::Shift), [this](Component*) { StartContextSearch(); });
    pppUsers->items().add("-");
    if (AReTreeTasks->visible()) item(AReTreeTasks);
    item(ACopyRights);
    pppUsers->items().add("-");
    item(ABurnSmartCard);
    pppUsers->SetDBNavigator(DBNavigator11);
    grdUsers->setPopupMenu(pppUsers);

    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setAlign(Align::Bottom);
    csStatusBar1->SourcePopupMenu = pppUsers;
    dsUsers.onDataChange = [this](qx::db::DataSource&, qx::db::Field*) { FollowRow(); };
    // Place, size and the type filter are kept per logged-in user.
    FormLayout1 = keepPlace(*this);
}

TfrmMakeUser::~TfrmMakeUser() {
    grdUsers->setDataSource(nullptr);
    dsUsers.setDataSet(nullptr);
}

void TfrmMakeUser::loadGroups() {
    TcsViewQuery q;
    q.SetSQLConnection(&conn_);
    q.SetSQL("select id, UserName as Name from users where isGroup=1 order by UserName");
    const TSelectedRows rows = OpenRows(q);
    groups_.assign(1, {0, ""});
    std::vector<std::string> names{""};
    for (const auto& r : rows.Rows) {
        groups_.push_back({int(r[0].asInt64()), TrimRight(r[1].isNull() ? std::string() : r[1].asString())});
        names.push_back(groups_.back().second);
    }
    const int keep = csGroups1->itemIndex();
    csGroups1->setItems(names);
    csGroups1->setItemIndex(keep >= 0 && keep < int(names.size()) ? keep : 0);
}

void TfrmMakeUser::doShow() {
    cmbFilter->setItemIndex(0);
    // The type filter the user left the window with.
    const std::string stored = FormLayout1 ? FormLayout1->ReadControlValue("cmbFilter") : std::string();
    if (const int i = std::atoi(stored.c_str()); i > 0 && i < int(cmbFilter->items().size())) cmbFilter->setItemIndex(i);
    cmbFilter->OnChange = [this](Component*) { RebuildList(); };
    csGroups1->OnChange = [this](Component*) { RebuildList(); };
    loadGroups();
    grdUsers->LoadLayoutOfUser();
    RebuildList();
    csStatusBar1->ShowShortcuts();
    setActiveControl(grdUsers);
    TFormKart::doShow();
}

void TfrmMakeUser::doClose(CloseAction& action) {
    grdUsers->SaveLayoutOfUser();
    if (const int i = cmbFilter->itemIndex(); FormLayout1 && i >= 0 && i < int(cmbFilter->items().size()))
        FormLayout1->WriteControlValue("cmbFilter", std::to_string(i));
    TFormKart::doClose(action);
}

int TfrmMakeUser::CurrentId() const { return rowInt(const_cast<TcsViewQuery&>(qUsers), "ID"); }

void TfrmMakeUser::RebuildList() {
    TUsersListFilter f;
    f.TypeIndex = std::max(0, cmbFilter->itemIndex());
    const int g = csGroups1->itemIndex();
    f.GroupId = g > 0 && g < int(groups_.size()) ? groups_[g].first : 0;
    f.SearchText = edtIncrSearch->text();
    const TUsersListStatement s = UsersListStatement(conn_, f);
    std::string key = s.Text;
    for (const auto& [n, v] : s.Params) key += "\n" + n + "=" + v.asString();
    if (key == statement_ && qUsers.active()) return;
    statement_ = key;
    const int keep = CurrentId();
    qUsers.close();
    qUsers.SetSQL(s.Text);
    for (const auto& [n, v] : s.Params) qUsers.ParamByName(n) = v;
    qUsers.open();
    // "Тип": a group or a user, an empty value counting as a user.
    qUsers.fieldByName("ISGROUP").setOnGetText([](const qx::db::Field& f, bool) {
        return !f.value().isNull() && f.value().asInt64() == 1 ? std::string("Группа") : std::string("Пользователь");
    });
    if (keep <= 0 || !qUsers.locate("ID", qx::db::Value(keep))) qUsers.first();
    FollowRow();
}

void TfrmMakeUser::FollowRow() {
    const int group = rowInt(qUsers, "IDUSERGROUP");
    const bool own = CurrentId() > 0 && group <= 0;
    for (Button* b : {AUserRights, AUserReportsRights, AUserFieldsRights, AUserSheets, AUserConfig})
        b->setEnabled(own);
    ABurnSmartCard->setEnabled(CurrentId() > 0 && rowInt(qUsers, "ISGROUP") != 1);
    TAccountRow row;
    if (CurrentId() > 0 && ReadAccount(conn_, CurrentId(), row)) {
        grdSheets->SetListId(row.MenuSheets);
        grdConf->SetListId(row.Configurations);
    }
}

void TfrmMakeUser::StartContextSearch() {
    edtContextSearch->setText("");
    edtContextSearch->setVisible(true);
    setActiveControl(edtContextSearch);
}

void TfrmMakeUser::EndContextSearch() {
    const std::string text = Trim(edtContextSearch->text());
    edtContextSearch->setVisible(false);
    edtContextSearch->setText("");
    if (text.empty()) return;
    // The fragment becomes an incremental search that matches anywhere.
    edtIncrSearch->setText("*" + text);
    RebuildList();
}

void TfrmMakeUser::keyDown(KeyCode& key, ShiftState shift) {
    if (key == vk::Return && shift::keys(shift) == shift::Ctrl) {
        ToggleStatus();
        key = 0;
        return;
    }
    TFormKart::keyDown(key, shift);
}

namespace {

// The pickers of the card from an account's row.
void fillPickers(TfrmEditUser& card, const TAccountRow& row) {
    card.csPanelCode1->SetIdValue(row.IdUserGroup);
    card.pfcListIdFilial->SetIdList(row.ListIdFilial);
    card.pcfListIdGroup->SetIdList(row.ListIdUserGroup);
    card.pcProfile->SetIdValue(row.IdUserProfile);
}

TAccountCardValues cardValues(TfrmEditUser& card) {
    TAccountCardValues v;
    v.Name = Trim(card.edtName->text());
    v.IsGroup = card.chbIsGroup->checked();
    v.Closed = card.chbStatus->checked();
    v.Code = Trim(card.edtCode->text());
    v.PasswordConfirmed = card.Model.PasswordConfirmed;
    v.NewPassword = card.NewPassword();
    v.ListIdUserGroup = card.pcfListIdGroup->GetIdList();
    v.ListIdFilial = card.pfcListIdFilial->GetIdList();
    v.IdUserGroup = card.csPanelCode1->IdValue();
    v.IdUserProfile = card.pcProfile->IdValue();
    v.ProfileVisible = card.pcProfile->visible();
    v.ParamsChanged = card.Model.ParamsChanged;
    v.Params = card.Model.Params;
    return v;
}

} // namespace

void TfrmMakeUser::InsertAccount() {
    auto card = makeForm<TfrmEditUser>(nullptr, conn_.Name());
    card->setCaption("Добавление учетной записи");
    card->pnlBase->setVisible(false);
    card->Model.AccountId = 0;
    TAccountRow row;
    if (CurrentId() > 0) ReadAccount(conn_, CurrentId(), row);
    // A new account starts with the branches of the current one.
    card->pfcListIdFilial->SetIdList(row.ListIdFilial);
    if (card->showModal() != mr::Ok) return;
    int id = 0;
    try {
        id = WriteAccountCard(conn_, 0, cardValues(*card));
    } catch (const std::exception& e) {
        // Its code taken or being saved on another workstation meanwhile.
        ShowError(e.what());
        return;
    }
    statement_.clear();
    loadGroups();
    RebuildList();
    qUsers.locate("ID", qx::db::Value(id));
}

void TfrmMakeUser::EditAccount() {
    const int id = CurrentId();
    TAccountRow row;
    if (id <= 0 || !ReadAccount(conn_, id, row)) return;
    auto card = makeForm<TfrmEditUser>(nullptr, conn_.Name());
    card->setCaption("Редактирование учетной записи");
    card->edtName->setText(row.UserName);
    // On editing (not on insert) code and password are held to their columns' lengths.
    if (editor_.MaxCodeLength > 0) card->edtCode->setMaxLength(editor_.MaxCodeLength);
    if (editor_.MaxPasswLength > 0)
        for (Edit* e : {static_cast<Edit*>(card->edtPass1), static_cast<Edit*>(card->edtPass2)})
            e->setMaxLength(editor_.MaxPasswLength);
    card->edtCode->setText(row.UserCode);
    card->chbIsGroup->setChecked(row.IsGroup);
    card->chbStatus->setChecked(row.Status == -1);
    card->Model.AccountId = id;
    card->Model.Params = row.Params;
    fillPickers(*card, row);
    card->ApplyGroupRule();
    // After the group rule, which shows the panel for a user.
    card->pnlBase->setVisible(false);
    if (card->showModal() != mr::Ok) return;
    TAccountCardValues values = cardValues(*card);
    values.AsRead = row;
    try {
        WriteAccountCard(conn_, id, values);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    statement_.clear();
    loadGroups();
    RebuildList();
}

void TfrmMakeUser::DeleteCurrent() {
    const int id = CurrentId();
    if (id <= 0 || !AskQuestion(caption(), "Удалить сведения о пользователе ?")) return;
    DeleteAccount(conn_, id);
    statement_.clear();
    RebuildList();
}

void TfrmMakeUser::ToggleStatus() {
    if (!ToggleAccountStatus(conn_, CurrentId())) return;
    qUsers.refresh();
}

void TfrmMakeUser::EditRights(int Kind) {
    const int id = CurrentId();
    if (id <= 0 || rowInt(qUsers, "IDUSERGROUP") > 0) return;
    EditAccountRights(conn_, editor_, id, Kind);
}

void TfrmMakeUser::ChooseList(const std::string& Column) {
    const int id = CurrentId();
    TAccountRow row;
    if (id <= 0 || rowInt(qUsers, "IDUSERGROUP") > 0 || !ReadAccount(conn_, id, row)) return;
    const bool sheets = Column == "MenuSheets";
    std::string list = sheets ? row.MenuSheets : row.Configurations;
    if (!ChooseIds || !ChooseIds(sheets ? "userssheetsetting" : "usersconfigurations", list)) return;
    std::vector<int> marked;
    for (const std::string& m : csInsertRecord1->Marks()) marked.push_back(std::atoi(m.c_str()));
    {
        // Copying to many marked accounts takes a while; the window goes when the copy is done.
        const std::unique_ptr<TWaitMessage> wait =
            app().mode() == InteractionMode::Unattended ? nullptr : ShowWaitMessage("Копирование настроек");
        CopyAccountList(conn_, Column, list, id, marked);
    }
    for (int m : marked) csInsertRecord1->UnmarkRecord(m);
    FollowRow();
}

void TfrmMakeUser::BurnSmartCard() {
    const int id = CurrentId();
    TAccountRow row;
    if (id <= 0 || !ReadAccount(conn_, id, row) || row.IsGroup || !gBurnWindow) return;
    const std::string offered = row.UserGUID.empty() ? NewAccountGuid() : row.UserGUID;
    std::string guid;
    if (!gBurnWindow(offered, row.UserName, guid) || guid.empty()) return;
    CommonQuery(conn_.Name(), "update Users set UserGUID = :G where Id = :Id",
                {{"G", qx::db::Value(guid)}, {"Id", qx::db::Value(id)}});
}

void TfrmMakeUser::ReTreeTasks() {
    auto nodes = [this] { return SelectOneValue(conn_.Name(), "SELECT COUNT(*) FROM TreeTask").asInt64(); };
    const int64_t before = nodes();
    if (!RebuildRightsTree()) return;
    const int64_t after = nodes();
    // What the rebuild did, so that the administrator knows it ran.
    std::string text = "Дерево прав восстановлено: строк в дереве " + std::to_string(after);
    if (after != before) text += " (было " + std::to_string(before) + ")";
    if (after > before) text += ".\rУчетной записи администратора даны права на новые разделы";
    ShowInfo(text + ".");
}

// The list prints through its report, as every grid of the program does.
void TfrmMakeUser::PrintList() { qx::report::PrintGrid(*grdUsers, caption()); }

// The list's report in the preview window, from which it may be printed.
void TfrmMakeUser::PreviewList() { qx::report::PreviewGrid(*grdUsers, caption()); }

void ShowMakeUser(TUser& User) {
    if (!User.HasRight(3, 379)) {
        ShowWarning("Уточните свои права у администратора");
        return;
    }
    for (Form* f : app().openForms())
        if (f->name() == "frmMakeUser") {
            f->show();
            return;
        }
    TfrmMakeUser* f = makeForm<TfrmMakeUser>(nullptr, User).release();
    f->OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
    f->show();
}

void TfrmMakeUser::CopyRights() {
    auto dlg = makeForm<Form>(this);
    dlg->setName("frmCopyRights");
    dlg->setCaption("Копировать права для отмеченных записей");
    dlg->setPosition(FormPosition::ScreenCenter);
    dlg->setBounds(0, 0, 300, 350);
    auto* label = dlg->add<Label>("Label1");
    label->setCaption("Копировать права из учетной записи:");
    label->setBounds(8, 8, 280, 20);
    auto* from = dlg->add<TcsPanelCode>("csPanelCode1");
    from->DatabaseName = conn_.Name();
    from->TableName = "Users";
    from->SetFieldCode("UserName");
    from->SetFieldName("UserName");
    from->SetFieldId("Id");
    from->SetCodeLength(0);
    from->SetFilterText("((idUserGroup = 0) or (idUserGroup is null))");
    from->setBounds(8, 30, 280, 24);
    int y = 64;
    for (const char* kind : {"Права на документы", "Права на отчеты", "Права на поля диалоговых форм",
                             "Доступные конфигурации", "Доступные страницы меню"}) {
        auto* box = dlg->add<CheckBox>();
        box->setCaption(kind);
        box->setBounds(8, y, 280, 22);
        y += 26;
    }
    auto* ok = dlg->add<Button>("btnOk");
    ok->setCaption("OK");
    ok->setModalResult(mr::Ok);
    ok->setBounds(120, 280, 80, 26);
    auto* cancel = dlg->add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setModalResult(mr::Cancel);
    cancel->setBounds(206, 280, 80, 26);
    if (dlg->showModal() == mr::Ok) ShowInfo("Режим копирования ещё не реализован");
}

void TfrmMakeUser::ShowSprConfig() {
    if (!editor_.HasRight(3, 36513)) return;
    TSectionRequest r;
    r.Code = 36513;
    r.Caption = "Справочник конфигураций";
    r.Name = "ASprConfig";
    r.Opener = "ShowAnyTableSprList";
    r.TableName = "USERSCONFIGURATIONS";
    if (!RunSectionOpener(r)) ShowInfo("Раздел <" + r.Caption + "> в этой версии программы не подключен");
}
