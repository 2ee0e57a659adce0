#pragma once

// The dialog of the date of actuality: the date before which documents may
// not be changed, the default filter date of the document registers, the
// date the enterprise started working with the program and the earliest date
// documents can be viewed from. OK stores all four and the log line in one
// transaction and hands them to the business object; Cancel changes nothing.
// Of the three dates of the settings row OK writes only those changed in the
// window: one another workstation moved meanwhile (a period closing) keeps
// its value, and a date changed here and there is refused.

#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

#include "platform/db/Value.h"
#include "platform/value/DateTime.h"

#include <optional>

class TShop;

class TfrmSetDateActual : public TFormKart {
public:
    explicit TfrmSetDateActual(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSetDateActual"; }

    qx::ui::Label* Label1 = nullptr;
    TcsDateTimeEdit* dtpDateActual = nullptr;
    qx::ui::Label* Label2 = nullptr;
    TcsDateTimeEdit* dtpDateFiltr = nullptr;
    qx::ui::Label* Label3 = nullptr;
    TcsDateTimeEdit* dtpMinDate = nullptr;
    qx::ui::Label* Label4 = nullptr;
    TEditDate* edtMinDateDocView = nullptr;
    qx::ui::Label* lblWarning = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // The business object whose dates are shown and set (MainShop by default).
    TShop* Shop = nullptr;

    // Stores the dates (OK); false with the error shown when the
    // transaction failed, and then nothing is changed.
    bool SaveDates();

protected:
    // The dates are proposed: Enter takes them, as OK does.
    bool dialogKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    // The settings row as the window read it: its key and the three dates
    // (an empty date where none was stored).
    struct StoredDates {
        qx::db::Value Id;
        TDateTime Actual, Filter, Min;
    };
    std::optional<StoredDates> read_;
};

// The menu item "Установка даты актуальности": the dialog, modal, freed afterwards.
void ShowSetDateActual();
