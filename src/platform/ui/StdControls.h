#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::image {
struct Picture;
}

namespace qx::ui {

class ImageList;

enum class CharCase { Normal, Upper, Lower };

// Upper or lower case of UTF-8 text, Cyrillic (with Ё/ё) and Latin.
std::string applyCharCase(std::string_view text, CharCase cc);

class Label : public Control {
public:
    explicit Label(Component* owner = nullptr);
    std::string className() const override { return "TLabel"; }
    QX_ANCESTRY(Label, Control)
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v) { wordWrap_ = v; changed(Change::Text); }
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v) { autoSize_ = v; }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; changed(Change::Text); }
    bool transparent() const { return transparent_; }
    void setTransparent(bool v) { transparent_ = v; }
    Control* focusControl() const { return focusControl_.get(); }
    void setFocusControl(Control* c) { focusControl_ = c; }
    // A rough measure of the text at the label's font: average character
    // width and line height from the point size. Layout code that sizes boxes
    // by their text uses it without a screen.
    int textWidth() const;
    int textHeight() const;

private:
    bool wordWrap_ = false, autoSize_ = true, transparent_ = false;
    Alignment alignment_ = Alignment::Left;
    Watch<Control> focusControl_;
};

class Button : public Control {
public:
    explicit Button(Component* owner = nullptr);
    std::string className() const override { return "TButton"; }
    QX_ANCESTRY(Button, Control)
    bool canHaveFocus() const override { return true; }
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r) { modalResult_ = r; }
    bool isDefault() const { return default_; }
    void setDefault(bool v) { default_ = v; changed(Change::State); }
    bool isCancel() const { return cancel_; }
    void setCancel(bool v) { cancel_ = v; }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int i) { imageIndex_ = i; changed(Change::Data); }
    // The glyph by resource name ("CSBBOK"); the presenter draws it when it knows it.
    const std::string& glyph() const { return glyph_; }
    void setGlyph(std::string g) { glyph_ = std::move(g); changed(Change::Data); }
    // The form gets the button's modal result first, then OnClick runs.
    void click() override;
    // A button that answers the moment the mouse goes down on it (a keypad
    // key that must not wait for the release) gets mouseDown() from the
    // presenter in place of the click.
    virtual bool actsOnPress() const { return false; }
    virtual void mouseDown() {}

protected:
    void defaultKeyPress(char32_t& ch) override;

private:
    ModalResult modalResult_ = mr::None;
    bool default_ = false, cancel_ = false;
    int imageIndex_ = -1;
    std::string glyph_;
};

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

    // Selection and caret in characters. The caret stands at the end of the
    // text unless code moves it; typing replaces the selection. Entering a
    // one-line edit selects its whole text when AutoSelect is on, so typing
    // into a field reached by Enter or Tab replaces what it held.
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    void setSelection(int start, int length);
    // The caret and the other end of the selection (Shift+arrows move the caret).
    int caret() const { return caretAtStart_ ? selStart_ : selStart_ + selLength_; }
    int anchor() const { return caretAtStart_ ? selStart_ + selLength_ : selStart_; }
    void select(int anchor, int caret);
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
};

// An edit whose text follows a mask: "##.##.####" or the classic
// "!99/99/0000;1;_" (mask; keep literals; blank character). Digits go to
// '0', '9', '#'; letters to 'L', 'l'; letters or digits to 'A', 'a'; any
// character to 'C', 'c'; everything else is a literal.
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
    enum class CalendarButton { Today, Clear };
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
    bool find(std::string_view what, bool matchCase = false, bool forward = true);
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

enum class CheckState { Unchecked, Checked, Grayed };

class CheckBox : public Control {
public:
    explicit CheckBox(Component* owner = nullptr);
    std::string className() const override { return "TCheckBox"; }
    QX_ANCESTRY(CheckBox, Control)
    bool canHaveFocus() const override { return true; }
    bool checked() const { return state_ == CheckState::Checked; }
    // A change of state runs OnClick, as a click does.
    void setChecked(bool v) { setState(v ? CheckState::Checked : CheckState::Unchecked); }
    CheckState state() const { return state_; }
    void setState(CheckState s);
    bool allowGrayed() const { return allowGrayed_; }
    void setAllowGrayed(bool v) { allowGrayed_ = v; }
    virtual void toggle();
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    // A click of the mouse toggles (which clicks).
    void mouseClick() override { toggle(); }

protected:
    void defaultKeyPress(char32_t& ch) override;

private:
    CheckState state_ = CheckState::Unchecked;
    bool allowGrayed_ = false, readOnly_ = false;
};

// Items shown as radio buttons; ItemIndex is the chosen one (-1 none).
class RadioGroup : public Control {
public:
    explicit RadioGroup(Component* owner = nullptr);
    std::string className() const override { return "TRadioGroup"; }
    QX_ANCESTRY(RadioGroup, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    int columns() const { return columns_; }
    void setColumns(int n) { columns_ = std::max(1, n); changed(Change::Items); }
    // The item whose button is at the point (rows share the height under the caption); -1 none.
    int itemAt(int x, int y) const;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int columns_ = 1;
};

// Items in a list that drops down. DropDown lets the user type any text,
// DropDownList only choose an item. User choices run OnChange; setting
// ItemIndex from code does not.
class ComboBox : public Control {
public:
    enum class Style { DropDown, DropDownList };
    explicit ComboBox(Component* owner = nullptr);
    std::string className() const override { return "TComboBox"; }
    QX_ANCESTRY(ComboBox, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; changed(Change::State); }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    void addItem(std::string item);
    void clearItems() { setItems({}); }
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    int indexOf(std::string_view text) const;
    // Items a subclass disables are shown greyed in the list.
    virtual bool itemEnabled(int index) const {
        (void)index;
        return true;
    }
    int dropDownRows() const { return dropDownRows_; }
    void setDropDownRows(int n) { dropDownRows_ = n; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; changed(Change::ReadOnly); }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase c) { charCase_ = c; }

    bool droppedDown() const { return droppedDown_; }
    void setDroppedDown(bool v);
    // Opening and closing the list; closeUp(False) puts back the item that
    // was chosen when the list opened.
    virtual void dropDown();
    virtual void closeUp(bool accept);
    // The user chooses an item (a click in the list, arrow keys).
    void selectByUser(int index);

    // Text that a widget took by itself (typed into an editable list): the
    // case and length rules apply; False when refused.
    bool acceptUserText(std::string_view text);

    // Items drawn by the program (the presenter's list calls drawItem for
    // each row): OnDrawItem, else the text over the row's colour.
    bool ownerDraw() const { return ownerDraw_; }
    void setOwnerDraw(bool v) { ownerDraw_ = v; changed(Change::Structure); }
    struct DrawState {
        bool selected = false, disabled = false;
    };
    std::function<void(Component* sender, int index, Canvas& canvas, const Rect& rect, DrawState state)> OnDrawItem;
    virtual void drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state);

    NotifyEvent OnDropDown, OnCloseUp, OnSelect;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    // A press on the control opens or closes the list.
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    virtual void change();

private:
    Style style_ = Style::DropDown;
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int dropDownRows_ = 8;
    bool droppedDown_ = false, readOnly_ = false;
    int savedIndex_ = -1;
    int maxLength_ = 0;
    CharCase charCase_ = CharCase::Normal;
    bool ownerDraw_ = false;
};

// A list of colours to choose from, each shown as a swatch (with its name
// when ShowNames); with AllowCustom the last entry opens the colour dialog,
// and the colour chosen there joins the list. No colour chosen is a state
// of its own (Null).
class ColorComboBox : public ComboBox {
public:
    explicit ColorComboBox(Component* owner = nullptr);
    std::string className() const override { return "TColorComboBox"; }
    QX_ANCESTRY(ColorComboBox, ComboBox)
    const std::vector<Color>& colors() const { return colors_; }
    std::optional<Color> selectedColor() const;
    void setSelectedColor(std::optional<Color> c);
    bool showNames() const { return showNames_; }
    void setShowNames(bool v);
    bool allowCustom() const { return allowCustom_; }
    void setAllowCustom(bool v);
    // The entry that opens the colour dialog (-1 without AllowCustom).
    int customIndex() const { return allowCustom_ ? int(colors_.size()) : -1; }
    // The colour of an entry; none for the custom entry.
    std::optional<Color> colorAt(int index) const;
    void drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state) override;

protected:
    void change() override;

private:
    void rebuild();
    std::vector<Color> colors_;
    bool showNames_ = true, allowCustom_ = true, choosing_ = false;
};

// A combo box whose items stand for key values: KeyValue is the key of the
// chosen item, empty when none.
class LookupComboBox : public ComboBox {
public:
    explicit LookupComboBox(Component* owner = nullptr);
    std::string className() const override { return "TLookupComboBox"; }
    QX_ANCESTRY(LookupComboBox, ComboBox)
    void setList(std::vector<std::string> captions, std::vector<Variant> keys);
    const std::vector<Variant>& keys() const { return keys_; }
    Variant keyValue() const;
    void setKeyValue(const Variant& key);
    const std::string& keyField() const { return keyField_; }
    void setKeyField(std::string f) { keyField_ = std::move(f); }
    const std::string& listField() const { return listField_; }
    void setListField(std::string f) { listField_ = std::move(f); }

private:
    std::vector<Variant> keys_;
    std::string keyField_, listField_;
};

class ListBox : public Control {
public:
    explicit ListBox(Component* owner = nullptr);
    std::string className() const override { return "TListBox"; }
    QX_ANCESTRY(ListBox, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    void addItem(std::string item);
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool v) { multiSelect_ = v; }
    bool selected(int i) const;
    void setSelected(int i, bool v);
    int selCount() const;
    // Rows of ItemHeight pixels from TopIndex; the item at a point, -1 below the last.
    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int h) { itemHeight_ = std::max(1, h); changed(Change::Items); }
    int topIndex() const { return topIndex_; }
    void setTopIndex(int i);
    int itemAt(int x, int y) const;

    // Items drawn by the program: OnDrawItem paints each row on the canvas
    // (the presenter's on screen, a printer's), the state telling whether
    // the row is selected and focused.
    enum class Style { Standard, OwnerDrawFixed };
    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; changed(Change::Structure); }
    struct DrawState {
        bool selected = false, focused = false, disabled = false;
    };
    std::function<void(Component* sender, int index, Canvas& canvas, const Rect& rect, DrawState state)> OnDrawItem;
    // Paints one row: OnDrawItem, or the item's text over the row's colour.
    virtual void drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    // A press chooses the row under the pointer; with Ctrl in a multi-select
    // list it marks or unmarks it, with Shift it marks the rows up to it.
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;

private:
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    int itemHeight_ = 16, topIndex_ = 0;
    Style style_ = Style::Standard;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Component* owner = nullptr);
    std::string className() const override { return "TProgressBar"; }
    QX_ANCESTRY(ProgressBar, Control)
    int64_t min() const { return min_; }
    int64_t max() const { return max_; }
    int64_t position() const { return position_; }
    void setMin(int64_t v) { min_ = v; changed(Change::Value); }
    void setMax(int64_t v) { max_ = v; changed(Change::Value); }
    void setPosition(int64_t v);
    void stepIt() { setPosition(position_ + step_); }
    void setStep(int64_t s) { step_ = s; }

private:
    int64_t min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

// A picture: encoded image bytes (PNG, JPEG, BMP), an image of an image
// list, or a decoded picture (Bitmap) drawn scaled to the control's bounds,
// which is how the picture viewer shows a zoomed picture.
class Image : public Control {
public:
    explicit Image(Component* owner = nullptr);
    std::string className() const override { return "TImage"; }
    QX_ANCESTRY(Image, Control)
    const std::string& pictureData() const { return data_; }
    void setPictureData(std::string bytes) { data_ = std::move(bytes); changed(Change::Data); }
    bool loadFromFile(const std::string& path);
    void clearPicture() { setPictureData({}); }
    bool stretch() const { return stretch_; }
    void setStretch(bool v) { stretch_ = v; changed(Change::State); }
    bool center() const { return center_; }
    void setCenter(bool v) { center_ = v; changed(Change::State); }
    bool proportional() const { return proportional_; }
    void setProportional(bool v) { proportional_ = v; changed(Change::State); }
    ImageList* images() const { return images_.get(); }
    int imageIndex() const { return imageIndex_; }
    void setImage(ImageList* list, int index);
    // Shared with its owner, never changed in place: a new picture is a new
    // pointer. Drawn instead of PictureData while set.
    const std::shared_ptr<const qx::image::Picture>& bitmap() const { return bitmap_; }
    void setBitmap(std::shared_ptr<const qx::image::Picture> picture);

private:
    std::string data_;
    std::shared_ptr<const qx::image::Picture> bitmap_;
    bool stretch_ = false, center_ = false, proportional_ = false;
    Watch<ImageList> images_;
    int imageIndex_ = -1;
};

} // namespace qx::ui
