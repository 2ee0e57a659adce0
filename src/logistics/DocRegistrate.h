#pragma once

// `TfrmDocRegistrate` "Регистрация документов": the station at which the
// employees of three check points register the passage of waybills, either
// all waybills of one route sheet (the summary waybill) or separate ones.
// Mode 1 is the warehouse, 2 the check point, 3 accounting; a registration
// in mode m needs the route sheet or the waybills in state m - 1 and moves
// them to state m. Every refusal of a check is written to
// DeliveryDocsMessages, every registration to DeliveryDocsRegistration.
//
// Employees log in at the station with their own code and password; the
// station acts with that employee's right on the mode's section and leaves
// the rights of the program's user as they are.
//
//   ShowDocRegistrateForm(*MainShop, 335);   // the warehouse's station

#include "ui/base/FormKart.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TShop;
namespace qx::ui {
class Button;
class Edit;
class Label;
class Memo;
class Panel;
class Timer;
} // namespace qx::ui

// "Не определен", "Регистрация на складе", "Регистрация на КПП",
// "Регистрация в бухгалтерии".
std::string DeliveryModeName(int Mode);
// "Создан", "Собирается", "Доставляется", "Доставлен", "Переделка".
std::string DeliveryStateName(int State);
// Whether a rights text grants the station of a section (operation 2 on
// the section's code).
bool DeliveryRightGranted(const std::string& RightsText, int Code);

// The login dialog: the employee's code, the password and six buttons.
class TfrmDocRegistrateLogin : public qx::ui::Form {
public:
    explicit TfrmDocRegistrateLogin(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocRegistrateLogin"; }

    qx::ui::Edit* edtCode = nullptr;
    qx::ui::Edit* edtPassword = nullptr;
    qx::ui::Button* btnDelivery = nullptr;   // "Сводная накладная"
    qx::ui::Button* btnDocs = nullptr;       // "Отдельные накладные"
    qx::ui::Button* btnReportML = nullptr;   // "Отчет по МЛ"
    qx::ui::Button* btnReportPeriod = nullptr;  // "Отчет за период"
    qx::ui::Button* btnMLToShip = nullptr;   // "МЛ для отгрузки"
    qx::ui::Button* btnExit = nullptr;       // "Выход"
    // 1 route sheets, 2 separate waybills.
    int Choice = 0;
    // Runs a stored script by its id (the station's callback).
    std::function<void(int IdScript)> RunScript;

private:
    void runScriptNamed(const char* Name);
};

// The result of the check of an entry.
struct TDeliveryCheck {
    int Code = 0;
    std::string Text;
};

class TfrmDocRegistrate : public TFormKart {
public:
    explicit TfrmDocRegistrate(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocRegistrate"; }

    // ---- state ------------------------------------------------------------------
    int Mode = 0;
    // Route sheets (true) or separate waybills.
    bool IsByDelivery = true;
    int IdUser = 0;
    std::string UserName;
    bool IsLogged = false;
    // The login dialog was left: the station closes.
    bool IsExit = false;
    std::string ErrorText;
    std::string ComputerName;
    std::string DatabaseName;
    std::function<void(int IdScript)> RunScript;
    // Failed logins in a row before the station waits, and how long.
    int MaxLoginFailures = 5;
    std::chrono::seconds LoginPause{30};
    // The clock of the pause (tests set their own).
    std::function<std::chrono::steady_clock::time_point()> Now = [] { return std::chrono::steady_clock::now(); };
    // Called at the named steps of a registration ("checked": the states
    // were found fit, nothing written yet); for tests that put another
    // station's registration in between.
    std::function<void(const char* Step)> StepProbe;

    // ---- controls -----------------------------------------------------------------
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Label* lblMode = nullptr;
    qx::ui::Label* lblDate = nullptr;
    qx::ui::Label* lblUserName = nullptr;
    qx::ui::Label* lblDelivery = nullptr;
    qx::ui::Edit* edtNDocDelivery = nullptr;
    qx::ui::Label* lblNDocs = nullptr;
    qx::ui::Memo* memNDocs = nullptr;
    qx::ui::Label* lblError = nullptr;
    qx::ui::Button* Button1 = nullptr;
    qx::ui::Button* Button2 = nullptr;
    qx::ui::Timer* Timer1 = nullptr;

    // ---- operations --------------------------------------------------------------
    void SetMode(int Value);
    void SetByDelivery(bool Value);
    // The login dialog until someone logs in or it is left; whether someone
    // logged in.
    bool Login();
    // Checks a code and password; the employee when the station's right
    // is granted.
    bool CheckUser(const std::string& Code, const std::string& Password);
    // A scanned code, or the route sheet edit left.
    void BarCode(std::string Code);
    // The check of the entry (refusals written to the messages).
    TDeliveryCheck Check();
    // "Зарегистрировать": the check, then the registration; true when
    // registered (the form then closes with OK).
    bool Register();
    // The waybill ids of the memo, in its order (repeats kept).
    std::vector<int64_t> WaybillIds() const;
    // The route sheet number entered (0 when none).
    int RouteSheetNumber() const;
    void FormShow();
    void FormClose();
    void ShowClock();

private:
    void showInputs();
    void writeMessage(const TDeliveryCheck& C);
    TDeliveryCheck checkRouteSheet(const std::string& Ids, size_t Count);
    TDeliveryCheck checkWaybills(const std::string& Ids, size_t Count);
    int failures_ = 0;
    std::chrono::steady_clock::time_point pausedUntil_{};
};

// The station of a section (335, 336, 337): logins and registrations one
// employee after the other until the login dialog is left.
void ShowDocRegistrateForm(TShop& Shop, int SectionCode);
