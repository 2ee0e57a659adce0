// The layout of the document form for its mode, kind and rights, its pages
// and keys; the rules are DocFormView's, the form copies them.

#include "documents/forms/FrmDoc.h"
#include "documents/DocumentSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormView.h"
#include "equipment/csCash.h"
#include "goods/ShopLabel.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "references/CurrencyPanel.h"
#include "references/csCurrency.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <algorithm>
#include <optional>
#include <set>

using namespace qx::ui;

TDocFormViewInput TfrmDoc::viewInput() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    TDocFormViewInput in;
    in.DocState = DocState;
    in.HasRows = State.HasRows;
    in.Move = Move;
    in.Own = Oper;
    in.ShowSumma = ShowSums;
    if (shop && shop->User) {
        TUser* user = shop->User;
        in.HasRight = [user](int Kind, int Id) { return user->HasRight(Kind, Id); };
    }
    in.UseKartByCell = shop && shop->UseKartByCell;
    in.UsePriceGroups = shop && shop->UsePriceGroups;
    std::shared_ptr<TDocCashRegister> r = DocCashRegister();
    in.RegisterPresent = r && r->InUse() && r->Cash() && r->Cash()->DeviceUse;
    if (DocState == dsHeader && State.IdDoc > 0) {
        in.HasAccountingEntries = DocHasAccountingEntries(MainConnectionName, State.IdDoc);
        if (shop && shop->csCommonSetting)
            in.TaxesByPeriod = shop->csCommonSetting->ReadBool("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "IsTaxsByPeriod", false,
                                                               "Ставки налогов по периодам");
    }
    in.OwnAnalitShown = pnlAnalit->visible();
    in.VidDocEnabled = cmbVid_doc->enabled();
    return in;
}

void TfrmDoc::DrawForm() {
    View = DocFormView(viewInput());
    const TDocFormViewState& v = View;
    pnlHeader->setEnabled(v.HeaderEnabled);
    BtnOk1->setEnabled(v.OkEnabled && BtnOk1->enabled());
    edNDoc->setReadOnly(!v.NumberEnabled);
    edDateDoc->setEnabled(v.DateEnabled || IsViewOnly());
    edDateDoc->setReadOnly(!v.DateEnabled);
    if (cmbCorrOper) cmbCorrOper->setEnabled(v.ChooserEnabled);
    if (pnlCorrOper) pnlCorrOper->SetEnabled(v.ChooserEnabled);
    pnlKontrAgent->SetEnabled(v.CounterpartyEnabled);
    pnlAnalit->SetEnabled(v.OwnAnalitEnabled);
    chbIsNP->setEnabled(v.SalesTaxEnabled);
    lblSumma->setVisible(v.SummaVisible);
    // A kind may name its date otherwise.
    if (auto* date = dynamic_cast<Label*>(findComponent("lblDateDoc")))
        date->setCaption(Move.Id > 0 && !Trim(Move.DateDocCaption).empty() ? Trim(Move.DateDocCaption) : "Дата");
    // The goods card and the last purchase price answer to the user's rights.
    itemShowLastCena_P->setEnabled(v.ItemShowLastCenaEnabled);
    itemLabelEdit->setVisible(v.ItemLabelEditVisible);
    itemLabelEdit->setEnabled(v.ItemLabelEditEnabled);
    drawHeaderEdits();
    const bool rows = canEditRows() && !v.RowsLocked;
    itemEditKol->setEnabled(rows);
    itemDelRow->setEnabled(rows);
    itemSkidka->setVisible(v.ItemSkidkaVisible);
    itemSkidka->setEnabled(rows && v.ItemSkidkaEnabled);
    itemNakidka->setVisible(v.ItemNakidkaVisible);
    itemNakidka->setEnabled(rows && v.ItemNakidkaEnabled);
    grdRows->setReadOnly(!rows || v.NavEditLocked);
    PrepareCosts();
    LockRowsNavigator();
    addPrintFormItems();
    showCellItems();
    showCellOutItem();
    // Print forms and scripts see the document from its opening on.
    try {
        SetfrVariableValue();
    } catch (const std::exception&) {
        LogSwallowedError("DrawForm.SetfrVariableValue");
    }
    pgRow->setTabVisible(v.RowsPageVisible);
    pgRow->setEnabled(v.RowsPageVisible);
    pgZatrat->setTabVisible(v.CostsPageVisible);
    pgZatrat->setEnabled(v.CostsPageVisible);
    CostsPageEnabled = v.CostsPageVisible;
    ShowBudgetPage();
    ShowPage(v.Page);
    if (!sidePanelsRestored_) restoreSidePanels();
    applySidePanels();
    setCaption(DocFormTitle(Move, Oper, DocState));
    // The focus as the mode says; a control that cannot take it is logged.
    Control* focus = nullptr;
    if (v.Focus == "grdDocRow") focus = grdRows;
    else if (v.Focus == "BtnCancel1") focus = BtnCancel1;
    else if (v.Focus == "edtNumDoc") focus = edNDoc;
    else if (v.Focus == "pnlAnalit") focus = pnlAnalit->CodeEdit();
    else if (v.Focus == "cmbVid_doc") focus = cmbVid_doc;
    try {
        if (focus && ShownOnForm(focus) && focus->enabled()) setActiveControl(focus);
    } catch (const std::exception&) {
        LogSwallowedError("DrawForm.ActiveControl");
    }
}

bool TfrmDoc::LeaveHeaderPage(bool TowardsOk) {
    if (DocState == dsView || DocState == dsHeader || !State.IsLoaded) return true;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    // The additional fields answer first, unless they are checked only at
    // saving; a failing field other than the rows grid keeps the header.
    if (ControlsFromBase && boxReestrFields && !ReestrFieldDefs.empty() && shop &&
        !ShopDocOf(*shop).IsCheckValueOnlyinSave) {
        if (Control* bad = ControlsFromBase->CheckData(ReestrFieldDefs, "Main", boxReestrFields, State.IdDoc);
            bad && bad != grdRows) {
            if (bad->visible() && bad->enabled() && visible()) FocusControl(bad);
            return false;
        }
    }
    qx::db::DataSet* h = datMain.dataSet();
    if (shop && h && h->active()) {
        const TDateTime date = h->fieldByName("DateDoc").asDateTime();
        if (!ShopDocOf(*shop).CheckGlobalDateActual(Move.IsInvoice ? 1 : 0, date)) {
            if (visible()) FocusControl(edDateDoc);
            return false;
        }
    }
    if (CorrOpers.Type_Spr > 0 && pnlKontrAgent->IdValue() < 1) {
        if (visible()) {
            pnlKontrAgent->setVisible(true);
            ShowWarning("Код контрагента необходимо выбрать из справочника");
            if (pnlKontrAgent->Enabled()) FocusControl(pnlKontrAgent->CodeEdit());
        } else {
            ShowWarning("Не указан код контрагента\r(Код контрагента по умолчанию можно установить в настройке объектов учета => Код аналитики по умолчанию. \rОбъект учета: <" +
                        Trim(CorrOpers.Name) + ">)\r\"Настройка\" > \"Объекты учета\" > \"" + Trim(CorrOpers.Name) +
                        "\" > страница \"Общие\" > \"Код по умолчанию\"");
        }
        return false;
    }
    // Towards OK the header is written with its checks, the additional
    // tables waiting for the save.
    if (TowardsOk && Document && Document->LocalTable()) return WriteHeader(false, true, false);
    return true;
}

void TfrmDoc::HeaderPageEnter() {
    if (!State.IsLoaded) return;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !shop->csCommonSetting || !State.HasRows || !pnlHeader->enabled()) return;
    // With negative stock forbidden, the section of an outgoing document
    // that has rows stays as it is.
    const int redKol = shop->csCommonSetting->ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", 0,
                                                          "Контроль отрицательных остатков");
    const bool letEdit = shop->csCommonSetting->ReadBool("ДОКУМЕНТ", "LetEditSectionInFullDoc", false,
                                                         "Разрешить смену склада в документе со строками");
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    const bool hasRows = t && t->active() && !t->isEmpty();
    if (redKol == 2 && State.VidDocIndex == 1 && hasRows && pnlAnalit->IdValue() > 0 && !letEdit)
        pnlAnalit->SetEnabled(false);
}

void TfrmDoc::keyDown(KeyCode& Key, ShiftState Shift) {
    if (Key == vk::F3 && shift::keys(Shift) == shift::Ctrl && State.HasRows) {
        const int next = NextDocFormPage(ActivePage, State.HasRows, View.CostsPageVisible && CostsPageEnabled);
        // The page control runs the header's refusals and entering.
        if (!ShowPage(next)) {
            Key = 0;
            return;
        }
        if (ActivePage == dpRows && ShownOnForm(grdRows)) setActiveControl(grdRows);
        Key = 0;
        if (ActivePage == dpRows) pgRowEnter();
        return;
    }
    if (Key == vk::F10 && !(shift::keys(Shift) & shift::Alt)) {
        TShop* shop = Document ? &Document->Shop() : MainShop;
        if (shop && shop->UseQuickInterface) {
            WriteDocQuickInterface();
            Key = 0;
            return;
        }
    }
    if (Key == vk::Return && shift::keys(Shift) == shift::None && OpenChooserByEnter()) {
        Key = 0;
        return;
    }
    TFormKart::keyDown(Key, Shift);
}

std::vector<std::pair<std::string, std::string>> TfrmDoc::FillControlList() const {
    std::vector<std::pair<std::string, std::string>> list;
    auto add = [&list](const char* Name, bool Editable) {
        for (const auto& [name, state] : list)
            if (name == Name) return;
        list.emplace_back(Name, Editable ? "N" : "R");
    };
    auto editable = [](const Control* c) { return c && c->visible() && c->enabled(); };
    const Control* chooser = cmbCorrOper ? static_cast<const Control*>(cmbCorrOper) : pnlCorrOper;
    add("GRIDDOCROW", View.RowsPageVisible && grdRows->visible());
    add("GRIDZATRAT", View.CostsPageVisible && CostsPageEnabled);
    add("FORM.PNLDOCNOTE", true);
    add("IDANALIT", pnlAnalit->visible() && pnlAnalit->Enabled());
    add("VIDDOC", editable(cmbVid_doc));
    add("NDOC", editable(edNDoc) && !edNDoc->readOnly());
    add("DATEDOC", editable(edDateDoc) && !edDateDoc->readOnly());
    add("ISNP", editable(chbIsNP));
    add("IDCORROPER", editable(chooser));
    add("IDCORRANALIT", pnlKontrAgent->visible() && pnlKontrAgent->Enabled());
    add("SUMMA", editable(edtSumma) && pnlSumma->visible() && pnlSumma->enabled());
    add("SUMMA_NAC", editable(edtSumma_nac) && pnlSumma->visible() && pnlSumma->enabled());
    add("IDCURRENCY", pnlCurrency->visible() && pnlCurrency->enabled());
    add("CURSV", pnlCurrency->visible() && pnlCurrency->enabled() && editable(edtCurs));
    add("SUMMAV", pnlCurrency->visible() && pnlCurrency->enabled() && editable(edtCurrencySum));
    add("PRIM", pnlPrim->visible() && pnlPrim->Enabled());
    add("SROKOPL", editable(edtSrokOpl) && !edtSrokOpl->readOnly());
    add("N_SF", editable(edtSF) && !edtSF->readOnly());
    add("DATEINVOICE", editable(edtDateInvoice) && !edtDateInvoice->readOnly());
    add("TIMEINVOICE", editable(edtDateInvoice) && !edtDateInvoice->readOnly());
    add("NPRICECOLUMNINDOC", editable(cmbTypeCena));
    for (const char* label : {"L_IDANALIT", "L_VIDDOC", "L_NDOC", "L_DATEDOC", "L_IDCORROPER", "L_SUMMA", "L_SUMMA_NAC",
                              "L_IDCURRENCY", "L_CURSV", "L_SUMMAV", "L_PRIM", "L_SROKOPL", "L_N_SF", "L_DATEINVOICE"})
        add(label, true);
    return list;
}

bool TfrmDoc::ReadFromDoc(int IdSource) {
    if (!Document) return false;
    return ReadDocRow(IdSource, Document->Shop().RedKolAllowed, false, false);
}

bool TfrmDoc::ReadDocRow(int IdSource, bool RedAllowed, bool Last, bool RecalcPrice) {
    if (!Document || !canEditRows() || IdSource <= 0) return false;
    TShop& shop = Document->Shop();
    // The rows there before: only the rows read are priced afresh.
    std::set<int> before;
    if (qx::db::LocalTable* t = Document->LocalTable(); RecalcPrice && t && t->active())
        for (t->first(); !t->eof(); t->next()) before.insert(qx::db::intOf(*t, "IdRow"));
    TcsDocument::TRowsFrom options;
    options.Merge = DocumentSettingsOf(shop).MakeUnionLabelInDoc;
    options.RedAllowed = RedAllowed;
    options.UseDocPrice = shop.UseDocPrice;
    options.Reserve = Move.WriteToTempKart && DocState != dsHeader && !IsViewOnly();
    if (qx::db::DataSet* h = datMain.dataSet(); h && h->active())
        options.IdSection = qx::db::intOf(*h, State.VidDocIndex == 0 ? "IdSpr1" : "IdSpr2");
    // The kinds that refuse goods blocked by a price-change order: the list
    // the trade core's price settings hold, as the row card reads it.
    options.MovesForLock = shop.MovesForLock;
    options.MatchBatches = shop.ShopKartByBatch && shop.ShopKartByBatch->UseKartByBatch && Move.TypeKart > 1;
    std::vector<std::string> errors;
    try {
        Document->ReadRowsFrom(IdSource, options, errors);
    } catch (const std::exception& e) {
        // Nothing of the reading stayed.
        ShowError(std::string("Строки документа не загружены: ") + e.what());
        RefreshRows(true);
        return false;
    }
    State.Totals.LastNRow = Document->LastNRow;
    if (options.MatchBatches) try {
            addBatchFieldColumns(*Document->LocalTable());
            fillBatchCardFields(*Document->LocalTable());
        } catch (const std::exception&) {
            // The rows keep their batch cards without the cards' own fields.
            LogSwallowedError("TfrmDoc.ReadDocRow: batch fields");
        }
    if (RecalcPrice) {
        try {
            repriceRowsRead(before);
        } catch (const std::exception& e) {
            // The rows read keep the prices they came with.
            ShowError(std::string("Цены строк не пересчитаны: ") + e.what());
        }
    }
    // The last of several documents recounts the taxes of all rows once.
    if (Last) {
        openForm_.RecalcTaxes();
        ++TaxRecounts;
    }
    // A kind that prices copied rows anew takes its list price, no discount.
    if (Move.RecalcCenaInCopyDoc) {
        try {
            qx::db::DataSet* h = datMain.dataSet();
            qx::db::LocalTable& t = *Document->LocalTable();
            ShopDocOf(shop).CalcDiscountInRows(t, Move, docDate(), h && qx::db::intOf(*h, "IsNP") == 1, Move.NPriceCena1, 0,
                                               h ? qx::db::intOf(*h, "IdModelCalc") : 0, ModelCalc.get(),
                                               h ? qx::db::intOf(*h, "IdCurrency") : 0,
                                               h ? qx::db::floatOf(*h, "CursV") : 0, Move.CalcNDS, "");
            openForm_.RecalcTaxes();
        } catch (const std::exception& e) {
            // The rows stay priced as they came.
            ShowError(std::string("Цены строк не пересчитаны: ") + e.what());
        }
    }
    RefreshRows(true);
    // Told once the rows are in, never while they are held.
    if (!errors.empty()) ShowInfoMemoLines(errors, "Ошибки при загрузке строк накладной");
    return true;
}

void TfrmDoc::repriceRowsRead(const std::set<int>& Before) {
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active()) return;
    TShop& shop = Document->Shop();
    TShopLabel& goods = docGoods();
    // The document's price column in the goods catalogue (none: price 0),
    // and the currency that column is kept in.
    const std::string field = FieldCenaInDoc();
    const int columnCurrency = field.empty() ? 0 : priceColumnCurrency(field);
    const TDateTime date = TDateTime(docDate().datePart().Value);
    const bool outNP = Move.NPInCena == 1 && !SalesTaxOn() && Move.ChangeCenaIfOutNP;
    // The second price's catalogue field by the kind's second price type;
    // type 4 takes the chosen counterparty's column, none without one.
    std::string secondField;
    bool secondRounded = false;
    if (Move.UseCena2) {
        switch (Move.TypeCena2) {
        case 0: secondField = "Cena_R"; break;
        case 1: secondField = "LastCena_P"; break;
        case 3:
            secondField = "CenaPrice" + std::to_string(Move.NPriceCena2);
            secondRounded = true;
            break;
        case 4:
            if (pnlKontrAgent && pnlKontrAgent->IdValue() > 0)
                if (TcsQuery* record = pnlKontrAgent->GetSelectedRecord(); record && !record->isEmpty())
                    if (const qx::db::Field* n = record->findField("nPrice"); n && !n->isNull() && n->asInteger() > 0)
                        secondField = "CenaPrice" + std::to_string(n->asInteger());
            secondRounded = true;
            break;
        default: break;
        }
    }
    // All prices are found before a row changes: a price that cannot be had
    // (a column's currency without a rate) leaves every row as it came.
    struct Priced {
        int IdRow;
        Currency Cena;
        std::optional<double> CenaR;
    };
    std::vector<Priced> priced;
    for (t->first(); !t->eof(); t->next()) {
        const int idRow = qx::db::intOf(*t, "IdRow");
        if (Before.count(idRow)) continue;
        const int idLabel = qx::db::intOf(*t, "IdLabel");
        Currency price;
        if (!field.empty()) price = goods.GetPrice(Shop.ID, idLabel, field);
        // A column kept in another currency: at the document's rate when it
        // is the document's currency, else at that currency's rate of the day.
        if (columnCurrency > 0 && price != Currency()) {
            TcsCurrency& cur = currencies();
            price = Currency::fromDouble(IdCurrency == columnCurrency && StoredRate > Currency()
                                             ? cur.ToBaseSum(columnCurrency, price.toDouble(), StoredRate.toDouble())
                                             : cur.ToBaseSumByDate(columnCurrency, price.toDouble(), date));
        }
        // A price holding the sales tax loses the goods item's tax in a
        // document without it.
        if (outNP) {
            const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT NP FROM Label WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(idLabel)}});
            const double np = v.isNull() ? 0 : v.asNumber();
            price = RoundMoney(price.toDouble() - price.toDouble() * np / (np + 100));
        }
        std::optional<double> second;
        if (!secondField.empty() && t->findField("Cena_R")) {
            second = goods.GetPrice(Shop.ID, idLabel, secondField).toDouble();
            if (secondRounded) second = RoundCena2ByScheme(shop, Move, *second);
        }
        priced.push_back({idRow, price, second});
    }
    for (const Priced& p : priced) {
        if (!t->locate("IdRow", qx::db::Value(p.IdRow))) continue;
        // The row is computed again by its post.
        t->edit();
        (*t)["cena"].setAsFloat(p.Cena.toDouble());
        if (p.CenaR) (*t)["Cena_R"].setAsFloat(*p.CenaR);
        t->post();
    }
    t->first();
}

void TfrmDoc::resized() {
    TFormKart::resized();
    FormResize();
}

void TfrmDoc::FormResize() {
    placeDocNote();
    if (!BtnOk1 || !BtnCancel1 || !BtnCancel1->parent()) return;
    // Cancel keeps 20 pixels to the right edge, OK 5 pixels to its left.
    const int right = BtnCancel1->parent()->width();
    BtnCancel1->setLeft(right - ScaleToScreen(20) - BtnCancel1->width());
    BtnOk1->setLeft(BtnCancel1->left() - ScaleToScreen(5) - BtnOk1->width());
}

void TfrmDoc::placeDocNote() {
    // The note fills the header right of its fields.
    if (pnlDocNote && pnlHeader)
        pnlDocNote->setWidth(std::max(0, pnlHeader->width() - ScaleToScreen(545) - ScaleToScreen(8)));
}

void TfrmDoc::BtnOkKeyDown(KeyCode& Key, ShiftState Shift) {
    // Enter on OK goes on to the rows while there are rows to go to.
    if (Key != vk::Return || shift::keys(Shift) != shift::None || !State.HasRows || !View.RowsPageVisible) return;
    if (ActivePage == dpHeader && !LeaveHeaderPage(true)) {
        Key = 0;
        return;
    }
    // The refusals ran already; the page control only switches.
    headerLeaveChecked_ = true;
    const bool shown = ShowPage(dpRows);
    headerLeaveChecked_ = false;
    if (shown && ShownOnForm(grdRows)) setActiveControl(grdRows);
    Key = 0;
    pgRowEnter();
}

bool TfrmDoc::ChooserTakesEnter() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !shop->UseQuickInterface || !State.IsLoaded) return false;
    Control* active = activeControl();
    if (cmbCorrOper && active == cmbCorrOper) return !cmbCorrOper->droppedDown();
    return pnlCorrOper && active && (active == pnlCorrOper || active->parent() == pnlCorrOper);
}

bool TfrmDoc::OpenChooserByEnter() {
    if (!ChooserTakesEnter()) return false;
    Control* active = activeControl();
    if (cmbCorrOper && active == cmbCorrOper && cmbCorrOper->enabled()) {
        cmbCorrOper->dropDown();
        QuickChooserOpened = true;
        return true;
    }
    if (pnlCorrOper && active && (active == pnlCorrOper || active->parent() == pnlCorrOper) && pnlCorrOper->Enabled()) {
        QuickChooserOpened = true;
        pnlCorrOper->OnButtonClick();
        return true;
    }
    return false;
}

void TfrmDoc::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (ControlsFromBase) ControlsFromBase->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
