// The regrading document form and its row dialog.

#include "documents/ResortDocForm.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "reports/PreviewListReport.h"
#include "stock/ShopLabelByBatchPanelCode.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <cstdlib>

namespace ui = qx::ui;
namespace rdb = qx::db;

namespace {

// Gives every caption the same 160 by 18 box. The returned label matters only for the two price
// captions, which Reset hides together with their fields.
ui::Label* captionAt(ui::Control* parent, const char* name, const char* caption, int left, int top) {
    auto* l = parent->add<ui::Label>(name);
    l->setCaption(caption);
    l->setBounds(left, top, 160, 18);
    return l;
}

// Rebuilds the table from nothing, so rows it held are gone and field handlers set earlier have to
// be set again with formatFields. The field names must agree with those appendLine writes, and
// IdRowIn exists only when Out is true.
void defineRowTable(rdb::ClientDataSet& t, bool Out) {
    t.close();
    t.fieldDefs().clear();
    t.addFieldDef("Id", rdb::FieldType::Integer);
    if (Out) t.addFieldDef("IdRowIn", rdb::FieldType::Integer);
    t.addFieldDef("IdLabel", rdb::FieldType::Integer);
    t.addFieldDef("IdLabelByBatch", rdb::FieldType::Integer);
    t.addFieldDef("FullName", rdb::FieldType::String, 200);
    t.addFieldDef("Ed", rdb::FieldType::String, 5);
    t.addFieldDef("Code", rdb::FieldType::String, 15);
    t.addFieldDef("BarCode", rdb::FieldType::String, 20);
    t.addFieldDef("Kol", rdb::FieldType::Float);
    t.addFieldDef("IdCategory", rdb::FieldType::Integer);
    t.addFieldDef("Cena", rdb::FieldType::Currency);
    t.addFieldDef("Summa", rdb::FieldType::Currency);
    t.addFieldDef("BatchInfo", rdb::FieldType::String, 250);
    // These tables only display Rows and nothing is written to the database from them, so no
    // record of changes is needed.
    t.setLogChanges(false);
    t.createDataSet();
}

// Out must be the value the table was defined with, because IdRowIn is looked up only for the
// write-off side and an intake table has no such field.
void appendLine(rdb::ClientDataSet& t, const TResortLine& l, bool Out) {
    t.append();
    t.fieldByName("Id").setAsInteger(l.Id);
    if (Out) t.fieldByName("IdRowIn").setAsInteger(l.IdRowIn);
    t.fieldByName("IdLabel").setAsInteger(l.IdLabel);
    t.fieldByName("IdLabelByBatch").setAsInteger(l.IdLabelByBatch);
    t.fieldByName("FullName").setAsString(l.FullName);
    t.fieldByName("Ed").setAsString(l.Ed);
    t.fieldByName("Code").setAsString(l.Code);
    t.fieldByName("BarCode").setAsString(l.BarCode);
    t.fieldByName("Kol").setAsFloat(l.Kol);
    t.fieldByName("IdCategory").setAsInteger(l.IdCategory);
    t.fieldByName("Cena").setAsCurrency(l.Cena.raw());
    t.fieldByName("Summa").setAsCurrency(l.Summa.raw());
    t.fieldByName("BatchInfo").setAsString(l.BatchInfo);
    t.post();
}

// Clears the old columns first, since Load calls this for each document and the sum and batch
// columns can differ from one to the next. Cena is in the table but gets no column.
void rowColumns(TqxDBGrid& g, bool ShowSumma, bool ShowBatch) {
    g.ClearColumns();
    auto add = [&](const char* field, const char* caption, int width) {
        TcsColumn* c = g.CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setTitleAlignment(ui::Alignment::Center);
        c->setWidth(width);
    };
    add("Code", "Код", 100);
    add("FullName", "Наименование", 350);
    add("Ed", "Ед. изм.", 70);
    add("Kol", "Кол-во", 80);
    if (ShowSumma) add("Summa", "Сумма", 80);
    if (ShowBatch) add("BatchInfo", "Информация о партии", 200);
}

// Quantities as "0.####", prices and sums as money; zero shows empty.
void formatFields(TShop* Shop, rdb::ClientDataSet& t) {
    // Call this after defineRowTable, which recreates the fields. Without a shop the values keep
    // their default text.
    if (!Shop) return;
    if (rdb::Field* f = t.findField("Kol")) Shop->SetGetText(*f, &TShop::KolGetText);
    for (const char* name : {"Cena", "Summa"})
        if (rdb::Field* f = t.findField(name)) Shop->SetGetText(*f, &TShop::MoneyGetText);
}

// One of the list pages: every line of a side, by name.
void fillList(TShop* Shop, rdb::ClientDataSet& t, std::vector<TResortLine> Lines, bool Out) {
    // Lines is a copy, so sorting does not disturb the order of the document's own rows. Lines
    // with equal names stay in document order, and the comparison is by character codes, so case
    // counts.
    std::stable_sort(Lines.begin(), Lines.end(),
                     [](const TResortLine& a, const TResortLine& b) { return a.FullName < b.FullName; });
    defineRowTable(t, Out);
    for (const TResortLine& l : Lines) appendLine(t, l, Out);
    formatFields(Shop, t);
    t.first();
}

} // namespace

// ---- the row dialog ----------------------------------------------------------------

TfrmResortLabel::TfrmResortLabel(ui::Component* owner) : TFormKart(owner) {
    // The batch pickers are not made here, because UseKartByBatch is set only later by
    // TfrmResortDoc::Load; Reset makes them when first needed.
    setCaption("Позиция документа");
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(520, 290);
    // Each goods picker keeps room under it for its batch picker.
    captionAt(this, "lblLabelIn", "Оприходуемый товар", 8, 8);
    pnlLabelIn = add<TShopLabelPanelCode>("pnlLabelIn");
    pnlLabelIn->setBounds(8, 28, 500, 24);
    captionAt(this, "lblKolIn", "Количество", 8, 88);
    edtKolIn = add<TEditNumber>("edtKolIn");
    edtKolIn->setBounds(100, 86, 100, 24);
    lblCenaIn = captionAt(this, "lblCenaIn", "Цена", 220, 88);
    edtCenaIn = add<TEditNumber>("edtCenaIn");
    edtCenaIn->setBounds(270, 86, 100, 24);
    captionAt(this, "lblLabelOut", "Списываемый товар", 8, 122);
    pnlLabelOut = add<TShopLabelPanelCode>("pnlLabelOut");
    pnlLabelOut->setBounds(8, 142, 500, 24);
    captionAt(this, "lblKolOut", "Количество", 8, 202);
    edtKolOut = add<TEditNumber>("edtKolOut");
    edtKolOut->setBounds(100, 200, 100, 24);
    lblCenaOut = captionAt(this, "lblCenaOut", "Цена", 220, 202);
    edtCenaOut = add<TEditNumber>("edtCenaOut");
    edtCenaOut->setBounds(270, 200, 100, 24);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(330, 255, 85, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(423, 255, 85, 25);
    OkButton = BtnOk1;
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut}) p->SetupForLabel();
    // Both pickers lead to LabelChosen, which proposes the price of the chosen item and points the
    // batch picker at it.
    pnlLabelIn->AfterUserSetCode = [this](ui::Component*) { LabelChosen(true); };
    pnlLabelOut->AfterUserSetCode = [this](ui::Component*) { LabelChosen(false); };
    // The quantity taken in is proposed for the quantity written off.
    edtKolIn->OnExit = [this](ui::Component*) {
        // Only a zero is replaced, so a typed quantity survives: with 5 already written off,
        // changing the intake to 7 leaves the 5.
        if (edtKolOut->GetValue() == 0) edtKolOut->SetValue(edtKolIn->GetValue());
    };
}

// The dialog is built once and shown many times, so this must run before each showing to drop the
// previous entry. It relies on Shop, Columns and UseKartByBatch, which Load sets. Both batch
// pickers are made together, so testing pnlBatchIn answers for the pair.
void TfrmResortLabel::Reset(const std::string& LabelFilter) {
    if (UseKartByBatch && !pnlBatchIn) {
        for (bool in : {true, false}) {
            const ui::Control* goods = in ? pnlLabelIn : pnlLabelOut;
            auto* b = add<TShopLabelByBatchPanelCode>(in ? "pnlBatchIn" : "pnlBatchOut");
            // The picker fits the gap left under its goods picker: for the intake 28 + 24 + 5 =
            // 57, so it ends at 81, just above the quantity field at 86.
            b->setBounds(goods->left(), goods->top() + goods->height() + 5, goods->width(), 24);
            if (Shop) b->DatabaseName = Shop->DatabaseName();
            b->PrepareQueries();
            (in ? pnlBatchIn : pnlBatchOut) = b;
        }
    }
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut}) {
        p->SetFilterText(LabelFilter);
        p->SetCodeText("");
    }
    for (TShopLabelByBatchPanelCode* b : {pnlBatchIn, pnlBatchOut})
        if (b) {
            // Without a goods item there is no batch to choose, so the picker stays hidden until
            // LabelChosen shows it.
            b->SetIdLabel(0, 0);
            b->SetCodeText("");
            b->setVisible(false);
        }
    for (TEditNumber* e : {edtKolIn, edtKolOut, edtCenaIn, edtCenaOut}) e->SetValue(0);
    // A price without a configured column is not asked for. Its field was just set to 0 and
    // FillPrice leaves it alone, so Side then returns a zero price.
    edtCenaIn->setVisible(!Columns.CenaIn.empty());
    lblCenaIn->setVisible(!Columns.CenaIn.empty());
    edtCenaOut->setVisible(!Columns.CenaOut.empty());
    lblCenaOut->setVisible(!Columns.CenaOut.empty());
}

// Replaces whatever the price field holds, a typed price included, each time an item is chosen. An
// item without a price in the column puts 0 there. With no column, item or service the field is
// left as it was.
void TfrmResortLabel::FillPrice(bool In) {
    const std::string& column = In ? Columns.CenaIn : Columns.CenaOut;
    const int idLabel = (In ? pnlLabelIn : pnlLabelOut)->GetIdValue();
    if (column.empty() || idLabel <= 0 || !Service) return;
    // The column is a setting: the service reads it only when it is a column of LabelCena.
    (In ? edtCenaIn : edtCenaOut)->SetValue(Service->LabelPrice(IdShop, idLabel, column).toDouble());
}

// Runs after the goods item of one side has changed. A batch belongs to one item, so the old batch
// code is cleared and the picker is given the new item and its category.
void TfrmResortLabel::LabelChosen(bool In) {
    FillPrice(In);
    TShopLabelByBatchPanelCode* b = batchPanel(In);
    if (!b) return;
    TShopLabelPanelCode* goods = In ? pnlLabelIn : pnlLabelOut;
    const int idLabel = goods->GetIdValue();
    int idCategory = 0;
    if (idLabel > 0 && Shop) {
        // The category goes to the batch picker along with the item; a NULL category is passed as
        // 0.
        const rdb::Value v = SelectOneValue(Shop->DatabaseName(), "SELECT IdCategory FROM Label WHERE Id = :Id",
                                            {{"Id", rdb::Value(idLabel)}});
        idCategory = v.isNull() ? 0 : int(v.asInt64());
    }
    // GetIdValue is negative for a code that is not in the directory, and such an item is passed
    // on as 0, the same as no item.
    b->SetIdLabel(std::max(idLabel, 0), idCategory);
    b->SetCodeText("");
    b->setVisible(idLabel > 0);
}

// Returns an empty text when the entry can be accepted, else the warning to show, with the focus
// moved to the field at fault where possible. An id of 0 is a side left empty and is allowed,
// while a negative id is a code not found in the directory. Two empty sides also pass;
// navBtnInsert then adds nothing.
std::string TfrmResortLabel::CheckInput() {
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut})
        if (p->GetIdValue() < 0) {
            if (p->canFocus()) setActiveControl(p);
            return "Код ТМЦ должен быть выбран из справочника";
        }
    for (bool in : {true, false}) {
        TShopLabelByBatchPanelCode* b = batchPanel(in);
        // A batch is demanded only for a side that has a goods item, and only when batch pickers
        // were made.
        if (!b || (in ? pnlLabelIn : pnlLabelOut)->GetIdValue() <= 0) continue;
        if (b->GetIdValue() < 1) {
            if (b->visible() && b->enabled() && b->canFocus()) setActiveControl(b);
            return "Код партии должен быть выбран из справочника";
        }
    }
    return {};
}

// Collects what the user entered for one side. Id, IdRowIn and Summa stay at their defaults for
// TResortRows::Add to settle, and the shown names are completed by TfrmResortDoc::fillGoods.
TResortLine TfrmResortLabel::Side(bool In) {
    TResortLine l;
    l.IdLabel = std::max((In ? pnlLabelIn : pnlLabelOut)->GetIdValue(), 0);
    l.Kol = (In ? edtKolIn : edtKolOut)->GetValue();
    l.Cena = (In ? edtCenaIn : edtCenaOut)->GetCurrencyValue();
    if (TShopLabelByBatchPanelCode* b = batchPanel(In); b && l.IdLabel > 0)
        l.IdLabelByBatch = std::max(b->GetIdValue(), 0);
    return l;
}

// The base class decides first, and if it refuses to close nothing more is done. The entry is
// checked only when closing with Ok; a failed check turns the action to None, so the dialog stays
// open with everything typed still in it. Cancel closes unchecked.
void TfrmResortLabel::doClose(ui::CloseAction& action) {
    TFormKart::doClose(action);
    if (action == ui::CloseAction::None) return;
    if (modalResult() == ui::mr::Ok) {
        const std::string error = CheckInput();
        if (!error.empty()) {
            ShowWarning(error);
            action = ui::CloseAction::None;
            return;
        }
    }
    // The pickers' lists are read again next time.
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut}) {
        // The try stands inside the loop so that a failure on one picker does not keep the other's
        // list open.
        try {
            if (TcsQuery* q = p->ListQuery()) q->close();
        } catch (...) {
            // The goods lists are closed with the form anyway.
        }
    }
}

// ---- the document form ---------------------------------------------------------------

namespace {

// A list page: its grid over an in-memory table and a navigator that prints it.
TqxDBGrid* listPage(ui::TabSheet* page, const char* gridName, const char* navName, TDBNavigator1*& nav,
                    rdb::DataSource& source) {
    // Builds the navigator and the grid on one data source, so moving with the buttons moves the
    // grid. The navigator offers only moving and printing, since rows are edited on the
    // specification page alone. It is handed back through nav because the form keeps it in a
    // member.
    auto* bar = page->add<ui::ToolBar>(std::string("bar") + gridName);
    bar->setAlign(ui::Align::Top);
    nav = bar->add<TDBNavigator1>(navName);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbPrint1));
    nav->SetDataSource(&source);
    auto* grid = page->add<TqxDBGrid>(gridName);
    grid->setAlign(ui::Align::Client);
    grid->SetReadOnly(true);
    grid->setDataSource(&source);
    return grid;
}

} // namespace

TfrmResortDoc::TfrmResortDoc(ui::Component* owner) : TFormKart(owner) {
    setCaption("Акты на пересортицу");
    setHelpContext(*this, 310);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(760, 520);
    // The form gets keys before the focused control, which lets keyDown handle Ctrl+F3 while the
    // user is in a field.
    setKeyPreview(true);
    pgc = add<ui::PageControl>("pgc");
    pgc->setBounds(0, 0, 760, 480);
    // This page has to stay the first one: Load and BtnOk1Click come back to it by index 0.
    ui::TabSheet* head = pgc->addPage("tsHeader", "Заголовок");
    ui::TabSheet* spec = pgc->addPage("tsSpec", "Спецификация");
    tsIn = pgc->addPage("tsIn", "Оприходование товара");
    tsOut = pgc->addPage("tsOut", "Списание товара");
    pnlSection = head->add<TAskSectionPanel>("pnlSection");
    pnlSection->setBounds(8, 8, 600, 60);
    captionAt(head, "lblNdoc", "Номер документа", 8, 80);
    edtNdoc = head->add<ui::Edit>("edtNdoc");
    edtNdoc->setBounds(170, 78, 120, 24);
    captionAt(head, "lblDateDoc", "Дата документа", 8, 110);
    dtpDateDoc = head->add<TcsDateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setBounds(170, 108, 120, 24);
    captionAt(head, "lblPrim", "Примечание", 8, 140);
    pnlPrim = head->add<TShopSprPrimPanelCode>("pnlPrim");
    pnlPrim->setBounds(170, 138, 420, 24);
    pnlPrim->SetTypePrim(14);

    auto* bar = spec->add<ui::ToolBar>("barSpec");
    bar->setAlign(ui::Align::Top);
    // One navigator serves both grids. Entering a grid switches its data source, and navBtnDelete
    // and PreviewReport look at that source to know which side is meant.
    nav = bar->add<TDBNavigator1>("nav");
    nav->SetVisibleButtons(NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbPreview1));
    nav->SetDataSource(&dsIn);
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question, so the navigator must not ask a second one.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](ui::Component*) { navBtnInsert(); };
    nav->OnBtnDelete = [this](ui::Component*) { navBtnDelete(); };
    nav->OnBtnPreview = [this](ui::Component*) { PreviewReport(kResortDocReportFolder); };
    btnMasterSource = bar->add<ui::ToolButton>("btnMasterSource");
    // The button stays down or up, and FillTables reads that state to decide whether to show the
    // linked write-offs or all of them.
    btnMasterSource->setStyle(ui::ToolButton::Style::Check);
    btnMasterSource->setHint("Показать связь между оприходованным и списанным ТМЦ");
    btnMasterSource->OnClick = [this](ui::Component*) { btnMasterSourceClick(); };
    dsIn.setDataSet(&DocIn);
    dsOut.setDataSet(&DocOut);
    grdIn = spec->add<TqxDBGrid>("grdIn");
    grdIn->setBounds(0, 30, 760, 200);
    grdIn->SetReadOnly(true);
    grdIn->setDataSource(&dsIn);
    grdout = spec->add<TqxDBGrid>("grdout");
    grdout->setBounds(0, 235, 760, 200);
    grdout->SetReadOnly(true);
    grdout->setDataSource(&dsOut);
    // The source is switched before RefreshForm, which hands the navigator to the popup menu and
    // then shows the shortcuts.
    grdIn->OnEnter = [this](ui::Component*) {
        nav->SetDataSource(&dsIn);
        RefreshForm(grdIn);
    };
    grdout->OnEnter = [this](ui::Component*) {
        nav->SetDataSource(&dsOut);
        RefreshForm(grdout);
    };
    // The write-offs of the current intake follow it while the link is shown.
    DocIn.afterScroll = [this](rdb::DataSet&) {
        // With the button up DocOut already holds every write-off, so moving in DocIn changes
        // nothing there. The call does not rebuild DocIn, because its record count still equals
        // that of Rows.In.
        if (btnMasterSource->down()) FillTables();
    };
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    grdIn->setPopupMenu(ppp);
    grdout->setPopupMenu(ppp);

    dsDocIN.setDataSet(&qDocIN);
    dsDocOut.setDataSet(&qDocOut);
    grdDocIN = listPage(tsIn, "grdDocIN", "navDocIN", navDocIN, dsDocIN);
    grdDocOut = listPage(tsOut, "grdDocOut", "navDocOut", navDocOut, dsDocOut);
    // The list pages are separate copies of the rows, so they are filled again on opening to show
    // what was added or deleted since.
    pgc->OnChange = [this](ui::Component*) {
        if (pgc->activePage() == tsIn) pgInEnter();
        else if (pgc->activePage() == tsOut) pgOutEnter();
    };

    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setAlign(ui::Align::Bottom);
    edtNdoc->setHint("Номер документа");
    dtpDateDoc->setHint("Дата документа");
    for (ui::Control* c : {static_cast<ui::Control*>(edtNdoc), static_cast<ui::Control*>(dtpDateDoc)})
        c->OnEnter = [this, c](ui::Component*) { RefreshForm(c); };

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(570, 488, 85, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(663, 488, 85, 25);
    OkButton = BtnOk1;
    frmResortLabel = make<TfrmResortLabel>("frmResortLabel");
}

bool TfrmResortDoc::useKartByBatch() const { return Service && Service->UseKartByBatch(); }

// Completes a line with the fields that are only shown, by one read of Label. It serves both rows
// read from the database and rows just entered. A line without an item, or whose item is not
// found, is left as it is.
void TfrmResortDoc::fillGoods(TResortLine& Line) {
    if (!Shop || Line.IdLabel <= 0) return;
    const TSelectedRows r = SelectRows(Shop->DatabaseName(),
                                       "SELECT Code, BarCode, FullName, Ed, IdCategory FROM Label WHERE Id = :Id",
                                       {{"Id", rdb::Value(Line.IdLabel)}});
    if (r.Empty()) return;
    // A NULL becomes an empty text, and spaces around a stored value are cut off.
    auto text = [&](const char* c) { return r.Field(0, c).isNull() ? std::string() : Trim(r.Field(0, c).asString()); };
    Line.Code = text("CODE");
    Line.BarCode = text("BARCODE");
    Line.FullName = text("FULLNAME");
    // The unit stored with the row wins over the one in Label, so an old document keeps its unit
    // even if the item's unit has changed since.
    if (Line.Ed.empty()) Line.Ed = text("ED");
    // Must be set before the batch text is asked for below, because BatchInfo depends on the
    // category.
    Line.IdCategory = r.Field(0, "IDCATEGORY").isNull() ? 0 : int(r.Field(0, "IDCATEGORY").asInt64());
    // A batch is described by the batch list of the item's own category.
    if (useKartByBatch() && Line.IdLabelByBatch > 0)
        Line.BatchInfo = Service->BatchInfo(Line.IdCategory, Line.IdLabelByBatch);
}

// Depends on Columns, so Load calls it after working out the price columns. For example, with an
// intake price column and no write-off one, grdout shows sums while grdDocOut does not.
void TfrmResortDoc::makeColumns() {
    const bool batch = useKartByBatch();
    const bool sumIn = !Columns.CenaIn.empty(), sumOut = !Columns.CenaOut.empty();
    rowColumns(*grdIn, sumIn, batch);
    rowColumns(*grdDocIN, sumIn, batch);
    // The write-off grids show sums when either price is used; the list
    // page of write-offs only when the write-off price is.
    rowColumns(*grdout, sumIn || sumOut, batch);
    rowColumns(*grdDocOut, sumOut, batch);
}

// Prepares the form for one document and must be called before each showing, after Shop, Service,
// IdShop, IdTypeSection and ViewMode are set. The order matters: the section in the header gives
// the price columns, these give the grid columns and the dialog's fields, and the link button is
// set before the tables are filled by it.
void TfrmResortDoc::Load(int IdDoc, const std::string& NDoc) {
    setCaption(Service ? Service->Settings().ReestrName : std::string("Акты на пересортицу"));
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Чтение данных");
    Header = TResortHeader();
    Rows.Clear();
    if (IdDoc > 0 && Service) {
        Service->ReadHeader(IdDoc, Header);
        wait->ShowMessage("Чтение строк документа");
        int count = 0;
        Rows.Unpack(Service->ReadRows(IdDoc), [&](TResortLine& l) {
            fillGoods(l);
            // The callback runs for a side, not for a row, so the number shown counts sides. The
            // message changes on every tenth to spare repainting.
            if (++count % 10 == 0) wait->ShowMessage("Чтение строк документа: " + std::to_string(count));
        });
    } else {
        // Header.Id stays 0, which is how Save knows to take a new id.
        Header.NDoc = NDoc;
        Header.IdTypeSection = IdTypeSection;
        Header.IdShop = IdShop;
    }
    // A date up to 1 January 1901 counts as not set and becomes today.
    if (Header.DateDoc <= TDateTime::fromDate(1901, 1, 1)) Header.DateDoc = TDateTime::today();
    // The price columns follow this document's own section.
    if (Service) Columns = Service->PriceColumns(IdShop, Header.IdSection);
    frmResortLabel->Shop = Shop;
    frmResortLabel->Service = Service;
    frmResortLabel->Columns = Columns;
    frmResortLabel->IdShop = IdShop;
    frmResortLabel->UseKartByBatch = useKartByBatch();

    edtNdoc->setText(Header.NDoc);
    dtpDateDoc->SetTextDate(Variant(Header.DateDoc.datePart()));
    if (Shop) pnlPrim->DatabaseName = Shop->DatabaseName();
    // Any remark is kept as typed, a standard one or not.
    pnlPrim->SetCodeText(Header.Prim);
    if (Shop) {
        pnlSection->SetDatabaseName(Shop->DatabaseName());
        // A register of one object of accounting offers only that object.
        if (IdTypeSection >= 1) pnlSection->KeepOnlyObject(IdTypeSection);
        // The document's own object; a new one takes the first object of the
        // register's group, else the first listed.
        int idType = Header.IdTypeSection;
        if (idType < 1 && IdShop > 0) {
            const TSelectedRows r = SelectRows(Shop->DatabaseName(), "SELECT Id FROM Type_oper WHERE IdShop = :IdShop",
                                               {{"IdShop", rdb::Value(IdShop)}});
            // The order of the panel's list decides, not that of the query: with 3, 7, 9 listed
            // and the query returning 9 and then 7, the result is 7. If the group has none of the
            // listed objects, idType stays below 1 and the first listed is taken.
            for (int listed : pnlSection->ObjectIds()) {
                for (size_t i = 0; i < r.Rows.size() && idType < 1; ++i)
                    if (int(r.Field(i, "ID").asInt64()) == listed) idType = listed;
                if (idType >= 1) break;
            }
        }
        if (idType < 1 && !pnlSection->ObjectIds().empty()) idType = pnlSection->ObjectIds().front();
        pnlSection->SetIdTypeOper(idType);
        if (Header.IdSection > 0) pnlSection->SectionPanel->SetIdValue(Header.IdSection);
    }
    // Has to come before FillTables, which filters the write-offs by this button. A document with
    // unpaired rows opens with the button up and so shows them all.
    btnMasterSource->setDown(Rows.Linked);
    // View mode disables Ok and hides the insert and delete buttons. The methods navBtnInsert,
    // navBtnDelete and doClose test ViewMode themselves as well, so a shortcut cannot get past the
    // hidden buttons.
    const bool edit = !ViewMode;
    BtnOk1->setEnabled(edit);
    pnlSection->setEnabled(edit);
    pnlPrim->setEnabled(edit);
    edtNdoc->setReadOnly(!edit);
    nav->Buttons(nbInsert1)->setVisible(edit);
    nav->Buttons(nbDelete1)->setVisible(edit);
    makeColumns();
    // Forces FillTables to rebuild DocIn. It compares only record counts, so if the previous
    // document had 3 intakes and this one also has 3, the old rows would stay on screen.
    DocIn.close();
    FillTables();
    wait.reset();
    pgc->setActivePageIndex(0);
    if (edit) {
        // With one object to choose from the section is what is asked first.
        Control* first = pnlSection->ObjectIds().size() < 2 ? static_cast<Control*>(pnlSection->SectionPanel)
                                                            : static_cast<Control*>(pnlSection->cbObjects);
        if (first->canFocus()) setActiveControl(first);
    }
    if (Shop) {
        // The reports of the form's folder that have hot keys.
        TReportHotKeyHost host;
        // The report id comes as text; one that is not a number becomes 0.
        host.OnPreviewReport = [this](ui::Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &DocIn;
        AddReportHotKeys(*Shop, ppp, "", kResortDocReportFolder, false, host);
    }
    pgInEnter();
    pgOutEnter();
}

// Brings both tables of the specification page in line with Rows. DocIn is rebuilt only when it is
// closed or its count differs, so code that changes Rows closes it first. DocOut is rebuilt every
// time, because its content depends on the link button and on the current intake.
void TfrmResortDoc::FillTables() {
    // Remembers the current intake so that a rebuild can return to it. When the caller has closed
    // DocIn this is 0, and the cursor stays where filling left it.
    const int current = DocIn.active() && !DocIn.isEmpty() ? int(DocIn.fieldByName("Id").asInteger()) : 0;
    if (!DocIn.active() || DocIn.recordCount() != int(Rows.In.size())) {
        // The scroll handler is taken off while DocIn is filled. Otherwise it could call this
        // method again with the table half full, see a differing count and start redefining the
        // table being filled.
        auto keep = DocIn.afterScroll;
        DocIn.afterScroll = nullptr;
        defineRowTable(DocIn, false);
        for (const TResortLine& l : Rows.In) appendLine(DocIn, l, false);
        formatFields(Shop, DocIn);
        if (current > 0) DocIn.locate("Id", rdb::Value(current), {});
        DocIn.afterScroll = keep;
    }
    defineRowTable(DocOut, true);
    const int in = DocIn.active() && !DocIn.isEmpty() ? int(DocIn.fieldByName("Id").asInteger()) : 0;
    // Suppose write-offs have IdRowIn 101, 101 and 0. With the button down and intake 101 current
    // the first two are shown, and with it up all three. When there are no intakes, in is 0 and
    // the button down shows the write-offs that stand alone.
    for (const TResortLine& l : Rows.Out)
        if (!btnMasterSource->down() || l.IdRowIn == in) appendLine(DocOut, l, true);
    formatFields(Shop, DocOut);
}

// Fills the status bar for the control just entered: a grid gets the shortcuts of the popup menu,
// another control its hint. The menu is detached from the bar in the second case, so that its
// shortcuts do not remain.
void TfrmResortDoc::RefreshForm(ui::Control* Entered) {
    if (!Entered) return;
    if (Entered == grdIn || Entered == grdout) {
        ppp->SetDBNavigator(nav);
        csStatusBar1->SourcePopupMenu = ppp;
        csStatusBar1->ShowShortcuts();
        return;
    }
    csStatusBar1->SourcePopupMenu = nullptr;
    csStatusBar1->ClearPanels();
    // The limit keeps the panel width from going negative in a narrow window: a bar of 760 gives
    // 740, one of 10 gives 0.
    csStatusBar1->addPanel(Entered->hint(), std::max(csStatusBar1->width() - 20, 0));
}

void TfrmResortDoc::pgInEnter() { fillList(Shop, qDocIN, Rows.In, false); }

void TfrmResortDoc::pgOutEnter() { fillList(Shop, qDocOut, Rows.Out, true); }

void TfrmResortDoc::btnMasterSourceClick() { FillTables(); }

// Adds one row to the document; a null pointer means that side is missing. The sides are copied so
// that fillGoods can complete them before they go into Rows, from which the grids are filled.
// Service must be set, since it supplies the row ids.
void TfrmResortDoc::AddRow(const TResortLine* In, const TResortLine* Out) {
    TResortLine in, out;
    if (In) {
        in = *In;
        fillGoods(in);
    }
    if (Out) {
        out = *Out;
        fillGoods(out);
    }
    Rows.Add(In ? &in : nullptr, Out ? &out : nullptr, [this] { return Service->NewRowId(); });
    // A row with one side only breaks the pairing. The button is then released, or the filter
    // could hide a write-off just added. It is not pressed again here when all rows are paired.
    if (!Rows.Linked) btnMasterSource->setDown(false);
    DocIn.close();
    FillTables();
}

void TfrmResortDoc::navBtnInsert() {
    if (ViewMode || !Service) return;
    // The goods filter follows the section chosen on the header page at this moment, not the one
    // last saved.
    frmResortLabel->Reset(Service->LabelFilter(pnlSection->IdSection()));
    if (frmResortLabel->showModal() != ui::mr::Ok) return;
    // The dialog object outlives its showing, so its fields can still be read after showModal
    // returns.
    const TResortLine in = frmResortLabel->Side(true), out = frmResortLabel->Side(false);
    if (in.IdLabel <= 0 && out.IdLabel <= 0) return;
    AddRow(in.IdLabel > 0 ? &in : nullptr, out.IdLabel > 0 ? &out : nullptr);
}

// Deletes from Rows and then rebuilds both tables; the grid rows themselves are never deleted
// directly. The side is the one the navigator is on.
void TfrmResortDoc::navBtnDelete() {
    if (ViewMode) return;
    const bool outGrid = nav->GetDataSource() == &dsOut;
    rdb::ClientDataSet& t = outGrid ? DocOut : DocIn;
    if (!t.active() || t.isEmpty() || t.fieldByName("IdLabel").asInteger() <= 0) return;
    if (!AskQuestion(caption(), "Удалить позицию из документа ?")) return;
    const int id = int(t.fieldByName("Id").asInteger());
    std::string error;
    if (outGrid) {
        // A refusal with a text is shown and nothing changes. A refusal without one falls through
        // to the refresh.
        if (!Rows.DeleteOut(id, error) && !error.empty()) {
            ShowWarning(error);
            return;
        }
    } else {
        // Write-offs linked to this intake leave Rows with it, so DocOut has to be refilled too.
        Rows.DeleteIn(id);
    }
    DocIn.close();
    FillTables();
}

// Passes the state of the form to the report: the section is the one chosen now, and IdDoc is 0
// for a document not saved yet. A ReportPreview handler, when set, takes the place of
// PreviewListReport. With an empty grid IdLabel is 0.
void TfrmResortDoc::PreviewReport(int ReportId) {
    if (!Shop) return;
    // The goods item of the grid the navigator is on.
    const rdb::ClientDataSet& rows = nav->GetDataSource() == &dsOut ? DocOut : DocIn;
    const int idLabel = rows.active() && !rows.isEmpty() ? int(rows.fieldByName("IdLabel").asInteger()) : 0;
    const std::map<std::string, std::string> vars = {{"IdDoc", std::to_string(Header.Id)},
                                                     {"IdShop", std::to_string(IdShop)},
                                                     {"IdSection", std::to_string(pnlSection->IdSection())},
                                                     {"IdLabel", std::to_string(idLabel)}};
    if (ReportPreview) ReportPreview(ReportId, vars);
    else PreviewListReport(ReportId, vars, &DocIn);
}

// Checks the input, saves the document and then remembers prices. False makes doClose keep the
// form open, so each failed check first brings the user back to the page and field concerned.
bool TfrmResortDoc::BtnOk1Click() {
    if (!Service || !Shop) return false;
    if (pnlSection->IdSection() <= 0) {
        ShowWarning("Выберите секцию");
        pgc->setActivePageIndex(0);
        if (pnlSection->canFocus()) setActiveControl(pnlSection);
        return false;
    }
    const Variant d = dtpDateDoc->TextDate();
    // An empty date field means today, and the time of day is dropped.
    const TDateTime date = d.asDate() ? d.asDate()->datePart() : TDateTime::today();
    if (!ShopDocOf(*Shop).CheckGlobalDateActual(0, date)) {
        pgc->setActivePageIndex(0);
        if (dtpDateDoc->canFocus()) setActiveControl(dtpDateDoc);
        return false;
    }
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Запись документа");
    // Save works on a copy, because it can change the header by giving it an id. Header takes the
    // result only after success, so after a failure the next Ok starts again from the loaded
    // state.
    TResortHeader h = Header;
    h.NDoc = Trim(edtNdoc->text());
    h.DateDoc = date;
    h.Prim = Trim(pnlPrim->CodeText());
    h.IdSection = pnlSection->IdSection();
    h.IdTypeSection = pnlSection->IdTypeOper();
    h.IdShop = IdShop;
    std::string error;
    // The header and all its rows are written together: the rows are not
    // counted out one by one on the wait window.
    wait->ShowMessage("Запись строк документа");
    if (!Service->Save(h, Rows, error)) {
        // The wait window is removed first so that it does not stay up behind the error message.
        wait.reset();
        ShowError("Ошибка при записи документа: " + error);
        return false;
    }
    Header = h;
    // The price of the goods taken in is remembered where the settings say.
    const TResortPriceColumns columns = Service->PriceColumns(IdShop, h.IdSection);
    // The columns are those of the section just saved, which may differ from the ones Load found.
    // This runs after Save has completed, so the price changes are not part of the document's
    // transaction.
    if (!columns.RememberCenaIn.empty() && Shop->ShopLabel)
        for (const TResortLine& l : Rows.In)
            Shop->ShopLabel->SetPriceAndRecalc(IdShop, l.IdLabel, columns.RememberCenaIn, l.Cena, TDateTime::today(),
                                               "Запись документа на пересортицу № " + h.NDoc + " от " +
                                                   FormatDateTime("dd.mm.yyyy", h.DateDoc));
    return true;
}

void TfrmResortDoc::keyDown(ui::KeyCode& key, ui::ShiftState shift) {
    // Ctrl+F3 goes round the pages.
    if (key == ui::vk::F3 && ui::shift::keys(shift) == ui::shift::Ctrl) {
        // The remainder leads from the last page back to the first: with 4 pages, index 3 gives (3
        // + 1) % 4 = 0.
        const int n = pgc->pageCount();
        if (n > 0) pgc->setActivePageIndex((pgc->activePageIndex() + 1) % n);
        // Marks the key as handled so that nothing else reacts to it.
        key = 0;
        return;
    }
    TFormKart::keyDown(key, shift);
}

// Saving is the last condition tested, so it is not attempted on Cancel, in view mode or when the
// base class has refused to close. A failed save cancels the closing and leaves the rows as
// entered.
void TfrmResortDoc::doClose(ui::CloseAction& action) {
    TFormKart::doClose(action);
    if (modalResult() == ui::mr::Ok && action != ui::CloseAction::None && !ViewMode && !BtnOk1Click())
        action = ui::CloseAction::None;
    // The tables are closed only when the form really closes, since a form kept open still shows
    // them. Rows keeps its content until the next Load clears it.
    if (action == ui::CloseAction::None) return;
    // The rows live from showing to closing.
    for (rdb::ClientDataSet* t : {&DocIn, &DocOut, &qDocIN, &qDocOut}) t->close();
}
