/*
 * Gives scripts a module of register functions and an object through which they reach the register
 * driver's members by name. RegisterCashScriptFunctions registers a factory for the module, and
 * the CashFunctions constructor adds the functions with their declarations. Each of them looks the
 * register up anew through usedCash and holds it by a shared pointer while it works. Both cash
 * procedures meet in moveCash.
 */
#include "equipment/CashScriptFunctions.h"

#include "core/data/AppHooks.h"
#include "core/data/Currency.h"
#include "core/data/csDialog.h"
#include "core/script/LateBound.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "equipment/FelixControl.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "platform/devices/DeviceClock.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Args = std::vector<Variant>;

class KKMDriverObject : public qx::script::LateBoundObject {
public:
    explicit KKMDriverObject(std::weak_ptr<TcsCash> Cash) : cash_(std::move(Cash)) {}
    // The identity is that of this wrapper, not of the driver: two KKMgetDevice calls give two
    // objects with different addresses over the same driver.
    void* address() const noexcept override { return const_cast<KKMDriverObject*>(this); }
    std::string className() const override { return "TKKMDriver"; }

    Variant lateGet(const std::string& Name) override {
        // Fetched outside the try, so a missing register raises its own error at once and is not
        // taken for a failed property read.
        qx::devices::AutomationDriver& d = driver();
        // A name without arguments is a property or a method taking none;
        // the driver alone knows which.
        try {
            // A DeviceError here, whatever its cause, sends the same name on to call. If the
            // driver refuses Beep as a property, D.Beep thus runs as a method, and an error from
            // that second attempt reaches the script.
            return d.get(Name);
        } catch (const qx::devices::DeviceError&) {
        }
        Args none;
        return d.call(Name, none);
    }
    void lateSet(const std::string& Name, const Variant& Value) override { driver().set(Name, Value); }
    Variant lateCall(const std::string& Name, Args& A) override { return driver().call(Name, A); }

private:
    // The lock ends with this function, so the reference holds for as long as the equipment keeps
    // the register and its driver.
    qx::devices::AutomationDriver& driver() const {
        std::shared_ptr<TcsCash> cash = cash_.lock();
        if (!cash || !cash->Driver) throw qx::devices::DeviceError("Драйвер ККМ не доступен");
        return *cash->Driver;
    }
    std::weak_ptr<TcsCash> cash_;
};

// The workstation's register while it is used, held for the call.
std::shared_ptr<TcsCash> usedCash() {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    if (!devices || !devices->Cash || !devices->Cash->DeviceUse) return nullptr;
    return devices->Cash;
}

// Without a shop or a user the entry is dropped silently.
void logCashAction(int Code, const std::string& Text) {
    if (!MainShop || !MainShop->User) return;
    try {
        MainShop->User->WriteDocAction(0, 0, Code, "FELIX", Text, 0);
    } catch (const std::exception& e) {
        // The money has moved; a lost log line must not hide that.
        WriteErrorLog(std::string("WriteDocAction: ") + e.what());
    }
}

// Cash into or out of the drawer: the amount asked of the cashier, under
// the script's register password (the configured one when it gives none).
// A cancelled prompt moves nothing.
void moveCash(const std::string& Password, bool In) {
    // Holding the shared pointer keeps the register alive while the prompt is open, even if the
    // equipment lets go of it meanwhile.
    std::shared_ptr<TcsCash> cash = usedCash();
    if (!cash) {
        ShowMessage(In ? "KKMCASHINCOM: ККМ не подключен" : "KKMCASHOUTCOM: ККМ не подключен");
        return;
    }
    Currency amount;
    std::string typed;
    if (!AskCashSumm(amount, typed)) return;
    if (!cash->Connected()) cash->SetConnected(true);
    // A connection that did not come about ends the call before the password is touched.
    if (!cash->Connected()) return;
    // The script's password is lent to the register for one operation. Both the normal path and
    // the catch put the configured one back, otherwise later operations would run under the
    // script's password.
    const std::string configured = cash->CasherPassword;
    if (!Password.empty()) cash->CasherPassword = Password;
    int code = -1;
    try {
        code = In ? cash->CashIn(amount) : cash->CashOut(amount);
    } catch (...) {
        cash->CasherPassword = configured;
        throw;
    }
    cash->CasherPassword = configured;
    // Only money that moved is logged as moved; the register has said why
    // it refused.
    if (code == 0) logCashAction(In ? 344 : 343, "Сумма: " + typed);
}

struct CashFunctions : qx::script::Module {
    explicit CashFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        u.addFunction(
            "function KKMgetDevice : Variant",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, Args&) {
                std::shared_ptr<TcsCash> cash = usedCash();
                if (!cash) {
                    ShowMessage("KKMPRINTHEADER: ККМ не подключен");
                    return Variant::nil();
                }
                return KKMDeviceObject(cash);
            },
            "KKM", "Возвращает Ссылку на OLEServer драйвера ККМ");
        u.addFunction(
            "procedure KKMPrintUserReport(AText : String)",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                std::shared_ptr<TcsCash> cash = usedCash();
                if (!cash) {
                    ShowMessage("KKMPRINTUSERREPORT: ККМ не подключен");
                    return Variant();
                }
                cash->SetConnected(true);
                // Here and in the cash procedures, at() throws when the argument is missing
                // instead of reading past the end of the list.
                if (cash->Connected()) cash->PrintText(qx::script::toText(a.at(0)));
                return Variant();
            },
            "KKM", "Печать произвольного текста");
        u.addFunction(
            "procedure KKMPrintHeader",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, Args&) {
                std::shared_ptr<TcsCash> cash = usedCash();
                if (!cash) {
                    ShowMessage("KKMPRINTHEADER: ККМ не подключен");
                    return Variant();
                }
                if (!cash->Connected()) cash->SetConnected(true);
                if (cash->Connected()) cash->PrintHeader();
                return Variant();
            },
            "KKM", "Печать заголовка чека");
        u.addFunction(
            "procedure KKMCashIncom(Password: String)",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                moveCash(qx::script::toText(a.at(0)), true);
                return Variant();
            },
            "KKM", "Внесение наличных в ККМ");
        u.addFunction(
            "procedure KKMCashOutcom(Password: String)",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                moveCash(qx::script::toText(a.at(0)), false);
                return Variant();
            },
            "KKM", "Выдача наличных из ККМ");
    }
};

} // namespace

// Without a register the script gets nil, which it can test, and not an object that would fail at
// its first use.
Variant KKMDeviceObject(const std::shared_ptr<TcsCash>& Cash) {
    if (!Cash) return Variant::nil();
    return Variant::object(std::make_shared<KKMDriverObject>(Cash));
}

void RegisterCashScriptFunctions() {
    qx::script::registerModuleClass("TKKMCashFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<CashFunctions>(u); });
}
