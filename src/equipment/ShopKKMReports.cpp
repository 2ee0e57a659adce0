// The register's reports for the cashier, scripts and report functions
// (each asks the password when none is given, logs itself and connects
// the register only for the report), the control tape of a shift from the
// fiscal memory, and the copy of the control tape into KKM_KlData.

#include "equipment/ShopKKM.h"

#include "core/data/CommonSql.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/db/Firebird.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/value/FieldText.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "ui/base/FormKart.h"
#include "users/User.h"

TfrmCashPass::TfrmCashPass(qx::ui::Component* owner) : TFormKart(owner) {
    using namespace qx::ui;
    setName("frmCashPass");
    setCaption("Введите пароль");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 320, 150);
    auto* label = add<Label>("lblPass");
    label->setCaption("Пароль:");
    label->setBounds(12, 16, 100, 20);
    edtPass = add<Edit>("edtPass");
    // A password is never shown on the screen.
    edtPass->setPasswordChar('*');
    edtPass->setBounds(120, 12, 180, 24);
    lblSession = add<Label>("lblSession");
    lblSession->setCaption("Номер смены:");
    lblSession->setBounds(12, 48, 100, 20);
    lblSession->setVisible(false);
    edtSession = add<NumberEdit>("edtSession");
    edtSession->setBounds(120, 44, 100, 24);
    edtSession->setVisible(false);
    auto* ok = add<Button>("BtnOk");
    ok->setCaption("Ok");
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    ok->setBounds(120, 100, 85, 28);
    auto* cancel = add<Button>("BtnCancel");
    cancel->setCaption("Отмена");
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    cancel->setBounds(215, 100, 85, 28);
    OkButton = ok;
    OnShow = [this](qx::ui::Component*) { edtPass->setFocus(); };
}

namespace {

// Blank: nothing but characters below code 33.
bool blankPassword(const std::string& Password) { return Trim(Password).empty(); }

} // namespace

bool TShop_KKM::askPassword(std::string& Password, int* Session) {
    if (Session) *Session = 0;
    if (!blankPassword(Password)) return true;
    auto form = qx::ui::makeForm<TfrmCashPass>(nullptr);
    form->lblSession->setVisible(Session != nullptr);
    form->edtSession->setVisible(Session != nullptr);
    if (form->showModal() != qx::ui::mr::Ok) return false;
    Password = form->edtPass->text();
    if (Session) *Session = static_cast<int>(form->edtSession->valueOr0());
    return !blankPassword(Password);
}

void TShop_KKM::logReport(int RightCode, const std::string& Text, bool IgnoreFailure) {
    if (!shop_.User) return;
    try {
        shop_.User->WriteDocAction(RightCode, 0, 0, "FELIX", Text, 0);
    } catch (const std::exception&) {
        if (!IgnoreFailure) throw;
        // The report matters more than its line in the log.
        LogSwallowedError("logging a register report");
    }
}

int TShop_KKM::runReport(int Kind, std::string Password) {
    static const struct {
        int right;
        const char* text;
    } reports[] = {{341, "Вывод X отчета"},
                   {342, "Вывод Z отчета"},
                   {347, "Вывод отчета по секциям"},
                   {348, "Вывод почасового отчета"},
                   {349, "Вывод отчета количеств"}};
    if (!askPassword(Password, nullptr)) return -1;
    if (!Cash || !Cash->DeviceUse) return -1;
    if (!Cash->Connected()) Cash->SetConnected(true);
    if (!Cash->Connected()) return -1;
    const auto& r = reports[Kind];
    logReport(r.right, r.text, Kind <= 1);
    std::string error;
    int code = -1;
    switch (Kind) {
    case 0: code = Cash->PrintReportX(Password, error); break;
    case 1: code = Cash->PrintReportZ(Password, error); break;
    case 2: code = Cash->PrintReportBySection(Password, error); break;
    case 3: code = Cash->PrintReportByHour(Password, error); break;
    default: code = Cash->PrintReportByQuantity(Password, error); break;
    }
    if (code != 0) logReport(r.right, error, Kind <= 1);
    Cash->SetConnected(false);
    return code;
}

bool TShop_KKM::PrintReportX(const std::string& Password) { return runReport(0, Password) == 0; }

void TShop_KKM::PrintReportBySection(const std::string& Password) { runReport(2, Password); }

void TShop_KKM::PrintReportByHour(const std::string& Password) { runReport(3, Password); }

void TShop_KKM::PrintReportByQuantity(const std::string& Password) { runReport(4, Password); }

bool TShop_KKM::PrintReportZ(const std::string& Password) {
    if (IdScriptBeforeReportZ > 0) {
        shop_.SetConst("LogicalDeviceIndex", Variant(Cash ? static_cast<int>(Cash->LogicalDeviceIndex) : 0));
        shop_.SetConst("StopPrintReport", Variant(false));
        shop_.SetConst("ErrorMessage", Variant(std::string()));
        if (RunScript) {
            RunScript(IdScriptBeforeReportZ);
        } else {
            TcsScripter& scripter = shop_.scripter();
            std::string why;
            if (!scripter.RunScriptByIdEx(IdScriptBeforeReportZ, false, why) && !scripter.LastError.empty())
                ShowError(scripter.LastError);
        }
        if (shop_.GetConst("StopPrintReport").asBoolOr(false)) {
            const std::string message = shop_.GetConst("ErrorMessage").asString();
            if (!message.empty()) ShowError(message);
            return false;
        }
    }
    return runReport(1, Password) == 0;
}

void TShop_KKM::PrintEklzTape(const std::string& Password) {
    std::string password = Password;
    int session = 0;
    if (blankPassword(password) && !askPassword(password, &session)) return;
    if (blankPassword(password) || session <= 0) return;
    if (!Cash || !Cash->DeviceUse) {
        ShowWarning("ККМ не подключена");
        return;
    }
    if (!Cash->Connected()) Cash->SetConnected(true);
    if (!Cash->Connected()) return;
    logReport(341, "Вывод КЛ из ЭКЛЗ", true);
    std::string error;
    if (Cash->PrintSessionRangeReport(password, error, session, session) != 0) logReport(341, error, true);
    Cash->SetConnected(false);
}

void TShop_KKM::LoadControlTape() {
    TKkm_KL group;
    std::string nkkm, nkl;
    if (Cash && Cash->DeviceUse) {
        if (!Cash->Connected()) Cash->SetConnected(true);
        Cash->ReadControlTape(group);
        // The rows of this register and shift are the ones replaced.
        nkkm = Cash->GetRegNumber();
        nkl = Cash->GetSessionNumber();
    }
    const std::string kind = Cash && Cash->DeviceUse ? "ФЕЛИКС" : KindKKM == 1 ? "АМС100" : KindKKM == 2 ? "АМС200" : "";
    OwnTransaction t(shop_.Connection());
    qx::db::Statement del(t.att(), "DELETE FROM KKM_KlData WHERE N_Kkm = :N_Kkm AND N_Kl = :N_Kl");
    del.set("N_Kkm", nkkm);
    del.set("N_Kl", nkl);
    del.execute(t.tx());
    for (const auto& [receipt, r] : group) {
        qx::db::Statement ins(t.att(),
                              "INSERT INTO KKM_KlData (Id, KindKKM, N_KKM, N_KL, N_Pok, Department, KINDPAY, Summa, "
                              "Date_Pok, Time_Pok) VALUES (Gen_Id(KKM_KlData, 1), :KindKKM, :N_KKM, :N_KL, :N_Pok, "
                              ":Department, :KINDPAY, :Summa, :Date_Pok, :Time_Pok)");
        ins.set("KindKKM", kind);
        ins.set("N_KKM", nkkm);
        ins.set("N_KL", nkl);
        ins.set("N_Pok", receipt);
        ins.set("Department", r.Department);
        ins.set("KINDPAY", r.TransactionType);
        ins.set("Summa", qx::db::Value(r.Summa));
        const std::optional<TDateTime> day =
            ParseDateTime(std::to_string(r.Day) + "." + std::to_string(r.Month) + "." + std::to_string(r.Year));
        ins.set("Date_Pok", day ? qx::db::Value(VariantDate{*day, DatePart::Date}) : qx::db::Value());
        const std::optional<TDateTime> time =
            ParseDateTime("30.12.1899 " + std::to_string(r.Hour) + ":" + std::to_string(r.Minute) + ":00");
        ins.set("Time_Pok", time ? qx::db::Value(VariantDate{*time, DatePart::DateTime}) : qx::db::Value());
        ins.execute(t.tx());
    }
    t.commit();
}

// ------------------------------------------------------- script functions

namespace {

struct ReportFunctions : qx::script::Module {
    explicit ReportFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        using Args = std::vector<Variant>;
        auto report = [&u](const char* Header, void (*Run)(TShop_KKM&, const std::string&), const char* Help) {
            u.addFunction(
                Header,
                [Run](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                    if (MainShop) Run(MainShop->Service<TShop_KKM>(), qx::script::toText(a.at(0)));
                    return Variant();
                },
                "KKM", Help);
        };
        report("procedure KKMPrintReportX(Password: String)",
               [](TShop_KKM& k, const std::string& p) { k.PrintReportX(p); }, "Печать X отчета (без гашения) на ККМ");
        report("procedure KKMPrintReportZ(Password: String)",
               [](TShop_KKM& k, const std::string& p) { k.PrintReportZ(p); }, "Печать Z отчета (с гашением) на ККМ");
        report("procedure KKMPrintReportBySection(Password: String)",
               [](TShop_KKM& k, const std::string& p) { k.PrintReportBySection(p); }, "Печать отчета по секциям на ККМ");
        report("procedure KKMPrintReportByHour(Password: String)",
               [](TShop_KKM& k, const std::string& p) { k.PrintReportByHour(p); }, "Печать почасового отчета на ККМ");
    }
};

} // namespace

void RegisterRegisterReportScriptFunctions() {
    qx::script::registerModuleClass("TKKMReportFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<ReportFunctions>(u); });
}
