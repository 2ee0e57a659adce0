/*
 * Turns payment kinds into rows and lets the cashier pick one in a modal dialog. MergePayKinds
 * works on plain data; its rows go to Fill, which copies them into the in-memory Table that the
 * grid shows through Source. Double click, Enter, Ok and a row's shortcut each set the same modal
 * result, so the caller reads the choice from the current record through Chosen.
 */
#include "equipment/SelectKKMPayList.h"

#include "core/data/StrProc.h"
#include "platform/db/Field.h"
#include "platform/os/TextCase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/value/Keys.h"
#include "platform/ui/Menus.h"

using namespace qx::ui;

// Rows keep the order in which their first kind came. Kinds 3 with " f5" and 5 with "F5" both
// reduce to "F5" and give one row with ListId "3, 5". A kind without a hot key is not searched
// for, so two such kinds stay two rows.
std::vector<TKKMPayChoice> MergePayKinds(const std::vector<TKKMPayKind>& Kinds) {
    std::vector<TKKMPayChoice> rows;
    for (const TKKMPayKind& k : Kinds) {
        const std::string hotKey = UpperCaseRus(Trim(k.MenuHotKey));
        TKKMPayChoice* same = nullptr;
        if (!hotKey.empty())
            for (TKKMPayChoice& r : rows)
                if (r.HotKey == hotKey) same = &r;
        if (same) {
            same->Name += ", " + k.ShortName;
            same->ListId += ", " + std::to_string(k.Id);
        } else {
            rows.push_back({k.ShortName, hotKey, std::to_string(k.Id)});
        }
    }
    return rows;
}

TfrmSelectKKMPayList::TfrmSelectKKMPayList(Component* owner) : TFormKart(owner) {
    setName("frmSelectKKMPayList");
    setCaption("Укажите вид оплаты");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 520, 400);
    // Arial 21 pixels high (16 points on a 96-dpi screen): read at arm's length.
    Font f = font();
    f.name = "Arial";
    f.size = 16;
    setFont(f);
    setKeyPreview(true);

    Table.addFieldDef("NAME", qx::db::FieldType::String, 200);
    Table.addFieldDef("HotKey", qx::db::FieldType::String, 10);
    Table.addFieldDef("LISTID", qx::db::FieldType::String, 200);
    Table.setLogChanges(false);
    Table.createDataSet();
    Source.setDataSet(&Table);

    Grid = add<DataGrid>("Grid");
    Grid->setBounds(8, 8, 504, 330);
    Grid->setRowHeight(44);
    Grid->setReadOnly(true);
    Grid->addColumn("NAME", "Наименование", 380);
    Grid->addColumn("HotKey", "Клавиша", 100);
    Grid->setDataSource(&Source);
    Grid->OnDblClick = [this](Component*) { setModalResult(mr::Ok); };

    Menu = make<PopupMenu>("PopupMenu1");
    setPopupMenu(Menu);

    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setModalResult(mr::Ok);
    BtnOk->setBounds(316, 352, 90, 30);
    BtnCancel = add<Button>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setModalResult(mr::Cancel);
    BtnCancel->setBounds(414, 352, 98, 30);
    OkButton = BtnOk;

    // Enter in the list confirms, Esc cancels.
    OnDialogKey = [this](Component*, KeyCode key, ShiftState) {
        if (key == vk::Return) {
            setModalResult(mr::Ok);
            return true;
        }
        if (key == vk::Escape) {
            setModalResult(mr::Cancel);
            return true;
        }
        return false;
    };
    OnShow = [this](Component*) { Grid->setFocus(); };
}

// Members are destroyed before the base class, so the grid is detached here while Source and Table
// still exist.
TfrmSelectKKMPayList::~TfrmSelectKKMPayList() { Grid->setDataSource(nullptr); }

// Read-only mode is lifted for the refill and restored at the end. Menu items are added without
// clearing the menu, hence one call per form.
void TfrmSelectKKMPayList::Fill(const std::vector<TKKMPayChoice>& Rows) {
    Table.setReadOnly(false);
    Table.emptyDataSet();
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TKKMPayChoice& r = Rows[i];
        Table.append();
        Table.fieldByName("NAME").setAsString(r.Name);
        Table.fieldByName("HotKey").setAsString(r.HotKey);
        Table.fieldByName("LISTID").setAsString(r.ListId);
        Table.post();
        if (r.HotKey.empty()) continue;
        // Record numbers start at 1 and the index at 0, so the first row is record 1.
        const int row = static_cast<int>(i) + 1;
        // The row's hot key moves to its row and confirms.
        MenuItem* item = Menu->items().add(r.Name, textToShortCut(r.HotKey), [this, row](Component*) {
            Table.setRecNo(row);
            setModalResult(mr::Ok);
        });
        item->setTag(row);
    }
    // Appending leaves the last row current; Ok pressed at once must take the first.
    Table.first();
    Table.setReadOnly(true);
}

// The cast serves reading only. An empty table gives an empty string.
std::string TfrmSelectKKMPayList::Chosen() const {
    auto& table = const_cast<qx::db::ClientDataSet&>(Table);
    return table.isEmpty() ? std::string() : Trim(table.fieldByName("LISTID").asString());
}
