#include "costing/forms/MCalcSetting.h"


#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "costing/ModelCalc.h"
#include "costing/ModelCalcSetting.h"
#include "platform/db/Field.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "reports/csInterpretator.h"
#include "reports/objects/frQueryBuilder.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/MsgEditFormula.h"
#include "core/report/PreviewGrid.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/base/csCalcFormula.h"
#include "ui/grids/csDbNavigator.h"

using namespace qx::ui;

TfrmMCSetting::TfrmMCSetting(Component* owner) : TFormKart(owner) {
    setCaption("Настройка моделей калькуляции");
    setClientSize(760, 520);
    qModelCalc.SetSQLConnection(&ConnectionByName(MainConnectionName));
    qModelCalc.SetSQL("select * from modelcalc order by id");
    dsModelCalc.setDataSet(&qModelCalc);

    DBNavigator = add<TcsDbNavigator>("DBNavigator");
    DBNavigator->setBounds(0, 0, 560, 28);
    DBNavigator->DontLookCanModify = true;
    DBNavigator->SetVisibleButtons({dbnFirst, dbnPrior, dbnNext, dbnLast, dbnInsert, dbnCopy, dbnDelete, dbnEdit,
                                    dbnRefresh, dbnPrint});
    DBNavigator->SetDataSource(&dsModelCalc);
    DBNavigator->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, caption()); };
    DBNavigator->OnBtnInsert = [this](Component*) { InsertModel(); };
    DBNavigator->OnBtnEdit = [this](Component*) { EditModel(); };
    DBNavigator->OnBtnDelete = [this](Component*) { DeleteModel(); };
    DBNavigator->OnBtnCopy = [this](Component*) { CopyModel(); };
    DBNavigator->OnBtnRefresh = [this](Component*) { reopen(CurrentId()); };

    btnSQL = add<Button>("btnSQL");
    btnSQL->setCaption("SQL");
    btnSQL->setHint("Построитель SQL выражений");
    btnSQL->setBounds(564, 2, 56, 24);
    btnSQL->OnClick = [this](Component*) { BuildSQL(); };
    btnEditSQL = add<Button>("btnEditSQL");
    btnEditSQL->setCaption("Изменить текст SQL");
    btnEditSQL->setBounds(624, 2, 132, 24);
    btnEditSQL->OnClick = [this](Component*) { EditSQLText(); };

    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setBounds(0, 30, 760, 230);
    grd->setDataSource(&dsModelCalc);
    grd->addColumn("ID", "Код", 60);
    grd->addColumn("NAME", "Наименование", 250);
    grd->addColumn("DESCRIPTION", "Описание", 400);

    pgMain = add<PageControl>("pgMain");
    pgMain->setBounds(0, 264, 760, 220);
    pgCommon = pgMain->addPage("pgCommon", "Общие");
    DBEdit1 = pgCommon->add<Edit>("DBEdit1");
    DBEdit1->setBounds(8, 8, 400, 24);
    DBEdit1->setHint("Наименование модели калькуляции");
    DBEdit2 = pgCommon->add<Edit>("DBEdit2");
    DBEdit2->setBounds(8, 40, 700, 24);
    DBEdit2->setHint("Описание модели калькуляции");
    tsUpdateSQL = pgMain->addPage("tsUpdateSQL", "Update SQL текст");
    // The update statement is edited in the code memo, in SQL colours.
    memoSQL = MakeCodeMemo(*tsUpdateSQL, stSQL);
    memoSQL->setName("memoSQL");
    tsAutoCalc = pgMain->addPage("tsAutoCalc", "Скрипт для авто вычисляемых полей");
    memoScript = tsAutoCalc->add<TcsPanelMemoFormula>("memoScript");
    memoScript->setBounds(0, 0, 750, 190);

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(560, 490, 90, 26);
    BtnOk1->OnClick = [this](Component*) { SaveModel(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(660, 490, 90, 26);
    BtnCancel1->OnClick = [this](Component*) { CancelEdit(); };
    OkButton = BtnOk1;

    dsModelCalc.onDataChange = [this](qx::db::DataSource&, qx::db::Field*) {
        if (!editing_) showCurrent();
    };
    grd->OnDblClick = [this](Component*) { OpenParams(CurrentId()); };
    SprPopup1 = make<PopupMenu>("SprPopup1");
    SprPopup1->add("Параметры", 0, [this](Component*) { OpenParams(CurrentId()); })->setName("itemParams");
    SprPopup1->add("Изменить текст SQL", 0, [this](Component*) { EditSQLText(); })->setName("itemEditSQL");
    SprPopup1->add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { grd->ShowSortMenu(); })
        ->setName("itemSort");
    grd->setPopupMenu(SprPopup1);
    OnCloseQuery = [this](Component*, bool& CanClose) {
        if (!editing_) return;
        ShowWarning("Сохраните или отмените изменения перед тем как выйти из формы!");
        CanClose = false;
    };
    OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Free; };
    setEditing(false);
}

TfrmMCSetting::~TfrmMCSetting() {
    if (grd) grd->setDataSource(nullptr);
    if (DBNavigator) DBNavigator->SetDataSource(nullptr);
    dsModelCalc.setDataSet(nullptr);
}

void TfrmMCSetting::OpenModels() { reopen(0); }

int TfrmMCSetting::CurrentId() const {
    if (!qModelCalc.active() || qModelCalc.isEmpty()) return 0;
    const qx::db::Field& f = qModelCalc.fieldByName("ID");
    return f.isNull() ? 0 : f.asInteger();
}

void TfrmMCSetting::reopen(int Id) {
    if (qModelCalc.active()) qModelCalc.close();
    qModelCalc.open();
    if (Id > 0) qModelCalc.locate("ID", qx::db::Value(Id));
    showCurrent();
}

void TfrmMCSetting::showCurrent() {
    const bool any = qModelCalc.active() && !qModelCalc.isEmpty();
    DBEdit1->setText(any ? qModelCalc.fieldByName("NAME").asString() : std::string());
    DBEdit2->setText(any ? qModelCalc.fieldByName("DESCRIPTION").asString() : std::string());
    memoSQL->setText(any ? qModelCalc.fieldByName("UPDATESQLTEXT").asString() : std::string());
    memoScript->Memo->setText(any ? qModelCalc.fieldByName("AUTOCALCSCRIPT").asString() : std::string());
}

void TfrmMCSetting::setEditing(bool On) {
    editing_ = On;
    DBEdit1->setEnabled(On);
    DBEdit2->setEnabled(On);
    memoSQL->setReadOnly(!On);
    memoScript->SetReadOnly(!On);
    BtnOk1->setVisible(On);
    BtnCancel1->setVisible(On);
    grd->setEnabled(!On);
    grd->setPopupMenu(On ? nullptr : SprPopup1);
    DBNavigator->SetEnabled(!On);
    // The builder fills the statement being edited; the bar's edit of the
    // statement starts an edit.
    btnSQL->setEnabled(On);
    btnEditSQL->setEnabled(!On);
}

void TfrmMCSetting::FillVariableList(int IdModel) {
    if (IdModel == LastModelId) return;
    LastModelId = IdModel;
    std::vector<std::string>& shared = FormulaVariablesList();
    shared.clear();
    VariableList.clear();
    if (ReportVariableLines.empty() && MainShop) MainShop->FillReportVariableList(ReportVariableLines);
    VariableList = ReportVariableLines;
    struct Param {
        std::string Name, Caption;
    };
    std::vector<Param> params;
    TcsViewQuery q;
    q.SetSQLConnection(&ConnectionByName(MainConnectionName));
    q.SetSQL("SELECT Name, Description, FieldName FROM ModelCalcParam WHERE IdModelCalc = :Id ORDER BY NPosition");
    q.ParamByName("Id") = qx::db::Value(IdModel);
    q.open();
    for (; !q.eof(); q.next()) {
        std::string caption = q.fieldByName("DESCRIPTION").asString();
        if (caption.empty()) caption = q.fieldByName("FIELDNAME").asString();
        params.push_back({q.fieldByName("NAME").asString(), caption});
    }
    for (const Param& p : params)
        VariableList.push_back(p.Name + ";Параметры модели калькуляции;Параметр <" + p.Caption + ">");
    for (const Param& p : params)
        VariableList.push_back("SUM." + p.Name + ";Параметры модели калькуляции;Сумма параметра <" + p.Caption + ">");
    VariableList.push_back("IDMAIN;Системные переменные;ID документа");
    VariableList.push_back("IDDOC;Системные переменные;ID строки документа");
    if (MainShop) {
        for (const auto& [kind, group] : {std::pair{"MAIN", ";Заголовок документа;"}, std::pair{"DOC", ";Строка документа;"}}) {
            std::vector<std::string> fields;
            MainShop->FillFormulaVariables(fields, kind);
            for (const std::string& l : fields) {
                const size_t eq = l.find('=');
                if (eq != std::string::npos) VariableList.push_back(l.substr(0, eq) + group + l.substr(eq + 1));
            }
        }
    }
    shared = VariableList;
}

void TfrmMCSetting::OpenParams(int IdModel) {
    if (editing_ || IdModel < 1) return;
    FillVariableList(IdModel);
    TModelCalc().ShowParamSettings(IdModel);
}

void TfrmMCSetting::InsertModel() {
    editId_ = 0;
    FillVariableList(0);
    DBEdit1->setText("");
    DBEdit2->setText("");
    memoSQL->setText("");
    memoScript->Memo->setText("");
    setEditing(true);
    pgMain->setActivePage(pgCommon);
    setActiveControl(DBEdit1);
}

void TfrmMCSetting::EditModel() {
    const int id = CurrentId();
    if (id < 1) return;
    FillVariableList(id);
    editId_ = id;
    showCurrent();
    if (Trim(DBEdit2->text()).empty()) DBEdit2->setText(DBEdit1->text());
    setEditing(true);
    pgMain->setActivePage(pgCommon);
    setActiveControl(DBEdit1);
}

void TfrmMCSetting::EditSQLText() {
    EditModel();
    if (!editing_) return;
    pgMain->setActivePage(tsUpdateSQL);
    setActiveControl(memoSQL);
}

void TfrmMCSetting::BuildSQL() {
    std::string sql = memoSQL->text();
    if (!RunQueryBuilder(sql)) return;
    // The built statement is kept only by saving the model: it goes in as an edit.
    if (!editing_) EditSQLText();
    if (!editing_) return;
    pgMain->setActivePage(tsUpdateSQL);
    memoSQL->setText(sql);
}

bool TfrmMCSetting::SaveModel() {
    if (!editing_) return false;
    const std::optional<std::string> script = ModelScriptToStore(memoScript->Memo->text());
    if (script) {
        std::string error;
        int line = 0, column = 0;
        const std::vector<std::string> lines = qx::os::splitLines(*script);
        if (!CheckScriptSyntax(lines, VariableList, error, line, column)) {
            memoScript->Memo->setText(*script);
            pgMain->setActivePage(tsAutoCalc);
            setActiveControl(memoScript->Memo);
            MarkCodeMemoError(*memoScript->Memo, line, column, error);
            ShowWarning(error);
            return false;
        }
    }
    std::string error;
    const int id = SaveModelCalc(editId_, Trim(DBEdit1->text()), Trim(DBEdit2->text()), Trim(memoSQL->text()),
                                 script, error);
    if (id == 0) {
        ShowWarning(error);
        return false;
    }
    setEditing(false);
    reopen(id);
    setActiveControl(grd);
    return true;
}

void TfrmMCSetting::CancelEdit() {
    if (!editing_) return;
    setEditing(false);
    showCurrent();
    setActiveControl(grd);
}

void TfrmMCSetting::DeleteModel() {
    const int id = CurrentId();
    if (id < 1) return;
    const std::string name = qModelCalc.fieldByName("NAME").asString();
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Поиск параметра в документах");
    const int used = ModelCalcDocumentCount(id);
    wait.reset();
    // Documents keep the model's id and their values; a model they still use
    // is not taken away from under them.
    if (used > 0) {
        ShowWarning("Внимание!!! Найдено " + std::to_string(used) +
                    " документов с использванием модели калькуляции <" + name +
                    ">. Удаление модели калькуляции невозможно.");
        return;
    }
    if (!AskQuestion("Удаление", "Удалить модель калькуляции <" + name + "> ?")) return;
    std::string error;
    if (!DeleteModelCalc(id, error)) {
        ShowInfo(error);
        return;
    }
    reopen(0);
}

void TfrmMCSetting::CopyModel() {
    const int id = CurrentId();
    if (id < 1) return;
    std::string error;
    const int copy = CopyModelCalc(id, error);
    if (copy == 0) {
        ShowInfo("При копировании модели калькуляции произошла ошибка. Текст сообщения: \r\n" + error);
        return;
    }
    reopen(copy);
}

TfrmMCSetting* ShowModelCalcSettings() {
    // Each command opens a window of its own.
    static int opened = 0;
    ++opened;
    auto* w = app().createForm<TfrmMCSetting>(opened == 1 ? "frmMCSetting" : "frmMCSetting_" + std::to_string(opened));
    w->OpenModels();
    w->show();
    return w;
}
