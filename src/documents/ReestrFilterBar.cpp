// The register's filter bar: a row of edits over the grid (number, dates,
// subject, manager, status) whose values become the register's filter while
// its button "Автофильтр" is down. The bar's visibility is kept per user in
// the window's layout.

#include "documents/Reestr.h"
#include "documents/DocumentSettings.h"
#include "documents/ReestrFiltr.h"

#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"

using namespace qx::ui;

namespace {

// The bar's shown state is saved under this name as the text "True" or "False".
constexpr const char* kBarVisible = "barAutoFilter.Visible";

// The records of one analytic reference, by name, with an empty first entry.
void fillBarLookup(ComboBox& Box, std::vector<int>& Ids, int IdType) {
    // The chosen id is saved before Ids is replaced, because a position means nothing once the
    // list has been read again. No selection, the empty entry and a position past the end give 0.
    const int kept = Box.itemIndex() > 0 && size_t(Box.itemIndex()) < Ids.size() ? Ids[size_t(Box.itemIndex())] : 0;
    std::vector<std::string> items{""};
    // Ids runs parallel to the box's entries, so its 0 stands at the place of the empty first
    // entry; a push to one list needs a push to the other.
    Ids = {0};
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "select id, code, name from commonspr where id_type = :IdType and status >= 0 ORDER BY NAME",
                   {{"IdType", qx::db::Value(IdType)}});
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        Ids.push_back(int(rows.Field(r, "id").asInt64()));
        const std::string code = Trim(rows.Field(r, "code").asString());
        const std::string name = Trim(rows.Field(r, "name").asString());
        items.push_back(code.empty() ? name : name + " (" + code + ")");
    }
    Box.setItems(items);
    // The empty entry is chosen first, so a record that has left the reference since the last
    // reading falls back to no choice.
    Box.setItemIndex(0);
    for (size_t i = 1; i < Ids.size(); ++i)
        if (Ids[i] == kept) Box.setItemIndex(int(i));
}

// Gives 0 for no choice: a missing or hidden list, no selection, or the empty first entry. A
// hidden list counts as unset because showFilterBarLookups hides it when the query has no such
// column.
int chosenBarId(const ComboBox* Box, const std::vector<int>& Ids) {
    if (!Box || !Box->visible()) return 0;
    const int i = Box->itemIndex();
    return i > 0 && size_t(i) < Ids.size() ? Ids[size_t(i)] : 0;
}

} // namespace

void TfrmReestr::buildFilterBar() {
    barAutoFilter = add<Panel>("barAutoFilter");
    barAutoFilter->setAlign(Align::Top);
    barAutoFilter->setBounds(0, 30, 1000, 30);
    barAutoFilter->setCaption("Панель фильтра");
    barAutoFilter->setVisible(false);
    // x is the running left edge shared by label and place, so the order of the calls is the order
    // on the screen. The button starts at 4 and leaves x at 4 + 84 + 6 = 94; the first label then
    // moves it to 176.
    int x = 4;
    auto label = [&](const char* name, const char* text, int width) {
        auto* l = barAutoFilter->add<Label>(name);
        l->setCaption(text);
        l->setBounds(x, 7, width, 16);
        x += width + 2;
        return l;
    };
    auto place = [&](Control* c, int width) {
        c->setBounds(x, 3, width, 24);
        x += width + 6;
    };
    btnAutoFilter = barAutoFilter->add<ToolButton>("btnAutoFilter");
    btnAutoFilter->setStyle(ToolButton::Style::Check);
    btnAutoFilter->setCaption("Автофильтр");
    btnAutoFilter->setHint("Применить значения панели как фильтр");
    place(btnAutoFilter, 84);
    btnAutoFilter->OnClick = [this](Component*) { beButtonClick(); };
    label("lblBarNDoc", "№ документа", 80);
    beNDoc = barAutoFilter->add<Edit>("beNDoc");
    beNDoc->setCharCase(CharCase::Upper);
    beNDoc->setMaxLength(10);
    place(beNDoc, 80);
    label("lblBarDate1", "Дата с:", 48);
    beDate1 = barAutoFilter->add<TEditDate>("beDate1");
    place(beDate1, 90);
    label("lblBarDate2", "по:", 24);
    beDate2 = barAutoFilter->add<TEditDate>("beDate2");
    place(beDate2, 90);
    lblSubject = label("lblBarSubject", "СХ", 22);
    beSubject = barAutoFilter->add<ComboBox>("beSubject");
    beSubject->setStyle(ComboBox::Style::DropDownList);
    place(beSubject, 150);
    lblManager = label("lblBarManager", "Менеджер", 64);
    beManager = barAutoFilter->add<ComboBox>("beManager");
    beManager->setStyle(ComboBox::Style::DropDownList);
    place(beManager, 150);
    label("lblBarStatus", "Статус", 44);
    beStatus = barAutoFilter->add<ComboBox>("beStatus");
    beStatus->setStyle(ComboBox::Style::DropDownList);
    // The position less one is the status number, as beButtonClick computes it: "Черновик" at 1
    // gives status 0 and "(Закрыт)" at 4 gives 3.
    beStatus->setItems({"", "Черновик", "Чистовик", "Закрыт", "(Закрыт)"});
    place(beStatus, 100);
    btnFilterBySelected = barAutoFilter->add<ToolButton>("btnFilterBySelected");
    btnFilterBySelected->setStyle(ToolButton::Style::Check);
    btnFilterBySelected->setCaption("Фильтр по отмеченным");
    place(btnFilterBySelected, 140);
    // The button's own click has turned it already; the state follows the
    // filter, which refuses more than 1500 marks.
    btnFilterBySelected->OnClick = [this](Component*) {
        SetFilterBySelected(!FilterBySelected);
        btnFilterBySelected->setDown(FilterBySelected);
    };

    // Leaving an edit or choosing from a list applies the bar again while
    // its button is down; Delete clears the dates and the lists.
    auto reapply = [this](Component*) {
        if (btnAutoFilter->down()) beButtonClick();
    };
    for (Control* c : std::initializer_list<Control*>{beNDoc, beDate1, beDate2}) c->OnExit = reapply;
    for (ComboBox* c : {beSubject, beManager, beStatus}) c->OnChange = reapply;
    for (Control* c : std::initializer_list<Control*>{beDate1, beDate2, beSubject, beManager, beStatus})
        c->OnKeyDown = [this, c](Component*, KeyCode& Key, ShiftState Shift) {
            if (Key != vk::Delete || Shift != shift::None) return;
            Key = 0;
            if (auto* d = dynamic_cast<TEditDate*>(c)) {
                d->SetDate(Variant::null());
                // A date is normally applied on leaving its edit, so clearing it by key applies
                // the bar here at once; a list goes through its own OnChange, which makes the same
                // check of the button.
                if (btnAutoFilter->down()) beButtonClick();
            } else if (auto* b = dynamic_cast<ComboBox*>(c)) {
                b->setItemIndex(0);
                if (b->OnChange) b->OnChange(b);
            }
        };

    SpeedButton1 = barAutoFilter->add<ToolButton>("SpeedButton1");
    SpeedButton1->setCaption("Поиск по Id");
    SpeedButton1->setHint("Считайте штрихкод или введите Id документа");
    place(SpeedButton1, 90);
    SpeedButton1->OnClick = [this](Component*) { itemSearchIdClick(); };

    popFilter = make<PopupMenu>("popFilter");
    miAtoFilter = popFilter->add("Автофильтр", 0, [this](Component*) { miAtoFilterClick(); });
    miAtoFilter->setName("miAtoFilter");
    TNavButton1* filter = nav->Buttons(nbFilter1);
    filter->setStyle(ToolButton::Style::DropDown);
    filter->setDropdownMenu(popFilter);
}

// An error is logged and not passed on, so the caller goes on with what was read. A failure on the
// subjects also skips the managers.
void TfrmReestr::fillFilterBarLists() {
    if (!MainShop) return;
    try {
        fillBarLookup(*beSubject, SubjectIds, MainShop->IdTypeSprOfOwners);
        fillBarLookup(*beManager, ManagerIds, DocumentSettingsOf(*MainShop).IdTypeSprOfManagers);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestr.FormCreate: ") + e.what());
    }
}

void TfrmReestr::showFilterBarLookups() {
    const bool open = QueryReestr.active();
    const bool subject = open && QueryReestr.findField("IdSubject");
    const bool manager = open && QueryReestr.findField("IdManager");
    // The lists are read when a column first needs them. The flag is raised whatever the outcome,
    // so later calls just switch visibility.
    if ((subject || manager) && !barListsRead_) {
        fillFilterBarLists();
        barListsRead_ = true;
    }
    beSubject->setVisible(subject);
    lblSubject->setVisible(subject);
    beManager->setVisible(manager);
    lblManager->setVisible(manager);
}

// Hiding the bar leaves the filter and the button's state as they are; the menu's check mark and
// the saved value follow the bar.
void TfrmReestr::ShowFilterBar(bool Visible) {
    barAutoFilter->setVisible(Visible);
    miAtoFilter->setChecked(Visible);
    if (FormLayout1) FormLayout1->WriteControlValue(kBarVisible, Visible ? "True" : "False");
}

void TfrmReestr::miAtoFilterClick() { ShowFilterBar(!barAutoFilter->visible()); }

void TfrmReestr::beButtonClick() {
    // scrollHooked_ stays off while the query is rebuilt and opened. At the end it is raised again
    // and QueryReestrAfterScroll is called once by hand for the row the query stands on.
    scrollHooked_ = false;
    QueryReestr.disableControls();
    try {
        if (btnAutoFilter->down()) {
            TReestrFilterBarInput in;
            auto date = [](TEditDate* e) -> std::optional<TDateTime> {
                const Variant v = e->GetDate();
                const TDateTime* d = v.isNull() || v.isEmpty() ? nullptr : v.asDate();
                return d ? std::optional<TDateTime>(d->datePart()) : std::nullopt;
            };
            in.DateFrom = date(beDate1);
            in.DateTo = date(beDate2);
            in.NDoc = beNDoc->text();
            in.IdSubject = chosenBarId(beSubject, SubjectIds);
            in.IdManager = chosenBarId(beManager, ManagerIds);
            in.Status = beStatus->itemIndex() >= 1 ? beStatus->itemIndex() - 1 : -1;
            if (MainShop) {
                // The length decides in BuildReestrFilter whether the number is compared whole or
                // by pattern; 10 is the start value handed to GetFieldLength and equals the edit's
                // own limit.
                int length = 10;
                MainShop->GetFieldLength("Main", "NDoc", length);
                in.NDocLength = length;
                in.MinDateDocView = MainShop->MinDateDocView;
                in.LikeSymbol = MainShop->LikeSymbol;
            }
            // The bar replaces the whole filter, so conditions that came from elsewhere do not
            // survive; with the button up the filter is cleared just as fully.
            Filter = ReestrFilterBarItems(in);
        } else {
            Filter.Clear();
        }
        // Applying or clearing the bar also drops the filter by marked rows, and its button is
        // raised to match.
        FilterBySelected = false;
        btnFilterBySelected->setDown(false);
        Dat1.reset();
        InitQuery(false);
        SetCaptionByFilter();
    } catch (const std::exception& e) {
        // The error ends the rebuilding but not the reload: OpenQuery stands after the try block
        // and runs in either case.
        WriteErrorLog(std::string("TfrmReestr.beButtonClick: ") + e.what());
    }
    OpenQuery();
    QueryReestr.enableControls();
    scrollHooked_ = true;
    QueryReestrAfterScroll();
}
