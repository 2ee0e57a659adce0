#pragma once

// The edits: one line (masked, with buttons, numbers, dates, steps) and
// several lines.

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

class ImageList;

enum class CharCase { Normal, Upper, Lower };

// Upper or lower case of UTF-8 text, Cyrillic (with Ё/ё) and Latin.
std::string applyCharCase(std::string_view text, CharCase cc);

// A one-line text editor. OnChange runs whenever the text changes.
//
// What a person types reaches the text through one path, on screen and
// without one: the key goes to the model (keyDown, keyPress), the edit's
// rules decide (typeChar of each class: case, length, digits, mask) and the
// presenter only shows the outcome. Text that arrives whole from a widget
// (a native paste, an input method) is typed through the same rules.
class Edit : public Control {
public:
    explicit Edit(Component* owner = nullptr);
    std::string className() const override { return "TEdit"; }
    QX_ANCESTRY(Edit, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    void setText(std::string_view t) override;

    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; changed(Change::ReadOnly); }
    char32_t passwordChar() const { return passwordChar_; }
    void setPasswordChar(char32_t c) { passwordChar_ = c; changed(Change::State); }
    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase c);
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool v) { autoSelect_ = v; }
    bool modified() const { return modified_; }
    void setModified(bool v) { modified_ = v; }
    void clear() { setText(""); }
    // The texts offered while the person types (completion); the edit's
    // text stays whatever is typed.
    const std::vector<std::string>& lookupItems() const { return lookupItems_; }
    void setLookupItems(std::vector<std::string> items) {
        lookupItems_ = std::move(items);
        changed(Change::Items);
    }

    // Selection and caret in characters. The caret stands at the end of the
    // text unless code moves it; typing replaces the selection. Entering a
    // one-line edit selects its whole text when AutoSelect is on, so typing
    // into a field reached by Enter or Tab replaces what it held.
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    // Virtual: an editor with a caret model of its own follows them.
    virtual void setSelection(int start, int length);
    // The caret and the other end of the selection (Shift+arrows move the caret).
    int caret() const { return caretAtStart_ ? selStart_ : selStart_ + selLength_; }
    int anchor() const { return caretAtStart_ ? selStart_ + selLength_ : selStart_; }
    virtual void select(int anchor, int caret);
    void selectAll() { setSelection(0, int(utf8Length(text()))); }
    std::string selText() const;

    // Text typed by the user (one character); the control applies case,
    // length and read-only rules.
    virtual void typeChar(char32_t ch);
    // Text typed as a whole (a paste, an insertion at the caret): each
    // character through typeChar.
    virtual void insertText(std::string_view text);
    // The whole text as a person left it in a real widget: the difference
    // to the current text is typed through the same rules. False when the
    // control refuses it (read-only, a field that cannot be edited); the
    // widget then shows the model's text again.
    virtual bool acceptUserText(std::string_view text);
    virtual void backspace();
    // Deletes the selection, or the character after the caret.
    virtual void deleteForward();

    // The clipboard (the application's; the system's on screen).
    void copyToClipboard() const;
    void cutToClipboard();
    void pasteFromClipboard();

    // Whether the edit acts on this key itself in the model (caret keys,
    // deletion, the clipboard keys), so a widget that shows it must not.
    // Characters always go to the model.
    virtual bool editsWithKey(KeyCode key, ShiftState shift) const;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void doEnter() override;
    virtual void change();
    // The text as it would be with the selection taken out (typing rules look at it).
    std::string textWithoutSelection() const;
    // Puts text in place of the selection and moves the caret after it.
    void replaceSelection(std::string_view s);
    // Every change a person makes to the text passes here: False when the
    // edit refuses changes now (read-only; a data field that cannot be edited).
    virtual bool startUserEdit();
    // After a person changed the text.
    virtual void userEdited();
    // A person's change: the new text with the caret at a character
    // position; False when startUserEdit refused it.
    bool userChange(std::string_view newText, int caretPos);
    // The text set without selecting its end (a mask edit keeps its caret).
    void setTextKeepingCaret(std::string_view t, int caretPos);

private:
    int selStart_ = 0, selLength_ = 0;
    bool caretAtStart_ = false;
    int maxLength_ = 0;
    bool readOnly_ = false, autoSelect_ = true, modified_ = false;
    char32_t passwordChar_ = 0;
    CharCase charCase_ = CharCase::Normal;
    std::vector<std::string> lookupItems_;
};

// An edit whose text follows a mask: "##.##.####" or the classic
// "!99/99/0000;1;_" (mask; keep literals; blank character). Digits go to
// '0', '9', '#'; letters to 'L', 'l'; letters or digits to 'A', 'a'; any
// character to 'C', 'c'; everything else is a literal. A mask set over a
// text keeps the text; an empty one shows the new mask's blanks.
class MaskEdit : public Edit {
public:
    explicit MaskEdit(Component* owner = nullptr);
    std::string className() const override { return "TMaskEdit"; }
    QX_ANCESTRY(MaskEdit, Edit)
    const std::string& editMask() const { return mask_; }
    void setEditMask(std::string_view mask);
    char blankChar() const { return blank_; }
    // The text of the empty mask ("__.__.____").
    std::string emptyText() const;
    bool isEmpty() const { return text() == emptyText(); }
    void typeChar(char32_t ch) override;
    void backspace() override;
    void deleteForward() override;

private:
    struct Slot {
        char kind;        // 0 for a literal
        char32_t literal;
    };
    std::string mask_;
    std::vector<Slot> slots_;
    char blank_ = '_';
};

// An edit with buttons inside its right edge (the "..." of a lookup).
// One button of a button edit: a caption, or a picture (a registered glyph
// by name, or an image of the edit's image list), with its own hint.
struct EditButton {
    std::string caption = "...";
    std::string glyph;
    int imageIndex = -1;
    std::string hint;
    bool visible = true, enabled = true;
};

class ButtonEdit : public Edit {
public:
    explicit ButtonEdit(Component* owner = nullptr);
    std::string className() const override { return "TButtonEdit"; }
    QX_ANCESTRY(ButtonEdit, Edit)
    const std::vector<EditButton>& buttons() const { return buttons_; }
    void setButtons(std::vector<EditButton> buttons);
    // Buttons with these captions, no pictures.
    void setButtonCaptions(std::vector<std::string> captions);
    int addButton(EditButton button);
    void setButtonVisible(int index, bool v);
    void setButtonEnabled(int index, bool v);
    void setButtonHint(int index, std::string hint);
    ImageList* images() const { return images_.get(); }
    void setImages(ImageList* l);
    // A visible, enabled button in an enabled edit runs OnButtonClick.
    void clickButton(int index);
    std::function<void(Component* sender, int buttonIndex)> OnButtonClick;

private:
    std::vector<EditButton> buttons_{EditButton{}};
    Watch<ImageList> images_;
};

// A number editor: the text is the number with DecimalPlaces decimals.
// Value reads the text; an empty text is the empty value.
class NumberEdit : public Edit {
public:
    explicit NumberEdit(Component* owner = nullptr);
    std::string className() const override { return "TNumberEdit"; }
    QX_ANCESTRY(NumberEdit, Edit)
    int decimalPlaces() const { return decimals_; }
    void setDecimalPlaces(int n);
    std::optional<double> value() const;
    double valueOr0() const { return value().value_or(0.0); }
    void setValue(std::optional<double> v);
    // The exact value at four decimals (money), 0 when empty.
    int64_t valueScaled4() const;
    void setValueScaled4(int64_t v);
    // Shows money with the edit's decimals; Value then reads it back as money.
    void setMoney(Currency v);
    std::optional<double> minValue() const { return min_; }
    std::optional<double> maxValue() const { return max_; }
    void setMinValue(std::optional<double> v) { min_ = v; }
    void setMaxValue(std::optional<double> v) { max_ = v; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    void typeChar(char32_t ch) override;

protected:
    bool holdsMoney_ = false;  // the value was given as money

private:
    int decimals_ = 0;
    std::optional<double> min_, max_;
};

// The same editor for money: four decimals kept exactly.
class CurrencyEdit : public NumberEdit {
public:
    explicit CurrencyEdit(Component* owner = nullptr);
    std::string className() const override { return "TCurrencyEdit"; }
    QX_ANCESTRY(CurrencyEdit, NumberEdit)
};

// A date, a time or both, shown as "dd.mm.yyyy", "hh:nn:ss" or both.
class DateTimeEdit : public Edit {
public:
    enum class Kind { Date, Time, DateTime };
    using Moment = std::chrono::sys_seconds;

    explicit DateTimeEdit(Component* owner = nullptr, Kind kind = Kind::Date);
    std::string className() const override { return "TDateTimeEdit"; }
    QX_ANCESTRY(DateTimeEdit, Edit)
    Kind kind() const { return kind_; }
    void setKind(Kind k);
    // Empty for an empty or unreadable text.
    std::optional<Moment> value() const;
    void setValue(std::optional<Moment> v);
    static std::string format(Moment m, Kind kind);
    static std::optional<Moment> parse(std::string_view text, Kind kind);

    // The calendar that drops down under a date (Alt+Down, F4, its button):
    // the person picks a day or presses one of its buttons; Esc closes it.
    // Now sets the current date and time (a date and time edit).
    enum class CalendarButton { Today, Clear, Now };
    bool calendarOpen() const { return calendarOpen_; }
    void openCalendar();
    void closeCalendar();
    // The day the calendar shows first: the value, else today.
    std::chrono::sys_days calendarDay() const;
    virtual std::vector<CalendarButton> calendarButtons() const { return {CalendarButton::Today}; }
    // The person's choices in the open calendar (a day keeps the time of a date and time).
    void pickDay(std::chrono::sys_days day);
    void pressCalendarButton(CalendarButton button);
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    bool editsWithKey(KeyCode key, ShiftState shift) const override;
    NotifyEvent OnCloseUp;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void doExit() override;

private:
    Kind kind_;
    bool calendarOpen_ = false;
};

// A whole number with up and down steps.
class SpinEdit : public Edit {
public:
    explicit SpinEdit(Component* owner = nullptr);
    std::string className() const override { return "TSpinEdit"; }
    QX_ANCESTRY(SpinEdit, Edit)
    int64_t value() const;
    void setValue(int64_t v);
    int64_t minValue() const { return min_; }
    int64_t maxValue() const { return max_; }
    void setRange(int64_t lo, int64_t hi) { min_ = lo; max_ = hi; setValue(value()); }
    int64_t increment() const { return increment_; }
    void setIncrement(int64_t i) { increment_ = i; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    bool editsWithKey(KeyCode key, ShiftState shift) const override;
    // One increment up or down, as the arrow keys and the spin buttons do.
    void stepBy(int steps);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void typeChar(char32_t ch) override;
    void doExit() override;

private:
    int64_t clamped(int64_t v) const;
    int64_t min_ = 0, max_ = 0, increment_ = 1;  // min == max == 0: no limits
};

// Several lines of text; Enter starts a new line (WantReturns).
class Memo : public Edit {
public:
    explicit Memo(Component* owner = nullptr);
    std::string className() const override { return "TMemo"; }
    QX_ANCESTRY(Memo, Edit)
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    bool editsWithKey(KeyCode key, ShiftState shift) const override;
    std::vector<std::string> lines() const;
    void setLines(const std::vector<std::string>& lines);
    void addLine(std::string_view line);
    int lineCount() const { return int(lines().size()); }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v) { wordWrap_ = v; changed(Change::State); }
    bool wantReturns() const { return wantReturns_; }
    void setWantReturns(bool v) { wantReturns_ = v; }
    bool wantTabs() const { return wantTabs_; }
    void setWantTabs(bool v) { wantTabs_ = v; }
    // Caret as column and line, from 0 (the caret of the selection).
    int caretX() const;
    int caretY() const;
    void setCaret(int x, int y);
    // The character position of a column and line, clamped to the text.
    int positionOf(int x, int y) const;
    void typeChar(char32_t ch) override;
    // Inserts the text at the caret in place of the selection, line breaks
    // and all (a paste, a variable chosen from a list).
    void insertText(std::string_view text) override;

    // Searches from the caret (after the selection when forward) and selects
    // what it finds; False when the text does not occur there. Case is
    // ignored unless matchCase (Cyrillic included).
    virtual bool find(std::string_view what, bool matchCase = false, bool forward = true);
    // Replaces the selection when it is the text searched for, then finds the next one.
    bool replace(std::string_view what, std::string_view with, bool matchCase = false);
    // Replaces every occurrence; the number replaced.
    int replaceAll(std::string_view what, std::string_view with, bool matchCase = false);

    // Memos without a font of their own show in the look-and-feel profile's memo font.
    Font displayFont() const override;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;

private:
    bool wordWrap_ = true, wantReturns_ = true, wantTabs_ = false;
};

} // namespace qx::ui
