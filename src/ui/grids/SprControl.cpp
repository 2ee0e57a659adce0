/*
 * Drives the two search edits of a list: one searches while the user types, the other on Enter. In
 * the first, a key in the edit or in the bound grid arms a timer, whose tick moves TableForSearch
 * or reopens QuerySearch and then fires AfterChange; EndSearch settles pending text and gives the
 * focus back to the grid. lastText_ ties these steps together, since a tick does nothing while the
 * text equals it. The free functions turn typed text into an escaped LIKE pattern for the Search
 * parameter, or match it against loaded rows.
 */
#include "ui/grids/SprControl.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "ui/base/WaitMessage.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <tuple>

using namespace qx::ui;
namespace db = qx::db;

namespace {

std::string utf8Of(char32_t c) {
    std::string s;
    appendUtf8(s, c);
    return s;
}

std::u32string chars(std::string_view s) { return toCodePoints(s); }

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Steps back over UTF-8 continuation bytes (10xxxxxx) so that a whole character goes: the four
// bytes of "АБ" are cut at index 2, not 3.
void dropLastChar(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

std::string lastSegment(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void focusGrid(DataGrid* g) {
    if (!g || !g->visible()) return;
    try {
        g->setFocus();
    } catch (...) {
        // a grid that cannot take the focus keeps it where it is
    }
}

} // namespace

bool IsSearchChar(char32_t C) {
    if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9')) return true;
    // The range runs from А to я; Ё and ё lie outside it in Unicode and are named one by one.
    if ((C >= 0x0410 && C <= 0x044F) || C == 0x0401 || C == 0x0451) return true;
    return std::u32string_view(U"-_., +=*%'/\\()").find(C) != std::u32string_view::npos;
}

bool IsSearchChar(std::string_view S) {
    std::u32string c = chars(S);
    return c.size() == 1 && IsSearchChar(c[0]);
}

std::string LikeSymbol() { return GlobalLikeSymbol.empty() ? std::string("%") : GlobalLikeSymbol; }

// With "%" as the like symbol, A*5% becomes A%5\%. The backslash only acts as an escape if the
// statement says so, which is why the queries also go through WithSearchEscape.
std::string LikePatternOf(const std::string& Text) {
    const std::string like = LikeSymbol();
    std::string out;
    for (size_t i = 0; i < Text.size();) {
        char c = Text[i++];
        if (c == '*') out += like;
        else if (c == '%' || c == '_' || c == '\\') out += std::string("\\") + c;
        else out += c;
    }
    return out;
}

// Copies the statement and adds the clause after each :Search outside quotes, so "LIKE :Search
// ORDER" becomes "LIKE :Search ESCAPE '\' ORDER". A clause already there is noticed, so a second
// pass changes nothing and callers can compare the result with the old text.
std::string WithSearchEscape(const std::string& SQLText) {
    std::string out;
    const std::string& s = SQLText;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        out += c;
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c != ':' || UpperCaseRus(s.substr(i + 1, 6)) != "SEARCH") continue;
        // The colon and six letters make seven, so end is the first character after the name; a
        // letter, digit or underscore there means a longer name such as :Search2, which is left
        // alone.
        size_t end = i + 7;
        if (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) continue;
        out += s.substr(i + 1, 6);
        i = end - 1;
        size_t k = end;
        while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
        if (UpperCaseRus(s.substr(k, 6)) != "ESCAPE") out += " ESCAPE '\\'";
    }
    return out;
}

// Splits the pattern at "*": the first part must open the value, the last must close it, and the
// middle ones are found in order, each at its leftmost place to leave the most room for the rest.
bool LikeMatches(const std::string& Value, const std::string& Pattern) {
    std::vector<std::string> parts{""};
    for (size_t i = 0; i < Pattern.size();) {
        if (Pattern[i] == '*') {
            ++i;
            parts.emplace_back();
        } else {
            parts.back() += Pattern[i++];
        }
    }
    if (parts.size() == 1) return Value == parts[0];
    if (!startsWith(Value, parts.front())) return false;
    size_t at = parts.front().size();
    for (size_t k = 1; k + 1 < parts.size(); ++k) {
        size_t f = Value.find(parts[k], at);
        if (f == std::string::npos) return false;
        at = f + parts[k].size();
    }
    const std::string& last = parts.back();
    // The length test keeps the last part from overlapping what is already matched: "ABA" fails
    // "AB*BA", because 2 + 2 is more than its 3 characters.
    return Value.size() >= at + last.size() && Value.compare(Value.size() - last.size(), last.size(), last) == 0;
}

// Takes the word before the first LIKE, in upper case. From "where UPPER(T.NAME) like :Search" the
// walk back stops at the blank before UPPER, and stripping the call and brackets leaves T.NAME.
// The table prefix stays, so callers use lastSegment to find the field in a dataset.
std::string SearchFieldOfSql(const std::string& SQLText) {
    try {
        std::string s = UpperCaseRus(SQLText);
        if (s.find("WHERE ") == std::string::npos) return {};
        size_t like = s.find("LIKE ");
        if (like == std::string::npos) return {};
        // Back over blanks and other non-search characters, then the word.
        size_t end = like;
        while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r' || s[end - 1] == '\n' ||
                           !IsSearchChar(char32_t(static_cast<unsigned char>(s[end - 1])))))
            --end;
        size_t begin = end;
        while (begin > 0 && s[begin - 1] != ' ' && IsSearchChar(char32_t(static_cast<unsigned char>(s[begin - 1]))) &&
               s[begin - 1] != '\t')
            --begin;
        std::string word = s.substr(begin, end - begin);
        if (size_t dot = word.find('.'); dot != std::string::npos) word = word.substr(0, dot + 1 + 40);
        for (const char* cut : {"UPPER(", "(", ")"}) {
            for (size_t p; (p = word.find(cut)) != std::string::npos;) word.erase(p, std::string(cut).size());
        }
        return word;
    } catch (...) {
        return {};
    }
}

// ---- the incremental search ------------------------------------------------------------------

TqxIncrementalSearch::TqxIncrementalSearch(Component* owner) : TcsTextEdit(owner) {
    timer_ = make<Timer>();
    timer_->setInterval(300);
    timer_->setEnabled(false);
    timer_->OnTimer = [this](Component*) { TimerTick(); };
    setCharCase(CharCase::Upper);
}

TqxIncrementalSearch::~TqxIncrementalSearch() {
    if (timer_) timer_->setEnabled(false);
}

void TqxIncrementalSearch::SetCurrentControl(TqxDBGrid* Grid) { BindGrid(Grid); }

void TqxIncrementalSearch::BindGrid(DataGrid* Grid) {
    grid_ = Grid;
    if (!Grid) return;
    if (TqxDBGrid* g = CurrentControl()) {
        g->SearchStartLength = likeStartLength_;
        g->SearchFilterLength = likeMinLength_;
        Watch<TqxIncrementalSearch> self(this);
        // Lets the grid ask for the lengths only when it needs them. The Watch gives null once
        // this edit is gone, so the grid may outlive it.
        g->ReadSearchLengths = [self] {
            if (TqxIncrementalSearch* s = self.get()) s->readLikeLengths();
        };
    }
    // The grid's own handler is kept and called after the search has seen the key. Binding the
    // same grid again would add another link to this chain.
    KeyPressEvent previous = Grid->OnKeyPress;
    Watch<TqxIncrementalSearch> self(this);
    Grid->OnKeyPress = [self, previous](Component* sender, char32_t& ch) {
        if (TqxIncrementalSearch* s = self.get()) s->GridKeyPress(ch);
        if (previous) previous(sender, ch);
    };
}

int TqxIncrementalSearch::LikeStartLength() const {
    readLikeLengths();
    return likeStartLength_;
}

int TqxIncrementalSearch::LikeMinLength() const {
    readLikeLengths();
    return likeMinLength_;
}

void TqxIncrementalSearch::SetLikeStartLength(int N) {
    // A waiting reader would later overwrite the value set here, so it is dropped first.
    likeLengthsReader_ = nullptr;
    likeStartLength_ = N;
    if (TqxDBGrid* g = CurrentControl()) g->SearchStartLength = N;
}

void TqxIncrementalSearch::SetLikeMinLength(int N) {
    likeLengthsReader_ = nullptr;
    likeMinLength_ = N;
    if (TqxDBGrid* g = CurrentControl()) g->SearchFilterLength = N;
}

void TqxIncrementalSearch::SetLikeLengthsReader(std::function<std::pair<int, int>()> Read) {
    likeLengthsReader_ = std::move(Read);
}

void TqxIncrementalSearch::readLikeLengths() const {
    if (!likeLengthsReader_) return;
    // The reader is taken out before it is called, so a call that comes back here while it runs
    // returns at once, and it is asked no more than once.
    const auto read = std::move(likeLengthsReader_);
    likeLengthsReader_ = nullptr;
    std::tie(likeStartLength_, likeMinLength_) = read();
    if (TqxDBGrid* g = CurrentControl()) {
        g->SearchStartLength = likeStartLength_;
        g->SearchFilterLength = likeMinLength_;
    }
}

void TqxIncrementalSearch::ClearText() {
    setText("");
    lastText_.clear();
}

void TqxIncrementalSearch::ShowHint(const std::string& Text) {
    // The label is made on first use and placed 5 to the right of the edit as it stands then;
    // later calls change only the caption.
    if (!hintLabel_) {
        Component* o = owner() ? owner() : this;
        hintLabel_ = o->make<Label>();
        if (parent()) hintLabel_->setParent(parent());
        hintLabel_->setBounds(left() + width() + 5, top() + 2, 300, height());
        Font f = hintLabel_->font();
        f.color = color::Highlight;
        hintLabel_->setFont(f);
    }
    hintLabel_->setCaption(Text);
    hintText_ = Text;
}

void TqxIncrementalSearch::SetFoundStyle() {
    setColor(color::Highlight);
    Font f = font();
    f.color = color::HighlightText;
    f.bold = true;
    setFont(f);
    // With typing off, the next character typed in the grid starts a new text instead of extending
    // the found one.
    typing_ = false;
}

void TqxIncrementalSearch::SetEditStyle() {
    // Forgetting the last searched text makes the next tick treat any non-empty text as new.
    lastText_.clear();
    setColor(color::Window);
    Font f = font();
    f.color = color::Black;
    f.bold = false;
    setFont(f);
    typing_ = true;
}

// Runs one search step if the text differs from the last one, ignoring case. A table takes
// precedence over a query.
void TqxIncrementalSearch::TimerTick() {
    if (UpperCaseRus(text()) == UpperCaseRus(lastText_)) return;
    // Taken before the search, so a text changed by a handler meanwhile still differs at the next
    // tick.
    std::string now = text();
    try {
        if (TableForSearch) SearchInTable();
        else if (Query) SearchInQuery();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("Поиск: ") + e.what());
    }
    // Recorded even after a failed search; otherwise a running timer would repeat the same failure
    // on each tick.
    lastText_ = now;
    if (AfterChange) AfterChange(this);
}

void TqxIncrementalSearch::SearchInTable() {
    db::DataSet* t = TableForSearch;
    if (!t || !t->active()) return;
    searchingTable_ = true;
    // Clears the flag on every way out, exceptions included. While it is set, the scroll handler
    // takes moves of the table for the search's own and does not end the search.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{searchingTable_};
    // Only the first index field is searched: "NAME;CODE" gives NAME.
    std::string key = t->indexFieldNames().substr(0, t->indexFieldNames().find(';'));
    db::Field* f = key.empty() ? nullptr : t->findField(Trim(key));
    std::string text = UpperCaseRus(this->text()), last = UpperCaseRus(lastText_);
    if (f) {
        std::string current = UpperCaseRus(f->asString());
        // The table moves only when the text has grown and the current record no longer fits. On
        // IVANOV, going from "IV" to "IVB" moves; going back to "I" stays, as does "IVA", which
        // the record already matches. If the record does not even hold the previous text, a longer
        // one is not looked for.
        bool shortened = !last.empty() && startsWith(last, text);
        bool already = startsWith(current, text);
        bool nothingBefore = !last.empty() && current.find(last) == std::string::npos;
        if (!shortened && !already && !nothingBefore) t->findNearest({db::Value(this->text())});
    }
    if (AfterSearch) AfterSearch(this);
}

// Switches QueryDataSource between two datasets: the full Query while the edit is empty, and
// QuerySearch, reopened with the text as a prefix pattern, otherwise.
void TqxIncrementalSearch::SearchInQuery() {
    auto* search = dynamic_cast<TqxQuery*>(QuerySearch);
    if (!Query || !search || !QueryDataSource) return;
    auto switchTo = [&](db::DataSet* ds) {
        if (QueryDataSource->dataSet() == ds) return;
        QueryDataSource->setDataSet(ds);
        if (OnChangeDataSet) OnChangeDataSet(ds);
    };
    std::string text = this->text();
    if (text.empty()) {
        search->close();
        switchTo(Query);
        if (!Query->active()) Query->open();
        return;
    }
    const std::string like = LikeSymbol();
    std::string pattern = UpperCaseRus(LikePatternOf(text) + like);
    std::string field = !SearchField.empty() ? SearchField : SearchFieldOfSql(search->SqlText());
    if (field.empty()) return;
    // Saves a requery when the text was not shortened and the current row already starts with it:
    // from "IV" to "IVA" on IVANOV the rows stay. A shortened text has to requery, since the rows
    // shown may be too few.
    if (db::DataSet* shown = QueryDataSource->dataSet(); shown && shown->active() && !lastText_.empty() &&
                                                           !startsWith(UpperCaseRus(lastText_), UpperCaseRus(text))) {
        if (db::Field* f = shown->findField(lastSegment(field));
            f && startsWith(UpperCaseRus(f->asString()), UpperCaseRus(text)))
            return;
    }
    db::Param* p = search->ParamByName("Search");
    if (search->active() && p && p->value.isNull() == false && p->value.asString() == pattern) return;
    try {
        // A pattern longer than the field is cut, counting characters and not bytes: for size 5,
        // ABCDEF% keeps ABCD and gets the like symbol again, making ABCD%. The field is known only
        // if the query has its fields; otherwise the pattern goes uncut.
        if (db::Field* f = search->findField(lastSegment(field)); f && f->size() > 0) {
            std::u32string c = chars(pattern);
            if (int(c.size()) > f->size()) {
                std::string cut;
                for (int i = 0; i < f->size() - 1; ++i) cut += utf8Of(c[size_t(i)]);
                // a cut must not leave a lone escape character at its end
                if (!cut.empty() && cut.back() == '\\') cut.pop_back();
                pattern = cut + like;
            }
        }
    } catch (...) {
        LogSwallowedError("the search pattern of a list");
    }
    search->close();
    std::string sql = WithSearchEscape(search->SqlText());
    if (sql != search->SqlText()) search->SetSqlText(sql);
    // The parameter is looked up again here, because the statement may just have been replaced.
    if (db::Param* sp = search->ParamByName("Search")) sp->set(db::Value(pattern));
    search->open();
    // Comes after the open, so a query that fails to open is not newly put before the grid.
    switchTo(search);
}

bool TqxIncrementalSearch::dataSetEditing() const {
    if (TableForSearch && TableForSearch->editing()) return true;
    DataGrid* g = grid_.get();
    return g && g->dataSet() && g->dataSet()->editing();
}

void TqxIncrementalSearch::GridKeyPress(char32_t& Ch) {
    // While a record is being edited the keys belong to the record, not to the search.
    if (!visible() || !grid_ || dataSetEditing()) return;
    if (Ch == 8) {
        armTimer();
        HookTableScroll();
        std::string t = text();
        if (chars(t).size() == 1) {
            setText("");
            // Any value other than the empty text will do: it makes the next tick see a change and
            // run the search for the now empty edit, which brings the full query back.
            lastText_ = "1";
            if (AfterChange) AfterChange(older_ ? static_cast<Component*>(grid_.get()) : this);
        } else {
            SetEditStyle();
            if (chars(t).size() > 1) {
                dropLastChar(t);
                setText(t);
            }
        }
        return;
    }
    // A blank counts only inside a text being typed; it cannot start a search.
    if (!IsSearchChar(Ch) || (Ch == ' ' && !(typing_ && !text().empty()))) return;
    if (text().empty() || !typing_) {
        setText("");
        lastText_.clear();
        HookTableScroll();
        SetEditStyle();
    }
    setText(text() + UpperCaseRus(utf8Of(Ch)));
    armTimer();
    setSelection(int(chars(text()).size()), 0);
    if (DoSetFocus) setFocus();
}

void TqxIncrementalSearch::keyDown(KeyCode& key, ShiftState shift) {
    armTimer();
    // Copied first, because the base class gets the key by reference and may change it.
    KeyCode k = key;
    TcsTextEdit::keyDown(key, shift);
    if (k == vk::Return || k == vk::Escape || k == vk::Up || k == vk::Down || k == vk::F1 || k == vk::F2 ||
        k == vk::F3)
        EndSearch();
}

void TqxIncrementalSearch::doEnter() {
    TcsTextEdit::doEnter();
    SetEditStyle();
    armTimer();
    HookTableScroll();
}

void TqxIncrementalSearch::armTimer() {
    // The older timer never stops, so only its handler is put back. Otherwise each key restarts
    // the interval, and the search waits for a pause of 300 ms.
    if (older_) {
        timer_->OnTimer = [this](Component*) { TimerTick(); };
        return;
    }
    timer_->setEnabled(true);
    timer_->restart();
}

void TqxIncrementalSearch::SetOlder() {
    older_ = true;
    timer_->setEnabled(true);
}

void TqxIncrementalSearch::HookTableScroll() {
    db::DataSet* t = TableForSearch;
    if (!t) return;
    scrollArmed_ = true;
    if (scrollHooked_ == t) return;
    // Put in once per table and then only armed and disarmed, so that the
    // handler is never replaced while it runs.
    scrollHooked_ = t;
    Watch<TqxIncrementalSearch> self(this);
    t->afterScroll = [self, previous = t->afterScroll](db::DataSet& ds) {
        if (previous) previous(ds);
        // A move the person made ends the search; the search's own moves do not.
        TqxIncrementalSearch* s = self.get();
        // A handler left in a table used earlier does nothing, as its dataset is no longer
        // TableForSearch.
        if (!s || !s->scrollArmed_ || s->searchingTable_ || &ds != s->TableForSearch) return;
        s->scrollArmed_ = false;
        s->EndSearch();
    };
}

void TqxIncrementalSearch::UnhookTableScroll() { scrollArmed_ = false; }

// The order matters: the exit handler decides first, then pending text is searched, then the timer
// stops, and only then does the focus move. By that time typing_ is off, so leaving the edit
// because of that move does not call OnSearchExit again.
void TqxIncrementalSearch::EndSearch() {
    if (!visible() || !enabled()) return;
    try {
        if (typing_ && OnSearchExit) {
            bool repeat = false;
            OnSearchExit(this, repeat);
            // Marks the text as done, so the check below finds nothing pending; a handler that
            // sets repeat leaves it to be searched.
            if (!repeat) lastText_ = text();
        }
        if (UpperCaseRus(text()) != UpperCaseRus(lastText_) && text().find(LikeSymbol()) == std::string::npos)
            TimerTick();
        if (older_) timer_->OnTimer = nullptr;
        else timer_->setEnabled(false);
        SetFoundStyle();
        UnhookTableScroll();
        if (DataGrid* g = grid_.get(); g && g->visible() && !g->focused()) focusGrid(g);
        DataGrid* g = grid_.get();
        // An emptied dataset keeps its hint, which tells the user how many characters are still
        // missing.
        if (!hintText_.empty() && !(g && g->dataSet() && g->dataSet()->emptied())) ShowHint("");
    } catch (...) {
        // leaving the edit never fails
    }
}

void TqxIncrementalSearch::doExit() {
    if (exiting_) return;
    exiting_ = true;
    try {
        EndSearch();
    } catch (...) {
        exiting_ = false;
        throw;
    }
    exiting_ = false;
    TcsTextEdit::doExit();
}

std::string TqxIncrementalSearch::MoreCharsText(int N) {
    if (N <= 0) return {};
    // Picks the Russian plural form. Numbers up to 20 are used as they are, so 12 takes
    // "символов", while 21 counts as 1 and 22 as 2.
    int d = N <= 20 ? N : N % 10;
    const char* ending = d == 1 ? " символ" : (d >= 2 && d <= 4) ? " символа" : " символов";
    return "Введите еще " + std::to_string(N) + ending;
}

void TqxIncrementalSearch::StripFragmentSymbols() {
    readLikeLengths();
    const std::string like = LikeSymbol();
    std::string t = text();
    if (likeStartLength_ <= 0 || !(startsWith(t, like) || startsWith(t, "*"))) return;
    while (startsWith(t, like) || startsWith(t, "*")) t.erase(0, startsWith(t, "*") ? 1 : like.size());
    setText(t);
    ShowHint("Это не поиск по фрагменту !!!");
}

// False means the text is too short and the rows were removed; true means there was nothing to
// cancel. With a start length of 3, "AB" drops the filter, empties the dataset and asks for 1 more
// character.
bool TqxIncrementalSearch::CancelLikeFilter() {
    readLikeLengths();
    DataGrid* g = grid_.get();
    db::DataSet* ds = g ? g->dataSet() : nullptr;
    std::string t = text();
    if (!ds || startsWith(t, LikeSymbol()) || likeStartLength_ <= 0 || !ds->active() ||
        int(chars(t).size()) >= likeStartLength_)
        return true;
    ds->setFiltered(false);
    ds->setOnFilterRecord(nullptr);
    ds->setFilter("");
    ds->setEmptied(true);
    if (auto* cds = dynamic_cast<db::ClientDataSet*>(ds)) cds->emptyDataSet();
    if (hintText_.empty()) ShowHint(MoreCharsText(likeStartLength_ - int(chars(t).size())));
    return false;
}

// Filters the loaded rows instead of querying again, and tells whether it did. The text must be
// longer than the start length and reach the minimum: with 3 and 5, four characters give false and
// five are filtered.
bool TqxIncrementalSearch::ApplyLikeFilter() {
    readLikeLengths();
    DataGrid* g = grid_.get();
    db::DataSet* ds = g ? g->dataSet() : nullptr;
    std::string t = text();
    int n = int(chars(t).size());
    if (!ds || startsWith(t, LikeSymbol()) || IsEmptyStr(t) || LikeFieldName.empty() || likeStartLength_ <= 0 ||
        n <= likeStartLength_ || n < likeMinLength_ || likeMinLength_ <= 0)
        return false;
    if (!ds->allFetched()) {
        if (!ds->active()) ds->open();
        if (auto* q = dynamic_cast<TqxQuery*>(ds)) q->FetchAll();
        // A local filter sees only loaded rows, so a partly fetched dataset would silently hide
        // matches.
        if (!ds->allFetched()) return false;
    }
    ds->setFiltered(false);
    std::string pattern = t;
    if (pattern.back() != '*') pattern += '*';
    // The filter is a test of the parsed pattern, never a filter text built
    // from what was typed.
    std::string field = LikeFieldName;
    bool upper = LikeUpper;
    if (upper) pattern = UpperCaseRus(pattern);
    // Captures copies, because the dataset keeps calling the test after this method has returned.
    // A missing field rejects the row.
    ds->setOnFilterRecord([field, upper, pattern](db::DataSet& d) {
        db::Field* f = d.findField(field);
        if (!f) return false;
        std::string v = f->asString();
        return LikeMatches(upper ? UpperCaseRus(v) : v, pattern);
    });
    ds->setFiltered(true);
    return true;
}

// ---- the context search ---------------------------------------------------------------------------

TqxContextSearch::TqxContextSearch(Component* owner) : TcsTextEdit(owner) { setCharCase(CharCase::Upper); }

void TqxContextSearch::SetCurrentControl(TqxDBGrid* Grid) { BindGrid(Grid); }

// Adds the search to the grid's popup menu, if it has one. Captions and hot keys already present
// are looked for first, so binding again does not double the items.
void TqxContextSearch::BindGrid(DataGrid* Grid) {
    grid_ = Grid;
    PopupMenu* menu = Grid ? Grid->popupMenu() : nullptr;
    if (!menu) return;
    bool hasCaption = false, hasF7 = false;
    const ShortCut f7 = makeShortCut(vk::F7, 0);
    // The older edit looks among the top-level items only.
    const bool deep = !older_;
    const std::string searchCaption = UpperCaseRus("Поиск по фрагменту");
    std::function<void(const MenuItem&)> look = [&](const MenuItem& item) {
        for (const MenuItem* it : item.items()) {
            if (!hasCaption && UpperCaseRus(it->caption()) == searchCaption) hasCaption = true;
            if (it->shortCut() == f7) hasF7 = true;
            if (deep) look(*it);
        }
    };
    look(menu->items());
    Watch<TqxContextSearch> self(this);
    auto show = [self](Component*) {
        if (TqxContextSearch* s = self.get()) s->ShowSearch();
    };
    if (!hasCaption)
        menu->items().insert(menu->items().count() == 0 ? 0 : 1, "Поиск по фрагменту", makeShortCut(vk::F7, shift::Shift),
                             show);
    // This item stays invisible and exists for its F7 hot key; the visible one carries Shift+F7.
    if (!hasF7) menu->items().insert(0, "Поиск по фрагменту", f7, show)->setVisible(false);
}

void TqxContextSearch::ShowSearch() {
    try {
        setVisible(true);
        setFocus();
    } catch (...) {
        // A list that cannot be shown now is shown with its form.
    }
}

void TqxContextSearch::keyDown(KeyCode& key, ShiftState shift) {
    KeyCode k = key;
    TcsTextEdit::keyDown(key, shift);
    if (k == vk::Tab || k == vk::Escape || k == vk::Prior || k == vk::Next || k == vk::Up || k == vk::Down) {
        focusGrid(grid_.get());
        setText("");
    } else if (k == vk::Return) {
        // Enter on an empty edit repeats the text remembered when the edit was last left.
        setText(text().empty() ? lastText_ : text());
        DoSearch();
    }
}

void TqxContextSearch::doExit() {
    // The older edit forgets its text before leaving, so Enter on an empty
    // edit has nothing to repeat.
    if (older_) setText("");
    TcsTextEdit::doExit();
    lastText_ = text();
    setText("");
    if (HideOnExit) setVisible(false);
}

void TqxContextSearch::DoSearch() {
    if (FieldName.empty() || text().empty()) return;
    // Kept because a search can hand the focus to the grid, and leaving the edit clears its text.
    // It is put back only if the edit is still shown.
    std::string t = UpperCaseRus(text());
    if (TableForSearch) SearchInTable();
    else if (Query && QuerySearch) SearchInQuery();
    if (visible()) setText(t);
    if (AfterChange) AfterChange(this);
}

void TqxContextSearch::SearchInTable() {
    db::DataSet* t = TableForSearch;
    if (!t || !t->active() || t->eof()) return;
    std::string wanted = UpperCaseRus(text());
    db::Bookmark mark = t->bookmark();
    t->disableControls();
    bool found = false;
    if (!wait_) wait_ = make<TWaitMessage>();
    try {
        wait_->ShowMessage("Поиск ...");
        int examined = 0;
        // Starts after the current record, so pressing Enter again goes on to the next match. The
        // search runs to the end and does not wrap round.
        t->next();
        while (!t->eof()) {
            db::Field* f = t->findField(FieldName);
            if (f && UpperCaseRus(f->text()).find(wanted) != std::string::npos) {
                found = true;
                break;
            }
            if (++examined % 20 == 0)
                wait_->ShowMessage("Поиск ... Обработано: " + std::to_string(examined) + " записей");
            t->next();
        }
        wait_->HideMessage();
        if (!found) {
            // Without a match the cursor returns to the record it started from.
            t->gotoBookmark(mark);
        }
    } catch (...) {
        wait_->HideMessage();
        // Both ways out must undo disableControls, and here it happens before the message is
        // shown.
        t->enableControls();
        ShowMessage("Не удается произвести поиск");
        return;
    }
    t->enableControls();
    if (!found) {
        ShowMessage("Поиск окончен");
        focusGrid(grid_.get());
    }
}

void TqxContextSearch::SearchInQuery() {
    auto* search = dynamic_cast<TqxQuery*>(QuerySearch);
    if (!search) return;
    const std::string like = LikeSymbol();
    // The like symbol on both sides finds the text anywhere in the field: IV gives %IV%.
    std::string pattern = UpperCaseRus(like + LikePatternOf(text()) + like);
    bool shown = QueryDataSource && QueryDataSource->dataSet() == search;
    if (shown) search->disableControls();
    try {
        search->close();
        std::string sql = WithSearchEscape(search->SqlText());
        if (sql != search->SqlText()) search->SetSqlText(sql);
        if (db::Param* p = search->ParamByName("Search")) p->set(db::Value(pattern));
        search->open();
    } catch (...) {
        if (shown) search->enableControls();
        // The controls are enabled again before the error goes on to the caller, so a failed
        // search does not leave the grid frozen.
        throw;
    }
    if (shown) {
        search->enableControls();
    } else if (QueryDataSource) {
        QueryDataSource->setDataSet(search);
        if (OnChangeDataSet) OnChangeDataSet(search);
    }
}
