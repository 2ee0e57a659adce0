/*
 * Implements the text editors: a plain edit and the masked, button, number, date, spin and
 * multi-line editors derived from it. A key goes through defaultKeyDown or defaultKeyPress to
 * typeChar, backspace or deleteForward, and from there to userChange, which asks startUserEdit,
 * replaces the text with the caret, runs OnChange and then marks the edit modified. The program's
 * own changes go through setText or setTextKeepingCaret and skip the read-only check and the mark.
 * Number, date and spin values are not stored apart: they are parsed out of the text when asked
 * for. Positions count code points, not bytes.
 */
#include "platform/ui/EditControls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace qx::ui {

// Letters are changed one code point for one, so the result has as many code points as the text
// given. Memo's search relies on this: a position found in the upper-cased copy is used as it
// stands in the real text.
std::string applyCharCase(std::string_view text, CharCase cc) {
    if (cc == CharCase::Normal) return std::string(text);
    std::u32string u = toCodePoints(text);
    for (char32_t& c : u) c = cc == CharCase::Upper ? qx::os::upperRusChar(c) : qx::os::lowerRusChar(c);
    return detail::fromU32(u);
}

// --- Edit --------------------------------------------------------------------

Edit::Edit(Component* owner) : Control(owner) {
    setColor(color::Window);
    setBounds(0, 0, 121, 21);
    defineProperty("MaxLength", [this] { return Variant(maxLength_); },
                   [this](const Variant& v) { setMaxLength(int(v.asIntOr())); });
    defineProperty("ReadOnly", [this] { return Variant(readOnly_); },
                   [this](const Variant& v) { setReadOnly(v.asBoolOr()); });
    defineProperty("CharCase", [this] { return Variant(int(charCase_)); },
                   [this](const Variant& v) { setCharCase(CharCase(v.asIntOr())); });
    defineProperty("Modified", [this] { return Variant(modified_); },
                   [this](const Variant& v) { modified_ = v.asBoolOr(); });
    defineProperty("AutoSelect", [this] { return Variant(autoSelect_); },
                   [this](const Variant& v) { autoSelect_ = v.asBoolOr(); });
    // Writing SelStart drops the selection, so a script that wants a range sets SelStart first and
    // SelLength after it.
    defineProperty("SelStart", [this] { return Variant(selStart_); },
                   [this](const Variant& v) { setSelection(int(v.asIntOr()), 0); });
    defineProperty("SelLength", [this] { return Variant(selLength_); },
                   [this](const Variant& v) { setSelection(selStart_, int(v.asIntOr())); });
    defineProperty("SelText", [this] { return Variant(selText()); },
                   [this](const Variant& v) { replaceSelection(v.asString()); });
    // The character travels as text: zero reads as an empty string, and of a written string only
    // the first code point counts. An empty string sets it back to zero.
    defineProperty("PasswordChar",
                   [this] {
                       std::string s;
                       if (passwordChar_) appendUtf8(s, passwordChar_);
                       return Variant(s);
                   },
                   [this](const Variant& v) {
                       std::u32string s = toCodePoints(v.asString());
                       setPasswordChar(s.empty() ? 0 : s[0]);
                   });
    defineMethod("Clear", [this](const std::vector<Variant>&) {
        clear();
        return Variant();
    });
    defineMethod("SelectAll", [this](const std::vector<Variant>&) {
        selectAll();
        return Variant();
    });
}

bool Edit::wantsKey(KeyCode key, ShiftState) const {
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

// The new text is compared after its case is applied: with CharCase::Upper, setting "abc" over
// "ABC" changes nothing, runs no OnChange and leaves the caret where it was.
void Edit::setText(std::string_view t) {
    std::string s = applyCharCase(t, charCase_);
    if (s == text()) return;
    // The caret goes to the end before anyone is told: a presenter that
    // mirrors the change must not see the old selection over the new text.
    selStart_ = int(utf8Length(s));
    selLength_ = 0;
    caretAtStart_ = false;
    Control::setText(s);
    change();
}

// Ends in one of three ways. Same text, caret and no selection: nobody is told. Same text but
// another caret or a selection to drop: only Change::State is reported. Another text: it is stored
// and OnChange runs. The caret is clamped to the new text, so 9 in "abc" becomes 3.
void Edit::setTextKeepingCaret(std::string_view t, int caretPos) {
    std::string s = applyCharCase(t, charCase_);
    int n = int(utf8Length(s));
    caretPos = std::clamp(caretPos, 0, n);
    bool same = s == text();
    if (same && selStart_ == caretPos && selLength_ == 0) return;
    selStart_ = caretPos;
    selLength_ = 0;
    caretAtStart_ = false;
    if (same) {
        changed(Change::State);
        return;
    }
    Control::setText(s);
    change();
}

// Start is clamped first and the length then to what is left after it: in "hello", start 3 with
// length 10 selects the last 2. The caret ends up at the right end, so the same range with its
// caret at the left still counts as a change.
void Edit::setSelection(int start, int length) {
    int n = int(utf8Length(text()));
    int s = std::clamp(start, 0, n);
    int l = std::clamp(length, 0, n - s);
    if (s == selStart_ && l == selLength_ && !caretAtStart_) return;
    selStart_ = s;
    selLength_ = l;
    caretAtStart_ = false;
    changed(Change::State);
}

// The anchor is the end that stays and the caret the end that moves. select(4, 1) stores start 1,
// length 3 and the caret at the start; without that flag the next extending key could not tell
// which end to move.
void Edit::select(int anchorPos, int caretPos) {
    int n = int(utf8Length(text()));
    anchorPos = std::clamp(anchorPos, 0, n);
    caretPos = std::clamp(caretPos, 0, n);
    int s = std::min(anchorPos, caretPos);
    int l = std::abs(caretPos - anchorPos);
    bool atStart = caretPos < anchorPos;
    if (s == selStart_ && l == selLength_ && atStart == caretAtStart_) return;
    selStart_ = s;
    selLength_ = l;
    caretAtStart_ = atStart;
    changed(Change::State);
}

std::string Edit::selText() const {
    std::u32string u = toCodePoints(text());
    // substr throws when its start lies beyond the text, hence the bound. A length that runs too
    // far is cut by substr itself.
    return detail::fromU32(u.substr(std::min<size_t>(selStart_, u.size()), selLength_));
}

// What would remain if the selection were typed over. Length limits and the tests for a leading
// minus or a second decimal point look at this text, so a character that replaces the selection is
// judged by the result and not by what is about to go.
std::string Edit::textWithoutSelection() const {
    std::u32string u = toCodePoints(text());
    size_t at = std::min<size_t>(selStart_, u.size());
    u.erase(at, std::min<size_t>(selLength_, u.size() - at));
    return detail::fromU32(u);
}

// The program's way to put text over the selection: it goes straight to setTextKeepingCaret, so a
// read-only edit takes it too and modified_ stays as it was. The caret lands behind the inserted
// text.
void Edit::replaceSelection(std::string_view s) {
    std::u32string u = toCodePoints(text());
    size_t at = std::min<size_t>(selStart_, u.size());
    u.erase(at, std::min<size_t>(selLength_, u.size() - at));
    std::u32string ins = toCodePoints(s);
    u.insert(at, ins);
    setTextKeepingCaret(detail::fromU32(u), int(at + ins.size()));
}

bool Edit::startUserEdit() { return !readOnly_; }

void Edit::userEdited() { modified_ = true; }

// A refused edit returns False with text and caret untouched. Otherwise modified_ is set last,
// after OnChange has run for a changed text.
bool Edit::userChange(std::string_view newText, int caretPos) {
    if (!startUserEdit()) return false;
    setTextKeepingCaret(newText, caretPos);
    userEdited();
    return true;
}

void Edit::doEnter() {
    // In a single-line edit, typing after entry then replaces the old value. A memo keeps its
    // caret and selection instead, since one key could otherwise wipe a long text.
    if (autoSelect_ && !dynamic_cast<Memo*>(this)) selectAll();
    Control::doEnter();
}

void Edit::change() {
    if (OnChange) OnChange(this);
}

void Edit::setCharCase(CharCase c) {
    charCase_ = c;
    // Setting the text again puts what is already there into the new case. Going back to Normal
    // does not bring the earlier letters back, as only the converted text is kept.
    setText(text());
}

void Edit::typeChar(char32_t ch) {
    if (readOnly_ || ch < 32) return;
    // A limit of 0 means no limit. The selection does not count, for it is about to go: with a
    // limit of 5, "hello" with "ell" selected still takes a character, because only 2 remain.
    if (maxLength_ > 0 && int(utf8Length(textWithoutSelection())) >= maxLength_) return;
    std::u32string u = toCodePoints(textWithoutSelection());
    size_t at = std::min<size_t>(selStart_, u.size());
    u.insert(u.begin() + at, ch);
    userChange(detail::fromU32(u), int(at + 1));
}

// Characters go one at a time through typeChar, so a pasted text meets the same filters and length
// limit as typed keys. A refused character is left out and the next one is still tried. OnChange
// may therefore run several times for one paste.
void Edit::insertText(std::string_view t) {
    for (char32_t ch : toCodePoints(t)) {
        if (ch == '\r' || ch == '\n') break;  // one line: the rest of a pasted text stays out
        typeChar(ch == '\t' ? U' ' : ch);
    }
}

// Takes a whole edited text and turns it back into one edit, so that the usual filters apply. The
// common start and end are set aside and the middle is replaced: from "12345" to "12945" both are
// 2 long, so "3" is selected and "9" inserted. True means that the edit was handled; a filter may
// still have kept the text from becoming t.
bool Edit::acceptUserText(std::string_view t) {
    if (readOnly_) return false;
    std::u32string was = toCodePoints(text()), now = toCodePoints(t);
    size_t prefix = 0;
    while (prefix < was.size() && prefix < now.size() && was[prefix] == now[prefix]) ++prefix;
    size_t suffix = 0;
    // The end may not overlap the start already matched. From "aa" to "aaa" the start takes 2,
    // nothing of the old text is left for the end, and "a" is inserted. Without the bound the end
    // would take 2 as well and the length 3 - 2 - 2 would wrap around.
    while (suffix < was.size() - prefix && suffix < now.size() - prefix &&
           was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    std::u32string inserted = now.substr(prefix, now.size() - prefix - suffix);
    setSelection(int(prefix), int(was.size() - prefix - suffix));
    // A pure removal has nothing to insert, so the selected middle is deleted. Otherwise the
    // insertion types over the selection.
    if (selLength() > 0 && inserted.empty()) {
        deleteForward();
    } else if (!inserted.empty()) {
        insertText(detail::fromU32(inserted));
    }
    return true;
}

void Edit::backspace() {
    if (readOnly_ || text().empty()) return;
    std::u32string u = toCodePoints(text());
    if (selLength_ > 0) {
        u.erase(selStart_, selLength_);
        userChange(detail::fromU32(u), selStart_);
        return;
    }
    // With no selection selStart_ is the caret; at 0 there is nothing before it to remove.
    if (selStart_ == 0) return;
    u.erase(selStart_ - 1, 1);
    userChange(detail::fromU32(u), selStart_ - 1);
}

void Edit::deleteForward() {
    if (readOnly_) return;
    std::u32string u = toCodePoints(text());
    if (selLength_ > 0) {
        u.erase(selStart_, selLength_);
    } else {
        // With the caret at the end nothing is removed, and no change is reported.
        if (selStart_ >= int(u.size())) return;
        u.erase(selStart_, 1);
    }
    userChange(detail::fromU32(u), selStart_);
}

void Edit::copyToClipboard() const {
    // A password is never handed out.
    if (selLength_ > 0 && !passwordChar_) app().setClipboardText(selText());
}

void Edit::cutToClipboard() {
    // The tests come before the copy because copyToClipboard silently leaves out a password:
    // deleting after that would lose text that never reached the clipboard. A read-only edit does
    // not even copy on a cut.
    if (selLength_ == 0 || passwordChar_ || readOnly_) return;
    copyToClipboard();
    deleteForward();
}

void Edit::pasteFromClipboard() {
    if (readOnly_) return;
    std::string t = app().clipboardText();
    if (t.empty()) return;
    insertText(t);
}

namespace {

bool isWordChar(char32_t c) { return c == '_' || detail::isDigit(c) || detail::isLetter(c); }

// The next word start to the right of pos, or the previous one to the left.
int wordStep(const std::u32string& u, int pos, bool forward) {
    // Forward skips the rest of the word and then the gap: in "one, two" from 0 it passes 3 and
    // stops at 5. Backward skips the gap first and then the word, so from 5 it returns to 0.
    int n = int(u.size());
    if (forward) {
        while (pos < n && isWordChar(u[pos])) ++pos;
        while (pos < n && !isWordChar(u[pos])) ++pos;
    } else {
        while (pos > 0 && !isWordChar(u[pos - 1])) --pos;
        while (pos > 0 && isWordChar(u[pos - 1])) --pos;
    }
    return pos;
}

} // namespace

// The caret and deletion keys belong to the edit with modifiers other than Alt, the letters only
// with Ctrl alone. A plain letter is not claimed here, as it comes as a character through
// defaultKeyPress.
bool Edit::editsWithKey(KeyCode key, ShiftState shift) const {
    ShiftState m = shift::keys(shift);
    switch (key) {
    case vk::Back:
    case vk::Delete:
    case vk::Left:
    case vk::Right:
    case vk::Home:
    case vk::End:
    case vk::Insert: return !(m & shift::Alt);
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
    case 'Y': return m == shift::Ctrl;
    default: return false;
    }
}

void Edit::defaultKeyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    if (m & shift::Alt) return;
    bool ctrl = m & shift::Ctrl, extend = m & shift::Shift;
    if (ctrl && !extend) {
        switch (key) {
        case 'A': selectAll(); return;
        case 'C':
        case vk::Insert: copyToClipboard(); return;
        case 'X': cutToClipboard(); return;
        case 'V': pasteFromClipboard(); return;
        default: break;
        }
    }
    // Shift+Insert and Shift+Delete are the older paste and cut keys. They must be handled before
    // the switch below, where Delete would remove the text without copying it.
    if (extend && !ctrl) {
        if (key == vk::Insert) {
            pasteFromClipboard();
            return;
        }
        if (key == vk::Delete) {
            cutToClipboard();
            return;
        }
    }
    std::u32string u = toCodePoints(text());
    int n = int(u.size());
    int to = -1;
    switch (key) {
    case vk::Left:
        // Without Shift, an arrow first collapses a selection to its side: with 2 to 5 selected,
        // Left goes to 2 and Right to 5. With Ctrl the move goes by words from the caret. At the
        // start caret() - 1 gives -1, which the clamp below brings back to 0.
        to = ctrl ? wordStep(u, caret(), false) : (!extend && selLength_ > 0 ? selStart_ : caret() - 1);
        break;
    case vk::Right:
        to = ctrl ? wordStep(u, caret(), true) : (!extend && selLength_ > 0 ? selStart_ + selLength_ : caret() + 1);
        break;
    case vk::Home: to = 0; break;
    case vk::End: to = n; break;
    case vk::Delete:
        if (ctrl) {
            // Ctrl+Delete first selects up to the next word start and then deletes as usual: in
            // "one two" with the caret at 0, "one " goes and "two" stays. An existing selection is
            // deleted as it is.
            if (selLength_ == 0) setSelection(caret(), wordStep(u, caret(), true) - caret());
        }
        deleteForward();
        return;
    default: return;
    }
    to = std::clamp(to, 0, n);
    // Shift keeps the anchor and moves the caret end alone; otherwise both ends go to the new
    // place and the selection is gone.
    if (extend) select(anchor(), to);
    else select(to, to);
}

// Backspace is done here and not in defaultKeyDown, so one press removes one character. Return and
// Tab are passed on although Edit::typeChar drops them, since Memo::typeChar makes a line break or
// a tab of them.
void Edit::defaultKeyPress(char32_t& ch) {
    if (ch == 8) backspace();
    else if (ch >= 32 || ch == 13 || ch == 9) typeChar(ch);
}

// --- MaskEdit ----------------------------------------------------------------

MaskEdit::MaskEdit(Component* owner) : Edit(owner) {
    defineProperty("EditMask", [this] { return Variant(mask_); },
                   [this](const Variant& v) { setEditMask(v.asString()); });
}

// The text stays as a new mask comes (a card's script sets the mask after
// the record's value is shown): only an empty text, or the old mask's
// blanks, becomes the new mask's blanks.
void MaskEdit::setEditMask(std::string_view mask) {
    const std::string before = text();
    // Must be worked out before slots_ and blank_ are replaced, because emptyText() builds the
    // blanks from them.
    const bool wasEmpty = before.empty() || (!slots_.empty() && before == emptyText());
    mask_ = std::string(mask);
    slots_.clear();
    blank_ = '_';
    std::string_view body = mask;
    // A mask may have further parts after semicolons. The first is the pattern, and the first
    // character of the third becomes the blank: "00/00;1;*" gives the pattern "00/00" and the
    // blank '*'. The middle part is not used here, and without a third part the blank stays '_'.
    if (auto p = mask.find(';'); p != std::string_view::npos) {
        body = mask.substr(0, p);
        auto rest = mask.substr(p + 1);
        if (auto q = rest.find(';'); q != std::string_view::npos && q + 1 < rest.size()) blank_ = rest[q + 1];
    }
    std::u32string u = toCodePoints(body);
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        // These characters take no slot, so they do not count in the length of the text.
        if (c == '!' || c == '>' || c == '<') continue;
        // A backslash makes the next character a literal even when it is a mask code: "\0" shows a
        // plain 0 and accepts nothing there. A backslash at the very end has nothing to escape and
        // becomes a literal itself.
        if (c == '\\' && i + 1 < u.size()) {
            slots_.push_back({0, u[++i]});
            continue;
        }
        // The range is tested before the cast to char, since a wider character cut to one byte
        // could look like a mask code.
        if (c < 128 && std::string_view("09#LlAaCc").find(char(c)) != std::string_view::npos)
            slots_.push_back({char(c), 0});
        else
            slots_.push_back({0, c});
    }
    // The text is emptied through the base first, without OnChange. Otherwise setText would find
    // the kept text equal and return early; this way the change is reported under the new mask
    // too. An empty result stays silent.
    Control::setText("");
    setText(!wasEmpty ? before : slots_.empty() ? std::string() : emptyText());
}

// One code point for each slot: "00.00" gives "__.__". Text position i and slot i therefore belong
// together while both have the same length, which the editing methods check before they index.
std::string MaskEdit::emptyText() const {
    std::string s;
    for (const auto& sl : slots_) appendUtf8(s, sl.kind ? char32_t(blank_) : sl.literal);
    return s;
}

void MaskEdit::typeChar(char32_t ch) {
    if (slots_.empty()) {
        Edit::typeChar(ch);
        return;
    }
    if (readOnly()) return;
    std::u32string u = toCodePoints(text());
    // A text that does not fit the slots, or one selected as a whole, is thrown away and typing
    // starts over from the blanks. A partial selection has no effect on where the character goes.
    if (u.size() != slots_.size() || (selLength() > 0 && selLength() >= int(u.size()))) u = toCodePoints(emptyText());
    // The character goes into the first blank slot from the left, wherever the caret stands. With
    // "00.00" and "1_.__", typing 2 gives "12.__" and the caret moves past the point to 3.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].kind || u[i] != char32_t(blank_)) continue;
        char k = slots_[i].kind;
        // 0 and 9 take digits, # also a sign, L and l letters, A and a letters or digits, and the
        // remaining codes C and c take what comes. A character that does not fit is dropped; later
        // slots are not tried.
        bool ok = (k == '0' || k == '9' || k == '#') ? (detail::isDigit(ch) || (k == '#' && (ch == '+' || ch == '-')))
                  : (k == 'L' || k == 'l')           ? detail::isLetter(ch)
                  : (k == 'A' || k == 'a')           ? (detail::isLetter(ch) || detail::isDigit(ch))
                                                     : true;
        if (!ok) return;
        u[i] = ch;
        // The caret stands before the next blank, past the literals.
        size_t at = i + 1;
        while (at < slots_.size() && !slots_[at].kind) ++at;
        userChange(detail::fromU32(u), int(at));
        return;
    }
}

void MaskEdit::backspace() {
    if (slots_.empty()) {
        Edit::backspace();
        return;
    }
    if (readOnly()) return;
    std::u32string u = toCodePoints(text());
    if (u.size() != slots_.size()) return;
    if (selLength() > 0 && selLength() >= int(u.size())) {
        userChange(emptyText(), 0);
        return;
    }
    // Clears the last filled slot, wherever the caret stands, and puts the caret on it: "12.3_"
    // becomes "12.__" with the caret at 3. Literals are passed over, and the length stays that of
    // the mask.
    for (size_t i = slots_.size(); i-- > 0;)
        if (slots_[i].kind && u[i] != char32_t(blank_)) {
            u[i] = char32_t(blank_);
            userChange(detail::fromU32(u), int(i));
            return;
        }
}

void MaskEdit::deleteForward() {
    if (slots_.empty()) {
        Edit::deleteForward();
        return;
    }
    if (readOnly()) return;
    std::u32string u = toCodePoints(text());
    if (u.size() != slots_.size()) return;
    // The slots stay; what they held becomes blank.
    size_t from = size_t(selStart()), to = from + size_t(std::max(selLength(), 1));
    // Without a selection the range is one slot. If it holds only literals or blanks, nothing is
    // written and OnChange does not run, as with Delete on the point of "12.34".
    bool any = false;
    for (size_t i = from; i < to && i < u.size(); ++i)
        if (slots_[i].kind && u[i] != char32_t(blank_)) {
            u[i] = char32_t(blank_);
            any = true;
        }
    if (any) userChange(detail::fromU32(u), int(from));
}

// --- ButtonEdit --------------------------------------------------------------

ButtonEdit::ButtonEdit(Component* owner) : Edit(owner) {}

void ButtonEdit::setButtons(std::vector<EditButton> buttons) {
    buttons_ = std::move(buttons);
    changed(Change::Structure);
}

// The whole row of buttons is built anew, so hints and visible or enabled states set on the
// earlier buttons are gone.
void ButtonEdit::setButtonCaptions(std::vector<std::string> captions) {
    std::vector<EditButton> b;
    for (auto& c : captions) {
        EditButton button;
        button.caption = std::move(c);
        b.push_back(std::move(button));
    }
    setButtons(std::move(b));
}

// Returns the index by which the other button methods address the new button. It holds until the
// row is replaced.
int ButtonEdit::addButton(EditButton button) {
    buttons_.push_back(std::move(button));
    changed(Change::Structure);
    return int(buttons_.size()) - 1;
}

void ButtonEdit::setButtonVisible(int index, bool v) {
    // An index outside the row is ignored, and setting the state a button already has reports
    // nothing, so callers may repeat the call freely.
    if (index < 0 || index >= int(buttons_.size()) || buttons_[index].visible == v) return;
    buttons_[index].visible = v;
    changed(Change::Structure);
}

void ButtonEdit::setButtonEnabled(int index, bool v) {
    if (index < 0 || index >= int(buttons_.size()) || buttons_[index].enabled == v) return;
    buttons_[index].enabled = v;
    changed(Change::Structure);
}

void ButtonEdit::setButtonHint(int index, std::string hint) {
    if (index < 0 || index >= int(buttons_.size())) return;
    buttons_[index].hint = std::move(hint);
    changed(Change::Structure);
}

void ButtonEdit::setImages(ImageList* l) {
    images_ = l;
    changed(Change::Structure);
}

// The control's enabled chain, the index and the button's own state are all tested before the
// handler runs. Read-only is not tested: the buttons of a read-only edit still work, and the
// handler decides what they may do.
void ButtonEdit::clickButton(int index) {
    if (!enabledChain() || index < 0 || index >= int(buttons_.size())) return;
    if (!buttons_[index].visible || !buttons_[index].enabled) return;
    if (OnButtonClick) OnButtonClick(this, index);
}

// --- NumberEdit --------------------------------------------------------------

namespace {

// The text of a number with fixed decimals, rounded half away from zero.
std::string formatFixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A small negative value may round to zero and come out as "-0.00". When the text holds
    // nothing but zeros, the point and the sign, the minus is taken off.
    if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) {
        if (!s.empty() && s[0] == '-') s.erase(0, 1);
    }
    return s;
}

// Exact parse of a decimal text to four decimals; False for text that is no number.
bool parseScaled4(std::string_view t, int64_t& out) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool any = false, dot = false;
    // -1 means that no fifth decimal has been seen. That digit alone decides the rounding; those
    // after it are checked but not used. "1 234,56789" gives whole 1234, frac 5678 and round digit
    // 9, so the result is 12345679.
    int roundDigit = -1;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == ' ') continue;
        if (c == '.' || c == ',') {
            if (dot) return false;
            dot = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        any = true;
        if (!dot) {
            whole = whole * 10 + (c - '0');
            // Tested after each digit, so the next multiplication by 10 cannot overflow, however
            // long the text.
            if (whole > INT64_MAX / 10000) return false;  // beyond what money holds
        } else if (fracDigits < 4) { frac = frac * 10 + (c - '0'); ++fracDigits; }
        else if (roundDigit < 0) roundDigit = c - '0';
    }
    // A lone sign or point has no digit and is no number.
    if (!any) return false;
    // Missing decimals are filled up so that frac always counts ten-thousandths: "1.5" has frac 5,
    // which becomes 5000.
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    // The sum is made in 128 bits because the largest whole part passes the test above and may
    // still exceed 64 bits once its decimals are added.
    const __int128 v = static_cast<__int128>(whole) * 10000 + frac + (roundDigit >= 5 ? 1 : 0);
    if (v > INT64_MAX) return false;
    out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

} // namespace

NumberEdit::NumberEdit(Component* owner) : Edit(owner) {
    // Money given stays money, to the last digit, when it is read back.
    defineProperty("Value",
                   [this] {
                       int64_t scaled = 0;
                       // A text the exact parse refuses goes on to value(): an empty one gives an
                       // empty Variant, and a number too large for money comes back as a double.
                       if (holdsMoney_ && parseScaled4(text(), scaled)) return Variant(Currency::fromRaw(scaled));
                       return value() ? Variant(*value()) : Variant();
                   },
                   [this](const Variant& v) {
                       if (v.isEmpty()) setValue(std::nullopt);
                       else if (const Currency* m = v.asMoney()) setMoney(*m);
                       else setValue(v.asDouble());
                   });
    defineProperty("DecimalPlaces", [this] { return Variant(decimals_); },
                   [this](const Variant& v) { setDecimalPlaces(int(v.asIntOr())); });
}

void NumberEdit::setDecimalPlaces(int n) {
    decimals_ = std::clamp(n, 0, 10);
    // A value already shown is written again with the new decimals; a text that is no number stays
    // as it is.
    if (auto v = value()) setValue(v);
}

// Takes a comma as the decimal point and drops spaces, so "1 234,5" gives 1234.5. A lone minus or
// point, as it stands while a number is being typed, gives nothing, and so does a text strtod
// cannot read to its end, such as "12a".
std::optional<double> NumberEdit::value() const {
    std::string t = text();
    for (char& c : t)
        if (c == ',') c = '.';
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    if (t.empty() || t == "-" || t == ".") return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return std::nullopt;
    return d;
}

void NumberEdit::setMoney(Currency v) {
    // Set before the text, because an OnChange handler may read Value, and that looks at this
    // flag.
    holdsMoney_ = true;
    std::string t = v.toFixed(std::min(decimals_, 4));
    // Money has four decimals, so further places are zeros: with 6 places, 1.5 becomes "1.5000"
    // and then "1.500000".
    if (decimals_ > 4) t.append(size_t(decimals_ - 4), '0');
    setText(t);
}

void NumberEdit::setValue(std::optional<double> v) {
    holdsMoney_ = false;
    if (!v) {
        setText("");
        return;
    }
    // Limits bind what the person types, not what the program shows.
    setText(formatFixed(*v, decimals_));
}

// A text that is no number gives 0 here. Callers that must tell empty from zero need value().
int64_t NumberEdit::valueScaled4() const {
    int64_t v = 0;
    return parseScaled4(text(), v) ? v : 0;
}

void NumberEdit::setValueScaled4(int64_t v) {
    holdsMoney_ = true;
    bool neg = v < 0;
    // The lowest int64 has no positive counterpart, so v + 1 is negated and the 1 is added back as
    // an unsigned number.
    uint64_t a = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    std::string s = std::to_string(a / 10000);
    int d = std::min(decimals_, 4);
    if (d > 0) {
        char buf[8];
        // The padding keeps zeros behind the point: 10050 splits into 1 and 50, and with four
        // places must read "1.0050", not "1.50". With fewer places the digits beyond them are cut
        // off, not rounded.
        std::snprintf(buf, sizeof buf, "%04llu", static_cast<unsigned long long>(a % 10000));
        s += "." + std::string(buf).substr(0, d);
    }
    setText(neg && a != 0 ? "-" + s : s);
}

bool NumberEdit::wantsKey(KeyCode key, ShiftState shift) const { return Edit::wantsKey(key, shift); }

// A comma is turned into a point, so the text has one kind of separator. A point is taken once and
// only with decimals; a minus only into an empty remainder and only when the lower limit allows
// values below zero. Other characters are dropped.
void NumberEdit::typeChar(char32_t ch) {
    if (ch == ',') ch = '.';
    if (detail::isDigit(ch)) {
        Edit::typeChar(ch);
    } else if (ch == '.' && decimals_ > 0 && textWithoutSelection().find('.') == std::string::npos) {
        Edit::typeChar(ch);
    } else if (ch == '-' && (!min_ || *min_ < 0) && textWithoutSelection().empty()) {
        Edit::typeChar(ch);
    }
}

CurrencyEdit::CurrencyEdit(Component* owner) : NumberEdit(owner) {
    setDecimalPlaces(2);
    // Amounts typed by the person read back as Currency from the start, before the program has set
    // one.
    holdsMoney_ = true;
}

// --- DateTimeEdit ------------------------------------------------------------

DateTimeEdit::DateTimeEdit(Component* owner, Kind kind) : Edit(owner), kind_(kind) {
    defineProperty("Kind", [this] { return Variant(int(kind_)); }, [this](const Variant& v) { setKind(Kind(v.asIntOr())); });
}

void DateTimeEdit::setKind(Kind k) {
    // The value must be read before kind_ changes, because value() parses the text by the current
    // kind.
    auto v = value();
    kind_ = k;
    setValue(v);
}

std::string DateTimeEdit::format(Moment m, Kind kind) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps moments before 1970 right: one hour before the epoch
    // is 23:00:00 on 31.12.1969, and the time of day is never negative.
    auto day = floor<days>(m);
    year_month_day ymd{day};
    hh_mm_ss hms{m - day};
    char buf[32];
    if (kind == Kind::Date)
        std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", unsigned(ymd.day()), unsigned(ymd.month()), int(ymd.year()));
    else if (kind == Kind::Time)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(hms.hours().count()), int(hms.minutes().count()),
                      int(hms.seconds().count()));
    else
        std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02d:%02d:%02d", unsigned(ymd.day()), unsigned(ymd.month()),
                      int(ymd.year()), int(hms.hours().count()), int(hms.minutes().count()),
                      int(hms.seconds().count()));
    return buf;
}

std::optional<DateTimeEdit::Moment> DateTimeEdit::parse(std::string_view text, Kind kind) {
    using namespace std::chrono;
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
    std::string t(text);
    // An untouched mask such as "__.__.____" holds only blanks and separators and counts as no
    // value.
    auto isBlank = t.find_first_not_of(" _.:") == std::string::npos;
    if (isBlank) return std::nullopt;
    int n = 0;
    if (kind == Kind::Time) {
        n = std::sscanf(t.c_str(), "%d:%d:%d", &h, &mi, &s);
        if (n < 2) return std::nullopt;
        // A time alone is placed on a fixed day, so it goes through the same checks and conversion
        // as a full date. Seconds may be left out and are then 0.
        y = 1899; mo = 12; d = 30;
    } else {
        // The whole text is the date (and the time): "01.03.202601.03.2026"
        // typed over a date is no date of the year 202601.
        int used = 0;
        // %n stores how many characters were read and does not count in n. For "01.03.2026 10:30"
        // used is 10, and the rest " 10:30" is read as the time.
        n = std::sscanf(t.c_str(), "%d.%d.%d%n", &d, &mo, &y, &used);
        if (n < 3 || y < 1 || y > 9999) return std::nullopt;
        std::string rest = t.substr(size_t(used));
        if (rest.find_first_not_of(" _:") != std::string::npos) {
            int timeUsed = 0;
            // timeUsed is set after the minutes and again after the seconds if they are there.
            // Both "10:30" and "10:30:15" are thus measured to their end, and what follows must be
            // blank.
            const int times = std::sscanf(rest.c_str(), " %d:%d%n:%d%n", &h, &mi, &timeUsed, &s, &timeUsed);
            if (times < 2) return std::nullopt;
            rest = rest.substr(size_t(timeUsed));
            if (rest.find_first_not_of(" _:") != std::string::npos) return std::nullopt;
        }
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // Days the month does not have, such as 31.02, pass sscanf and are refused here.
    if (!ymd.ok()) return std::nullopt;
    return Moment{sys_days{ymd}} + hours{h} + minutes{mi} + seconds{s};
}

std::optional<DateTimeEdit::Moment> DateTimeEdit::value() const { return parse(text(), kind_); }

void DateTimeEdit::openCalendar() {
    if (calendarOpen_ || kind_ == Kind::Time || readOnly()) return;
    calendarOpen_ = true;
    changed(Change::DroppedDown);
}

void DateTimeEdit::closeCalendar() {
    // Does nothing when the calendar is closed, so picking, keys and leaving the field can all
    // call it, and OnCloseUp runs once for each opening.
    if (!calendarOpen_) return;
    calendarOpen_ = false;
    changed(Change::DroppedDown);
    if (OnCloseUp) OnCloseUp(this);
}

std::chrono::sys_days DateTimeEdit::calendarDay() const {
    using namespace std::chrono;
    if (auto v = value()) return floor<days>(*v);
    return floor<days>(system_clock::now());
}

void DateTimeEdit::pickDay(std::chrono::sys_days day) {
    using namespace std::chrono;
    Moment m = Moment{day};
    // With a date and time, the time already in the text is kept: picking another day over 10:30
    // leaves 10:30.
    if (auto v = value(); v && kind_ == Kind::DateTime) m += *v - floor<days>(*v);
    std::string t = format(m, kind_);
    // Picking counts as the person's edit, so a read-only field refuses it and modified_ is set.
    // The text comes before closeCalendar, so OnCloseUp finds the new day.
    userChange(t, int(utf8Length(t)));
    closeCalendar();
}

void DateTimeEdit::pressCalendarButton(CalendarButton button) {
    using namespace std::chrono;
    auto buttons = calendarButtons();
    // A button the calendar does not offer at present is ignored.
    if (std::find(buttons.begin(), buttons.end(), button) == buttons.end()) return;
    if (button == CalendarButton::Today) {
        pickDay(floor<days>(system_clock::now()));
        return;
    }
    if (button == CalendarButton::Now) {
        // The moment as the workstation's clock shows it.
        const std::time_t clock = system_clock::to_time_t(system_clock::now());
        std::tm local{};
        localtime_r(&clock, &local);
        // tm counts years from 1900 and months from 0. Its seconds may reach 60 in a leap second,
        // which parse() would refuse, so they are capped at 59.
        const Moment now = Moment{sys_days{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} /
                                           day{unsigned(local.tm_mday)}}} +
                           hours{local.tm_hour} + minutes{local.tm_min} + seconds{std::min(local.tm_sec, 59)};
        std::string t = format(now, kind_);
        userChange(t, int(utf8Length(t)));
        closeCalendar();
        return;
    }
    // The button that is neither Today nor Now empties the field.
    userChange("", 0);
    closeCalendar();
}

bool DateTimeEdit::wantsKey(KeyCode key, ShiftState shift) const {
    if (calendarOpen_ && (key == vk::Escape || key == vk::Return)) return true;
    return Edit::wantsKey(key, shift);
}

bool DateTimeEdit::editsWithKey(KeyCode key, ShiftState shift) const {
    ShiftState m = shift::keys(shift);
    // The keys claimed here have to match those defaultKeyDown acts on: Alt+Down and F4 open or
    // close the calendar, and Escape and Return are taken only while it is open.
    if ((key == vk::Down && m == shift::Alt) || (key == vk::F4 && m == shift::None)) return true;
    if (calendarOpen_ && (key == vk::Escape || key == vk::Return)) return true;
    return Edit::editsWithKey(key, shift);
}

void DateTimeEdit::defaultKeyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    if ((key == vk::Down && m == shift::Alt) || (key == vk::F4 && m == shift::None)) {
        if (calendarOpen_) closeCalendar();
        else openCalendar();
        return;
    }
    if (calendarOpen_ && m == shift::None && (key == vk::Escape || key == vk::Return)) {
        // Both keys only close the calendar; the text stays, since a day is taken over by pickDay
        // alone.
        closeCalendar();
        return;
    }
    Edit::defaultKeyDown(key, shift);
}

void DateTimeEdit::doExit() {
    // The calendar closes before the base handles the exit, so OnCloseUp comes first.
    closeCalendar();
    Edit::doExit();
}

void DateTimeEdit::setValue(std::optional<Moment> v) { setText(v ? format(*v, kind_) : std::string()); }

// --- SpinEdit ----------------------------------------------------------------

SpinEdit::SpinEdit(Component* owner) : Edit(owner) {
    setText("0");
    defineProperty("Value", [this] { return Variant(value()); },
                   [this](const Variant& v) { setValue(v.asIntOr()); });
}

int64_t SpinEdit::value() const {
    try {
        // stoll throws on a text without a number, such as a lone minus, and on one beyond 64
        // bits; both count as 0. The limits apply to 0 as well: with 5 to 9, an empty field has
        // the value 5.
        return clamped(text().empty() ? 0 : std::stoll(text()));
    } catch (...) {
        return clamped(0);
    }
}

void SpinEdit::doExit() {
    // What was typed beyond the limits comes back within them.
    if (std::string t = std::to_string(value()); t != text()) setText(t);
    Edit::doExit();
}

int64_t SpinEdit::clamped(int64_t v) const {
    // Both limits at 0 mean that there are none; otherwise both apply.
    if (min_ != 0 || max_ != 0) v = std::clamp(v, min_, max_);
    return v;
}

void SpinEdit::setValue(int64_t v) { setText(std::to_string(clamped(v))); }

bool SpinEdit::wantsKey(KeyCode key, ShiftState shift) const { return Edit::wantsKey(key, shift); }

bool SpinEdit::editsWithKey(KeyCode key, ShiftState shift) const {
    if ((key == vk::Up || key == vk::Down || key == vk::Prior || key == vk::Next) &&
        shift::keys(shift) == shift::None)
        return true;
    return Edit::editsWithKey(key, shift);
}

void SpinEdit::stepBy(int steps) {
    // Steps from the value within the limits and clamps the result: 98 plus a step of 5 under
    // limits of 0 to 100 gives 100. As the person's edit, it leaves a read-only field alone.
    std::string t = std::to_string(clamped(value() + steps * increment_));
    userChange(t, int(t.size()));
}

void SpinEdit::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) == shift::None) {
        switch (key) {
        case vk::Up: stepBy(1); return;
        case vk::Down: stepBy(-1); return;
        // Page Up and Page Down move by ten increments.
        case vk::Prior: stepBy(10); return;
        case vk::Next: stepBy(-10); return;
        default: break;
        }
    }
    Edit::defaultKeyDown(key, shift);
}

void SpinEdit::typeChar(char32_t ch) {
    if (detail::isDigit(ch) || (ch == '-' && textWithoutSelection().empty())) Edit::typeChar(ch);
}

// --- Memo --------------------------------------------------------------------

Memo::Memo(Component* owner) : Edit(owner) {
    setBounds(0, 0, 185, 89);
    defineProperty("Lines", [this] { return Variant(text()); },
                   [this](const Variant& v) { setText(v.asString()); });
    defineProperty("WordWrap", [this] { return Variant(wordWrap_); },
                   [this](const Variant& v) { setWordWrap(v.asBoolOr()); });
    defineProperty("WantReturns", [this] { return Variant(wantReturns_); },
                   [this](const Variant& v) { wantReturns_ = v.asBoolOr(); });
    defineProperty("WantTabs", [this] { return Variant(wantTabs_); },
                   [this](const Variant& v) { wantTabs_ = v.asBoolOr(); });
    // Each caret property sets one coordinate and keeps the other. setCaret clamps the column to
    // the line it lands on.
    defineProperty("CaretX", [this] { return Variant(caretX()); },
                   [this](const Variant& v) { setCaret(int(v.asIntOr()), caretY()); });
    defineProperty("CaretY", [this] { return Variant(caretY()); },
                   [this](const Variant& v) { setCaret(caretX(), int(v.asIntOr())); });
}

bool Memo::wantsKey(KeyCode key, ShiftState shift) const {
    if (key == vk::Return) return wantReturns_;
    if (key == vk::Tab) return wantTabs_;
    return Edit::wantsKey(key, shift);
}

bool Memo::editsWithKey(KeyCode key, ShiftState shift) const {
    // Moving between lines follows the lines as the widget breaks them: the widget moves the caret.
    if (key == vk::Home || key == vk::End) return false;
    return Edit::editsWithKey(key, shift);
}

std::vector<std::string> Memo::lines() const {
    std::vector<std::string> out;
    const std::string& t = text();
    if (t.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t p = t.find('\n', start);
        std::string line = t.substr(start, p == std::string::npos ? std::string::npos : p - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        if (p == std::string::npos) break;
        start = p + 1;
        // A break at the very end closes the last line and does not open another: "a\nb\n" gives
        // two lines, while "a\n\nb" gives three. An empty text has no lines.
        if (start == t.size()) break;
    }
    return out;
}

void Memo::setLines(const std::vector<std::string>& lines) {
    std::string t;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) t += '\n';
        t += lines[i];
    }
    // New lines are read from the top: the caret starts at the first line.
    setTextKeepingCaret(t, 0);
}

// The whole text is rebuilt through setLines, so the caret goes back to the top.
void Memo::addLine(std::string_view line) {
    auto l = lines();
    l.emplace_back(line);
    setLines(l);
}

// Counts back from the caret to the break before it. In "ab\ncde" with the caret at 5, caretX is 2
// and caretY, which counts the breaks before the caret, is 1.
int Memo::caretX() const {
    std::u32string u = toCodePoints(text());
    int c = std::min(caret(), int(u.size())), x = 0;
    while (c - x > 0 && u[c - x - 1] != '\n') ++x;
    return x;
}

int Memo::caretY() const {
    std::u32string u = toCodePoints(text());
    int c = std::min(caret(), int(u.size()));
    return int(std::count(u.begin(), u.begin() + c, U'\n'));
}

int Memo::positionOf(int x, int y) const {
    std::u32string u = toCodePoints(text());
    int pos = 0;
    for (int line = 0; line < y && pos < int(u.size()); ++pos)
        if (u[pos] == '\n') ++line;
    int end = pos;
    while (end < int(u.size()) && u[end] != '\n') ++end;
    return pos + std::clamp(x, 0, end - pos);
}

void Memo::setCaret(int x, int y) {
    int p = positionOf(x, y);
    select(p, p);
}

void Memo::typeChar(char32_t ch) {
    if (ch == 13) {
        // Goes through insertText because Edit::typeChar drops characters below 32.
        if (wantReturns_) insertText("\n");
        return;
    }
    if (ch == 9) {
        if (wantTabs_) insertText("\t");
        return;
    }
    Edit::typeChar(ch);
}

// Unlike the single-line version it puts the text in at once, line breaks included, so one paste
// is one change. Carriage returns are dropped, as lines are parted by '\n' alone.
void Memo::insertText(std::string_view t) {
    if (readOnly()) return;
    std::string clean;
    clean.reserve(t.size());
    for (char c : t)
        if (c != '\r') clean += c;
    std::u32string ins = toCodePoints(clean);
    std::u32string u = toCodePoints(textWithoutSelection());
    if (maxLength() > 0) {
        if (int(u.size()) >= maxLength()) return;
        // What does not fit is cut off: with a limit of 10 and 8 characters remaining, the first 2
        // are inserted.
        ins.resize(std::min(ins.size(), size_t(maxLength()) - u.size()));
    }
    size_t at = std::min<size_t>(selStart(), u.size());
    u.insert(at, ins);
    userChange(detail::fromU32(u), int(at + ins.size()));
}

void Memo::defaultKeyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    bool extend = m & shift::Shift;
    if (!(m & (shift::Ctrl | shift::Alt))) {
        int to = -1;
        switch (key) {
        case vk::Home: to = positionOf(0, caretY()); break;
        // The oversized column is clamped to the length of the line, so the caret stops before the
        // break.
        case vk::End: to = positionOf(INT32_MAX, caretY()); break;
        case vk::Up:
            if (caretY() > 0) to = positionOf(caretX(), caretY() - 1);
            break;
        case vk::Down: to = positionOf(caretX(), caretY() + 1); break;
        default: break;
        }
        // Returns even when there is no move, as with Up on the first line, so that Edit does not
        // handle these keys by its single-line rules.
        if (key == vk::Home || key == vk::End || key == vk::Up || key == vk::Down) {
            if (to >= 0) {
                if (extend) select(anchor(), to);
                else select(to, to);
            }
            return;
        }
    }
    // Ctrl+Shift+Home and Ctrl+Shift+End do not stop here; they go on to Edit, which extends the
    // selection to the start or end of the text.
    if (m == shift::Ctrl && (key == vk::Home || key == vk::End)) {
        int to = key == vk::Home ? 0 : int(utf8Length(text()));
        select(to, to);
        return;
    }
    Edit::defaultKeyDown(key, shift);
}

namespace {

// The position of what in text from start (forward) or before start (backward); -1 when absent.
int findIn(const std::u32string& text, const std::u32string& what, int start, bool forward) {
    // An empty search text matches nothing. Backward, a match has to begin before start, and start
    // 0 is answered separately because start - 1 would wrap around.
    if (what.empty() || what.size() > text.size()) return -1;
    size_t p = forward ? text.find(what, size_t(std::max(start, 0)))
                       : (start <= 0 ? std::u32string::npos : text.rfind(what, size_t(start - 1)));
    return p == std::u32string::npos ? -1 : int(p);
}

std::u32string foldedIf(std::string_view s, bool matchCase) {
    return toCodePoints(matchCase ? std::string(s) : applyCharCase(s, CharCase::Upper));
}

} // namespace

// Forward starts behind the selection, so repeated calls move on: "ab" in "abab" is found at 0,
// then at 2, and then not at all, since the search does not begin again at the top. A failed
// search leaves the selection alone.
bool Memo::find(std::string_view what, bool matchCase, bool forward) {
    std::u32string hay = foldedIf(text(), matchCase), needle = foldedIf(what, matchCase);
    int start = forward ? selStart() + selLength() : selStart();
    int p = findIn(hay, needle, start, forward);
    if (p < 0) return false;
    select(p, p + int(needle.size()));
    return true;
}

// Replaces only when the selection already is a match, then looks for the next, so the first call
// usually just finds. The result says whether another match was selected, not whether something
// was replaced.
bool Memo::replace(std::string_view what, std::string_view with, bool matchCase) {
    if (selLength() > 0 && foldedIf(selText(), matchCase) == foldedIf(what, matchCase) && !readOnly()) {
        int at = selStart();
        std::u32string u = toCodePoints(text()), ins = toCodePoints(with);
        u.replace(at, selLength(), ins);
        userChange(detail::fromU32(u), at + int(ins.size()));
    }
    return find(what, matchCase, true);
}

int Memo::replaceAll(std::string_view what, std::string_view with, bool matchCase) {
    // An empty search text would match at each place without moving on, and the loop below would
    // not end.
    if (readOnly() || what.empty()) return 0;
    std::u32string u = toCodePoints(text()), ins = toCodePoints(with);
    std::u32string hay = foldedIf(text(), matchCase), needle = foldedIf(what, matchCase);
    std::u32string out;
    int count = 0;
    size_t pos = 0;
    // Matches are sought in the folded copy while the pieces are taken from the real text at the
    // same positions. Inserted text is not searched again: "a" to "aa" turns "aba" into "aabaa"
    // with a count of 2.
    for (size_t p; (p = hay.find(needle, pos)) != std::u32string::npos; pos = p + needle.size()) {
        out.append(u, pos, p - pos);
        out += ins;
        ++count;
    }
    if (count == 0) return 0;
    out.append(u, pos, std::u32string::npos);
    // All replacements are handed over as one change, with the caret at the top.
    userChange(detail::fromU32(out), 0);
    return count;
}

Font Memo::displayFont() const {
    // A font assigned to the memo itself wins. Otherwise the look's memo font applies, but only
    // with both a name and a positive size, and the other traits of the current font are kept.
    if (fontAssigned()) return font();
    const LookAndFeel& look = app().lookAndFeel();
    if (look.memoFontName.empty() || look.memoFontSize <= 0) return font();
    Font f = font();
    f.name = look.memoFontName;
    f.size = look.memoFontSize;
    return f;
}

} // namespace qx::ui
