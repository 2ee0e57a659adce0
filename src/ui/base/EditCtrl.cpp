/*
 * Turns values into the text of edit fields and back. The number editor builds a display format
 * from its decimals and sign setting, and passes its text through FormatNumberByFormat when a
 * value is set or an edited field is left. The date editor completes and rewrites its masked text
 * on entering and leaving, with two free functions doing the same work for masks that also hold a
 * time. The precision combo maps captions to integers and keeps a bound field in step, while the
 * lookup combos adjust keys and list handling around their base class.
 */
#include "ui/base/EditCtrl.h"

#include "core/data/CommonUtil.h"
#include "platform/ui/Application.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace ui = qx::ui;
namespace vk = qx::ui::vk;

// --- display formats -------------------------------------------------------------

std::string FormatNumberByFormat(std::string_view format, double value) {
    // Splits the format at ";", so sections[0] exists even for an empty format. For example,
    // -1234.5 with ",0.00" has one section, gets the digits "1234.50", is grouped to "1 234.50"
    // and receives its minus at the end: "-1 234.50".
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t p; (p = format.find(';', start)) != std::string_view::npos; start = p + 1)
        sections.push_back(format.substr(start, p - start));
    sections.push_back(format.substr(start));

    bool negative = value < 0;
    std::string_view section = sections[0];
    // An empty second section, as in "0.00;", does not count: the first one is used and the minus
    // is added below.
    bool ownNegativeSection = negative && sections.size() > 1 && !sections[1].empty();
    if (ownNegativeSection) section = sections[1];

    bool grouping = section.find(',') != std::string_view::npos;
    // Whatever stands before the first and after the last format character is literal text, kept
    // as prefix and suffix. In "-,0.00" the prefix is "-", which is how a negative section
    // supplies its own sign.
    size_t first = section.find_first_of("0#.,");
    size_t last = section.find_last_of("0#.,");
    std::string prefix, suffix;
    std::string_view body = section;
    if (first != std::string_view::npos) {
        prefix = std::string(section.substr(0, first));
        suffix = std::string(section.substr(last + 1));
        body = section.substr(first, last - first + 1);
    }
    int minInt = 0, minDec = 0, maxDec = 0;
    size_t dot = body.find('.');
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        bool decimals = dot != std::string_view::npos && i > dot;
        if (decimals && (c == '0' || c == '#')) {
            ++maxDec;
            // A "0" makes all decimals up to its place mandatory, whatever precedes it: "0.0#"
            // gives minDec 1 and maxDec 2, while "0.#0" gives 2 and 2.
            if (c == '0') minDec = maxDec;
        } else if (!decimals && c == '0') {
            ++minInt;
        }
    }

    // Only the magnitude is rounded; the sign comes from the section's prefix or from the last
    // step.
    std::string digits = roundedDecimalText(std::fabs(value), maxDec, RoundingRule::HalfAwayFromZero);
    std::string whole = digits, frac;
    if (auto p = digits.find('.'); p != std::string::npos) {
        whole = digits.substr(0, p);
        frac = digits.substr(p + 1);
    }
    while (int(frac.size()) < minDec) frac += '0';
    // With no "0" before the point the lone zero is dropped, so 0.5 in "#.00" reads ".50". It
    // stays when there are no decimals, as the text would otherwise be empty.
    if (whole == "0" && minInt == 0 && !frac.empty()) whole.clear();
    while (int(whole.size()) < minInt) whole.insert(whole.begin(), '0');
    if (grouping) {
        std::string grouped;
        int n = int(whole.size());
        for (int i = 0; i < n; ++i) {
            // Blanks are counted from the right: for seven digits n - i is 6 at i = 1 and 3 at i =
            // 4, giving "1 234 567".
            if (i > 0 && (n - i) % 3 == 0) grouped += ' ';
            grouped += whole[i];
        }
        whole = grouped;
    }
    std::string out = prefix + whole + (frac.empty() ? "" : "." + frac) + suffix;
    // Judged on the rounded digits, so that -0.004 in "0.00" shows "0.00" and not "-0.00".
    bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (negative && !ownNegativeSection && !zero) out = "-" + out;
    return out;
}

// --- TEditNumber -----------------------------------------------------------------

TEditNumber::TEditNumber(ui::Component* owner) : NumberEdit(owner) {
    if (maxLength() <= 0) setMaxLength(10);
    setDecimalPlaces(0);
    setMinValue(0.0);
    setText(FormatNumberByFormat(displayFormat_, 0));
    setModified(false);
    // Older form files still set these; they read as empty and change nothing.
    defineProperty("Text", [] { return ui::Variant(std::string()); }, [](const ui::Variant&) {});
    defineProperty("PasswordChar", [] { return ui::Variant(std::string()); }, [](const ui::Variant&) {});
    defineProperty("CharCase", [] { return ui::Variant(0); }, [](const ui::Variant&) {});
    defineProperty("DecimalCount", [this] { return ui::Variant(DecimalCount()); },
                   [this](const ui::Variant& v) { SetDecimalCount(int(v.asIntOr())); });
    defineProperty("LetMinus", [this] { return ui::Variant(letMinus_); },
                   [this](const ui::Variant& v) { SetLetMinus(v.asBoolOr()); });
    defineProperty("MaxLength", [this] { return ui::Variant(maxLength()); },
                   [this](const ui::Variant& v) { SetMaxLength(int(v.asIntOr())); });
    defineProperty("Value", [this] { return ui::Variant(GetValue()); },
                   [this](const ui::Variant& v) { SetValue(v.asDouble()); });
    // AdjustWidth does nothing while this flag is set, so the width is measured once, after all
    // the initial settings are in place.
    constructing_ = false;
    AdjustWidth();
}

// Derives the format from the decimals and the sign setting: two decimals with minus allowed give
// ",0.00;-,0.00". Text and width are touched only if the format really changed.
void TEditNumber::rebuildFormat() {
    std::string base = DecimalCount() == 0 ? "0" : "0." + std::string(DecimalCount(), '0');
    base = "," + base;
    std::string format = letMinus_ ? base + ";-" + base : base;
    if (format == displayFormat_) return;
    displayFormat_ = format;
    showFormatted();
    AdjustWidth();
}

void TEditNumber::showFormatted() {
    if (auto v = value()) setText(FormatNumberByFormat(displayFormat_, *v));
}

void TEditNumber::SetDecimalCount(int n) {
    if (n == DecimalCount()) return;
    setDecimalPlaces(n);
    rebuildFormat();
}

void TEditNumber::SetLetMinus(bool v) {
    if (v == letMinus_) return;
    letMinus_ = v;
    // The lower limit and the negative section of the format both follow letMinus_, so they have
    // to change together.
    if (v) setMinValue(std::nullopt);
    else setMinValue(0.0);
    rebuildFormat();
}

void TEditNumber::SetMaxLength(int n) {
    if (n == maxLength()) return;
    setMaxLength(n);
    AdjustWidth();
}

void TEditNumber::SetFont(const ui::Font& f) {
    if (f == font()) return;
    setFont(f);
    AdjustWidth();
}

double TEditNumber::GetValue() const { return value().value_or(0.0); }

void TEditNumber::SetValue(double X) {
    auto current = value();
    // An empty field has no value and so differs from 0: setting 0 there still writes the text.
    // Otherwise an equal value leaves the text alone.
    if (current && *current == X) return;
    setText(FormatNumberByFormat(displayFormat_, RoundToDigits(DecimalCount(), X)));
}

Currency TEditNumber::GetCurrencyValue() const { return RoundMoney(GetValue()); }

// llrint follows the current floating-point rounding mode, by default to nearest even: 2.5 gives 2
// and 3.5 gives 4.
int64_t TEditNumber::GetIntValue() const { return std::llrint(GetValue()); }

std::string TEditNumber::GetMask() const {
    if (DecimalCount() == 0) return "0";
    return "0" + DecimalSeparator + std::string(DecimalCount(), '#');
}

void TEditNumber::SetModifiedAfterEnter(bool v) {
    setModified(v);
    // Makes doExit reformat the text even if the modified flag has been cleared by then. Passing
    // false does not take this back; only doExit does.
    if (v) validated_ = false;
}

void TEditNumber::AdjustWidth() {
    if (constructing_) return;
    ui::Label probe;
    probe.setFont(font());
    // Counts the characters to make room for: a maximum length of 10 with decimals and a minus
    // makes 12, measured as that many "5"s in the field's own font.
    int digits = maxLength() + (DecimalCount() > 0 ? 1 : 0) + (letMinus_ ? 1 : 0);
    probe.setCaption(std::string(std::max(digits, 0), '5'));
    int w = probe.textWidth() + ui::app().scaleByDpi(7);
    if (w != width()) setWidth(w);
}

void TEditNumber::keyDown(ui::KeyCode& key, ui::ShiftState shift) {
    if (ui::shift::keys(shift) == ui::shift::None) {
        // The handlers get no reference to the key, so they cannot consume it; the base class sees
        // it afterwards in either case.
        if (key == vk::Return && OnEnterKey) OnEnterKey(this, shift);
        else if (key == vk::Escape && OnEscapeKey) OnEscapeKey(this, shift);
    }
    NumberEdit::keyDown(key, shift);
}

void TEditNumber::keyPress(char32_t& ch) {
    if ((!letMinus_ && ch == '-') || (letMinus_ && ch == '+')) {
        // A zero character swallows the key press. Fields without negatives drop "-", fields with
        // them drop "+".
        ch = 0;
        return;
    }
    NumberEdit::keyPress(ch);
}

void TEditNumber::click() {
    NumberEdit::click();
    // A click into the field selects it again, as entering it does.
    if (autoSelect()) selectAll();
}

void TEditNumber::doEnter() {
    // Cleared on entry so that doExit sees only the changes made during this visit.
    setModified(false);
    NumberEdit::doEnter();
}

void TEditNumber::doExit() {
    // Leaving the field shows what was typed in the display format.
    if (modified() || !validated_) {
        auto v = value();
        // An emptied field counts as 0, and so does a negative value where no minus is allowed, so
        // the field is left showing a number.
        if (!v) v = 0.0;
        if (!letMinus_ && *v < 0) v = 0.0;
        setText(FormatNumberByFormat(displayFormat_, RoundToDigits(DecimalCount(), *v)));
        validated_ = true;
    }
    NumberEdit::doExit();
}

// --- TEditDate ---------------------------------------------------------------------

namespace {

std::string withoutChars(std::string s, std::string_view chars) {
    s.erase(std::remove_if(s.begin(), s.end(), [&](char c) { return chars.find(c) != std::string_view::npos; }),
            s.end());
    return s;
}

std::string currentYear() { return std::to_string(TDateTime::today().year()); }

// Tells whether the year part of a mask is unfilled: blanks, an empty string or the four
// placeholders.
bool blankOrUnderscores(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos || s == "____";
}

// The date and time a value stands for (dates keep their time of day).
TDateTime dateTimeOf(const Variant& V) {
    if (const TDateTime* d = V.asDate()) return *d;
    return VarToDateSafe(V);
}

Variant toDateVariant(std::optional<TDateTime> d) { return d ? Variant(*d) : Variant::null(); }

// Whether the value stands for no date: Null, or a value whose text holds
// nothing but zeros and separators.
bool isZeroDate(const Variant& V) {
    if (VarIsEmptyOrNull(V)) return true;
    // A date is judged by its number and anything else by its text: "00.00.0000" has nothing left
    // once zeros and dots are removed, so it counts as no date.
    if (const TDateTime* d = V.asDate()) return d->Value == 0;
    return withoutChars(V.toString(), "0:.").empty();
}

} // namespace

TEditDate::TEditDate(ui::Component* owner) : TcsMaskEdit(owner) {
    setEditMask("##.##.####");
    setMaxLength(10);
}

void TEditDate::SetDate(const Variant& V) {
    // Kept before any conversion, so LastValue returns what was given even when the field ends up
    // empty because the value is no date.
    last_ = V;
    try {
        if (isZeroDate(V)) setText(emptyText());
        else setText(FormatDateTime("dd.mm.yyyy", VarToDateSafe(V)));
    } catch (...) {
        setText(emptyText());
    }
}

// Reads the text as a date and may change it on the way, which is why the method is not const.
// With 2024 as the current year, "05.03.____" has the head "05.03.", becomes "05.03.2024" in the
// field and is then parsed.
Variant TEditDate::GetDate() {
    std::string t = text();
    std::string head = t.substr(0, 6);
    // An untouched mask, blanks, bare separators or a text starting with "0:" mean no date. This
    // must come before the year is filled in, or an empty mask would receive one.
    if (head == "__.__." || head == "  .  ." || t.empty() || withoutChars(t, " ") == ".." || t.rfind("0:", 0) == 0)
        return Variant::null();
    if (t.size() >= 4 && blankOrUnderscores(std::string_view(t).substr(t.size() - 4))) {
        // Day and month alone mean that day of this year; the field shows the whole date.
        setText(head + currentYear());
        t = text();
    }
    if (withoutChars(t, " .").empty()) return Variant::null();
    std::string d = withoutChars(t, "_");
    return toDateVariant(ParseDateTime(d));
}

// Replaces the typed text by the full form of the date it stands for. Null leaves the text as it
// is, so an empty mask stays empty.
void TEditDate::writeBack() {
    try {
        // An edit whose mask holds a time keeps the time typed.
        if (editMask().size() > 10) {
            Variant v = EditDateGetDateTime(*this);
            if (!v.isNull()) setText(FormatDateTime("dd.mm.yyyy hh:nn:ss", dateTimeOf(v)));
            return;
        }
        Variant v = GetDate();
        if (!v.isNull()) setText(FormatDateTime("dd.mm.yyyy", VarToDateSafe(v)));
    } catch (...) {
        // A value that is no date leaves the text as typed.
    }
}

void TEditDate::doEnter() {
    TcsMaskEdit::doEnter();
    writeBack();
}

void TEditDate::doExit() {
    TcsMaskEdit::doExit();
    writeBack();
    repaint();
}

void EditDateSetDateTime(TEditDate& Edit, const Variant& V) {
    // Records the value for LastValue; the date-only text it writes is replaced just below.
    Edit.SetDate(V);
    try {
        if (isZeroDate(V)) Edit.setText("__.__.____ __:__:__");
        else Edit.setText(FormatDateTime("dd.mm.yyyy hh:nn:ss", dateTimeOf(V)));
    } catch (...) {
        Edit.setText("__.__.____ __:__:__");
    }
}

Variant EditDateGetDateTime(const TEditDate& Edit) {
    const std::string& t = Edit.text();
    std::string date = t.substr(0, 10);
    // substr throws when the start lies beyond the end, so a text without a time part must not
    // reach it.
    std::string time = t.size() > 11 ? t.substr(11, 8) : std::string();
    std::string head = date.substr(0, 6);
    if (head == "__.__." || head == "  .  .") return Variant::null();
    if (date.size() >= 4 && blankOrUnderscores(std::string_view(date).substr(date.size() - 4)))
        date = date.substr(0, date.size() - 4) + currentYear();
    date = withoutChars(date, "_");
    time = withoutChars(time, "_");
    // Without its placeholders an unfilled time is just "::", which stands for midnight.
    if (withoutChars(time, " :").empty()) time = "00:00:00";
    if (withoutChars(date, " .").empty()) return Variant::null();
    return toDateVariant(ParseDateTime(date + " " + time));
}

// --- TComboExact -------------------------------------------------------------------

namespace {
constexpr std::string_view kExactCaptions[] = {"До тысяч",    "До сотен",  "До десяти",  "До целых",  "До десятых",
                                               "До сотых",    "До тысячных", "До 0.0001", "До 0.00001", "До 0.000001"};
// The captions are indexed by precision minus kMinExact: 2 gives index 5, "До сотых". The table
// and both limits must change together.
constexpr int kMinExact = -3, kMaxExact = 6;
} // namespace

std::string ExactCaption(int Exact) {
    if (Exact < kMinExact || Exact > kMaxExact) return {};
    return std::string(kExactCaptions[Exact - kMinExact]);
}

int ExactFromCaption(std::string_view Caption) {
    for (int p = kMinExact; p <= kMaxExact; ++p)
        if (kExactCaptions[p - kMinExact] == Caption) return p;
    // The same result as for "До целых", so a caller cannot tell an unknown caption from that
    // choice.
    return 0;
}

TComboExact::TComboExact(ui::Component* owner) : ComboBox(owner) {
    if (auto* parent = dynamic_cast<ui::Control*>(owner)) setParent(parent);
    setStyle(Style::DropDownList);
    minExact_ = 0;
    maxExact_ = 4;
    fillItems();
    setItemIndex(indexOf(ExactCaption(exact_)));
}

TComboExact::~TComboExact() = default;

// Rebuilds the list for the current range and selects the caption of exact_ again. The precision
// itself is kept, even if the new range no longer lists it.
void TComboExact::fillItems() {
    std::vector<std::string> list;
    for (int p = minExact_; p <= maxExact_; ++p) list.push_back(ExactCaption(p));
    clearItems();
    setItems(std::move(list));
    setItemIndex(indexOf(ExactCaption(exact_)));
}

void TComboExact::SetMinExact(int v) {
    // Held within the caption table, beyond which ExactCaption would give empty items.
    v = std::max(v, kMinExact);
    if (v == minExact_) return;
    minExact_ = v;
    fillItems();
}

void TComboExact::SetMaxExact(int v) {
    v = std::min(v, kMaxExact);
    if (v == maxExact_) return;
    maxExact_ = v;
    fillItems();
}

// Gives null until a data source with a data set and a nonblank field name are present; callers
// rely on this to work unbound.
qx::db::Field* TComboExact::boundField() const {
    if (!source_ || !source_->dataSet()) return nullptr;
    if (dataField_.find_first_not_of(' ') == std::string::npos) return nullptr;
    return source_->dataSet()->findField(dataField_);
}

void TComboExact::SetExact(int P) {
    if (P != exact_) {
        exact_ = P;
        // Writes only a differing value, so loading a non-null field through SetDataSource or
        // SetDataField does not put the data set into edit state.
        if (qx::db::Field* f = boundField(); f && (f->isNull() || f->asInteger() != P)) {
            qx::db::DataSet* ds = source_->dataSet();
            if (!ds->editing()) source_->edit();
            // The state is checked again, as the write may happen only if the data set really went
            // into editing.
            if (ds->editing()) f->setAsInteger(P);
        }
    }
    setItemIndex(indexOf(ExactCaption(P)));
}

void TComboExact::SetDataSource(qx::db::DataSource* s) {
    source_ = s;
    // The source and the field name may be set in either order: whichever completes the binding
    // reads the field, with Null taken as 0.
    if (qx::db::Field* f = boundField(); f && f->dataSet().active()) SetExact(f->isNull() ? 0 : f->asInteger());
}

void TComboExact::SetDataField(std::string f) {
    dataField_ = std::move(f);
    if (qx::db::Field* fld = boundField(); fld && fld->dataSet().active())
        SetExact(fld->isNull() ? 0 : fld->asInteger());
}

void TComboExact::doExit() {
    ComboBox::doExit();
    int p = ExactFromCaption(text());
    SetExact(p);
    // SetExact skips the field when the precision is unchanged, so a field that differs is brought
    // in line here, but only if the record is already being edited.
    if (qx::db::Field* f = boundField(); f && source_->dataSet()->editing() && (f->isNull() || f->asInteger() != p))
        f->setAsInteger(p);
}

// --- lookup combos -----------------------------------------------------------------

TcsDBLookupCombobox::TcsDBLookupCombobox(ui::Component* owner) : DBLookupComboBox(owner) {}

void TcsDBLookupCombobox::doEnter() {
    try {
        if (qx::db::DataSource* s = listSource(); s && s->dataSet() && s->dataSet()->active())
            setDropDownRows(std::min(s->dataSet()->recordCount(), 20));
    } catch (...) {
        // The list keeps its number of rows.
    }
    DBLookupComboBox::doEnter();
}

void TcsDBLookupCombobox::doExit() {
    if (droppedDown()) closeUp(false);
    DBLookupComboBox::doExit();
}

void TcsDBLookupCombobox::keyDown(ui::KeyCode& key, ui::ShiftState shift) {
    if (ui::shift::keys(shift) == ui::shift::None) {
        if (key == vk::Escape && droppedDown()) {
            closeUp(false);
            // The key is consumed, so the Esc that closes the list does nothing more; a second one
            // reaches the base class.
            key = 0;
            return;
        }
        if (key == vk::Delete && !droppedDown()) {
            if (canClear()) {
                try {
                    selectByUser(-1);
                } catch (...) {
                    LogSwallowedError("the clearing of a lookup's choice");
                }
            }
            // Delete is consumed even where clearing is not allowed or fails, so it does not reach
            // the base class.
            key = 0;
            return;
        }
    }
    DBLookupComboBox::keyDown(key, shift);
}

TcsLookupCombobox::TcsLookupCombobox(ui::Component* owner) : TcsDBLookupCombobox(owner) { isCanClear = true; }
