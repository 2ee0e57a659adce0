// The goods-selection card's sort commands: the grid's sort menu on F3, the
// quick sort keys of a cash desk, and the statement rebuilt for a sort the
// grid chose, with its values bound.

#include "documents/forms/DocLargeKart.h"
#include "documents/DocumentSettings.h"

#include "core/data/StrProc.h"
#include "platform/db/Field.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

void TfrmDocLargeKart::MakeSortCommands() {
    itemF3_Label = ppp->add("Сортировка", vk::F3, [this](Component*) {
        kpmLog("TfrmDocLargeKart.itemF3_LabelClick");
        grdLAbel->ShowSortMenu();
    });
    itemF3_Label->setName("itemF3_Label");
    itemQuickOrder = ppp->add("Сортировка");
    itemQuickOrder->setName("itemQuickOrder");
    itemOrderF1 = itemQuickOrder->add("По коду", 0, [this](Component*) { itemOrderClick("LABEL_CODE"); });
    itemOrderF1->setName("itemOrderF1");
    itemOrderF2 = itemQuickOrder->add("По штрихкоду", 0, [this](Component*) { itemOrderClick("LABEL_BARCODE"); });
    itemOrderF2->setName("itemOrderF2");
    itemOrderF3 = itemQuickOrder->add("По наименованию", 0, [this](Component*) { itemOrderClick("LABEL_FULLNAME"); });
    itemOrderF3->setName("itemOrderF3");
    SetQuickOrderKeys();
    // A sort the grid chose takes the card's statement for it; the grid then
    // opens it, the values bound by the open event.
    grdLAbel->OnSort = [this](qx::db::Field*, const std::string&, std::string& Sql, bool& Allow) {
        if (!Allow) return;
        InitQuery(false);
        Sql = qLabel.SqlText();
        RefreshFormCaption();
    };
    qLabel.beforeOpen = [this](qx::db::DataSet&) {
        ++LabelQueryOpens;
        qLabelBeforeOpen();
    };
    qLabel.afterOpen = [this](qx::db::DataSet&) { LabelAfterOpen(); };
}

void TfrmDocLargeKart::SetQuickOrderKeys() {
    QuickOrderKeys = DocMove.UseRestrictKPM && Shop && DocumentSettingsOf(*Shop).QuickOrderF1F2F3 && !DocFormVisible;
    itemQuickOrder->setVisible(QuickOrderKeys);
    const std::pair<MenuItem*, KeyCode> items[] = {{itemOrderF1, vk::F1}, {itemOrderF2, vk::F2}, {itemOrderF3, vk::F3}};
    for (const auto& [item, key] : items) {
        item->setEnabled(QuickOrderKeys);
        item->setShortCut(QuickOrderKeys ? makeShortCut(key, shift::None) : 0);
    }
    // F3 is the quick sort by name then, else the sort menu.
    itemF3_Label->setShortCut(QuickOrderKeys ? 0 : makeShortCut(vk::F3, shift::None));
}

void TfrmDocLargeKart::itemOrderClick(const std::string& Field) {
    kpmLog("TfrmDocLargeKart.itemOrderClick;" + Field);
    SortBy(Field);
}
