#pragma once

// The page menu: the main window's menu when ИНТЕРФЕЙС/UseAnyMenuSet is on.
// A row of pages (table USERSSHEETSETTING, composed in the menu page
// designer) each carries menu sections with drop-down items and picture tool
// bars; every item and button stands for a section code and is named
// "Item" + counter + "_" + code, which the main window's item handler reads
// back. Which pages a user sees comes from his page lists, which items are
// enabled (or built at all) from his rights; a bar of configurations
// switches between named sets of pages.
//
// Two presentations: tool-bar mode (a page is a TcsTabSheet: a tool bar of
// section buttons over a cool bar of picture tool bars) and theme mode (a
// page holds one bar with the section sub-menus and bars of large picture
// buttons; the Сеанс page uses the main window's fixed bar).

#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/PageMenuFormat.h"
#include "ui/grids/csCoolBar.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TUser;
class TcsCommonSetting;
class TfrmMainMenu;
class TfrmTreeTask;

// A page of tool-bar mode and of the designer: a tool bar of section
// buttons at the top and a cool bar of picture tool bars below it.
class TcsTabSheet : public qx::ui::TabSheet {
public:
    // Made on PageControl with this name; the children are named Name +
    // "_tbr" and Name + "_cbr".
    TcsTabSheet(qx::ui::Component* owner, qx::ui::PageControl* PageControl, const std::string& Name);
    std::string className() const override { return "TcsTabSheet"; }
    qx::ui::ToolBar* MenuBar = nullptr;
    qx::ui::Panel* CoolBar = nullptr;
    // The picture tool bars (bands) in band order.
    std::vector<qx::ui::ToolBar*> Bands() const;
    // The section buttons in order.
    std::vector<qx::ui::ToolButton*> Sections() const { return MenuBar->buttons(); }
};

// The page a control of a page belongs to (the owner of everything built on
// it, so that freeing a page, a bar or a button frees what is on it); the
// control itself off a page.
qx::ui::Component* PageOwner(qx::ui::Control* Control);
// Makes a control owned by the page of Parent and placed into Parent.
template <class T>
T* Put(qx::ui::Control* Parent, const std::string& Name = {}) {
    T* c = PageOwner(Parent)->make<T>(Name);
    c->setParent(Parent);
    return c;
}
// The place of a control among its parent's children (the order bars show
// them in), and a move to another place.
int IndexInParent(const qx::ui::Control* Control);
void SetIndexInParent(qx::ui::Control* Control, int Index);
// The integer of a text, or Default when the text is no integer.
int NumberOr(std::string_view Text, int Default);
// Base + the first number from From on that names no component of Owner.
std::string FreeName(qx::ui::Component* Owner, const std::string& Base, int From);

// Buttons of a tool bar in the order they show (a band's text label skipped).
std::vector<qx::ui::ToolButton*> BarButtons(const qx::ui::ToolBar& Bar);
// Puts a button first on its tool bar (after a band's text label).
void PlaceFirst(qx::ui::ToolButton* Button);
// The text a picture tool bar shows ahead of its buttons (a label first on
// the bar), null when it shows none.
qx::ui::Label* BandText(const qx::ui::ToolBar& Band);
// Shows Text ahead of the band's buttons: the label is made when missing.
qx::ui::Label* SetBandText(qx::ui::ToolBar* Band, const std::string& Text);
// The width the band's text and buttons take.
int BandWidth(const qx::ui::ToolBar& Band);

class TcsPageMenu : public qx::ui::Component {
public:
    explicit TcsPageMenu(qx::ui::Component* owner = nullptr);
    ~TcsPageMenu() override;
    std::string className() const override { return "TcsPageMenu"; }

    std::string DataBaseName;
    qx::ui::PageControl* pctrl = nullptr;
    // Items 0 and 1 are "Сеанс" and "Помощь".
    qx::ui::MainMenu* Menu = nullptr;
    qx::ui::NotifyEvent OnItemClick;
    TUser* User = nullptr;
    TcsCommonSetting* Settings = nullptr;
    // Theme mode: the fixed bar of the main window (the bar of the Сеанс page).
    qx::ui::ToolBar* FixedBar = nullptr;
    qx::ui::NotifyEvent OnRebuildTreeTask;
    qx::ui::NotifyEvent OnChangePage;

    bool ThemeMode = false;
    bool HideDisabledItems = false, ShowButtons = true;
    int ItemCounter = 0;
    TcsCoolBar* PictureBar = nullptr;
    // Theme mode: picture id -> image index (-1 for a picture without images).
    std::map<int, int> PictureMap;
    // Code -> hot key text of every item built with a hot key.
    std::map<int, std::string> HotKeys;
    int ActivePageId = 0;
    std::string ActivePageName;
    qx::ui::Panel* ConfigScroller = nullptr;
    qx::ui::ToolBar* ConfigBar = nullptr;
    std::map<int, std::string> ConfigSheets;

    // Clears and builds the pages for the current user; True.
    bool MakeMenu(bool ThemeMode);
    void ClearMenu();
    static int GetRightsKind(int Code) { return ::GetRightsKind(Code); }
    void ItemClick(qx::ui::Component* Sender);
    void PageChange(qx::ui::Component* Sender);
    void MakeConfigurations();
    void ConfigurationClick(qx::ui::Component* Sender);
    void LoadPictures();

    // Tool-bar mode builders.
    TcsTabSheet* AddPage(qx::ui::PageControl* PageControl, const std::string& Name);
    qx::ui::ToolButton* AddMainMenu(TcsTabSheet* Page, const std::string& Caption);
    qx::ui::MenuItem* AddMenuItem(qx::ui::ToolButton* Section, const std::string& Caption, int Code,
                                  const std::string& HotKey = {});
    qx::ui::ToolBar* AddToolBar(TcsTabSheet* Page, const std::string& Caption);
    qx::ui::ToolButton* AddButton(qx::ui::ToolBar* Bar, const std::string& Caption, int Picture, int Code);

    // Whether the user may use the code.
    bool Allowed(int Code) const;
    // The note of a code whose section is off (empty: none, or it is on).
    std::string offNote(int Code) const;
    // A code whose section is off in this enterprise (its module's condition
    // does not hold) gets no item and no button; empty: none is.
    std::function<bool(int Code)> SectionOff;
    // What such a section says instead of opening (the setting that holds
    // it back and where it is): with a text the item stays in its place,
    // its hint the text, its click showing it.
    std::function<std::string(int Code)> SectionOffNote;
    // The menu of a section button (its drop-down).
    static qx::ui::PopupMenu* SectionMenu(qx::ui::ToolButton* Section);

    // ---- the designer ----------------------------------------------------------------
    void EditMenu();
    void LoadSheetsSetting(const std::string& DataBaseName);
    void SaveSheets(const std::string& DataBaseName);
    void RebuildTreeTask();
    void DesignerCloseQuery(bool& CanClose);
    void RestoreOwnerMenu();
    TfrmMainMenu* Designer() const { return designer_.get(); }
    TfrmTreeTask* TreeTask() const { return tree_.get(); }
    // The main window whose menu bar the designer takes away while open.
    qx::ui::Form* OwnerForm = nullptr;
    qx::ui::MainMenu* SavedOwnerMenu = nullptr;

private:
    // Makes the picture bar when missing and sets its size from the settings
    // (theme mode keeps the size it has without the large-button settings).
    void preparePictureBar(bool KeepSize);
    void makeTreeTask();
    // A picture button of the current presentation.
    int pictureIndex(int Picture);
    void setItemName(qx::ui::Component* Item, int Code);
    void buildPage(const std::string& Caption, int Id, const std::string& SheetMenu, const std::string& SheetCoolBar,
                   bool& HasSeance);
    void addSeanceButtons(TcsTabSheet* Page, bool SeanceFirst);
    qx::ui::PopupMenu* mirror(qx::ui::ToolButton* Button, qx::ui::MenuItem* Item);
    bool readBool(const std::string& Section, const std::string& Key, bool Default, const std::string& Caption);

    qx::ui::Watch<TfrmMainMenu> designer_;
    qx::ui::Watch<TfrmTreeTask> tree_;
};
