/*
 * Groups payment kinds by hot key into menu items, and turns the stock mode and the user's rights
 * into the shown and locked buttons of the goods navigator. The two free functions work on plain
 * values and a rights callback, and the card's methods feed them and apply the results.
 * ChangeIdMoves loads the payment kinds of the current DocMove, keeps the groups in PayHotKeys and
 * makes the menu items from them; a pressed key is looked up there again and completes the
 * document with the ids of its group. CheckUserRights fills Navigator first, because the
 * visibility of several commands is read from it.
 */
#include "documents/forms/DocLargeKartCash.h"

#include "core/data/StrProc.h"

#include <algorithm>

// Items stand in the order their keys first appear. Kinds 3 and 7 with the same key, in different
// case or with outer spaces, make one item with Ids "3,7" and both short names in Caption.
std::vector<TLargeKartPayHotKey> LargeKartPayHotKeys(const std::vector<TLargeKartPayKind>& Kinds) {
    std::vector<TLargeKartPayHotKey> items;
    for (const TLargeKartPayKind& k : Kinds) {
        const std::string key = UpperCaseRus(Trim(k.MenuHotKey));
        if (key.empty()) continue;
        const qx::ui::ShortCut sc = qx::ui::textToShortCut(key);
        // Both sides are in upper case, so letter case alone does not drop a key. Only a key that
        // parses and reads back as the same text passes.
        if (sc == 0 || UpperCaseRus(qx::ui::shortCutToText(sc)) != key) continue;
        auto it = std::find_if(items.begin(), items.end(), [&](const TLargeKartPayHotKey& i) { return i.HotKey == key; });
        if (it == items.end()) {
            items.push_back({key, sc, Trim(k.ShortName), std::to_string(k.Id)});
        } else {
            it->Caption += ", " + Trim(k.ShortName);
            it->Ids += "," + std::to_string(k.Id);
        }
    }
    return items;
}

TLargeKartNavigator LargeKartNavigatorRights(int TypeKart, int GoodsRightsId, bool ByCell, bool UseRightsOnPrint,
                                             const std::function<bool(int Kind, int Code)>& HasRight) {
    TLargeKartNavigator n;
    switch (TypeKart) {
    case 0: n.RightsKind = GoodsRightsId; break;
    case 1:
        n.InsertShown = n.CopyShown = n.DeleteShown = false;
        n.RightsKind = GoodsRightsId;
        break;
    case 2:
        n.InsertShown = n.CopyShown = n.DeleteShown = false;
        n.RightsKind = 314;
        break;
    case 3: n.RightsKind = 314; break;
    // An unknown mode leaves the buttons shown and asks the rights of kind -1, so adding and
    // editing then depend on kind 304 unless kind -1 is granted too.
    default: n.RightsKind = -1; break;
    }
    // An empty HasRight counts as no rights at all: insert, copy, edit and delete are locked, and
    // print only when UseRightsOnPrint is set.
    auto has = [&](int Kind, int Code) { return HasRight && HasRight(Kind, Code); };
    // Kind 304 is a second way to adding and editing, but not to deleting or printing. A user with
    // only (304, 2) may insert and copy unless ByCell is set, while edit and delete stay locked.
    const bool mayAdd = has(n.RightsKind, 2) || has(304, 2);
    n.InsertLocked = n.CopyLocked = !mayAdd || ByCell;
    n.EditLocked = !(has(n.RightsKind, 1) || has(304, 1));
    n.PrintLocked = UseRightsOnPrint && !has(n.RightsKind, 24);
    n.DeleteLocked = !has(n.RightsKind, 3);
    return n;
}

// ---- the card --------------------------------------------------------------------------------------

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocLargeKart.h"
#include "ui/base/qxInsertRecord.h"
#include "documents/DocumentSettings.h"
#include "goods/ShopLabel.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

void TfrmDocLargeKart::ChangeIdMoves() {
    ClearGridDocRow();
    IdMovesPayHotKeys = DocMove.Id;
    // The vector holds only pointers, so the items are freed first; clearing it alone would leave
    // the former kind's items in the menu.
    for (qx::ui::MenuItem* i : payItems_) i->free();
    payItems_.clear();
    PayHotKeys.clear();
    // A database whose payment kinds were never set up has no hot keys of them.
    if (DocMove.IsKKM != 0 &&
        (DocMove.KKM_SystemCheckPrint || DocMove.KKM_IsSystemPayForm || DocMove.AskChangeInQuickInput) &&
        !CatalogueFields(ConnectionByName(qLabel.DatabaseName()), "KKM_PAYLIST").empty()) {
        TcsQuery q;
        q.SetDatabaseName(qLabel.DatabaseName());
        std::string sql = "SELECT * FROM Kkm_PayList WHERE Status >= 0 ";
        TSqlParamValues params;
        // The kind's allowed payment kinds, as bound ids.
        std::string in;
        // Ids that are not positive are skipped: "3,0,7" gives ":Pay0, :Pay1" bound to 3 and 7.
        // When no id remains, there is no IN condition and the kinds with Status >= 0 are all
        // taken.
        for (const std::string& id : SplitText(DocMove.KKM_PayList, ','))
            if (const int n = StrToIntSafe(Trim(id)); n > 0) {
                in += (in.empty() ? "" : ", ") + std::string(":Pay") + std::to_string(params.size());
                // The size is read before the push, so the name carries the same number as the
                // placeholder just written.
                params.push_back({"Pay" + std::to_string(params.size()), qx::db::Value(n)});
            }
        if (!in.empty()) sql += " AND Id IN (" + in + ")";
        q.SetSqlText(sql + " ORDER BY Id");
        for (const auto& [name, value] : params) q.ParamByName(name)->set(value);
        q.open();
        std::vector<TLargeKartPayKind> kinds;
        // MENUHOTKEY may be absent from the table; the kind then gets an empty key and makes no
        // item.
        for (; !q.eof(); q.next())
            kinds.push_back({q["Id"].asInteger(), q["ShortName"].asString(),
                             q.findField("MENUHOTKEY") ? q["MENUHOTKEY"].asString() : std::string()});
        PayHotKeys = LargeKartPayHotKeys(kinds);
    }
    for (const TLargeKartPayHotKey& k : PayHotKeys) {
        // The handler keeps its own copy of the key, since a reference into PayHotKeys would
        // dangle once the list is rebuilt.
        const std::string key = k.HotKey;
        payItems_.push_back(itemKKM_PrintChekByPay->add(k.Caption, k.ShortCut,
                                                        [this, key](qx::ui::Component*) { PayHotKeyPressed(key); }));
    }
    itemKKM_PrintChekByPay->setVisible(!PayHotKeys.empty());
    itemSaveDoc->setVisible(PayHotKeys.empty());
}

bool TfrmDocLargeKart::PayHotKeyPressed(const std::string& HotKey) {
    const auto it = std::find_if(PayHotKeys.begin(), PayHotKeys.end(),
                                 [&](const TLargeKartPayHotKey& k) { return k.HotKey == UpperCaseRus(HotKey); });
    if (it == PayHotKeys.end()) {
        ShowWarning("Не удается определить список видов оплат");
        return false;
    }
    // The document is completed with the payment kinds of the key; the
    // kind's own list comes back whatever the completion did.
    DocMove.KKM_PayList = it->Ids;
    DocMove.PayListChosen = true;
    return CompleteQuickDocument();
}

void TfrmDocLargeKart::CheckUserRights() {
    const TUser* user = Shop ? Shop->User : nullptr;
    Navigator = LargeKartNavigatorRights(DocMove.TypeKart, GoodsRightsId, IsByCell, Shop && Shop->UseRightsOnPrint,
                                         [user](int Kind, int Code) { return user && user->HasRight(Kind, Code); });
    auto offer = [](qx::ui::MenuItem* Item, bool On) {
        if (!Item) return;
        Item->setVisible(On);
        Item->setEnabled(On);
    };
    offer(itemSelectDiscount, DocMove.UseSkidka >= 2 && !IsByCell);
    // The goods commands are the goods grid's; in the rows grid they are gone.
    const bool goodsActive = !GridDocRow || !RowsGridActive;
    const bool batches = Shop && Shop->ShopLabel && Shop->ShopLabel->UseLabelPartia;
    offer(itemF3_Label, goodsActive);
    offer(itemKolAll, goodsActive && !IsCalcMode && !IsByCell && !IsBack);
    offer(itemPartiaLabel, goodsActive && batches && Navigator.InsertShown);
    // The supplier's price asks the same right as in the document form.
    offer(itemLastCena_P, goodsActive && !IsByCell && user && user->HasRight(81, 317));
    offer(itemCheckKart, goodsActive);
    offer(itemSearch, goodsActive);
    offer(itemCopyWithPrice, Navigator.CopyShown && DocMove.TypeKart == 0 && DocMove.Id > 0);
    // Deleting marked goods items: only where the marks are goods items (a
    // batch card list's marks are cards, whose ids name other goods).
    const bool spaceAddsUnit = Shop && DocumentSettingsOf(*Shop).MakeKolOnSpace;
    if (itemPacketDel) {
        // A missing right only disables the command, while the other conditions hide it; the click
        // handler therefore tests both states.
        const bool shown = goodsActive && Navigator.DeleteShown && DocMove.TypeKart == 0 && !spaceAddsUnit;
        itemPacketDel->setVisible(shown);
        itemPacketDel->setEnabled(shown && !Navigator.DeleteLocked);
    }
    ShowNavigator();
}

bool TfrmDocLargeKart::itemPacketDelClick() {
    if (!itemPacketDel || !itemPacketDel->visible() || !itemPacketDel->enabled()) return false;
    if (!Shop || !Shop->ShopLabel || !csInsertRecord1) return false;
    Shop->ShopLabel->DeleteMarkedLabels(*csInsertRecord1, GoodsRightsId);
    RefreshLabels();
    return true;
}
