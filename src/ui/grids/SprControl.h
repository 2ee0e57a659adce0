#pragma once

// The search edits of the list windows.
//
// `TqxIncrementalSearch` follows the user's typing: 300 ms after the last
// key (on the application's clock) it moves a table to the nearest key, or
// reopens a search query with the text as a bound LIKE pattern, then fires
// AfterChange so that the form may requery or filter its loaded rows
// locally. Characters typed into the bound grid go into the edit.
//
// `TqxContextSearch` is hidden until F7 (or Shift+F7) and on Enter finds the
// next record whose field contains the text.
//
// Typed text never becomes SQL text: "*" is the only wildcard, every "%",
// "_" and "\" typed is escaped and the search query's
// ":Search" parameter gets an ESCAPE clause when it has none.

#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/TypeDataset.h"
#include "ui/grids/qxDbGrid.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TcsQuery;
class TcsTable;
class TWaitMessage;

// A character a search may hold: a Latin or Cyrillic letter, a digit or one
// of - _ . , space + = * % ' / \ ( ).
bool IsSearchChar(char32_t C);
bool IsSearchChar(std::string_view S);

// The like symbol in use ("%" unless the program's setting says otherwise).
std::string LikeSymbol();
// A typed text as a LIKE pattern escaped with "\": "*" becomes the like
// symbol, everything else (also "%" and "_") is literal.
std::string LikePatternOf(const std::string& Text);
// The statement with " ESCAPE '\'" after its ":Search" parameter where missing.
std::string WithSearchEscape(const std::string& SQLText);
// Whether a value matches a typed pattern ("*" matches any run of
// characters; the rest literally).
bool LikeMatches(const std::string& Value, const std::string& Pattern);
// The field a search query filters with LIKE, taken from its text; empty
// when none.
std::string SearchFieldOfSql(const std::string& SQLText);

class TqxIncrementalSearch : public TcsTextEdit {
public:
    using TSearchExitEvent = std::function<void(qx::ui::Component* Sender, bool& RepeatSearch)>;
    using TDataSetNotifyEvent = std::function<void(qx::db::DataSet* DataSet)>;

    explicit TqxIncrementalSearch(qx::ui::Component* owner = nullptr);
    ~TqxIncrementalSearch() override;
    std::string className() const override { return "TqxIncrementalSearch"; }

    qx::db::DataSet* TableForSearch = nullptr;
    TcsQuery* Query = nullptr;
    qx::db::DataSet* QuerySearch = nullptr;
    qx::db::DataSource* QueryDataSource = nullptr;
    qx::ui::NotifyEvent AfterChange, AfterSearch;
    bool DoSetFocus = false;
    std::string LikeFieldName;
    bool LikeUpper = true;
    std::string SearchField;
    TSearchExitEvent OnSearchExit;
    TDataSetNotifyEvent OnChangeDataSet;

    TqxDBGrid* CurrentControl() const { return dynamic_cast<TqxDBGrid*>(grid_.get()); }
    void SetCurrentControl(TqxDBGrid* Grid);
    int LikeStartLength() const;
    void SetLikeStartLength(int N);
    int LikeMinLength() const;
    void SetLikeMinLength(int N);
    // The two lengths read when a search first needs them (the first key
    // typed, the grid's data info) instead of now; Read gives the start and
    // the local length. Setting a length drops a reader not yet asked.
    void SetLikeLengthsReader(std::function<std::pair<int, int>()> Read);
    const std::string& LastText() const { return lastText_; }
    bool TypingMode() const { return typing_; }
    qx::ui::Timer* SearchTimer() const { return timer_; }
    const std::string& HintText() const { return hintText_; }

    void ClearText();
    void ShowHint(const std::string& Text);
    void SetFoundStyle();
    void SetEditStyle();
    bool ApplyLikeFilter();
    bool CancelLikeFilter();
    void StripFragmentSymbols();
    static std::string MoreCharsText(int N);

    void TimerTick();
    virtual void SearchInTable();
    virtual void SearchInQuery();
    // A key pressed in the bound grid.
    void GridKeyPress(char32_t& Ch);

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    // The exit handling: a pending text is searched, found style, the
    // grid takes the focus back.
    void EndSearch();
    // While the person types, any move of TableForSearch that the search
    // did not make itself ends the search (once; typing arms it again).
    void HookTableScroll();
    void UnhookTableScroll();
    bool TableScrollHooked() const { return scrollArmed_; }

protected:
    void doEnter() override;
    void doExit() override;
    // Any grid: the older edit is bound to the platform's grid.
    void BindGrid(qx::ui::DataGrid* Grid);
    qx::ui::DataGrid* BoundGrid() const { return grid_.get(); }
    // The older generation: the timer runs from creation and keys do not
    // restart it; leaving removes its handler, typing and entering put it
    // back; Backspace reports the grid as the sender of AfterChange.
    void SetOlder();

private:
    bool dataSetEditing() const;
    void armTimer();

    qx::ui::Timer* timer_ = nullptr;
    qx::ui::Watch<qx::ui::DataGrid> grid_;
    bool older_ = false;
    qx::ui::Label* hintLabel_ = nullptr;
    std::string lastText_, hintText_;
    bool typing_ = false;
    // Asks the reader once, if one waits.
    void readLikeLengths() const;
    mutable int likeStartLength_ = 0, likeMinLength_ = 0;
    mutable std::function<std::pair<int, int>()> likeLengthsReader_;
    qx::db::DataSet* scrollHooked_ = nullptr;
    bool scrollArmed_ = false, searchingTable_ = false;
    // Set while the edit is being left: handing the focus to the grid from
    // there must not leave the edit a second time.
    bool exiting_ = false;
};

class TqxContextSearch : public TcsTextEdit {
public:
    using TDataSetNotifyEvent = std::function<void(qx::db::DataSet* DataSet)>;

    explicit TqxContextSearch(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TqxContextSearch"; }

    qx::db::DataSet* TableForSearch = nullptr;
    TcsQuery* Query = nullptr;
    qx::db::DataSet* QuerySearch = nullptr;
    qx::db::DataSource* QueryDataSource = nullptr;
    qx::ui::NotifyEvent AfterChange;
    std::string FieldName;
    bool HideOnExit = false;
    TDataSetNotifyEvent OnChangeDataSet;

    TqxDBGrid* CurrentControl() const { return dynamic_cast<TqxDBGrid*>(grid_.get()); }
    void SetCurrentControl(TqxDBGrid* Grid);
    const std::string& LastText() const { return lastText_; }

    void ShowSearch();
    virtual void DoSearch();
    virtual void SearchInTable();
    virtual void SearchInQuery();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // The wait window of the table search, made on first use.
    TWaitMessage* WaitWindow() const { return wait_; }

protected:
    void doExit() override;
    void BindGrid(qx::ui::DataGrid* Grid);
    qx::ui::DataGrid* BoundGrid() const { return grid_.get(); }
    // The older generation: its menu items are looked for at the top level
    // only, and leaving empties the edit without remembering the text.
    bool older_ = false;

private:
    qx::ui::Watch<qx::ui::DataGrid> grid_;
    std::string lastText_;
    TWaitMessage* wait_ = nullptr;
};

// The older search edits, kept for older forms: bound to any data grid,
// otherwise the searches above (see SetOlder for what differs).
class TIncrementalSearch : public TqxIncrementalSearch {
public:
    explicit TIncrementalSearch(qx::ui::Component* owner = nullptr) : TqxIncrementalSearch(owner) { SetOlder(); }
    std::string className() const override { return "TIncrementalSearch"; }
    qx::ui::DataGrid* CurrentControl() const { return BoundGrid(); }
    void SetCurrentControl(qx::ui::DataGrid* Grid) { BindGrid(Grid); }
};

class TContextSearch : public TqxContextSearch {
public:
    explicit TContextSearch(qx::ui::Component* owner = nullptr) : TqxContextSearch(owner) { older_ = true; }
    std::string className() const override { return "TContextSearch"; }
    qx::ui::DataGrid* CurrentControl() const { return BoundGrid(); }
    void SetCurrentControl(qx::ui::DataGrid* Grid) { BindGrid(Grid); }
};

// ---- popup menus that mirror a navigator -----------------------------------------------------

class TDBNavigator1;
class TcsInsBDBGrid;
class TcsStatusBar;
class TcsFormSpr;

class TcsDbNavigator;

// The commands a navigator popup mirrors, in menu order; each navigator
// maps them to its own buttons.
enum TNavPopupCommand {
    npEdit, npInsert, npCopy, npDelete, npRefresh, npFilter, npFilterOff, npPrint, npPreview, npFullWindow, npExit
};
constexpr int NavPopupCommandCount = 11;

// A popup menu that mirrors a navigator tool bar: the same commands with
// fixed hot keys, shown, hidden and enabled like the navigator's buttons.
class TNavigatorPopup : public qx::ui::PopupMenu {
public:
    using TSprPopupPopup = std::function<void(qx::ui::Component* Sender, int X, int Y, bool& DoShowPopup)>;
    ~TNavigatorPopup() override;

    TSprPopupPopup SprPopupPopup;

    // Shows, hides, enables and disables the items as the navigator's
    // buttons; parks the hot keys of hidden disabled named items.
    void CheckItems();
    void Popup(int X, int Y);
    // Before a key or the pointer reaches the items: CheckItems, so that the
    // hot keys follow the buttons as they stand (a dataset opened or closed
    // since, a button locked or shown).
    void refreshItems() override;
    const std::vector<std::string>& ParkedHotKeys() const { return parked_; }
    qx::ui::MenuItem* MenuMenuItem() const { return menuItem_; }
    qx::ui::MenuItem* PropertiesItem() const { return CommandItem(npFullWindow); }
    qx::ui::MenuItem* CommandItem(TNavPopupCommand Command) const { return commandItems_[size_t(Command)]; }

protected:
    explicit TNavigatorPopup(qx::ui::Component* owner);
    // Builds the items once ("Меню" and a separator before the items the
    // menu already holds, the rest after them) and binds the navigator.
    void BindNavigator(qx::ui::Component* Navigator);
    qx::ui::Component* BoundNavigator() const { return navigator_.get(); }
    // The navigator's button of a command (none without a navigator).
    virtual qx::ui::ToolButton* CommandButton(TNavPopupCommand Command) const = 0;
    virtual void ClickCommand(TNavPopupCommand Command) = 0;

private:
    void clickItem(TNavPopupCommand Command);
    qx::ui::Watch<qx::ui::Component> navigator_;
    std::array<qx::ui::MenuItem*, NavPopupCommandCount> commandItems_{};
    qx::ui::MenuItem* menuItem_ = nullptr;
    std::vector<std::string> parked_;
};

// The popup of the newer navigator tool bar.
class TSprPopup : public TNavigatorPopup {
public:
    explicit TSprPopup(qx::ui::Component* owner = nullptr) : TNavigatorPopup(owner) {}
    std::string className() const override { return "TSprPopup"; }
    QX_ANCESTRY(TSprPopup, qx::ui::PopupMenu)

    TDBNavigator1* DBNavigator() const;
    void SetDBNavigator(TDBNavigator1* Navigator);

protected:
    qx::ui::ToolButton* CommandButton(TNavPopupCommand Command) const override;
    void ClickCommand(TNavPopupCommand Command) override;
};

// The popup of the classic navigator panel.
class TcsPopup : public TNavigatorPopup {
public:
    explicit TcsPopup(qx::ui::Component* owner = nullptr) : TNavigatorPopup(owner) {}
    std::string className() const override { return "TcsPopup"; }
    QX_ANCESTRY(TcsPopup, qx::ui::PopupMenu)

    TcsDbNavigator* DBNavigator() const;
    void SetDBNavigator(TcsDbNavigator* Navigator);

protected:
    qx::ui::ToolButton* CommandButton(TNavPopupCommand Command) const override;
    void ClickCommand(TNavPopupCommand Command) override;
};

// The popup of a list window whose commands are tool buttons of its own
// (a tool bar built by the window, not a navigator): the commands' buttons
// are given one by one, a command without a button has no item shown.
class TToolButtonsPopup : public TNavigatorPopup {
public:
    explicit TToolButtonsPopup(qx::ui::Component* owner = nullptr) : TNavigatorPopup(owner) {}
    std::string className() const override { return "TSprPopup"; }
    QX_ANCESTRY(TToolButtonsPopup, qx::ui::PopupMenu)

    // Builds the items (as a navigator's popup does) for the buttons given.
    void SetButtons(const std::vector<std::pair<TNavPopupCommand, qx::ui::ToolButton*>>& Buttons);

protected:
    qx::ui::ToolButton* CommandButton(TNavPopupCommand Command) const override;
    void ClickCommand(TNavPopupCommand Command) override;

private:
    std::array<qx::ui::Watch<qx::ui::ToolButton>, NavPopupCommandCount> buttons_{};
};

// ---- the reference list window -----------------------------------------------------------------


class TFormSprList : public qx::ui::Component {
public:
    explicit TFormSprList(qx::ui::Component* owner = nullptr, bool OwnColumns = false);
    ~TFormSprList() override;
    std::string className() const override { return "TFormSprList"; }

    TcsFormSpr* Form = nullptr;
    qx::ui::Panel* BottomPanel = nullptr;
    TDBNavigator1* Navigator = nullptr;
    TcsInsBDBGrid* Grid = nullptr;
    TSprPopup* Popup = nullptr;
    TqxIncrementalSearch* Search = nullptr;
    TqxContextSearch* ContextSearch = nullptr;
    qx::db::DataSource DataSource;
    TcsStatusBar* StatusBar = nullptr;
    std::string TableName;
    qx::db::DataSet* DataSet = nullptr;
    TcsTypeDataset DatasetKind = csUnknownDataset;
    bool OwnColumns = false;
    std::string PendingSearchText;

    const std::string& CodeField() const { return codeField_; }
    void SetCodeField(const std::string& Name);
    const std::string& NameField() const { return nameField_; }
    void SetNameField(const std::string& Name);
    int CodeWidth() const { return codeWidth_; }
    void SetCodeWidth(int Width);

    virtual qx::ui::ModalResult Execute();
    virtual void SetDataSet(qx::db::DataSet* DataSet);
    virtual void GridKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void FilterOffClick();
    void SizeColumns();

private:
    qx::ui::Watch<qx::ui::Form> form_;  // the window may go first when the application resets
    std::string codeField_, nameField_;
    int codeWidth_ = 0;
    bool layoutLoaded_ = false;
};

// The pick list over a local table.
class TFormSprList2 : public TFormSprList {
public:
    explicit TFormSprList2(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TFormSprList2"; }
    void SetDataSet(qx::db::DataSet* DataSet) override;
};

// A small flat button that clears a lookup control.
class TDBClearFilterButton : public qx::ui::Button {
public:
    explicit TDBClearFilterButton(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TDBClearFilterButton"; }
    qx::ui::Watch<qx::ui::LookupComboBox> LookupControl;
    void click() override;
};
