/*
 * Shows the price list of one goods group in a grid and lets the user search, filter, edit,
 * recalculate and print it. The window's state (search text, the caller's condition, the goods
 * filter, batch view, price fields) is gathered by ListQuery, turned into a statement by
 * PriceListQuery and run by RefreshList, so handlers change the state first and then refresh list
 * and caption. FormShow builds that state in a fixed order before the first read. Most dialogs and
 * long operations run between deactivate and activate, which release the bar-code scanner and take
 * it back. ShowPriceListWindow keeps one window and reuses it while the caller's condition stays
 * the same.
 */
#include "prices/FrmPrice.h"
#include "prices/PriceEdit.h"
#include "prices/PriceListQuery.h"
#include "goods/LabelPriceGroups.h"
#include "prices/CalcSum0Kart.h"
#include "prices/PriceRecalc.h"
#include "goods/LabelKart.h"
#include "core/report/Preview.h"
#include "trade/core/ShopKart.h"
#include "costing/ShopCalculation.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "platform/ui/Docking.h"
#include "reports/csReport.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "trade/core/PriceSetting.h"
#include "ui/base/FormLayout.h"
#include "stock/ShopKartByBatch.h"
#include "ui/grids/GridPrintHook.h"
#include "platform/ui/ButtonControls.h"
#include "platform/os/NameValue.h"
#include "userfields/UserFieldsInfo.h"
#include "equipment/csScaner.h"
#include "core/data/AppExceptionHandler.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/EditControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "goods/GoodsHooks.h"
#include "goods/ShopLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/Keys.h"
#include "platform/ui/Menus.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <memory>

using namespace qx::ui;

// Builds the controls and connects their handlers without reading any data. The data comes with
// OnShow, which runs FormShow; by then ShowPriceListWindow has set Shop, Filter and RightsId,
// which are not known here.
TfrmPrice::TfrmPrice(Component* owner) : Form(owner) {
    setCaption("Прейскурант");
    setBounds(0, 0, 900, 560);
    setHelpContext(*this, 304);
    qPrice.SetDatabaseName(MainConnectionName);
    dsPrice.setDataSet(&qPrice);
    tbNavigator = add<ToolBar>("TDBNavigator1");
    tbNavigator->setAlign(Align::Top);
    tbNavigator->setShowCaptions(true);
    tbNavigator->setButtonSize(100, 24);
    // A window narrower than its buttons puts the rest on a second row.
    tbNavigator->setWrapable(true);
    tbNavigator->setBounds(0, 0, 900, 30);
    auto button = [this](const char* name, const char* caption, std::function<void()> fn) {
        ToolButton* b = tbNavigator->addButton(name, caption);
        // fn is captured by value because the handler lives on in the button after this helper and
        // the constructor have ended.
        b->OnClick = [fn](Component*) { fn(); };
        return b;
    };
    nbInsert = button("nbInsert1", "Добавить", [this] { navBtnInsert(); });
    nbCopy = button("nbCopy1", "Копировать", [this] { navBtnCopy(); });
    nbDelete = button("nbDelete1", "Удалить", [this] { navBtnDelete(); });
    nbEdit = button("nbEdit1", "Изменить", [this] { navBtnEdit(); });
    nbRefresh = button("nbRefresh1", "Обновить", [this] { navBtnRefresh(); });
    nbFilter = button("nbFilter1", "Фильтр", [this] { FilterClick(); });
    nbFilterOff = button("nbFilterOff1", "Снять фильтр", [this] { FilterOffClick(); });
    nbPrint = button("nbPrint1", "Печать", [this] {
        // The print hook may not be installed, in which case the button does nothing.
        if (nbPrint->enabled() && GridPrintHooks().Print) GridPrintHooks().Print(*grdPrice, caption());
    });
    button("nbPreview1", "Просмотр", [this] { PreviewReport(7); });
    nbExit = button("nbExit1", "Выход", [this] { close(); });
    lblFilter = add<Label>("lblFilter");
    lblFilter->setAlign(Align::Top);
    lblFilter->setHeight(18);
    chbByBatch = add<CheckBox>("chbByBatch");
    chbByBatch->setCaption("Показать справочник по партиям ТМЦ");
    chbByBatch->setAlign(Align::Top);
    chbByBatch->setHeight(20);
    chbByBatch->setVisible(false);
    chbByBatch->OnClick = [this](Component*) {
        // SetBatchView sets this box itself after storing BatchView. The comparison makes such a
        // call end here instead of switching the view a second time.
        if (chbByBatch->checked() != BatchView) SetBatchView(chbByBatch->checked());
    };
    tbSwitches = add<ToolBar>("tbSwitches");
    tbSwitches->setAlign(Align::Top);
    tbSwitches->setShowCaptions(true);
    tbSwitches->setButtonSize(170, 22);
    tbSearchInFilter = tbSwitches->addButton("tbSearchInFilter", "Искать в отфильтрованном");
    tbSearchInFilter->setStyle(ToolButton::Style::Check);
    // Searching inside a filter makes sense when there is a goods filter, so the toggle stays
    // disabled until FilterClick has set one.
    tbSearchInFilter->setEnabled(false);
    btnMoves = tbSwitches->addButton("btnMoves", "Движение");
    btnMoves->setStyle(ToolButton::Style::Check);
    btnMoves->OnClick = [this](Component*) { btnMovesClick(); };
    btnImage = tbSwitches->addButton("btnImage", "Изображение");
    btnImage->setStyle(ToolButton::Style::Check);
    btnImage->OnClick = [this](Component*) { btnImageClick(); };
    DockSiteRight = add<DockSite>("DockSiteRight");
    DockSiteRight->setAlign(Align::Right);
    DockSiteRight->setWidth(420);
    DockSiteRight->setVisible(false);
    auto dockPanel = [this](const char* name, const char* caption, const char* floatName) {
        DockPanel* p = DockSiteRight->add<DockPanel>(name);
        p->setCaption(caption);
        p->setAlign(Align::Top);
        p->setHeight(220);
        p->setVisible(false);
        p->setFloatSite(make<FloatDockSite>(floatName));
        return p;
    };
    pnlMoves = dockPanel("pnlMoves", "Движение по карточке ТМЦ", "pnlMovesFloat");
    // Movements take whatever height the picture panel leaves. This overrides the top alignment
    // that dockPanel has just set.
    pnlMoves->setAlign(Align::Client);
    pnlImage = dockPanel("pnlImage", "Изображение", "pnlImageFloat");
    frmImage = pnlImage->add<TfrmImage>("frmImage");
    frmImage->setAlign(Align::Client);
    // Closing a panel releases its toggle.
    pnlMoves->OnClose = [this](Component*) {
        btnMoves->setDown(false);
        hideEmptyDockSites();
    };
    pnlImage->OnClose = [this](Component*) {
        btnImage->setDown(false);
        hideEmptyDockSites();
    };
    edtIncrementalSearch = add<Edit>("edtIncrementalSearch");
    edtIncrementalSearch->setAlign(Align::Bottom);
    edtIncrementalSearch->setHeight(22);
    edtIncrementalSearch->setHint("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    edtIncrementalSearch->OnChange = [this](Component*) {
        // A new search drops the goods filter unless it is to search inside it.
        if (!(tbSearchInFilter->enabled() && tbSearchInFilter->down()) && !GoodsFilter.Empty()) {
            // Everything that came with the goods filter goes together: its condition, caption,
            // documents and batches, and the toggle. Leaving the document or batch part behind
            // would keep narrowing a list that no longer claims to be filtered.
            GoodsFilter = {};
            GoodsFilterCaption.clear();
            DocFilter.clear();
            BatchFilter.clear();
            tbSearchInFilter->setEnabled(false);
            tbSearchInFilter->setDown(false);
        }
        // Too short a text waits for more letters (the categories' start length).
        const std::string typed = Trim(edtIncrementalSearch->text());
        // The length is counted in characters, not bytes, since a Cyrillic letter takes two bytes
        // in UTF-8. Empty text passes the check, so clearing the field brings the unsearched list
        // back at once.
        if (!typed.empty() && Utf8Length(typed) < SearchStartLength) {
            edtIncrementalSearch->setHint("Введите не менее " + std::to_string(SearchStartLength) + " символов");
            return;
        }
        SearchText = edtIncrementalSearch->text();
        RefreshList();
        RefreshFormCaption();
    };
    grdPrice = add<TqxDBGrid>("grdPrice");
    grdPrice->setAlign(Align::Client);
    grdPrice->SetReadOnly(true);
    grdPrice->FieldIDName = "LABEL_ID";
    grdPrice->setDataSource(&dsPrice);
    // A price of 0 shows nothing; others by their column's digits.
    grdPrice->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        const std::string& f = c.fieldName();
        if (f.rfind("LABEL_", 0) == 0) {
            // Grid row and data row are different numbers, so the row is translated first. A
            // negative row or field index means there is nothing to read, and the grid's own text
            // stays.
            const int d = grdPrice->dataRow(row), fi = qPrice.fieldIndex(f);
            if (d >= 0 && fi >= 0) {
                const qx::db::Value v = qPrice.displayValue(d, fi);
                // A fixed-list field shows its line, a number field its format.
                if (std::find(UserListFields.begin(), UserListFields.end(), f) != UserListFields.end()) {
                    // List lines are keyed by field and value: value 2 of the column LABEL_X is
                    // looked up as "LABEL_X_2". An empty value, or one without a line in the list,
                    // shows as blank.
                    const auto it = v.isEmpty() ? UserListValues.end() : UserListValues.find(f + "_" + Trim(v.asString()));
                    text = it == UserListValues.end() ? std::string() : it->second;
                    return;
                }
                const auto fmt = UserNumberFormats.find(f);
                if (fmt != UserNumberFormats.end() && !v.isEmpty()) {
                    text = FormatNumberByFormat(fmt->second, v.asDouble());
                    return;
                }
                if (f == "LABEL_LARGEKOEF" && !v.isEmpty() && Shop && Shop->ShopLabel && Shop->ShopLabel->UseLargeEd) {
                    text = FormatNumberByFormat("#.###", v.asDouble());
                    return;
                }
            }
        }
        if (f == "LABEL_FULLNAME") {
            // A batch item shows under its parent item, indented.
            const int d = grdPrice->dataRow(row), parent = qPrice.fieldIndex("LABEL_IDPARENT"), id = qPrice.fieldIndex("LABEL_ID");
            if (d < 0 || parent < 0 || id < 0) return;
            const qx::db::Value p = qPrice.displayValue(d, parent), own = qPrice.displayValue(d, id);
            // Indented when the parent is another item: id 12 with parent 5 is moved in, while id
            // 5 with parent 5, or with no parent, keeps its place.
            if (!p.isEmpty() && p.asInt64() > 0 && p.asInt64() != (own.isEmpty() ? 0 : own.asInt64())) text = "      " + text;
            return;
        }
        if (f.rfind("LABELCENA_", 0) != 0) return;
        // PriceFields and PriceFormats run in parallel, so the index that finds the column also
        // gives its format. FormShow fills the two in pairs.
        for (size_t i = 0; i < PriceFields.size() && i < PriceFormats.size(); ++i)
            if (f == "LABELCENA_" + PriceFields[i]) {
                const int d = grdPrice->dataRow(row), fi = qPrice.fieldIndex(f);
                if (d < 0 || fi < 0) return;
                const qx::db::Value v = qPrice.displayValue(d, fi);
                text = v.isEmpty() ? std::string() : PriceListCenaText(v.asDouble(), PriceFormats[i]);
            }
    };

    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    // The marks are kept by the value of this key field, so it has to agree with the grid's
    // FieldIDName. ChangeColumnSetting switches both together for the batch view.
    csInsertRecord1->Grid = grdPrice;
    csInsertRecord1->SetFieldId("LABEL_ID");
    grdPrice->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { csInsertRecord1->GridKeyDown(key, shift); };

    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* name, const char* caption, const char* key, std::function<void()> fn) {
        MenuItem* m = ppp->add(caption, textToShortCut(key), [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemCopyWithPrices =
        item("itemCopyWithPrices", "Копирование карточки ТМЦ с ценами", "Shift+F5", [this] { itemCopyWithPricesClick(); });
    itemDeleteMarked =
        item("itemDeleteMarked", "Удаление отмеченных записей", "Ctrl+Del", [this] { itemDeleteMarkedClick(); });
    itemInputPrice = item("itemInputPrice", "Изменить цену", "Enter", [this] { InputPrice(); });
    itemStatus = item("itemStatus", "Изменить статус", "Ctrl+Enter", [this] { ChangeStatus(); });
    itemJoinPriceGroup = item("itemJoinPriceGroup", "Объединить отмеченные в одну ценовую группу", "",
                              [this] { JoinPriceGroup(); });
    itemClearPriceGroup = item("itemClearPriceGroup", "Убрать принадлежность к ценовой группе", "",
                               [this] { ClearPriceGroup(); });
    itemShowLastCena = item("itemShowLastCena", "Показать цену поставщика", "Ctrl+P", [this] { ShowLastCenaClick(); });
    pnlLastCena = add<Panel>("pnlLastCena");
    pnlLastCena->setAlign(Align::Bottom);
    pnlLastCena->setHeight(24);
    pnlLastCena->setVisible(false);
    auto* caption1 = pnlLastCena->add<Label>("");
    caption1->setCaption("Цена последнего прихода :");
    caption1->setBounds(8, 4, 170, 18);
    lblLastCena = pnlLastCena->add<Label>("lblLastCena");
    lblLastCena->setBounds(180, 4, 150, 18);
    auto* caption2 = pnlLastCena->add<Label>("");
    caption2->setCaption("Наценка:");
    caption2->setBounds(340, 4, 70, 18);
    lblNacenka = pnlLastCena->add<Label>("lblNacenka");
    lblNacenka->setBounds(410, 4, 100, 18);
    timerLastCena_ = make<Timer>("TimerLastCena_P");
    timerLastCena_->setInterval(300);
    // The panels follow the current row by polling instead of on each move, so scrolling quickly
    // does not run a query for every row passed. Both methods remember the id they handled last
    // and do little while the row stays the same. FormShow starts the timer as its last step.
    timerLastCena_->OnTimer = [this](Component*) {
        RefreshLastCena();
        RefreshInfoPanels();
    };
    itemContextSearch = item("itemContextSearch", "Поиск", "F7", [this] { ContextSearch(); });
    itemShowClosed = item("itemShowClosed", "Показать закрытые", "", [this] { ShowClosedClick(); });
    itemRecalc = item("itemRecalc", "Пересчет цен в прайсе", "Ctrl+R", [this] { RecalcClick(false); });
    itemRecalcMarked =
        item("itemRecalcMarked", "Пересчет цен в прайсе по отмеченным позициям", "Shift+R", [this] { RecalcClick(true); });
    itemShowAnalogs = item("itemShowAnalogs", "Аналоги", "", [this] { ShowAnalogs(!analogsShown_); });
    itemCheckKolTek = item("itemCheckKolTek", "Проверка текущего количества", "Ctrl+K", [this] { CheckKolTekClick(); });
    grdPrice->OnDblClick = [this](Component*) {
        // The item's card, read-only.
        if (qPrice.active() && !qPrice.isEmpty() && qx::db::intOf(qPrice, "LABEL_ID") > 0)
            ViewLabelKart(qx::db::intOf(qPrice, "LABEL_ID"));
    };
    itemCalcSum0 = item("itemCalcSum0", "Расчет себестоимости", "Shift+S", [this] { CalcSum0Click(); });
    itemInsertBatchLabel =
        item("itemInsertBatchLabel", "Ввести карточку партии", "Ctrl+F5", [this] { InsertBatchLabelClick(); });
    itemSpecification =
        item("itemSpecification", "Спецификация на производство", "Ctrl+F11", [this] { SpecificationClick(); });
    itemShowPriceGroup = item("itemShowPriceGroup", "Ценовая группа", "", [this] { ShowPriceGroup(!groupShown_); });
    // The group commands need marked goods.
    csInsertRecord1->OnRefreshInsertPanel = [this](Component*) {
        // The same condition as in CheckUserRights, applied again here because the number of marks
        // changes without a check of the rights.
        const bool any = csInsertRecord1->GetMarkedCount() > 0;
        itemJoinPriceGroup->setEnabled(any && nbEdit->enabled());
        itemClearPriceGroup->setEnabled(any && nbEdit->enabled());
    };
    grdPrice->setPopupMenu(ppp);
    FormLayout = make<TFormLayout>("FormLayout");
    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) {
        // The panels' places and toggles for the next opening; closing
        // never fails for them.
        try {
            for (DockPanel* p : {pnlMoves, pnlImage}) {
                SaveFloatDockSiteLayout(*FormLayout, *p->floatSite());
                SaveDockPanelLayout(*FormLayout, *p);
            }
            // Written just while the button is visible, so a user who may not see movements does
            // not overwrite the stored choice with "0". The picture toggle follows the same rule.
            if (btnMoves->visible()) FormLayout->WriteControlValue("IsShowMoves", btnMoves->down() ? "1" : "0");
            if (btnImage->visible()) FormLayout->WriteControlValue("IsShowImage", btnImage->down() ? "1" : "0");
        } catch (const std::exception& e) {
            LogSwallowedError("the price list's panels keep their last places: " + std::string(e.what()));
        }
    };
}

int TfrmPrice::currentLabel() const {
    // A closed query, an empty list and a null id all give 0, which the callers treat as "no
    // item".
    const qx::db::Field* f = qPrice.active() && !qPrice.isEmpty() ? qPrice.findField("LABEL_ID") : nullptr;
    return f && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
}

void TfrmPrice::hideEmptyDockSites() {
    bool any = false;
    // The docking area keeps its width even with nothing in it, so it is hidden when no panel
    // inside is visible, and the grid can take the space.
    for (Control* c : DockSiteRight->children())
        if (c->visible()) any = true;
    DockSiteRight->setVisible(any);
}

void TfrmPrice::ensureMovesKart() {
    // The movements frame is made when its panel first shows: most openings
    // of the list never show it.
    if (frmMovesKart || !pnlMoves->visible()) return;
    frmMovesKart = pnlMoves->add<TfrmMovesKart>("frmMovesKart", MainConnectionName);
    frmMovesKart->setAlign(Align::Client);
}

// Brings the visible panels to one item. Each panel has its own try block, so a failure of the
// movements is logged and the picture is still shown.
void TfrmPrice::fillInfoPanels(int IdLabel) {
    ensureMovesKart();
    if (IdLabel <= 0) return;
    // A panel that cannot show its item is no reason to stop the list.
    if (pnlMoves->visible()) try {
            // The frame exists here: the panel is visible, and ensureMovesKart above makes the
            // frame for a visible panel.
            frmMovesKart->ShowMoves(IdLabel);
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("Движение по карточке ТМЦ: ") + e.what());
        }
    if (pnlImage->visible()) try {
            // The field holding the picture's file name comes from the goods settings. Without
            // settings, or with a blank name there, the item's code is used.
            std::string field = Shop && Shop->ShopLabel ? UpperCaseRus(Trim(Shop->ShopLabel->ImageFileFieldName)) : "CODE";
            if (field.empty()) field = "CODE";
            if (const qx::db::Field* f = qPrice.findField("LABEL_" + field)) frmImage->ShowImage(Trim(f->asString()));
        } catch (const std::exception& e) {
            LogSwallowedError(std::string("Изображение: ") + e.what());
        }
}

void TfrmPrice::RefreshInfoPanels() {
    if (!qPrice.active()) return;
    const int id = currentLabel();
    // currentLabel gives 0 or an item's id, so setting infoShown_ to -1 elsewhere forces the next
    // call to fill the panels again even on the same item. The id is stored before the filling, so
    // an item whose panel fails is not retried on each timer tick.
    if (id == infoShown_) return;
    infoShown_ = id;
    fillInfoPanels(id);
}

void TfrmPrice::btnMovesClick() {
    // The order matters. The panel has to be visible before ensureMovesKart, which makes the frame
    // for a visible panel alone, and the docking area is checked last, when it is settled which
    // panels are open.
    ShowInfoDockPanel(*pnlMoves, btnMoves->down());
    ensureMovesKart();
    if (btnMoves->down()) fillInfoPanels(currentLabel());
    hideEmptyDockSites();
}

void TfrmPrice::btnImageClick() {
    ShowInfoDockPanel(*pnlImage, btnImage->down());
    if (btnImage->down()) fillInfoPanels(currentLabel());
    hideEmptyDockSites();
}

void TfrmPrice::InsertBatchLabelClick() {
    TShopLabel* l = Shop ? Shop->ShopLabel : nullptr;
    if (!l || !itemInsertBatchLabel->visible() || !itemInsertBatchLabel->enabled() || !qPrice.active()) return;
    // The scanner is released while the card is open, otherwise a scanned code would go to this
    // list's search. The handlers below that open a card or start long work use the same pair of
    // calls.
    deactivate();
    l->InsertBatchLabel(qPrice, true, "", "Label_", RightsId, {});
    activate();
}

void TfrmPrice::SpecificationClick() {
    const TProductionSpecification& spec = ProductionSpecification();
    const int id = currentLabel();
    if (!spec.Show || !itemSpecification->visible() || id <= 0) return;
    const int category = qPrice.findField("LABEL_IDCATEGORY") ? qx::db::intOf(qPrice, "LABEL_IDCATEGORY") : 0;
    // A blank list of product categories lets every category through. Commas are put around both
    // the list and the id, so category 3 is found in "1,3" but not in "1,13".
    if (!Trim(spec.ProductCategories).empty() &&
        ("," + spec.ProductCategories + ",").find("," + std::to_string(category) + ",") == std::string::npos) {
        const qx::db::Value name = SelectOneValue(MainConnectionName, "SELECT Name FROM LabelCategory WHERE Id = :Id",
                                                  {{"Id", qx::db::Value(category)}});
        ShowInfo("Категория <" + (name.isEmpty() ? std::string() : Trim(name.asString())) +
                 "> не является продуктом производства");
        return;
    }
    deactivate();
    spec.Show(id);
    activate();
}

// Reads the list after ShowAnalogs or ShowPriceGroup has changed its condition. If the statement
// fails, the user sees the error with the SQL text, then the condition is dropped and the list is
// read once more. An error of that second read goes on to the caller.
void TfrmPrice::ReopenAfterToggle() {
    try {
        RefreshList();
    } catch (const std::exception& e) {
        std::vector<std::string> lines = {"Ошибка", e.what(), "", qPrice.SqlText()};
        ShowInfoMemoLines(lines, "Ошибка выполнения запроса");
        // Back to the list without the toggle's filter.
        Filter = {};
        RefreshList();
    }
    RefreshFormCaption();
}

namespace {

std::vector<int> markedIds(const TqxInsertRecord& Marks) {
    std::vector<int> ids;
    for (const std::string& m : Marks.Marks()) ids.push_back(std::atoi(m.c_str()));
    return ids;
}

} // namespace

// Sets visibility and enablement of the commands from the user's rights, the shop's settings and
// the current view. It has to run again whenever the view changes, and the navigator buttons have
// to come first, because several menu items below copy their state. Without a shop or a user both
// helpers answer false, so the commands that depend on a right are disabled.
void TfrmPrice::CheckUserRights() {
    const TUser* user = Shop ? Shop->User : nullptr;
    auto op = [&](int Code) { return user && user->HasRight(RightsId, Code); };
    // The navigator works on batch cards in the batch view: their rights.
    auto nav = [&](int Code) { return user && user->HasRight(BatchView ? 314 : RightsId, Code); };
    nbInsert->setEnabled(nav(2));
    nbCopy->setEnabled(nav(2));
    nbCopy->setVisible(true);
    nbEdit->setEnabled(nav(1));
    nbDelete->setEnabled(nav(3));
    // Printing is open to everybody unless the shop checks rights on printing.
    nbPrint->setEnabled(!(Shop && Shop->UseRightsOnPrint) || nav(24));
    const bool goodsView = !BatchView;
    itemCopyWithPrices->setEnabled(goodsView && op(2) && op(11));
    itemDeleteMarked->setVisible(goodsView);
    // Follows the delete button, so nbDelete has to be set before this line.
    itemDeleteMarked->setEnabled(goodsView && nbDelete->enabled());
    itemInputPrice->setVisible(goodsView);
    itemInputPrice->setEnabled(goodsView && op(11));
    itemStatus->setVisible(goodsView);
    itemStatus->setEnabled(goodsView && op(4));
    const bool groups = Shop && Shop->UsePriceGroups;
    for (MenuItem* m : {itemJoinPriceGroup, itemClearPriceGroup, itemShowPriceGroup}) m->setVisible(groups);
    const bool any = csInsertRecord1->GetMarkedCount() > 0;
    // Needs marked goods and the right to edit, taken from the edit button. The marks panel's
    // handler repeats the check when the marks change.
    itemJoinPriceGroup->setEnabled(groups && any && nbEdit->enabled());
    itemClearPriceGroup->setEnabled(groups && any && nbEdit->enabled());
    itemShowPriceGroup->setEnabled(groups);
    // The same right (81, 317) that decides whether the list itself gets the column of the last
    // purchase price.
    itemShowLastCena->setEnabled(Shop && Shop->User && Shop->User->HasRight(81, 317));
    itemCalcSum0->setVisible(goodsView);
    itemCalcSum0->setEnabled(goodsView && op(308));
    itemRecalc->setVisible(goodsView);
    itemRecalcMarked->setVisible(goodsView);
    itemRecalc->setEnabled(goodsView && op(11));
    itemRecalcMarked->setEnabled(goodsView && op(11));
    // A batch item of the current item, where goods have batch items.
    const bool partia = goodsView && Shop && Shop->ShopLabel && Shop->ShopLabel->UseLabelPartia;
    itemInsertBatchLabel->setVisible(partia);
    itemInsertBatchLabel->setEnabled(partia && op(2));
    const bool production = static_cast<bool>(ProductionSpecification().Show);
    itemSpecification->setVisible(production);
    itemSpecification->setEnabled(production && ProductionSpecification().Enabled);
    itemShowAnalogs->setVisible(Shop && Shop->UseLabelAnalog);
    itemShowAnalogs->setEnabled(Shop && Shop->UseLabelAnalog);
}

void TfrmPrice::ContextSearch() {
    std::string text;
    if (!InputTextDialog("frmContextSearch", "Поиск", "Наименование содержит", text) || Trim(text).empty()) return;
    // The typed part may stand anywhere in the name.
    SearchField.clear();
    // SearchField is cleared first, so a field left by a scanned code does not limit this search.
    // Setting the text then starts the search through OnChange. For the typed "ксел" the text is
    // "*ксел".
    edtIncrementalSearch->setText("*" + Trim(text));
    setActiveControl(grdPrice);
}

void TfrmPrice::ShowClosedClick() {
    ShowClosed = !ShowClosed;
    itemShowClosed->setChecked(ShowClosed);
    navBtnRefresh();
}

void TfrmPrice::RecalcClick(bool Marked) {
    if (!Shop || !(Marked ? itemRecalcMarked : itemRecalc)->enabled() || !qPrice.active() || IdShop <= 0) return;
    std::vector<int> ids;
    if (Marked) {
        // With nothing marked, the current row is marked, so the command works on it and the user
        // sees which item was taken.
        if (csInsertRecord1->GetMarkedCount() == 0 && !qPrice.isEmpty())
            csInsertRecord1->MarkRecord(qx::db::intOf(qPrice, "LABEL_ID"));
        ids = markedIds(*csInsertRecord1);
    } else {
        const int current = qPrice.isEmpty() ? 0 : qx::db::intOf(qPrice, "LABEL_ID");
        // Without marks the ids of the whole list are collected by walking the query. Controls are
        // disabled so the grid does not follow each step, and the row the user was on is found
        // again by its id before they are enabled.
        qPrice.disableControls();
        for (qPrice.first(); !qPrice.eof(); qPrice.next()) ids.push_back(qx::db::intOf(qPrice, "LABEL_ID"));
        if (current > 0) qPrice.locate("LABEL_ID", qx::db::Value(current));
        qPrice.enableControls();
    }
    deactivate();
    TPriceRecalc recalc(*Shop, IdShop);
    // The progress of every column with a formula.
    auto progress = std::make_unique<TProgressForm>(nullptr);
    progress->Msg = "Обработано %D позиций из %D ";
    progress->SetStepPositionRefresh(10);
    progress->SetMaxValue(static_cast<int>(ids.size()));
    // The callback gets a plain pointer. That holds because progress is declared in this method
    // and lives until after Run has returned.
    TProgressForm* shown = progress.get();
    const TPriceListSetting& setting = Shop->PriceSetting(IdShop);
    recalc.Progress = [shown, &setting](int Column, int Done, int) {
        // Done equal to 0 marks the start of a column: its name is added to the lines, and the
        // window is opened at the first such call. Later calls for the column just move the
        // position.
        if (Done == 0) {
            std::vector<std::string> lines = shown->Lines();
            lines.push_back("Расчет цены прайса: " + Trim(setting.GetPriceColumnName(Column)));
            shown->SetLines(lines);
            if (!shown->Window()) shown->Show();
            else shown->UpdateText();
        }
        shown->SetPosition(Done);
    };
    // Run is not reached when Prepare answers false. The list is read again in either case, and a
    // report follows when both succeeded: a warning if something was refused, plain information
    // otherwise.
    const bool done = recalc.Prepare() && recalc.Run(ids, Marked);
    progress->Close();
    navBtnRefresh();
    if (done) {
        if (recalc.Refused.empty()) ShowInfo(recalc.Report());
        else ShowWarning(recalc.Report());
    }
    activate();
}

// Down replaces the list by the analogs of the current item, and a second call without Down
// restores the list as it was. The state in between is kept in remembered_, together with the item
// the command was given on.
void TfrmPrice::ShowAnalogs(bool Down) {
    if (!Shop || !Shop->UseLabelAnalog || !qPrice.active()) return;
    if (Down) {
        // remembered_ holds a single state. Opening analogs over analogs, or over a price group,
        // would overwrite the state to return to, so the call ends here.
        if (analogsShown_ || groupShown_ || qPrice.isEmpty()) return;
        const int id = qx::db::intOf(qPrice, "LABEL_ID");
        if (id <= 0) return;
        const TSelectedRows analogs = SelectRows(MainConnectionName,
                                                 "SELECT IdLabel FROM LabelAnalog WHERE IdParentLabel = :Id",
                                                 {{"Id", qx::db::Value(id)}});
        if (analogs.Empty()) {
            ShowInfo("Для " + qx::db::textOf(qPrice, "LABEL_FULLNAME") + " не определены аналоги");
            return;
        }
        std::string ids;
        for (size_t i = 0; i < analogs.Rows.size(); ++i) ids += std::to_string(qx::db::intOf(analogs.Field(i, "IDLABEL"))) + ",";
        // Has to come before Filter is replaced, or the way back would lead to the analogs
        // themselves. The search argument is empty, so without a filter the shop's last search is
        // what gets remembered.
        remembered_ = RememberPriceListState(Filter, std::string(), Shop->GetLastLabelSearch(), id);
        Filter = SQLWhereFromCommaString(ids, "L.Id", "Analog");
        SearchText.clear();
        analogsShown_ = true;
        ReopenAfterToggle();
        RefreshFormCaption();
        return;
    }
    if (!analogsShown_) return;
    analogsShown_ = false;
    // Either the filter or the search comes back, not both, as RememberPriceListState stored just
    // one of them.
    Filter = remembered_.IsFilter ? remembered_.Filter : TSqlCondition{};
    SearchText = remembered_.IsFilter ? std::string() : remembered_.Search;
    ReopenAfterToggle();
    // Back to the item the analogs were opened from; the read above has moved the query to its
    // start.
    if (remembered_.Row > 0) qPrice.locate("LABEL_ID", qx::db::Value(remembered_.Row));
    RefreshFormCaption();
}

void TfrmPrice::CheckKolTekClick() {
    if (!Shop || !Shop->ShopKart || !qPrice.active() || qPrice.isEmpty()) return;
    std::vector<std::string> ids = csInsertRecord1->Marks();
    // Without marks the current item is checked. Marks are removed when no error was counted;
    // otherwise they stay, so the same goods can be looked at or checked again.
    if (ids.empty()) ids.push_back(std::to_string(qx::db::intOf(qPrice, "LABEL_ID")));
    int errors = 0;
    Shop->ShopKart->CheckKolTekByList(ids, 0, 0, errors);
    if (errors == 0) csInsertRecord1->UnmarkAll();
}

void TfrmPrice::PreviewReport(int IdReport) {
    if (!Shop) return;
    Shop->FillInsertDoc("Label", csInsertRecord1->Marks());
    const int id = qPrice.active() && !qPrice.isEmpty() ? qx::db::intOf(qPrice, "LABEL_ID") : 0;
    const int batch = BatchView && qPrice.active() && !qPrice.isEmpty() && qPrice.findField("LABELBYBATCH_ID")
                          ? qx::db::intOf(qPrice, "LABELBYBATCH_ID")
                          : 0;
    // The ids go as text to the list's own preview below. A group's print forms get the same three
    // values through the report variables instead.
    const std::map<std::string, std::string> vars = {
        {"IdLabel", std::to_string(id)}, {"IdShop", std::to_string(IdShop)}, {"IdLabelByBatch", std::to_string(batch)}};
    // The navigator's preview offers the group's own print forms when it has them.
    Shops group;
    // The group is read for report 7 alone. For other reports it stays blank, so the branch with
    // the group's print forms is not taken.
    if (IdReport == 7 && IdShop > 0) Shop->ReadShops(IdShop, group);
    deactivate();
    if (IdReport == 7 && !Trim(group.PrintForms).empty() && MainReport()) {
        ReportVariables().Set("IdLabel", Variant(id));
        ReportVariables().Set("IdShop", Variant(IdShop));
        ReportVariables().Set("IdLabelByBatch", Variant(batch));
        MainReport()->PreviewReports(Trim(group.PrintForms));
    } else if (qx::report::ListReportPreview()) {
        qx::report::ListReportPreview()(IdReport, vars, &qPrice);
    } else {
        ShowInfo("Отчеты в этой версии программы не подключены");
    }
    activate();
    if (grdPrice->canFocus()) setActiveControl(grdPrice);
}

void TfrmPrice::CalcSum0Click() {
    if (!Shop || !itemCalcSum0->enabled() || !qPrice.active() || qPrice.isEmpty()) return;
    std::vector<int> ids = markedIds(*csInsertRecord1);
    if (ids.empty()) ids.push_back(qx::db::intOf(qPrice, "LABEL_ID"));
    // No scan reaches the list while the calculation runs.
    deactivate();
    CalcSum0ForLabels(*Shop, ids, qx::db::intOf(qPrice, "LABEL_IDCATEGORY"));
    activate();
}

std::string PriceListMarkupText(Currency CenaPrice1, Currency LastCenaP) {
    // The markup is relative to the purchase price, so a zero one has no answer and gives "?%"
    // instead of a division by zero. Example: price 150 and last purchase 120 give (150 - 120) /
    // 120 * 100 = 25, shown as "25%".
    if (LastCenaP.isZero()) return "?%";
    return FormatNumberByFormat("0.##", (CenaPrice1 - LastCenaP).toDouble() / LastCenaP.toDouble() * 100.0) + "%";
}

void TfrmPrice::ShowLastCenaClick() {
    if (!itemShowLastCena->enabled()) return;
    const bool on = !pnlLastCena->visible();
    pnlLastCena->setVisible(on);
    itemShowLastCena->setCaption(on ? "Скрыть цену поставщика" : "Показать цену поставщика");
    // RefreshLastCena also records the row while the panel is hidden. Without this reset, opening
    // the panel on the current row would look like no change and leave it blank.
    lastShown_ = -1;
    RefreshLastCena();
}

// Called by the timer and on toggling the panel. A hidden panel just has its texts cleared, and a
// visible one queries the prices when the row's id differs from the last one handled.
void TfrmPrice::RefreshLastCena() {
    if (!qPrice.active()) return;
    const int id = qPrice.isEmpty() ? 0 : qx::db::intOf(qPrice, "LABEL_ID");
    if (!pnlLastCena->visible()) {
        if (!lblLastCena->caption().empty()) lblLastCena->setCaption("");
        if (!lblNacenka->caption().empty()) lblNacenka->setCaption("");
    } else if (id > 0 && id != lastShown_) {
        // The row's fields when the list has them, else the stored prices.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT * FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                                           {{"L", qx::db::Value(id)}, {"S", qx::db::Value(IdShop)}});
        // A missing record, a missing column and an empty value all give a zero amount. For the
        // last purchase price that leads to the "?%" of PriceListMarkupText.
        auto money = [&](const char* Name) {
            return r.Empty() || r.IndexOf(Name) < 0 || r.Field(0, Name).isEmpty()
                       ? Currency()
                       : Currency::fromDouble(r.Field(0, Name).asDouble());
        };
        const int currency = r.Empty() ? 0 : static_cast<int>(r.Field(0, "IDLASTCURRENCY").asIntOr(0));
        lblLastCena->setCaption(FormatMoneyOrEmpty(money("LASTCENA_P")) +
                                (currency > 0 ? " " + std::to_string(currency) : std::string()));
        // Shown when the list carries the first price column, since the markup is worked out from
        // that price. FormShow leaves the column out when the settings do not list it.
        lblNacenka->setCaption(qPrice.findField("LABELCENA_CENAPRICE1")
                                   ? PriceListMarkupText(money("CENAPRICE1"), money("LASTCENA_P"))
                                   : std::string());
    }
    lastShown_ = id;
}

void TfrmPrice::JoinPriceGroup() {
    if (!Shop || !itemJoinPriceGroup->enabled()) return;
    TLabelPriceGroups groups(*Shop);
    // An error is shown when nothing was joined and there is a reason to give. A result of 0
    // without a text passes silently.
    if (groups.Join(markedIds(*csInsertRecord1)) <= 0 && !groups.LastError.empty()) ShowError(groups.LastError);
}

void TfrmPrice::ClearPriceGroup() {
    if (!Shop || !itemClearPriceGroup->enabled()) return;
    if (!AskQuestion(caption(), "Удалить информацию о принадлежности к ценовой группе в отмеченных записях?")) return;
    TLabelPriceGroups groups(*Shop);
    if (!groups.Clear(markedIds(*csInsertRecord1)) && !groups.LastError.empty()) ShowError(groups.LastError);
}

// Keeps what is needed to return to the list: the row, and either the filter or the search. A
// filter wins and the search is then not stored. Without a filter it is the given search, or the
// last one if that is blank.
TPriceListRemembered RememberPriceListState(const TSqlCondition& Filter, const std::string& Search,
                                            const std::string& LastSearch, int Row) {
    TPriceListRemembered r;
    r.Row = Row;
    if (!Trim(Filter.Text).empty()) {
        r.IsFilter = true;
        r.Filter = Filter;
    } else {
        r.Search = !Trim(Search).empty() ? Search : LastSearch;
    }
    return r;
}

void TfrmPrice::ShowPriceGroup(bool Down) {
    if (!Shop || !Shop->UsePriceGroups || !qPrice.active()) return;
    if (Down) {
        if (groupShown_ || qPrice.isEmpty()) return;
        const int id = qx::db::intOf(qPrice, "LABEL_ID");
        // The group is read from the goods table and not from the row, so a group just assigned by
        // JoinPriceGroup counts even before the list is read again.
        const int group = static_cast<int>(
            SelectOneValue(MainConnectionName, "SELECT IdPriceGroup FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(id)}})
                .asIntOr(0));
        if (id <= 0 || group <= 0) return;
        // The current filter and search are kept before the next lines replace them. The item's id
        // goes with them, so closing the group returns to the same row.
        remembered_ = RememberPriceListState(Filter, SearchText, Shop->GetLastLabelSearch(), id);
        Filter = {"L.IdPriceGroup = :PriceGroup", {{"PriceGroup", qx::db::Value(group)}}};
        SearchText.clear();
        groupShown_ = true;
        ReopenAfterToggle();
        return;
    }
    // The way back works as in ShowAnalogs: restore the filter or the search, read the list, find
    // the item again.
    if (!groupShown_) return;
    groupShown_ = false;
    Filter = remembered_.IsFilter ? remembered_.Filter : TSqlCondition{};
    SearchText = remembered_.IsFilter ? std::string() : remembered_.Search;
    ReopenAfterToggle();
    if (remembered_.Row > 0) qPrice.locate("LABEL_ID", qx::db::Value(remembered_.Row));
}

void TfrmPrice::ChangeStatus() {
    if (!itemStatus->enabled() || !qPrice.active() || qPrice.isEmpty()) return;
    const int id = qx::db::intOf(qPrice, "LABEL_ID");
    if (id <= 0) return;
    int status = 0;
    std::string refusal;
    // A refusal without a text means the item no longer exists; nothing is shown then and the row
    // stays unchanged.
    if (!ChangeLabelStatus(id, status, refusal)) {
        if (!refusal.empty()) ShowInfo(refusal);
        return;
    }
    // The row keeps its place, marked, until the list is read again.
    if (qx::db::Field* f = qPrice.findField("LABEL_STATUS")) {
        // The new status is already stored by ChangeLabelStatus, so here just the row in the open
        // query is brought into line. Reading the list again could drop the item from view.
        qPrice.edit();
        f->setValue(qx::db::Value(status));
        qPrice.post();
    }
}

// Loads what the list needs to know about user fields: names, titles, number formats, list values
// and references, plus the number of letters a search starts with. Names are upper-cased here,
// because ListQuery, MakeColumns and the grid's text handler look them up in that form. Call it
// before the columns are made.
void TfrmPrice::LookLabelFields() {
    UserFields.clear();
    ReferenceLinks.clear();
    UserNumberFormats.clear();
    UserListValues.clear();
    UserListFields.clear();
    // The search starts after the first category's number of letters.
    SearchStartLength = 0;
    try {
        TSqlCondition where{"Status >= 0", {}};
        if (!Categories.empty()) {
            std::string ids;
            // The group's categories limit the choice. Of the categories found, the one with the
            // lowest id decides, by the ORDER BY below, even when several are allowed.
            for (int id : Categories) ids += (ids.empty() ? "" : ",") + std::to_string(id);
            const TSqlCondition c = SQLWhereFromCommaString(ids, "LabelCategory.Id", "SearchCat");
            where.Text = "(" + c.Text + ") and Status >= 0";
            where.Params = c.Params;
        }
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT NStartSearch, NLocalSearch FROM LabelCategory WHERE " + where.Text +
                                               " ORDER BY LabelCategory.Id",
                                           where.Params);
        if (!r.Empty()) SearchStartLength = qx::db::intOf(r.Field(0, "NSTARTSEARCH"));
    } catch (const std::exception&) {
        LogSwallowedError("the price list searches from the first letter");
    }
    TUserFieldStrings select, additionTables, links, formats, listFields, listValues;
    try {
        LoadUserFieldsInfo(&select, nullptr, nullptr, &formats, nullptr, &listFields, &listValues, &links, "Label", 0, {},
                           nullptr, &additionTables, "LABEL_", true);
    } catch (const std::exception&) {
        LogSwallowedError("the goods user fields are left out of the price list");
        return;
    }
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    for (const std::string& line : select) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = UpperCaseRus(Trim(nv.name));
        // A name without a dot is a field of the goods table. With a dot, as in "T.F", the part
        // before it is the table in which the field is looked up.
        const size_t dot = name.find('.');
        // Only fields the catalogue has reach the statement.
        const bool known = dot == std::string::npos
                               ? !CheckedFieldName(conn, "LABEL", name).empty()
                               : !CheckedFieldName(conn, name.substr(0, dot), name.substr(dot + 1)).empty();
        // These names are later put into the SQL text itself, where they cannot be bound as
        // parameters. A field that was dropped from the table but is still described would break
        // the whole list.
        if (known) UserFields.push_back({name, std::string(nv.value)});
    }
    for (const std::string& l : links) ReferenceLinks.push_back(l);
    for (const std::string& l : formats) {
        const qx::os::NameValue nv = qx::os::splitNameValue(l);
        UserNumberFormats[UpperCaseRus(Trim(nv.name))] = std::string(nv.value);
    }
    for (const std::string& l : listFields) UserListFields.push_back(UpperCaseRus(Trim(l)));
    for (const std::string& l : listValues) {
        const qx::os::NameValue nv = qx::os::splitNameValue(l);
        UserListValues[UpperCaseRus(Trim(nv.name))] = std::string(nv.value);
    }
    // The batch cards' own fields, with batch accounting.
    BatchFields.clear();
    if (!batchAccounting()) return;
    TUserFieldStrings batchSelect;
    try {
        LoadUserFieldsInfo(&batchSelect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "LabelByBatch", 0,
                           {}, nullptr, nullptr, "LABELBYBATCH_", true);
    } catch (const std::exception&) {
        LogSwallowedError("the batch-card user fields are left out of the price list");
        return;
    }
    for (const std::string& line : batchSelect) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::string name = UpperCaseRus(Trim(nv.name));
        // Batch cards take plain field names alone; a name with a dot is left out, since it would
        // belong to another table.
        if (name.find('.') == std::string::npos && !CheckedFieldName(conn, "LABELBYBATCH", name).empty())
            BatchFields.push_back({name, std::string(nv.value)});
    }
}

TfrmPrice::~TfrmPrice() {
    // The layout of the user it was loaded for; one that cannot be stored
    // never keeps the window from going.
    try {
        if (TqxDBGrid::UseGridSetting() && layoutUser_ > 0 && Shop && Shop->User)
            grdPrice->SaveUserSetting(layoutUser_, Shop->User->GetUserProfileId(layoutUser_));
    } catch (const std::exception& e) {
        LogSwallowedError("the save of the price list's layout: " + std::string(e.what()));
    }
}

void TfrmPrice::OnBarCode(const std::string& Code) {
    if (Trim(Code).empty()) return;
    // A scanned code: filter off, search on, by bar code.
    Filter = {};
    GoodsFilter = {};
    GoodsFilterCaption.clear();
    DocFilter.clear();
    BatchFilter.clear();
    tbSearchInFilter->setEnabled(false);
    // The field has to be set before the text, because setting the text starts the search at once
    // through OnChange. The filters are already empty by then, so that handler has none to drop.
    SearchField = "Label_BarCode";
    edtIncrementalSearch->setText(Code);
}

void TfrmPrice::activate() {
    Form::activate();
    // The window receives scanned codes while it is active. The callback holds this, so the
    // scanner has to be released before the window goes; deactivate does that under the same owner
    // pointer.
    if (Shop && Shop->Devices) Shop->Devices->TakeScaner([this](std::string& code) { OnBarCode(code); }, this);
}

void TfrmPrice::deactivate() {
    if (Shop && Shop->Devices) Shop->Devices->ReleaseScaner(this);
    Form::deactivate();
}

void TfrmPrice::RefreshFormCaption() {
    const std::string& group = groupName_;
    std::string c = group.empty() ? "Прейскурант" : "Прейскурант. " + group;
    if (BatchView) {
        // The batch cards' list names neither search nor filter.
        c = group.empty() ? "Справочник по партиям" : "Справочник по партиям. " + group;
        if (c != caption()) setCaption(c);
        return;
    }
    // The caption names the analogs view first, then a search, then a goods filter the search runs
    // in. A goods filter without a search is named by lblFilter, not here.
    if (analogsShown_) c += " Список аналогов";
    if (!Trim(SearchText).empty()) {
        std::string used;
        // The statement built here is thrown away. The call is made to learn through used which
        // field the search falls on, so the caption follows the same rules as the list.
        PriceListQuery([&] {
            TPriceListQueryState st;
            st.SearchOn = true;
            st.SearchText = SearchText;
            st.SearchField = SearchField;
            st.SortReplaces = PriceListSortReplaces(0);
            return st;
        }(), &used);
        c += used == "L.FULLNAME_IND" ? " Контекстный фильтр по Наименованию"
             : used == "L.BARCODE"    ? " Контекстный фильтр по полю " + (Shop && Shop->ShopLabel ? Shop->ShopLabel->BarCodeName : std::string("Штрих код"))
                                      : std::string(" Контекстный фильтр");
        c += ": \"" + SearchText + "\"";
        if (!GoodsFilter.Empty()) c += " И Фильтр: " + GoodsFilterCaption;
    }
    // Setting an equal caption is skipped, since this runs after each accepted change of the
    // search text.
    if (c != caption()) setCaption(c);
}

// Gives the price fields of a group with their display formats, in the order of the columns. Kind
// 0 has the accounting price alone. Other kinds have the last purchase price and then the numbered
// price columns, limited by Look. Whether a field exists and whether the user may see it is
// checked by FormShow.
std::vector<std::pair<std::string, std::string>> PriceListKindCena(int KindCena, const TPriceListSetting& Setting,
                                                                   const std::string& Look, int MaxRound) {
    std::vector<std::pair<std::string, std::string>> out;
    if (KindCena == 0) {
        out.push_back({"CENA_R", "0.00"});
        return out;
    }
    // The digits follow the rounding in use: 0 gives "0", 1 gives "0.#", 2 gives "0.00" and 4
    // gives "0.00##". The count MaxRound - 2 cannot go below zero, as smaller values are taken by
    // the two branches before.
    out.push_back({"LASTCENA_P", MaxRound <= 0   ? "0"
                                 : MaxRound == 1 ? "0.#"
                                                 : "0.00" + std::string(static_cast<size_t>(MaxRound - 2), '#')});
    std::string look;
    for (char c : Look)
        if (c != ' ') look += c == ';' ? ',' : c;
    // Look may use commas or semicolons with blanks between. With three price columns "1; 3"
    // becomes "1,3" and gives CENAPRICE1 and CENAPRICE3. The outer commas keep 1 from matching in
    // "11", and a blank Look gives every column.
    for (int n = 1; n <= Setting.NPrice; ++n)
        if (Trim(look).empty() || ("," + look + ",").find("," + std::to_string(n) + ",") != std::string::npos)
            out.push_back({"CENAPRICE" + std::to_string(n), DecimalDisplayFormat(Setting.GetPriceColumnRound(n))});
    return out;
}

std::string PriceListCenaText(double Value, const std::string& Format) {
    // Zero stands for "no price" in the list and shows as blank. A field without a format gets two
    // decimals.
    if (Value == 0) return {};
    return FormatNumberByFormat(Format.empty() ? "0.00" : Format, Value);
}

// Switches an item between closed (-1) and open (0) in one transaction. Closing is refused while
// the item has stock. NewStatus is set before the UPDATE runs, so it counts when the result is
// true. False with an empty Refusal means there is no such item.
bool ChangeLabelStatus(int IdLabel, int& NewStatus, std::string& Refusal) {
    Refusal.clear();
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    // Declared outside the try block, so the message stays up until the method returns, past the
    // commit or the failure.
    std::unique_ptr<TWaitMessage> wait;
    try {
        OwnGlobalTransaction unit(conn);
        const TSelectedRows row = SelectRows(MainConnectionName,
                                             "SELECT Status FROM Label WHERE Id = :Id FOR UPDATE WITH LOCK",
                                             {{"Id", qx::db::Value(IdLabel)}});
        if (row.Empty()) return false;
        const int status = qx::db::intOf(row.Field(0, "STATUS"));
        // Opening a closed item needs no look at the stock; just the way to -1 does.
        if (status < 0) {
            NewStatus = 0;
        } else {
            // Stock counted under the item's lock: a receipt posted meanwhile
            // is seen.
            wait = ShowWaitMessage("Проверка остатков в картотеке");
            if (SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Kart WHERE IdLabel = :Id AND KolTek <> 0",
                               {{"Id", qx::db::Value(IdLabel)}})
                    .asInt64() > 0) {
                Refusal = "Имеются ненулевые остатки в картотеке. Операция прервана.";
                return false;
            }
            NewStatus = -1;
            wait->ShowMessage("Обновление карточки ТМЦ");
        }
        ExecStatement(MainConnectionName, "UPDATE Label SET Status = :Status WHERE Id = :Id",
                      {{"Status", qx::db::Value(NewStatus)}, {"Id", qx::db::Value(IdLabel)}});
        unit.commit();
    } catch (const std::exception& e) {
        Refusal = e.what();
        return false;
    }
    return true;
}

void TfrmPrice::InputPrice() {
    if (!Shop || !itemInputPrice->enabled() || !qPrice.active() || qPrice.isEmpty()) return;
    const qx::db::Field* id = qPrice.findField("LABEL_ID");
    if (!id || id->isNull() || id->asInteger() <= 0) return;
    const qx::db::Field* name = qPrice.findField("LABEL_FULLNAME");
    // The id is taken before the dialog opens. RefreshPriceRow compares it with the row that is
    // current afterwards, so the new prices cannot land in another item's row.
    const int item = int(id->asInteger());
    deactivate();
    if (EditItemPrices(*Shop, IdShop, item, name && !name->isNull() ? name->asString() : std::string()))
        RefreshPriceRow(item);
    if (grdPrice->canFocus()) setActiveControl(grdPrice);
    activate();
}

void TfrmPrice::RefreshPriceRow(int IdLabel) {
    if (!qPrice.active() || qPrice.isEmpty() || qx::db::intOf(qPrice, "LABEL_ID") != IdLabel || !Shop || !Shop->ShopLabel)
        return;
    // The item's prices as stored now, into the list's row only.
    TcsQuery& cena = Shop->ShopLabel->GetLabelCena(IdShop, IdLabel);
    qPrice.edit();
    for (const std::string& f : PriceFields)
        if (qx::db::Field* to = qPrice.findField("LABELCENA_" + f)) {
            const qx::db::Field* from = cena.isEmpty() ? nullptr : cena.findField(f);
            // A price that is not stored becomes 0, which the grid shows as blank, so a price
            // removed in the dialog also disappears from the row.
            to->setValue(from && !from->isNull() ? from->value() : qx::db::Value(0.0));
        }
    qPrice.post();
    // GetLabelCena returns a reference to a query that is not owned here. It is closed once the
    // values are copied, and not earlier, since the fields are read from it above.
    cena.close();
    Shop->ShopLabel->RefreshRowFromLabel(IdLabel, qPrice, true, "LABEL_", {}, {});
}

namespace {

// Lets the handlers below test one pointer for both a missing shop and missing goods settings.
TShopLabel* goodsOf(TShop* Shop) { return Shop ? Shop->ShopLabel : nullptr; }

} // namespace

// The list's goods columns carry the prefix "Label_" and its key is the
// item's id; the service refreshes or adds the row in place.
// In the batch view the navigator works on the row's batch card.
void TfrmPrice::navBtnInsert() {
    if (!nbInsert->enabled()) return;
    deactivate();
    // The prefixes tell the card services how the fields are named in this row, because one row of
    // the batch view carries both a batch card and its item.
    if (BatchView && Shop && Shop->ShopKartByBatch) Shop->ShopKartByBatch->NewBatchCard(qPrice, 0, "", "LabelByBatch_", "LABEL_");
    else if (TShopLabel* l = goodsOf(Shop)) l->InsertLabel(qPrice, true, "", "Label_", RightsId, {});
    activate();
}

void TfrmPrice::navBtnCopy() {
    if (!nbCopy->enabled() || qPrice.isEmpty()) return;
    deactivate();
    if (BatchView && Shop && Shop->ShopKartByBatch) Shop->ShopKartByBatch->CopyBatchCard(qPrice, "LabelByBatch_", "LABEL_");
    else if (TShopLabel* l = goodsOf(Shop)) l->CopyCurrentLabel(qPrice, true, "", "Label_", RightsId, {});
    activate();
}

void TfrmPrice::navBtnEdit() {
    if (!nbEdit->enabled() || qPrice.isEmpty()) return;
    deactivate();
    if (BatchView && Shop && Shop->ShopKartByBatch) Shop->ShopKartByBatch->EditBatchCard(qPrice, "LabelByBatch_", "LABEL_");
    else if (TShopLabel* l = goodsOf(Shop)) l->EditCurrentLabel(qPrice, true, "", "Label_", RightsId, {});
    // An open picture shows the item as edited.
    infoShown_ = -1;
    activate();
}

void TfrmPrice::navBtnDelete() {
    if (!nbDelete->enabled() || qPrice.isEmpty()) return;
    // In the batch view the marks and the row key are the batch card's id, not the item's. The id
    // is read before the deletion, as the row may be gone afterwards.
    const char* key = BatchView ? "LABELBYBATCH_ID" : "LABEL_ID";
    const int id = qPrice.findField(key) ? qx::db::intOf(qPrice, key) : 0;
    deactivate();
    bool deleted = false;
    if (BatchView && Shop && Shop->ShopKartByBatch) deleted = Shop->ShopKartByBatch->DeleteBatchCard(qPrice, "LabelByBatch_");
    else if (TShopLabel* l = goodsOf(Shop)) deleted = l->DeleteCurrentLabel(qPrice, true, "Label_", RightsId);
    // A deleted row's mark goes with it.
    if (deleted && id > 0) csInsertRecord1->UnmarkRecord(id);
    activate();
}

void TfrmPrice::navBtnRefresh() {
    // Reading the list again puts the query at its start, so the item is remembered by id and
    // looked up afterwards. If it is no longer in the list, the cursor stays where the read left
    // it.
    const qx::db::Field* f = qPrice.active() ? qPrice.findField("LABEL_ID") : nullptr;
    const qx::db::Value id = f && !f->isNull() ? qx::db::Value(f->asInteger()) : qx::db::Value::null();
    RefreshList();
    if (!id.isNull()) qPrice.locate("LABEL_ID", id);
}

void TfrmPrice::itemCopyWithPricesClick() {
    if (TShopLabel* l = goodsOf(Shop); l && itemCopyWithPrices->enabled() && !qPrice.isEmpty())
        l->CopyLabelWithPrices(qPrice, true, "", IdShop, "Label_", "LabelCena_", RightsId, {});
}

void TfrmPrice::itemDeleteMarkedClick() {
    TShopLabel* l = goodsOf(Shop);
    if (!l || !itemDeleteMarked->enabled()) return;
    // Goods that were deleted lose their marks, so a changed count shows that something left the
    // list. With no change the list is not read again.
    const int before = csInsertRecord1->GetMarkedCount();
    l->DeleteMarkedLabels(*csInsertRecord1, RightsId);
    // The deleted goods leave the list; the ones that failed stay marked.
    if (csInsertRecord1->GetMarkedCount() != before) navBtnRefresh();
}

// Collects the window's state into one description and lets PriceListQuery make the statement. It
// changes nothing in the window, so it can be called at any time after FormShow has set the price
// fields and LookLabelFields the user fields.
TSqlCondition TfrmPrice::ListQuery() const {
    TPriceListQueryState st;
    st.IdShop = IdShop;
    st.PriceFields = PriceFields;
    st.SearchOn = !Trim(SearchText).empty();
    st.SearchText = SearchText;
    st.SortReplaces = PriceListSortReplaces(static_cast<int>(PriceFields.size()));
    // The caller's condition and the goods filter's keep their own parameters.
    st.Filter = Filter;
    if (!GoodsFilter.Empty()) {
        // Each condition is put in brackets, so an OR inside one cannot reach into the other: "A
        // OR B" and "C" give "(A OR B) AND (C)". The parameters of both are joined, so their names
        // must differ.
        st.Filter.Text = Trim(Filter.Text).empty() ? GoodsFilter.Text : "(" + Filter.Text + ") AND (" + GoodsFilter.Text + ")";
        st.Filter.Params.insert(st.Filter.Params.end(), GoodsFilter.Params.begin(), GoodsFilter.Params.end());
    }
    st.FilterOn = !Trim(st.Filter.Text).empty();
    st.BatchView = BatchView;
    for (const auto& [name, caption] : BatchFields) st.BatchFields.push_back(name);
    st.BatchFilter = BatchFilter;
    // Lets the user sort by a batch field: the column's name in the grid is mapped to the field it
    // stands for in the statement.
    for (const auto& [name, caption] : BatchFields) st.SortReplaces["LABELBYBATCH_" + name] = "LABELBYBATCH." + name;
    st.ShowClosed = ShowClosed;
    st.SearchField = SearchField;
    for (const auto& [name, caption] : UserFields) st.UserFields.push_back(name);
    for (const auto& [name, caption] : UserFields) {
        std::string display = name;
        for (char& c : display)
            if (c == '.') c = '_';
        // A plain user field F is the grid column LABEL_F and sorts by L.F. A field of another
        // table, T.F, has the column name T_F and sorts by T.F. MakeColumns forms its names by the
        // same rule, and the two have to stay alike.
        st.SortReplaces[name.find('.') == std::string::npos ? "LABEL_" + name : display] =
            name.find('.') == std::string::npos ? "L." + name : name;
    }
    st.Categories = Categories;
    if (!ReferenceLinks.empty()) {
        TUserFieldStrings links(ReferenceLinks.begin(), ReferenceLinks.end());
        // If the joins for reference fields cannot be made, the list still opens, just without the
        // names of the records referred to.
        try {
            st.UserFieldsSelect = MakeUserFieldsSelect(links, "L", "", "", nullptr);
            st.UserFieldsJoins = MakeUserFieldsJoins(links, "L", "", nullptr);
        } catch (const std::exception&) {
            LogSwallowedError("the names of reference user fields are left out of the price list");
        }
    }
    if (Shop) {
        st.UsePriceGroups = Shop->UsePriceGroups;
        if (Shop->ShopLabel) {
            st.LookCategory = Shop->ShopLabel->LookCategory;
            st.SeveralBarCodes = Shop->ShopLabel->IsSomeBarCodeOnLabel;
            st.UseBarCode = Shop->ShopLabel->UseBarCode;
        }
        st.LikeSymbol = Shop->LikeSymbol;
        TShop* shop = Shop;
        // Tells the query builder whether an expression such as "L.NAME" is a text field, by
        // asking for its length: found and above 0 means text. The alias L stands for the goods
        // table, other aliases are taken as table names. An expression without a dot is not text.
        st.IsTextField = [shop](const std::string& Expression) {
            const size_t dot = Expression.find('.');
            const std::string alias = UpperCaseRus(Expression.substr(0, dot));
            const std::string table = alias == "L" ? "LABEL" : alias;
            int length = 0;
            return dot != std::string::npos && shop->GetFieldLength(table, Expression.substr(dot + 1), length) &&
                   length > 0;
        };
    }
    return PriceListQuery(st);
}

// Prepares the window each time it is shown, since one window serves several openings. The order
// is binding: group, price fields and categories, then user fields, then the columns made from
// them, then rights, then the first read. Panels and the timer come last, because they follow the
// current row.
void TfrmPrice::FormShow() {
    if (!Shop) Shop = MainShop;
    IdShop = Shop && Shop->CurrentIdShop > 0 ? Shop->CurrentIdShop : 0;
    // The group's price list first: reading it may add the field of a column
    // just set up in the settings, which the catalogue below must see.
    if (Shop && IdShop > 0) Shop->PriceSetting(IdShop);
    const std::vector<TCatalogueField> stored =
        Shop ? Shop->CachedTableFields("LABELCENA") : CatalogueFields(ConnectionByName(MainConnectionName), "LABELCENA");
    auto has = [&](const std::string& Name) {
        return std::any_of(stored.begin(), stored.end(), [&](const TCatalogueField& f) { return f.Name == Name; });
    };
    // The price fields by the group's kind of price.
    Shops group;
    if (Shop && IdShop > 0) Shop->ReadShops(IdShop, group);
    groupName_ = Trim(group.Name);
    std::string look;
    if (Shop && Shop->csCommonSetting)
        Shop->csCommonSetting->ReadString("ПРАЙС", "LOOK_PRICE_COLUMN", look, "", "Колонки прайса для просмотра");
    // The default of two digits stands when the query fails. A query that finds no rounding gives
    // 0, so the price then shows no decimals.
    int maxRound = 2;
    if (group.KindCena != 0) {
        try {
            const qx::db::Value r = SelectOneValue(
                MainConnectionName, "SELECT Max(CenaRound) AS nRound FROM Moves WHERE RememberLastCena_P > 0");
            maxRound = r.isEmpty() ? 0 : static_cast<int>(r.asInt64());
        } catch (const std::exception&) {
            LogSwallowedError("the rounding of the last purchase price keeps its default");
        }
    }
    const bool purchaseRight = Shop && Shop->User && Shop->User->HasRight(81, 317);
    PriceFields.clear();
    PriceFormats.clear();
    // A field gets in when the price table has it, so a column of the settings that is not in the
    // database yet cannot break the statement. The last purchase price needs the right as well.
    // Field and format are added in pairs, as the grid's text handler relies on equal indexes.
    if (Shop && IdShop > 0)
        for (const auto& [field, format] :
             PriceListKindCena(group.KindCena, Shop->PriceSetting(IdShop), look, maxRound))
            if (has(field) && (field != "LASTCENA_P" || purchaseRight)) {
                PriceFields.push_back(field);
                PriceFormats.push_back(format);
            }
    // There has to be at least one price column. Without a group, or when nothing passed the
    // checks above, it is the accounting price.
    if (PriceFields.empty()) {
        PriceFields = {"CENA_R"};
        PriceFormats = {"0.00"};
    }
    // The group's categories limit the list when the sections name them.
    Categories.clear();
    if (Shop && Shop->UseCategoryBySection && IdShop > 0) {
        // The group's own list comes first, and a blank one is replaced by the categories the
        // goods service knows for the group. Entries that are not a positive number are skipped.
        std::string list = Trim(group.LabelCategories);
        if (list.empty() && Shop->ShopLabel) list = Shop->ShopLabel->GetShopCategories(IdShop);
        for (const std::string& id : SplitText(list, ','))
            if (const int n = std::atoi(Trim(id).c_str()); n > 0) Categories.push_back(n);
    }
    // The batch view only with batch accounting; a hidden box is off.
    chbByBatch->setVisible(batchAccounting());
    if (!chbByBatch->visible()) chbByBatch->setChecked(false);
    // The view is taken from the box directly and not through SetBatchView, because fields,
    // columns, rights and list are all set up below anyway.
    BatchView = chbByBatch->checked();
    RefreshFormCaption();
    LookLabelFields();
    ChangeColumnSetting();
    // The panels: movements for everybody or by right 328, pictures by setting.
    const TShopLabel* goodsSettings = Shop ? Shop->ShopLabel : nullptr;
    btnMoves->setVisible(Shop && (Shop->MovesKartAllowed || (Shop->User && Shop->User->HasRight(81, 328))));
    btnImage->setVisible(goodsSettings && goodsSettings->ImageInReestr);
    if (goodsSettings) {
        frmImage->SetImageDir(goodsSettings->ImageFilePath);
        frmImage->SetFileSuffix(goodsSettings->ImageFileExt);
    }
    // The stored toggles and places are applied once in the window's life. Later openings keep the
    // panels as the user left them.
    if (!panelsRestored_) {
        panelsRestored_ = true;
        for (auto [button, panel, key] : {std::tuple{btnMoves, pnlMoves, "IsShowMoves"}, std::tuple{btnImage, pnlImage, "IsShowImage"}}) {
            if (!button->visible()) continue;
            button->setDown(FormLayout->ReadControlValue(key) == "1");
            RestoreFloatDockSiteLayout(*FormLayout, *panel->floatSite());
            RestoreDockPanelLayout(*this, *FormLayout, *panel);
        }
    }
    lblFilter->setCaption(Filter.Empty() && GoodsFilter.Empty() ? std::string() : "Установлен фильтр");
    CheckUserRights();
    RefreshList();
    setWindowState(WindowState::Maximized);
    if (Shop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qPrice;
        // The price list offers the stock of the current item in the whole
        // network too, where the network service is set up.
        AddReportHotKeys(*Shop, ppp, "", 7, true, host);
    }
    // A panel shows when its button is both visible and pressed, so a toggle left down does not
    // open the panel for a user who has lost the right to it.
    for (auto [button, panel] : {std::pair{btnMoves, pnlMoves}, std::pair{btnImage, pnlImage}})
        ShowInfoDockPanel(*panel, button->visible() && button->down());
    ensureMovesKart();
    hideEmptyDockSites();
    // Forces the first timer tick to fill the panels, even if the list opens on the item shown
    // last time.
    infoShown_ = -1;
    timerLastCena_->setEnabled(true);
}

bool TfrmPrice::batchAccounting() const {
    return Shop && Shop->ShopKartByBatch && Shop->ShopKartByBatch->UseKartByBatch;
}

// Builds the grid's columns from scratch out of the settings, price fields and user fields, so
// FormShow or LookLabelFields has to have filled those lists. Each column is named after a field
// of the statement made by ListQuery. A saved user layout is applied afterwards by
// ChangeColumnSetting.
void TfrmPrice::MakeColumns() {
    const TShopLabel* goods = Shop ? Shop->ShopLabel : nullptr;
    const bool purchaseRight = Shop && Shop->User && Shop->User->HasRight(81, 317);
    grdPrice->clearColumns();
    grdPrice->addColumn("LABEL_STATUS", " ", 20);
    grdPrice->addColumn("LABEL_CODE", "Код", 90);
    if (goods && goods->UseBarCode) grdPrice->addColumn("LABEL_BARCODE", goods->BarCodeName, 90);
    grdPrice->addColumn("LABEL_FULLNAME", "Наименование", 333);
    grdPrice->addColumn("LABEL_ED", "Ед. изм.", 30);
    if (goods && goods->UseLargeEd) grdPrice->addColumn("LABEL_LARGEKOEF", Shop->LargeKoefName, 30);
    // Without goods settings the tax columns are shown, while the columns above that take their
    // title from the settings are left out.
    if (!goods || goods->UseLabelNDS) grdPrice->addColumn("LABEL_NDS", "НДС", 30);
    if (!goods || goods->UseLabelNP) grdPrice->addColumn("LABEL_NP", "НП", 30);
    for (const std::string& f : PriceFields) {
        std::string title;
        if (f == "CENA_R") title = "Цена учетная";
        else if (f == "LASTCENA_P") title = "Цена последнего прихода";
        else {
            // "CENAPRICE" has nine letters, so the text from position 9 is the column's number:
            // "CENAPRICE12" gives 12. A column without a name of its own is titled by that number.
            const int n = std::atoi(f.c_str() + 9);
            title = Shop ? Shop->PriceSetting(IdShop).GetPriceColumnName(n) : std::string();
            if (title.empty()) title = "Цена " + std::to_string(n);
        }
        grdPrice->addColumn("LABELCENA_" + f, title, f == "CENA_R" ? 90 : 60);
    }
    if (purchaseRight) grdPrice->addColumn("LABELCENA_IDLASTCURRENCY", "Валюта цены последнего прихода", 50);
    if (BatchView)
        for (const auto& [name, look] : BatchFields) {
            std::string field = name;
            for (char& c : field)
                if (c == '.') c = '_';
            if (name.find('.') == std::string::npos) field = "LABELBYBATCH_" + name;
            // The description is "title;width": "Цвет;120" gives the title "Цвет" and the width
            // 120. Without a semicolon the whole text is the title, and a missing or zero width
            // becomes 80. The goods user fields below are read the same way.
            const size_t semi = look.find(';');
            const int width = semi == std::string::npos ? 0 : std::atoi(look.c_str() + semi + 1);
            grdPrice->addColumn(field, look.substr(0, semi), width > 0 ? width : 80);
        }
    if (goods && goods->LookCategory) grdPrice->addColumn("CATEGORY_NAME", "Категория ТМЦ", 100);
    for (const auto& [name, look] : UserFields) {
        std::string field = name;
        for (char& c : field)
            if (c == '.') c = '_';
        if (name.find('.') == std::string::npos) field = "LABEL_" + name;
        // A reference field shows the name of its record.
        const std::string plain = name.substr(name.find('.') == std::string::npos ? 0 : name.find('.') + 1);
        for (const std::string& ref : ReferenceLinks)
            if (UpperCaseRus(Trim(qx::os::splitNameValue(ref).name)) == plain) field = plain;
        const size_t semi = look.find(';');
        const int width = semi == std::string::npos ? 0 : std::atoi(look.c_str() + semi + 1);
        grdPrice->addColumn(field, look.substr(0, semi), width > 0 ? width : 80);
    }
    if (Shop && Shop->UsePriceGroups) grdPrice->addColumn("LABEL_IDPRICEGROUP", "Ценовая группа", 50);
    grdPrice->WidenColumnsToTitles();
}

std::string TfrmPrice::LayoutKey() const {
    // Each group and each view has a layout of its own: group 3 gives "FRMPRICE_3", and its batch
    // view "FRMPRICE_3_BYBATCH".
    return UpperCaseRus("frmPrice_" + std::to_string(IdShop) + (BatchView ? "_ByBatch" : ""));
}

// Makes the columns for the current group and view, and puts the user's saved layout over them. It
// returns early when key, user and price columns are unchanged, so columns moved or resized since
// then are not reset. Without saved layouts or a user the columns are simply made anew each time.
void TfrmPrice::ChangeColumnSetting() {
    const int user = Shop && Shop->User ? Shop->User->UserId : 0;
    if (TqxDBGrid::UseGridSetting() && user > 0) {
        const std::string key = LayoutKey();
        // The same view keeps its columns unless its price columns changed
        // (a column added to the price list in the settings).
        std::string fields;
        for (const std::string& f : PriceFields) fields += f + ";";
        if (key == layoutKey_ && user == layoutUser_ && fields == layoutPriceFields_ && grdPrice->columnCount() > 0)
            return;
        layoutPriceFields_ = fields;
        // The layout of the view left is kept for its user first.
        if (!layoutKey_.empty() && layoutUser_ > 0)
            grdPrice->SaveUserSetting(layoutUser_, Shop->User->GetUserProfileId(layoutUser_));
        // The grid stores its layout under this name, so it changes after the old layout has been
        // saved and before the new one is loaded. Swapping the steps would store one view's
        // columns under another's name.
        grdPrice->GridOwnerName = key;
        layoutKey_ = key;
        layoutUser_ = user;
        // The columns have to exist before the saved settings are loaded onto them.
        MakeColumns();
        grdPrice->SetRuntimePropEditor(true);
        grdPrice->LoadUserSetting(user);
    } else {
        MakeColumns();
    }
    // Marks and the row key follow the view.
    const char* key = BatchView ? "LABELBYBATCH_ID" : "LABEL_ID";
    grdPrice->FieldIDName = key;
    csInsertRecord1->SetFieldId(key);
}

void TfrmPrice::SetBatchView(bool On) {
    if (On && !batchAccounting()) On = false;
    // The marks are ids of the view being left, items or batch cards. Carried over, the same
    // numbers would point at different records.
    csInsertRecord1->UnmarkAll();
    BatchView = On;
    // BatchView already has its new value here, so the box's handler finds the two equal and does
    // not call this method again.
    if (chbByBatch->checked() != On) chbByBatch->setChecked(On);
    LookLabelFields();
    ChangeColumnSetting();
    CheckUserRights();
    RefreshList();
    RefreshFormCaption();
}

void TfrmPrice::FilterClick() {
    if (!Shop) return;
    DocFilter.clear();
    BatchFilter.clear();
    TSqlCondition condition;
    std::string description, docs;
    std::string categories;
    // The dialog's price range reads the group's own price field.
    const std::string price = PriceFields.size() == 1 && PriceFields[0] == "CENA_R" ? "CENA_R" : "?";
    deactivate();
    const bool chosen = ShowLabelFilterDialog(condition, description, "", price, categories, true, &docs);
    activate();
    if (!chosen) return;
    DocFilter = docs;
    // The documents chosen in the dialog are turned into the batches they contain. This is done
    // with batch accounting alone, and batchAccounting also assures that the ShopKartByBatch
    // pointer used next is set.
    if (!DocFilter.empty() && batchAccounting()) {
        for (const std::string& id : SplitText(Shop->ShopKartByBatch->GetBatchesOfDocs(DocFilter), ','))
            if (const int n = std::atoi(Trim(id).c_str()); n > 0) BatchFilter.push_back(n);
    }
    // Confirming the dialog with nothing filled in means no filter, so it does the same as the
    // button that removes it.
    if (condition.Empty()) {
        FilterOffClick();
        return;
    }
    GoodsFilter = condition;
    GoodsFilterCaption = description;
    // The filter replaces the search.
    SearchText.clear();
    if (!edtIncrementalSearch->text().empty()) {
        // The handler is taken off while the field is cleared. It would see a new search outside
        // the filter and drop the goods filter that was set a few lines above.
        const auto handler = edtIncrementalSearch->OnChange;
        edtIncrementalSearch->OnChange = nullptr;
        edtIncrementalSearch->setText("");
        edtIncrementalSearch->OnChange = handler;
    }
    tbSearchInFilter->setEnabled(true);
    lblFilter->setCaption("Установлен фильтр: " + GoodsFilterCaption);
    RefreshList();
    RefreshFormCaption();
}

void TfrmPrice::FilterOffClick() {
    DocFilter.clear();
    BatchFilter.clear();
    GoodsFilter = {};
    GoodsFilterCaption.clear();
    tbSearchInFilter->setEnabled(false);
    tbSearchInFilter->setDown(false);
    // The condition the window was opened with is not the user's to remove here. It stays in
    // force, so the label keeps saying that a filter is set.
    lblFilter->setCaption(Filter.Empty() ? std::string() : "Установлен фильтр");
    SearchText.clear();
    if (!edtIncrementalSearch->text().empty()) {
        // With the handler in place, clearing the field would read the list once here and again in
        // navBtnRefresh below.
        const auto handler = edtIncrementalSearch->OnChange;
        edtIncrementalSearch->OnChange = nullptr;
        edtIncrementalSearch->setText("");
        edtIncrementalSearch->OnChange = handler;
    }
    navBtnRefresh();
    RefreshFormCaption();
}

void TfrmPrice::RefreshList() {
    // The statement is made before the open query is closed, so an error while building it leaves
    // the old list on the screen. The parameters are applied after the text, as they belong to the
    // placeholders in it.
    const TSqlCondition q = ListQuery();
    if (qPrice.active()) qPrice.close();
    qPrice.SetSqlText(q.Text);
    q.ApplyTo(qPrice.params());
    qPrice.open();
}

namespace {

// The one price list window and the condition it was made for. The pointer does not own the window
// and may outlive it, so ShowPriceListWindow checks it before each use.
struct PriceListInstance {
    TfrmPrice* Window = nullptr;
    std::string FilterKey;
};

PriceListInstance& priceList() {
    static PriceListInstance p;
    return p;
}

std::string filterKey(const TSqlCondition& Filter) {
    std::string key = Filter.Text;
    // The values belong to the key: "L.Id = :A" with A = 5 and with A = 6 have the same text but
    // are different lists. A null value is written as empty.
    for (const auto& p : Filter.Params) key += "\n" + p.first + "=" + (p.second.isNull() ? "" : p.second.asString());
    return key;
}

} // namespace

// Shows the price list, reusing the existing window when the condition is the same and making a
// new one otherwise. A reused window keeps its search, goods filter and panels. With Modal the
// call returns after the window has been closed.
TfrmPrice* ShowPriceListWindow(TShop& Shop, const TSqlCondition& Filter, bool Modal, int RightsId) {
    PriceListInstance& p = priceList();
    // The window may have gone with the application's forms.
    bool alive = false;
    // The stored pointer is just compared with the application's living forms and not followed, as
    // the window behind it may already be destroyed.
    for (Form* f : app().forms())
        if (f == p.Window) alive = true;
    if (!alive) p.Window = nullptr;
    // A window that is open is closed first, so that showing it below runs FormShow again and
    // picks up the shop's current group.
    if (p.Window && p.Window->visible()) p.Window->close();
    const std::string key = filterKey(Filter);
    if (p.Window && key != p.FilterKey) {
        p.Window->free();
        p.Window = nullptr;
    }
    if (!p.Window) p.Window = app().createForm<TfrmPrice>("frmPrice");
    p.FilterKey = key;
    TfrmPrice* w = p.Window;
    // These have to be set before the window is shown, since FormShow reads them for the rights,
    // the columns and the first statement.
    w->Shop = &Shop;
    w->Filter = Filter;
    w->RightsId = RightsId;
    if (w->windowState() == WindowState::Minimized) w->setWindowState(WindowState::Normal);
    if (Modal) w->showModal();
    else w->show();
    return w;
}

void InstallPriceListHook() {
    // Other modules open the price list through this hook without knowing the window class. The
    // window returned by ShowPriceListWindow is not passed on to them.
    GoodsHooks().ShowPriceList = [](TShop& Shop, const TSqlCondition& Filter, bool Modal, int RightsId) {
        ShowPriceListWindow(Shop, Filter, Modal, RightsId);
    };
}

// Opens the price list for a given group, or lets the user choose one when IdShop is 0 or less. If
// no group is chosen, or the given one is not found, nothing opens.
void OpenPriceListSection(int IdShop, int RightsId) {
    TShop* shop = MainShop;
    if (!shop || !shop->ShopLabel) return;
    if (IdShop <= 0) {
        if (!shop->SelectShop()) return;
    } else {
        Shops group;
        if (!shop->ReadShops(IdShop, group)) return;
        // The group is made current in the shop because FormShow takes it from CurrentIdShop; it
        // is not handed to the window directly.
        shop->CurrentIdShop = group.ID;
        shop->CurrentShopName = group.Name;
        ReportVariables().Set("IdShop", shop->CurrentIdShop);
    }
    shop->ShopLabel->ShowPriceList({}, false, RightsId);
}
