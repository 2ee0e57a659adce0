/*
 * Shows and edits one price change document: a header page with its date, kind, price groups and
 * sales lock, and a goods page with old and new prices. The document lives in the shared `Docs`
 * service; the form copies the header into its controls and back, and the service does the
 * checking, saving and row changes. The hooks installed at the end set service, group and mode
 * before showing, and `FormShow` then loads header, rows, columns and rights in that order. In add
 * mode the goods page stays hidden until the header is saved, because rows need a document id.
 * Before goods are added or changed, the form puts the document's groups and lock flag into
 * `Docs`.
 */
#include "prices/DocPrice.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopNumDoc.h"
#include "goods/ShopLabel.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "prices/DocPriceEdit.h"
#include "prices/csDocPrice.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "core/report/Preview.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <chrono>

using namespace qx::ui;

namespace {

// The report of the document and the folder of its hot keys.
constexpr int kDocPriceReports = 44;

// The high byte is blue and the low byte red: 0x9292F5 is blue 0x92, green 0x92, red 0xF5, and
// 0xFFFF00 is full blue and green without red.
constexpr Color kRaised = 0x9292F5;  // light red
constexpr Color kLowered = 0xFFFF00;  // aqua

// The time part is a fraction of a day: 0.25 gives 21600 seconds, 06:00. Rounding matters because
// most clock times have no exact binary fraction, and cutting off could show a time one second
// early.
DateTimeEdit::Moment momentOf(TDateTime V) {
    return std::chrono::time_point_cast<std::chrono::seconds>(V.days() + std::chrono::seconds(std::llround(V.timePart() * 86400.0)));
}

// The reverse of `momentOf`: 06:00 is 21600 seconds, so 0.25 of a day. An empty edit gives a
// default `TDateTime`, so a caller that must tell "no time" from a real value has to test the edit
// itself, as `controlsToHeader` does. `floor` keeps the time part from going negative for dates
// before 1970.
TDateTime dateTimeOf(const std::optional<DateTimeEdit::Moment>& M) {
    if (!M) return TDateTime();
    const auto day = std::chrono::floor<std::chrono::days>(*M);
    return TDateTime::fromDays(day) + static_cast<double>((*M - day).count()) / 86400.0;
}

} // namespace

// Only builds the controls and wires their events; no document is read here. `Docs`, `IdShop` and
// the mode are given later, which is why the handlers test `Docs` before using it.
TfrmDocPrice::TfrmDocPrice(Component* owner) : Form(owner) {
    setName("frmDocPrice");
    setCaption("Распоряжение на изменение цен");
    setBounds(0, 0, 900, 560);
    setHelpContext(*this, 10315);
    setKeyPreview(true);
    qRows.SetDatabaseName(MainConnectionName);
    dsRows.setDataSet(&qRows);

    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setBevelOuter(Bevel::None);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Сохранить заголовок");
    BtnOk1->setBounds(560, 6, 180, 28);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Выход");
    BtnCancel1->setBounds(750, 6, 120, 28);
    // Leaving an add or an edit sets the service's current document to -1, undoing what
    // `applyRights` put there. The form is shown modally for a new document and modeless
    // otherwise, so both ways of closing are needed.
    BtnCancel1->OnClick = [this](Component*) {
        if (Docs && (mode_ == 1 || mode_ == 2)) Docs->CurrentIdDoc = -1;
        if (isModal()) setModalResult(mr::Cancel);
        else close();
    };
    lblLegend = buttons->add<Panel>("pnlLegend");
    lblLegend->setHint("Легенда");
    lblLegend->setBevelOuter(Bevel::None);
    lblLegend->setBounds(10, 8, 300, 24);
    int legendLeft = 0;
    for (auto [caption, color] : {std::pair{"Понижение цены", kLowered}, std::pair{"Повышение цены", kRaised}}) {
        auto* box = lblLegend->add<Label>("");
        box->setCaption(caption);
        box->setColor(color);
        box->setHint("Легенда");
        box->setBounds(legendLeft, 2, 140, 20);
        legendLeft += 150;
    }

    pcDoc = add<PageControl>("pcDoc");
    pcDoc->setAlign(Align::Client);
    tsHeader = pcDoc->addPage("tsHeader", "Реквизиты");
    tsGoods = pcDoc->addPage("tsGoods", "Товары");
    // The legend explains the price colours, so it is visible on the goods page only.
    pcDoc->OnChange = [this](Component*) {
        lblLegend->setVisible(pcDoc->activePage() == tsGoods);
        RefreshStatusBar();
    };
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    pnlHeader = tsHeader->add<Panel>("pnlHeader");
    pnlHeader->setAlign(Align::Client);
    pnlHeader->setBevelOuter(Bevel::None);
    auto label = [this](const char* caption, int top) {
        auto* l = pnlHeader->add<Label>("");
        l->setCaption(caption);
        l->setBounds(10, top + 3, 200, 18);
        return l;
    };
    label("Номер", 10);
    edtNumDoc = pnlHeader->add<Edit>("edtNumDoc");
    edtNumDoc->setHint("Номер распоряжения");
    edtNumDoc->setBounds(220, 10, 150, 22);
    // Ctrl+N asks for a new number. Clearing the key marks it as handled, so it goes no further.
    edtNumDoc->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == 'N' && shift == shift::Ctrl) {
            MakeNumber();
            key = 0;
        }
    };
    label("Вид", 40);
    cmbVid_doc = pnlHeader->add<ComboBox>("cmbVid_doc");
    cmbVid_doc->setStyle(ComboBox::Style::DropDownList);
    cmbVid_doc->setItems({"Текущее", "Плановое", "По накладной"});
    cmbVid_doc->setBounds(220, 40, 150, 22);
    label("Дата документа", 70);
    dtpDate = pnlHeader->add<DateTimeEdit>("dtpDate");
    dtpDate->setHint("Дата документа");
    dtpDate->setBounds(220, 70, 110, 22);
    label("Прайс-листы (группы объектов)", 100);
    pfcShops = pnlHeader->add<TcsPanelFewCode>("pfcShops");
    pfcShops->TableName = "Shops";
    pfcShops->SetFieldName("Name");
    pfcShops->setBounds(220, 100, 400, 24);
    chbAutoLock = pnlHeader->add<CheckBox>("chbAutoLock");
    chbAutoLock->setCaption("Автоматическая блокировка продаж");
    chbAutoLock->setBounds(220, 130, 300, 20);
    // Automatic locking implies locking: ticking it ticks the second box and disables it.
    // Unticking only enables the second box again and leaves its tick in place. The service gets
    // the resulting flag at once, so goods added afterwards go by what is on the screen.
    chbAutoLock->OnClick = [this](Component*) {
        if (chbAutoLock->checked()) chbLockGoods->setChecked(true);
        chbLockGoods->setEnabled(!chbAutoLock->checked());
        if (Docs && (mode_ == 1 || mode_ == 2)) Docs->CurrentLockGoods = chbLockGoods->checked();
    };
    chbLockGoods = pnlHeader->add<CheckBox>("chbLockGoods");
    chbLockGoods->setCaption("Блокировать продажи");
    chbLockGoods->setHint("Признак блокировки продаж");
    chbLockGoods->setBounds(220, 155, 300, 20);
    chbLockGoods->OnClick = [this](Component*) {
        if (Docs && (mode_ == 1 || mode_ == 2)) Docs->CurrentLockGoods = chbLockGoods->checked();
    };
    label("Примечание", 185);
    pnlPrim = pnlHeader->add<TShopSprPrimPanelCode>("pnlPrim");
    pnlPrim->SetTypePrim(13);
    pnlPrim->setBounds(220, 185, 400, 24);
    // After the size: sizing gives a code panel its default hint.
    pnlPrim->setHint("   F2 - вызов справочника");
    if (pnlPrim->CodeEdit()) pnlPrim->CodeEdit()->setHint(pnlPrim->hint());
    label("Дата вступления в силу", 215);
    dtpDateApply = pnlHeader->add<DateTimeEdit>("dtpDateApply");
    dtpDateApply->setHint("Дата вступления в силу");
    dtpDateApply->setBounds(220, 215, 110, 22);
    dtpTimeApply = pnlHeader->add<DateTimeEdit>("dtpTimeApply", DateTimeEdit::Kind::Time);
    dtpTimeApply->setBounds(340, 215, 90, 22);
    // Named, unlike the other captions, because `headerToControls` finds it by this name to hide
    // it together with its dates.
    label("Дата применения", 245)->setName("lblDateFact");
    dtpDateFact = pnlHeader->add<DateTimeEdit>("dtpDateFact");
    dtpDateFact->setHint("Дята применения");
    dtpDateFact->setBounds(220, 245, 110, 22);
    dtpTimeFact = pnlHeader->add<DateTimeEdit>("dtpTimeFact", DateTimeEdit::Kind::Time);
    dtpTimeFact->setBounds(340, 245, 90, 22);
    auto* timeFact = pnlHeader->add<Label>("lblTimeFact");
    timeFact->setCaption("Время применения");
    timeFact->setBounds(440, 248, 120, 18);

    tbNavigator = tsGoods->add<ToolBar>("TDBNavigator1");
    tbNavigator->setAlign(Align::Top);
    tbNavigator->setShowCaptions(true);
    tbNavigator->setButtonSize(100, 24);
    auto button = [this](const char* name, const char* caption, std::function<void()> fn) {
        ToolButton* b = tbNavigator->addButton(name, caption);
        b->OnClick = [fn](Component*) { fn(); };
        return b;
    };
    nbInsert = button("nbInsert1", "Добавить", [this] { AddGoods(); });
    nbEdit = button("nbEdit1", "Изменить", [this] { EditRow(); });
    nbDelete = button("nbDelete1", "Удалить", [this] { DeleteRow(); });
    nbRefresh = button("nbRefresh1", "Обновить", [this] { RefreshRows(); });
    nbPreview = button("nbPreview1", "Просмотр", [this] { PreviewReport(); });
    nbPrint = button("nbPrint1", "Печать", [this] {
        if (GridPrintHooks().Print) GridPrintHooks().Print(*grdRows, caption());
    });
    nbExit = button("nbExit1", "Выход", [this] { BtnCancel1->click(); });
    grdRows = tsGoods->add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->FieldIDName = "ID";
    grdRows->setDataSource(&dsRows);
    // The prefix test leaves the OLDCENAPRICE columns alone, since they do not begin with
    // CENAPRICE. The number starts after the 9 letters of the prefix: "CENAPRICE3" gives 3.
    // Numbers outside 1 to 10 keep the grid's own text.
    grdRows->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        const std::string& f = c.fieldName();
        if (f.rfind("CENAPRICE", 0) == 0) {
            const int n = std::atoi(f.c_str() + 9);
            if (n >= 1 && n <= 10) text = PriceCellText(row, n);
        }
    };
    // The new and the old price of one column get the same colour. The prefixes are 9 and 12
    // letters long, so "CENAPRICE2" and "OLDCENAPRICE2" both give 2; an unchanged or empty price
    // keeps the normal background.
    grdRows->OnGetCellStyle = [this](const GridColumn& c, int row, CellStyle& style) {
        const std::string& f = c.fieldName();
        const bool old = f.rfind("OLDCENAPRICE", 0) == 0;
        if (f.rfind("CENAPRICE", 0) != 0 && !old) return;
        const int trend = PriceCellTrend(row, std::atoi(f.c_str() + (old ? 12 : 9)));
        if (trend > 0) style.background = kRaised;
        if (trend < 0) style.background = kLowered;
    };
    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    csInsertRecord1->Grid = grdRows;
    csInsertRecord1->SetFieldId("ID");
    grdRows->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { csInsertRecord1->GridKeyDown(key, shift); };
    grdRows->OnGetImageIndex = [this](const GridColumn& c, int row, int& image) {
        // The picture of a blocked item.
        if (c.fieldName() != "STATUS") return;
        // The grid row is first mapped to a row of the query, and a negative result means there is
        // none. Status -10 shows picture 7; another value, or a null read as 0, shows no picture.
        const int d = grdRows->dataRow(row), f = qRows.fieldIndex("STATUS");
        if (d >= 0 && f >= 0) image = qRows.displayValue(d, f).asIntOr(0) == -10 ? 7 : -1;
    };
    ppp = make<PopupMenu>("ppp");
    itemEditPrice = ppp->add("Изменить цену", textToShortCut("Enter"), [this](Component*) { EditRow(); });
    itemEditPrice->setName("itemEditPrice");
    itemLock = ppp->add("Изменить статус (блокировать)", textToShortCut("Ctrl+L"), [this](Component*) { LockRow(); });
    itemLock->setName("itemLock");
    itemSort = ppp->add("Сортировать", makeShortCut(vk::F3, shift::None), [this](Component*) { grdRows->ShowSortMenu(); });
    itemSort->setName("itemSort");
    // The key, the status icon and the unit sort nothing.
    grdRows->NoSortFields = {"ID", "STATUS", "ED"};
    grdRows->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    // Key preview is on, so the form gets these keys whichever control has the focus. Ctrl is what
    // tells them from the popup menu's plain F3 (sorting) and Enter (price of the row).
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::F3 && shift == shift::Ctrl) {
            pcDoc->setActivePage(pcDoc->activePage() == tsGoods ? tsHeader : tsGoods);
            // Called by hand so that the legend and the status bar follow a page switched from
            // code.
            if (pcDoc->OnChange) pcDoc->OnChange(pcDoc);
            key = 0;
        } else if (key == vk::Return && shift == shift::Ctrl && headerEdit_) {
            BtnOk1Click();
            key = 0;
        }
    };
    OnShow = [this](Component*) { FormShow(); };
    // The order matters: the lock is released by the id still held in `Docs`, and only then is
    // that id set to 0. The layout is saved under the `GridOwnerName` that `FormShow` built from
    // the group.
    OnClose = [this](Component*, CloseAction&) {
        if (!Docs) return;
        if (Docs->IdDoc() > 0 && MainShop) MainShop->UnLockDoc("DOCPRICE", Docs->IdDoc());
        Docs->OpenedFromReestr = false;
        Docs->SetIdDoc(0);
        ReportVariables().Set("IDDOC", Variant(0));
        // One layout per group, shared by all users.
        grdRows->SaveUserSetting(0, 0);
    };
}

// The base class moves the focus first, because `RefreshStatusBar` reads the control that is
// active after the move.
bool TfrmDocPrice::setFocusedControl(Control* c) {
    const bool moved = Form::setFocusedControl(c);
    RefreshStatusBar();
    return moved;
}

void TfrmDocPrice::RefreshStatusBar() {
    // Focus can move while the constructor is still running, before these controls exist.
    if (!StatusBar || !grdRows) return;
    Control* a = activeControl();
    if (a == grdRows) {
        StatusBar->SourcePopupMenu = ppp;
        StatusBar->ShowShortcuts();
        return;
    }
    StatusBar->SourcePopupMenu = nullptr;
    StatusBar->ClearPanels();
    // The inner edit of an edit control shows its control's hint.
    std::string hint = a ? a->hint() : std::string();
    // Looks one level up only, and skips the form itself, so the form's own hint is not shown for
    // a control without one.
    if (a && hint.empty() && a->parent() && a->parent() != this) hint = a->parent()->hint();
    StatusBar->addPanel(hint, width());
}

TfrmDocPrice::~TfrmDocPrice() = default;

// Does nothing when the mode is unchanged, so a caller that needs the controls set anew must
// change `mode_` first, as `FormShow` does. 0 is view, 1 add, 2 edit.
void TfrmDocPrice::SetMode(int Mode) {
    if (Mode == mode_) return;
    mode_ = Mode;
    pnlHeader->setEnabled(Mode != 0);
    pcDoc->setActivePage(Mode == 1 ? tsHeader : tsGoods);
    setCaption(Mode == 0 ? "Просмотр документа" : Mode == 1 ? "Добавление документа" : "Редактирование документа");
}

// Switches between editing the header and working with the rows, and the button caption names the
// next action. An unchanged state returns at once, so `FormShow` presets the opposite value. When
// editing starts, the page is opened before the focus goes to a control on it.
void TfrmDocPrice::SetHeaderEdit(bool On) {
    if (On == headerEdit_) return;
    headerEdit_ = On;
    BtnOk1->setCaption(On ? "Сохранить заголовок" : "Редактирование заголовка");
    pnlHeader->setEnabled(On);
    if (On) {
        tsHeader->setTabVisible(true);
        pcDoc->setActivePage(tsHeader);
        setActiveControl(edtNumDoc);
    } else if (mode_ == 1 || mode_ == 2) {
        tsGoods->setTabVisible(true);
    }
}

void TfrmDocPrice::headerToControls() {
    const TcsDocPriceHeader& h = Docs->Header;
    edtNumDoc->setText(h.NDoc);
    cmbVid_doc->setItemIndex(h.VidDoc);
    dtpDate->setValue(momentOf(h.DateDoc));
    dtpDateApply->setValue(momentOf(h.DateApply));
    // No time and midnight are different values: without `HasTimeApply` the edit stays empty
    // instead of showing 00:00.
    dtpTimeApply->setValue(h.HasTimeApply ? std::optional(momentOf(TDateTime(h.TimeApply.timePart()))) : std::nullopt);
    dtpDateFact->setValue(momentOf(h.DateFactApply));
    dtpTimeFact->setValue(momentOf(TDateTime(h.TimeFactApply.timePart())));
    // The groups offered: those of the register, else those working by documents.
    std::string offered;
    // A document opened for one group of the register offers that group only; otherwise the list
    // comes from `ShopsForDocPrice`.
    for (int id : TcsDocPrice::ShopIdsOfList(Docs->ReestrShopId > 0 ? std::to_string(Docs->ReestrShopId)
                                                                       : Docs->ShopsForDocPrice))
        offered += (offered.empty() ? "" : ",") + std::to_string(id);
    // Groups 3 and 7 give "Id IN (3,7) and KindCena<>0". With no groups the filter is "1 = 0",
    // which matches nothing, since an empty "IN ()" is not valid in standard SQL.
    pfcShops->SetFilterText(offered.empty() ? "1 = 0" : "Id IN (" + offered + ") and KindCena<>0");
    pfcShops->SetIdList(h.ListIdShops);
    chbAutoLock->setChecked(h.IsAutoLockGoods);
    // Keeps the rule of the check boxes when loading: automatic locking shows the lock as set and
    // not changeable.
    chbLockGoods->setChecked(h.IsLockGoods || h.IsAutoLockGoods);
    chbLockGoods->setEnabled(!h.IsAutoLockGoods);
    pnlPrim->SetCodeText(h.Prim);
    // The date and time of application have a meaning only in status 2, so they and their captions
    // are hidden otherwise.
    const bool applied = h.Status == 2;
    dtpDateFact->setVisible(applied);
    dtpTimeFact->setVisible(applied);
    if (auto* l = find<Label>("lblDateFact")) l->setVisible(applied);
    if (auto* l = find<Label>("lblTimeFact")) l->setVisible(applied);
}

// Overwrites the header in `Docs` before it is checked, because `CheckHeader` takes no arguments
// and works on the service's own data. The date and the time of coming into force are stored
// apart, with `HasTimeApply` telling an empty time from midnight. With no kind chosen the index is
// -1, which is saved as 0.
void TfrmDocPrice::controlsToHeader() {
    TcsDocPriceHeader& h = Docs->Header;
    h.NDoc = Trim(edtNumDoc->text());
    h.VidDoc = std::max(0, cmbVid_doc->itemIndex());
    h.DateDoc = dateTimeOf(dtpDate->value()).datePart();
    h.DateApply = dateTimeOf(dtpDateApply->value()).datePart();
    h.HasTimeApply = dtpTimeApply->value().has_value();
    h.TimeApply = TDateTime(dateTimeOf(dtpTimeApply->value()).timePart());
    h.ListIdShops = pfcShops->GetIdList();
    h.IsAutoLockGoods = chbAutoLock->checked();
    h.IsLockGoods = chbLockGoods->checked();
    h.Prim = Trim(pnlPrim->CodeText());
}

// Needs the query to be open, as optional columns are added only when their field is in the
// result. The price setting is that of the form's group, else the current group, else the shop's
// own code.
void TfrmDocPrice::buildColumns() {
    TShop& s = *MainShop;
    const TPriceListSetting& p = s.PriceSetting(IdShop > 0 ? IdShop : s.CurrentIdShop > 0 ? s.CurrentIdShop : s.CodeShop);
    columns_ = p.NPrice;
    grdRows->clearColumns();
    grdRows->addColumn("STATUS", " ", 30);
    grdRows->addColumn("CODE", "Код", 70);
    if (s.ShopLabel && s.ShopLabel->UseBarCode && qRows.findField("BARCODE"))
        grdRows->addColumn("BARCODE", s.ShopLabel->BarCodeName, 100);
    grdRows->addColumn("FULLNAME", "Наименование", 400);
    if (qRows.findField("ARTIKUL")) grdRows->addColumn("ARTIKUL", "Артикул", 80);
    grdRows->addColumn("ED", "Ед. изм.", 40);
    grdRows->addColumn("LARGEKOEF", s.LargeKoefName, 40);
    for (int n = 1; n <= columns_; ++n) {
        // The setting may name more price columns than the query returns; those without a field
        // are skipped.
        if (!qRows.findField("CENAPRICE" + std::to_string(n))) continue;
        grdRows->addColumn("CENAPRICE" + std::to_string(n), p.GetPriceColumnName(n), 50);
        // The old price is added hidden. `FormShow` loads the user's layout after this, so a saved
        // choice is applied to columns that already exist.
        if (GridColumn* old = grdRows->addColumn("OLDCENAPRICE" + std::to_string(n),
                                                 p.GetPriceColumnName(n) + " до изменения", 50))
            old->setVisible(false);
    }
    grdRows->addColumn("PRIM", "Примечание", 10);
    for (int i = 0; i < grdRows->columnCount(); ++i) grdRows->column(i)->setTitleAlignment(Alignment::Center);
}

// Reads the rows again and returns to the row that was current. Its ID has to be taken before the
// query is closed; 0 means there was no row. If that row has been deleted meanwhile, `locate` has
// nothing to find.
void TfrmDocPrice::RefreshRows() {
    const int id = qRows.active() && !qRows.isEmpty() ? currentRowInt("ID") : 0;
    if (qRows.active()) qRows.close();
    qRows.SetSqlText(Docs->RowsSql() + " order by d.Id");
    qRows.params().set("IdDoc", qx::db::Value(Docs->LoadedIdDoc));
    qRows.open();
    if (id > 0) qRows.locate("ID", qx::db::Value(id));
}

// A closed or empty query, a missing field and a null all give 0, so callers can test for an id
// with a single "> 0".
int TfrmDocPrice::currentRowInt(const char* Name) const {
    const qx::db::Field* f = qRows.active() && !qRows.isEmpty() ? qRows.findField(Name) : nullptr;
    return f && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
}

// An absent old price field is passed on as null, so the text can still be made from the new
// price. Without a data row or a new price field the text is empty.
std::string TfrmDocPrice::PriceCellText(int Row, int Column) const {
    const int d = grdRows->dataRow(Row);
    const int fn = qRows.fieldIndex("CENAPRICE" + std::to_string(Column));
    const int fo = qRows.fieldIndex("OLDCENAPRICE" + std::to_string(Column));
    if (d < 0 || fn < 0) return {};
    return TcsDocPrice::CenaPriceGetText(qRows.displayValue(d, fn),
                                         fo < 0 ? qx::db::Value::null() : qRows.displayValue(d, fo));
}

// Gives 1 for a rise, -1 for a fall and 0 for no change or when either price is empty: old 100 and
// new 120 give 1. Both are turned into `Currency` first, so a tiny difference between two doubles
// is not coloured as a change.
int TfrmDocPrice::PriceCellTrend(int Row, int Column) const {
    const int d = grdRows->dataRow(Row);
    const int fn = qRows.fieldIndex("CENAPRICE" + std::to_string(Column));
    const int fo = qRows.fieldIndex("OLDCENAPRICE" + std::to_string(Column));
    if (d < 0 || fn < 0 || fo < 0) return 0;
    const qx::db::Value n = qRows.displayValue(d, fn), o = qRows.displayValue(d, fo);
    if (n.isEmpty() || o.isEmpty()) return 0;
    const Currency nv = Currency::fromDouble(n.asDouble()), ov = Currency::fromDouble(o.asDouble());
    return ov > nv ? -1 : ov < nv ? 1 : 0;
}

void TfrmDocPrice::applyRights() {
    // Without a shop or a user `op` is false for every code, so the editing actions are disabled.
    const TUser* user = MainShop ? MainShop->User : nullptr;
    auto op = [&](int Code) { return user && user->HasRight(315, Code); };
    const bool editing = mode_ == 1 || mode_ == 2;
    // Printing may need its own right.
    const bool printRight = !(MainShop && MainShop->UseRightsOnPrint) || op(24);
    nbPrint->setEnabled(printRight);
    nbPreview->setEnabled(printRight);
    // Rights hold in every mode; view mode changes nothing whatever they are.
    nbEdit->setEnabled(editing && op(1));
    // The enabled state set here is also the check that `AddGoods`, `EditRow`, `LockRow` and
    // `DeleteRow` make before acting, so it must be brought up to date whenever the mode changes.
    nbInsert->setEnabled(editing && op(2));
    nbDelete->setEnabled(editing && op(3));
    itemEditPrice->setVisible(editing);
    itemEditPrice->setEnabled(editing && op(1));
    itemLock->setVisible(editing);
    itemLock->setEnabled(editing && op(1));
    // Names this document to the service as the one being edited, with its groups and lock flag.
    // The flag is read from the check box, so the header must already be in the controls.
    if (editing) {
        Docs->CurrentIdDoc = Docs->LoadedIdDoc;
        Docs->CurrentListIdShops = Docs->Header.ListIdShops;
        Docs->CurrentLockGoods = chbLockGoods->checked();
    }
}

// Runs at each showing, as one form serves many documents. The group is settled first because the
// price columns depend on its setting, the rows are opened before the columns are built, and the
// mode is set before the rights, which read it.
void TfrmDocPrice::FormShow() {
    if (!Docs || !MainShop) return;
    TShop& s = *MainShop;
    headerToControls();
    if (IdShop > 0) {
        Shops group;
        if (s.ReadShops(IdShop, group)) {
            s.CurrentIdShop = group.ID;
            s.CurrentShopName = group.Name;
        }
        // Without a given group, a current group that does not work by price documents is replaced
        // by the first one on the list. If the list is empty the current group stays.
        s.ReadPriceSetting(IdShop);
    } else if (!Docs->WorksByPriceDocuments(s.CurrentIdShop)) {
        const std::vector<int> ids = TcsDocPrice::ShopIdsOfList(Docs->ShopsForDocPrice);
        if (!ids.empty()) {
            s.CurrentIdShop = ids.front();
            s.ReadPriceSetting(ids.front());
        }
    }
    RefreshRows();
    buildColumns();
    grdRows->GridOwnerName = "frmDocPrice_" + std::to_string(IdShop);
    grdRows->LoadUserSetting(0);
    // The mode was set before showing, so a second `SetMode` with the same value would return
    // early. Setting -1 first forces it to run; a mode never given counts as view.
    const int mode = mode_;
    mode_ = -1;
    SetMode(mode < 0 ? 0 : mode);
    applyRights();
    // Preset to the opposite of what `SetHeaderEdit` gets below, so that it does not return early:
    // in add mode this is false and true is passed, in the other modes the reverse.
    headerEdit_ = !(mode_ == 1);
    tsHeader->setTabVisible(true);
    // A new document has no id to attach goods to, so this page appears only after the first save
    // of the header.
    tsGoods->setTabVisible(mode_ != 1);
    SetHeaderEdit(mode_ == 1);
    BtnOk1->setVisible(mode_ != 0);
    if (mode_ == 0) pnlHeader->setEnabled(false);
    pcDoc->setActivePage(mode_ == 1 ? tsHeader : tsGoods);
    lblLegend->setVisible(pcDoc->activePage() == tsGoods);
    // On the rows the grid has the focus.
    if (mode_ != 1 && grdRows->canFocus()) setActiveControl(grdRows);
    // The reports of the document's list with a hot key; no marks left over.
    csInsertRecord1->UnmarkAll();
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
    host.DataSet = &qRows;
    AddReportHotKeys(s, ppp, "", kDocPriceReports, false, host);
    RefreshStatusBar();
    ReportVariables().Set("IDDOC", Variant(Docs->IdDoc()));
}

// Passes the current row's item, or 0 without a row, and the loaded document as text variables.
// The marked rows are handed over through `FillInsertDoc` first, so that the marks are in place
// when the preview starts.
void TfrmDocPrice::PreviewReport(int ReportId) {
    if (!Docs || !MainShop) return;
    const std::map<std::string, std::string> vars = {{"IDLABEL", std::to_string(currentRowInt("IDLABEL"))},
                                                     {"IDDOC", std::to_string(Docs->LoadedIdDoc)}};
    MainShop->FillInsertDoc("DOCPRICEROW", csInsertRecord1->Marks());
    if (qx::report::ListReportPreview()) qx::report::ListReportPreview()(ReportId, vars, &qRows);
    else ShowInfo("Отчеты в этой версии программы не подключены");
}

// Writes the number into the edit only, so a caller that needs it in the header must copy it, as
// `BtnOk1Click` does. An empty result leaves the number already typed untouched.
void TfrmDocPrice::MakeNumber() {
    if (!Docs || !MainShop || mode_ == 0) return;
    TShopNumDoc num(*MainShop);
    num.SetGeneratorFormula(Docs->NDocGeneratorFormula);
    num.SetNumberFormula(Docs->NDocFormula);
    num.CalcNumber();
    if (!num.NumDoc.empty()) edtNumDoc->setText(num.NumDoc);
}

// One button with two actions: while the header is edited it checks and saves it, otherwise it
// opens the header for editing. A declined question, a refusal or a failed save returns early and
// leaves the header open.
void TfrmDocPrice::BtnOk1Click() {
    if (!Docs || mode_ == 0) return;
    if (headerEdit_ && Docs->WarningIfDateEq) {
        const TDateTime apply = dateTimeOf(dtpDateApply->value()).datePart();
        // Asks when the change comes into force on or before the document's date: a document of
        // the 10th asks for the 10th or the 9th, not for the 11th. Any answer but 1 returns to the
        // date.
        if (apply <= dateTimeOf(dtpDate->value()).datePart() &&
            ShowQuest("Дата вступления в силу " + FormatDateTime("dd.mm.yyyy", apply) + "?") != 1) {
            setActiveControl(dtpDateApply);
            return;
        }
    }
    if (headerEdit_) {
        controlsToHeader();
        // An automatic number is made only when none was typed, and before the check, so that
        // `CheckHeader` sees it.
        if (Docs->IsAutoNdoc && Docs->Header.NDoc.empty()) {
            MakeNumber();
            Docs->Header.NDoc = Trim(edtNumDoc->text());
        }
        const std::string refusal = Docs->CheckHeader();
        if (!refusal.empty()) {
            ShowInfo(refusal);
            // Without groups the groups are asked for at once.
            if (refusal.rfind("Укажите", 0) == 0) pfcShops->ChooseDialog();
            else setActiveControl(cmbVid_doc);
            return;
        }
        if (!Docs->SaveHeader()) return;
        // The action is 2 for a new document and 1 for a change. It has to be written before
        // `SetMode(2)` below, after which both would look like a change.
        if (MainShop && MainShop->User)
            MainShop->User->WriteDocAction(43, Docs->LoadedIdDoc, mode_ == 1 ? 2 : 1, "DOCPRICE", "", 0);
        if (Docs->OpenedFromReestr && DocPriceWindows().RefreshReestr) DocPriceWindows().RefreshReestr(*Docs);
        Docs->CurrentIdDoc = -1;
        SetHeaderEdit(false);
        // After the first save the document exists, so adding turns into editing and the goods
        // page becomes available.
        if (mode_ == 1) {
            SetMode(2);
            tsGoods->setTabVisible(true);
            pcDoc->setActivePage(tsGoods);
            setActiveControl(grdRows);
        }
        // Needed after the save: it enables the row actions for the new mode and sets
        // `CurrentIdDoc` back to this document after the -1 above.
        applyRights();
    } else {
        SetHeaderEdit(true);
    }
    Docs->SetIdDoc(Docs->LoadedIdDoc);
    // A document made on the way of a price change ends with its first save.
    if (!Docs->OpenedFromReestr && !headerEdit_ && isModal()) setModalResult(mr::Ok);
}

// Finds the group whose prices are worked on. With one group in the header, such as "5", that one
// is taken and becomes current; with "5,8" or none the user is asked. 0 means nothing was chosen.
int TfrmDocPrice::rowGroup() {
    const std::vector<int> ids = TcsDocPrice::ShopIdsOfList(pfcShops->GetIdList());
    TShop& s = *MainShop;
    if (ids.size() == 1) {
        Shops group;
        if (s.ReadShops(ids.front(), group)) {
            s.CurrentIdShop = group.ID;
            s.CurrentShopName = group.Name;
        }
        return ids.front();
    }
    return s.SelectShop() ? s.CurrentIdShop : 0;
}

void TfrmDocPrice::AddGoods() {
    if (!Docs || !MainShop || !nbInsert->enabled()) return;
    // The price list is not given the document as an argument, so the id, groups and lock flag are
    // placed in `Docs` beforehand. They come from the controls, not from the saved header.
    Docs->SetIdDoc(Docs->LoadedIdDoc);
    Docs->CurrentIdDoc = Docs->LoadedIdDoc;
    Docs->CurrentListIdShops = pfcShops->GetIdList();
    Docs->CurrentLockGoods = chbLockGoods->checked();
    if (rowGroup() <= 0 || !MainShop->ShopLabel) return;
    MainShop->ShopLabel->ShowPriceList({}, true, 304);
    // The price list does not report what was done in it, so the rows are read again in any case.
    RefreshRows();
}

void TfrmDocPrice::EditRow() {
    // Besides the right, the document must still be in status 0 for a price to be changed.
    if (!Docs || !MainShop || !itemEditPrice->enabled() || Docs->Header.Status != 0) return;
    Docs->CurrentListIdShops = pfcShops->GetIdList();
    Docs->CurrentLockGoods = chbLockGoods->checked();
    const int idLabel = currentRowInt("IDLABEL");
    if (idLabel <= 0) return;
    // Made on the first edit and kept, so its item, caption and service are set anew each time
    // before it is shown.
    if (!frmDocPriceEdit) frmDocPriceEdit = make<TfrmDocPriceEdit>("frmDocPriceEdit");
    const qx::db::Field* name = qRows.findField("FULLNAME");
    frmDocPriceEdit->setCaption(name && !name->isNull() ? name->asString() : std::string());
    frmDocPriceEdit->Docs = Docs;
    frmDocPriceEdit->IdLabel = idLabel;
    if (const int group = rowGroup(); group > 0) frmDocPriceEdit->IdShop = group;
    if (frmDocPriceEdit->IdShop <= 0) return;
    Docs->SetIdDoc(Docs->LoadedIdDoc);
    frmDocPriceEdit->showModal();
    RefreshRows();
}

// Works as a switch: status 0 locks the item, any other unlocks it. The rows are read again even
// after a failure, so the grid shows the state as stored.
void TfrmDocPrice::LockRow() {
    if (!Docs || !itemLock->enabled()) return;
    const int idLabel = currentRowInt("IDLABEL");
    if (idLabel <= 0) return;
    const bool blocked = currentRowInt("STATUS") != 0;
    if (!(blocked ? Docs->UnlockGoodsItem(idLabel) : Docs->LockGoodsItem(idLabel)))
        ShowInfo("Ошибка при попытке блокировки товара");
    RefreshRows();
}

void TfrmDocPrice::DeleteRow() {
    if (!Docs || !nbDelete->enabled()) return;
    const int id = currentRowInt("ID");
    // A deletion that is not carried out leaves the grid as it is.
    if (id > 0 && Docs->DeleteRow(id)) RefreshRows();
}

// ------------------------------------------------------------ installation

namespace {

// Without the section right the form does not open; the program goes on.
bool mayOpenDocPrice() {
    // Here 315 is the section and 3 the kind of right, while `applyRights` asks for single
    // operations within 315. Without a shop or a user the answer is no.
    if (MainShop && MainShop->User && MainShop->User->HasRight(3, 315)) return true;
    ShowInfo("У вас нет прав на работу в этом разделе");
    return false;
}

TfrmDocPrice* docPriceForm(TcsDocPrice& Docs) {
    // One form, made by the service on first use and kept.
    static TfrmDocPrice* form = nullptr;
    // The kept pointer may refer to a form already destroyed, so it is only compared with the
    // application's live forms and not followed until a match is found. Otherwise a new form is
    // made.
    bool alive = false;
    for (Form* f : app().forms())
        if (f == form) alive = true;
    if (!alive) form = app().createForm<TfrmDocPrice>("frmDocPrice");
    // Set on each call, since the kept form may have served another `TcsDocPrice`. The form holds
    // only a pointer, so that object must outlive its use here.
    form->Docs = &Docs;
    return form;
}

} // namespace

// Connects the service to this form through hooks, so code that opens a document needs no
// knowledge of the form. Call it before `AddDoc` or `ShowDoc` is used.
void InstallDocPriceForms() {
    TDocPriceWindows& w = DocPriceWindows();
    w.AddDoc = [](TcsDocPrice& Docs, int IdShop) {
        if (!mayOpenDocPrice()) return;
        TfrmDocPrice* f = docPriceForm(Docs);
        // `FormShow` is tied to showing, so a form still open is closed first; otherwise the new
        // document would not be loaded into it.
        if (f->visible()) f->close();
        f->IdShop = IdShop;
        f->SetMode(1);
        f->showModal();
    };
    w.ShowDoc = [](TcsDocPrice& Docs, bool Edit, int IdShop) {
        if (!mayOpenDocPrice()) return;
        TfrmDocPrice* f = docPriceForm(Docs);
        if (f->visible()) f->close();
        f->IdShop = IdShop;
        // Group and mode must be set before showing, because `FormShow` reads both. Unlike adding,
        // this window is not modal, so the caller goes on at once.
        f->SetMode(Edit ? 2 : 0);
        f->show();
    };
}
