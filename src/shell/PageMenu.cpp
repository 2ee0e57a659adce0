#include "shell/PageMenu.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Form.h"
#include "shell/MenuDesigner.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <charconv>

namespace ui = qx::ui;

namespace {



bool isSeance(const std::string& Caption) { return UpperCaseRus(Caption) == "СЕАНС"; }


// A page list of the user as the page and configuration queries take it: ",,"
// read as ","; a list that is then exactly "," is empty.
std::string userList(std::string List) {
    for (size_t p; (p = List.find(",,")) != std::string::npos;) List.replace(p, 2, ",");
    return List == "," ? std::string() : List;
}

} // namespace

int NumberOr(std::string_view Text, int Default) {
    int v = 0;
    auto [p, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    return ec == std::errc() && p == Text.data() + Text.size() && !Text.empty() ? v : Default;
}

ui::Component* PageOwner(ui::Control* Control) {
    for (ui::Control* c = Control; c; c = c->parent())
        if (auto* page = dynamic_cast<TcsTabSheet*>(c)) return page;
    return Control;
}

int IndexInParent(const ui::Control* Control) {
    const ui::Control* p = Control->parent();
    if (!p) return -1;
    const auto& list = p->children();
    return int(std::find(list.begin(), list.end(), Control) - list.begin());
}

void SetIndexInParent(ui::Control* Control, int Index) {
    ui::Control* p = Control->parent();
    if (!p) return;
    // The controls from that place on go to the end again, in their order.
    std::vector<ui::Control*> rest;
    for (ui::Control* c : p->children())
        if (c != Control) rest.push_back(c);
    Index = std::clamp(Index, 0, int(rest.size()));
    rest.insert(rest.begin() + Index, Control);
    for (size_t i = Index; i < rest.size(); ++i) {
        rest[i]->setParent(nullptr);
        rest[i]->setParent(p);
    }
}

std::string FreeName(ui::Component* Owner, const std::string& Base, int From) {
    for (int n = From;; ++n)
        if (!Owner->findComponent(Base + std::to_string(n))) return Base + std::to_string(n);
}

// ---------------------------------------------------------------------------
// Pages

TcsTabSheet::TcsTabSheet(ui::Component* owner, ui::PageControl* PageControl, const std::string& Name)
    : ui::TabSheet(owner) {
    setName(Name);
    setPageControl(PageControl);
    setCaption("Новая страница");
    MenuBar = Put<ui::ToolBar>(this, Name + "_tbr");
    MenuBar->setAlign(ui::Align::Top);
    MenuBar->setHeight(24);
    MenuBar->setShowCaptions(true);
    MenuBar->setButtonSize(110, 22);
    CoolBar = Put<ui::Panel>(this, Name + "_cbr");
    CoolBar->setAlign(ui::Align::Client);
    CoolBar->setBevelOuter(ui::Bevel::None);
}

std::vector<ui::ToolBar*> TcsTabSheet::Bands() const {
    std::vector<ui::ToolBar*> out;
    for (ui::Control* c : CoolBar->children())
        if (auto* b = dynamic_cast<ui::ToolBar*>(c)) out.push_back(b);
    return out;
}

std::vector<ui::ToolButton*> BarButtons(const ui::ToolBar& Bar) { return Bar.buttons(); }

void PlaceFirst(ui::ToolButton* Button) {
    auto* bar = dynamic_cast<ui::ToolBar*>(Button->parent());
    if (!bar) return;
    int index = 0;
    for (ui::Control* c : bar->children()) {
        if (dynamic_cast<ui::ToolButton*>(c)) break;
        ++index;
    }
    SetIndexInParent(Button, index);
}

ui::Label* BandText(const ui::ToolBar& Band) {
    for (ui::Control* c : Band.children())
        if (auto* l = dynamic_cast<ui::Label*>(c)) return l;
    return nullptr;
}

ui::Label* SetBandText(ui::ToolBar* Band, const std::string& Text) {
    ui::Label* text = BandText(*Band);
    if (!text) {
        text = Put<ui::Label>(Band);
        SetIndexInParent(text, 0);
    }
    text->setCaption(Text);
    text->setBounds(0, 0, 8 * int(ui::utf8Length(Text)) + 8, 16);
    return text;
}

int BandWidth(const ui::ToolBar& Band) {
    int width = 0;
    for (ui::Control* c : Band.children()) width += std::max(c->width(), Band.buttonWidth());
    return width;
}

// ---------------------------------------------------------------------------
// TcsPageMenu

TcsPageMenu::TcsPageMenu(ui::Component* owner) : ui::Component(owner) {
    defineProperty("DataBaseName", [this] { return ui::Variant(DataBaseName); },
                   [this](const ui::Variant& v) { DataBaseName = v.asString(); });
}

TcsPageMenu::~TcsPageMenu() {
    beginDestroy();
    // A main window on its way out takes its pages with it.
    const bool ownerGoing = owner() && owner()->destroying();
    if (!ownerGoing) {
        try {
            ClearMenu();
        } catch (...) {
            LogSwallowedError("the clearing of the page menu");
        }
    }
    if (TfrmMainMenu* d = designer_.get()) d->free();
    if (TfrmTreeTask* t = tree_.get()) t->free();
    if (!ownerGoing) RestoreOwnerMenu();
    freeComponents();
}

bool TcsPageMenu::readBool(const std::string& Section, const std::string& Key, bool Default,
                           const std::string& Caption) {
    TcsCommonSetting* s = Settings ? Settings : csCommonSetting;
    return s ? s->ReadBool(Section, Key, Default, Caption) : Default;
}

bool TcsPageMenu::Allowed(int Code) const { return User && User->HasRight(GetRightsKind(Code), Code); }

void TcsPageMenu::setItemName(ui::Component* Item, int Code) {
    Item->setName("Item" + std::to_string(++ItemCounter) + "_" + std::to_string(Code));
}

void TcsPageMenu::ItemClick(ui::Component* Sender) {
    if (OnItemClick) OnItemClick(Sender);
}

ui::PopupMenu* TcsPageMenu::SectionMenu(ui::ToolButton* Section) {
    return Section ? Section->dropdownMenu() : nullptr;
}

void TcsPageMenu::preparePictureBar(bool KeepSize) {
    if (!PictureBar) {
        PictureBar = make<TcsCoolBar>("PictureBar");
        PictureBar->TableName = "PicList";
        PictureBar->DataBaseName = DataBaseName;
        PictureBar->ShowCaption = true;
    }
    if (readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "LARGEBUTTONS48x48", false, "Большие кнопки 48x48"))
        PictureBar->SetSizeImage(csSizeImage::Large48);
    else if (readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "LARGEBUTTONS", true, "Большие кнопки"))
        PictureBar->SetSizeImage(csSizeImage::Large);
    else if (!KeepSize)
        PictureBar->SetSizeImage(csSizeImage::Small);
}

bool TcsPageMenu::MakeMenu(bool Theme) {
    ThemeMode = Theme;
    if (pctrl && !DataBaseName.empty()) {
        preparePictureBar(ThemeMode);
        HotKeys.clear();
        HideDisabledItems = readBool("ИНТЕРФЕЙС", "HIDEDISABLEITEM", false, "Скрывать недоступные пункты меню");
        PictureBar->ShowText = readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "SHOWTEXT", true, "Показывать текст");
        ShowButtons = readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "SHOWBUTTONS", true, "Показывать кнопки на панели");
        if (!ThemeMode) PictureBar->ShowHint = readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "SHOWHINT", true, "Показывать панели");
        if (ThemeMode) LoadPictures();
        ClearMenu();

        struct Showing {
            ui::PageControl* p;
            ~Showing() { p->setVisible(true); }
        } showing{pctrl};
        const std::string list = userList(User ? User->UserPageMenu : std::string());
        const TSqlCondition where = SQLWhereFromCommaString(list, "Id");
        const std::string sql = where.Text.empty()
                                    ? std::string("Select * from USERSSHEETSETTING order by nomer , id ")
                                    : "Select * from USERSSHEETSETTING where " + where.Text + " order by nomer, id";
        const TSelectedRows rows = SelectRows(DataBaseName, sql, where.Params);
        pctrl->setMultiLine(readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "MULTILINE", false, "Отображать страницы в несколько линий"));
        bool hasSeance = false;
        for (size_t i = 0; i < rows.Rows.size() && User && User->IsLogged; ++i)
            buildPage(Trim(rows.Field(i, "Name").asString()), int(rows.Field(i, "Id").asInt64()),
                      rows.Field(i, "SheetMenu").asString(), rows.Field(i, "SheetCoolBar").asString(), hasSeance);
        if (!hasSeance) {
            auto* page = AddPage(pctrl, "tsSeance");
            page->setCaption("Сеанс");
            addSeanceButtons(page, false);
        }
        if (pctrl->pageCount() > 0) pctrl->setActivePageIndex(0);
        MakeConfigurations();
    }
    if (pctrl) pctrl->OnChange = [this](ui::Component* s) { PageChange(s); };
    PageChange(pctrl);
    return true;
}

void TcsPageMenu::buildPage(const std::string& Caption, int Id, const std::string& SheetMenu,
                            const std::string& SheetCoolBar, bool& HasSeance) {
    const std::vector<TSheetMenuSection> sections = ParseSheetMenu(SheetMenu);
    // A page of a module's sections goes with its module's condition: when
    // not one of its items may show (the salary page without the salary
    // section), it is not made.
    bool buttons = false;
    for (const std::string& line : SqlTextLines(SheetCoolBar))
        for (const TCoolBarLine& bar : ParseSheetCoolBar(line))
            if (!bar.Buttons.empty()) buttons = true;
    if (SectionOff && !buttons) {
        bool any = false, on = false;
        for (const TSheetMenuSection& s : sections)
            for (const TSheetMenuItem& item : s.Items) {
                if (item.Caption.empty() || item.Caption[0] == '-') continue;
                any = true;
                if (!SectionOff(item.Code)) on = true;
            }
        if (any && !on) return;
    }
    TcsTabSheet* page = AddPage(pctrl, "ts_" + std::to_string(Id));
    page->setCaption(Caption);
    const bool seance = isSeance(Caption);
    HasSeance = HasSeance || seance;
    // Sections from the last line to the first, each placed first: they
    // show in stored order.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        ui::ToolButton* section = AddMainMenu(page, it->Caption);
        for (const TSheetMenuItem& item : it->Items) {
            // Theme mode drops a separator that would come first in its sub-menu.
            if (ThemeMode && item.Caption == "-" && SectionMenu(section)->items().count() == 0) continue;
            AddMenuItem(section, item.Caption, item.Code, item.HotKey);
        }
    }
    // A stored Сеанс page shows "Сеанс" and "Помощь" ahead of its own sections.
    if (seance) addSeanceButtons(page, true);
    for (const std::string& line : SqlTextLines(SheetCoolBar)) {
        // Theme mode makes a bar only of a line with entries.
        if (ThemeMode && line.find(';') == std::string::npos) continue;
        const std::vector<TCoolBarLine> parsed = ParseSheetCoolBar(line);
        if (parsed.empty()) continue;
        ui::ToolBar* bar = AddToolBar(page, parsed[0].Caption);
        if (!ShowButtons) continue;
        // Stored from the last button to the first; each is placed first.
        for (auto it = parsed[0].Buttons.rbegin(); it != parsed[0].Buttons.rend(); ++it)
            AddButton(bar, it->Caption, it->Picture, it->Code);
    }
}

ui::PopupMenu* TcsPageMenu::mirror(ui::ToolButton* Button, ui::MenuItem* Item) {
    auto* popup = Button->make<ui::PopupMenu>();
    if (!Item) return popup;
    std::function<void(ui::MenuItem*, ui::MenuItem*)> copy = [&](ui::MenuItem* from, ui::MenuItem* to) {
        for (ui::MenuItem* i : from->items()) {
            ui::Watch<ui::MenuItem> source(i);
            ui::MenuItem* m = to->add(i->caption(), i->shortCut(), [source](ui::Component*) {
                if (ui::MenuItem* s = source.get()) s->click();
            });
            m->setEnabled(i->enabled());
            m->setVisible(i->visible());
            copy(i, m);
        }
    };
    copy(Item, &popup->items());
    return popup;
}

void TcsPageMenu::addSeanceButtons(TcsTabSheet* Page, bool SeanceFirst) {
    // "Сеанс" drops down item 0 of the main window's menu, "Помощь" item 1.
    auto button = [&](const char* name, const char* caption, int item) {
        auto* b = Put<ui::ToolButton>(Page->MenuBar, std::string(name));
        b->setCaption(caption);
        ui::MenuItem* source = Menu && Menu->items().count() > item ? Menu->items().items()[item] : nullptr;
        b->setDropdownMenu(mirror(b, source));
        return b;
    };
    ui::ToolButton* seance = button("tbSeance", "Сеанс", 0);
    ui::ToolButton* help = button("tbHelp", "Помощь", 1);
    // The page added for want of a stored one gets them as the placement
    // rule leaves them: "Помощь" first.
    SetIndexInParent(seance, SeanceFirst ? 0 : 1);
    SetIndexInParent(help, SeanceFirst ? 1 : 0);
}

void TcsPageMenu::ClearMenu() {
    ui::NotifyEvent saved = std::move(OnChangePage);
    OnChangePage = nullptr;
    if (pctrl) {
        pctrl->OnChange = nullptr;
        std::vector<ui::Watch<ui::TabSheet>> pages;
        for (ui::TabSheet* p : pctrl->pages()) pages.emplace_back(p);
        for (auto& w : pages)
            if (ui::TabSheet* p = w.get()) p->free();
    }
    if (ConfigBar) {
        std::vector<ui::Watch<ui::ToolButton>> buttons;
        for (ui::ToolButton* b : ConfigBar->buttons()) buttons.emplace_back(b);
        for (auto& w : buttons)
            if (ui::ToolButton* b = w.get()) b->free();
    }
    OnChangePage = std::move(saved);
}

TcsTabSheet* TcsPageMenu::AddPage(ui::PageControl* PageControl, const std::string& Name) {
    ui::Component* owner = PageControl->form() ? static_cast<ui::Component*>(PageControl->form()) : this;
    return new TcsTabSheet(owner, PageControl, Name);
}

ui::ToolButton* TcsPageMenu::AddMainMenu(TcsTabSheet* Page, const std::string& Caption) {
    auto* b = Put<ui::ToolButton>(Page->MenuBar);
    b->setCaption(Caption);
    b->setDropdownMenu(b->make<ui::PopupMenu>());
    PlaceFirst(b);
    return b;
}

ui::MenuItem* TcsPageMenu::AddMenuItem(ui::ToolButton* Section, const std::string& Caption, int Code,
                                       const std::string& HotKey) {
    ui::PopupMenu* menu = SectionMenu(Section);
    if (!menu) return nullptr;
    const bool separator = !Caption.empty() && Caption[0] == '-';
    const std::string note = separator ? std::string() : offNote(Code);
    if (!separator && SectionOff && SectionOff(Code) && note.empty()) return nullptr;
    const bool allowed = Allowed(Code);
    if (HideDisabledItems && !allowed && !separator) return nullptr;
    ui::MenuItem* item = menu->items().add(Caption);
    setItemName(item, Code);
    if (!note.empty()) item->setHint(note);
    if (!HotKey.empty()) {
        item->setShortCut(ui::textToShortCut(HotKey));
        HotKeys[Code] = HotKey;
    }
    item->OnClick = [this](ui::Component* s) { ItemClick(s); };
    item->setEnabled(allowed);
    return item;
}

ui::ToolBar* TcsPageMenu::AddToolBar(TcsTabSheet* Page, const std::string& Caption) {
    const int size = PictureBar ? PictureBar->PixelSize() : 16;
    auto* bar = Put<ui::ToolBar>(Page->CoolBar, FreeName(Page, Page->CoolBar->name() + "_tbr",
                                                         int(Page->CoolBar->children().size())));
    bar->setAlign(ui::Align::Left);
    bar->setHeight(size >= 48 ? 54 : size >= 32 ? 36 : 22);
    bar->setCaption(Caption);
    bar->setHint(Caption);
    bar->setShowHint(PictureBar && PictureBar->ShowHint);
    // Buttons with captions are wide enough for a word under the picture.
    const bool captions = PictureBar && PictureBar->ShowCaption && PictureBar->ShowText;
    bar->setButtonSize(captions ? std::max(size + 8, 72) : size + 8, size + 6);
    if (PictureBar) {
        bar->setImages(PictureBar->Images);
        bar->setDisabledImages(PictureBar->DisabledImages);
        bar->setHotImages(PictureBar->HotImages);
        bar->setShowCaptions(PictureBar->ShowCaption && PictureBar->ShowText);
        if (PictureBar->ShowText) SetBandText(bar, Caption);
    }
    bar->setWidth(40);
    Page->CoolBar->setVisible(ShowButtons);
    return bar;
}

int TcsPageMenu::pictureIndex(int Picture) {
    if (Picture < 0) return 0;
    if (ThemeMode) {
        auto it = PictureMap.find(Picture);
        return it == PictureMap.end() ? -1 : it->second;
    }
    return PictureBar ? PictureBar->AddPicture(Picture) : -1;
}

std::string TcsPageMenu::offNote(int Code) const {
    if (!SectionOff || !SectionOffNote || !SectionOff(Code)) return {};
    return SectionOffNote(Code);
}

ui::ToolButton* TcsPageMenu::AddButton(ui::ToolBar* Bar, const std::string& Caption, int Picture, int Code) {
    const std::string note = offNote(Code);
    if (SectionOff && SectionOff(Code) && note.empty()) return nullptr;
    const bool allowed = Allowed(Code);
    if (HideDisabledItems && !allowed) return nullptr;
    auto* b = Put<ui::ToolButton>(Bar);
    b->setCaption(Caption);
    b->setImageIndex(pictureIndex(Picture));
    setItemName(b, Code);
    b->setHint(note.empty() ? Caption : Caption + ": " + note);
    b->setShowHint(true);
    b->OnClick = [this](ui::Component* s) { ItemClick(s); };
    b->setEnabled(allowed);
    PlaceFirst(b);
    Bar->setWidth(std::max(40, BandWidth(*Bar)));
    return b;
}

void TcsPageMenu::LoadPictures() {
    PictureMap.clear();
    if (!PictureBar) return;
    for (ui::ImageList* l : {PictureBar->Images, PictureBar->DisabledImages, PictureBar->HotImages}) l->clear();
    const TSelectedRows rows =
        SelectRows(DataBaseName, "Select id from " + qx::db::sqlIdentifier(PictureBar->TableName) + " order by id");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = int(rows.Field(i, "id").asInt64());
        try {
            PictureMap[id] = PictureBar->AddPicture(id);
        } catch (const std::exception&) {
        }
    }
}

void TcsPageMenu::PageChange(ui::Component*) {
    try {
        if (!pctrl || pctrl->pageCount() == 0 || !pctrl->activePage()) return;
        ui::TabSheet* page = pctrl->activePage();
        const std::string name = page->name();
        ActivePageId = name.size() > 3 ? NumberOr(name.substr(3, 10), 0) : 0;
        ActivePageName = page->caption();
        if (OnChangePage) OnChangePage(this);
    } catch (const std::exception&) {
    }
}

void TcsPageMenu::MakeConfigurations() {
    if (!readBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "SHOWCONFIGURATIONS", false, "Предлагать выбор конфигураций")) {
        if (ConfigScroller) ConfigScroller->free();
        ConfigScroller = nullptr;
        ConfigBar = nullptr;
        ConfigSheets.clear();
        return;
    }
    const std::string list = userList(User ? User->UserConfigurations : std::string());
    const TSqlCondition where = SQLWhereFromCommaString(list, "Id");
    const std::string sql = where.Text.empty()
                                ? std::string("Select * from USERSCONFIGURATIONS order by nomer desc, id desc")
                                : "Select * from USERSCONFIGURATIONS where " + where.Text +
                                      " order by nomer desc, id desc";
    const TSelectedRows rows = SelectRows(DataBaseName, sql, where.Params);
    if (ConfigBar) {
        std::vector<ui::Watch<ui::ToolButton>> buttons;
        for (ui::ToolButton* b : ConfigBar->buttons()) buttons.emplace_back(b);
        for (auto& w : buttons)
            if (ui::ToolButton* b = w.get()) b->free();
        ConfigSheets.clear();
    } else if (pctrl->parent()) {
        ConfigScroller = pctrl->parent()->add<ui::Panel>("ConfigScroller");
        ConfigScroller->setAlign(ui::Align::Bottom);
        ConfigScroller->setHeight(25);
        ConfigBar = ConfigScroller->add<ui::ToolBar>("ConfigBar");
        ConfigBar->setAlign(ui::Align::Client);
        ConfigBar->setShowCaptions(true);
        ConfigBar->setButtonSize(120, 22);
    }
    if (!ConfigBar) return;
    ui::ToolButton* last = nullptr;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = int(rows.Field(i, "Id").asInt64());
        ui::ToolButton* b = ConfigBar->addButton("tbcb_" + std::to_string(id), Trim(rows.Field(i, "Name").asString()));
        b->setStyle(ui::ToolButton::Style::Check);
        b->setHint(Trim(rows.Field(i, "Description").asString()));
        b->setShowHint(true);
        b->OnClick = [this](ui::Component* s) { ConfigurationClick(s); };
        ConfigSheets[id] = Trim(rows.Field(i, "Sheets").asString()) + ",";
        last = b;
    }
    if (last) {
        last->setDown(true);
        ConfigurationClick(last);
    }
}

void TcsPageMenu::ConfigurationClick(ui::Component* Sender) {
    if (!Sender || Sender->name().rfind("tbcb_", 0) != 0 || !pctrl) return;
    // One button of the group is always down.
    if (auto* b = dynamic_cast<ui::ToolButton*>(Sender); b && ConfigBar)
        for (ui::ToolButton* o : ConfigBar->buttons()) o->setDown(o == b);
    const std::string sheets = ConfigSheets[NumberOr(Sender->name().substr(5), 0)];
    ui::TabSheet* first = nullptr;
    const std::vector<ui::TabSheet*> pages = pctrl->pages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        ui::TabSheet* p = *it;
        const std::string id = p->name().size() > 3 ? p->name().substr(3) : std::string();
        const bool in = sheets.find("," + id + ",") != std::string::npos;
        p->setTabVisible(in || isSeance(p->caption()));
        if (in) first = p;
    }
    if (first) {
        pctrl->setActivePage(first);
        first->realign();
    }
}
