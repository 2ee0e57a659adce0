#include "reports/SelReport.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/PreparedReport.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "reports/PreviewListReport.h"
#include "reports/ReportUserFunctions.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csInsertRecord.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {

// The statement of a section's rows; the rights and visibility are checked
// again by the filter, since an owner's query may list any rows.
const char* const kBranchSql =
    "select ListReports.id as Ins, ListReports.* from ListReports where\n"
    "(Parent = :IdReport)\n"
    " and Status >=0\n"
    " and (ISNOTVISIBLE = 0 or ISNOTVISIBLE is null)\n"
    " order by Name";

std::string textField(const qx::db::DataSet& ds, const char* name) {
    const qx::db::Field* f = ds.findField(name);
    return f && !f->isNull() ? f->asString() : std::string();
}

// The support address of the settings; empty when none is set.
std::string supportMailSetting() {
    if (!MainShop || !MainShop->csCommonSetting) return {};
    std::string address;
    MainShop->csCommonSetting->ReadString("ОТЧЕТЫ", "SupportMail", address, "",
                                          "Адрес для отправки форм отчетов");
    return Trim(address);
}

// A template goes by mail as SENDFILE sends a file: the message (address,
// subject and text from MAIL_SUBJECT and MAIL_TEXT) is shown first.
bool mailTemplateDialog(const std::string& To, const std::string&, const std::string&, const std::string& File) {
    return qx::report::SendFileByMail(To, File, "SHOWDIALOG");
}

} // namespace

TfrmSelReport::TfrmSelReport(Component* owner, bool DesignRight) : Form(owner), designRight_(DesignRight) {
    setCaption("Список отчетов");
    setClientSize(540, 400);
    qReport.SetDatabaseName(MainConnectionName);
    qReport.SetSqlText(kBranchSql);
    OnMailTemplate = mailTemplateDialog;

    auto* bottom = add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(36);
    bottom->setCaption("");
    btnDes = bottom->add<Button>("btnDes");
    btnDes->setCaption("Дизайнер");
    btnDes->setBounds(8, 6, 90, 25);
    btnDes->setVisible(false);
    btnDes->OnClick = [this](Component*) { btnDesClick(); };
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(300, 6, 80, 25);
    BtnOk1->OnClick = [this](Component*) { Choose(); };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(390, 6, 80, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);

    stbHints = add<StatusBar>("stbHints");
    stbHints->setAlign(Align::Bottom);
    // Each hint as wide as its text, so that the mail hint is not cut; the
    // window holds them all side by side.
    for (auto [hint, width] : {std::pair{"Enter: Выбор", 90}, std::pair{"Space: Отметить", 100},
                               std::pair{"F4: Дизайнер", 95}, std::pair{"Ctrl+E: отправить по E-mail", 150},
                               std::pair{"Esc: Выход", 80}})
        stbHints->addPanel(hint, width);

    grdReports = add<TBDBGrid>("grdReports");
    grdReports->setAlign(Align::Client);
    grdReports->setReadOnly(true);
    grdReports->setRowSelect(true);
    {
        Font font = grdReports->font();
        font.size = 10;  // 13 pixels
        grdReports->setFont(font);
    }
    grdReports->setDataSource(&dsReport);
    grdReports->addColumn("Id", "Код", 30);
    grdReports->addColumn("Name", "Наименование", 352);
    grdReports->addColumn("HotKey", "Клавиши", 64);
    grdReports->OnDblClick = [this](Component*) { Choose(); };
    grdReports->OnGetIconIndex = [this](Component*, GridColumn& Column, int& Index) {
        if (&Column != grdReports->column(0) || !rows_) return;
        Index = RowIconIndex(currentType(), currentFile(), csInsertRecord->IsMarked(currentId()));
    };
    grdReports->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            Choose();
            Key = 0;
            return;
        }
        // Marks make sense only where a combined preview can follow.
        const int type = currentType();
        if (type == 0 || type == 10) csInsertRecord->GridKeyDown(Key, Shift);
    };

    csInsertRecord = make<TcsInsertRecord>("csInsertRecord");
    csInsertRecord->SetGrid(grdReports);
    csInsertRecord->SetFieldId("ID");
    csInsertRecord->SetFieldIns("ID");

    pmGrid = make<PopupMenu>("pmGrid");
    miRun = pmGrid->add("Выбор", makeShortCut(vk::Return, shift::None), [this](Component*) { Choose(); });
    miExit = pmGrid->add("Выход", makeShortCut(vk::Escape, shift::None), [this](Component*) { setModalResult(mr::Cancel); });
    pmGrid->add("-");
    miDesigner = pmGrid->add("Дизайнер отчетов", makeShortCut(vk::F4, shift::None), [this](Component*) { btnDesClick(); });
    miEMail = pmGrid->add("Отправить форму отчета по E-Mail", makeShortCut('E', shift::Ctrl),
                          [this](Component*) { miEMailClick(); });
    grdReports->setPopupMenu(pmGrid);

    // Without the design right neither the button nor F4 open a designer.
    btnDes->setVisible(designRight_);
    miDesigner->setVisible(designRight_);
    miDesigner->setEnabled(designRight_);
    if (!designRight_) {
        miDesigner->setShortCut(0);
        stbHints->setPanelWidth(2, 0);
        stbHints->setPanelText(2, "");
    }
    SupportMail = supportMailSetting();
    if (ReportPath.empty()) ReportPath = ReportVariables().Get("ReportPath").asString();

    OnShow = [this](Component*) { FormActivate(); };
    OnResize = [this](Component*) {
        const int others = grdReports->column(0)->width() + grdReports->column(2)->width();
        grdReports->column(1)->setWidth(std::max(40, grdReports->width() - others - 26));
    };
    OnClose = [this](Component*, CloseAction&) { unbind(); };
    FormLayout = make<TFormLayout>("FormLayout", true);
}

TfrmSelReport::~TfrmSelReport() { unbind(); }

void TfrmSelReport::bind(TcsQuery& Query) {
    if (rows_ && rows_ != &Query) unbind();
    rows_ = &Query;
    if (!Query.active()) Query.open();
    dsReport.setDataSet(&Query);
    Query.afterScroll = [this](qx::db::DataSet&) { Refreshform(); };
    Query.setOnFilterRecord([this](qx::db::DataSet& ds) {
        return AcceptReport(qx::db::intOf(ds, "Id")) && qx::db::intOf(ds, "ISNOTVISIBLE") == 0 && qx::db::intOf(ds, "Status") >= 0;
    });
    Query.setFiltered(true);
    Query.first();
}

void TfrmSelReport::unbind() {
    if (!rows_) return;
    rows_->afterScroll = {};
    if (rows_ != &qReport) {
        // The owner's query goes back as it came: unfiltered.
        rows_->setFiltered(false);
        rows_->setOnFilterRecord({});
    }
    dsReport.setDataSet(nullptr);
    rows_ = nullptr;
}

void TfrmSelReport::SetBranch(int IdReport) {
    IdBranch = IdReport;
    qx::db::Param* p = qReport.ParamByName("IdReport");
    if (p && (p->value.isNull() || p->value.asInt64() != IdReport)) {
        if (qReport.active()) qReport.close();
        p->set(qx::db::Value(IdReport));
    }
    bind(qReport);
}

void TfrmSelReport::SetReportQuery(TcsQuery& Query) { bind(Query); }

bool TfrmSelReport::AcceptReport(int ReportId) {
    if (!OnAcceptReport) return true;
    try {
        return OnAcceptReport(ReportId, false);
    } catch (const std::exception&) {
        return false;
    }
}

int TfrmSelReport::currentId() const { return rows_ && !rows_->isEmpty() ? qx::db::intOf(*rows_, "Id") : 0; }
int TfrmSelReport::currentType() const { return rows_ && !rows_->isEmpty() ? qx::db::intOf(*rows_, "TypeReport") : 0; }
std::string TfrmSelReport::currentFile() const {
    return rows_ && !rows_->isEmpty() ? textField(*rows_, "FileName") : std::string();
}

void TfrmSelReport::GetReportProperty() {
    Id = currentId();
    TypeReport = currentType();
    Name = rows_ && !rows_->isEmpty() ? textField(*rows_, "Name") : std::string();
    fileName = currentFile();
    ReportExpr.clear();
    std::istringstream in(rows_ && !rows_->isEmpty() ? textField(*rows_, "ReportExpr") : std::string());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ReportExpr.push_back(line);
    }
    ReportVariables().Set("IdReport", ::Variant(int64_t(Id)));
    ReportVariables().Set("ReportName", ::Variant(Name));
    InsertList.clear();
    for (const std::string& mark : csInsertRecord->Marks()) InsertList += mark + ",";
}

bool TfrmSelReport::InertRow(int TypeReport, const std::string& FileName) {
    return TypeReport == 4 || (TypeReport == 0 && Trim(FileName).empty());
}

int TfrmSelReport::RowIconIndex(int TypeReport, const std::string& FileName, bool Marked) {
    if (TypeReport == 0 && Trim(FileName).empty()) return 7;
    if (TypeReport <= 0) return Marked ? 8 : 9;
    return TypeReport;
}

void TfrmSelReport::Refreshform() {
    const bool inert = !rows_ || rows_->isEmpty() || InertRow(currentType(), currentFile());
    btnDes->setEnabled(!inert);
    miDesigner->setEnabled(!inert && designRight_);
    miEMail->setEnabled(!inert);
    miEMail->setVisible(!SupportMail.empty());
    // In design mode only a row with a template can be chosen.
    BtnOk1->setEnabled(inert ? !DesignMode : true);
}

void TfrmSelReport::FormActivate() {
    BtnOk1->setEnabled(true);
    if (grdReports->canFocus()) grdReports->setFocus();
    Refreshform();
    const int count = rows_ && rows_->active() ? rows_->recordCount() : 0;
    if (count == 1) {
        rows_->first();
        GetReportProperty();
        setModalResult(mr::Ok);
    } else if (count == 0) {
        // The message says where the branch gets its reports.
        ShowInfo("Отчета для ветки № " + std::to_string(IdBranch) +
                 " нет в реестре! Отчеты ветки добавляются в \"Настройка\" > \"Печатные формы\"");
        setModalResult(mr::Cancel);
    }
}

void TfrmSelReport::Choose() {
    if (currentId() < 1) return;
    GetReportProperty();
    if (!BtnOk1->enabled()) return;
    csInsertRecord->UnmarkAll();
    setModalResult(mr::Ok);
}

void TfrmSelReport::btnDesClick() {
    if (!designRight_) return;
    if (currentId() < 1) {
        setModalResult(mr::Cancel);
        return;
    }
    GetReportProperty();
    setModalResult(mr::Cancel);
    if (OnDesign) OnDesign(Id, TypeReport, fileName);
}

void TfrmSelReport::miEMailClick() {
    if (SupportMail.empty() || currentId() < 1 || InertRow(currentType(), currentFile())) return;
    GetReportProperty();
    const std::string file = ListReportFile(ReportPath, fileName);
    if (file.empty()) {
        ShowError("Файл отчета \"" + fileName + "\" должен находиться в папке отчетов");
        return;
    }
    const std::string subject = "Форма отчета: \"" + Name + "\"";
    const std::string text = subject + "\n\rИмя файла отчета: \"" + file + "\"";
    ReportVariables().Set("MAIL_SUBJECT", ::Variant(subject));
    ReportVariables().Set("MAIL_TEXT", ::Variant(text));
    if (OnMailTemplate) OnMailTemplate(SupportMail, subject, text, file);
    ReportVariables().Set("MAIL_SUBJECT", ::Variant(std::string()));
    ReportVariables().Set("MAIL_TEXT", ::Variant(std::string()));
}

// ------------------------------------------------------------------ running the choice

namespace {

const TUser* currentUser() { return MainShop ? MainShop->User : nullptr; }

bool hasDesignRight() { return currentUser() && currentUser()->HasRight(3, 380); }

void designReport(int Id, int TypeReport, const std::string& FileName) {
    // A script row opens its script in the script editor, when the program has one.
    TcsReport* manager = MainReport();
    if (TypeReport == 5 && manager && manager->onDesignScript) {
        manager->onDesignScript(TcsReport::IdOfFileName(FileName));
        return;
    }
    if (manager) manager->DesignReport(Id);
    else ShowWarning("Редактор отчетов в этой версии программы не подключен");
}

std::vector<int> idsOfText(const std::string& text) {
    std::vector<int> ids;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (const int id = std::atoi(Trim(part).c_str()); id > 0) ids.push_back(id);
    return ids;
}

// The window with the rights rule of the logged-in user, over the rows
// that Bind gives it; runs the choice.
bool runChoice(int Action, const std::function<void(TfrmSelReport&)>& Bind) {
    auto* f = app().createForm<TfrmSelReport>("frmSelReport", hasDesignRight());
    Watch<Form> self(f);
    auto release = [&] {
        if (self) f->release();
    };
    bool ran = false;
    try {
        f->DesignMode = Action == 1;
        f->OnAcceptReport = [](int Id, bool Verbose) { return CheckReportRight(currentUser(), Id, Verbose); };
        f->OnDesign = designReport;
        Bind(*f);
        // One row or none is settled before the window would show.
        if (f->Rows().recordCount() <= 1) {
            f->FormActivate();
            ran = f->modalResult() == mr::Ok && RunChosenReport(*f, Action);
        } else {
            ran = f->showModal() == mr::Ok && RunChosenReport(*f, Action);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    return ran;
}

} // namespace

bool RunChosenReport(const TfrmSelReport& Form, int Action) {
    if (Form.Id < 1) return false;
    if (Action == 1) {
        designReport(Form.Id, Form.TypeReport, Form.fileName);
        return false;
    }
    TcsReport* manager = MainReport();
    // Dialog and script rows run through the manager's handlers, which the
    // main window sets at start-up.
    const int kind = Form.TypeReport >= 10 ? Form.TypeReport - 10 : Form.TypeReport;
    if (kind == 4 || kind == 5 || kind == 6) {
        const bool handled = manager && (kind == 4   ? bool(manager->onShowUserDialog)
                                         : kind == 5 ? bool(manager->onRunScript)
                                                     : bool(manager->onRunPluginClass));
        if (!handled) {
            ShowWarning(kind == 4 ? "Диалоговые формы отчетов в этой версии программы не подключены"
                                  : "Запуск скриптов и модулей из списка отчетов в этой версии программы не подключен");
            return false;
        }
        return manager->PreviewReport(Form.Id);
    }
    const std::vector<int> marked = idsOfText(Form.InsertList);
    // The report manager runs a row by its output method (print, file,
    // dialog, script) with the rights and the run log.
    if (manager && marked.empty()) {
        if (Action == 0) {
            manager->PrintReportNoPreview(Form.Id);
            return true;
        }
        if (Action == 3 || Action == 12 || Action == 5 || Action == 4) {
            manager->RunReportWithParam(Form.Id, {}, Action);
            return true;
        }
        return manager->PreviewReport(Form.Id);
    }
    if (marked.empty()) return PreviewReportById(Form.Id);
    // The marked reports one after another in one preview; each is asked
    // its rights, and one that fails to build is told and left out.
    qx::report::TfrPreparedReport combined;
    std::string title;
    for (int id : marked) {
        if (!CheckReportRight(currentUser(), id, true)) continue;
        qx::report::TfrPreparedReport one;
        std::string oneTitle;
        if (!PrepareListReport(id, {}, nullptr, one, oneTitle)) continue;
        combined.Append(one, 1);
        title = title.empty() ? oneTitle : title + ", " + oneTitle;
    }
    if (combined.PageCount() == 0) return false;
    qx::report::ShowPreparedReport(combined, title);
    return true;
}

bool ChooseReportInBranch(int IdBranch, int Action) {
    return runChoice(Action, [IdBranch](TfrmSelReport& f) { f.SetBranch(IdBranch); });
}

bool ChooseReportOfList(const std::vector<int>& Ids, int Action) {
    std::string condition;
    for (int id : Ids)
        if (id > 0 && CheckReportRight(currentUser(), id, false))
            condition += (condition.empty() ? "Id = " : " OR Id = ") + std::to_string(id);
    if (condition.empty()) return false;
    // The ids are numbers the program made itself; no text of a caller
    // reaches the statement.
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select ListReports.id as Ins, ListReports.* from ListReports where (" + condition +
                 ") and (Status >= 0) order by Name");
    q.open();
    return runChoice(Action, [&q](TfrmSelReport& f) { f.SetReportQuery(q); });
}
