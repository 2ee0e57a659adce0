#include "bookkeeping/forms/FrmBuhOper.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/forms/BuhOperSearch.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/value/Keys.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr int kEntriesReports = 33;
constexpr const char* kBookCondition = "b.IdBook =:IdBook ";

// The columns of the statement the grid's fields are ordered by.
const std::map<std::string, std::string>& sortReplaces() {
    static const std::map<std::string, std::string> r = {
        {"DATEDOC", "B.DateDoc"},    {"DATEOPER", "B.DateOper"},       {"SUMMA", "B.Summa"},
        {"NDOC", "B.NDoc"},          {"IDMAIN", "B.IdMain"},           {"ID", "B.Id"},
        {"NAME", "B.Name"},          {"DTSCHETCODE", "D.Schet"},       {"KTSCHETCODE", "K.Schet"},
        {"DTTYPEANALITIC", "D.Analitic"}, {"KTTYPEANALITIC", "K.Analitic"}};
    return r;
}

void setDate(DateTimeEdit* E, TDateTime D) {
    E->setValue(std::chrono::time_point_cast<std::chrono::seconds>(D.days()));
}

Currency moneyOf(db::DataSet& d, const char* Name) {
    const db::Field* f = d.active() && !d.isEmpty() ? d.findField(Name) : nullptr;
    return f && !f->isNull() ? Currency::fromRaw(f->value().asScaled4()) : Currency();
}

}  // namespace

std::string BuhOperReestrSql(const std::vector<std::string>& SortFields, const std::string& Condition) {
    std::string order;
    for (const std::string& field : SortFields) {
        if (Trim(field).empty()) continue;
        const auto it = sortReplaces().find(UpperCaseRus(Trim(field)));
        order += (order.empty() ? "" : ",") + (it == sortReplaces().end() ? Trim(field) : it->second);
    }
    if (order.empty()) order = "B.DateOper";
    order = ReplaceAllText(UpperCaseRus(order), "BUHOPER.", "B.");

    std::string where = Condition;
    if (UpperCaseRus(where).find(":IDBOOK") == std::string::npos)
        where += (Trim(where).empty() ? "" : " AND ") + std::string("BuhOper.IdBook = :IdBook");
    where = ReplaceAllText(UpperCaseRus(where), "BUHOPER.", "B.");

    std::string sql = "SELECT B.*, \n"
                      "\t\td.Schet as DtSchetCode,\n"
                      "\t\td.Name as DtSchetName,\n"
                      "\t\td.Analitic as DtTypeAnalitic,\n"
                      "\t\tK.Schet as KtSchetCode,\n"
                      "\t\tK.Name as KtSchetName,\n"
                      "\t\tK.Analitic as KtTypeAnalitic,\n"
                      "\t\tcd.Code as DtCodeAnalitic,\n"
                      "\t\tck.Code as KtCodeAnalitic,\n"
                      "\t\tcd.Name as DtNameAnalitic,\n"
                      "\t\tck.NAme as KtNameAnalitic\n"
                      "FROM BuhOper B\n"
                      "\t\tLEFT OUTER JOIN BuhPlanSchet d ON b.dtSchet = d.Id\n"
                      "\t\tLEFT OUTER JOIN BuhPlanSchet K ON b.KtSchet = K.Id\n"
                      "\t\tLEFT OUTER JOIN Commonspr cd ON cd.Id = B.DTANALITIC\n"
                      "\t\tLEFT OUTER JOIN Commonspr ck ON ck.Id = B.KTANALITIC\n";
    if (!Trim(where).empty()) sql += "WHERE " + where + "\n";
    return sql + "ORDER BY " + order;
}

// ------------------------------------------------------------------- window

TfrmBuhOper::TfrmBuhOper(Component* owner) : Form(owner) {
    setName("frmBuhOper");
    setCaption("Проводки");
    setBounds(0, 0, 790, 560);
    qBuhOper.SetDatabaseName(MainConnectionName);
    dsBuhOper.setDataSet(&qBuhOper);
    qBooks.SetDatabaseName(MainConnectionName);
    qBooks.SetSqlText("SELECT * FROM BuhBooks WHERE Status >= 0\nORDER BY Id");

    dbNavigator = add<TShopNavigator>("dbNavigator");
    dbNavigator->setAlign(Align::Top);
    // The entry card and the deletions are not part of the register yet:
    // their buttons are not shown.
    dbNavigator->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                   NavBit(nbSeparate1) | NavBit(nbRefresh1) | NavBit(nbFilter1) |
                                   NavBit(nbFilterOff1) | NavBit(nbFullWindow1) | NavBit(nbPrint1) |
                                   NavBit(nbPreview1) | NavBit(nbExit1));
    dbNavigator->SetDataSource(&dsBuhOper);
    dbNavigator->OnBtnRefresh = [this](Component*) {
        const int id = currentId();
        qBuhOper.close();
        qBuhOper.open();
        if (id > 0) qBuhOper.locate("ID", db::Value(id));
    };
    dbNavigator->OnBtnFilter = [this](Component*) { Filter(); };
    dbNavigator->OnBtnFilterOff = [this](Component*) { FilterOff(); };
    dbNavigator->OnBtnFullWindow = [this](Component*) { pnlCard->setVisible(!pnlCard->visible()); };
    dbNavigator->OnBtnPrint = [this](Component*) { Print(); };
    dbNavigator->OnBtnPreview = [this](Component*) { PreviewReport(kEntriesReports); };
    dbNavigator->OnBtnExit = [this](Component*) {
        if (pnlCard->visible()) pnlCard->setVisible(false);
        else close();
    };

    cbBooks = add<ComboBox>("cbBooks");
    cbBooks->setAlign(Align::Top);
    cbBooks->setStyle(ComboBox::Style::DropDownList);
    cbBooks->setHint("Книга проводок");
    cbBooks->OnSelect = [this](Component*) { ApplyBook(true); };

    pnlFilter = add<Panel>("pnlFilter");
    pnlFilter->setAlign(Align::Top);
    pnlFilter->setHeight(30);
    pnlFilter->setCaption("");
    tbFilter = pnlFilter->add<ToolBar>("tbFilter");
    tbFilter->setBounds(0, 2, 150, 26);
    tbFilter->setShowCaptions(true);
    btnAutoFilter = tbFilter->addButton("btnAutoFilter", "Фильтр по условию");
    btnAutoFilter->setStyle(ToolButton::Style::Check);
    btnAutoFilter->setHint("Фильтр по условию");
    btnAutoFilter->OnClick = [this](Component*) { AutoFilterClick(); };
    edtDateBegin = pnlFilter->add<DateTimeEdit>("edtDateBegin");
    edtDateBegin->setBounds(160, 4, 100, 22);
    edtDateEnd = pnlFilter->add<DateTimeEdit>("edtDateEnd");
    edtDateEnd->setBounds(265, 4, 100, 22);
    edtDateEnd->setHint("Автофильтр. Дата конца периода ");
    for (DateTimeEdit* e : {edtDateBegin, edtDateEnd}) e->OnExit = [this](Component*) { ApplyAutoFilter(); };
    pcSchet = pnlFilter->add<TcsPanelCode>("pcSchet");
    pcSchet->setBounds(375, 2, 380, 26);
    pcSchet->TableName = "BuhPlanSchet";
    pcSchet->SetFieldCode("Schet");
    pcSchet->SetFieldName("Name");
    pcSchet->DefaultOrder = "Schet";
    pcSchet->setHint("План счетов  F2 - вызов справочника");
    pcSchet->AfterUserSetCode = [this](Component*) { ApplyAutoFilter(); };
    // The period starts on the first day of the month.
    const TDateTime today = TDateTime::today();
    setDate(edtDateBegin, TDateTime::fromDate(today.year(), today.month(), 1));
    setDate(edtDateEnd, today);

    auto* pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setHeight(22);
    pnlBottom->setCaption("");
    lblSumma = pnlBottom->add<Label>("lblSumma");
    lblSumma->setCaption("Сумма:");
    lblSumma->setBounds(8, 3, 60, 18);
    lblSummaValue = pnlBottom->add<Label>("lblSummaValue");
    lblSummaValue->setBounds(70, 3, 160, 18);
    lblSumma->setVisible(false);
    lblSummaValue->setVisible(false);
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    pnlCard = add<Panel>("pnlCard");
    pnlCard->setAlign(Align::Right);
    pnlCard->setWidth(360);
    pnlCard->setCaption("");
    pnlCard->setVisible(false);

    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setAlign(Align::Client);
    grd->SetReadOnly(true);
    grd->FieldIDName = "ID";
    grd->ClearColumns();
    for (auto [field, title, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"ISMANUAL", "", 24},
             {"DATEOPER", "Дата проводки", 80},
             {"NAME", "Содержание", 200},
             {"SUMMA", "Сумма", 90},
             {"DTSCHETCODE", "Счет", 50},
             {"DTSCHETNAME", "Наименование", 120},
             {"DTCODEANALITIC", "Код", 60},
             {"DTNAMEANALITIC", "Аналитика", 120},
             {"KTSCHETCODE", "Счет", 50},
             {"KTSCHETNAME", "Наименование", 120},
             {"KTCODEANALITIC", "Код", 60},
             {"KTNAMEANALITIC", "Аналитика", 120},
             {"DATEDOC", "Дата документа", 80},
             {"NDOC", "Номер документа", 80},
             {"IDMAIN", "Документ", 70}}) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
        // A manual entry shows the hand, centred, without text; the column
        // has no caption of its own (not even the field's name).
        if (std::string(field) == "ISMANUAL") {
            c->setTitle(" ");
            c->SetImageComboBox(6);
        }
    }
    grd->setDataSource(&dsBuhOper);
    grd->OnSort = [this](db::Field*, const std::string&, std::string& NewSql, bool&) {
        InitQuery(false);
        NewSql = qBuhOper.SqlText();
    };
    // Entries that take money back are red, empty ones green.
    grd->OnOutCellPainter = [this](int Row, GridColumn*, const std::string&, const db::Value&, CellStyle& Style,
                                   bool&) {
        const int d = grd->dataRow(Row);
        const int f = qBuhOper.fieldIndex("SUMMA");
        if (d < 0 || f < 0) return;
        const db::Value v = qBuhOper.displayValue(d, f);
        if (v.isNull()) return;
        const Currency s = Currency::fromRaw(v.asScaled4());
        if (s < Currency()) Style.font.color = color::Red;
        else if (s == Currency()) Style.font.color = color::Green;
    };
    grd->SetOnDblClick([this](Component*) { pnlCard->setVisible(true); });
    qBuhOper.afterOpen = [this](db::DataSet&) {
        if (db::Field* f = qBuhOper.findField("SUMMA")) f->setDisplayFormat("### ### ##0.00");
        if (db::Field* f = qBuhOper.findField("SUMMAV")) f->setDisplayFormat("### ### ###.00");
        if (db::Field* f = qBuhOper.findField("CURSV")) f->setDisplayFormat("###.000");
    };

    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->Grid = grd;
    InsertRecord->SetFieldId("ID");
    InsertRecord->OnAfterInsertRecord = [this](int Id) { marked(Id); };
    InsertRecord->OnBeforeUnInsertRecord = [this](int Id) { unmarked(Id); };
    InsertRecord->OnRefreshInsertPanel = [this](Component*) { refreshMarks(); };
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            pnlCard->setVisible(true);
            Key = 0;
            return;
        }
        InsertRecord->GridKeyDown(Key, Shift);
    };

    ppp = make<PopupMenu>("ppp");
    itemSort = ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    itemSearch = ppp->add("Поиск", textToShortCut("F7"), [this](Component*) { SearchOper(); });
    itemAutoFilter = ppp->add("Автофильтр ", textToShortCut("Ctrl+F"), [this](Component*) {
        btnAutoFilter->setDown(!btnAutoFilter->down());
        AutoFilterClick();
    });
    itemByDoc = ppp->add("Проводки по документу", textToShortCut("Shift+D"), [this](Component*) { ShowOpersByDoc(); });
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    OnClose = [this](Component*, CloseAction& Action) {
        if (qBuhOper.editing()) qBuhOper.cancel();
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        writeFilterFile();
        Action = CloseAction::Free;
    };
}

TfrmBuhOper::~TfrmBuhOper() { qBuhOper.afterOpen = nullptr; }

int TfrmBuhOper::currentId() const {
    auto& q = const_cast<TcsQuery&>(qBuhOper);
    return q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
}

std::string TfrmBuhOper::FilterFileName() const {
    const std::string profile = MainShop && MainShop->User ? MainShop->User->ProfilePath : std::string();
    return (std::filesystem::path(profile) / ("FiltrParam_" + name() + "_" + std::to_string(CodeReestr) + ".tmp"))
        .string();
}

void TfrmBuhOper::setCondition(const std::string& Text) { condition_ = Text; }

void TfrmBuhOper::setParam(const std::string& Name, const db::Value& V) { params_[UpperCaseRus(Name)] = V; }

void TfrmBuhOper::fillBooks() {
    qBooks.close();
    qBooks.open();
    bookIds_.clear();
    std::vector<std::string> names;
    for (qBooks.first(); !qBooks.eof(); qBooks.next()) {
        bookIds_.push_back(db::intOf(qBooks, "ID"));
        const db::Field* f = qBooks.findField("NAME");
        names.push_back(f && !f->isNull() ? Trim(f->asString()) : std::string());
    }
    cbBooks->setItems(names);
}

void TfrmBuhOper::InitForm() {
    InitQuery(false);
    Opened = true;
    condition_.clear();
    if (MainShop) MainShop->Service<TBuhOper>().ClearDateActualCache();

    // Rights: the print is locked when rights on printing are in force.
    auto has = [this](int Right) { return MainShop && MainShop->User && MainShop->User->HasRight(CodeReestr, Right); };
    const bool lockPrint = MainShop && MainShop->UseRightsOnPrint && !has(24);
    dbNavigator->Buttons(nbPrint1)->SetLocked(lockPrint);

    // The book.
    fillBooks();
    const int asked = IdBook;
    auto indexOf = [this](int Id) {
        for (size_t i = 0; i < bookIds_.size(); ++i)
            if (bookIds_[i] == Id) return int(i);
        return -1;
    };
    if (asked <= 0) {
        cbBooks->setItemIndex(bookIds_.empty() ? -1 : 0);
        const bool choice = bookIds_.size() >= 2;
        cbBooks->setVisible(choice);
        cbBooks->setEnabled(choice);
    } else {
        int i = indexOf(asked);
        if (i < 0) {
            fillBooks();
            i = indexOf(asked);
        }
        if (i < 0) {
            ShowWarning("Бухгалтерская книга " + std::to_string(asked) + " не найдена в списке. Проверьте настройку");
            cbBooks->setItemIndex(bookIds_.empty() ? -1 : 0);
            cbBooks->setVisible(true);
            cbBooks->setEnabled(true);
        } else {
            cbBooks->setItemIndex(i);
            cbBooks->setVisible(true);
            cbBooks->setEnabled(false);
        }
    }
    const int chosen = cbBooks->itemIndex();
    IdBook = chosen >= 0 && size_t(chosen) < bookIds_.size() ? bookIds_[size_t(chosen)] : 0;
    if (IdBook <= 0) ShowError("Не настроен список бухгалтерских книг");

    // The filters of a whole book.
    const bool book = IdMain <= 0;
    pnlFilter->setVisible(book);
    dbNavigator->Buttons(nbFilter1)->setVisible(book);
    dbNavigator->Buttons(nbFilterOff1)->setVisible(book);
    itemAutoFilter->setVisible(book);
    itemAutoFilter->setEnabled(book);
    itemByDoc->setVisible(book);
    itemByDoc->setEnabled(book);
    if (!book) cbBooks->setVisible(asked <= 0 && cbBooks->visible());
    if (book && std::filesystem::exists(FilterFileName())) readFilterFile();

    if (!prepared_) {
        prepared_ = true;
        pnlCard->setVisible(false);
        dbNavigator->Buttons(nbFullWindow1)->setStyle(ToolButton::Style::Check);
        dbNavigator->Buttons(nbFilterOff1)->setEnabled(false);
    }

    if (book) {
        ApplyBook(false);
        if (!autoFilter_) setCondition(kBookCondition);
        InitQuery(false);
        qBuhOper.open();
    } else {
        ApplyBook(false);
        itemByDoc->setChecked(false);
        const int document = IdMain;
        setCondition("BuhOper.IdMain = :IdMain and BuhOper.IdBook = :IdBook");
        setParam("IDMAIN", db::Value(document));
        InitQuery(false);
        itemByDoc->setChecked(true);
        const TSelectedRows h =
            SelectRows(MainConnectionName, "SELECT NDoc, DateDoc FROM Main WHERE Id = :Id", {{"Id", db::Value(document)}});
        if (!h.Rows.empty())
            setCaption("Проводки по документу № " + Trim(h.Field(0, "NDOC").asString()) + " от " +
                       FormatDateTime("dd/mm/yyyy", h.Field(0, "DATEDOC").asDateTime()));
    }

    if (AskFilterOnOpen && !Filter()) {
        Opened = false;
        return;
    }
    if (!qBuhOper.active()) {
        InitQuery(false);
        qBuhOper.open();
    }
    if (MainShop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qBuhOper;
        AddReportHotKeys(*MainShop, ppp, "", kEntriesReports, false, host);
    }
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

void TfrmBuhOper::ApplyBook(bool Reopen) {
    const int chosen = cbBooks->itemIndex();
    if (chosen >= 0 && size_t(chosen) < bookIds_.size()) IdBook = bookIds_[size_t(chosen)];
    const db::Param* p = qBuhOper.ParamByName("IdBook");
    if (!qBuhOper.active() || !p || !(p->value == db::storedValue(db::Value(IdBook)))) {
        qBuhOper.close();
        setParam("IDBOOK", db::Value(IdBook));
        if (Reopen) {
            InitQuery(false);
            qBuhOper.open();
            refreshMarks();
        }
    }
    // The book list holds the book's chart.
    idBuhPlan_ = qBooks.active() && qBooks.locate("ID", db::Value(IdBook)) ? db::intOf(qBooks, "IDBUHPLAN") : 0;
    // The plan's id is an integer of the database.
    const std::string filter = "IsOpen=1 and IdBuhPlan=" + std::to_string(idBuhPlan_);
    if (pcSchet->FilterText() != filter) {
        const std::string code = pcSchet->CodeText();
        // Kept for the lookups and the list, which read it when they run.
        pcSchet->InSetup = true;
        pcSchet->SetFilterText(filter);
        pcSchet->InSetup = false;
        // The account chosen is looked up again in the new chart.
        if (!Trim(code).empty()) pcSchet->SetCodeText(code);
    }
}

void TfrmBuhOper::InitQuery(bool Open) {
    setParam("IDBOOK", db::Value(IdBook));
    const std::string sql = BuhOperReestrSql(grd->SortFieldList, condition_);
    const bool live = Open && visible();
    if (!live || sql != qBuhOper.SqlText()) qBuhOper.SetSqlText(sql);
    for (db::Param& p : qBuhOper.params().items()) {
        const auto it = params_.find(UpperCaseRus(p.name));
        if (it == params_.end()) continue;
        const db::Value v = db::storedValue(it->second);
        if (qBuhOper.active() && !(p.value == v)) qBuhOper.close();
        p.set(v);
    }
    if (live && !qBuhOper.active()) qBuhOper.open();
}

// ----------------------------------------------------------------- filters

void TfrmBuhOper::releaseAutoFilterButton() {
    btnAutoFilter->setDown(false);
    itemAutoFilter->setChecked(false);
}

void TfrmBuhOper::uncheckByDoc() { itemByDoc->setChecked(false); }

void TfrmBuhOper::AutoFilterClick() {
    SetAutoFilter(!autoFilter_);
    btnAutoFilter->setDown(autoFilter_);
    itemAutoFilter->setChecked(autoFilter_);
    uncheckByDoc();
}

void TfrmBuhOper::SetAutoFilter(bool On) {
    if (On) {
        autoFilter_ = true;
        ApplyAutoFilter();
        dbNavigator->Buttons(nbFilterOff1)->setEnabled(false);
        setCaption("Проводки (автофильтр)");
    } else {
        setCondition(kBookCondition);
        InitQuery(true);
        autoFilter_ = false;
        setCaption("Проводки");
    }
}

void TfrmBuhOper::ApplyAutoFilter() {
    if (!autoFilter_) return;
    const auto begin = DayOfEdit(edtDateBegin), end = DayOfEdit(edtDateEnd);
    if (!begin || !end) return;
    std::string text = "b.IdBook = :IdBook and b.DateOper >= :DateBegin and b.DateOper <= :DateEnd";
    setParam("DATEBEGIN", db::Value(*begin));
    setParam("DATEEND", db::Value(*end));
    if (pcSchet->IdValue() > 0) {
        text += " and (b.DtSchet =:Schet or b.KtSchet=:Schet)";
        setParam("SCHET", db::Value(pcSchet->IdValue()));
    }
    setCondition(text);
    InitQuery(true);
}

bool TfrmBuhOper::Filter() {
    if (!FilterDialog) FilterDialog = make<TfrmBuhOperFilter>("frmBuhOperFilter");
    FilterDialog->SetPlan(idBuhPlan_);
    if (FilterDialog->showModal() != mr::Ok) return false;
    const TSqlCondition c = BuhOperFilterCondition(FilterDialog->Values(), LikeSymbol());
    for (const auto& [name, value] : c.Params) setParam(name, value);
    setCondition(c.Text);
    auto done = [this] {
        itemAutoFilter->setChecked(false);
        uncheckByDoc();
        btnAutoFilter->setDown(false);
        dbNavigator->Buttons(nbFilterOff1)->setEnabled(true);
        setCaption("Проводки (установлен фильтр)");
    };
    try {
        InitQuery(true);
    } catch (...) {
        done();
        throw;
    }
    done();
    return true;
}

void TfrmBuhOper::FilterOff() {
    if (autoFilter_) {
        ApplyAutoFilter();
    } else {
        setCondition(kBookCondition);
        InitQuery(true);
    }
    dbNavigator->Buttons(nbFilterOff1)->setEnabled(false);
    uncheckByDoc();
    releaseAutoFilterButton();
    setCaption(autoFilter_ ? "Проводки (автофильтр)" : "Проводки");
}

void TfrmBuhOper::ShowOpersByDoc() {
    if (!itemByDoc->checked()) {
        const int document = qBuhOper.active() && !qBuhOper.isEmpty() ? db::intOf(qBuhOper, "IDMAIN") : 0;
        if (document <= 0) {
            ShowWarning("Данный режим предназначен для фильтрации проводок, сформированных по документам");
            return;
        }
        itemByDoc->setChecked(true);
        const int id = currentId();
        setCondition("BuhOper.IdMain = :IdMain and BuhOper.IdBook = :IdBook");
        setParam("IDMAIN", db::Value(document));
        InitQuery(true);
        if (id > 0) qBuhOper.locate("ID", db::Value(id));
        const TSelectedRows h =
            SelectRows(MainConnectionName, "SELECT NDoc, DateDoc FROM Main WHERE Id = :Id", {{"Id", db::Value(document)}});
        setCaption("Проводки по документу № " + (h.Rows.empty() ? std::string() : Trim(h.Field(0, "NDOC").asString())) +
                   " от " +
                   (h.Rows.empty() ? std::string()
                                   : FormatDateTime("dd/mm/yyyy", h.Field(0, "DATEDOC").asDateTime())));
    } else {
        if (autoFilter_) {
            ApplyAutoFilter();
        } else {
            setCondition(kBookCondition);
            InitQuery(true);
        }
        itemByDoc->setChecked(false);
        setCaption(autoFilter_ ? "Проводки (автофильтр)" : "Проводки");
    }
    releaseAutoFilterButton();
}

// ------------------------------------------------------------------ search

void TfrmBuhOper::SearchOper() {
    auto* dialog = make<TfrmBuhOperSearch>("frmBuhOperSearch");
    dialog->ShowPageOf(grd->SortFieldList.empty() ? std::string() : grd->SortFieldList.front());
    const bool ok = dialog->showModal() == mr::Ok;
    const TBuhOperSearch s = ok ? dialog->Value() : TBuhOperSearch{};
    dialog->free();
    if (!ok) return;
    grd->SortFieldList = {s.Field};
    grd->SetSortFieldName(s.Field);
    InitQuery(true);
    bool found = false;
    if (!s.Value.isNull() && qBuhOper.active()) {
        db::LocateOptions options;
        options.caseInsensitive = s.IgnoreCase;
        options.partialKey = s.Prefix;
        found = qBuhOper.locate(s.Field, s.Value, options);
    }
    if (!found) ShowWarning("Проводка не найдена");
}

// ------------------------------------------------------------------- marks

void TfrmBuhOper::marked(int Id) {
    qBuhOper.locate("ID", db::Value(Id));
    if (currentId() == Id) {
        const Currency s = moneyOf(qBuhOper, "SUMMA");
        markedSums_[Id] = s;
        markedSum_ = markedSum_ + s;
    } else {
        InsertRecord->UnmarkRecord(Id);
    }
}

void TfrmBuhOper::unmarked(int Id) {
    const auto it = markedSums_.find(Id);
    if (it == markedSums_.end()) return;
    markedSum_ = markedSum_ - it->second;
    markedSums_.erase(it);
}

void TfrmBuhOper::refreshMarks() {
    const bool any = InsertRecord->GetMarkedCount() > 0;
    if (!any) {
        markedSum_ = Currency();
        markedSums_.clear();
    }
    lblSumma->setVisible(any);
    lblSummaValue->setVisible(any);
    lblSummaValue->setCaption(FormatMoneyOrEmpty(markedSum_));
}

// ------------------------------------------------------------ print, preview

void TfrmBuhOper::Print() {
    if (dbNavigator->Buttons(nbPrint1)->Locked()) return;
    qx::report::PrintGrid(*grd, caption());
}

void TfrmBuhOper::PreviewReport(int ReportId) {
    auto field = [this](const char* Name) {
        return std::to_string(qBuhOper.active() && !qBuhOper.isEmpty() ? db::intOf(qBuhOper, Name) : 0);
    };
    PreviewListReport(ReportId,
                      {{"IdBook", std::to_string(IdBook)},
                       {"DtSchet", field("DTSCHET")},
                       {"KtSchet", field("KTSCHET")},
                       {"DtAnalitic", field("DTANALITIC")},
                       {"KtAnalitic", field("KTANALITIC")},
                       {"IdOper", field("ID")},
                       {"IdDocOper", field("IDMAIN")}},
                      &qBuhOper);
}

// ------------------------------------------------------------- filter file

void TfrmBuhOper::readFilterFile() {
    std::ifstream in(FilterFileName(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    auto value = [&lines](const std::string& Name) -> std::optional<std::string> {
        for (const std::string& l : lines)
            if (const size_t eq = l.find('='); eq != std::string::npos && UpperCaseRus(Trim(l.substr(0, eq))) == Name)
                return Trim(l.substr(eq + 1));
        return std::nullopt;
    };
    for (auto [name, edit] : {std::pair{"DATEBEGIN", edtDateBegin}, {"DATEEND", edtDateEnd}})
        if (const auto v = value(name)) {
            const TDateTime d = StrToDateSafe(*v);
            if (!d.isEmptyDate()) setDate(edit, d);
        }
    const auto schet = value("SCHET");
    pcSchet->SetCodeText(schet ? *schet : std::string());
    btnAutoFilter->setDown(true);
    itemAutoFilter->setChecked(true);
    AutoFilterClick();
}

void TfrmBuhOper::writeFilterFile() {
    const std::string file = FilterFileName();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (std::filesystem::exists(file)) ShowError("Ошибка при удалении файла \"" + file + "\"");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const auto begin = DayOfEdit(edtDateBegin), end = DayOfEdit(edtDateEnd);
    out << "DATEBEGIN=" << (begin ? FormatDateTime("dd/mm/yyyy", *begin) : std::string()) << "\r\n";
    out << "DATEEND=" << (end ? FormatDateTime("dd/mm/yyyy", *end) : std::string()) << "\r\n";
    if (pcSchet->IdValue() > 0) out << "SCHET=" << Trim(pcSchet->CodeText()) << "\r\n";
}

// ------------------------------------------------------------ installation

void InstallBuhOperReestr() {
    BuhOperWindows().Reestr = [](TShop&, const TBuhOperReestrRequest& R) {
        auto* w = app().createForm<TfrmBuhOper>("frmBuhOper");
        w->IdBook = R.IdBook;
        w->IdMain = R.IdMain;
        w->CodeReestr = R.CodeReestr > 0 ? R.CodeReestr : 320;
        w->AskFilterOnOpen = R.AskFiltr;
        w->InitForm();
        if (!w->Opened) {
            w->free();
            return false;
        }
        w->show();
        return true;
    };
}
