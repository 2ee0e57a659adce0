/*
 * Shows the typical operations (Codop) and their entries (Codopa) as two lists, with one of three
 * cards beside them to view or edit the current record. A scroll in a list ends in showHeader or
 * showRow, which read the record into header_ or row_ and fill the card. A command switches mode_
 * out of Browse, OK saves a copy taken from the card, and the list is reopened at the saved id.
 * mode_ decides what may run, rowsActive_ which list a command means, and loading_ silences the
 * handlers while code fills controls. Until formShow sets ready_, scrolling fills nothing.
 */
#include "bookkeeping/forms/SetOper.h"

#include "bookkeeping/forms/BuhOperFilter.h"
#include "bookkeeping/forms/BuhPlanSchet.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SyntaxMemo.h"
#include "platform/value/Keys.h"
#include "references/CommonSprListForm.h"
#include "reports/PreviewListReport.h"
#include "reports/csInterpretator.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/FormLayout.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <cstdlib>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr const char* kSetOperCaption = "Настройка типовых операций";
constexpr int kSetOperReports = 39;
// Bound to :ScriptText in openRows and shown by the query in place of the name of a script row.
constexpr const char* kScriptRowText = "Скрипт на добавление проводки";
// The item's index is the stored NRound, the number of decimals kept: index 0 rounds to whole
// units and index 2 to hundredths. The order is therefore part of the data and must not change.
const std::vector<std::string> kExactItems = {"До целых",    "До десятых", "До сотых",
                                              "До тысячных", "До 0.0001",  "До 0.00001"};

void setDateOf(DateTimeEdit* E, TDateTime D) {
    // An empty date clears the edit, so "no date" stays distinct from a real day, and dateIn gives
    // the empty date back for a cleared edit.
    if (D.isEmptyDate()) E->setValue(std::nullopt);
    else E->setValue(std::chrono::time_point_cast<std::chrono::seconds>(D.days()));
}

TDateTime dateIn(const DateTimeEdit* E) {
    const std::optional<TDateTime> d = DayOfEdit(E);
    return d ? *d : TDateTime();
}

// A code panel that shows only its code, the formula beside it taking the
// rest of the row.
void codeOnly(TcsPanelCode* P, bool On) {
    if (auto* name = P->NameEdit()) name->setVisible(!On);
}

// Inserts Text at the caret of an edit or a memo.
void insertAtCaret(Control* C, const std::string& Text) {
    if (auto* e = dynamic_cast<Edit*>(C); e && !Text.empty() && !e->readOnly()) e->insertText(Text);
}

}  // namespace

// The filter matches an operation by its debit or its credit side, so one :Code serves both
// comparisons and has to be bound when Filtered is true. Order goes into the text as it stands and
// must be a ready column list: "ID desc" ends the statement with "order by ID desc", a blank one
// leaves the clause out. The id is selected a second time as CodeOper for the grid's code column.
std::string SetOperHeaderSql(bool Filtered, const std::string& Order) {
    std::string sql = "select Codop.* , Codop.Id as CodeOper from Codop ";
    if (Filtered) sql += " where dt_schet Like :Code ESCAPE '\\' or kt_schet Like :Code ESCAPE '\\'";
    if (!Trim(Order).empty()) sql += " order by " + Order;
    return sql;
}

// LikeSymbol is put after the code and not before it, so accounting objects are matched from their
// beginning. The ESCAPE clause of SetOperHeaderSql belongs to this pattern.
std::string SetOperFilterPattern(const std::string& Code) { return LikePatternOf(Code) + LikeSymbol(); }

// Brings a script to the form it is stored in: trimmed, wrapped by WrapScriptLines and joined with
// CR LF between lines, none after the last. Two lines "a" and "b" become "a\r\nb". Blank text
// gives an empty string, which ScriptOkClick takes as no script to check.
std::string SetOperScriptText(const std::string& Text) {
    const std::string trimmed = Trim(Text);
    if (trimmed.empty()) return {};
    const std::vector<std::string> lines = WrapScriptLines(qx::os::splitLines(trimmed));
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

// ------------------------------------------------------------------- window

TfrmSetOper::TfrmSetOper(Component* owner) : TFormKart(owner) {
    setName("frmSetOper");
    setCaption(kSetOperCaption);
    setClientSize(780, 540);
    setWindowState(WindowState::Maximized);
    setHelpContext(*this, kTypicalOperRights);
    qHeader.SetDatabaseName(MainConnectionName);
    qRows.SetDatabaseName(MainConnectionName);
    // NameShow is made by the query, so the grid needs no special case for script rows, while
    // Codopa.* still brings the real NameOper for the card. The CAST gives the parameter a type,
    // which a server may be unable to deduce for a bare parameter in a select list.
    qRows.SetSqlText("SELECT Codopa.*, CASE WHEN Codopa.IsCommonScript = 1 THEN CAST(:ScriptText AS VARCHAR(250)) "
                     "ELSE Codopa.NameOper END AS NameShow FROM Codopa WHERE IdParent = :IdParent ORDER BY "
                     "Dt_Schet, Kt_Schet, Id");
    dsHeader.setDataSet(&qHeader);
    dsRows.setDataSet(&qRows);

    DBNavigator11 = add<TShopNavigator>("DBNavigator11");
    DBNavigator11->setAlign(Align::Top);
    DBNavigator11->DontLookCanModify = true;
    // This is the full set. formShow takes away what the user has no right to, and EnterHeaders
    // and EnterRows add and remove the filter button as the focus moves between the lists.
    DBNavigator11->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                     NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) |
                                     NavBit(nbEdit1) | NavBit(nbRefresh1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) |
                                     NavBit(nbPreview1) | NavBit(nbExit1) | NavBit(nbExcel1));
    DBNavigator11->SetDataSource(&dsHeader);
    // The navigator serves both lists with the same handlers; each command looks at rowsActive_ to
    // tell whether it is about an operation or one of its entries.
    DBNavigator11->OnBtnInsert = [this](Component*) { InsertClick(); };
    DBNavigator11->OnBtnCopy = [this](Component*) { CopyClick(); };
    DBNavigator11->OnBtnEdit = [this](Component*) { EditClick(); };
    DBNavigator11->OnBtnDelete = [this](Component*) { DeleteClick(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) { RefreshClick(); };
    DBNavigator11->OnBtnFilterOff = [this](Component*) { SetFilterCode(""); };
    DBNavigator11->OnBtnPrint = [this](Component*) { PrintClick(); };
    DBNavigator11->OnBtnPreview = [this](Component*) { PreviewReport(kSetOperReports); };
    DBNavigator11->OnBtnExit = [this](Component*) { close(); };

    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    // The cards stand right of both lists, as high as the window: below the
    // lists they were cut off on a screen of usual height, their buttons
    // with them.
    pnlCards = add<Panel>("pnlCards");
    pnlCards->setAlign(Align::Right);
    pnlCards->setWidth(380);
    pnlCards->setCaption("");
    splCards = add<Splitter>("splCards");
    splCards->setAlign(Align::Right);
    splCards->setWidth(4);
    splCards->setMinSize(200);
    pnlLists = add<Panel>("pnlLists");
    pnlLists->setAlign(Align::Client);
    pnlLists->setCaption("");
    pnlLists->setBevelOuter(Bevel::None);

    tbFilter = pnlLists->add<ToolBar>("tbFilter");
    tbFilter->setAlign(Align::Top);
    tbFilter->setHeight(28);
    lblFilter = tbFilter->add<Label>("lblFilter");
    lblFilter->setCaption("Фильтр по объекту учета: ");
    lblFilter->setBounds(4, 6, 170, 17);
    pnlCodopFiltr = tbFilter->add<TcsPanelCode>("pnlCodopFiltr");
    // Within the lists' width beside the cards.
    pnlCodopFiltr->setBounds(178, 1, 214, 26);
    pnlCodopFiltr->TableName = "Type_oper";
    pnlCodopFiltr->SetFieldCode("CODE");
    pnlCodopFiltr->SetFieldName("NAME");
    pnlCodopFiltr->DefaultOrder = "Code";
    pnlCodopFiltr->setHint("Фильтр по объекту учета  F2 - вызов справочника");
    // A code typed counts as the focus leaves it or on Enter, a code
    // chosen from the list at once.
    pnlCodopFiltr->BeforeUserSetCode = pnlCodopFiltr->AfterUserSetCode = [this](Component*) {
        // Without the loading_ test, setting the panel's code from the program would start another
        // read. Both events may arrive for one entry, and SetFilterCode drops the second because
        // the code is by then the one in force.
        if (!loading_) SetFilterCode(Trim(pnlCodopFiltr->EditCodeText()));
    };

    grdHeaderOper = pnlLists->add<TqxDBGrid>("grdHeaderOper");
    grdHeaderOper->InitSetting();
    grdHeaderOper->setAlign(Align::Top);
    // Under the filter bar.
    grdHeaderOper->setBounds(0, 28, 400, 220);
    grdHeaderOper->SetReadOnly(true);
    grdHeaderOper->FieldIDName = "ID";
    grdHeaderOper->ClearColumns();
    for (auto [field, title, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"CODEOPER", "Код", 50},
             {"DT_SCHET", "Дебет", 60},
             {"KT_SCHET", "Кредит", 60},
             {"NAME", "Наименование", 200},
             {"DATEBEGIN", "Дата начала периода", 90},
             {"DATEEND", "Дата конца периода", 90}}) {
        TcsColumn* c = grdHeaderOper->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
    }
    grdHeaderOper->WidenColumnsToTitles();
    // The code is the record's id: sorting by it sorts by the id.
    grdHeaderOper->SetSortFieldReplaces({"CODEOPER=ID"});
    grdHeaderOper->setDataSource(&dsHeader);
    // The list is read again by the window, which binds the filter code.
    grdHeaderOper->OnSort = [this](db::Field*, const std::string&, std::string& NewSql, bool& Allow) {
        // The last ORDER BY is taken, and 9 is the length of "ORDER BY " with its space. A
        // statement ending in "order by ID desc" leaves order_ as "ID desc"; one without the
        // clause leaves it empty, and the list is then read unsorted.
        const size_t at = UpperCaseRus(NewSql).rfind("ORDER BY ");
        order_ = at == std::string::npos ? std::string() : Trim(NewSql.substr(at + 9));
        // The grid must not run its own statement, because that one would lack the value of :Code.
        // openHeaders builds the text anew from order_ and keeps the current operation selected.
        Allow = false;
        if (mode_ == Mode::Browse) openHeaders(CurrentHeaderId());
    };

    splLists = pnlLists->add<Splitter>("splLists");
    splLists->setAlign(Align::Top);
    // A splitter across the lists is a bar to drag under the headers, not
    // a band of the window's height (a splitter's default is a tall one).
    splLists->setBounds(0, 248, 400, 4);
    splLists->setMinSize(60);

    grdRows = pnlLists->add<TqxDBGrid>("grdRows");
    grdRows->InitSetting();
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->FieldIDName = "ID";
    grdRows->ClearColumns();
    for (auto [field, title, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"DT_SCHET", "Дебет", 60},
             {"KT_SCHET", "Кредит", 60},
             {"NAMESHOW", "Наименование проводки", 240},
             {"ISCOMMONSCRIPT", "Скрипт", 50}}) {
        TcsColumn* c = grdRows->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
        if (std::string(field) == "ISCOMMONSCRIPT") c->SetIsCheckBox(true);
    }
    grdRows->WidenColumnsToTitles();
    grdRows->setDataSource(&dsRows);
    // A script row stands out in bold.
    grdRows->OnOutCellPainter = [this](int Row, GridColumn*, const std::string&, const db::Value&, CellStyle& Style,
                                       bool& Done) {
        // Painting covers rows other than the current one, so the flag is read by row number.
        // Moving the cursor instead would fire afterScroll and refill the card during painting. A
        // negative number is a grid row with no data behind it.
        const int d = grdRows->dataRow(Row);
        const int f = qRows.fieldIndex("ISCOMMONSCRIPT");
        if (d < 0 || f < 0) return;
        const db::Value v = qRows.displayValue(d, f);
        if (v.isNull() || v.asInt64() != 1) return;
        Style.font.bold = true;
        Done = true;
    };

    // Holds the ids of the operations marked in the upper list. PreviewReport hands them to the
    // report, and DeleteClick takes a deleted operation out of them.
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->Grid = grdHeaderOper;
    InsertRecord->SetFieldId("ID");
    grdHeaderOper->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        InsertRecord->GridKeyDown(Key, Shift);
    };
    grdHeaderOper->OnEnter = [this](Component*) { EnterHeaders(); };
    grdRows->OnEnter = [this](Component*) { EnterRows(); };
    grdHeaderOper->SetOnDblClick([this](Component*) { EditClick(); });
    grdRows->SetOnDblClick([this](Component*) { EditClick(); });

    SprPopup1 = make<TSprPopup>("SprPopup1");
    SprPopup1->add("Сортировка", textToShortCut("F3"), [this](Component*) { grdHeaderOper->ShowSortMenu(); });
    SprPopupCodopa = make<TSprPopup>("SprPopupCodopa");
    // The item is kept in a member because formShow hides and disables it for a user without right
    // 2; disabling matters for its shortcut, which needs no visible menu.
    itemAddScript = SprPopupCodopa->add("Добавить проводку - скрипт ", textToShortCut("Ctrl+Ins"),
                                        [this](Component*) { InsertScriptRow(); });
    itemAddScript->setName("itemAddScript");
    SprPopup1->SetDBNavigator(DBNavigator11);
    SprPopupCodopa->SetDBNavigator(DBNavigator11);
    grdHeaderOper->setPopupMenu(SprPopup1);
    grdRows->setPopupMenu(SprPopupCodopa);
    StatusBar->SourcePopupMenu = SprPopup1;

    PlanSchet = make<TBuhPlanSchet>("PlanSchet");

    // The cards have to exist before the hint loops below and the closing setMode, since both go
    // through their controls by pointer.
    buildHeaderCard();
    buildRowCard();
    buildScriptCard();
    // A field entered says in the status bar what it holds.
    auto hintOf = [this](Control* Field, Control* Owner) {
        Field->OnEnter = [this, Owner](Component*) {
            StatusBar->setSimplePanel(true);
            // Field and Owner differ for code panels and formulas: the focus goes to the inner
            // edit while the hint is kept on the outer control. The simple text stays until
            // EnterHeaders or EnterRows brings the shortcuts back.
            StatusBar->setSimpleText(Owner->hint());
        };
    };
    for (Control* c : std::initializer_list<Control*>{edtNameHeader, dtpDateBegin, dtpDateEnd, chbLetManualOperByDoc,
                                                      chbLetInvoice, chbUseBuhOperBuffer, edtName, cmbExact,
                                                      cmbBuhBooks, memCommonScript})
        hintOf(c, c);
    for (TcsPanelCode* p : {pnlDtHeader, pnlKtHeader, pnlDtSchet, pnlKtSchet, pnlDtCode, pnlKtCode, pnlCodopFiltr})
        hintOf(p->CodeEdit(), p);
    for (TcsEditFormula* f : {edtCodopIfFormula, edtNameOperF, edtDt_SchetF, edtKt_SchetF, edtDtCodeFormula,
                              edtKtCodeFormula, edtFormula, edtIdBookFormula})
        hintOf(f->Edit, f);

    // Opening and locating can scroll several times, and each scroll would read the entries again.
    // openHeaders therefore works under loading_ and calls showHeader once when it has finished.
    qHeader.afterScroll = [this](db::DataSet&) {
        if (ready_ && !loading_) showHeader();
    };
    qRows.afterScroll = [this](db::DataSet&) {
        if (ready_ && !loading_) showRow();
    };

    // The menus' hot keys follow the navigator's buttons as they are now.
    OnShortCut = [this](KeyCode, ShiftState) {
        SprPopup1->CheckItems();
        SprPopupCodopa->CheckItems();
        return false;
    };
    OnShow = [this](Component*) { formShow(); };
    OnCloseQuery = [this](Component*, bool& CanClose) {
        // Outside Browse a card holds input that has not been saved, so closing is refused until
        // OK or Cancel has brought the window back to Browse.
        if (mode_ == Mode::Browse) return;
        ShowWarning("Сохраните или отмените изменения перед тем как выйти из формы!");
        CanClose = false;
    };
    OnClose = [this](Component*, CloseAction& Action) {
        // These three names are the ones formShow reads at the next opening, so both places must
        // change together.
        FormLayout->WriteControlValue("pnlCodopFiltr", filterCode_);
        FormLayout->WriteControlValue("grdHeaderOper.Height", std::to_string(grdHeaderOper->height()));
        FormLayout->WriteControlValue("pnlCards.Width", std::to_string(pnlCards->width()));
        // The window destroys itself on closing, so a pointer got from ShowSetOperWindow must not
        // be used after that.
        Action = CloseAction::Free;
    };
    FormLayout = make<TFormLayout>("FormLayout");
    // Comes last because setMode touches the controls of all three cards, the lists and the
    // navigator.
    setMode(Mode::Browse, false);
}

TfrmSetOper::~TfrmSetOper() {
    // The handlers capture the window and fill its controls, so they are removed before anything
    // is torn down. The grids and the navigator then let go of the data sources, which must not be
    // destroyed while a control still points at them.
    qHeader.afterScroll = qRows.afterScroll = nullptr;
    if (grdHeaderOper) grdHeaderOper->setDataSource(nullptr);
    if (grdRows) grdRows->setDataSource(nullptr);
    if (DBNavigator11) DBNavigator11->SetDataSource(nullptr);
}

void TfrmSetOper::buildHeaderCard() {
    // The card scrolls in a window too low for it.
    auto* scroll = pnlCards->add<ScrollBox>("sbHeader");
    scroll->setAlign(Align::Client);
    pnlHeader = scroll->add<Panel>("pnlHeader");
    pnlHeader->setAlign(Align::Top);
    pnlHeader->setCaption("");
    // The running height of the card: label() puts its text at top and moves it down by 18, and
    // each control adds its own step. A control inserted in the middle shifts everything below it,
    // including the final panel height.
    int top = 6;
    auto label = [&](const char* Text) {
        auto* l = pnlHeader->add<Label>();
        l->setCaption(Text);
        l->setBounds(8, top, 360, 17);
        top += 18;
    };
    label("Наименование операции");
    edtNameHeader = pnlHeader->add<Edit>("edtNameHeader");
    edtNameHeader->setBounds(8, top, 360, 22);
    edtNameHeader->setHint("Наименование операции");
    int length = 0;
    // The edit takes its limit from the database column, so a longer name cannot be typed. If the
    // length cannot be read, the edit stays unlimited and the save has to report the problem.
    if (MainShop && MainShop->GetFieldLength("Codop", "Name", length) && length > 0) edtNameHeader->setMaxLength(length);
    top += 28;
    // Both sides are built by one pass each, and the conditional assignment at the end stores the
    // panel in the member of its side.
    for (const bool debit : {true, false}) {
        label(debit ? "Объект учета по дебету" : "Объект учета по кредиту");
        auto* p = pnlHeader->add<TcsPanelCode>(debit ? "pnlDtHeader" : "pnlKtHeader");
        p->setBounds(8, top, 360, 26);
        p->TableName = "Type_oper";
        p->SetFieldCode("CODE");
        p->SetFieldName("NAME");
        p->DefaultOrder = "Code";
        p->setHint(debit ? "Объект учета по дебету  F2 - вызов справочника"
                         : "Объект учета по кредиту  F2 - вызов справочника");
        (debit ? pnlDtHeader : pnlKtHeader) = p;
        top += 32;
    }
    label("Период действия");
    dtpDateBegin = pnlHeader->add<DateTimeEdit>("dtpDateBegin");
    dtpDateBegin->setBounds(8, top, 110, 22);
    dtpDateBegin->setHint("Дата начала действия типовой операции");
    dtpDateEnd = pnlHeader->add<DateTimeEdit>("dtpDateEnd");
    dtpDateEnd->setBounds(128, top, 110, 22);
    dtpDateEnd->setHint("Дата конца периода действия");
    top += 28;
    for (auto [box, name, caption] :
         {std::tuple{&chbLetManualOperByDoc, "chbLetManualOperByDoc", "Разрешено вводить произвольные проводки по документу"},
          {&chbLetInvoice, "chbLetInvoice", "Генерировать проводки по документам - заказам"},
          {&chbUseBuhOperBuffer, "chbUseBuhOperBuffer", "Использовать буфер проводок"}}) {
        *box = pnlHeader->add<CheckBox>(name);
        (*box)->setCaption(caption);
        (*box)->setHint(caption);
        (*box)->setBounds(8, top, 360, 20);
        top += 22;
    }
    label("Условие для формирования проводок по типовой операции");
    edtCodopIfFormula = pnlHeader->add<TcsEditFormula>("edtCodopIfFormula");
    edtCodopIfFormula->setBounds(8, top, 360, 21);
    edtCodopIfFormula->setHint("Условие для формирования проводок по типовой операции");
    // The condition is over the document's header.
    edtCodopIfFormula->OnBeforeEdit = [](Component*) {
        // The list of variables is shared by the formula editors, so it is refilled before each
        // edit. It is cleared even without a shop, otherwise the names offered for another formula
        // would remain. A field line "NAME=Title" becomes "NAME;Заголовок документа;Title"; a line
        // without "=" is left out.
        std::vector<std::string>& shared = FormulaVariablesList();
        shared.clear();
        if (!MainShop) return;
        std::vector<std::string> fields;
        MainShop->FillFormulaVariables(fields, "MAIN");
        for (const std::string& l : fields)
            if (const size_t eq = l.find('='); eq != std::string::npos)
                shared.push_back(l.substr(0, eq) + ";Заголовок документа;" + l.substr(eq + 1));
    };
    edtCodopIfFormula->Edit->OnKeyDown = [this](Component* Sender, KeyCode& Key, ShiftState Shift) {
        // Ctrl+F2 picks an account and Ctrl+F3 an analytic record. The key is swallowed only when
        // something was picked and inserted; after a cancelled choice it goes on as usual.
        if (shift::keys(Shift) != shift::Ctrl || (Key != vk::F2 && Key != vk::F3)) return;
        const std::string text = Key == vk::F2 ? PickSchetText() : PickAnaliticText();
        if (!text.empty()) {
            insertAtCaret(dynamic_cast<Control*>(Sender), text);
            Key = 0;
        }
    };
    top += 30;
    BtnOk2 = pnlHeader->add<TBtnOk>("BtnOk2");
    BtnOk2->setCaption("OK");
    BtnOk2->setBounds(8, top, 90, 26);
    // No modal result, because the button ends the editing of a card and not the window.
    // HeaderOkClick may also have to keep the card open when the save fails.
    BtnOk2->setModalResult(mr::None);
    BtnOk2->OnClick = [this](Component*) { HeaderOkClick(); };
    BtnCancel2 = pnlHeader->add<TBtnCancel>("BtnCancel2");
    BtnCancel2->setBounds(106, top, 90, 26);
    // The buttons begin at top and are 26 high, which leaves a margin of 6. The scroll box works
    // from this height, so it has to be set after the last control is placed.
    pnlHeader->setHeight(top + 32);
    BtnCancel2->setModalResult(mr::None);
    BtnCancel2->OnClick = [this](Component*) { HeaderCancelClick(); };
}

void TfrmSetOper::buildRowCard() {
    auto* scroll = pnlCards->add<ScrollBox>("sbRows");
    scroll->setAlign(Align::Client);
    pnlRows = scroll->add<Panel>("pnlRows");
    pnlRows->setAlign(Align::Top);
    pnlRows->setCaption("");
    int top = 6;
    auto label = [&](const char* Text) {
        auto* l = pnlRows->add<Label>();
        l->setCaption(Text);
        l->setBounds(8, top, 360, 17);
        top += 18;
    };
    // Places the formula at the current top without moving top, so that it can share a row with a
    // code panel. The caller moves down once the row is complete.
    auto formula = [&](const char* Name, const char* Hint, int Left, int Width) {
        auto* f = pnlRows->add<TcsEditFormula>(Name);
        f->setBounds(Left, top, Width, 21);
        f->setHint(Hint);
        // The row's formulas offer the generator's variables.
        f->OnBeforeEdit = [this](Component*) {
            if (!GenOper) return;
            // The generator's variables are built at the first formula edited and reused
            // afterwards. The shared list is replaced whole, which also removes the document
            // fields put there for the operation's condition.
            if (GenOper->FormulaVariables.empty()) GenOper->BuildVariableList();
            FormulaVariablesList() = GenOper->FormulaVariables;
        };
        return f;
    };
    label("Наименование проводки");
    edtName = pnlRows->add<Edit>("edtName");
    edtName->setBounds(8, top, 360, 22);
    edtName->setHint("Наименование проводки");
    int length = 0;
    if (MainShop && MainShop->GetFieldLength("Codopa", "NameOper", length) && length > 0) edtName->setMaxLength(length);
    // Typing the first character of a name hides the name's formula, and deleting the last one
    // brings it back.
    edtName->OnChange = [this](Component*) { updateFormulaFields(); };
    top += 26;
    edtNameOperF = formula("edtNameOperF", "Формула наименования", 8, 360);
    top += 26;
    // The code panel is scaled with the screen and the formula takes what is left: it starts at
    // code + 12 and is 356 - code wide. With code = 100 that is 112 to 368, with code = 125 it is
    // 137 to 368, the right edge of the full-width fields.
    const int code = app().scaleByDpi(100);
    auto codePanel = [&](const char* Name, bool Account, const char* Hint) {
        auto* p = pnlRows->add<TcsPanelCode>(Name);
        p->setBounds(8, top, code, 24);
        // Accounts are looked up in BuhPlanSchet, analytic records in CommonSpr with Status>=0.
        // These are starting filters: applyBook narrows the accounts to the book's chart, and
        // applyAccount the records to the account's kind.
        if (Account) {
            p->TableName = "BuhPlanSchet";
            p->SetFieldCode("SCHET");
            p->SetFieldName("NAME");
            p->DefaultOrder = "Schet";
        } else {
            p->TableName = "CommonSpr";
            p->SetFieldCode("CODE");
            p->SetFieldName("NAME");
            p->SetFilterText("Status>=0");
            p->DefaultOrder = "Code";
        }
        p->setHint(Hint);
        codeOnly(p, true);
        return p;
    };
    for (const bool debit : {true, false}) {
        label(debit ? "Счет по дебету" : "Счет по кредиту");
        TcsPanelCode* schet = codePanel(debit ? "pnlDtSchet" : "pnlKtSchet", true,
                                        debit ? "Счет по дебету  F2 - план счетов" : "Счет по кредиту  F2 - план счетов");
        TcsEditFormula* schetF = formula(debit ? "edtDt_SchetF" : "edtKt_SchetF",
                                         debit ? "Формула счета по дебету" : "Формула счета по кредиту",
                                         code + 12, 356 - code);
        schet->AfterUserSetCode = [this, debit, schet](Component* Sender) {
            if (loading_) return;
            // A code typed in the edit has to be accepted by the panel first, because applyAccount
            // works from the panel's IdValue and not from the text. Only then can the filter of
            // the analytic records follow the new account.
            if (Sender == schet->CodeEdit()) schet->UserSetCode();
            applyAccount(debit);
            updateFormulaFields();
        };
        // A code typed and left: the formula beside it goes or comes.
        schet->BeforeUserSetCode = [this](Component*) {
            if (!loading_) updateFormulaFields();
        };
        top += 28;
        label(debit ? "Аналитика по дебету" : "Аналитика по кредиту");
        TcsPanelCode* analitic = codePanel(debit ? "pnlDtCode" : "pnlKtCode", false,
                                           debit ? "Аналитика по дебету  F2 - вызов справочника"
                                                 : "Аналитика по кредиту  F2 - вызов справочника");
        TcsEditFormula* analiticF = formula(debit ? "edtDtCodeFormula" : "edtKtCodeFormula",
                                            debit ? "Формула аналитики по дебету" : "Формула аналитики по кредиту",
                                            code + 12, 356 - code);
        analitic->AfterUserSetCode = [this, analitic](Component* Sender) {
            if (loading_) return;
            if (Sender == analitic->CodeEdit()) analitic->UserSetCode();
            updateFormulaFields();
        };
        analitic->BeforeUserSetCode = [this](Component*) {
            if (!loading_) updateFormulaFields();
        };
        // The list offers the records of the account's reference.
        analitic->BeforeButtonClick = [this, debit](Component*) {
            if (!loading_) applyAccount(debit);
        };
        top += 28;
        (debit ? pnlDtSchet : pnlKtSchet) = schet;
        (debit ? edtDt_SchetF : edtKt_SchetF) = schetF;
        (debit ? pnlDtCode : pnlKtCode) = analitic;
        (debit ? edtDtCodeFormula : edtKtCodeFormula) = analiticF;
    }
    label("Формула расчета суммы");
    edtFormula = formula("edtFormula", "Формула расчета суммы", 8, 360);
    top += 26;
    label("Точность округления суммы");
    cmbExact = pnlRows->add<ComboBox>("cmbExact");
    cmbExact->setStyle(ComboBox::Style::DropDownList);
    cmbExact->setItems(kExactItems);
    cmbExact->setBounds(8, top, 160, 22);
    cmbExact->setHint("Точность округления суммы");
    top += 28;
    label("Книга проводок");
    cmbBuhBooks = pnlRows->add<ComboBox>("cmbBuhBooks");
    cmbBuhBooks->setStyle(ComboBox::Style::DropDownList);
    cmbBuhBooks->setBounds(8, top, 170, 22);
    cmbBuhBooks->setHint("Книга проводок");
    // The book decides which chart its accounts come from, so the account panels are refiltered
    // before the formulas are shown or hidden.
    cmbBuhBooks->OnSelect = [this](Component*) {
        applyBook();
        updateFormulaFields();
    };
    edtIdBookFormula = formula("edtIdBookFormula", "Формула книги проводок", 186, 182);
    top += 30;
    BtnOk1 = pnlRows->add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setBounds(8, top, 90, 26);
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { RowOkClick(); };
    BtnCancel1 = pnlRows->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(106, top, 90, 26);
    pnlRows->setHeight(top + 32);
    BtnCancel1->setModalResult(mr::None);
    BtnCancel1->OnClick = [this](Component*) { RowCancelClick(); };
}

void TfrmSetOper::buildScriptCard() {
    pnlRowCommonScript = pnlCards->add<Panel>("pnlRowCommonScript");
    pnlRowCommonScript->setAlign(Align::Client);
    pnlRowCommonScript->setCaption("");
    auto* buttons = pnlRowCommonScript->add<Panel>("pnlScriptButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(34);
    buttons->setCaption("");
    BtnOk3 = buttons->add<TBtnOk>("BtnOk3");
    BtnOk3->setCaption("OK");
    BtnOk3->setBounds(8, 4, 90, 26);
    BtnOk3->setModalResult(mr::None);
    BtnOk3->OnClick = [this](Component*) { ScriptOkClick(); };
    BtnCancel3 = buttons->add<TBtnCancel>("BtnCancel3");
    BtnCancel3->setBounds(106, 4, 90, 26);
    BtnCancel3->setModalResult(mr::None);
    BtnCancel3->OnClick = [this](Component*) { ScriptCancelClick(); };
    sbScript = pnlRowCommonScript->add<TcsStatusBar>("sbScript");
    sbScript->setAlign(Align::Bottom);
    sbScript->addPanel("Ctrl+F2 - план счетов", app().scaleByDpi(160));
    sbScript->addPanel("Ctrl+F3 - аналитический справочник", app().scaleByDpi(220));
    auto* host = pnlRowCommonScript->add<Panel>("pnlScriptMemo");
    host->setAlign(Align::Client);
    host->setCaption("");
    memCommonScript = MakeCodeMemo(*host);
    memCommonScript->setName("memCommonScript");
    memCommonScript->setHint("Скрипт на добавление проводки");
    // Gives the text to insert for the two picking keys and an empty string for other keys or a
    // cancelled choice, so both branches below can take empty as "leave the key alone".
    auto pick = [this](KeyCode Key, ShiftState Shift) -> std::string {
        if (shift::keys(Shift) != shift::Ctrl || (Key != vk::F2 && Key != vk::F3)) return {};
        return Key == vk::F2 ? PickSchetText() : PickAnaliticText();
    };
    // MakeCodeMemo may return either kind of memo. The syntax memo asks for the text through its
    // own event and is told by the result whether there is any; for another memo the text is
    // inserted here and the key cleared.
    if (auto* code = dynamic_cast<TfrSyntaxMemo*>(memCommonScript)) {
        code->OnKeyDownChangeText = [this, pick](Component*, KeyCode& Key, std::string& Text, ShiftState Shift) {
            if (memCommonScript->readOnly()) return false;
            Text = pick(Key, Shift);
            return !Text.empty();
        };
    } else {
        memCommonScript->OnKeyDown = [this, pick](Component*, KeyCode& Key, ShiftState Shift) {
            if (memCommonScript->readOnly()) return;
            const std::string text = pick(Key, Shift);
            if (text.empty()) return;
            insertAtCaret(memCommonScript, text);
            Key = 0;
        };
    }
}

// Without a shop or a user there are no rights at all. In this window 1 is editing, 2 inserting
// and copying, 3 deleting and 24 printing.
bool TfrmSetOper::right(int Right) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(kTypicalOperRights, Right);
}

void TfrmSetOper::formShow() {
    // The setup is done at the first showing only; showing an open window again must not reset its
    // filter, position or rights.
    if (ready_) return;
    // Sizes saved at the last closing are taken only above a minimum: a height of 40 is ignored
    // and 41 used, a width of 200 is ignored and 201 used. Otherwise the sizes given by the
    // constructor stay.
    if (const std::string h = FormLayout->ReadControlValue("grdHeaderOper.Height"); StrToIntSafe(h) > 40)
        grdHeaderOper->setHeight(StrToIntSafe(h));
    if (const std::string w = FormLayout->ReadControlValue("pnlCards.Width"); StrToIntSafe(w) > 200)
        pnlCards->setWidth(StrToIntSafe(w));
    // Each of the four bits is switched on or off by its right and the other buttons are left as
    // they were. The commands test the rights again, since a double click or a shortcut reaches
    // them without the button.
    TButtonSet1 shown = DBNavigator11->VisibleButtons();
    for (auto [button, allowed] : {std::pair{nbEdit1, right(1)}, {nbInsert1, right(2)}, {nbCopy1, right(2)},
                                   {nbDelete1, right(3)}})
        shown = allowed ? (shown | NavBit(button)) : (shown & ~NavBit(button));
    DBNavigator11->SetVisibleButtons(shown);
    itemAddScript->setVisible(right(2));
    itemAddScript->setEnabled(right(2));
    DBNavigator11->Buttons(nbPrint1)->SetLocked(MainShop && MainShop->UseRightsOnPrint && !right(24));
    // A hidden box is still filled by showHeader and read by headerFromCard, so saving an
    // operation keeps its stored flag even when the user cannot see it.
    chbLetInvoice->setVisible(GenOper && GenOper->DoGenOperByInvoice);
    filterCode_ = Trim(FormLayout->ReadControlValue("pnlCodopFiltr"));
    if (MainShop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qHeader;
        AddReportHotKeys(*MainShop, SprPopup1, "", kSetOperReports, false, host);
        AddReportHotKeys(*MainShop, SprPopupCodopa, "", kSetOperReports, false, host);
    }
    // The books must be known before an entry is shown, because showRow finds the combo's item by
    // searching bookIds_.
    fillBooks();
    loading_ = true;
    pnlCodopFiltr->SetCodeText(filterCode_);
    loading_ = false;
    // With ready_ still false this only opens the list. The entries and the cards are filled once,
    // by the showHeader call at the end, after the focus and the active list are settled.
    openHeaders(0);
    ready_ = true;
    setActiveControl(grdHeaderOper);
    EnterHeaders();
    showHeader();
}

void TfrmSetOper::fillBooks() {
    // bookIds_, bookPlans_ and the combo's items run in parallel: one index means the same book in
    // all three, so the combo must not be sorted or filtered on its own. A book with no chart gets
    // plan 0, which applyBook takes as no limit.
    bookIds_.clear();
    bookPlans_.clear();
    std::vector<std::string> names;
    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT Id, Name, IdBuhPlan FROM BuhBooks ORDER BY Name");
    for (const auto& r : rows.Rows) {
        bookIds_.push_back(r[0].isNull() ? 0 : int(r[0].asInt64()));
        names.push_back(r[1].isNull() ? std::string() : r[1].asString());
        bookPlans_.push_back(r[2].isNull() ? 0 : int(r[2].asInt64()));
    }
    cmbBuhBooks->setItems(std::move(names));
}

int TfrmSetOper::bookIdAt(int Index) const {
    // Index -1, nothing chosen, gives 0, and 0 is what an entry without a fixed book carries in
    // IdBuhBooks.
    return Index >= 0 && size_t(Index) < bookIds_.size() ? bookIds_[size_t(Index)] : 0;
}

void TfrmSetOper::updateCaption() {
    setCaption(filterCode_.empty() ? std::string(kSetOperCaption)
                                   : std::string(kSetOperCaption) + " Фильтр по объекту учета: <" + filterCode_ + ">");
}

void TfrmSetOper::SetFilterCode(const std::string& Code) {
    if (mode_ != Mode::Browse) return;
    // The same code does nothing while the list is open, which stops repeated events from reading
    // it again.
    if (Trim(Code) == filterCode_ && qHeader.active()) return;
    filterCode_ = Trim(Code);
    // The filter can also be cleared from the navigator, so the panel is brought in line with
    // filterCode_. loading_ keeps that from coming back here as if the user had typed it.
    if (Trim(pnlCodopFiltr->EditCodeText()) != filterCode_) {
        loading_ = true;
        pnlCodopFiltr->SetCodeText(filterCode_);
        loading_ = false;
    }
    // Before the window is ready the code is just remembered. Afterwards the current operation
    // stays selected if the new filter still lets it through.
    if (ready_) openHeaders(CurrentHeaderId());
}

// Reads the operations again and puts the cursor on KeepId. If that one is gone or filtered out,
// the first becomes current; KeepId = 0 asks for no particular one. The card is filled only in
// Browse, because showHeader returns at once in another mode, so a caller that has just saved must
// call setMode first.
void TfrmSetOper::openHeaders(int KeepId) {
    loading_ = true;
    qHeader.close();
    qHeader.SetSqlText(SetOperHeaderSql(!filterCode_.empty(), order_));
    // The parameter exists only in the filtered statement, so it is bound under the same condition
    // and after the text has been set.
    if (!filterCode_.empty()) qHeader.ParamByName("Code")->set(SetOperFilterPattern(filterCode_));
    qHeader.open();
    if (KeepId > 0 && !qHeader.locate("ID", db::Value(KeepId))) qHeader.first();
    loading_ = false;
    DBNavigator11->Buttons(nbFilterOff1)->setEnabled(!filterCode_.empty());
    updateCaption();
    if (ready_) showHeader();
}

// Reads the entries of the current operation without filling the card, as loading_ silences
// afterScroll; the caller has to call showRow. loading_ is a plain flag and is false on return, so
// code that fills controls must raise it after this call and not before.
void TfrmSetOper::openRows(int KeepId) {
    loading_ = true;
    qRows.close();
    qRows.ParamByName("IdParent")->set(CurrentHeaderId());
    qRows.ParamByName("ScriptText")->set(std::string(kScriptRowText));
    qRows.open();
    if (KeepId > 0) qRows.locate("ID", db::Value(KeepId));
    loading_ = false;
}

int TfrmSetOper::CurrentHeaderId() const {
    // The query's methods are called through a non-const reference, but nothing is moved or
    // changed. Zero means a closed or empty list, and the callers take it as "no record".
    auto& q = const_cast<TcsQuery&>(qHeader);
    return q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
}

int TfrmSetOper::CurrentRowId() const {
    auto& q = const_cast<TcsQuery&>(qRows);
    return q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
}

void TfrmSetOper::showHeader() {
    if (mode_ != Mode::Browse) return;
    // The entries are reread before the card is filled, because showRow at the end takes its
    // record from them. This also has to precede loading_ = true, which openRows would clear.
    openRows(0);
    header_ = CurrentHeaderId() > 0 ? CodopHeaderOf(qHeader) : TCodopHeader{};
    loading_ = true;
    edtNameHeader->setText(header_.Name);
    pnlDtHeader->SetCodeText(header_.Dt_Schet);
    pnlKtHeader->SetCodeText(header_.Kt_Schet);
    chbLetManualOperByDoc->setChecked(header_.LetManualOperByDoc > 0);
    chbLetInvoice->setChecked(header_.LetInvoice > 0);
    chbUseBuhOperBuffer->setChecked(header_.UseBuhOperBuffer > 0);
    setDateOf(dtpDateBegin, header_.Id > 0 ? header_.DateBegin : TDateTime());
    setDateOf(dtpDateEnd, header_.Id > 0 ? header_.DateEnd : TDateTime());
    edtCodopIfFormula->SetText(header_.Condition);
    loading_ = false;
    showRow();
}

// The order of filling matters. The book comes first, as it sets the chart the account codes are
// looked up in; then the accounts, whose kinds set the filter of the analytic records; then the
// analytic codes. A code set before its filter would be looked up in the wrong list. In an edit
// mode nothing is done, so typed values are not overwritten.
void TfrmSetOper::showRow() {
    if (mode_ != Mode::Browse) return;
    row_ = CurrentRowId() > 0 ? CodopRowOf(qRows) : TCodopRow{};
    loading_ = true;
    edtName->setText(row_.NameOper);
    edtNameOperF->SetText(row_.NameOperF);
    // Stays -1, an empty combo, when the entry has no book or its book is not in the list; the
    // formula of the book is then shown.
    int book = -1;
    for (size_t i = 0; i < bookIds_.size(); ++i)
        if (bookIds_[i] == row_.IdBuhBooks && row_.IdBuhBooks > 0) book = int(i);
    cmbBuhBooks->setItemIndex(book);
    applyBook();
    // The stored value is forced into the combo's range 0 to 5, so 9 shows as the last item and -1
    // as the first. Without an entry nothing is selected.
    cmbExact->setItemIndex(row_.Id > 0 ? std::clamp(row_.NRound, 0, int(kExactItems.size()) - 1) : -1);
    pnlDtSchet->SetCodeText(row_.Dt_Schet);
    pnlKtSchet->SetCodeText(row_.Kt_Schet);
    applyAccount(true);
    applyAccount(false);
    pnlDtCode->SetCodeText(row_.Dt_Code);
    pnlKtCode->SetCodeText(row_.Kt_Code);
    edtDt_SchetF->SetText(row_.Dt_SchetF);
    edtKt_SchetF->SetText(row_.Kt_SchetF);
    edtDtCodeFormula->SetText(row_.Dt_CodeF);
    edtKtCodeFormula->SetText(row_.Kt_CodeF);
    edtFormula->SetText(row_.Formula);
    edtIdBookFormula->SetText(row_.IdBookFormula);
    memCommonScript->setText(row_.CommonScript);
    loading_ = false;
    updateFormulaFields();
    showCards();
}

void TfrmSetOper::showCards() {
    // An edit mode shows its own card whichever list was active, while in Browse the active list
    // decides. With the entries active and a script row current, both flags are true and the
    // script card appears; with an ordinary row only rows is true and the entry card does.
    const bool rows = mode_ == Mode::Row || mode_ == Mode::Script || (mode_ == Mode::Browse && rowsActive_);
    const bool script = mode_ == Mode::Script || (mode_ == Mode::Browse && rowsActive_ && row_.IsCommonScript == 1);
    // The header and entry panels sit inside scroll boxes, so it is the parent that is hidden;
    // hiding only the panel would leave an empty box taking up the space.
    pnlHeader->parent()->setVisible(!rows);
    pnlRows->parent()->setVisible(rows && !script);
    pnlRowCommonScript->setVisible(rows && script);
}

// A formula is offered only while the fixed value beside it is empty, and the two take turns as
// the user types. Hiding a formula does not clear it: rowFromCard reads its text in either case.
void TfrmSetOper::updateFormulaFields() {
    edtNameOperF->setVisible(Trim(edtName->text()).empty());
    edtDt_SchetF->setVisible(Trim(pnlDtSchet->EditCodeText()).empty());
    edtKt_SchetF->setVisible(Trim(pnlKtSchet->EditCodeText()).empty());
    edtDtCodeFormula->setVisible(Trim(pnlDtCode->EditCodeText()).empty());
    edtKtCodeFormula->setVisible(Trim(pnlKtCode->EditCodeText()).empty());
    edtIdBookFormula->setVisible(cmbBuhBooks->itemIndex() < 0);
}

void TfrmSetOper::applyBook() {
    const int i = cmbBuhBooks->itemIndex();
    const int plan = i >= 0 && size_t(i) < bookPlans_.size() ? bookPlans_[size_t(i)] : 0;
    // Books with the same chart need no new lookup, so moving between their entries costs no query
    // for the chart's name.
    if (plan == bookLimit_) return;
    bookLimit_ = plan;
    std::string caption = "План счетов";
    if (plan > 0) {
        const db::Value name = SelectOneValue(MainConnectionName, "SELECT Name FROM BuhPlan WHERE Id = :Id",
                                              {{"Id", db::Value(plan)}});
        if (!name.isNull()) caption = Trim(name.asString());
    }
    for (TcsPanelCode* p : {pnlDtSchet, pnlKtSchet}) {
        // The code is taken out before the filter changes, so that it can be put back and resolved
        // in the new chart whatever the panel does with its text on refiltering.
        const std::string code = p->EditCodeText();
        p->SetFilterText(plan > 0 ? "IdBuhPlan=" + std::to_string(plan) : std::string());
        p->SetCaption(caption);
        // The code is looked up again in the chart now in force.
        if (!Trim(code).empty()) p->SetCodeText(code);
    }
    // The picker needs a definite chart, so chart 1 stands in when the book has none, while the
    // account panels above are then left unfiltered.
    PlanSchet->IdBuhPlan = plan > 0 ? plan : 1;
}

// Narrows the analytic records to the kind kept by the account of that side. An account whose
// Analitic is 7 gives "Status>=0 and Id_Type=7"; an unknown account, or one without a kind, leaves
// every record with Status>=0.
void TfrmSetOper::applyAccount(bool Debit) {
    TcsPanelCode* schet = Debit ? pnlDtSchet : pnlKtSchet;
    TcsPanelCode* analitic = Debit ? pnlDtCode : pnlKtCode;
    int kind = 0;
    if (schet->IdValue() > 0) {
        const db::Value v = SelectOneValue(MainConnectionName, "SELECT Analitic FROM BuhPlanSchet WHERE Id = :Id",
                                           {{"Id", db::Value(schet->IdValue())}});
        kind = v.isNull() ? 0 : int(v.asInt64());
    }
    const std::string filter = kind > 0 ? "Status>=0 and Id_Type=" + std::to_string(kind) : "Status>=0";
    // An equal filter is not set again, since this runs for each entry shown and each time the
    // list of records is about to open.
    if (analitic->FilterText() != filter) analitic->SetFilterText(filter);
}

// The one place where the window changes between viewing and editing. Outside Browse the lists,
// the navigator and the filter are disabled, so the cursor cannot leave the record being edited;
// in Browse the cards are disabled instead. inserting_ is replaced here too, so a save has to read
// it before calling this.
void TfrmSetOper::setMode(Mode M, bool Inserting) {
    mode_ = M;
    inserting_ = Inserting;
    const bool browse = M == Mode::Browse;
    for (Panel* p : {pnlHeader, pnlRows, pnlRowCommonScript}) p->setEnabled(!browse);
    const Color colour = browse ? color::BtnFace : color::Window;
    for (Control* c : std::initializer_list<Control*>{edtNameHeader, dtpDateBegin, dtpDateEnd, edtName, cmbExact,
                                                      cmbBuhBooks})
        c->setColor(colour);
    for (TcsPanelCode* p : {pnlDtHeader, pnlKtHeader}) p->NameEdit()->setVisible(M == Mode::Header);
    BtnOk2->setVisible(M == Mode::Header);
    BtnCancel2->setVisible(M == Mode::Header);
    BtnOk1->setVisible(M == Mode::Row);
    BtnCancel1->setVisible(M == Mode::Row);
    BtnOk3->setVisible(M == Mode::Script);
    BtnCancel3->setVisible(M == Mode::Script);
    memCommonScript->setReadOnly(M != Mode::Script);
    grdHeaderOper->setEnabled(browse);
    grdRows->setEnabled(browse);
    DBNavigator11->setEnabledState(browse);
    tbFilter->setEnabled(browse);
    OkButton = M == Mode::Header ? BtnOk2 : M == Mode::Row ? BtnOk1 : M == Mode::Script ? BtnOk3 : nullptr;
    showCards();
}

void TfrmSetOper::EnterHeaders() {
    // While a card is being edited the active list must stay as it was, or the saved card would
    // return to the wrong list.
    if (mode_ != Mode::Browse) return;
    rowsActive_ = false;
    DBNavigator11->SetDataSource(&dsHeader);
    DBNavigator11->SetVisibleButtons(DBNavigator11->VisibleButtons() | NavBit(nbFilterOff1));
    DBNavigator11->Buttons(nbFilterOff1)->setEnabled(!filterCode_.empty());
    StatusBar->SourcePopupMenu = SprPopup1;
    StatusBar->setSimplePanel(false);
    StatusBar->ShowShortcuts();
    // The header card was already filled when the operation became current, so changing the
    // visible card is enough here. EnterRows calls showRow, which ends in the same step.
    showCards();
}

void TfrmSetOper::EnterRows() {
    if (mode_ != Mode::Browse) return;
    rowsActive_ = true;
    DBNavigator11->SetDataSource(&dsRows);
    DBNavigator11->SetVisibleButtons(DBNavigator11->VisibleButtons() & ~NavBit(nbFilterOff1));
    StatusBar->SourcePopupMenu = SprPopupCodopa;
    StatusBar->setSimplePanel(false);
    StatusBar->ShowShortcuts();
    showRow();
}

// ------------------------------------------------------------------ commands

void TfrmSetOper::InsertClick() {
    if (mode_ != Mode::Browse || !right(2)) return;
    if (rowsActive_) rowInsert(false, false);
    else headerInsert(false);
}

void TfrmSetOper::InsertScriptRow() {
    if (mode_ != Mode::Browse || !right(2)) return;
    if (!rowsActive_) {
        // The new entry belongs to the lower list, so the focus moves there first. EnterRows is
        // called outright, so that rowsActive_ is set whether or not the focus change has already
        // done it.
        setActiveControl(grdRows);
        EnterRows();
    }
    rowInsert(true, false);
}

void TfrmSetOper::EditClick() {
    if (mode_ != Mode::Browse || !right(1)) return;
    if (rowsActive_) {
        // The entry's own flag chooses the card, so a script row opens in the script memo and any
        // other in the entry card.
        if (CurrentRowId() > 0) rowInsert(row_.IsCommonScript == 1, true);
    } else if (CurrentHeaderId() > 0) {
        headerInsert(true);
    }
}

void TfrmSetOper::focusLater(Control* C) {
    // Focus moves at once, and only if the window is visible and the control can take it. Call it
    // after setMode, because the control may still be disabled before that.
    if (visible() && C->canFocus()) setActiveControl(C);
}

void TfrmSetOper::headerInsert(bool Existing) {
    if (Existing) {
        header_ = CodopHeaderOf(qHeader);
        // The state before editing is kept as text and given to SaveCodopHeader with the changed
        // record. A new operation has no earlier state, so its text is empty.
        headerLog_ = CodopLogText(header_);
    } else {
        header_ = TCodopHeader{};
        headerLog_.clear();
        loading_ = true;
        edtNameHeader->setText("");
        pnlDtHeader->SetCodeText("");
        pnlKtHeader->SetCodeText("");
        for (CheckBox* b : {chbLetManualOperByDoc, chbLetInvoice, chbUseBuhOperBuffer}) b->setChecked(false);
        edtCodopIfFormula->SetText("");
        loading_ = false;
    }
    // A period not given yet is the widest one.
    if (!DayOfEdit(dtpDateBegin)) setDateOf(dtpDateBegin, TDateTime::fromDate(2000, 1, 1));
    if (!DayOfEdit(dtpDateEnd)) setDateOf(dtpDateEnd, TDateTime::fromDate(2050, 1, 1));
    setMode(Mode::Header, !Existing);
    focusLater(edtNameHeader);
}

TCodopHeader TfrmSetOper::headerFromCard() const {
    // Starting from the loaded header keeps its id and whatever has no control on the card; the
    // fields below are then replaced by what was typed.
    TCodopHeader h = header_;
    h.Name = edtNameHeader->text();
    h.Dt_Schet = Trim(pnlDtHeader->EditCodeText());
    h.Kt_Schet = Trim(pnlKtHeader->EditCodeText());
    h.DateBegin = dateIn(dtpDateBegin);
    h.DateEnd = dateIn(dtpDateEnd);
    h.LetManualOperByDoc = chbLetManualOperByDoc->checked() ? 1 : 0;
    h.LetInvoice = chbLetInvoice->checked() ? 1 : 0;
    h.UseBuhOperBuffer = chbUseBuhOperBuffer->checked() ? 1 : 0;
    h.Condition = edtCodopIfFormula->GetText();
    return h;
}

void TfrmSetOper::HeaderOkClick() {
    if (mode_ != Mode::Header || !MainShop) return;
    TCodopHeader h = headerFromCard();
    try {
        // A new operation and a changed one are saved by the same call, told apart by inserting_,
        // so this has to come before setMode resets that flag.
        SaveCodopHeader(*MainShop, h, inserting_, headerLog_);
    } catch (const std::exception& e) {
        // The card stays as typed, to be saved again or cancelled.
        ShowError(std::string("Ошибка при записи данных: <") + e.what() + ">");
        return;
    }
    // Browse has to be restored first, or openHeaders would leave the card unfilled. If the filter
    // in force does not cover the saved operation, the first of the list becomes current.
    setMode(Mode::Browse, false);
    openHeaders(h.Id);
    focusLater(grdHeaderOper);
}

void TfrmSetOper::HeaderCancelClick() {
    if (mode_ != Mode::Header) return;
    setMode(Mode::Browse, false);
    // Nothing was written and the cursor could not move, so reading the current record again drops
    // the typed values.
    showHeader();
    focusLater(grdHeaderOper);
}

void TfrmSetOper::rowInsert(bool Script, bool Existing) {
    // An entry needs an operation to belong to, so with an empty upper list the command does
    // nothing.
    if (CurrentHeaderId() <= 0) return;
    if (!Existing) {
        // A new entry starts with the first book, rounding to hundredths and empty codes and
        // formulas. The controls are set to the same values, because rowFromCard will read the
        // book and the rounding back from them.
        row_ = TCodopRow{};
        row_.IdParent = CurrentHeaderId();
        row_.IdBuhBooks = bookIdAt(0);
        row_.NRound = 2;
        row_.IsCommonScript = Script ? 1 : 0;
        loading_ = true;
        edtName->setText("");
        for (TcsEditFormula* f : {edtNameOperF, edtDt_SchetF, edtKt_SchetF, edtDtCodeFormula, edtKtCodeFormula,
                                  edtFormula, edtIdBookFormula})
            f->SetText("");
        for (TcsPanelCode* p : {pnlDtSchet, pnlKtSchet, pnlDtCode, pnlKtCode}) p->SetCodeText("");
        cmbBuhBooks->setItemIndex(bookIds_.empty() ? -1 : 0);
        cmbExact->setItemIndex(2);
        memCommonScript->setText("");
        loading_ = false;
        // With the book chosen, the account panels get its chart, and the emptied accounts then
        // reset both analytic filters to every kind. Without this the filters of the entry shown
        // before would stay in force.
        applyBook();
        applyAccount(true);
        applyAccount(false);
        updateFormulaFields();
    } else {
        row_ = CodopRowOf(qRows);
    }
    if (Script) {
        setMode(Mode::Script, !Existing);
        focusLater(memCommonScript);
    } else {
        setMode(Mode::Row, !Existing);
        focusLater(edtName);
    }
}

TCodopRow TfrmSetOper::rowFromCard() const {
    // The copy of row_ carries the id, the parent operation and the script through the save, as
    // this card has no controls for them.
    TCodopRow r = row_;
    r.NameOper = edtName->text();
    r.NameOperF = edtNameOperF->GetText();
    r.Dt_Schet = Trim(pnlDtSchet->EditCodeText());
    r.Kt_Schet = Trim(pnlKtSchet->EditCodeText());
    r.Dt_Code = Trim(pnlDtCode->EditCodeText());
    r.Kt_Code = Trim(pnlKtCode->EditCodeText());
    r.Dt_SchetF = edtDt_SchetF->GetText();
    r.Kt_SchetF = edtKt_SchetF->GetText();
    r.Dt_CodeF = edtDtCodeFormula->GetText();
    r.Kt_CodeF = edtKtCodeFormula->GetText();
    r.Formula = edtFormula->GetText();
    r.IdBookFormula = edtIdBookFormula->GetText();
    r.IdBuhBooks = bookIdAt(cmbBuhBooks->itemIndex());
    // With nothing chosen the index is -1, which is stored as 0, rounding to whole units.
    r.NRound = std::max(0, cmbExact->itemIndex());
    return r;
}

// Shared by the entry and script cards. On failure the mode stays as it is, so the user can
// correct the input or cancel. On success Row.Id positions the reopened list, and showRow must
// follow because openRows fills no controls.
void TfrmSetOper::saveRow(TCodopRow& Row, const char* Note) {
    try {
        SaveCodopRow(*MainShop, Row, inserting_, Note);
    } catch (const std::exception& e) {
        // The card stays as typed.
        ShowError(std::string("Ошибка при записи данных: <") + e.what() + ">");
        return;
    }
    setMode(Mode::Browse, false);
    openRows(Row.Id);
    focusLater(grdRows);
    showRow();
}

void TfrmSetOper::RowOkClick() {
    if (mode_ != Mode::Row || !MainShop) return;
    TCodopRow r = rowFromCard();
    // A warning stops the save before anything is written, and the card stays open as typed.
    if (const std::string warning = RowAliasWarning(r); !warning.empty()) {
        ShowWarning(warning);
        return;
    }
    saveRow(r, inserting_ ? "Добавлена проводка в типовую операцию" : "Отредактирована проводка в типовой операции");
}

void TfrmSetOper::RowCancelClick() {
    if (mode_ != Mode::Row) return;
    setMode(Mode::Browse, false);
    showRow();
    focusLater(grdRows);
}

void TfrmSetOper::ScriptOkClick() {
    if (mode_ != Mode::Script || !MainShop) return;
    // Only the script is taken from the window; the rest of the entry goes back as it was loaded.
    TCodopRow r = row_;
    r.CommonScript = SetOperScriptText(memCommonScript->text());
    if (!r.CommonScript.empty()) {
        // The normalised text is put back in the memo before the check, because wrapping may have
        // moved lines. The line and column of an error then point at the text the user sees.
        memCommonScript->setText(r.CommonScript);
        // Names the check must accept as defined, followed by the generator's variables if there
        // is a generator.
        std::vector<std::string> known = {"SUMMA", "DT_SCHET", "DT_CODE", "KT_SCHET", "KT_CODE", "PRIM", "IDBOOK"};
        if (GenOper) known.insert(known.end(), GenOper->FormulaVariables.begin(), GenOper->FormulaVariables.end());
        std::string error;
        int line = 0, column = 0;
        if (!CheckScriptSyntax(qx::os::splitLines(r.CommonScript), known, error, line, column)) {
            focusLater(memCommonScript);
            MarkCodeMemoError(*memCommonScript, line, column, error);
            ShowWarning(error);
            return;
        }
    }
    saveRow(r, inserting_ ? "Добавлена проводка - скрипт в типовую операцию"
                          : "Отредактирована проводка - скрипт в типовой операции");
}

void TfrmSetOper::ScriptCancelClick() {
    if (mode_ != Mode::Script) return;
    setMode(Mode::Browse, false);
    showRow();
    focusLater(grdRows);
}

void TfrmSetOper::DeleteClick() {
    if (mode_ != Mode::Browse || !right(3) || !MainShop) return;
    try {
        if (rowsActive_) {
            if (CurrentRowId() <= 0) return;
            if (!AskQuestion(caption(), "Удалить текущую запись ? ")) return;
            DeleteCodopRow(*MainShop, CodopRowOf(qRows));
            // The entries are read again and the card is refilled by hand, since openRows runs
            // silently. The return skips the reread of the operations, which an entry's deletion
            // does not need.
            openRows(0);
            showRow();
            return;
        }
        const int id = CurrentHeaderId();
        if (id <= 0) return;
        if (!AskQuestion(caption(), "Удалять операцию с кодом <" + std::to_string(id) + "> ?")) return;
        DeleteCodop(*MainShop, id);
        // A mark left behind would pass the id of a deleted operation to the next report.
        if (InsertRecord->IsMarked(id)) InsertRecord->UnmarkRecord(id);
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при удалении данных: <") + e.what() + ">");
    }
    // Also reached after an error, so the lists show what the database holds at that moment,
    // whichever deletion failed.
    openHeaders(0);
}

void TfrmSetOper::CopyClick() {
    if (mode_ != Mode::Browse || !right(2) || !MainShop) return;
    try {
        if (rowsActive_) {
            if (CurrentRowId() <= 0) return;
            const int id = CopyCodopRow(*MainShop, CodopRowOf(qRows));
            // The new entry's id makes the copy current, ready to be changed; for an operation,
            // openHeaders does the same with the id from CopyCodop.
            openRows(id);
            showRow();
            return;
        }
        const int id = CurrentHeaderId();
        if (id <= 0) return;
        openHeaders(CopyCodop(*MainShop, id));
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при копировании: <") + e.what() + ">");
    }
}

void TfrmSetOper::RefreshClick() {
    if (mode_ != Mode::Browse) return;
    // The entry's id is taken first, because reopening the operations rereads the entries without
    // a position. If the entry is gone, or another operation has become current, it is not found
    // and the card stays as openHeaders filled it.
    const int row = CurrentRowId();
    openHeaders(CurrentHeaderId());
    if (row > 0 && qRows.locate("ID", db::Value(row))) showRow();
}

void TfrmSetOper::PrintClick() {
    // The lock was set in formShow from right 24, where the shop uses rights on printing; the test
    // here covers calls that do not come from the button.
    if (DBNavigator11->Buttons(nbPrint1)->Locked()) return;
    if (rowsActive_)
        qx::report::PrintGrid(*grdRows, "Проводки по типовой операции <" + header_.Name + ">");
    else
        qx::report::PrintGrid(*grdHeaderOper, "Список типовых операций");
}

void TfrmSetOper::PreviewReport(int ReportId) {
    if (!MainShop) return;
    // The report gets both the marked operations, under "CODOP", and the current one as IdOper,
    // which is 0 when the list is empty.
    MainShop->FillInsertDoc("CODOP", InsertRecord->Marks());
    PreviewListReport(ReportId, {{"IdOper", std::to_string(CurrentHeaderId())}}, &qHeader);
}

// Returns the account as a quoted literal to put into a formula or script: 50.1 becomes '50.1'.
// The picker uses the chart applyBook gave it, so it offers the accounts of the entry's book. With
// no choice the result is empty, and the callers insert nothing.
std::string TfrmSetOper::PickSchetText() {
    int id = 0;
    std::string schet;
    PlanSchet->SelectSchet(id, schet);
    return id > 0 ? "'" + Trim(schet) + "'" : std::string();
}

std::string TfrmSetOper::PickAnaliticText() {
    auto* list = app().createForm<TfrmCommonSprList>("frmCommonSprListPick");
    list->InitList();
    // Enter and a double click choose the record; there is no viewing here.
    if (list->itemEnter) {
        list->itemEnter->setEnabled(false);
        list->itemEnter->setVisible(false);
        list->itemEnter->setShortCut(0);
    }
    // The list's own handler is kept and gets every key except a plain Enter, so the rest of its
    // keyboard handling goes on working.
    auto previous = list->grd->OnKeyDown;
    list->grd->OnKeyDown = [list, previous](Component* Sender, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && shift::keys(Shift) == shift::None) {
            list->setModalResult(mr::Ok);
            Key = 0;
            return;
        }
        if (previous) previous(Sender, Key, Shift);
    };
    list->grd->SetOnDblClick([list](Component*) { list->setModalResult(mr::Ok); });
    std::string code;
    if (list->showModal() == mr::Ok && list->qSpr.active() && !list->qSpr.isEmpty()) {
        // The code is looked for under two field names because the columns depend on the kind
        // listed; if neither is there, it is read from CommonSpr by the record's id.
        const db::Field* f = list->qSpr.findField("CODE");
        if (!f) f = list->qSpr.findField("COMMONSPR_CODE");
        // A kind whose list does not show the code still has one: the record's.
        const db::Value v = f ? f->value()
                              : SelectOneValue(MainConnectionName, "SELECT Code FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", db::Value(list->CurrentId())}});
        if (!v.isNull() && list->CurrentId() > 0) code = "'" + Trim(v.asString()) + "'";
    }
    // The code is already copied out, so the form can go. It gives up its name first, so that the
    // next pick can create a form of that name even if this one is freed a little later.
    list->setName("");
    list->release();
    return code;
}

// Opens the window or brings the open one to the front, so there is one at a time. The window
// keeps a pointer to GenOper and does not own it, so the generator must outlive the window.
TfrmSetOper* ShowSetOperWindow(TcsShopGenOper& GenOper) {
    if (auto* open = dynamic_cast<TfrmSetOper*>(app().findForm("frmSetOper")); open && open->visible()) {
        if (open->windowState() == WindowState::Minimized) open->setWindowState(WindowState::Maximized);
        open->show();
        open->SetFocus();
        return open;
    }
    auto* w = app().createForm<TfrmSetOper>("frmSetOper");
    // Set before show, because formShow reads it to decide whether the box for orders is visible.
    w->GenOper = &GenOper;
    w->show();
    return w;
}
