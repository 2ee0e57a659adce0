#pragma once

// The common part of the report books' parameter dialogs ("Книга операций",
// "Отчет по операциям", "Прочие отчеты", "Движение товара по карточке"): a
// card with a period, OK that writes the report variables and previews the
// reports the user may run while the dialog stays open, and Cancel that
// closes it. Each dialog is opened modelessly from its menu item; the item
// focuses a visible dialog of its own instead of making a second one.
//
//   auto* d = OpenReportParamDialog<TfrmOperReport>("frmOperReport");
//   d->BtnOk1->click();   // writes dat1, dat2, IdTypeOper; previews

#include "core/data/Variant.h"
#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <string>
#include <string_view>

class TcsDateTimeEdit;
class TcsPanelCode;
namespace qx::ui {
class Button;
class Label;
} // namespace qx::ui

class TfrmReportParamDialog : public TFormKart {
public:
    TfrmReportParamDialog(qx::ui::Component* owner, const std::string& Name, const std::string& Caption, int HelpContext);
    std::string className() const override { return "TfrmReportParamDialog"; }

    TcsDateTimeEdit* dtp1 = nullptr;
    TcsDateTimeEdit* dtp2 = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // The period as entered.
    TDateTime Date1() const;
    TDateTime Date2() const;

    // OK: the checks, the variables and the reports; false when a check
    // refused (its message was shown).
    virtual bool BtnOkClick() = 0;

    // The report variables as they preset the controls: whether one exists
    // (names without case), its integer value, its text read as a date
    // (30.12.1899 when unreadable).
    static bool HasVariable(std::string_view Name);
    static int IntVariable(std::string_view Name);
    static TDateTime DateVariable(std::string_view Name);
    // A date as the report variables hold dates (a date-time value).
    static void SetDateVariable(std::string_view Name, TDateTime Date);

    // The text of the logged-in user's report rights (empty without a user).
    static std::string UserReportRights();
    // The code typed into a picker that is not the code of its record (a
    // code that matches no record, or one changed after the pick).
    static bool CodeNotOfRecord(TcsPanelCode& Picker);

protected:
    // Showing: the hint bar, the wait window hidden, the presets (errors
    // ignored), then the dialog's own finish.
    virtual void BeforePresets() {}
    virtual void Presets() = 0;
    virtual void AfterPresets() {}
    // Presets dtp1 and dtp2 from DAT1 and DAT2.
    void PresetDates();
    // A caption at the left of a control's row.
    qx::ui::Label* AddLabel(const char* Caption, int Top);
    // Places the period and the buttons below the pickers, from Top.
    void PlacePeriodAndButtons(int Top);
    bool HideWaitWindow = true;

private:
    void formShow();
};

// The visible dialog of that window name (case ignored) focused, else the
// dialog Make creates (owned by the application) shown modelessly. Closing
// a dialog frees it. Returns the dialog shown.
TfrmReportParamDialog* OpenReportParamDialog(std::string_view Name,
                                             const std::function<TfrmReportParamDialog*()>& Make);
