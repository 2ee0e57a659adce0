#pragma once

// Editors for amounts, quantities and prices (TEditNumber), dates typed by
// mask (TEditDate with its date-and-time companions), the rounding precision
// of a document (TComboExact) and values looked up in another table
// (TcsDBLookupCombobox, TcsLookupCombobox).

#include "core/data/Currency.h"
#include "core/data/Variant.h"
#include "platform/ui/DataControls.h"
#include "ui/base/csMaskEdit.h"

#include <functional>
#include <string>
#include <string_view>

// Formats a number by a display format of the classic kind: "0", "0.00",
// ",0.00" (a "," anywhere asks for thousand groups, shown with a blank),
// "#" for optional decimals, and "positive;negative" sections.
std::string FormatNumberByFormat(std::string_view format, double value);

using TShiftKeyEvent = std::function<void(qx::ui::Component* sender, qx::ui::ShiftState shift)>;

class TEditNumber : public qx::ui::NumberEdit {
public:
    explicit TEditNumber(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TEditNumber"; }
    QX_ANCESTRY(TEditNumber, qx::ui::NumberEdit)

    int DecimalCount() const { return decimalPlaces(); }
    void SetDecimalCount(int n);
    bool LetMinus() const { return letMinus_; }
    void SetLetMinus(bool v);
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int n);
    void SetFont(const qx::ui::Font& f);
    // The format the value is shown with, also while editing.
    const std::string& DisplayFormat() const { return displayFormat_; }

    // Kept for older form files; no code of the control uses them
    // (DecimalSeparator only in GetMask).
    bool DoSeparator = false;
    std::string Separator;
    std::string DecimalSeparator = ".";

    double GetValue() const;
    // Stores X rounded to DecimalCount decimals by the program's rounding rule.
    void SetValue(double X);
    Currency GetCurrencyValue() const;
    // Rounded to the nearest integer, a half to the even neighbour.
    int64_t GetIntValue() const;
    // "0", or "0." followed by one "#" per decimal.
    std::string GetMask() const;
    bool GetModifiedAfterEnter() const { return modified(); }
    void SetModifiedAfterEnter(bool v);

    // Enter and Esc with no modifier, before the editor sees them.
    TShiftKeyEvent OnEnterKey, OnEscapeKey;

    // Sizes the editor to MaxLength digits (one more for the decimal point,
    // one more for the minus).
    void AdjustWidth();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void keyPress(char32_t& ch) override;
    void click() override;
    qx::ui::Alignment alignment() const { return qx::ui::Alignment::Right; }

protected:
    void doEnter() override;
    void doExit() override;

private:
    void rebuildFormat();
    void showFormatted();

    bool letMinus_ = false;
    bool constructing_ = true;
    bool validated_ = true;
    std::string displayFormat_ = "0";
};

// A date typed into the mask "##.##.####"; the empty mask reads as Null, a
// day and month alone as that day of the current year.
class TEditDate : public TcsMaskEdit {
public:
    explicit TEditDate(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TEditDate"; }
    QX_ANCESTRY(TEditDate, TcsMaskEdit)

    void SetDate(const Variant& V);
    Variant GetDate();
    // The value last given to SetDate.
    const Variant& LastValue() const { return last_; }

protected:
    void doEnter() override;
    void doExit() override;

private:
    void writeBack();
    Variant last_ = Variant::null();
};

// The same for a date edit whose mask holds a date and a time
// ("##.##.#### ##:##:##", set by the form).
void EditDateSetDateTime(TEditDate& Edit, const Variant& V);
Variant EditDateGetDateTime(const TEditDate& Edit);

// The caption of a rounding precision ("До сотых" for 2), empty for others,
// and back (0 for an unknown caption).
std::string ExactCaption(int Exact);
int ExactFromCaption(std::string_view Caption);

// The rounding precision of a document: a fixed list of the precisions from
// MinExact to MaxExact, optionally bound to an integer field.
class TComboExact : public qx::ui::ComboBox {
public:
    explicit TComboExact(qx::ui::Component* owner = nullptr);
    ~TComboExact() override;
    std::string className() const override { return "TComboExact"; }
    QX_ANCESTRY(TComboExact, qx::ui::ComboBox)

    int MinExact() const { return minExact_; }
    void SetMinExact(int v);
    int MaxExact() const { return maxExact_; }
    void SetMaxExact(int v);
    int Exact() const { return exact_; }
    void SetExact(int P);

    qx::db::DataSource* DataSource() const { return source_; }
    void SetDataSource(qx::db::DataSource* s);
    const std::string& DataField() const { return dataField_; }
    void SetDataField(std::string f);

protected:
    void doExit() override;

private:
    void fillItems();
    qx::db::Field* boundField() const;

    int minExact_ = 0, maxExact_ = -1;
    int exact_ = 0;
    qx::db::DataSource* source_ = nullptr;
    std::string dataField_;
};

// Lookup combos: Delete clears the value, Esc closes an open list without
// choosing, the list shows at most 20 rows.
class TcsDBLookupCombobox : public qx::ui::DBLookupComboBox {
public:
    explicit TcsDBLookupCombobox(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsDBLookupCombobox"; }
    QX_ANCESTRY(TcsDBLookupCombobox, qx::ui::DBLookupComboBox)
    qx::ui::Variant KeyValue() const { return keyValue(); }
    void SetKeyValue(const qx::ui::Variant& v) { setKeyValue(v); }
    int DropDownWidth = 0;

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

protected:
    void doEnter() override;
    void doExit() override;
    // Whether Delete may clear the value.
    virtual bool canClear() const { return true; }
};

class TcsLookupCombobox : public TcsDBLookupCombobox {
public:
    explicit TcsLookupCombobox(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsLookupCombobox"; }
    QX_ANCESTRY(TcsLookupCombobox, TcsDBLookupCombobox)
    bool isCanClear = true;

protected:
    bool canClear() const override { return isCanClear; }
};
