// The register of regrading documents.

#include "documents/ResortReestr.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ReestrCommands.h"
#include "documents/ResortDocForm.h"
#include "documents/ShopDoc.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "reports/PreviewListReport.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <cstdlib>

namespace ui = qx::ui;

namespace {

// Holds the one price markup hook that every register window shares. As a function-local static it
// is built on the first call, so a setter that runs during static initialisation of another module
// still finds it ready.
ResortPriceMarkup& priceMarkup() {
    static ResortPriceMarkup markup;
    return markup;
}

ResortTextImport& textImport() {
    static ResortTextImport import;
    return import;
}

} // namespace

// Swaps the hook and hands back the one before it, so a caller can put the old one back later. An
// empty hook switches the command off: Prepare hides the menu item, and itemRecalcPriceClick does
// nothing for it.
ResortPriceMarkup SetResortPriceMarkup(ResortPriceMarkup Markup) {
    ResortPriceMarkup previous = std::move(priceMarkup());
    priceMarkup() = std::move(Markup);
    return previous;
}

ResortTextImport SetResortTextImport(ResortTextImport Import) {
    ResortTextImport previous = std::move(textImport());
    textImport() = std::move(Import);
    return previous;
}

// Builds the list statement. The joins are outer ones, so a document without a section or without
// its Main documents still gives a row, with NULL in the name or sums.
std::string ResortReestrSql(int IdTypeSection) {
    std::string sql = "SELECT ResortHeader.*, CommonSpr.Name AS SectionName, MainIn.Summa as Main_SummaIn, "
                      "MainOut.Summa as Main_SummaOut\n"
                      "FROM ((ResortHeader\n"
                      "\tleft outer join CommonSpr on ResortHeader.IdSection = CommonSpr.Id)\n"
                      "\tleft outer join Main MainIn on ResortHeader.IdDocIn = MainIn.Id)\n"
                      "\tleft outer join Main MainOut on ResortHeader.IdDocOut = MainOut.Id\n";
    // The filter and its parameter depend on the same test here and in buildQuery; the two must
    // change together. With IdTypeSection 3 the text has a where clause and buildQuery sets the
    // parameter to 3; with 0 there is neither, and documents of all section types are listed.
    if (IdTypeSection > 0) sql += "\twhere ResortHeader.IdTypeSection = :IdTypeSection\n";
    sql += "ORDER BY ResortHeader.DateDoc";
    return sql;
}

TfrmResortReestr::TfrmResortReestr(ui::Component* owner) : Form(owner) {
    setCaption("Акты на пересортицу");
    setClientSize(900, 560);
    setHelpContext(*this, 310);
    dsResort.setDataSet(&QueryResort);
    auto* bar = add<ui::ToolBar>("dxBar");
    bar->setAlign(ui::Align::Top);
    nav = bar->add<TDBNavigator1>("nav");
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                           NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsResort);
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question, and only after its checks have passed.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](ui::Component*) { navBtnInsert(); };
    nav->OnBtnEdit = [this](ui::Component*) { navBtnEdit(); };
    nav->OnBtnDelete = [this](ui::Component*) { navBtnDelete(); };
    nav->OnBtnRefresh = [this](ui::Component*) { RefreshList(); };
    nav->OnBtnExit = [this](ui::Component*) { close(); };
    nav->OnBtnPreview = [this](ui::Component*) { PreviewReport(kResortReportFolder); };
    pnlInsert = add<ui::Panel>("pnlInsert");
    pnlInsert->setAlign(ui::Align::Top);
    pnlInsert->setHeight(20);
    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setAlign(ui::Align::Bottom);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(ui::Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsResort);
    // A double click opens the document for viewing even when the user may edit; editing goes
    // through the navigator and its checks.
    grd->OnDblClick = [this](ui::Component*) { itemViewClick(); };
    // Sorting by a shown column that is no column of ResortHeader orders by
    // what it shows.
    // The columns of ResortHeader are named with their table: the joined
    // tables have columns of the same names.
    grd->SetSortFieldReplaces({"SECTIONNAME=CommonSpr.Name", "MAIN_SUMMAIN=MainIn.Summa", "MAIN_SUMMAOUT=MainOut.Summa",
                               "DATEDOC=ResortHeader.DateDoc", "NDOC=ResortHeader.NDoc", "PRIM=ResortHeader.Prim",
                               "STATUS=ResortHeader.Status"});
    grd->NoSortFields = {"ID"};
    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    csInsertRecord1->Grid = grd;
    csInsertRecord1->InsertPanel = pnlInsert;
    csInsertRecord1->SetFieldId("ID");
    grd->OnKeyDown = [this](ui::Component*, ui::KeyCode& k, ui::ShiftState s) { csInsertRecord1->GridKeyDown(k, s); };

    ppp = make<TSprPopup>("ppp");
    // The handler keeps its own copy of fn, because it is called long after this constructor has
    // returned.
    auto item = [&](const char* name, const char* caption, ui::ShortCut sc, std::function<void()> fn) {
        ui::MenuItem* m = ppp->add(caption, sc, [fn](ui::Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemView = item("itemView", "Просмотр документа", ui::makeShortCut(ui::vk::Return, ui::shift::None), [this] { itemViewClick(); });
    itemChangeStatus = item("itemChangeStatus", "Изменить статус", ui::makeShortCut(ui::vk::F8, ui::shift::None),
                            [this] { itemChangeStatusClick(); });
    itemStatus2 = item("itemStatus2", "Закрыть документ", 0, [this] { itemStatus2Click(); });
    itemRecalcPrice = item("itemRecalcPrice", "Пересчет цен прайса", 0, [this] { itemRecalcPriceClick(); });
    N1 = item("N1", "Сортировка", ui::makeShortCut(ui::vk::F3, ui::shift::None), [this] { grd->ShowSortMenu(); });
    // The import of exchange files, shown by the setting and the right.
    itemTextImport = item("itemTextImport", "Импорт из текстового файла", 0, [this] { itemTextImportClick(); });
    // Hidden and disabled until Prepare has looked at both the setting and the right.
    itemTextImport->setVisible(false);
    itemTextImport->setEnabled(false);
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    // One document form serves every opening from this register, so openDocument must set all its
    // properties again each time.
    frmResortDoc = make<TfrmResortDoc>("frmResortDoc");
    // The default display of the lines that a status command returns. It can be replaced, and it
    // shows nothing for an empty list, so the commands call it without looking at the result
    // first.
    ShowErrors = [](const std::vector<std::string>& Lines, const std::string& Caption) {
        if (!Lines.empty()) ShowInfoMemo(Lines, Caption);
    };
}

TfrmResortReestr::~TfrmResortReestr() {
    // The layout of the last user is kept; a layout that cannot be stored
    // never stops the window from closing.
    try {
        saveLayout();
    } catch (...) {
        LogSwallowedError("the save of the register's layout");
    }
}

// Stores the layout under the user it was loaded for, who need not be the user now logged in; the
// profile is therefore looked up by LayoutUserId. Without a positive id no layout was loaded, and
// nothing is written.
void TfrmResortReestr::saveLayout() {
    if (!TqxDBGrid::UseGridSetting() || LayoutUserId <= 0) return;
    const int profile = Shop && Shop->User ? Shop->User->GetUserProfileId(LayoutUserId) : 0;
    grd->SaveUserSetting(LayoutUserId, profile);
}

void TfrmResortReestr::loadLayout() {
    const int user = Shop && Shop->User ? Shop->User->UserId : 0;
    if (!TqxDBGrid::UseGridSetting() || user <= 0 || user == LayoutUserId) return;
    grd->GridOwnerName = UpperCaseRus(name());
    saveLayout();
    // saveLayout takes the owner of the layout from this field, so the id may change only after
    // that call.
    LayoutUserId = user;
    makeColumns();
    grd->SetRuntimePropEditor(true);
    grd->LoadUserSetting(LayoutUserId);
}

// Creates the service on first use and keeps it for the life of the window. It is bound to the
// Shop of that moment, so Shop, or else MainShop, must be set before the first call.
TResortService& TfrmResortReestr::Service() {
    if (!Shop) Shop = MainShop;
    if (!service_) service_ = std::make_unique<TResortService>(*Shop);
    return *service_;
}

// A Rights function, when set, replaces the user's rights entirely. Otherwise a missing shop or
// user means the right is refused. The right numbers belong to the window's own IdTask.
bool TfrmResortReestr::HasRight(int Right) const {
    if (Rights) return Rights(IdTask, Right);
    return Shop && Shop->User && Shop->User->HasRight(IdTask, Right);
}

// The id of the row under the cursor, or 0 when the list is closed, empty or has no value there.
// The commands treat 0 as no document.
int TfrmResortReestr::CurrentId() const {
    if (!QueryResort.active() || QueryResort.isEmpty()) return 0;
    const qx::db::Field* f = QueryResort.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TfrmResortReestr::makeColumns() {
    grd->ClearColumns();
    auto add = [&](const char* field, const char* caption, int width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setTitleAlignment(ui::Alignment::Center);
        // A width of 0 leaves the column to its field and title.
        if (width > 0) c->setWidth(width);
        return c;
    };
    add("ID", "", 20)->setVisible(false);
    add("DATEDOC", "Дата документа", 0);
    add("NDOC", "Номер документа", 0);
    add("SECTIONNAME", "Склад/ секция", 200);
    add("PRIM", "Примечание", 200);
    add("STATUS", "Статус документа", 0);
    add("MAIN_SUMMAIN", "Сумма оприходовано", 0);
    add("MAIN_SUMMAOUT", "Сумма списано", 0);
    grd->WidenColumnsToTitles();
}

// Runs at each show, because rights, settings and the hook may have changed since. Service comes
// first, as it also fills in Shop, which the right checks and the query use. The columns must
// exist before a layout is loaded, and the statement before the list is opened.
void TfrmResortReestr::Prepare() {
    TResortService& s = Service();
    setCaption(s.Settings().ReestrName);
    nav->Buttons(nbInsert1)->setVisible(HasRight(2));
    nav->Buttons(nbEdit1)->setVisible(HasRight(1));
    nav->Buttons(nbDelete1)->setVisible(HasRight(3));
    itemChangeStatus->setEnabled(HasRight(4));
    // Either right is enough to enable the command; itemStatus2Click passes both on separately, so
    // the service can tell them apart for each document.
    itemStatus2->setEnabled(HasRight(5) || HasRight(6));
    itemRecalcPrice->setEnabled(HasRight(10));
    itemRecalcPrice->setVisible(static_cast<bool>(priceMarkup()));
    bool importOn = false;
    if (Shop && Shop->csCommonSetting)
        importOn = Shop->csCommonSetting->ReadBool("ИМПОРТ", "ImportUseInReestr", false,
                                                   "Использовать импорт из текстового файла в реестрах");
    // This right belongs to task 3 and not to the register's IdTask, so HasRight cannot be used
    // here.
    const bool importRight = Rights ? Rights(3, 393) : (Shop && Shop->User && Shop->User->HasRight(3, 393));
    itemTextImport->setVisible(importOn && importRight);
    itemTextImport->setEnabled(importOn && importRight);
    // Printing and export of the list follow right 24 when print rights are used.
    const bool printLocked = Shop && Shop->UseRightsOnPrint && !HasRight(24);
    nav->Buttons(nbPrint1)->SetLocked(printLocked);
    nav->Buttons(nbExcel1)->SetLocked(printLocked);
    makeColumns();
    loadLayout();
    buildQuery();
    RefreshList();
    if (Shop) {
        // The reports of the register's folder that have hot keys.
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](ui::Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &QueryResort;
        AddReportHotKeys(*Shop, ppp, "", kResortReportFolder, false, host);
    }
    csStatusBar1->SourcePopupMenu = ppp;
    csStatusBar1->ShowShortcuts();
}

// Sets the statement afresh, which drops any order the grid's sort had put into it. RefreshList
// therefore calls this only when there is no statement yet.
void TfrmResortReestr::buildQuery() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    QueryResort.close();
    QueryResort.SetDatabaseName(Shop->DatabaseName());
    QueryResort.SetSqlText(ResortReestrSql(IdTypeSection));
    if (IdTypeSection > 0) QueryResort.ParamByName("IdTypeSection")->set(IdTypeSection);
    // The display handlers belong to the fields, so they are attached after each open, when the
    // fields exist. A field that is not found is passed over.
    QueryResort.afterOpen = [this](qx::db::DataSet&) {
        if (qx::db::Field* f = QueryResort.findField("STATUS")) Shop->SetGetText(*f, &TShop::DocStatusGetText);
        for (const char* name : {"MAIN_SUMMAIN", "MAIN_SUMMAOUT"})
            if (qx::db::Field* f = QueryResort.findField(name)) Shop->SetGetText(*f, &TShop::MoneyGetText);
    };
}

void TfrmResortReestr::RefreshList() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    // The statement stays as the grid's sort left it.
    if (QueryResort.SqlText().empty()) buildQuery();
    // The id must be read before the close, since CurrentId gives 0 for a closed list. With the
    // cursor on document 57, the list is reopened and the cursor is put back on 57 if it is still
    // there.
    const int current = CurrentId();
    QueryResort.close();
    QueryResort.open();
    // Columns sized by their fields have their widths once the list is open.
    grd->WidenColumnsToTitles();
    if (current > 0) {
        try {
            QueryResort.locate("ID", qx::db::Value(current), {});
        } catch (...) {
            // The document may be gone.
        }
    }
}

void TfrmResortReestr::doShow() {
    Form::doShow();
    Prepare();
}

void TfrmResortReestr::openDocument(bool ViewMode, bool NewDocument) {
    TResortService& s = Service();
    frmResortDoc->Shop = Shop;
    frmResortDoc->Service = &s;
    frmResortDoc->ViewMode = ViewMode;
    frmResortDoc->IdTypeSection = IdTypeSection;
    frmResortDoc->IdShop = IdShop;
    // Id 0 makes the form start a new document, and only then is a number asked from the service.
    // An existing document is loaded by its id with an empty number.
    frmResortDoc->Load(NewDocument ? 0 : CurrentId(), NewDocument ? s.NextNDoc() : std::string());
    frmResortDoc->showModal();
    RefreshList();
    // RefreshList returns to the row that was current before, so a new document needs its own
    // move. Header.Id stays the sign that it was saved: without a positive id the cursor is left
    // alone.
    if (NewDocument && frmResortDoc->Header.Id > 0) QueryResort.locate("ID", qx::db::Value(frmResortDoc->Header.Id), {});
}

void TfrmResortReestr::navBtnInsert() {
    if (!HasRight(2)) return;
    openDocument(false, true);
}

void TfrmResortReestr::navBtnEdit() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(1)) return;
    TResortHeader h;
    // The status and date are read through the service and not from the list row, which may be
    // older than the stored document.
    if (!Service().ReadHeader(id, h)) return;
    if (h.Status != 0) {
        ShowWarning("Редактировать можно только документ со статусом 'Черновик'");
        return;
    }
    if (!ShopDocOf(*Shop).CheckGlobalDateActual(0, h.DateDoc)) return;
    openDocument(false, false);
}

void TfrmResortReestr::itemViewClick() { openDocument(true, false); }

void TfrmResortReestr::navBtnDelete() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(3)) return;
    TResortHeader h;
    if (!Service().ReadHeader(id, h)) return;
    TShopDoc& doc = ShopDocOf(*Shop);
    if (!doc.CheckGlobalDateActual(0, h.DateDoc)) return;
    if (!doc.CheckDateActual(Shop->GetTypeOperBySpr(h.IdSection), h.IdSection, h.DateDoc, true)) return;
    if (h.Status != 0) {
        ShowWarning("Удалять можно только документ со статусом <Черновик>");
        return;
    }
    // The question comes after the date and status checks, so the user is not asked about a
    // document that would then be refused.
    if (!AskQuestion(caption(), "Удалять документ ?")) return;
    std::string error;
    if (!Service().Delete(id, error)) {
        ShowError("Произошла ошибка при удалении документа: " + error);
        return;
    }
    RefreshList();
}

std::vector<int> TfrmResortReestr::WorkList(const std::string& Caption) {
    std::vector<int> ids;
    const int current = CurrentId();
    if (current <= 0) return ids;
    // The current document is passed along with the caption, and the chosen ids come back as text
    // in csInsertRecord1->WorkList.
    csInsertRecord1->ChooseWorkList(Caption, current);
    for (const std::string& s : csInsertRecord1->WorkList) {
        try {
            // stoi reads leading digits, so "17x" gives 17, while "x" or a number too large for
            // int throws and is skipped. From "15", "x" and "22" the result is 15 and 22.
            ids.push_back(std::stoi(s));
        } catch (...) {
            // A marked line that is no number is no document.
        }
    }
    // A cancelled choice leaves the list empty: the command ends.
    return ids;
}

// Changes the status of the chosen documents through ChangeStatusList. The settings are read
// before the choice, so the user does not mark documents in vain when they are not filled in.
void TfrmResortReestr::itemChangeStatusClick() {
    if (CurrentId() <= 0 || !HasRight(4)) return;
    TResortService& s = Service();
    if (!s.ReadSetting()) {
        ShowWarning("Настройте параметры для формирования документов");
        return;
    }
    const std::vector<int> ids = WorkList(caption() + "Изменения статуса");
    if (ids.empty()) return;
    TProgressForm progress;
    progress.Caption = "Изменение статуса документов";
    progress.Msg = "Обработано %D из %D ";
    progress.ShowTime = true;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(1);
    progress.SetPosition(1);
    progress.SetMaxValue(int(ids.size()));
    progress.Show();
    // The callback refers to a local window, while the service outlives this method. Both the
    // normal path and the catch must clear it, or the next run would call into a destroyed object.
    s.Progress = [&progress](size_t Index, size_t) { progress.SetPosition(int(Index)); };
    std::vector<int> done;
    std::vector<std::string> errors;
    try {
        errors = s.ChangeStatusList(ids, done);
    } catch (...) {
        s.Progress = nullptr;
        progress.Close();
        throw;
    }
    s.Progress = nullptr;
    progress.Close();
    // Only documents reported as done lose their mark; the others stay marked, so the command can
    // be repeated for them once the cause is removed.
    for (int id : done) csInsertRecord1->UnmarkRecord(id);
    if (ShowErrors) ShowErrors(errors, "Изменение статуса");
    RefreshList();
}

void TfrmResortReestr::itemStatus2Click() {
    if (CurrentId() <= 0) return;
    const std::vector<int> ids = WorkList(caption() + "Изменения статуса");
    if (ids.empty()) return;
    TResortService& s = Service();
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Изменение статуса по документам");
    // This callback holds a reference to the local pointer, so it has to be cleared before wait is
    // reset. When an exception passes through, the catch clears it and unwinding closes the
    // message.
    s.Progress = [&wait](size_t Index, size_t) {
        wait->ShowMessage("Изменение статуса по документам: " + std::to_string(Index));
    };
    std::vector<int> done;
    std::vector<std::string> errors;
    try {
        errors = s.CloseReopenList(ids, HasRight(5), HasRight(6), done);
    } catch (...) {
        s.Progress = nullptr;
        throw;
    }
    s.Progress = nullptr;
    wait.reset();
    for (int id : done) csInsertRecord1->UnmarkRecord(id);
    if (ShowErrors) ShowErrors(errors, "Изменение статуса");
    RefreshList();
}

void TfrmResortReestr::itemRecalcPriceClick() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(10)) return;
    TResortHeader h;
    if (!Service().ReadHeader(id, h)) return;
    // The recalculation works on the taken-in document, not on the regrading document itself, so
    // it needs a positive IdDocIn.
    if (h.IdDocIn <= 0) {
        ShowWarning("Документ на оприходование не сформирован");
        return;
    }
    // The hook is tested again because it may have been removed after Prepare showed the menu
    // item.
    if (priceMarkup()) priceMarkup()(*Shop, h.IdDocIn);
}

// Keeps one window for each section type, found by name: type 3 gives FRMRESORTREESTR_3, and type
// 0 gives the name without a suffix. A window that is already open is shown again with the shop,
// task and IdShop it was created with.
TfrmResortReestr* OpenResortReestr(TShop& Shop, int IdTypeSection, int IdTask, int IdShop) {
    std::string name = "FRMRESORTREESTR";
    if (IdTypeSection > 0) name += "_" + std::to_string(IdTypeSection);
    for (ui::Form* f : ui::app().forms())
        if (auto* r = dynamic_cast<TfrmResortReestr*>(f); r && UpperCaseRus(r->name()) == name) {
            r->show();
            return r;
        }
    auto* r = ui::app().createForm<TfrmResortReestr>(name);
    r->Shop = &Shop;
    r->IdTypeSection = IdTypeSection;
    r->IdTask = IdTask;
    r->IdShop = IdShop;
    // The properties above must be set before this call, because showing the window runs Prepare,
    // which reads them.
    r->show();
    return r;
}

void TfrmResortReestr::itemTextImportClick() {
    // The menu item depends on the setting and the right only, so it can be visible with no import
    // connected; the user then gets a message.
    if (!textImport()) {
        ShowModuleNotConnected("Импорт из текстовых файлов");
        return;
    }
    if (TShop* shop = Shop ? Shop : MainShop) textImport()(*shop);
}

// Serves both the preview button, which passes the report folder, and the hot keys, which pass the
// id of one report. IdDoc is "0" when the list has no current row. A ReportPreview function, when
// set, takes the place of the standard preview and receives the same variables.
void TfrmResortReestr::PreviewReport(int ReportId) {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    // The marked documents reach the report through the document list of
    // the report context.
    Shop->FillInsertDoc("ResortHeader", csInsertRecord1->Marks());
    const std::map<std::string, std::string> vars = {{"IdDoc", std::to_string(CurrentId())},
                                                     {"IdShop", std::to_string(IdShop)}};
    if (ReportPreview) ReportPreview(ReportId, vars);
    else PreviewListReport(ReportId, vars, &QueryResort);
}
