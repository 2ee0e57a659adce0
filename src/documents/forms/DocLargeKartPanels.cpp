// The goods-selection card's information beside the goods: the receiving
// section's stock and the last purchase price of the item under the cursor
// (refreshed by the 300 ms timer only when the row changed), the clock, the
// kind's scripts, remote help, the stock re-check, the batch card, the copy
// with prices, the grid's print and the reports of the goods.

#include "documents/forms/DocLargeKart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/value/FieldText.h"
#include "script/library/csScripter.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/MsgInfo.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"

#include <map>

using namespace qx::ui;

// Builds the controls and popup items that the rest of this code writes to, so it has to run
// before InfoPanelsShow. The panels, the popup, the timers and the navigator must exist by then.
// The handlers capture this as a plain pointer, so none of them may fire once the card is
// destroyed.
void TfrmDocLargeKart::MakeInfoCommands() {
    lblKoltekScladIn = pnlKoltekScladIn->add<Label>("lblKoltekScladIn");
    lblKoltekScladIn->setBounds(220, 4, 70, 17);
    pnlLastCena_P = pnlBottom2->add<Panel>("pnlLastCena_P");
    pnlLastCena_P->setAlign(Align::Left);
    pnlLastCena_P->setBounds(300, 0, 300, 24);
    pnlLastCena_P->setCaption("");
    // Starts hidden; InfoPanelsShow and itemLastCena_PClick set the visibility together with
    // ShowLastCenaP.
    pnlLastCena_P->setVisible(false);
    auto* title = pnlLastCena_P->add<Label>("lblLastCenaTitle");
    title->setCaption("Цена поставщика:");
    title->setBounds(4, 4, 110, 17);
    lblLastCena_P = pnlLastCena_P->add<Label>("lblLastCena_P");
    lblLastCena_P->setBounds(118, 4, 110, 17);
    lblNac = pnlLastCena_P->add<Label>("lblNac");
    lblNac->setBounds(232, 4, 60, 17);
    itemLastCena_P = ppp->add("Показать цену последнего прихода", makeShortCut('P', shift::Ctrl),
                              [this](Component*) { itemLastCena_PClick(); });
    itemLastCena_P->setName("itemLastCena_P");
    itemCheckKart = ppp->add("Проверка текущего количества", makeShortCut('K', shift::Ctrl),
                             [this](Component*) { itemCheckKartClick(); });
    itemCheckKart->setName("itemCheckKart");
    itemPartiaLabel = ppp->add("Ввод карточки партии", makeShortCut(vk::F5, shift::Ctrl),
                               [this](Component*) { itemPartiaLabelClick(); });
    itemPartiaLabel->setName("itemPartiaLabel");
    itemCopyWithPrice = ppp->add("Копирование с ценами прайса", makeShortCut(vk::F5, shift::Shift),
                                 [this](Component*) { itemCopyWithPriceClick(); });
    itemCopyWithPrice->setName("itemCopyWithPrice");
    itemUndo = ppp->add("Отмена последнего ввода", makeShortCut(vk::Back, shift::Ctrl), [this](Component*) { KolUndo(); });
    itemUndo->setName("itemUndo");
    itemPacketDel = ppp->add("Удаление отмеченных записей", makeShortCut(vk::Delete, shift::Ctrl),
                             [this](Component*) { itemPacketDelClick(); });
    itemPacketDel->setName("itemPacketDel");
    TimerShowInfo->OnTimer = [this](Component*) { TimerShowInfoTimer(); };
    TimerShowTime->OnTimer = [this](Component*) { TimerShowTimeTimer(); };
    btnTime->setCaption("");
    // Called once by hand so that the button has a time on it before the first timer tick.
    TimerShowTimeTimer();
    // The script id is read from DocMove at the click, not now, so a kind assigned later is still
    // honoured.
    btnRunScript->OnClick = [this](Component*) { RunKindScript(DocMove.IdScriptInLargeKart); };
    btnRunScript2->OnClick = [this](Component*) { RunKindScript(DocMove.IdScriptInLargeKart2); };
    btnAssist->setHint("Позвать на помощь");
    btnAssist->OnClick = [this](Component*) { btnAssistClick(); };
    // Stays hidden until InfoPanelsShow has read a usable program path.
    btnAssist->setVisible(false);
    // The grid's print and the goods reports where the program has them.
    TButtonSet1 buttons = NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1);
    // The hooks are tested here only for the buttons. PrintGoodsGrid and PreviewLabelReport test
    // them again when they run.
    if (KartHooks().PrintGrid) buttons |= NavBit(nbPrint1);
    if (KartHooks().PreviewReport) buttons |= NavBit(nbPreview1);
    DBNavigator11->SetVisibleButtons(buttons);
    DBNavigator11->OnBtnPrint = [this](Component*) { PrintGoodsGrid(); };
    DBNavigator11->OnBtnPreview = [this](Component*) { PreviewLabelReport(27); };
}

// Brings the panels in line with the flags when the card is shown. Zeroing both remembered ids
// makes the next timer tick read stock and price afresh, even if the cursor stands on the same
// item as before.
void TfrmDocLargeKart::InfoPanelsShow() {
    IdLabelScladIn = IdLabelLastCena = 0;
    lblKoltekScladIn->setCaption("");
    if (!ShowLastCenaP) {
        lblLastCena_P->setCaption("");
        lblNac->setCaption("");
    }
    pnlLastCena_P->setVisible(ShowLastCenaP);
    ArrangeBottomPanels();
    // Remote help only where the administrator names its program.
    RemoteHelpProgram.clear();
    // Without Shop or its common settings the path stays empty, and the button therefore stays
    // hidden.
    if (Shop && Shop->csCommonSetting)
        Shop->csCommonSetting->ReadString("ДОКУМЕНТ", "RemoteHelpProgram", RemoteHelpProgram, "",
                                          "Программа удаленной помощи (полный путь)");
    RemoteHelpProgram = Trim(RemoteHelpProgram);
    // Only an absolute path counts: a value such as "bin/help" leaves the button hidden.
    // btnAssistClick applies the same test.
    btnAssist->setVisible(!RemoteHelpProgram.empty() && RemoteHelpProgram.front() == '/');
    // The goods reports with hot keys (group 27) in the popup.
    if (Shop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewLabelReport(StrToIntSafe(Id)); };
        host.DataSet = &qLabel;
        try {
            AddReportHotKeys(*Shop, ppp, "", 27, false, host);
        } catch (const std::exception& e) {
            // The card works without its report keys.
            LogSwallowedError(std::string("TfrmDocLargeKart.AddReportHotKeys: ") + e.what());
        }
    }
}

// Derives the lower part of the card from GridDocRow and the two display flags alone.
// InfoPanelsShow and itemLastCena_PClick call it after they have set the flags.
void TfrmDocLargeKart::ArrangeBottomPanels() {
    const bool rows = GridDocRow != nullptr;
    pnlLabel->setVisible(rows);
    Splitter1->setVisible(rows);
    Splitter1->setMinSize(rows ? 200 : 30);
    // The strip is shared, so it stays while either the stock or the price is shown.
    pnlBottom2->setVisible(ShowKolTekScladIn || ShowLastCenaP);
}

void TfrmDocLargeKart::TimerShowTimeTimer() {
    // Clock, when set, replaces the system time. In this format "mm" is the month and "nn" the
    // minutes: 5 March 2024, 9:07 gives "05.03.24 09:07".
    const std::string now = FormatDateTime("dd.mm.yy hh:nn", Clock ? Clock() : TDateTime::now());
    // The text has minute precision, so comparing first means the button is redrawn only when the
    // minute changes.
    if (btnTime->caption() != now) btnTime->setCaption(now);
}

// Runs the price and the stock in separate try blocks, so a failure in one switches off that
// display only and the other goes on. RefreshDockPanels stands outside both, and its exceptions
// leave this handler.
void TfrmDocLargeKart::TimerShowInfoTimer() {
    RefreshDockPanels();
    if (ShowLastCenaP) {
        try {
            TimerLastCena_PTimer();
        } catch (const std::exception& e) {
            // The flag is dropped before the warning is shown, so the following ticks do not
            // repeat the failing query and its message.
            ShowLastCenaP = false;
            ShowWarning(std::string("При показе цены последнего прихода была вызвана ошибка: ") + e.what() +
                        ". Режим показа цены отключен");
        }
    }
    if (ShowKolTekScladIn) {
        try {
            RefreshKolTekScladIn();
        } catch (const std::exception& e) {
            ShowKolTekScladIn = false;
            ShowWarning("При показе текущего количества на складе <" + SectionInName + "> " +
                        "была вызвана ошибка: " + e.what() + ". Режим показа остатка отключен");
        }
    }
}

// Shows the stock of the current item in the receiving section, with at most one read for each
// change of item. Errors are left to TimerShowInfoTimer, which turns the display off.
void TfrmDocLargeKart::RefreshKolTekScladIn() {
    // Without a receiving section or an open goods list the flag itself is cleared, so later ticks
    // do not come here until it is set again.
    if (IdSectionIn <= 0 || !qLabel.active()) {
        ShowKolTekScladIn = false;
        return;
    }
    const int id = CurrentIdLabel();
    if (id <= 0 || id == IdLabelScladIn) return;
    // A supplied KolTekOf goes before the stock service; with neither it nor Shop the figure is 0.
    const double kol = KolTekOf ? KolTekOf(id, IdSectionIn)
                                : (Shop ? Shop->Service<TShopKart>().GetKolTek(id, IdSectionIn) : 0.0);
    lblKoltekScladIn->setCaption(qx::db::formatNumber("0.###", kol));
    // Remembered only after the read succeeded: had it thrown, the item would not count as shown.
    IdLabelScladIn = id;
}

// Reads the last purchase price of the current item in the document's shop and the markup of the
// list price over it. Like the stock, it queries only when the item differs from IdLabelLastCena.
void TfrmDocLargeKart::TimerLastCena_PTimer() {
    if (!qLabel.active()) return;
    if (!ShowLastCenaP) {
        lblLastCena_P->setCaption("");
        lblNac->setCaption("");
        return;
    }
    const int id = CurrentIdLabel();
    if (id <= 0 || id == IdLabelLastCena) return;
    // The outer join keeps the price row when its currency is not in CurrencyList; the price is
    // then shown without a currency name.
    const TSelectedRows r =
        SelectRows(qLabel.DatabaseName(),
                   "SELECT LabelCena.LastCena_P, CurrencyList.Name FROM LabelCena LEFT OUTER JOIN CurrencyList ON "
                   "CurrencyList.Id = LabelCena.IdLastCurrency WHERE LabelCena.IdLabel = :IdLabel AND LabelCena.IdShop = "
                   ":IdShop",
                   {{"IdLabel", qx::db::Value(id)}, {"IdShop", qx::db::Value(DocMove.IdShop)}});
    // A missing row and a null price both become 0, which the markup below treats as unknown.
    const double last = r.Empty() || r.Rows[0][0].isNull() ? 0.0 : r.Rows[0][0].asNumber();
    const std::string currency = r.Empty() || r.Rows[0][1].isNull() ? std::string() : Trim(r.Rows[0][1].asString());
    // At least two and up to five decimals, so small unit prices are not cut to kopecks.
    lblLastCena_P->setCaption(qx::db::formatNumber("0.00###", last) + " " + currency);
    if (const qx::db::Field* price = qLabel.findField("CENAPRICE")) {
        const double p = price->isNull() ? 0.0 : price->asFloat();
        // A list price of 120 over a purchase price of 100 gives (120 - 100) / 100 * 100, shown as
        // "20%". A zero purchase price would divide by zero, so it shows "?%".
        lblNac->setCaption(last == 0 ? std::string("?%") : qx::db::formatNumber("0.##", (p - last) / last * 100) + "%");
    } else {
        lblNac->setCaption("");
    }
    IdLabelLastCena = id;
}

// Switches the price panel on or off. The new state is taken from the panel's present visibility,
// and the flag, the panel and the menu caption are then set together, the caption naming what the
// next click will do.
void TfrmDocLargeKart::itemLastCena_PClick() {
    kpmLog("TfrmDocLargeKart.itemLastCena_PClick");
    if (!itemLastCena_P->enabled()) return;
    lblLastCena_P->setCaption("");
    lblNac->setCaption("");
    // Item ids are above 0, so 0 matches none of them and the next tick reads the price even for
    // the same item.
    IdLabelLastCena = 0;
    if (pnlLastCena_P->visible()) {
        itemLastCena_P->setCaption("Показать цену поставщика");
        pnlLastCena_P->setVisible(false);
        ShowLastCenaP = false;
    } else {
        itemLastCena_P->setCaption("Скрыть цену поставщика");
        pnlLastCena_P->setVisible(true);
        ShowLastCenaP = true;
    }
    ArrangeBottomPanels();
}

// An id of 0 or below runs nothing, so both script buttons can be wired without checking the kind.
void TfrmDocLargeKart::RunKindScript(int IdScript) {
    if (IdScript <= 0 || !Shop) return;
    Shop->scripter().RunScriptById(IdScript);
}

// Repeats the path test of InfoPanelsShow, so the call does not depend on the button being hidden.
void TfrmDocLargeKart::btnAssistClick() {
    if (RemoteHelpProgram.empty() || RemoteHelpProgram.front() != '/') return;
    std::string error;
    // A failed start that gives no message passes silently.
    if (!StartRemoteAssistance(RemoteHelpProgram, error) && !error.empty()) ShowError(error);
}

// Re-checks the stock of the one item under the cursor by handing the list check a single id.
void TfrmDocLargeKart::itemCheckKartClick() {
    kpmLog("TfrmDocLargeKart.itemCheckKartClick");
    const int id = CurrentIdLabel();
    if (id <= 0 || !Shop) return;
    // Stays 0 when the check finds nothing, and then the goods list is not read again.
    int errors = 0;
    Shop->Service<TShopKart>().CheckKolTekByList({std::to_string(id)}, IdDoc, IdSection, errors);
    // Corrected stock is shown at once, the item kept.
    if (errors > 0) RefreshLabels();
}

// Needs an open goods list with a current item, since the batch card is made from that row.
void TfrmDocLargeKart::itemPartiaLabelClick() {
    if (!Shop || !Shop->ShopLabel || !qLabel.active() || CurrentIdLabel() <= 0) return;
    Shop->ShopLabel->InsertBatchLabel(qLabel, false, CategoryList, Fields.LabelPrefix, GoodsRightsId, UserFields.AddTables);
}

void TfrmDocLargeKart::itemCopyWithPriceClick() {
    if (!Shop || !Shop->ShopLabel || !qLabel.active() || CurrentIdLabel() <= 0) return;
    // The second argument tells whether the list's key field is the item id itself.
    Shop->ShopLabel->CopyLabelWithPrices(qLabel, Fields.FieldId == Fields.FieldIdLabel, CategoryList, DocMove.IdShop,
                                         Fields.FieldPrefix, Fields.LabelPrefix, GoodsRightsId, UserFields.AddTables);
    // The goods read again: the copy with the price the card shows.
    RefreshLabels();
}

void TfrmDocLargeKart::PrintGoodsGrid() {
    if (KartHooks().PrintGrid) KartHooks().PrintGrid(*grdLAbel, caption());
}

// Gathers the report's variables as text and hands them to the hook with a data set: the
// document's rows when the focus is in their grid, the goods list otherwise.
void TfrmDocLargeKart::PreviewLabelReport(int ReportId) {
    if (!KartHooks().PreviewReport) return;
    std::map<std::string, std::string> vars;
    const bool fromRows = GridDocRow && activeControl() == GridDocRow;
    if (fromRows) {
        // The marked rows of the document, "" when none is marked.
        std::string list;
        // A document table that is closed, has no Ins field or has no table name gives an empty
        // list, the same as no marked rows.
        if (tblDoc && tblDoc->active() && tblDoc->findField("Ins") && !tblDoc->tableName().empty()) {
            // Reads through a cursor of its own, so the current row of tblDoc in the grid does not
            // move.
            auto cursor = tblDoc->database().openCursor(
                "SELECT IdRow FROM \"" + tblDoc->tableName() + "\" WHERE Ins IS NOT NULL AND Ins <> '' ORDER BY IdRow", {});
            std::vector<qx::db::Value> row;
            // Each id is followed by a comma, the last one too: rows 3 and 7 give "3,7,".
            while (cursor->fetch(row))
                if (!row[0].isNull()) list += std::to_string(row[0].asInt64()) + ",";
        }
        vars["InsertRecordList"] = list;
    }
    vars["IdLabel"] = std::to_string(CurrentIdLabel());
    vars["IdSection"] = std::to_string(IdSection);
    // The default for goods without a batch; the end of the method overwrites it where the key is
    // a batch id.
    vars["IdLabelByBatch"] = "0";
    // The place in the store is passed only for outgoing goods picked by cell, and a null part of
    // it goes as 0.
    if (IsByCell && DocMove.TypeMove == "-")
        for (const auto& [name, field] : {std::pair{"IdPartSection", "KartByCell_IdPartSection"},
                                          std::pair{"IdStellage", "KartByCell_IdStellage"},
                                          std::pair{"IdCell", "KartByCell_IdCell"}})
            if (const qx::db::Field* f = qLabel.findField(field)) vars[name] = std::to_string(f->isNull() ? 0 : f->asInteger());
    if (qLabel.findField("IdLabelByBatch") || Fields.FieldIdInDoc == "IDLABELBYBATCH")
        if (const qx::db::Field* f = qLabel.findField(Fields.FieldId); f && !f->isNull())
            vars["IdLabelByBatch"] = std::to_string(f->asInteger());
    // The cast gives both branches of the conditional one pointer type.
    KartHooks().PreviewReport(ReportId, vars, fromRows ? static_cast<qx::db::DataSet*>(tblDoc) : &qLabel);
    if (GridDocRow) RefreshGridDocRow();
}
