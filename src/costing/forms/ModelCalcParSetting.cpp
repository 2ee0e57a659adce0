#include "costing/forms/ModelCalcParSetting.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "costing/ModelCalcSetting.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "reports/objects/frQueryBuilder.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/MsgEditFormula.h"
#include "platform/ui/Menus.h"
#include "core/report/PreviewGrid.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/grids/csDbNavigator.h"

using namespace qx::ui;

TfrmMCPSeting::TfrmMCPSeting(Component* owner) : TFormKart(owner) {
    setClientSize(760, 560);
    qMCParam.SetSQLConnection(&ConnectionByName(MainConnectionName));
    qMCParam.SetSQL("select * from modelcalcparam where idmodelcalc=:idModel order by Nposition, Id");
    dsMCParam.setDataSet(&qMCParam);

    DBNavigator = add<TcsDbNavigator>("DBNavigator");
    DBNavigator->setBounds(0, 0, 430, 28);
    DBNavigator->DontLookCanModify = true;
    DBNavigator->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnInsert, dbnCopy, dbnDelete, dbnEdit,
                                    dbnRefresh, dbnPrint});
    DBNavigator->SetDataSource(&dsMCParam);
    DBNavigator->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, caption()); };
    DBNavigator->OnBtnInsert = [this](Component*) { InsertParam(); };
    DBNavigator->OnBtnEdit = [this](Component*) { EditParam(); };
    DBNavigator->OnBtnDelete = [this](Component*) { DeleteParam(); };
    DBNavigator->OnBtnCopy = [this](Component*) { CopyParam(); };
    DBNavigator->OnBtnRefresh = [this](Component*) { reopen(CurrentId()); };
    btnSQL = add<Button>("btnSQL");
    btnSQL->setCaption("SQL");
    btnSQL->setHint("Построитель SQL выражений");
    btnSQL->setBounds(434, 2, 56, 24);
    btnSQL->OnClick = [this](Component*) { BuildSQL(); };
    btnUp = add<Button>("btnUp");
    btnUp->setCaption("Переместить вверх");
    btnUp->setBounds(494, 2, 130, 24);
    btnUp->OnClick = [this](Component*) { MoveParam(true); };
    btnDown = add<Button>("btnDown");
    btnDown->setCaption("Переместить вниз");
    btnDown->setBounds(628, 2, 130, 24);
    btnDown->OnClick = [this](Component*) { MoveParam(false); };

    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setBounds(0, 30, 760, 220);
    grd->setDataSource(&dsMCParam);
    SprPopup1 = make<PopupMenu>("SprPopup1");
    SprPopup1->add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { grd->ShowSortMenu(); })
        ->setName("itemSort");
    SprPopup1->add("Уменьшить порядковый номер", 0, [this](Component*) { MoveParam(true); })->setName("itemUp");
    SprPopup1->add("Увеличить порядковый номер", 0, [this](Component*) { MoveParam(false); })->setName("itemDown");
    grd->setPopupMenu(SprPopup1);
    grd->addColumn("ID", "Код", 60);
    grd->addColumn("NPOSITION", "Поз.", 50);
    grd->addColumn("NAME", "Наименование", 200);
    grd->addColumn("DESCRIPTION", "Описание", 400);

    pgMain = add<PageControl>("pgMain");
    pgMain->setBounds(0, 254, 760, 260);
    tsCommon = pgMain->addPage("tsCommon", "Общие");
    pnlCommon = tsCommon->add<Panel>("pnlCommon");
    pnlCommon->setBounds(0, 0, 750, 230);
    DBEdit5 = pnlCommon->add<Edit>("DBEdit5");
    DBEdit5->setBounds(8, 8, 60, 24);
    DBEdit5->setHint("Номер по порядку");
    DBEdit1 = pnlCommon->add<Edit>("DBEdit1");
    DBEdit1->setBounds(8, 40, 300, 24);
    DBEdit1->setHint("Название переменной (на английском языке)");
    DBEdit2 = pnlCommon->add<Edit>("DBEdit2");
    DBEdit2->setBounds(8, 72, 600, 24);
    DBEdit2->setHint("Подпись к переменной в диалоге ввода параметров");

    tsInterface = pgMain->addPage("tsInterface", "Интерфейс");
    pnlInterface = tsInterface->add<Panel>("pnlInterface");
    pnlInterface->setBounds(0, 0, 750, 230);
    cmbKindParam = pnlInterface->add<ComboBox>("cmbKindParam");
    cmbKindParam->setStyle(ComboBox::Style::DropDownList);
    cmbKindParam->setItems({"Число", "Дата"});
    cmbKindParam->setBounds(8, 8, 150, 24);
    cmbKindParam->OnChange = [this](Component*) { kindChanged(); };
    DBEdit3 = pnlInterface->add<Edit>("DBEdit3");
    DBEdit3->setBounds(8, 40, 60, 24);
    DBEdit3->setHint("Длина переменной (включая дробное количество знаков). Длина целой части не больше 10");
    DBEdit3->OnExit = [this](Component*) { CorrectLength(); };
    DBEdit4 = pnlInterface->add<Edit>("DBEdit4");
    DBEdit4->setBounds(80, 40, 60, 24);
    DBEdit4->setHint("Количество знаков после десятичной точки");
    DBEdit4->OnExit = [this](Component*) { CorrectLength(); };
    chkEnabled = pnlInterface->add<CheckBox>("chkEnabled");
    chkEnabled->setCaption("Разрешено изменение");
    chkEnabled->setBounds(8, 72, 250, 20);
    chkVisible = pnlInterface->add<CheckBox>("chkVisible");
    chkVisible->setCaption("Видимый");
    chkVisible->setBounds(8, 96, 250, 20);
    chkDoStore = pnlInterface->add<CheckBox>("chkDoStore");
    chkDoStore->setCaption("Сохранять значение в базе");
    chkDoStore->setBounds(8, 120, 250, 20);

    tsFormula = pgMain->addPage("tsFormula", "Формула");
    memoFormula = tsFormula->add<TcsPanelMemoFormula>("memoFormula");
    memoFormula->setBounds(0, 0, 750, 230);
    tsValid = pgMain->addPage("tsValid", "Условие расчета");
    memoValid = tsValid->add<TcsPanelMemoFormula>("memoValid");
    memoValid->setBounds(0, 0, 750, 230);
    tsUpdateSQL = pgMain->addPage("tsUpdateSQL", "Update SQL текст");
    // The update statement is edited in the code memo, in SQL colours.
    memoSQL = MakeCodeMemo(*tsUpdateSQL, stSQL);
    memoSQL->setName("memoSQL");

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(560, 524, 90, 26);
    BtnOk1->OnClick = [this](Component*) { SaveParam(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(660, 524, 90, 26);
    BtnCancel1->OnClick = [this](Component*) { CancelEdit(); };
    OkButton = BtnOk1;

    dsMCParam.onDataChange = [this](qx::db::DataSource&, qx::db::Field*) {
        if (!editing_) showCurrent();
    };
    OnCloseQuery = [this](Component*, bool& CanClose) {
        if (!editing_) return;
        ShowWarning("Сохраните или отмените изменения перед тем как выйти из формы!");
        CanClose = false;
    };
    OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Free; };
    SetEditMode(false);
}

TfrmMCPSeting::~TfrmMCPSeting() {
    if (grd) grd->setDataSource(nullptr);
    if (DBNavigator) DBNavigator->SetDataSource(nullptr);
    dsMCParam.setDataSet(nullptr);
}

void TfrmMCPSeting::OpenParams(int Model, const std::string& ModelName) {
    IdModel = Model;
    setCaption("Параметры модели калькуляции <" + ModelName + ">");
    reopen(0);
}

int TfrmMCPSeting::CurrentId() const {
    if (!qMCParam.active() || qMCParam.isEmpty()) return 0;
    return qMCParam.fieldByName("ID").asInteger();
}

void TfrmMCPSeting::reopen(int Id) {
    if (qMCParam.active()) qMCParam.close();
    qMCParam.ParamByName("idModel") = qx::db::Value(IdModel);
    qMCParam.open();
    if (Id > 0) qMCParam.locate("ID", qx::db::Value(Id));
    showCurrent();
}

void TfrmMCPSeting::showCurrent() {
    const bool any = qMCParam.active() && !qMCParam.isEmpty();
    auto txt = [&](const char* F) { return any ? qMCParam.fieldByName(F).asString() : std::string(); };
    DBEdit1->setText(txt("NAME"));
    DBEdit2->setText(txt("DESCRIPTION"));
    DBEdit5->setText(txt("NPOSITION"));
    DBEdit3->setText(txt("NDIGIT"));
    DBEdit4->setText(txt("NDECIMAL"));
    cmbKindParam->setItemIndex(any ? qMCParam.fieldByName("KINDPARAM").asInteger() : 0);
    chkEnabled->setChecked(any && qMCParam.fieldByName("ENABLED").asInteger() != 0);
    chkVisible->setChecked(any && qMCParam.fieldByName("VISIBLE").asInteger() != 0);
    chkDoStore->setChecked(any && qMCParam.fieldByName("DOSTORE").asInteger() != 0);
    memoFormula->Memo->setText(txt("FORMULA"));
    memoValid->Memo->setText(txt("VALIDVALUE"));
    memoSQL->setText(txt("UPDATESQLTEXT"));
    kindChanged();
}

void TfrmMCPSeting::kindChanged() {
    // Length and decimals mean something only for numbers.
    const bool number = cmbKindParam->itemIndex() == 0;
    DBEdit3->setVisible(number);
    DBEdit4->setVisible(number);
}

void TfrmMCPSeting::SetEditMode(bool On) {
    editing_ = On;
    memoFormula->SetReadOnly(!On);
    memoValid->SetReadOnly(!On);
    memoSQL->setReadOnly(!On);
    pnlCommon->setEnabled(On);
    pnlInterface->setEnabled(On);
    BtnOk1->setVisible(On);
    BtnCancel1->setVisible(On);
    grd->setEnabled(!On);
    grd->setPopupMenu(On ? nullptr : SprPopup1);
    DBNavigator->SetEnabled(!On);
    btnUp->setEnabled(!On);
    btnDown->setEnabled(!On);
    // The builder fills a text being edited.
    btnSQL->setEnabled(On);
}

void TfrmMCPSeting::ReNomer() {
    std::string error;
    // A failed renumbering leaves the positions as they were.
    RenumberModelParams(IdModel, error);
    reopen(CurrentId());
}

void TfrmMCPSeting::InsertParam() {
    editId_ = 0;
    for (Edit* e : {DBEdit1, DBEdit2, DBEdit5, DBEdit3, DBEdit4}) e->setText("");
    cmbKindParam->setItemIndex(0);
    for (CheckBox* c : {chkEnabled, chkVisible, chkDoStore}) c->setChecked(true);
    memoFormula->Memo->setText("");
    memoValid->Memo->setText("");
    memoSQL->setText("");
    kindChanged();
    SetEditMode(true);
    pgMain->setActivePage(tsCommon);
    setActiveControl(DBEdit5);
}

void TfrmMCPSeting::EditParam() {
    const int id = CurrentId();
    if (id < 1) return;
    editId_ = id;
    showCurrent();
    if (Trim(DBEdit2->text()).empty()) DBEdit2->setText(DBEdit1->text());
    SetEditMode(true);
    pgMain->setActivePage(tsCommon);
    setActiveControl(DBEdit5);
}

void TfrmMCPSeting::BuildSQL() {
    TabSheet* page = pgMain->activePage();
    const auto memoOf = [&]() -> Memo* {
        if (page == tsFormula) return memoFormula->Memo;
        if (page == tsValid) return memoValid->Memo;
        if (page == tsUpdateSQL) return memoSQL;
        return nullptr;
    };
    if (!memoOf()) return;
    std::string sql = memoOf()->text();
    if (!RunQueryBuilder(sql)) return;
    // The built text is kept only by saving the parameter: it goes in as an edit.
    if (!editing_) EditParam();
    if (!editing_) return;
    pgMain->setActivePage(page);
    memoOf()->setText(sql);
}

void TfrmMCPSeting::CopyParam() {
    if (CurrentId() < 1) return;
    // The copy keeps every value, the source's name too, until the user
    // changes it; it gets its own id when it is stored.
    showCurrent();
    editId_ = 0;
    SetEditMode(true);
    pgMain->setActivePage(tsCommon);
    setActiveControl(DBEdit5);
}

void TfrmMCPSeting::CorrectLength() {
    if (!editing_) return;
    const int digits = StrToIntSafe(Trim(DBEdit3->text()));
    const int decimals = StrToIntSafe(Trim(DBEdit4->text()));
    const int corrected = CorrectParamNDigit(digits, decimals);
    if (corrected != digits) DBEdit3->setText(std::to_string(corrected));
}

bool TfrmMCPSeting::SaveParam() {
    if (!editing_) return false;
    CorrectLength();
    TModelParamRecord p;
    p.Id = editId_;
    p.IdModelCalc = IdModel;
    p.NPosition = StrToIntSafe(Trim(DBEdit5->text()));
    p.Name = Trim(DBEdit1->text());
    p.Description = Trim(DBEdit2->text());
    p.KindParam = cmbKindParam->itemIndex() < 0 ? 0 : cmbKindParam->itemIndex();
    p.NDigit = StrToIntSafe(Trim(DBEdit3->text()));
    p.NDecimal = StrToIntSafe(Trim(DBEdit4->text()));
    p.Enabled = chkEnabled->checked();
    p.Visible = chkVisible->checked();
    p.DoStore = chkDoStore->checked();
    p.Formula = Trim(memoFormula->Memo->text());
    p.ValidValue = Trim(memoValid->Memo->text());
    p.UpdateSQLText = Trim(memoSQL->text());
    std::string error;
    const int id = SaveModelParam(p, error);
    if (id == 0) {
        ShowWarning(error);
        pgMain->setActivePage(tsCommon);
        setActiveControl(DBEdit1);
        return false;
    }
    SetEditMode(false);
    reopen(id);
    setActiveControl(grd);
    return true;
}

void TfrmMCPSeting::CancelEdit() {
    if (!editing_) return;
    SetEditMode(false);
    showCurrent();
    setActiveControl(grd);
}

void TfrmMCPSeting::DeleteParam() {
    const int id = CurrentId();
    if (id < 1) return;
    const std::string name = qMCParam.fieldByName("NAME").asString();
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Поиск параметра в документах");
    const TModelParamUsage usage = ModelParamUsage(IdModel, name);
    wait.reset();
    std::string text;
    if (usage.Total > 0) {
        text = "Внимание!!! Найдено " + std::to_string(usage.Total) + " записей с использванием параметра <" + name + ">";
        if (usage.Manual > 0)
            text += " (в т.ч. с признаком ручной корректировки: " + std::to_string(usage.Manual) + ")";
        text += ". Удаление параметра возможно приведет к дальнейшей неправильной обработке документов. ";
    }
    if (!AskQuestion("Удаление параметра", text + "Удалить параметр <" + name + "> ?")) return;
    std::string error;
    if (!DeleteModelParam(id, error)) {
        ShowInfo(error);
        return;
    }
    reopen(0);
}

void TfrmMCPSeting::MoveParam(bool Up) {
    const int id = CurrentId();
    if (id < 1) return;
    std::string error;
    if (!MoveModelParam(IdModel, id, Up, error)) ShowInfo(error);
    reopen(id);
}

TfrmMCPSeting* ShowModelParamSettings(int Model) {
    std::string name;
    {
        TcsViewQuery q;
        q.SetSQLConnection(&ConnectionByName(MainConnectionName));
        q.SetSQL("SELECT Name FROM ModelCalc WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(Model);
        q.open();
        if (!q.isEmpty()) name = q.fieldByName("NAME").asString();
    }
    static int opened = 0;
    ++opened;
    auto* w = app().createForm<TfrmMCPSeting>(opened == 1 ? "frmMCPSeting" : "frmMCPSeting_" + std::to_string(opened));
    w->OpenParams(Model, name);
    w->show();
    return w;
}
