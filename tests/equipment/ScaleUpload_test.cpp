// Goods lists uploaded to label-printing scales: the address, the CAS LP
// file and its send through the CAS TCP server's simulator, the CAS
// CL-5000JR line through the ForCas simulator, and Massa-K scales on a pty
// peer and on a fake line.

#include "equipment/ScaleUpload.h"

#include "core/data/csDialog.h"
#include "core/script/HostObjects.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/ClientDataSet.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/CasScaleSimulators.h"
#include "platform/os/CodePage.h"
#include "support/FakeClock.h"
#include "support/FakeSerialPort.h"
#include "support/PtyPeer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using qx::devices::Parity;

// Text must be a valid amount, because the parse result is dereferenced without a check. Four
// decimals are used by the tests: "0.0625" stands for 62.5 grams of tare.
Variant scaleMoney(const char* Text) { return Variant(*Currency::parse(Text)); }

// Money stays text here, so that a row shows the exact decimals a rounding test depends on. An
// empty life becomes a null in the dataset, which differs from 0 and from leaving the whole field
// off.
struct ScaleGoodsRow {
    const char* plu;
    const char* name;
    const char* price;
    const char* tara;
    const char* code;
    std::optional<int> life;
};

// The goods a script would hand over: an in-memory dataset with the fields
// of the upload.
void fillScaleGoods(qx::db::ClientDataSet& ds, const std::vector<ScaleGoodsRow>& rows, bool withLife = true) {
    using qx::db::FieldType;
    ds.addFieldDef("Plu", FieldType::String, 20);
    ds.addFieldDef("Fullname", FieldType::String, 200);
    ds.addFieldDef("Price", FieldType::Currency);
    ds.addFieldDef("Tara", FieldType::Currency);
    ds.addFieldDef("Code", FieldType::String, 20);
    // With withLife false the field itself is absent, not just null. The CAS CL and Massa-K tests
    // upload such datasets, so those uploads have to work without it.
    if (withLife) ds.addFieldDef("Life", FieldType::Integer);
    // The field definitions must all stand before the dataset is created, and records can be
    // appended after that.
    ds.createDataSet();
    for (const ScaleGoodsRow& r : rows) {
        // Values go in by position, so their order has to follow the addFieldDef calls above; Life
        // comes last because it may be missing.
        std::vector<Variant> v{Variant(r.plu), Variant(r.name), scaleMoney(r.price), scaleMoney(r.tara), Variant(r.code)};
        if (withLife) v.push_back(r.life ? Variant(*r.life) : Variant::null());
        ds.appendRecord(v);
    }
}

// Boxes shown meanwhile, answered from a queue (else by their default).
struct ScaleUploadBoxes {
    // Texts are kept in the order shown, which lets a test check both the wording and the number
    // of boxes.
    std::vector<std::string> texts;
    std::vector<int> answers;
    MessageHandler saved;
    // The handler captures this object, so it must stay where it was built until the destructor
    // puts the saved handler back. Boxes shown before construction are not recorded.
    ScaleUploadBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            if (!answers.empty()) {
                // Each queued answer serves one box. With {1, 2} the first box gets 1, the second
                // gets 2, and a third would fall through to its default answer.
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return DefaultAnswer(r);
        });
    }
    ~ScaleUploadBoxes() { SetMessageHandler(saved); }
};

// Fixture that turns each outside dependency of an upload into something a test can read: folders
// inside a temporary directory, simulators with shared state, and pauses that are added up instead
// of slept.
class ScaleUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first folder receives logs and the second the generated goods files. Both are
        // created below, since the tests look for files directly inside them.
        ScaleUploadFolders() = {(dir.path() / "logs").string(), (dir.path() / "tmp").string()};
        std::filesystem::create_directories(dir.path() / "logs");
        std::filesystem::create_directories(dir.path() / "tmp");
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        // The simulators work on the very state objects held by the fixture. That is how a test
        // sets their answers beforehand and reads what was sent once the upload is over.
        qx::devices::RegisterCasScaleSimulators(tcp, forCas);
        // Milliseconds are summed, so a wait of two minutes costs no time and its length can still
        // be checked exactly.
        ScaleUploadPause = [this](int Ms) { paused += Ms; };
    }
    void TearDown() override {
        // Registering again without arguments detaches the simulators from this test's state
        // before the next test runs.
        qx::devices::RegisterCasScaleSimulators();
        ScaleUploadFolders() = {};
    }
    // Reads in binary mode so that the CR LF pairs the tests compare survive on every platform. A
    // log that does not exist gives an empty string, not an error.
    std::string logText(const std::string& Name) const {
        std::ifstream f(dir.path() / "logs" / Name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Builds an input file as ScaleSendPLUToCAS expects it: CP1251 text with CR LF after each
    // line. The name is fixed, so a second call in one test overwrites the first file.
    std::string writeFile(const std::vector<std::string>& Lines) const {
        const std::filesystem::path p = dir.path() / "plu.txt";
        std::ofstream f(p, std::ios::binary);
        for (const std::string& l : Lines) f << qx::os::utf8ToCp1251(l) << "\r\n";
        return p.string();
    }
    qx::test::TempDir dir;
    // Both states are created anew for each test, so their counters start fresh without a reset.
    std::shared_ptr<qx::devices::CasTcpServerState> tcp = std::make_shared<qx::devices::CasTcpServerState>();
    std::shared_ptr<qx::devices::ForCasState> forCas = std::make_shared<qx::devices::ForCasState>();
    int paused = 0;
};

TEST(ScaleAddress, TheAddressGivesIpPortAndScaleNumber) {
    struct Case {
        const char* text;
        const char* ip;
        const char* port;
        int number;
    } cases[] = {
        {"10.0.0.7:20304", "10.0.0.7", "20304", 1},
        {"10.0.0.7:20304:2", "10.0.0.7", "20304", 2},
        {"10.0.0.7:20304:x", "10.0.0.7", "20304", 1},
        {"10.0.0.7", "", "", 1},
        {":20304", "", "20304", 1},
        {"10.0.0.7:", "10.0.0.7", "", 1},
    };
    for (const Case& c : cases) {
        const TScaleAddress a = ParseScaleAddress(c.text);
        EXPECT_EQ(a.Ip, c.ip) << c.text;
        EXPECT_EQ(a.Port, c.port) << c.text;
        EXPECT_EQ(a.Number, c.number) << c.text;
    }
}

TEST_F(ScaleUploadTest, AddressesWithoutIpOrPortAreRefusedBeforeAnythingIsSent) {
    ScaleUploadBoxes boxes;
    // An empty file that does exist ensures that the first three refusals come from the address
    // and not from a missing file.
    const std::string file = writeFile({});
    // Both addresses are reported as lacking an IP. The first has no colon, so the parser leaves
    // its IP empty as well as its port, and the IP is checked first.
    for (const char* address : {"10.0.0.7", ":20304"})
        EXPECT_EQ(ScaleSendPLUToCAS("Весы", address, file), -1);
    EXPECT_EQ(ScaleSendPLUToCAS("Весы", "10.0.0.7:", file), -1);
    // The address is complete here, so the check gets as far as the file, which is the last of the
    // four refusals.
    EXPECT_EQ(ScaleSendPLUToCAS("Весы", "10.0.0.7:1", (dir.path() / "none.txt").string()), -1);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                               "Ошибка в параметрах: Не указан IP адрес весов",
                               "Ошибка в параметрах: Не указан IP адрес весов",
                               "Ошибка в параметрах: Не указан Порт весов",
                               "Файл с именем \"" + (dir.path() / "none.txt").string() + "\" не найден"}));
    // No ping reached the simulated server, which proves that the refusals come before any contact
    // with the scales.
    EXPECT_EQ(tcp->Pings, 0);
}

TEST_F(ScaleUploadTest, AScriptHandsItsDatasetToTheUploadAndGetsTheCount) {
    RegisterScaleUploadScriptFunctions();
    qx::script::resetGlobalUnit();
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"5", "Сыр", "10", "0", "2100005", {}}, {"6", "Масло", "20", "0", "2100006", {}}});
    qx::script::Script s;
    // The script gets a reference to the dataset. Goods is declared before the script object and
    // therefore outlives it.
    s.addObject("Goods", qx::script::dataSetRef(&goods));
    // One dataset is handed to two uploads in turn, so the first must leave it readable from the
    // start for the second. Two rows are expected from each.
    s.setText("var n, m: Integer; begin\n"
              "  n := ScaleSendPLUToCASLPTCP('Весы', '10.0.0.7:20304', Goods, True);\n"
              "  m := ScaleSendPLUToCASCLTCP('CL', '10.0.0.8:1', Goods, False);\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("n").toString(), "2");
    EXPECT_EQ(s.variable("m").toString(), "2");
    // The LP upload makes one send per item, while the CL upload collects lines in another
    // simulator; checking both shows that each function reached its own server.
    EXPECT_EQ(tcp->Sent.size(), 2u);
    EXPECT_EQ(forCas->Lines.size(), 2u);
    qx::script::resetGlobalUnit();
}

// An item takes eleven lines. The name is cut after 28 characters, in the middle of a word, and
// the rest goes to the next line. Code 2100123 is split too: its last five digits "00123" come
// before its first two, "21".
TEST(ScaleFormats, TheCasLpLinesOfOneItem) {
    TScaleGoods g;
    g.Plu = "15";
    g.Fullname = "Колбаса докторская высшего сорта, весовая, охлаждённая";
    g.Code = "2100123";
    // Amounts are held in ten-thousandths. 4567890 is 456.789, or 45678.9 kopecks, and the file
    // gets the rounded 45679.
    g.Price = 4567890;  // 456.789
    g.Tara = 1250;      // 0.125 kg
    // A shelf life the file cannot carry is left blank, not clamped: 0, 1000, -5 and a missing
    // value all give an empty fifth line, while 30 is written as it is. The line itself must
    // remain, since the lines are read by position.
    for (auto [life, line5] : {std::pair<std::optional<int64_t>, const char*>{30, "30"},
                               {0, ""},
                               {1000, ""},
                               {-5, ""},
                               {std::nullopt, ""}}) {
        g.Life = life;
        EXPECT_EQ(CasLpFileLines(g),
                  (std::vector<std::string>{"15", "Колбаса докторская высшего с", "орта, весовая, охлаждённая", "45679",
                                            line5, "0.125", "00123", "21", "0", "", "0"}))
            << (life ? *life : -1);
    }
}

// The line has a fixed width of 283 characters, so the positions below depend on every earlier
// field keeping its width.
TEST(ScaleFormats, TheCasClLineKeepsSixPluDigitsAndEightyNameCharacters) {
    TScaleGoods g;
    g.Plu = "1234567";
    g.Code = "2212345";
    g.Price = 123400;  // 12.34
    g.Tara = 625;      // 0.0625 kg
    g.Fullname = std::string(40, 'A') + std::string(40, 'B') + std::string(20, 'C');
    const std::string line = CasClPluLine(g);
    EXPECT_EQ(line.size(), 283u);
    // The expected text looks like a padded PLU but is two fields: "0001", then "234567", the last
    // six digits of 1234567. The leading 1 of the PLU is dropped.
    EXPECT_EQ(line.substr(0, 4 + 6 + 2 + 2), "0001234567" "0100");
    // The price goes in kopecks, padded with zeros to ten digits: 123400 ten-thousandths are
    // 12.34, or 1234 kopecks.
    EXPECT_EQ(line.substr(14, 10), "0000001234");
    // The first two digits of the code, "22", have a field of their own, and the other five are
    // padded with zeros to thirteen.
    EXPECT_EQ(line.substr(24, 2 + 2 + 13), "00" "22" "0000000012345");
    // The tare goes in whole grams with the half rounded up: 0.0625 kg is 62.5 g and becomes 63.
    EXPECT_EQ(line.substr(41, 4 + 10), "0000" "0000000063");
    EXPECT_EQ(line.substr(157, 2 + 8), "00" + std::string(8, ' '));
    // Each half of the name takes 40 characters but has a field of 54, so 14 spaces follow.
    EXPECT_EQ(line.substr(167, 54), std::string(40, 'A') + std::string(14, ' '));
    // The second half has the same 14 spaces plus 8 more up to the end of the line: 221 + 54 + 8 =
    // 283.
    EXPECT_EQ(line.substr(221, 54 + 8), std::string(40, 'B') + std::string(22, ' '));
    // The 20 characters beyond the eightieth are dropped and must not spill into another field.
    EXPECT_EQ(line.find('C'), std::string::npos);
}

TEST_F(ScaleUploadTest, AFileOf25LinesSendsTwoItems) {
    std::vector<std::string> lines;
    for (int item = 1; item <= 2; ++item)
        for (const std::string& l : std::vector<std::string>{std::to_string(item), "Сыр", "", "12345", "10", "0.250",
                                                            "123", "21", "0", "", "0"})
            lines.push_back(l);
    // Two items of eleven lines make 22, and these three bring the file to 25. An incomplete last
    // item is ignored without an error, so the result is 2.
    lines.insert(lines.end(), {"3", "Остаток", ""});
    EXPECT_EQ(ScaleSendPLUToCAS("Весы", "10.0.0.7:20304:2", writeFile(lines)), 2);
    ASSERT_EQ(tcp->Sent.size(), 2u);
    // The recorded arguments are checked by position, so a change in the order of the call's
    // parameters shows up here.
    const std::vector<Variant>& first = tcp->Sent[0];
    EXPECT_EQ(first.at(1).asInt64(), 2);           // the scale number of the address
    EXPECT_EQ(first.at(3).asString(), "Сыр");
    EXPECT_EQ(first.at(5).asInt64(), 12345);
    EXPECT_EQ(first.at(7).asInt64(), 250);         // the tare in grams
    // The connection is closed once for the whole file, not once per item.
    EXPECT_EQ(tcp->Closes, 1);
    EXPECT_NE(logText("SendPLU_.log").find("LP16TCPSendPLU(500,2,2)"), std::string::npos);
}

TEST_F(ScaleUploadTest, CancelAfterARefusedItemStopsWithTheCountSoFar) {
    std::vector<std::string> lines;
    for (int item = 1; item <= 3; ++item)
        for (const std::string& l : std::vector<std::string>{std::to_string(item), "Товар", "", "100", "", "0.000", "1",
                                                            "21", "0", "", "0"})
            lines.push_back(l);
    // One answer is used per send, and 0 means accepted. Item 1 takes the 0, item 2 takes the 2
    // and, when repeated, the 3.
    tcp->SendAnswers = {0, 2, 3};  // the second item refused twice
    ScaleUploadBoxes boxes;
    boxes.answers = {1, 2};  // "Ok": once more; then "Отмена"
    // The item at which the upload stopped is in the count: item 1 accepted and item 2 cancelled
    // give 2.
    EXPECT_EQ(ScaleSendPLUToCAS("Весы", "10.0.0.7:20304", writeFile(lines)), 2);
    EXPECT_EQ(tcp->Sent.size(), 3u);  // item 2 sent twice, item 3 never
    ASSERT_EQ(boxes.texts.size(), 2u);
    // The two refusals carry different codes, 2 and 3, and each box has to show the text of its
    // own code rather than repeat the first.
    EXPECT_NE(boxes.texts[0].find("Текст ошибки:Ошибка обмена"), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[1].find("Текст ошибки:Нет соединения с устройством прослушивания сети"), std::string::npos);
    EXPECT_NE(boxes.texts[1].find("Повторить попытку передачи?"), std::string::npos);
}

TEST_F(ScaleUploadTest, AFileThatCannotBeWrittenSendsNothingAndNamesTheGoods) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"5", "Ёлочные игрушки", "10.50", "0.0625", "2112345", 1000},
                           {"6", "Сыр", "100", "0", "2100001", 30}});
    // Where the file goes stands a folder that is not empty.
    const std::filesystem::path file = dir.path() / "tmp" / "SendPLUToCASLPTCPScale_Весы_1.txt";
    // Creating a child folder also creates a folder under the file's own name, so opening that
    // name for writing fails. As it has content, a plain remove of the path would fail as well.
    std::filesystem::create_directories(file / "x");
    ScaleUploadBoxes boxes;
    // The slash in the scale's name becomes an underscore in the file name; otherwise the path
    // would point into a subfolder. The result is 0, unlike the -1 for a bad address.
    EXPECT_EQ(ScaleSendPLUToCASLPTCP("Весы/1", "10.0.0.7:20304", &goods, false), 0);
    EXPECT_TRUE(tcp->Sent.empty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The goods are listed by PLU and name with a bare CR between them, so the user knows what is
    // missing from the scales.
    EXPECT_NE(boxes.texts[0].find("Товары не переданы в весы:\r5 Ёлочные игрушки\r6 Сыр"), std::string::npos)
        << boxes.texts[0];
}

TEST_F(ScaleUploadTest, TheLpUploadWritesItsFileInTheTemporaryFolderAndSendsIt) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"5", "Ёлочные игрушки", "10.50", "0.0625", "2112345", 1000},
                           {"6", "Сыр", "100", "0", "2100001", 30}});
    EXPECT_EQ(ScaleSendPLUToCASLPTCP("Весы/1", "10.0.0.7:20304", &goods, true), 2);
    const std::filesystem::path file = dir.path() / "tmp" / "SendPLUToCASLPTCPScale_Весы_1.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // The bytes are converted back from CP1251 for the comparison. The life of 1000 leaves a blank
    // line where the second item has 30, a short name leaves its second line blank, and 10.50
    // becomes 1050.
    EXPECT_EQ(qx::os::cp1251ToUtf8(s.str()), "5\r\nЁлочные игрушки\r\n\r\n1050\r\n\r\n0.063\r\n12345\r\n21\r\n0\r\n\r\n0\r\n"
                                            "6\r\nСыр\r\n\r\n10000\r\n30\r\n0.000\r\n00001\r\n21\r\n0\r\n\r\n0\r\n");
    ASSERT_EQ(tcp->Sent.size(), 2u);
    // The tare agrees with the rounded text in the file: 0.0625 is written as 0.063 and sent as 63
    // grams.
    EXPECT_EQ(tcp->Sent[0].at(7).asInt64(), 63);
    const std::string log = logText("SendPLUToCASLPTCPScale_Весы_1.log");
    // A search with rfind from position 0 can match at the very start alone, so this checks how
    // the log begins.
    EXPECT_EQ(log.rfind("Устанавливаем параметры\r\n", 0), 0u);
    EXPECT_NE(log.find("########################\r\nТовар: Сыр Plu: 6 Код: 2100001 Цена: 100.00 Тара: 0.000\r\n"),
              std::string::npos);
}

TEST_F(ScaleUploadTest, TheClUploadHandsEveryLineToTheServerAndWaitsForItsState) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"1234567", "Сыр", "12.34", "0.1", "2212345", {}}, {"2", "Масло", "5", "0", "2200002", {}}},
                   false);
    // The answers to the state query, one per call. The upload goes on waiting on 1 and 7 and
    // stops at 55.
    forCas->States = {1, 1, 7, 55};
    EXPECT_EQ(ScaleSendPLUToCASCLTCP("CL", "10.0.0.8:20304:3", &goods, true), 2);
    ASSERT_EQ(forCas->Lines.size(), 2u);
    EXPECT_EQ(forCas->Lines[0].substr(4, 6), "234567");
    EXPECT_EQ(forCas->ConnectionArgs.at(1).asInt64(), 20304);
    EXPECT_EQ(forCas->ConnectionArgs.at(2).asInt64(), 3);
    EXPECT_EQ(forCas->ConnectionArgs.at(3).asInt64(), 5010);
    // The lines are gathered first and go out in a single send, however many items there are.
    EXPECT_EQ(forCas->Sends, 1);
    EXPECT_EQ(forCas->StateCalls, 4);
    // Four queries have three pauses of 1000 ms between them; no pause follows the final state.
    EXPECT_EQ(paused, 3000);
    // The order matters: the link is dropped before the server object is closed.
    EXPECT_EQ(forCas->Closing, (std::vector<std::string>{"Disconnect", "Close"}));

    // A server that never finishes is asked 120 times more, then left.
    forCas->States = {1};
    // The state object serves several uploads in this test, so its counter and the pause total are
    // cleared before the next count.
    forCas->StateCalls = 0;
    paused = 0;
    // Running out of patience is not a failure: the lines were handed over, so the count is still
    // 2.
    EXPECT_EQ(ScaleSendPLUToCASCLTCP("CL", "10.0.0.8:20304", &goods, false), 2);
    EXPECT_EQ(forCas->StateCalls, 122);
    // 122 queries with a pause between each two make 121 pauses of 1000 ms.
    EXPECT_EQ(paused, 121000);

    // A failure of the first call ends the upload with 0 and one box that names the method.
    forCas->FailInit = true;
    ScaleUploadBoxes boxes;
    EXPECT_EQ(ScaleSendPLUToCASCLTCP("CL", "10.0.0.8:20304", &goods, true), 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка при вызове метода ForCas.Init"});
}

// The pty's kernel keeps 8 bits without parity: the line notes every parity
// asked for and sets the pty without it.
class MassaPtyLine final : public qx::devices::SerialLine {
public:
    // Switches belongs to the test and must outlive the line, because the upload owns the line and
    // may destroy it before the test reads the list.
    MassaPtyLine(const std::string& Device, std::vector<Parity>& Switches, qx::devices::DeviceClock& Clock)
        : port_("COM", Device, {}, Clock), switches_(Switches) {}
    const std::string& name() const override { return port_.name(); }
    void configure(const qx::devices::SerialSettings& s) override {
        switches_.push_back(s.parity);
        // The settings are stored as asked for, parity included. Code that reads them back to
        // change one value must not find the None that was given to the pty.
        settings_ = s;
        qx::devices::SerialSettings plain = s;
        plain.parity = Parity::None;
        port_.configure(plain);
    }
    const qx::devices::SerialSettings& settings() const override { return settings_; }
    void setTimeouts(const qx::devices::SerialTimeouts& t) override { port_.setTimeouts(t); }
    const qx::devices::SerialTimeouts& timeouts() const override { return port_.timeouts(); }
    void write(std::string_view bytes) override { port_.write(bytes); }
    std::string read(size_t count) override { return port_.read(count); }
    size_t bytesWaiting() override { return port_.bytesWaiting(); }
    void purge(bool input, bool output) override { port_.purge(input, output); }
    void setDtr(bool on) override { port_.setDtr(on); }
    void setRts(bool on) override { port_.setRts(on); }
    qx::devices::SerialLineErrors takeLineErrors() override { return port_.takeLineErrors(); }

private:
    qx::devices::SerialPort port_;
    std::vector<Parity>& switches_;
    qx::devices::SerialSettings settings_;
};

// Adds the restoring of the global line opener. The openers set by these tests capture local
// variables by reference and would dangle once the test body has returned.
class MassaScaleTest : public ScaleUploadTest {
protected:
    void TearDown() override {
        MassaScaleLineOpener = savedOpener;
        ScaleUploadTest::TearDown();
    }
    // Taken when the fixture is built, which is before a test body can replace the opener.
    decltype(MassaScaleLineOpener) savedOpener = MassaScaleLineOpener;
};

TEST_F(MassaScaleTest, ThePtyPeerReceivesTheBytesOfEachStep) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"300", "Ёлка", "12.34", "0.0625", "2145678123", {}},
                           {"301", "Бесплатно", "0", "0", "2100001", {}},
                           {"7", "Соль", "0.125", "0", "2200007", {}}},
                   false);
    // The length 13 is given because the literal holds zero bytes and would otherwise end at the
    // first. Numbers go low byte first: 12.34 is 1234 kopecks, 0x04D2, written D2 04. The tare of
    // 62.5 g is 0x3E, or 62, so the half is not rounded up as it is for CAS.
    std::string record1 = std::string("\x00\x15\x7B\x00\x00\xD2\x04\x00\x3E\x00\x00\x00\x00", 13) +
                          "\xF0\xAB\xAA\xA0" + std::string(20, '\0') + std::string(24, '\0');
    // The price of 0.125 is 12.5 kopecks and goes out as 0x0C, or 12: again the half is not
    // rounded up.
    std::string record3 = std::string("\x00\x16\x07\x00\x00\x0C\x00\x00\x00\x00\x00\x00\x00", 13) +
                          qx::os::utf8ToCp866("Соль") + std::string(20, '\0') + std::string(24, '\0');
    ASSERT_EQ(record1.size(), 61u);
    qx::test::PtyPeer peer;
    // Each item takes four exchanges: the scale's number, 0x05, the PLU with 0x21 after it, and
    // the record. PLU 300 is 0x012C and goes as 2C 01.
    peer.expect("\x01").answer("\x77").expect("\x05").answer("\x01").expect("\x2C\x01\x21").answer("\x01");
    peer.expect(record1).answer("\x10");
    // The high byte of PLU 7 is zero, so this string needs an explicit length too. The free item
    // between the two has no exchange at all.
    peer.expect("\x01").answer("\x77").expect("\x05").answer("\x01").expect(std::string("\x07\x00\x21", 3)).answer("\x01");
    peer.expect(record3).answer("\x10");
    std::vector<Parity> switches;
    // The port name is ignored in favour of the pty's device. The opener must configure the line
    // itself, and that is the first Mark in the list checked below.
    MassaScaleLineOpener = [&](const std::string&, const qx::devices::SerialSettings& s) {
        auto line = std::make_unique<MassaPtyLine>(peer.device(), switches, qx::devices::systemClock());
        line->configure(s);
        return std::unique_ptr<qx::devices::SerialLine>(std::move(line));
    };
    peer.start();
    // Three rows give 2, because the item with a zero price is skipped and not counted.
    EXPECT_EQ(ScaleSendPLUToMASSA(3, 1, &goods, true), 2);
    ASSERT_TRUE(peer.finish()) << peer.failure();
    // One Mark comes from opening the line, then each of the two items sent adds a Mark for the
    // scale's number and a Space for the rest.
    EXPECT_EQ(switches, (std::vector<Parity>{Parity::Mark, Parity::Mark, Parity::Space, Parity::Mark, Parity::Space}));
    const std::string log = logText("SendPLUToMassa.log");
    EXPECT_EQ(log.rfind("Закрываем порт\r\nУстанавливаем номер порта\r\nCOM3\r\nУстанавливаем параметры порта\r\n"
                        "Открываем порт\r\nНомер весов 1\r\n",
                        0),
              0u)
        << log;
    EXPECT_EQ(log.find("Бесплатно"), std::string::npos);
}

// A line the test keeps: the upload's port object only passes calls on.
class BorrowedScaleLine final : public qx::devices::SerialLine {
public:
    // The upload destroys this wrapper along with its port. The line behind it stays alive, which
    // lets the test read its writes and timeouts afterwards.
    explicit BorrowedScaleLine(qx::devices::SerialLine& Line) : l_(Line) {}
    const std::string& name() const override { return l_.name(); }
    void configure(const qx::devices::SerialSettings& s) override { l_.configure(s); }
    const qx::devices::SerialSettings& settings() const override { return l_.settings(); }
    void setTimeouts(const qx::devices::SerialTimeouts& t) override { l_.setTimeouts(t); }
    const qx::devices::SerialTimeouts& timeouts() const override { return l_.timeouts(); }
    void write(std::string_view bytes) override { l_.write(bytes); }
    std::string read(size_t count) override { return l_.read(count); }
    size_t bytesWaiting() override { return l_.bytesWaiting(); }
    void purge(bool input, bool output) override { l_.purge(input, output); }
    void setDtr(bool on) override { l_.setDtr(on); }
    void setRts(bool on) override { l_.setRts(on); }
    qx::devices::SerialLineErrors takeLineErrors() override { return l_.takeLineErrors(); }

private:
    qx::devices::SerialLine& l_;
};

TEST_F(MassaScaleTest, TheScaleByteGoesWithMarkParityAndTheRestWithSpace) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"1", "А", "1", "0", "2100001", {}}}, false);
    qx::test::FakeSerialPort fake("COM4");
    // All four answers of one item are queued in advance, in the order of the steps: 0x77, 0x01,
    // 0x01 and 0x10.
    fake.feed("\x77\x01\x01\x10");
    MassaScaleLineOpener = [&](const std::string&, const qx::devices::SerialSettings& s) {
        auto line = std::make_unique<BorrowedScaleLine>(fake);
        line->configure(s);
        return std::unique_ptr<qx::devices::SerialLine>(std::move(line));
    };
    // The number 0x102 does not fit into one byte, which shows that just its low part, 0x02, is
    // sent.
    EXPECT_EQ(ScaleSendPLUToMASSA(4, 0x102, &goods, false), 1);
    const auto& writes = fake.writes();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].bytes, "\x02");  // the low byte of the scale's number
    const Parity parities[] = {Parity::Mark, Parity::Space, Parity::Space, Parity::Space};
    // The size was asserted to be 4 above, so the index stays within the parity table.
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].settings.parity, parities[i]) << i;
        EXPECT_EQ(writes[i].settings.baudRate, 9600);
        EXPECT_TRUE(writes[i].dtr);
        EXPECT_FALSE(writes[i].rts);
    }
    // These limits decide how long silent scales hold up the upload: 1500 ms for a read that gets
    // nothing.
    EXPECT_EQ(fake.timeouts().readTotalConstant, 1500u);
    EXPECT_EQ(fake.timeouts().readInterval, 500u);
}

TEST_F(MassaScaleTest, SilentScalesCostTheReadTimeAndOneBoxPerItem) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"1", "А", "1", "0", "2100001", {}}, {"2", "Б", "2", "0", "2100002", {}}}, false);
    qx::test::FakeClock clock;
    // The peer has no exchanges, so nothing is answered. It shares the fake clock with the line,
    // which makes the waiting measurable without real delay.
    qx::test::PtyPeer peer(&clock);
    std::vector<Parity> switches;
    MassaScaleLineOpener = [&](const std::string&, const qx::devices::SerialSettings& s) {
        auto line = std::make_unique<MassaPtyLine>(peer.device(), switches, clock);
        line->configure(s);
        return std::unique_ptr<qx::devices::SerialLine>(std::move(line));
    };
    peer.start();
    ScaleUploadBoxes boxes;
    const int64_t start = clock.nowMs();
    EXPECT_EQ(ScaleSendPLUToMASSA(1, 1, &goods, false), 0);
    // Two items at 1500 ms each: the first step is not repeated for an item, and a silent item
    // does not stop the next one from being tried.
    EXPECT_EQ(clock.nowMs() - start, 3000);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Ошибка синхронизации", "Ошибка синхронизации"}));
}

TEST_F(MassaScaleTest, ANonNumericPluEndsTheUploadWithTheConversionError) {
    qx::db::ClientDataSet goods;
    fillScaleGoods(goods, {{"A1", "А", "1", "0", "2100001", {}}}, false);
    MassaScaleLineOpener = [&](const std::string& name, const qx::devices::SerialSettings& s) {
        auto line = std::make_unique<qx::test::FakeSerialPort>(name);
        line->configure(s);
        // Two answers carry the exchange through the scale's number and 0x05, up to the step that
        // needs the PLU as a number.
        line->feed("\x77\x01");
        return std::unique_ptr<qx::devices::SerialLine>(std::move(line));
    };
    // The error leaves the function as an exception. It is not turned into a box or a count, so
    // callers have to expect it.
    EXPECT_THROW(ScaleSendPLUToMASSA(1, 1, &goods, false), std::invalid_argument);
}

} // namespace
