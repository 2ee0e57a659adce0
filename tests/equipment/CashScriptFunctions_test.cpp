// Scripts at the workstation's register, bank terminal, scanner rules and
// certificate object: the receipt header, free text, cash in and out, the
// register driver by name, the bar-code functions and the certificate
// functions, on the ATOL driver's simulator over a real enterprise database.

#include "equipment/CashScriptFunctions.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "core/script/ScriptError.h"
#include "equipment/BarCodeReportFunctions.h"
#include "equipment/csBarCode.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "loyalty/BonusServerPeer.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "references/SystemAnyTables.h"
#include "script/library/csScripter.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/FakeClock.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qx::devices;

namespace {

// Gives each test a shop with a connected register on the simulated driver, a signed-in user and
// the script functions registered. Message boxes are recorded in boxes instead of being shown, and
// scripts started with run() act on this shop through MainShop.
class CashScriptTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // The default answer keeps a script from waiting for a person, while the recorded text
            // lets the test check which messages came up and in which order.
            return DefaultAnswer(r);
        });
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.SetDatabaseName(MainConnectionName);
        shop.User = &user;
        shop.csBarCode = &rules;
        // Saved before the first ASSERT. GoogleTest calls TearDown even when SetUp stops on a
        // fatal failure, and TearDown then puts this pointer back.
        previousShop = MainShop;
        MainShop = &shop;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        // Tests count the rows of DocAction, so what earlier tests logged there has to go first.
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM DocAction"));
        RegisterFiscalDriverSimulators();
        // The simulators must be registered and allowed before the register is set up below,
        // because driver() expects the register's driver to be a simulator.
        DriverRegistry::instance().setSimulatorsAllowed(true);
        cash = std::make_shared<TcsCash>();
        cash->CasherPassword = "1";
        cash->Clock = &clock;
        // Every right is refused, so whatever the scripts manage to do here doesn't depend on a
        // granted one.
        cash->UserHasRight = [](int) { return false; };
        cash->SetKind(3);
        cash->SetPresent(true);
        cash->SetConnected(true);
        equipment.Cash = cash;
        shop.Devices = &equipment;
        RegisterCashScriptFunctions();
        RegisterBarCodeScriptFunctions();
        RegisterQuaxelBonusScriptFunctions();
        // Reset after the registrations here, and after the removals in TearDown, so that scripts
        // compile against the classes registered at that moment.
        qx::script::resetGlobalUnit();
    }
    void TearDown() override {
        qx::script::unregisterModuleClass("TKKMCashFunctions");
        qx::script::unregisterModuleClass("TBarCodeFunctions");
        qx::script::unregisterModuleClass("TQuaxelBonusFunctions");
        qx::script::resetGlobalUnit();
        // Drops dialog answers that a failed test left unused; otherwise they could answer a
        // dialog of a later test.
        qx::ui::app().responder().clear();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        // The shop only borrows the equipment and the user, both members of this fixture. The
        // links are cut, and MainShop is put back, before those members are destroyed.
        shop.Devices = nullptr;
        MainShop = previousShop;
        shop.User = nullptr;
        SetMessageHandler(saved);
    }
    // Valid only while cash is set: a test that resets it must not call this afterwards. The cast
    // throws if the driver isn't a simulator.
    FiscalDriverSimulator& driver() { return dynamic_cast<FiscalDriverSimulator&>(*cash->Driver); }
    // Counts how often the driver was switched on. The trace also holds what SetUp caused, so
    // tests take the number before a step and compare the difference.
    int enables() {
        const std::vector<std::string>& t = driver().Trace;
        return static_cast<int>(std::count_if(t.begin(), t.end(), [](const std::string& s) {
            return s == "DeviceEnabled=True";
        }));
    }
    // Runs a script's main block; the run-time error's text, or "" when it ran.
    std::string run(const std::string& Text) {
        // Kept in a member so that a test can read the script's variables or call its procedures
        // after the run. The next run replaces it, and the earlier variables go with it.
        script = std::make_unique<qx::script::Script>();
        script->setText(Text);
        // The prefix tells a script that doesn't compile from one that fails while running. Either
        // way the result isn't empty, so a comparison with "" catches both.
        if (!script->compile()) return "compile: " + script->errorMessage();
        try {
            script->execute();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    void withoutRegister() {
        // Disconnected first, while the register still counts as present.
        cash->SetConnected(false);
        cash->SetPresent(false);
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    TUser user;
    TShop shop;
    TcsBarCode rules;
    TcsEquipment equipment;
    TShop* previousShop = nullptr;
    qx::test::FakeClock clock;
    // Shared with equipment.Cash, so the register is destroyed only when both pointers have been
    // reset.
    std::shared_ptr<TcsCash> cash;
    std::unique_ptr<qx::script::Script> script;
};

TEST_F(CashScriptTest, TheHeaderOnAConnectedRegisterDoesNotReconnect) {
    const int before = enables();
    EXPECT_EQ(run("begin KKMPrintHeader; end."), "");
    // An unchanged count means that the open connection was used as it was; the header itself is
    // checked separately on the next line.
    EXPECT_EQ(enables(), before);
    EXPECT_EQ(driver().count("PrintHeader"), 1);
    // A register left disconnected is connected first.
    cash->SetConnected(false);
    EXPECT_EQ(run("begin KKMPrintHeader; end."), "");
    // Exactly one more switch-on than before. The header count of 2 that follows includes the one
    // printed while the register was already connected.
    EXPECT_EQ(enables(), before + 1);
    EXPECT_EQ(driver().count("PrintHeader"), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CashScriptTest, FreeTextAlwaysOpensTheRegisterFirst) {
    const int before = enables();
    // The line break inside the text splits it, so one call gives two lines on the tape, checked
    // below in the order they were written.
    EXPECT_EQ(run("begin KKMPrintUserReport('Смена 2' + #13#10 + 'Кассир Иванова'); end."), "");
    // SetUp already left the register connected, yet the count rises by one: unlike the header,
    // free text doesn't rely on the existing connection.
    EXPECT_EQ(enables(), before + 1);
    // The text is printed after the open, as a document of its own.
    const std::vector<std::string>& t = driver().Trace;
    const auto begin = std::find(t.begin(), t.end(), "BeginDocument");
    // Must be fatal, because the search below uses begin as the end of its range and would
    // otherwise run over the whole trace.
    ASSERT_NE(begin, t.end());
    EXPECT_TRUE(std::any_of(t.begin(), begin, [](const std::string& s) { return s.starts_with("DeviceEnabled="); }));
    EXPECT_EQ(driver().count("EndDocument"), 1);
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"текст Смена 2", "текст Кассир Иванова"}));
}

TEST_F(CashScriptTest, CashTypedAtThePromptGoesIntoTheRegister) {
    // The answer has to be queued before the script starts, since the prompt opens and is answered
    // while run() is still executing.
    qx::ui::app().responder().whenShown("frmCashSumm").type("100").result(qx::ui::mr::Ok);
    EXPECT_EQ(run("begin KKMCashIncom('30'); end."), "");
    // The typed "100" becomes an amount with two decimals on the tape. The '30' in the call is the
    // password, not a sum.
    EXPECT_EQ(driver().Tape, std::vector<std::string>{"внесение 100.00"});
    // The script's password opened the register's mode; the configured one stays.
    EXPECT_NE(std::find(driver().Trace.begin(), driver().Trace.end(), "Password=30"), driver().Trace.end());
    EXPECT_EQ(cash->CasherPassword, "1");
    // The pay-in leaves one row with action 344. SetUp emptied the table, so the count can be
    // exact.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM DocAction WHERE IdAction = 344").asInt64(), 1);

    qx::ui::app().responder().whenShown("frmCashSumm").type("40").result(qx::ui::mr::Ok);
    // An empty password is accepted as well.
    EXPECT_EQ(run("begin KKMCashOutcom(''); end."), "");
    // The tape isn't cleared between runs of one test, so the pay-in of 100.00 still stands before
    // the pay-out of 40.00.
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"внесение 100.00", "выдача 40.00"}));
}

// The cashier's stored script, run by the program's runner over the script
// classes the modules declare.
TEST_F(CashScriptTest, AStoredScriptPutsTheTypedCashIntoTheRegister) {
    // Here the classes come from the modules' own installation rather than only from the three
    // registrations in SetUp. The global unit is reset afterwards so that the runner sees them.
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // UPDATE OR INSERT matches on Id, so a row 77 left by an interrupted run is overwritten
    // instead of causing a duplicate key. The script travels as a parameter, so its quotes need no
    // escaping in the SQL.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text) "
                            "MATCHING (Id)",
                            {{"Id", qx::db::Value(77)},
                             {"Name", qx::db::Value(std::string("Размен"))},
                             {"Text", qx::db::Value(std::string("begin KKMPrintHeader; KKMCashIncom(''); "
                                                                "KKMPrintUserReport('Размен внесен'); end."))}}));
    TcsScripter scripter;
    scripter.DatabaseName = MainConnectionName;
    // The sum is typed with a decimal comma, as a Russian cashier would; the tape shows it as
    // 250.50.
    qx::ui::app().responder().whenShown("frmCashSumm").type("250,50").result(qx::ui::mr::Ok);
    EXPECT_TRUE(scripter.RunScriptById(77)) << scripter.LastError;
    EXPECT_EQ(driver().count("PrintHeader"), 1);
    // The pay-in comes before the text, in the order of the script's statements. The header isn't
    // a tape line and is counted through the trace.
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"внесение 250.50", "текст Размен внесен"}));
    EXPECT_TRUE(boxes.empty());
    // The database is shared with other tests, so the stored script is taken out again.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ListScripts WHERE Id = 77"));
}

TEST_F(CashScriptTest, ACancelledPromptMovesNoCash) {
    // Two answers, one for each of the two functions. Both have a valid sum typed in, so only the
    // Cancel result can be what holds the cash back.
    for (int i = 0; i < 2; ++i)
        qx::ui::app().responder().whenShown("frmCashSumm").type("100").result(qx::ui::mr::Cancel);
    const size_t traced = driver().Trace.size();
    EXPECT_EQ(run("begin KKMCashIncom('30'); KKMCashOutcom('30'); end."), "");
    EXPECT_TRUE(driver().Tape.empty());
    // An unchanged trace is stricter than an empty tape: the driver wasn't spoken to at all, so
    // not even a password or a switch-on was sent.
    EXPECT_EQ(driver().Trace.size(), traced);
    // Nothing may be logged either, under either of the two action numbers.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM DocAction WHERE IdAction IN (343, 344)").asInt64(),
              0);
}

TEST_F(CashScriptTest, TheDriverObjectAnswersByNameAndRaisesTheDriversErrorForAnUnknownOne) {
    // The script uses a Variant, so the names are looked up at run time. Caption is set first
    // because PrintString takes its text from that property.
    EXPECT_EQ(run("var D: Variant; begin D := KKMgetDevice; D.PrintHeader; D.Caption := 'Привет'; D.PrintString; "
                  "end."),
              "");
    EXPECT_EQ(driver().count("PrintHeader"), 1);
    EXPECT_EQ(driver().Tape, std::vector<std::string>{"текст Привет"});
    // Straight from the function, and a property read.
    EXPECT_EQ(run("var S: String; begin KKMgetDevice.PrintHeader; S := KKMgetDevice.Caption; end."), "");
    EXPECT_EQ(driver().count("PrintHeader"), 2);
    // The text was set by the previous script and is read by a new one, so it is kept in the
    // driver and not in the script's object.
    EXPECT_EQ(script->variable("S").toString(), "Привет");
    const std::string error = run("var D: Variant; begin D := KKMgetDevice; D.NoSuchMethod(1); end.");
    // The message carries the method's name in capitals, although the script wrote it in mixed
    // case.
    EXPECT_NE(error.find("не знает метода NOSUCHMETHOD"), std::string::npos) << error;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CashScriptTest, TheDriverObjectOutlivesNoRegister) {
    // D is a variable of the whole script: the main block fills it, and Later uses it once the
    // register is gone. The script stays alive in the fixture for that second call.
    EXPECT_EQ(run("var D: Variant; procedure Later; begin D.PrintHeader; end; begin D := KKMgetDevice; end."), "");
    withoutRegister();
    // The fixture and the equipment each hold a pointer to the register. Both are dropped, so the
    // variable D in the script is left with no register behind it.
    equipment.Cash.reset();
    cash.reset();
    std::string error;
    // run() would start a new script and lose D, so the procedure is called directly and its error
    // is caught here.
    try {
        script->callFunction("Later");
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Драйвер ККМ не доступен"), std::string::npos) << error;
}

TEST_F(CashScriptTest, WithoutARegisterTheFunctionsSaySoAndDoNothing) {
    withoutRegister();
    EXPECT_EQ(run("var D: Variant; begin KKMPrintHeader; KKMPrintUserReport('x'); D := KKMgetDevice; "
                  "KKMCashIncom('30'); end."),
              "");
    // Without a register the script gets a value with no object in it, and the run still ends
    // without an error.
    EXPECT_EQ(script->variable("D").liveObject(), nullptr);
    // One box for each of the four calls, in the order of the calls. The third comes from
    // KKMgetDevice and carries the same text as the first. No dialog answer is queued, since
    // KKMCashIncom reports the missing register instead of asking for a sum.
    EXPECT_EQ(boxes, (std::vector<std::string>{"KKMPRINTHEADER: ККМ не подключен", "KKMPRINTUSERREPORT: ККМ не подключен",
                                               "KKMPRINTHEADER: ККМ не подключен", "KKMCASHINCOM: ККМ не подключен"}));
}

TEST_F(CashScriptTest, BarCodesOfScriptsAndReportsAgreeAndKeepLeadingZeros) {
    qx::report::TfrReport report;
    // A valid EAN-13 beginning with 0, the same with a wrong check digit,
    // and twelve digits beginning with 0 to complete.
    for (const char* code : {"0000000000017", "0000000000018", "0012345678905", "0012345678904"}) {
        // Each code goes through three routes: the script function, the report function and the
        // shop's own bar-code rules. The first serves as the common side of both comparisons.
        EXPECT_EQ(run(std::string("var B: Boolean; begin B := CheckBarCode('") + code + "'); end."), "");
        Variant value;
        // Passed as text, because as a number the code would lose its leading zeros and with them
        // its length.
        std::vector<Variant> args{Variant(std::string(code))};
        ASSERT_TRUE(report.CallFunction("CHECKBARCODE", args, value));
        EXPECT_EQ(script->variable("B").toBool(), value.toBool()) << code;
        EXPECT_EQ(script->variable("B").toBool(), rules.IsValidCheckDigit(code)) << code;
    }
    EXPECT_EQ(run("var B: Boolean; begin B := CheckBarCode('0012345678905'); end."), "");
    EXPECT_TRUE(script->variable("B").toBool());
    // Worked through: the twelve digits, weighted 1 and 3 in turn from the left, give
    // 1+6+3+12+5+18+7+24+9 = 85. The next multiple of ten is 90, so the check digit is 5, the last
    // digit of 0012345678905 above.
    EXPECT_EQ(run("var S: String; begin S := GetControlSumForBarCode('001234567890'); end."), "");
    EXPECT_EQ(script->variable("S").toString(), "5");
}

TEST_F(CashScriptTest, CertificateFunctionsReachTheWorkstationsCertificateObject) {
    TBonusServerPeer peer(true);
    // The link is one setting for the whole program, so it is saved here and put back right after
    // the script. No ASSERT stands in between that could leave the test early and skip the
    // restore.
    const TBonusServerLink saved = WorkstationBonusLink();
    WorkstationBonusLink() = TBonusServerLink{.Address = peer.address(), .Station = "", .Token = "", .TimeoutSeconds = 1};
    // The sale and the check with their dialog, left with Esc.
    qx::ui::app().responder().whenShown("frmQuaxelSaleCert").key(qx::ui::vk::Escape);
    // Two dialogs are expected: one for QuaxelBonusCertRegistration, which asks for the code, and
    // one for QuaxelBonusCertCheck. The functions that are given a bar code open none.
    qx::ui::app().responder().whenShown("frmQuaxelSaleCert").key(qx::ui::vk::Escape);
    EXPECT_EQ(run("var A, B, C, E: Integer; D: Boolean; begin A := QuaxelBonusCertRegistration(500); "
                  "B := QuaxelBonusCertRegistrationByBarcode('4600000000017', 500); "
                  "C := QuaxelBonusCertGetStateByBarCode('4600000000024'); "
                  "E := QuaxelBonusCertGetStateByBarCode('2900000000015'); D := QuaxelBonusCertCheck; end."),
              "");
    WorkstationBonusLink() = saved;
    // Leaving the sale dialog with Esc gives -1, and the check left the same way gives False
    // further down.
    EXPECT_EQ(script->variable("A").toInt(), -1);
    EXPECT_EQ(script->variable("B").toInt(), 0);
    // The state 2 stands for a sold certificate, as the function's catalogue description says. The
    // next bar code gets -1, which is none of the listed states.
    EXPECT_EQ(script->variable("C").toInt(), 2);
    EXPECT_EQ(script->variable("E").toInt(), -1);
    EXPECT_FALSE(script->variable("D").toBool());
    // Both queued Esc answers have been used, which shows that both dialogs really opened.
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
    // Sold at its face value: active with its sum.
    EXPECT_EQ(BsField(peer.certificate(1), "CERTSTATE").toInt(), 2);
    // The script passed 500, but the certificate holds 1000: the sum in the call doesn't replace
    // the face value.
    EXPECT_EQ(BsField(peer.certificate(1), "SumRest").toMoney(), Currency(1000));
    // The streamed text is evaluated only if the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace

namespace {

// One row of the catalogue. All three strings are compared with the registered function character
// by character, so spacing, capitals and a closing semicolon in a declaration count.
struct CatalogueEntry {
    const char* text;
    const char* category;
    const char* description;
};

// The cash desk's functions as scripts are written against them.
const CatalogueEntry kCashDeskCatalogue[] = {
    {"function PrintAnyCheckWDetail(CheckRows : TcsKKMCheckRows; KindChek: Integer; PayList: String; AskChange: "
     "Boolean; RatesString : String; SummaDiscount : Currency): Boolean",
     "KKM", "Печать чека  на ККМ"},
    {"function PrintAnyCheckWDetailBySubject(CheckRows : TcsKKMCheckRows; KindChek: Integer; PayList: String; "
     "AskChange: Boolean; RatesString : String; SummaDiscount : Currency;IdSubject : Integer): Boolean",
     "KKM", "Печать чека  на ККМ, по СХ"},
    {"function PrintAnyCheck(Summa: Currency; Prim: String; KindChek: Integer; PayList: String; AskChange: Boolean; "
     "Department: Integer; RatesString: String): Boolean;",
     "KKM", "Печать чека на ККМ (на общую сумму)"},
    {"function PrintAnyCheckBySubject(Summa: Currency; Prim: String; KindChek: Integer; PayList: String; AskChange: "
     "Boolean; Department: Integer; RatesString: String;IdSubject : Integer): Boolean;",
     "KKM", "Печать чека на ККМ (на общую сумму), по СХ"},
    {"function PrintCheckByDoc(IdSection, IdDoc: Integer; KindChek: Integer; IdMove: Integer; DoAskKindOfPay: "
     "Boolean; IdSubject: Integer): Boolean;",
     "KKM", "Печать чека на ККМ (по документу)"},
    {"function PrintCheckBydocSum(Iddoc: Integer; KindChek: Integer; IdSection : Integer; DoAskKindOfPay: Boolean; "
     "IsUsePrintqueue: Boolean; isPrintBarCodeId: boolean; PayList: string): boolean;",
     "KKM", "Печать чека на ККМ (по суммовому документу)"},
    {"function PrintCheckBydocSumWPrim(Iddoc: Integer; KindChek: Integer; IdSection : Integer; DoAskKindOfPay: "
     "Boolean; IsUsePrintqueue: Boolean; isPrintBarCodeId: boolean; PayList: string; Prim : String): boolean;",
     "KKM", "Печать чека на ККМ с указанным текстом (по суммовому документу)"},
    {"function KKMgetDevice : Variant", "KKM", "Возвращает Ссылку на OLEServer драйвера ККМ"},
    {"procedure KKMPrintReportBySection(Password: String)", "KKM", "Печать отчета по секциям на ККМ"},
    {"procedure KKMPrintReportByHour(Password: String)", "KKM", "Печать почасового отчета на ККМ"},
    {"procedure KKMPrintUserReport(AText : String)", "KKM", "Печать произвольного текста"},
    {"procedure KKMPrintHeader", "KKM", "Печать заголовка чека"},
    {"procedure KKMPrintReportX(Password: String)", "KKM", "Печать X отчета (без гашения) на ККМ"},
    {"procedure KKMPrintReportZ(Password: String)", "KKM", "Печать Z отчета (с гашением) на ККМ"},
    {"procedure KKMCashIncom(Password: String)", "KKM", "Внесение наличных в ККМ"},
    {"procedure KKMCashOutcom(Password: String)", "KKM", "Выдача наличных из ККМ"},
    {"function KKMShowPayForm(SummaFullCheck,SummaCheck : Currency;PayList : String) : Boolean", "KKM",
     "Вывод формы ввода наличных"},
    {"procedure KKMUploadCasherList(Password: String)", "KKM", "Загрузка в ККМ cсправояника кассиров"},
    {"function BankTerminalPay(const IdDoc : Integer; const Summa : Currency; var TextForPrint : String): Integer",
     "KKM", "Оплата через банковский терминал"},
    {"function BankTerminalReturn(const IdDoc : Integer; const Summa : Currency; var TextForPrint : String): Integer",
     "KKM", "Возврат денег через банковский терминал"},
    {"function BankTerminalCurrentReport(var TextForPrint : String) : integer", "KKM",
     "Текущий отчет по всем типам карт"},
    {"function BankTerminalResumeByDay(var TextForPrint : String) : integer", "KKM",
     "Сверка итогов по картам с магнитной полосой"},
    {"function BankTerminalLastCheque(var LastSumma : Currency; var LastDateTime : TDatetime; var TextForPrint : "
     "String) : integer",
     "KKM", "Последний чек"},
    {"function ScaleSendPLUToCAS(Model,Address,FileName : String) : Integer", "Торговое оборудование",
     "Выгрузка на весы CAS справочника товаров"},
    {"function ScaleSendPLUToMASSA(Port,Nomer : Integer; DataSet : TDataSet; WriteLog : Boolean) : Integer",
     "Торговое оборудование", "Выгрузка на весы CAS справочника товаров"},
    {"function ScaleSendPLUToAtol(Model,Port,BaudRate,PortIP : Integer; DataSet : TDataSet; WriteLog : Boolean) : "
     "Integer",
     "Торговое оборудование", "Выгрузка на весы (драйвер от Атол) справочника товаров"},
    {"function ScaleSendPLUToAtolWFont(Model,Port,BaudRate,PortIP : Integer; DataSet : TDataSet; WriteLog : "
     "Boolean;FontSize : Integer) : Integer",
     "Торговое оборудование", "Выгрузка на весы (драйвер от Атол) справочника товаров"},
    {"function ScaleSendPLUToCASLPTCP(Name,Address : String; DataSet : TDataSet; WriteLog : Boolean) : Integer",
     "Торговое оборудование", "Выгрузка на весы CAS LP 1.6 TCP справочника товаров. Адрес в формате IP:Port"},
    {"function ScaleSendPLUToCASCLTCP(Name,Address : String; DataSet : TDataSet; WriteLog : Boolean) : Integer",
     "Торговое оборудование", "Выгрузка на весы CAS CL 5000JR TCP справочника товаров. Адрес в формате IP:Port"},
    {"function ScaleSendPLUToMassaVPM(Name,Address : String; DataSet : TDataSet; WriteLog,SendByOnePLU : Boolean) : "
     "Integer",
     "Торговое оборудование", "Выгрузка на весы Масса-К ВПМ справочника товаров. Адрес в формате IP:Port"},
    {"function ScaleSendPLUToShtrih(Name,Address : String; DataSet : TDataSet; WriteLog : Boolean) : Integer",
     "Торговое оборудование", "Выгрузка на весы Штрих-Принт (драйвер от Штрих-М) справочника товаров"},
    {"procedure GetDataFromTerminal(Barcodes : TStringList)", "Торговое оборудование",
     "Выгрузка из терминала сбора данных"},
    {"function PutDataIntoTerminal(AFileName : String) : Integer", "Торговое оборудование",
     "Загрузка файла в терминал  сбора данных"},
    {"function QuaxelBonusCertRegistration(ASumma : Currency) : Integer", "QuaxelBonus",
     "Продажа подарочного сертификата"},
    {"function QuaxelBonusCertRegistrationByBarcode(Barcode : String;ASumma : Currency) : Integer", "QuaxelBonus",
     "Продажа подарочного сертификата без ввода ШК"},
    {"function QuaxelBonusCertGetStateByBarCode(Barcode : String) : Integer", "QuaxelBonus",
     "Проверка состояния подарочного сертификата (0-создан,1-готов для продажи,2-продан,3-погашен)"},
    {"function QuaxelBonusCertCheck : Boolean", "QuaxelBonus", "Вывод информации о подарочном сертификате"},
    {"function CheckBarCode(BarCode : String) : Boolean", "Штрихкод",
     "Возвращает True если штрихкод корректный (проверяет контрольную сумму)"},
    {"function GetControlSumForBarCode(BarCode : String) : String", "Штрихкод",
     "Возвращает контрольную сумму для штрихкода"},
    {"function GetNextLocalBarCode : String", "Штрихкод", "Возвращает следующий по порядку локальный штриховой код"},
    {"function WaitBarCode(msg : String)  : String", "Штрихкод", "Выводит диалог ввода штрихового кода"},
};

// A call of the function with a value of each parameter's type (variables
// for the parameters it writes back).
std::string callOf(const qx::script::Signature& Sig) {
    using qx::script::BaseType;
    // Builds one statement from a signature. BankTerminalResumeByDay with its var String becomes
    // "v := BankTerminalResumeByDay(vS);", KKMPrintReportX becomes "KKMPrintReportX('');" and
    // KKMPrintHeader, which has no parameters, stays "KKMPrintHeader;".
    std::string call = Sig.name;
    for (size_t i = 0; i < Sig.params.size(); ++i) {
        const qx::script::Param& p = Sig.params[i];
        std::string arg;
        switch (p.type.base) {
        // A parameter that is written back needs a variable, as a literal can't receive a value.
        // The names vS, vC, vD and vI must match the declarations in the test's script.
        case BaseType::String: arg = p.byRef() ? "vS" : "''"; break;
        case BaseType::Currency: arg = p.byRef() ? "vC" : "0"; break;
        // The date variable serves both ways of passing, so no date literal is needed.
        case BaseType::Date: arg = "vD"; break;
        // Boolean and object parameters get a constant however they are passed. The catalogue has
        // no var parameter of these types; a row that adds one would need a variable here.
        case BaseType::Bool: arg = "False"; break;
        case BaseType::Object: arg = "nil"; break;
        // Takes the integers and whatever other type has no case of its own.
        default: arg = p.byRef() ? "vI" : "0"; break;
        }
        call += (i == 0 ? "(" : ", ") + arg;
    }
    if (!Sig.params.empty()) call += ")";
    // A function's result goes into the Variant v, which can take the different result types; a
    // procedure has no result and stands alone.
    return Sig.kind == qx::script::Signature::Kind::Function ? "v := " + call + ";\n" : call + ";\n";
}

} // namespace

// Every function of the cash desk's catalogue is registered by the modules
// under its declaration, category and description, and a script written
// against the catalogue compiles.
TEST(CashDeskScriptCatalogue, ScriptsFindEveryFunctionUnderItsDeclaration) {
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // Guards against a row lost from the table, which the loop below couldn't notice. Adding or
    // removing a row means changing this number too.
    EXPECT_EQ(std::size(kCashDeskCatalogue), 41u);
    std::string body;
    for (const CatalogueEntry& e : kCashDeskCatalogue) {
        // The declaration is parsed only to get the name for the lookup; the comparison below uses
        // its text as written.
        const qx::script::Signature sig = qx::script::globalUnit().makeSignature(e.text);
        const auto f = qx::script::globalUnit().find(sig.name).function;
        // Fatal, because the following lines read through f.
        ASSERT_NE(f, nullptr) << sig.name;
        EXPECT_EQ(f->sig.text, e.text);
        EXPECT_EQ(f->category, e.category) << sig.name;
        EXPECT_EQ(f->description, e.description) << sig.name;
        // The call is built from the registered signature, not from the parsed row, so the
        // compiled script tests what the module really declared.
        body += "    " + callOf(f->sig);
    }
    qx::script::Script s;
    // The script is only compiled, which checks the names and argument types of all calls at once.
    // It isn't executed, and the calls also stand under "if False", so no device is touched.
    s.setText("var v: Variant; vS: String; vC: Currency; vD: TDateTime; vI: Integer;\nbegin\n  if False then begin\n" +
              body + "  end;\nend.");
    // On failure the message and its position point into the generated text, where each function
    // has a line of its own.
    EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    qx::script::resetGlobalUnit();
}
