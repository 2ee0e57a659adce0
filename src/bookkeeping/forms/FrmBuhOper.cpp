/*
 * Shows the entries of one book, or of one document, in a grid with a card for viewing and
 * editing. The filters, the sort order and the book meet in condition_, params_ and the grid's
 * sort list, from which InitQuery builds and binds the statement. The card works on record_, a
 * copy apart from the list: OkClick saves it to the database first and then repeats it in the list
 * row. The caller sets IdBook, IdMain, CodeReestr and AskFilterOnOpen, calls InitForm, and shows
 * the window only if Opened is still true.
 */
#include "bookkeeping/forms/FrmBuhOper.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/BuhOperEdit.h"
#include "bookkeeping/forms/BuhOperSearch.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/value/Keys.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/WaitMessage.h"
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

// The preview button and the report hot keys of the menu use this same number, so both lead to the
// same set of reports.
constexpr int kEntriesReports = 33;
// It already names :IdBook, so BuhOperReestrSql adds no second condition on the book.
constexpr const char* kBookCondition = "b.IdBook =:IdBook ";

// The columns of the statement the grid's fields are ordered by.
const std::map<std::string, std::string>& sortReplaces() {
    // The keys are in upper case because the lookup upper-cases the field name. The aliases are
    // needed since the entries and the joined accounts both have a Name: "NAME" must become
    // "B.Name" to be unambiguous.
    static const std::map<std::string, std::string> r = {
        {"DATEDOC", "B.DateDoc"},    {"DATEOPER", "B.DateOper"},       {"SUMMA", "B.Summa"},
        {"NDOC", "B.NDoc"},          {"IDMAIN", "B.IdMain"},           {"ID", "B.Id"},
        {"NAME", "B.Name"},          {"DTSCHETCODE", "D.Schet"},       {"KTSCHETCODE", "K.Schet"},
        {"DTTYPEANALITIC", "D.Analitic"}, {"KTTYPEANALITIC", "K.Analitic"}};
    return r;
}

// The edit takes a time point in seconds, while TDateTime gives days, so the value is converted on
// the way.
void setDate(DateTimeEdit* E, TDateTime D) {
    E->setValue(std::chrono::time_point_cast<std::chrono::seconds>(D.days()));
}

// Gives zero for a closed or empty list, a missing column and a null, so callers can add the
// result without testing it.
Currency moneyOf(db::DataSet& d, const char* Name) {
    const db::Field* f = d.active() && !d.isEmpty() ? d.findField(Name) : nullptr;
    return f && !f->isNull() ? Currency::fromRaw(f->value().asScaled4()) : Currency();
}

}  // namespace

// Builds the statement of the list from sort fields and a condition. Sort fields DTSCHETCODE and
// ID give "ORDER BY D.SCHET,B.ID". The book is always part of the result, so :IdBook must be bound
// before the query is opened.
std::string BuhOperReestrSql(const std::vector<std::string>& SortFields, const std::string& Condition) {
    std::string order;
    for (const std::string& field : SortFields) {
        // A blank name would leave a stray comma in the ORDER BY.
        if (Trim(field).empty()) continue;
        const auto it = sortReplaces().find(UpperCaseRus(Trim(field)));
        // A field that is not in the table is used under its own name, as for the aliased columns
        // of the SELECT.
        order += (order.empty() ? "" : ",") + (it == sortReplaces().end() ? Trim(field) : it->second);
    }
    // Without a sort field the entries come in the order of their dates.
    if (order.empty()) order = "B.DateOper";
    // Upper-casing lets one replacement catch every spelling of "BuhOper.", which has to go
    // because the FROM clause knows the table only as B. The condition below gets the same
    // treatment, so it must not hold literals whose case matters; such values belong in
    // parameters.
    order = ReplaceAllText(UpperCaseRus(order), "BUHOPER.", "B.");

    std::string where = Condition;
    // A condition that does not mention the book gets it here, so a list never mixes the entries
    // of several books.
    if (UpperCaseRus(where).find(":IDBOOK") == std::string::npos)
        where += (Trim(where).empty() ? "" : " AND ") + std::string("BuhOper.IdBook = :IdBook");
    where = ReplaceAllText(UpperCaseRus(where), "BUHOPER.", "B.");

    // The accounts and the analytic records are joined twice, for debit and for credit. Outer
    // joins keep an entry in the list when one of its sides has no account or no analytic record.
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
    // Books with a negative status are not offered. The order by Id also decides which book
    // InitForm takes when none is asked for.
    qBooks.SetSqlText("SELECT * FROM BuhBooks WHERE Status >= 0\nORDER BY Id");

    dbNavigator = add<TShopNavigator>("dbNavigator");
    dbNavigator->setAlign(Align::Top);
    // The card's buttons show as the rights allow (InitForm).
    dbNavigator->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                   NavBit(nbSeparate1) | NavBit(nbRefresh1) | NavBit(nbFilter1) |
                                   NavBit(nbFilterOff1) | NavBit(nbFullWindow1) | NavBit(nbPrint1) |
                                   NavBit(nbPreview1) | NavBit(nbExit1));
    dbNavigator->SetDataSource(&dsBuhOper);
    dbNavigator->OnBtnRefresh = [this](Component*) { refreshList(); };
    dbNavigator->OnBtnInsert = [this](Component*) { InsertOper(); };
    dbNavigator->OnBtnCopy = [this](Component*) { CopyOper(); };
    dbNavigator->OnBtnEdit = [this](Component*) { EditOper(); };
    dbNavigator->OnBtnDelete = [this](Component*) { DeleteOper(); };
    dbNavigator->OnBtnFilter = [this](Component*) { Filter(); };
    dbNavigator->OnBtnFilterOff = [this](Component*) { FilterOff(); };
    // Shows or hides the card beside the list, but not while an entry is being edited. The card is
    // built before it first appears, and showView fills it afterwards because it does nothing for
    // a hidden card.
    dbNavigator->OnBtnFullWindow = [this](Component*) {
        if (editing_) return;
        if (!pnlCard->visible()) ensureCard();
        pnlCard->setVisible(!pnlCard->visible());
        showView();
    };
    dbNavigator->OnBtnPrint = [this](Component*) { Print(); };
    dbNavigator->OnBtnPreview = [this](Component*) { PreviewReport(kEntriesReports); };
    // Leaves in steps: an edit is dropped and a visible card is closed first, and the window
    // itself closes when no card is open.
    dbNavigator->OnBtnExit = [this](Component*) {
        if (editing_) CancelClick();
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
    // A bar of its own button only, left of the period and the account.
    tbFilter->setAlign(Align::None);
    tbFilter->setBounds(0, 2, 150, 26);
    tbFilter->setShowCaptions(true);
    tbFilter->setAutoSize(true);
    btnAutoFilter = tbFilter->addButton("btnAutoFilter", "Фильтр по условию");
    btnAutoFilter->setStyle(ToolButton::Style::Check);
    btnAutoFilter->setHint("Фильтр по условию");
    btnAutoFilter->OnClick = [this](Component*) { AutoFilterClick(); };
    edtDateBegin = pnlFilter->add<DateTimeEdit>("edtDateBegin");
    edtDateBegin->setBounds(160, 4, 100, 22);
    edtDateEnd = pnlFilter->add<DateTimeEdit>("edtDateEnd");
    edtDateEnd->setBounds(265, 4, 100, 22);
    edtDateEnd->setHint("Автофильтр. Дата конца периода ");
    // Leaving a date field reads the list again only while the automatic filter is on and both
    // dates are filled.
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
    // Opened on 17 March, the window offers 1 to 17 March.
    setDate(edtDateBegin, TDateTime::fromDate(today.year(), today.month(), 1));
    setDate(edtDateEnd, today);

    auto* pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setHeight(22);
    pnlBottom->setCaption("");
    // How many entries are marked ("Отмечено записей: 3"), then their sum.
    pnlInsert = pnlBottom->add<Panel>("pnlInsert");
    pnlInsert->setAlign(Align::Left);
    pnlInsert->setWidth(190);
    pnlInsert->setCaption("");
    pnlInsert->setVisible(false);
    lblSumma = pnlBottom->add<Label>("lblSumma");
    lblSumma->setCaption("Сумма:");
    lblSumma->setBounds(198, 3, 60, 18);
    lblSummaValue = pnlBottom->add<Label>("lblSummaValue");
    lblSummaValue->setBounds(260, 3, 160, 18);
    lblSumma->setVisible(false);
    lblSummaValue->setVisible(false);
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    pnlCard = add<Panel>("pnlCard");
    pnlCard->setAlign(Align::Right);
    pnlCard->setWidth(400);
    pnlCard->setCaption("");
    pnlCard->setVisible(false);
    // The card's page is built the first time it is shown or used.

    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setAlign(Align::Client);
    // Rows are never typed into directly: changes go through the card and SaveBuhOper.
    grd->SetReadOnly(true);
    grd->FieldIDName = "ID";
    grd->ClearColumns();
    for (auto [band, field, title, width] : std::initializer_list<std::tuple<const char*, const char*, const char*, int>>{
             {"Операция", "ISMANUAL", "", 24},
             {"Операция", "DATEOPER", "Дата проводки", 80},
             {"Операция", "NAME", "Содержание", 200},
             {"Операция", "SUMMA", "Сумма", 90},
             {"Дебет", "DTSCHETCODE", "Счет", 50},
             {"Дебет", "DTSCHETNAME", "Наименование", 120},
             {"Дебет", "DTCODEANALITIC", "Код", 60},
             {"Дебет", "DTNAMEANALITIC", "Аналитика", 120},
             {"Кредит", "KTSCHETCODE", "Счет", 50},
             {"Кредит", "KTSCHETNAME", "Наименование", 120},
             {"Кредит", "KTCODEANALITIC", "Код", 60},
             {"Кредит", "KTNAMEANALITIC", "Аналитика", 120},
             {"Документ", "DATEDOC", "Дата документа", 80},
             {"Документ", "NDOC", "Номер документа", 80},
             {"Документ", "IDMAIN", "Документ", 70}}) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
        // "Счет" and "Наименование" stand on both sides: the band's title
        // above them tells the debit from the credit.
        c->setBandCaption(band);
        // A manual entry shows the hand, centred, without text; the column
        // has no caption of its own (not even the field's name).
        if (std::string(field) == "ISMANUAL") {
            c->setTitle(" ");
            c->SetImageComboBox(6);
        }
    }
    // The key (hidden) lets the row indicator show the marks.
    grd->AddServiceColumns();
    grd->setDataSource(&dsBuhOper);
    // By this time the grid holds the new sort fields. InitQuery(false) puts them into the
    // statement without opening it, and the grid receives the finished text.
    grd->OnSort = [this](db::Field*, const std::string&, std::string& NewSql, bool&) {
        InitQuery(false);
        NewSql = qBuhOper.SqlText();
    };
    // Entries that take money back are red, empty ones green.
    grd->OnOutCellPainter = [this](int Row, GridColumn*, const std::string&, const db::Value&, CellStyle& Style,
                                   bool& Done) {
        // The painted row is turned into a row of the data, and its sum is read by that index, so
        // painting does not depend on the current record.
        const int d = grd->dataRow(Row);
        const int f = qBuhOper.fieldIndex("SUMMA");
        if (d < 0 || f < 0) return;
        const db::Value v = qBuhOper.displayValue(d, f);
        // A null sum is neither empty nor negative and keeps the usual colour.
        if (v.isNull()) return;
        const Currency s = Currency::fromRaw(v.asScaled4());
        if (s < Currency()) Style.font.color = color::Red;
        else if (s == Currency()) Style.font.color = color::Green;
        else return;
        // The grid keeps a painter's style only when told it changed it.
        Done = true;
    };
    grd->SetOnDblClick([this](Component*) {
        ensureCard();
        pnlCard->setVisible(true);
        showView();
    });
    // Coming back to the grid ends an edit, and the status bar returns from the hint of a card
    // field to the list of shortcuts.
    grd->OnEnter = [this](Component*) {
        if (editing_) CancelClick();
        StatusBar->setSimplePanel(false);
        StatusBar->ShowShortcuts();
    };
    // The card follows the cursor in the list; showView returns at once while the card is hidden
    // or in use for editing.
    qBuhOper.afterScroll = [this](db::DataSet&) { showView(); };
    // A list read again (or closed) leaves nothing half-edited.
    qBuhOper.beforeClose = [this](db::DataSet&) {
        if (editing_) setEditing(false);
    };
    qBuhOper.afterOpen = [this](db::DataSet&) {
        // Sums in groups of three digits split by a blank ("1 000.00"), as the
        // classic "### ### ##0.00" shows them.
        if (db::Field* f = qBuhOper.findField("SUMMA")) f->setDisplayFormat("#,##0.00");
        if (db::Field* f = qBuhOper.findField("SUMMAV")) f->setDisplayFormat("#,##0.00");
        if (db::Field* f = qBuhOper.findField("CURSV")) f->setDisplayFormat("###.000");
    };

    // Keeps the marked rows by their ID. The two handlers on a single row keep the running sum
    // right, and the refresh handler shows it.
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->Grid = grd;
    InsertRecord->SetFieldId("ID");
    InsertRecord->OnAfterInsertRecord = [this](int Id) { marked(Id); };
    InsertRecord->OnBeforeUnInsertRecord = [this](int Id) { unmarked(Id); };
    InsertRecord->OnRefreshInsertPanel = [this](Component*) { refreshMarks(); };
    InsertRecord->InsertPanel = pnlInsert;
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = InsertRecord->GetMarkIconIndex(Row);
    };
    // Handles plain Enter and Delete and hands the other keys to the marks. Setting Key to 0 stops
    // the key from being handled again.
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            ensureCard();
            pnlCard->setVisible(true);
            showView();
            Key = 0;
            return;
        }
        // Only an unmodified Delete is taken, so Ctrl+Del remains free for deleting the marked
        // entries. A hidden delete button means the user has no right to delete, and the key then
        // does nothing.
        if (Key == vk::Delete && shift::keys(Shift) == shift::None) {
            if (dbNavigator->Buttons(nbDelete1)->visible()) DeleteOper();
            Key = 0;
            return;
        }
        InsertRecord->GridKeyDown(Key, Shift);
    };

    ppp = make<PopupMenu>("ppp");
    itemSort = ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    itemSearch = ppp->add("Поиск", textToShortCut("F7"), [this](Component*) { SearchOper(); });
    // A menu choice does not move the tool button, so it is flipped here. AutoFilterClick then
    // sets both from autoFilter_, which has the last word.
    itemAutoFilter = ppp->add("Автофильтр ", textToShortCut("Ctrl+F"), [this](Component*) {
        btnAutoFilter->setDown(!btnAutoFilter->down());
        AutoFilterClick();
    });
    itemByDoc = ppp->add("Проводки по документу", textToShortCut("Shift+D"), [this](Component*) { ShowOpersByDoc(); });
    itemDeleteMarked = ppp->add("Групповое удаление", textToShortCut("Ctrl+Del"), [this](Component*) { DeleteMarked(); });
    itemDeleteByDoc = ppp->add("Удаление по документу", textToShortCut("Ctrl+F8"), [this](Component*) { DeleteByDoc(); });
    grd->setPopupMenu(ppp);
    // The status bar takes the shortcuts it lists from this menu.
    StatusBar->SourcePopupMenu = ppp;

    // Ctrl+Enter is the card's OK.
    OnShortCut = [this](KeyCode Key, ShiftState Shift) {
        // Returning false leaves the key to its usual handling, so Ctrl+Enter has its special
        // meaning only during an edit.
        if (!editing_ || Key != vk::Return || shift::keys(Shift) != shift::Ctrl) return false;
        OkClick();
        return true;
    };
    // The window comes back where the user left it.
    keepPlace(*this);
    // An unfinished edit is dropped, not saved. The filter file is written while the period and
    // account fields still exist, since the window is freed after closing.
    OnClose = [this](Component*, CloseAction& Action) {
        if (editing_) CancelClick();
        if (qBuhOper.editing()) qBuhOper.cancel();
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        writeFilterFile();
        Action = CloseAction::Free;
    };
}

// The query is a member and can close while the window is being destroyed. Without its handlers it
// cannot call back into controls that are already gone.
TfrmBuhOper::~TfrmBuhOper() { qBuhOper.afterOpen = qBuhOper.afterScroll = qBuhOper.beforeClose = nullptr; }

// Returns 0 when the list is closed or empty, which callers test as "no entry".
int TfrmBuhOper::currentId() const {
    auto& q = const_cast<TcsQuery&>(qBuhOper);
    return q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
}

// The file belongs to a user's profile, a window name and a register code, for example
// "FiltrParam_frmBuhOper_320.tmp". Without a user the path is relative to the working directory.
std::string TfrmBuhOper::FilterFileName() const {
    const std::string profile = MainShop && MainShop->User ? MainShop->User->ProfilePath : std::string();
    return (std::filesystem::path(profile) / ("FiltrParam_" + name() + "_" + std::to_string(CodeReestr) + ".tmp"))
        .string();
}

// Only remembers the text; the list changes when InitQuery runs next.
void TfrmBuhOper::setCondition(const std::string& Text) { condition_ = Text; }

// Names are stored in upper case, as InitQuery looks them up. Values of an earlier filter may stay
// here: InitQuery takes just those that the current statement names.
void TfrmBuhOper::setParam(const std::string& Name, const db::Value& V) { params_[UpperCaseRus(Name)] = V; }

// Keeps bookIds_ in step with the items of the combo box, so item i is the book bookIds_[i]. A
// book without a name still gets a blank item, otherwise the later ones would shift.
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

// Sets up rights, book, filters and caption, then opens the list. A positive IdMain makes it the
// window of one document, without the filters of a whole book. IdBook is an input and an output:
// the book asked for goes in, and the book really shown comes out.
void TfrmBuhOper::InitForm() {
    InitQuery(false);
    Opened = true;
    condition_.clear();
    // The dates of actuality may have changed since another register was open, so they are to be
    // read anew.
    if (MainShop) MainShop->Service<TBuhOper>().ClearDateActualCache();

    // Rights: 1 changes, 2 adds and copies, 3 deletes; the print is locked
    // when rights on printing are in force.
    TButtonSet1 shown = dbNavigator->VisibleButtons() &
                        ~(NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbEdit1) | NavBit(nbDelete1));
    // Rights act through the visibility of the buttons, and InsertOper, CopyOper, EditOper and
    // DeleteOper test that same visibility.
    if (right(1)) shown |= NavBit(nbEdit1);
    if (right(2)) shown |= NavBit(nbInsert1) | NavBit(nbCopy1);
    if (right(3)) shown |= NavBit(nbDelete1);
    dbNavigator->SetVisibleButtons(shown);
    itemDeleteMarked->setEnabled(right(3));
    itemDeleteByDoc->setEnabled(right(3));
    // Without the setting UseRightsOnPrint printing is open to everyone who has the register.
    const bool lockPrint = MainShop && MainShop->UseRightsOnPrint && !right(24);
    dbNavigator->Buttons(nbPrint1)->SetLocked(lockPrint);

    // The book.
    fillBooks();
    // IdBook is replaced by the selected book below, while the later steps still need to know
    // whether the caller named one.
    const int asked = IdBook;
    auto indexOf = [this](int Id) {
        for (size_t i = 0; i < bookIds_.size(); ++i)
            if (bookIds_[i] == Id) return int(i);
        return -1;
    };
    // No book was asked for, so the first one is taken, and the choice is shown only when there
    // are at least two books.
    if (asked <= 0) {
        cbBooks->setItemIndex(bookIds_.empty() ? -1 : 0);
        const bool choice = bookIds_.size() >= 2;
        cbBooks->setVisible(choice);
        cbBooks->setEnabled(choice);
    } else {
        int i = indexOf(asked);
        if (i < 0) {
            // The book may have been added a moment ago, so the list is read once more before the
            // user is warned.
            fillBooks();
            i = indexOf(asked);
        }
        if (i < 0) {
            ShowWarning("Бухгалтерская книга " + std::to_string(asked) + " не найдена в списке. Проверьте настройку");
            // The unknown book is replaced by the first in the list, and the user may choose
            // another.
            cbBooks->setItemIndex(bookIds_.empty() ? -1 : 0);
            cbBooks->setVisible(true);
            cbBooks->setEnabled(true);
        } else {
            cbBooks->setItemIndex(i);
            cbBooks->setVisible(true);
            // A book fixed by the caller is shown but cannot be changed.
            cbBooks->setEnabled(false);
        }
    }
    const int chosen = cbBooks->itemIndex();
    // Without a selected item the book becomes 0, which matches no listed book and brings up the
    // error about the setup.
    IdBook = chosen >= 0 && size_t(chosen) < bookIds_.size() ? bookIds_[size_t(chosen)] : 0;
    if (IdBook <= 0) ShowError(std::string("Не настроен список бухгалтерских книг") + kBooksPlace);

    // The filters of a whole book.
    const bool book = IdMain <= 0;
    // The period, the account and the filter dialog make sense for a whole book only, so the
    // window of a document hides them together with their menu items.
    pnlFilter->setVisible(book);
    dbNavigator->Buttons(nbFilter1)->setVisible(book);
    dbNavigator->Buttons(nbFilterOff1)->setVisible(book);
    itemAutoFilter->setVisible(book);
    itemAutoFilter->setEnabled(book);
    itemByDoc->setVisible(book);
    itemByDoc->setEnabled(book);
    // In the window of a document the book list stays only if the caller named no book and there
    // is more than one to choose from.
    if (!book) cbBooks->setVisible(asked <= 0 && cbBooks->visible());
    // Reading the file switches the automatic filter on and sets its condition, which is why the
    // plain book condition below is skipped in that case.
    if (book && std::filesystem::exists(FilterFileName())) readFilterFile();

    // The layout and the first state of the card are set once, so a repeated InitForm does not
    // undo what the user has changed.
    if (!prepared_) {
        prepared_ = true;
        // The user's own columns and order, kept when the window closes.
        grd->LoadLayoutOfUser();
        setEditing(false);
        pnlCard->setVisible(false);
        dbNavigator->Buttons(nbFullWindow1)->setStyle(ToolButton::Style::Check);
        dbNavigator->Buttons(nbFilterOff1)->setEnabled(false);
    }

    if (book) {
        // With false it binds the book and the chart but does not open the list, because the
        // condition is not settled yet.
        ApplyBook(false);
        if (!autoFilter_) setCondition(kBookCondition);
        // The window is not visible yet, and InitQuery would not open the query even if asked;
        // that is why open is called separately.
        InitQuery(false);
        qBuhOper.open();
    } else {
        ApplyBook(false);
        itemByDoc->setChecked(false);
        const int document = IdMain;
        // Both parameters are named here: IDMAIN is set below, and the book is set again by
        // InitQuery.
        setCondition("BuhOper.IdMain = :IdMain and BuhOper.IdBook = :IdBook");
        setParam("IDMAIN", db::Value(document));
        InitQuery(false);
        // Setting the mark does not run the menu item. A later choice of it therefore leaves the
        // document and shows the whole book.
        itemByDoc->setChecked(true);
        const TSelectedRows h =
            SelectRows(MainConnectionName, "SELECT NDoc, DateDoc FROM Main WHERE Id = :Id", {{"Id", db::Value(document)}});
        // When the document is not found the window keeps its plain caption.
        if (!h.Rows.empty())
            setCaption("Проводки по документу № " + Trim(h.Field(0, "NDOC").asString()) + " от " +
                       FormatDateTime("dd/mm/yyyy", h.Field(0, "DATEDOC").asDateTime()));
    }

    // Cancelling the first filter dialog cancels the opening: Opened goes back to false and the
    // caller frees the window.
    if (AskFilterOnOpen && !Filter()) {
        Opened = false;
        return;
    }
    // The dialog's new parameters close the query, and InitQuery does not open it again in a
    // window that is not shown, so it is opened here.
    if (!qBuhOper.active()) {
        InitQuery(false);
        qBuhOper.open();
    }
    if (MainShop) {
        TReportHotKeyHost host;
        // The hot keys give the report's number as text.
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qBuhOper;
        AddReportHotKeys(*MainShop, ppp, "", kEntriesReports, false, host);
    }
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

// Takes the selected book into IdBook, rebinds the list and moves the account pickers to the chart
// of that book. With Reopen false the list may be left closed, and the caller has to open it.
void TfrmBuhOper::ApplyBook(bool Reopen) {
    const int chosen = cbBooks->itemIndex();
    if (chosen >= 0 && size_t(chosen) < bookIds_.size()) IdBook = bookIds_[size_t(chosen)];
    const db::Param* p = qBuhOper.ParamByName("IdBook");
    // Parameters hold values in their stored form, so the new id is converted before the
    // comparison. An open list that already shows this book is not read again.
    if (!qBuhOper.active() || !p || !(p->value == db::storedValue(db::Value(IdBook)))) {
        qBuhOper.close();
        setParam("IDBOOK", db::Value(IdBook));
        if (Reopen) {
            InitQuery(false);
            qBuhOper.open();
            // The sum and count of the marks are shown afresh after the list has changed.
            refreshMarks();
        }
    }
    // The book list holds the book's chart.
    idBuhPlan_ = qBooks.active() && qBooks.locate("ID", db::Value(IdBook)) ? db::intOf(qBooks, "IDBUHPLAN") : 0;
    // The plan's id is an integer of the database.
    const std::string filter = "IsOpen=1 and IdBuhPlan=" + std::to_string(idBuhPlan_);
    // An unchanged chart leaves the picker alone, which saves a new lookup of the account.
    if (pcSchet->FilterText() != filter) {
        const std::string code = pcSchet->CodeText();
        // Kept for the lookups and the list, which read it when they run.
        pcSchet->InSetup = true;
        pcSchet->SetFilterText(filter);
        pcSchet->InSetup = false;
        // The account chosen is looked up again in the new chart.
        if (!Trim(code).empty()) pcSchet->SetCodeText(code);
    }
    // The filter is remembered because the card may not exist yet; ensureCard applies it once the
    // card is built.
    cardFilter_ = filter;
    applyCardChart();
}

void TfrmBuhOper::applyCardChart() {
    // Before the card exists there is nothing to set, and cardFilter_ waits for it.
    if (!pcCard) return;
    // The card offers the accounts of the same chart. Before the window is
    // shown its pickers have read nothing yet, so they take the filter into
    // the statements they build when first used.
    for (TcsPanelCode* p : {pcDtSchet, pcKtSchet}) {
        // Books that share a chart give the same filter text, so the pickers then keep what they
        // have.
        if (p->FilterText() == cardFilter_) continue;
        p->InSetup = !visible();
        p->SetFilterText(cardFilter_);
        p->InSetup = false;
    }
}

// Builds the card at first need and brings it up to date with what happened before: the chart of
// the book and the editing state. Methods that touch the card's controls call this first, since
// those pointers are null until then.
void TfrmBuhOper::ensureCard() {
    if (pcCard) return;
    buildCard();
    applyCardChart();
    pnlEdit->setEnabled(editing_);
    memDescription->setEnabled(editing_);
    btnOk->setEnabled(editing_);
    btnCancel->setEnabled(editing_);
}

// Builds the statement from the sort fields and condition_, binds the values from params_ and,
// when asked in a visible window, opens the list. Set condition_ and the parameters before calling
// it.
void TfrmBuhOper::InitQuery(bool Open) {
    setParam("IDBOOK", db::Value(IdBook));
    const std::string sql = BuhOperReestrSql(grd->SortFieldList, condition_);
    // In a window not yet shown, Open has no effect: InitForm opens the list itself once
    // everything is set.
    const bool live = Open && visible();
    // In a live list an unchanged statement is not set again, so if the parameters are the same
    // too, the list stays open as it is.
    if (!live || sql != qBuhOper.SqlText()) qBuhOper.SetSqlText(sql);
    for (db::Param& p : qBuhOper.params().items()) {
        const auto it = params_.find(UpperCaseRus(p.name));
        // A parameter without a remembered value is left as it is.
        if (it == params_.end()) continue;
        const db::Value v = db::storedValue(it->second);
        // A new value takes effect only when the query is opened again, so a differing one closes
        // it first. Changing DATEEND from 30 to 31 March does this although the text of the
        // statement is the same.
        if (qBuhOper.active() && !(p.value == v)) qBuhOper.close();
        p.set(v);
    }
    if (live && !qBuhOper.active()) qBuhOper.open();
}

// ----------------------------------------------------------------- filters

void TfrmBuhOper::releaseAutoFilterButton() {
    // Changes just the look of the button and the menu item. autoFilter_ keeps its value, and
    // FilterOff and ShowOpersByDoc go on reading it.
    btnAutoFilter->setDown(false);
    itemAutoFilter->setChecked(false);
}

void TfrmBuhOper::uncheckByDoc() { itemByDoc->setChecked(false); }

// The new state comes from autoFilter_, not from the button, so a click, the menu and the filter
// file can all call this.
void TfrmBuhOper::AutoFilterClick() {
    SetAutoFilter(!autoFilter_);
    btnAutoFilter->setDown(autoFilter_);
    itemAutoFilter->setChecked(autoFilter_);
    uncheckByDoc();
}

// Switches between the period filter and the whole book and sets the caption to match.
void TfrmBuhOper::SetAutoFilter(bool On) {
    if (On) {
        // The flag must be raised first, because ApplyAutoFilter returns at once while it is down.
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

// Called whenever the period or the account changes. It does nothing if the filter is off or a
// date is empty, and the list then keeps its last condition. Both ends of the period are included.
void TfrmBuhOper::ApplyAutoFilter() {
    if (!autoFilter_) return;
    const auto begin = DayOfEdit(edtDateBegin), end = DayOfEdit(edtDateEnd);
    if (!begin || !end) return;
    std::string text = "b.IdBook = :IdBook and b.DateOper >= :DateBegin and b.DateOper <= :DateEnd";
    setParam("DATEBEGIN", db::Value(*begin));
    setParam("DATEEND", db::Value(*end));
    // The account may stand on either side of an entry, and one parameter serves both comparisons.
    // Without an account SCHET is not named, so an old value in params_ does no harm.
    if (pcSchet->IdValue() > 0) {
        text += " and (b.DtSchet =:Schet or b.KtSchet=:Schet)";
        setParam("SCHET", db::Value(pcSchet->IdValue()));
    }
    setCondition(text);
    InitQuery(true);
}

// Shows the filter dialog and applies its condition. Returns false on Cancel, leaving the list,
// the condition and the caption as they were; InitForm uses this to give up the opening.
bool TfrmBuhOper::Filter() {
    // The dialog is made once and kept, so the next call shows the values of the last one.
    if (!FilterDialog) FilterDialog = make<TfrmBuhOperFilter>("frmBuhOperFilter");
    FilterDialog->SetPlan(idBuhPlan_);
    if (FilterDialog->showModal() != mr::Ok) return false;
    const TSqlCondition c = BuhOperFilterCondition(FilterDialog->Values(), LikeSymbol());
    // The values have to be in params_ before InitQuery runs, since it binds them by name.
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
        // If the query fails, the new condition is already stored, so the buttons and the caption
        // are still brought in line with it before the error goes on to the caller.
        InitQuery(true);
    } catch (...) {
        done();
        throw;
    }
    done();
    return true;
}

// Takes off the dialog's filter. With the automatic filter on, the list returns to its period,
// otherwise to the whole book.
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

// Switches between the entries of the current row's document and the former list. The mark of the
// menu item is the state: unmarked means narrow the list, marked means go back.
void TfrmBuhOper::ShowOpersByDoc() {
    if (!itemByDoc->checked()) {
        const int document = qBuhOper.active() && !qBuhOper.isEmpty() ? db::intOf(qBuhOper, "IDMAIN") : 0;
        // An entry that belongs to no document has no group to show, and neither does an empty
        // list.
        if (document <= 0) {
            ShowWarning("Данный режим предназначен для фильтрации проводок, сформированных по документам");
            return;
        }
        itemByDoc->setChecked(true);
        // The list is read again below, so the entry is remembered to put the cursor back on it.
        const int id = currentId();
        setCondition("BuhOper.IdMain = :IdMain and BuhOper.IdBook = :IdBook");
        setParam("IDMAIN", db::Value(document));
        InitQuery(true);
        if (id > 0) qBuhOper.locate("ID", db::Value(id));
        const TSelectedRows h =
            SelectRows(MainConnectionName, "SELECT NDoc, DateDoc FROM Main WHERE Id = :Id", {{"Id", db::Value(document)}});
        // If the document's own row is not found, the number and the date stay blank, but the
        // entries are shown all the same.
        setCaption("Проводки по документу № " + (h.Rows.empty() ? std::string() : Trim(h.Field(0, "NDOC").asString())) +
                   " от " +
                   (h.Rows.empty() ? std::string()
                                   : FormatDateTime("dd/mm/yyyy", h.Field(0, "DATEDOC").asDateTime())));
    } else {
        // Goes back to the period filter or to the whole book, whichever autoFilter_ says.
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
    // A new dialog is made for each search and freed before the list is read.
    auto* dialog = make<TfrmBuhOperSearch>("frmBuhOperSearch");
    // The first sort field decides the page, so a list sorted by name opens on the name.
    dialog->ShowPageOf(grd->SortFieldList.empty() ? std::string() : grd->SortFieldList.front());
    const bool ok = dialog->showModal() == mr::Ok;
    // The answer is copied out while the dialog still exists.
    const TBuhOperSearch s = ok ? dialog->Value() : TBuhOperSearch{};
    dialog->free();
    if (!ok) return;
    // The list is sorted by the column searched, so the entries next to the one found have similar
    // values. This happens even when nothing was typed.
    grd->SortFieldList = {s.Field};
    grd->SetSortFieldName(s.Field);
    InitQuery(true);
    bool found = false;
    // An empty field counts as not found and does not search for nulls.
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
    // The sum is read from the current row, so the cursor has to stand on the marked entry first.
    qBuhOper.locate("ID", db::Value(Id));
    if (currentId() == Id) {
        const Currency s = moneyOf(qBuhOper, "SUMMA");
        // The sum is kept per entry, so that unmarking later takes away exactly what was added
        // here.
        markedSums_[Id] = s;
        markedSum_ = markedSum_ + s;
    } else {
        // An entry that is not in the list has no sum to read, so its mark is taken off again.
        InsertRecord->UnmarkRecord(Id);
    }
}

void TfrmBuhOper::unmarked(int Id) {
    const auto it = markedSums_.find(Id);
    if (it == markedSums_.end()) return;
    markedSum_ = markedSum_ - it->second;
    markedSums_.erase(it);
}

// Shows the sum while anything is marked. With no marks left both the sum and its parts are
// cleared, so the next marking starts from zero.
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
    // The lock set by InitForm is tested here as well, so the method refuses by itself however it
    // is called.
    if (dbNavigator->Buttons(nbPrint1)->Locked()) return;
    qx::report::PrintGrid(*grd, caption());
}

// Hands the report the book, the ids of the current entry and the list itself. Without a current
// row the ids are 0, so a report can still be chosen on an empty list.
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
    // The file is read in binary mode and written with "\r\n", so the carriage return is cut off
    // by hand; otherwise it would stay at the end of each line.
    std::ifstream in(FilterFileName(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Finds the first line "NAME=value" with this name in any letter case. A missing line gives no
    // value, while "DATEEND=" gives an empty one.
    auto value = [&lines](const std::string& Name) -> std::optional<std::string> {
        for (const std::string& l : lines)
            if (const size_t eq = l.find('='); eq != std::string::npos && UpperCaseRus(Trim(l.substr(0, eq))) == Name)
                return Trim(l.substr(eq + 1));
        return std::nullopt;
    };
    for (auto [name, edit] : {std::pair{"DATEBEGIN", edtDateBegin}, {"DATEEND", edtDateEnd}})
        if (const auto v = value(name)) {
            const TDateTime d = StrToDateSafe(*v);
            // An empty or unreadable date leaves the field at its default, the current month up to
            // today.
            if (!d.isEmptyDate()) setDate(edit, d);
        }
    const auto schet = value("SCHET");
    // Without a stored account the picker is cleared, and the filter goes by the period alone.
    pcSchet->SetCodeText(schet ? *schet : std::string());
    // AutoFilterClick below flips autoFilter_, so it turns the filter on because the flag is still
    // down when InitForm reads the file.
    btnAutoFilter->setDown(true);
    itemAutoFilter->setChecked(true);
    AutoFilterClick();
}

// Stores the period and the account for the next opening. The names and the date format must match
// those that readFilterFile looks for.
void TfrmBuhOper::writeFilterFile() {
    const std::string file = FilterFileName();
    std::error_code ec;
    // With the error code the removal does not throw, and a file that was not there is no error;
    // the check below tells whether an old one is still in the way.
    std::filesystem::remove(file, ec);
    if (std::filesystem::exists(file)) ShowError("Ошибка при удалении файла \"" + file + "\"");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // An empty date is written as an empty value, which the reader passes over.
    const auto begin = DayOfEdit(edtDateBegin), end = DayOfEdit(edtDateEnd);
    out << "DATEBEGIN=" << (begin ? FormatDateTime("dd/mm/yyyy", *begin) : std::string()) << "\r\n";
    out << "DATEEND=" << (end ? FormatDateTime("dd/mm/yyyy", *end) : std::string()) << "\r\n";
    // The account is stored by its code, not its id, and the line is left out when none is chosen.
    if (pcSchet->IdValue() > 0) out << "SCHET=" << Trim(pcSchet->CodeText()) << "\r\n";
}

// --------------------------------------------------------------- the card

namespace {

// Copies a row into a record. It serves both the row of the list and a row read straight from
// BuhOper, since the list selects B.* and so has the same columns.
TBuhOperRecord recordOf(const db::DataSet& d) {
    TBuhOperRecord r;
    r.Id = db::intOf(d, "ID");
    r.IdBook = db::intOf(d, "IDBOOK");
    r.IdMain = db::intOf(d, "IDMAIN");
    r.IsManual = db::intOf(d, "ISMANUAL");
    r.DateOper = db::dateOf(d, "DATEOPER");
    r.DateDoc = db::dateOf(d, "DATEDOC");
    r.NDoc = db::textOf(d, "NDOC");
    r.Name = db::textOf(d, "NAME");
    r.Description = db::textOf(d, "DESCRIPTION");
    r.DtSchet = db::intOf(d, "DTSCHET");
    r.KtSchet = db::intOf(d, "KTSCHET");
    r.DtAnalitic = db::intOf(d, "DTANALITIC");
    r.KtAnalitic = db::intOf(d, "KTANALITIC");
    r.Summa = db::moneyOf(d, "SUMMA");
    r.SummaV = db::moneyOf(d, "SUMMAV");
    r.CursV = db::moneyOf(d, "CURSV");
    r.IdValuta = db::intOf(d, "IDVALUTA");
    return r;
}

std::string moneyText(Currency Value) { return FormatNumberByFormat(",0.00;-,0.00", Value.toDouble()); }

}  // namespace

// Without a shop or a user there are no rights at all. The rights are those of the register
// CodeReestr, so that code must be set before InitForm.
bool TfrmBuhOper::right(int Right) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(CodeReestr, Right);
}

// Builds the two pages of the card. The view panel and the edit panel fill the same page, and
// setCardMode shows one of them at a time.
void TfrmBuhOper::buildCard() {
    // pcCard is assigned before anything else: setCardMode at the end calls ensureCard, which
    // would start building the card again if the pointer were still null.
    pcCard = pnlCard->add<PageControl>("pcCard");
    pcCard->setAlign(Align::Client);
    tsOper = pcCard->addPage("tsOper", "Операция (Просмотр)");
    tsDescription = pcCard->addPage("tsDescription", "Описание");

    // What the current entry is, read-only.
    pnlView = tsOper->add<Panel>("pnlView");
    pnlView->setAlign(Align::Client);
    pnlView->setCaption("");
    int top = 8;
    // Adds a caption and a value label and moves top down by 22, so the lines stand at 8, 30, 52
    // and so on in the order of the calls.
    auto viewLine = [&](const char* Name, const char* Caption) {
        auto* title = pnlView->add<Label>(std::string(Name) + "Title");
        title->setCaption(Caption);
        title->setBounds(8, top, 70, 18);
        auto* value = pnlView->add<Label>(Name);
        value->setBounds(84, top, 292, 18);
        top += 22;
        return value;
    };
    lblViewNDoc = viewLine("lblViewNDoc", "Док.№");
    lblViewDateDoc = viewLine("lblViewDateDoc", "от");
    lblViewDateOper = viewLine("lblViewDateOper", "Дата");
    lblViewDt = viewLine("lblViewDt", "ДТ");
    lblViewDtAnalitic = viewLine("lblViewDtAnalitic", "");
    lblViewKt = viewLine("lblViewKt", "КТ");
    lblViewKtAnalitic = viewLine("lblViewKtAnalitic", "");
    lblViewSumma = viewLine("lblViewSumma", "Сумма");
    lblViewName = viewLine("lblViewName", "Операция");

    // The fields of a new, copied or changed entry.
    pnlEdit = tsOper->add<Panel>("pnlEdit");
    pnlEdit->setAlign(Align::Client);
    pnlEdit->setCaption("");
    top = 8;
    auto title = [&](const char* Caption, int Left = 8) {
        auto* l = pnlEdit->add<Label>();
        l->setCaption(Caption);
        l->setBounds(Left, top + 3, Left == 8 ? 64 : 40, 18);
    };
    const TDateTime today = TDateTime::today();
    title("Дата");
    edtDateOper = pnlEdit->add<DateTimeEdit>("edtDateOper");
    edtDateOper->setBounds(76, top, 100, 22);
    edtDateOper->setHint("Дата проводки");
    title("от", 184);
    edtDateDoc = pnlEdit->add<DateTimeEdit>("edtDateDoc");
    edtDateDoc->setBounds(212, top, 100, 22);
    edtDateDoc->setHint("Дата документа");
    setDate(edtDateOper, today);
    setDate(edtDateDoc, today);
    // The entry's date is the document's too, unless that is changed after.
    edtDateOper->OnChange = [this](Component*) {
        // loading_ marks changes made by the program and editing_ the time of an edit, so filling
        // the card does not count as typing.
        if (loading_ || !editing_) return;
        if (const auto d = DayOfEdit(edtDateOper)) {
            // The flag keeps the document date's own handler quiet during setDate; record_ gets
            // both dates directly below.
            loading_ = true;
            setDate(edtDateDoc, *d);
            loading_ = false;
            record_.DateOper = *d;
            record_.DateDoc = *d;
        }
    };
    // OkClick does not read the document's date again, so this handler is what carries a typed one
    // into record_.
    edtDateDoc->OnChange = [this](Component*) {
        if (loading_ || !editing_) return;
        if (const auto d = DayOfEdit(edtDateDoc)) record_.DateDoc = *d;
    };
    top += 28;
    title("Док.№");
    edtNDoc = pnlEdit->add<Edit>("edtNDoc");
    edtNDoc->setBounds(76, top, 236, 22);
    edtNDoc->setHint("Номер документа");
    int ndocWidth = 0;
    // The field takes no more characters than the database column holds. If the length is unknown,
    // no limit is set.
    if (MainShop && MainShop->GetFieldLength("BuhOper", "NDoc", ndocWidth) && ndocWidth > 0)
        edtNDoc->setMaxLength(ndocWidth);
    edtNDoc->OnExit = [this](Component*) {
        if (editing_) record_.NDoc = edtNDoc->text();
    };
    top += 28;
    // Debit and credit get the same controls and handlers. Each handler captures its own debit by
    // value, so it keeps its side after the loop has ended.
    for (const bool debit : {true, false}) {
        title(debit ? "ДТ" : "КТ");
        auto* account = pnlEdit->add<TcsPanelCode>(debit ? "pcDtSchet" : "pcKtSchet");
        account->setBounds(76, top, 300, 26);
        account->TableName = "BuhPlanSchet";
        account->SetFieldCode("Schet");
        account->SetFieldName("NAME");
        account->DefaultOrder = "Schet";
        account->setHint("План счетов  F2 - вызов справочника");
        // Remembers what was typed before the lookup, so that sideAccount can tell an unknown code
        // from an empty field.
        account->BeforeUserSetCode = [this, debit, account](Component*) {
            (debit ? typedDt_ : typedKt_) = Trim(account->EditCodeText());
        };
        // Enter in the code applies the account before the focus moves on.
        account->AfterUserSetCode = [this, debit, account](Component* Sender) {
            if (loading_) return;
            if (Sender == account->CodeEdit()) account->UserSetCode();
            applyAccount(debit);
        };
        top += 30;
        auto* analitic = pnlEdit->add<TShopCommonSprPanelCode>(debit ? "pcDtAnalitic" : "pcKtAnalitic");
        analitic->setBounds(76, top, 300, 26);
        analitic->setHint("Аналитический справочник  F2 - вызов справочника");
        analitic->setVisible(false);
        analitic->SetEnabled(false);
        // The list opens on the records of the account's reference.
        analitic->BeforeButtonClick = [this, debit](Component*) {
            // While the program fills the card the account must not be applied again from here.
            if (loading_) return;
            applyAccount(debit);
        };
        analitic->AfterUserSetCode = [this, debit, analitic](Component*) {
            // An id below zero means no record was found and is stored as 0.
            if (loading_ || !editing_) return;
            (debit ? record_.DtAnalitic : record_.KtAnalitic) = std::max(0, analitic->IdValue());
        };
        top += 30;
        (debit ? pcDtSchet : pcKtSchet) = account;
        (debit ? pcDtAnalitic : pcKtAnalitic) = analitic;
    }
    title("Сумма");
    edtSumma = pnlEdit->add<TEditNumber>("edtSumma");
    edtSumma->setBounds(76, top, 120, 22);
    edtSumma->SetDecimalCount(2);
    // Negative sums are allowed, since an entry may take money back.
    edtSumma->SetLetMinus(true);
    edtSumma->setHint("Сумма проводки в рублях");
    edtSumma->OnExit = [this](Component*) {
        // The value travels as an integer with four decimals, 12.34 as 123400, so no rounding of a
        // floating-point number comes in.
        if (editing_) record_.Summa = Currency::fromRaw(edtSumma->valueScaled4());
    };
    top += 28;
    title("Валюта");
    edtSummaV = pnlEdit->add<TEditNumber>("edtSummaV");
    edtSummaV->setBounds(76, top, 100, 22);
    edtSummaV->SetDecimalCount(2);
    edtSummaV->SetLetMinus(true);
    // The sum in currency and the rate are shown but cannot be typed; they are saved as they stand
    // in record_.
    edtSummaV->setReadOnly(true);
    title("Курс", 184);
    edtCursV = pnlEdit->add<TEditNumber>("edtCursV");
    edtCursV->setBounds(228, top, 90, 22);
    edtCursV->SetDecimalCount(4);
    edtCursV->setReadOnly(true);
    top += 28;
    title("Операция");
    top += 20;
    memName = pnlEdit->add<Memo>("memName");
    memName->setBounds(8, top, 368, 60);
    memName->setHint("Операция");
    top += 66;
    btnOk = pnlEdit->add<Button>("btnOk");
    btnOk->setCaption("OK");
    btnOk->setBounds(8, top, 90, 26);
    btnOk->OnClick = [this](Component*) { OkClick(); };
    btnCancel = pnlEdit->add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(106, top, 90, 26);
    btnCancel->OnClick = [this](Component*) { CancelClick(); };

    memDescription = tsDescription->add<Memo>("memDescription");
    memDescription->setAlign(Align::Client);
    memDescription->setHint("Описание");

    // A field entered says in the status bar what it holds.
    for (Control* c : std::initializer_list<Control*>{edtDateOper, edtDateDoc, edtNDoc, pcDtSchet->CodeEdit(),
                                                      pcKtSchet->CodeEdit(), pcDtAnalitic->CodeEdit(),
                                                      pcKtAnalitic->CodeEdit(), edtSumma, memName, memDescription}) {
        // For a picker the focus goes to its inner code field, while the hint is set on the picker
        // itself, so the parent's hint is used.
        Control* owner = c->parent() == pnlEdit || c == memDescription ? c : c->parent();
        c->OnEnter = [this, owner](Component*) {
            StatusBar->setSimplePanel(true);
            StatusBar->setSimpleText(owner->hint());
        };
    }
    // A new card starts in view mode.
    setCardMode(cmView);
}

// Changes the page's title and the panel shown. The mode also decides later whether OkClick saves
// a new entry or changes an old one, so it must be set before the edit begins.
void TfrmBuhOper::setCardMode(int Mode) {
    ensureCard();
    cardMode_ = Mode;
    tsOper->setCaption(Mode == cmAdd    ? "Операция (Добавление)"
                       : Mode == cmEdit ? "Операция (Редактирование)"
                                        : "Операция (Просмотр)");
    pnlView->setVisible(Mode == cmView);
    pnlEdit->setVisible(Mode != cmView);
}

// Turns the edit on or off for the whole window. Off also returns the card to view mode, whether
// the edit was saved or dropped, so whoever still needs cardMode_ must read it before this call.
void TfrmBuhOper::setEditing(bool On) {
    editing_ = On;
    if (On) ensureCard();
    if (pcCard) {
        pnlEdit->setEnabled(On);
        memDescription->setEnabled(On);
        btnOk->setEnabled(On);
        btnCancel->setEnabled(On);
    }
    // The grid is locked during an edit, so the current row cannot change under the card.
    grd->setEnabled(!On);
    if (On) {
        pnlCard->setVisible(true);
        return;
    }
    if (pcCard) setCardMode(cmView);
    // The grid's OnEnter calls CancelClick only while editing_ is set; it is already down here, so
    // the focus change does not start a second round.
    if (visible()) setActiveControl(grd);
    // Runs last, because showView does nothing while editing_ is set.
    showView();
}

// Fills the view labels from the current row. A closed or empty list clears them, so that no old
// entry stays on the card.
void TfrmBuhOper::showView() {
    if (!pnlCard->visible() || editing_) return;
    ensureCard();
    const bool any = qBuhOper.active() && !qBuhOper.isEmpty();
    auto text = [&](const char* Name) { return any ? Trim(db::textOf(qBuhOper, Name)) : std::string(); };
    // Puts a code and a name together without a stray blank when one is missing: "51" and
    // "Расчетный счет" give "51 Расчетный счет", and "51" alone gives "51".
    auto join = [](const std::string& Code, const std::string& Name) {
        return Code.empty() ? Name : Name.empty() ? Code : Code + " " + Name;
    };
    lblViewNDoc->setCaption(text("NDOC"));
    lblViewDateDoc->setCaption(any ? DateToStrOrEmpty(db::dateOf(qBuhOper, "DATEDOC")) : std::string());
    lblViewDateOper->setCaption(any ? DateToStrOrEmpty(db::dateOf(qBuhOper, "DATEOPER")) : std::string());
    lblViewDt->setCaption(join(text("DTSCHETCODE"), text("DTSCHETNAME")));
    lblViewKt->setCaption(join(text("KTSCHETCODE"), text("KTSCHETNAME")));
    // A side shows its analytic record only when its account keeps them.
    lblViewDtAnalitic->setCaption(any && db::intOf(qBuhOper, "DTTYPEANALITIC") > 0
                                      ? join(text("DTCODEANALITIC"), text("DTNAMEANALITIC"))
                                      : std::string());
    lblViewKtAnalitic->setCaption(any && db::intOf(qBuhOper, "KTTYPEANALITIC") > 0
                                      ? join(text("KTCODEANALITIC"), text("KTNAMEANALITIC"))
                                      : std::string());
    lblViewSumma->setCaption(any ? moneyText(db::moneyOf(qBuhOper, "SUMMA")) : std::string());
    lblViewName->setCaption(text("NAME"));
}

// Returns the id of the chosen account, 0 for an empty side and -1 when a code was typed that
// matched no account. The difference lets the save treat a wrong code otherwise than a missing
// one.
int TfrmBuhOper::sideAccount(bool Debit) const {
    const int id = (Debit ? pcDtSchet : pcKtSchet)->IdValue();
    if (id > 0) return id;
    return (Debit ? typedDt_ : typedKt_).empty() ? 0 : -1;
}

// A disabled picker means the account keeps no analytic records, so the side then gives 0 whatever
// the picker holds.
int TfrmBuhOper::sideAnalitic(bool Debit) const {
    const TShopCommonSprPanelCode* p = Debit ? pcDtAnalitic : pcKtAnalitic;
    return p->Enabled() ? std::max(0, p->IdValue()) : 0;
}

// Brings a side in line with its account: the account goes into record_, and the analytic picker
// is shown or hidden by the kind of records the account keeps.
void TfrmBuhOper::applyAccount(bool Debit) {
    TcsPanelCode* account = Debit ? pcDtSchet : pcKtSchet;
    TShopCommonSprPanelCode* analitic = Debit ? pcDtAnalitic : pcKtAnalitic;
    const int id = account->IdValue();
    const int kind = id > 0 && MainShop ? ReadOperAccount(*MainShop, id).Analitic : 0;
    (Debit ? record_.DtSchet : record_.KtSchet) = sideAccount(Debit);
    // The former value is put back at the end instead of false, so a caller that was already
    // loading stays so.
    const bool was = loading_;
    loading_ = true;
    if (kind > 0) {
        // A record chosen earlier belongs to the former reference and is dropped when the kind
        // changes. With the same kind it stays, for example when one account is replaced by
        // another that keeps the same records.
        if (analitic->IdTypeSpr() != kind) {
            analitic->SetIdTypeSpr(kind);
            if (analitic->IdValue() > 0) analitic->SetIdValue(0);
        }
        analitic->SetEnabled(true);
        analitic->setVisible(true);
    } else {
        analitic->SetEnabled(false);
        analitic->setVisible(false);
        // The hidden picker is emptied too, so no record of the former account comes back later.
        if (analitic->IdValue() > 0) analitic->SetIdValue(0);
    }
    loading_ = was;
    (Debit ? record_.DtAnalitic : record_.KtAnalitic) = sideAnalitic(Debit);
}

void TfrmBuhOper::fillCard(const TBuhOperRecord& R, bool WithDates) {
    ensureCard();
    loading_ = true;
    // Without WithDates the two date fields keep what they show.
    if (WithDates) {
        setDate(edtDateOper, R.DateOper);
        setDate(edtDateDoc, R.DateDoc);
    }
    edtNDoc->setText(R.NDoc);
    memName->setText(R.Name);
    memDescription->setText(R.Description);
    pcDtSchet->SetIdValue(std::max(0, R.DtSchet));
    pcKtSchet->SetIdValue(std::max(0, R.KtSchet));
    // Texts typed for an earlier entry are forgotten; otherwise sideAccount would report an empty
    // side as an unknown code.
    typedDt_.clear();
    typedKt_.clear();
    loading_ = false;
    applyAccount(true);
    applyAccount(false);
    loading_ = true;
    for (const bool debit : {true, false}) {
        TShopCommonSprPanelCode* analitic = debit ? pcDtAnalitic : pcKtAnalitic;
        if (analitic->Enabled()) analitic->SetIdValue(std::max(0, debit ? R.DtAnalitic : R.KtAnalitic));
    }
    edtSumma->setMoney(R.Summa);
    edtSummaV->setMoney(R.SummaV);
    edtCursV->setMoney(R.CursV);
    loading_ = false;
    record_.DtAnalitic = sideAnalitic(true);
    record_.KtAnalitic = sideAnalitic(false);
}

// Starts a new entry on the card. Nothing is written to the database before OkClick.
void TfrmBuhOper::InsertOper() {
    if (editing_ || !MainShop || !dbNavigator->Buttons(nbInsert1)->visible()) return;
    ensureCard();
    record_ = TBuhOperRecord{};
    // The id is taken now, so the save and the new list row use the same one.
    record_.Id = MainShop->idGenerator().NextId("BuhOper");
    record_.IsManual = 1;
    // In the window of a document the new entry belongs to that document; in the window of a book
    // IdMain is 0 or less.
    record_.IdMain = IdMain;
    record_.IdBook = IdBook;
    record_.DateOper = record_.DateDoc = TDateTime::today();
    // The dates, the number and the texts stay as the last entry left them.
    loading_ = true;
    for (TcsPanelCode* p : std::initializer_list<TcsPanelCode*>{pcDtSchet, pcKtSchet, pcDtAnalitic, pcKtAnalitic})
        p->SetIdValue(0);
    typedDt_.clear();
    typedKt_.clear();
    loading_ = false;
    // No account is chosen, so these calls hide the analytic pickers of both sides.
    applyAccount(true);
    applyAccount(false);
    setCardMode(cmAdd);
    setEditing(true);
    edtSumma->setMoney(Currency());
    edtSummaV->setMoney(Currency());
    edtCursV->setMoney(Currency());
    pcCard->setActivePage(tsOper);
    setActiveControl(edtDateOper);
}

// Starts a new entry with the values of the current one, under a new id. The source is read from
// the list row.
void TfrmBuhOper::CopyOper() {
    if (editing_ || !MainShop || !dbNavigator->Buttons(nbCopy1)->visible() || currentId() <= 0) return;
    ensureCard();
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    TBuhOperRecord source = recordOf(qBuhOper);
    // An entry copied from a period closed for one of its accounts starts
    // at the book's date of actuality.
    TDateTime dateOper = source.DateOper, dateDoc = source.DateDoc;
    // One closed account is enough. For an entry of 15 January whose account is actual from 1
    // February, both dates move to the book's date of actuality.
    for (const int schet : {source.DtSchet, source.KtSchet})
        if (schet > 0 && source.DateOper < entries.GetSchetDateActual(source.IdBook, schet)) {
            dateOper = dateDoc = entries.GetBookDateActual(source.IdBook);
            break;
        }
    record_ = source;
    record_.Id = MainShop->idGenerator().NextId("BuhOper");
    // A copy is made by hand, whatever it was made from: the next generation
    // of the document's entries must not take it away.
    record_.IsManual = 1;
    // In the window of a whole book the copy is cut loose from the source's document; in the
    // window of a document it stays with it.
    if (IdMain <= 0) record_.IdMain = 0;
    record_.DateOper = dateOper;
    record_.DateDoc = dateDoc;
    fillCard(record_, true);
    setCardMode(cmAdd);
    setEditing(true);
    pcCard->setActivePage(tsOper);
    setActiveControl(edtDateOper);
}

// Checks the entry against the closed periods and the rule on generated entries, then loads it
// into the card. The checks use the list row, and a refusal leaves the card in view mode.
void TfrmBuhOper::EditOper() {
    if (editing_ || !MainShop || !dbNavigator->Buttons(nbEdit1)->visible()) return;
    ensureCard();
    const int id = currentId();
    if (id <= 0) return;
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    // The dates are read again for each edit, since a period may have been closed while the window
    // was open.
    entries.ClearDateActualCache();
    const TBuhOperRecord current = recordOf(qBuhOper);
    if (!entries.CheckBookDateActual(current.IdBook, true, current.DateOper)) return;
    // The side goes along with the account so that the warning can name debit or credit. An empty
    // side has no date to check.
    for (const auto& [schet, debit] : {std::pair{current.DtSchet, true}, {current.KtSchet, false}}) {
        if (schet <= 0) continue;
        const TDateTime actual = entries.GetSchetDateActual(current.IdBook, schet);
        if (current.DateOper < actual) {
            ShowWarning(SchetDateActualWarning(current.DateOper, debit, actual));
            return;
        }
    }
    // With this setting on, entries made from a document can be viewed but not changed; those
    // entered by hand have IsManual other than 0.
    if (entries.DontEditOperByDoc && current.IsManual == 0) {
        ShowWarning("Запрещено редактировать проводки, сгенерированные по документу");
        return;
    }
    // The entry as it is stored now.
    TcsViewQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("select * from BuhOper where Id=:IdBuhOper");
    // Another user may have changed or deleted the entry since the list was read, so the edit
    // starts from the stored row and stops if there is none.
    OpenByParam(&q, "IdBuhOper", Variant(id));
    if (q.isEmpty()) {
        ShowWarning("Проводка уже удалена");
        return;
    }
    record_ = recordOf(q);
    fillCard(record_, true);
    setCardMode(cmEdit);
    setEditing(true);
    pcCard->setActivePage(tsOper);
    setActiveControl(edtSumma);
}

// Leads the user to the field that a refused save complains about. None moves no focus but still
// brings up the page of the entry.
void TfrmBuhOper::focusField(TBuhOperField Field) {
    ensureCard();
    pcCard->setActivePage(tsOper);
    Control* c = nullptr;
    switch (Field) {
    case TBuhOperField::DateOper: c = edtDateOper; break;
    case TBuhOperField::DtSchet: c = pcDtSchet->CodeEdit(); break;
    case TBuhOperField::KtSchet: c = pcKtSchet->CodeEdit(); break;
    case TBuhOperField::DtAnalitic: c = pcDtAnalitic->CodeEdit(); break;
    case TBuhOperField::KtAnalitic: c = pcKtAnalitic->CodeEdit(); break;
    case TBuhOperField::None: break;
    }
    if (c) setActiveControl(c);
}

// Gathers the fields into record_, saves it and then updates the list and the marks. A refusal or
// an error leaves the card open for correction.
void TfrmBuhOper::OkClick() {
    if (!editing_ || !MainShop) return;
    ensureCard();
    // The fields are read again because Ctrl+Enter comes without leaving the current field, and
    // its OnExit has then not run.
    const auto date = DayOfEdit(edtDateOper);
    record_.DateOper = date ? *date : TDateTime();
    record_.NDoc = edtNDoc->text();
    record_.DtSchet = sideAccount(true);
    record_.KtSchet = sideAccount(false);
    record_.DtAnalitic = sideAnalitic(true);
    record_.KtAnalitic = sideAnalitic(false);
    record_.Summa = Currency::fromRaw(edtSumma->valueScaled4());
    record_.Name = memName->text();
    record_.Description = memDescription->text();
    // An analytic side still empty offers its reference's records again.
    for (TShopCommonSprPanelCode* p : {pcDtAnalitic, pcKtAnalitic})
        if (p->Enabled() && p->IdValue() <= 0) p->SetIdTypeSpr(p->IdTypeSpr());
    // The mode set when the edit began decides here; anything but cmEdit is a new entry.
    const bool isNew = cardMode_ != cmEdit;
    try {
        // A result means the save was refused: its text is shown and the focus goes to the field
        // it names.
        if (const auto refusal = SaveBuhOper(*MainShop, record_, isNew)) {
            ShowWarning(refusal->Text);
            focusField(refusal->Focus);
            return;
        }
    } catch (const std::exception& e) {
        // Nothing was written: the card keeps what was typed.
        ShowError(std::string("Ошибка при записи данных: <") + e.what() + ">");
        return;
    }
    // Must run before setEditing(false), which sets the view mode: putListRow needs cmEdit to find
    // the old row instead of appending one.
    putListRow();
    // A marked entry counts in the marked sum with its new sum.
    if (const auto it = markedSums_.find(record_.Id); it != markedSums_.end()) {
        // With 150.00 marked in total, an entry changed from 50.00 to 70.00 gives 170.00.
        markedSum_ = markedSum_ - it->second + record_.Summa;
        it->second = record_.Summa;
        refreshMarks();
    }
    setEditing(false);
}

// Repeats the saved entry in the open list, which spares reading the whole list again. The current
// filter is not applied, so the row can stay visible until the next reading even if it no longer
// fits.
void TfrmBuhOper::putListRow() {
    if (!qBuhOper.active()) return;
    // An edited entry that is not in the list is appended like a new one.
    if (cardMode_ == cmEdit && qBuhOper.locate("ID", db::Value(record_.Id))) qBuhOper.edit();
    else qBuhOper.append();
    auto set = [this](const char* Name, const db::Value& V) {
        // Columns the list does not have are skipped.
        if (db::Field* f = qBuhOper.findField(Name)) f->setValue(V);
    };
    // The joined columns are null when nothing is joined, and an empty text from a picker is
    // stored the same way.
    auto nullIfEmpty = [](const std::string& Text) { return Text.empty() ? db::Value::null() : db::Value(Text); };
    const TBuhOperRecord& r = record_;
    set("ID", r.Id);
    set("IDBOOK", r.IdBook);
    set("IDMAIN", r.IdMain);
    set("ISMANUAL", r.IsManual);
    set("DATEOPER", r.DateOper.datePart());
    set("DATEDOC", r.DateDoc.datePart());
    set("NDOC", r.NDoc);
    set("NAME", r.Name);
    set("DESCRIPTION", r.Description);
    set("DTSCHET", r.DtSchet);
    set("KTSCHET", r.KtSchet);
    set("DTANALITIC", r.DtAnalitic);
    set("KTANALITIC", r.KtAnalitic);
    set("SUMMA", r.Summa);
    set("SUMMAV", r.SummaV);
    set("CURSV", r.CursV);
    set("IDVALUTA", r.IdValuta);
    // The codes and names come from joined tables that are not read here, so they are taken from
    // the card's pickers. This has to happen before the card is used for another entry.
    for (const bool debit : {true, false}) {
        const std::string side = debit ? "DT" : "KT";
        TcsPanelCode* account = debit ? pcDtSchet : pcKtSchet;
        TShopCommonSprPanelCode* analitic = debit ? pcDtAnalitic : pcKtAnalitic;
        const bool hasAccount = account->IdValue() > 0, hasAnalitic = analitic->Enabled() && analitic->IdValue() > 0;
        set((side + "SCHETCODE").c_str(), hasAccount ? nullIfEmpty(account->CodeText()) : db::Value::null());
        set((side + "SCHETNAME").c_str(), hasAccount ? nullIfEmpty(account->EditNameText()) : db::Value::null());
        set((side + "TYPEANALITIC").c_str(), analitic->Enabled() ? db::Value(analitic->IdTypeSpr()) : db::Value(0));
        set((side + "CODEANALITIC").c_str(), hasAnalitic ? nullIfEmpty(analitic->CodeText()) : db::Value::null());
        set((side + "NAMEANALITIC").c_str(), hasAnalitic ? nullIfEmpty(analitic->EditNameText()) : db::Value::null());
    }
    // The row mirrors what the database took; it is never written again.
    qBuhOper.post();
    qBuhOper.mergeChangeLog();
}

// Nothing has to be restored: the edit changed record_ and the card's fields, not the list or the
// database.
void TfrmBuhOper::CancelClick() {
    if (!editing_) return;
    setEditing(false);
}

// ------------------------------------------------------------- deletions

void TfrmBuhOper::refreshList() {
    // The entry is remembered because the cursor is lost when the query closes. If it is no longer
    // in the list, the cursor stays where the opening put it.
    const int id = currentId();
    qBuhOper.close();
    InitQuery(false);
    qBuhOper.open();
    if (id > 0) qBuhOper.locate("ID", db::Value(id));
    refreshMarks();
}

// Deletes the current entry after a check and a question. DeleteBuhOper can still refuse with a
// reason of its own, since time passes while the question is open.
void TfrmBuhOper::DeleteOper() {
    if (editing_ || !MainShop || !dbNavigator->Buttons(nbDelete1)->visible()) return;
    const int id = currentId();
    if (id <= 0) return;
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    std::string reason;
    if (!entries.CheckOper(qBuhOper, reason, entries.DontEditOperByDoc)) {
        ShowError("Ошибка при удалении проводки: " + reason);
        return;
    }
    if (!AskQuestion("Удаление проводки", "Удалить проводку?")) return;
    try {
        if (!DeleteBuhOper(*MainShop, id, entries.DontEditOperByDoc, reason)) {
            ShowError("Ошибка при удалении проводки: " + reason);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при удалении проводки: ") + e.what());
        return;
    }
    // Unmarking takes the entry's sum out of the marked total.
    if (InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
    if (qBuhOper.locate("ID", db::Value(id))) {
        // The database row is already gone; this removes the copy in the list, and the merge
        // leaves no change waiting to be written.
        qBuhOper.deleteRecord();
        qBuhOper.mergeChangeLog();
    }
    refreshMarks();
}

// Deletes the marked entries after a question that states their number and sum. On "no" the result
// stays empty, so the summary shows zeros, and the list is read again.
void TfrmBuhOper::DeleteMarked() {
    if (editing_ || !MainShop || !itemDeleteMarked->enabled()) return;
    const int count = InsertRecord->GetMarkedCount();
    if (count == 0) {
        ShowWarning("Режим предназначен для пакетного удаления документов. Не найдено отмеченных записей");
        return;
    }
    TBuhOperBatchResult r;
    std::unique_ptr<TWaitMessage> wait;
    if (AnyDialog("Пакетное удаление проводок",
                  "Внимание!!! Предпринимается попытка удалить " + std::to_string(count) + " проводок на сумму " +
                      FormatMoney(markedSum_) + ".\rУдалять? ",
                  "Да(bkOk),!Нет(bkNo)") == 1) {
        std::vector<int> ids;
        const std::vector<std::string> marks = InsertRecord->Marks();
        // The marks are taken from the last to the first.
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) ids.push_back(StrToIntSafe(*it));
        // The message window is made at the first report of progress and reused for the following
        // ones.
        auto progress = [&wait](int Processed, int Deleted) {
            const std::string text = "Удаление проводок. Обработано: " + std::to_string(Processed) +
                                     " Удалено: " + std::to_string(Deleted);
            if (wait) wait->ShowMessage(text);
            else wait = ShowWaitMessage(text);
        };
        try {
            r = DeleteBuhOpers(*MainShop, ids, MainShop->Service<TBuhOper>().DontEditOperByDoc, progress);
        } catch (const std::exception& e) {
            // The batch is one transaction: nothing of it was deleted.
            r = TBuhOperBatchResult{};
            r.Processed = int(ids.size());
            r.Errors.push_back(e.what());
        }
        // Only entries really deleted lose their marks; refused ones stay marked, so the user can
        // see and treat them.
        for (int id : r.DeletedIds) InsertRecord->UnmarkRecord(id);
    }
    const std::string summary = "Обработано: " + std::to_string(r.Processed) + " Удалено: " + std::to_string(r.Deleted);
    if (!r.Errors.empty()) {
        std::vector<std::string> lines{summary};
        // The summary stands first and one line for each error follows.
        lines.insert(lines.end(), r.Errors.begin(), r.Errors.end());
        ShowInfoMemo(lines, "Ошибки при удалении отмеченных проводок");
    } else {
        ShowInfo(summary);
    }
    wait.reset();
    refreshList();
}

// Deletes the entries of the current row's document in the current book. It goes by the document,
// so it also takes entries that the list's filter does not show.
void TfrmBuhOper::DeleteByDoc() {
    if (editing_ || !MainShop || !itemDeleteByDoc->enabled()) return;
    const int document = qBuhOper.active() && !qBuhOper.isEmpty() ? db::intOf(qBuhOper, "IDMAIN") : 0;
    if (document <= 0) {
        ShowWarning("Данный режим предназначен для удаления проводок, сформированных по документу");
        return;
    }
    // The ids are collected before the deletion, both for the count in the question and to take
    // off the marks afterwards.
    const std::vector<int> ids = BuhOperIdsByDoc(*MainShop, document, IdBook);
    if (AskQuestion(caption(), "По данному документу найдено " + std::to_string(ids.size()) + " записей. \rУдалить?")) {
        TBuhOperDocResult r;
        try {
            r = DeleteBuhOpersByDoc(*MainShop, document, IdBook, MainShop->Service<TBuhOper>().DontEditOperByDoc);
        } catch (const std::exception& e) {
            // An error discards the partial result, so the count shown with it is 0.
            r = TBuhOperDocResult{};
            r.Protocol.push_back(e.what());
        }
        if (!r.Protocol.empty()) {
            r.Protocol.push_back("Удалено записей:" + std::to_string(r.Deleted));
            ShowInfoMemo(r.Protocol, "Удаление проводок по документу");
        } else {
            for (int id : ids)
                if (InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
            ShowInfo("Удалено " + std::to_string(r.Deleted) + " записей.");
        }
    }
    // The list is read again even after "no", as others may have changed the document's entries
    // meanwhile.
    refreshList();
}

// ------------------------------------------------------------ installation

void InstallBuhOperReestr() {
    // Registers the function by which other code opens this window. The request's fields must be
    // set before InitForm, which reads them to choose the book, the rights and the filter file.
    BuhOperWindows().Reestr = [](TShop&, const TBuhOperReestrRequest& R) {
        auto* w = app().createForm<TfrmBuhOper>("frmBuhOper");
        w->IdBook = R.IdBook;
        w->IdMain = R.IdMain;
        // Callers that give no register code get 320, and with it the rights and the stored filter
        // of that register.
        w->CodeReestr = R.CodeReestr > 0 ? R.CodeReestr : 320;
        w->AskFilterOnOpen = R.AskFiltr;
        w->InitForm();
        // The user cancelled the filter at the opening: the window was never shown, is freed here,
        // and the caller gets false.
        if (!w->Opened) {
            w->free();
            return false;
        }
        w->show();
        return true;
    };
}
