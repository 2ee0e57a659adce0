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
#include "platform/ui/StdControls.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include <string>

class TcsQuery;
class TcsTable;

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

    TqxDBGrid* CurrentControl() const { return grid_.get(); }
    void SetCurrentControl(TqxDBGrid* Grid);
    int LikeStartLength() const { return likeStartLength_; }
    void SetLikeStartLength(int N);
    int LikeMinLength() const { return likeMinLength_; }
    void SetLikeMinLength(int N);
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

protected:
    void doEnter() override;
    void doExit() override;

private:
    bool dataSetEditing() const;
    void endSearch();

    qx::ui::Timer* timer_ = nullptr;
    qx::ui::Watch<TqxDBGrid> grid_;
    qx::ui::Label* hintLabel_ = nullptr;
    std::string lastText_, hintText_;
    bool typing_ = false;
    int likeStartLength_ = 0, likeMinLength_ = 0;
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

    TqxDBGrid* CurrentControl() const { return grid_.get(); }
    void SetCurrentControl(TqxDBGrid* Grid);
    const std::string& LastText() const { return lastText_; }

    void ShowSearch();
    virtual void DoSearch();
    virtual void SearchInTable();
    virtual void SearchInQuery();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

protected:
    void doExit() override;

private:
    qx::ui::Watch<TqxDBGrid> grid_;
    std::string lastText_;
};
