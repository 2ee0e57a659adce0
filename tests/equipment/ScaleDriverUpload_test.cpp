// Goods lists uploaded to Massa-K VPM scales (the PLU records and the WIP
// library's simulator) and through the Atol and Shtrih-M scale drivers'
// simulators.

#include "equipment/ScaleUpload.h"
#include "equipment/WIPParser.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/ScaleDriverSimulators.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One goods item in the form a test writes it. Price and tara must be text that Currency::parse
// accepts, because fillDriverGoods dereferences the parsed value without checking it. Plu and code
// stay text, so a test can put in something that is no number, such as "x" or "AB00003".
struct DriverGoodsRow {
    std::string plu, name, price, tara, code;
};

// An in-memory goods dataset with the upload's fields and, when given,
// extra text fields (Sostav, Info, FormatLabel, MessageNumber) of one value
// for every row.
void fillDriverGoods(qx::db::ClientDataSet& ds, const std::vector<DriverGoodsRow>& rows,
                     const std::vector<std::pair<std::string, Variant>>& extra = {}) {
    using qx::db::FieldType;
    // The order of these definitions matters: each row below is a plain list of values matched to
    // the fields by position, so Plu, Fullname, Price, Tara, Code and then the extras must keep
    // the same order in both places.
    ds.addFieldDef("Plu", FieldType::String, 20);
    ds.addFieldDef("Fullname", FieldType::String, 200);
    ds.addFieldDef("Price", FieldType::Currency);
    ds.addFieldDef("Tara", FieldType::Currency);
    ds.addFieldDef("Code", FieldType::String, 20);
    // The field type follows the value: one with a nonzero asInt(), such as FormatLabel 3, makes
    // an Integer field, and any other makes a String field of up to 2000 characters. An extra
    // number of 0 would therefore become a text field.
    for (const auto& [name, value] : extra)
        ds.addFieldDef(name, value.asInt() ? FieldType::Integer : FieldType::String, value.asInt() ? 0 : 2000);
    ds.createDataSet();
    for (const DriverGoodsRow& r : rows) {
        std::vector<Variant> v{Variant(r.plu), Variant(r.name), Variant(*Currency::parse(r.price)),
                               Variant(*Currency::parse(r.tara)), Variant(r.code)};
        for (const auto& [name, value] : extra) v.push_back(value);
        ds.appendRecord(v);
    }
    // Leaves the cursor on the first row, since BuildWipRecord takes the row the dataset stands on
    // and several tests call it without moving the cursor first.
    ds.first();
}

// Stands in for the user while it lives: it records the text of each message and answers it from a
// prepared list. The handler captures this, so the object must stay where it was constructed until
// its destructor puts the earlier handler back.
struct DriverUploadBoxes {
    std::vector<std::string> texts;
    // Used up from the front, one for each message. When the list is empty, the message gets its
    // default answer, so tests that expect no question can leave it alone.
    std::vector<int> answers;
    MessageHandler saved;
    DriverUploadBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return DefaultAnswer(r);
        });
    }
    ~DriverUploadBoxes() { SetMessageHandler(saved); }
};

// Points the upload folders at a temporary directory and registers the simulators with state
// objects the test also holds. A test can thus prepare a simulator's answers before an upload and
// read afterwards what the scales received.
class ScaleDriverUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScaleUploadFolders() = {(dir.path()).string(), (dir.path()).string()};
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        qx::devices::RegisterScaleDriverSimulators(wip, atol, shtrih);
    }
    void TearDown() override {
        // Registering again without arguments detaches the simulators from this test's state
        // objects, so later tests do not write into them.
        qx::devices::RegisterScaleDriverSimulators();
        ScaleUploadFolders() = {};
    }
    // GoogleTest builds a new fixture for each test, so the directory and the three states below
    // start fresh every time.
    qx::test::TempDir dir;
    std::shared_ptr<qx::devices::WipLibraryState> wip = std::make_shared<qx::devices::WipLibraryState>();
    std::shared_ptr<qx::devices::ScaleDriverState> atol = std::make_shared<qx::devices::ScaleDriverState>();
    std::shared_ptr<qx::devices::ScaleDriverState> shtrih = std::make_shared<qx::devices::ScaleDriverState>();
};

// Builds one text line of a record as the tests expect it: font byte, length byte, the text in
// code page 1251, then 0x0D for the last line of a section or 0x0C for the others. The length
// counts code page bytes, so "Молоко" gives 6 rather than its 12 UTF-8 bytes, and the whole line
// takes 9. One length byte limits the text to 255 characters.
std::string wipLine(uint8_t font, const std::string& text, bool last) {
    const std::string bytes = qx::os::utf8ToCp1251(text);
    return std::string(1, char(font)) + char(bytes.size()) + bytes + char(last ? 0x0D : 0x0C);
}

TEST(WipRecord, MilkWithoutCompositionInformationOrFormatIsTheGoldenRecord) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"15", "Молоко", "45.67", "0.012", "2100123"}});
    TWIPParser p;
    BuildWipRecord(p, goods);
    const std::string packet = p.PreparePacket();
    // Numbers are stored low byte first: four bytes of PLU, then two of length. The explicit size
    // passed to std::string is needed because the literal contains zero bytes, and without it the
    // string would end at the first one.
    std::string expected = std::string("\x0F\x00\x00\x00\x4C\x00", 6);           // PLU 15, L 76
    expected += std::string("\x01\x00\x01\x01\x15", 5);                           // 1, 0, format 1, 1, prefix 21
    expected += std::string("\xD7\x11\x00\x00", 4);                               // 4567 kopecks
    expected += std::string("\x0C\x00\x00\x00", 4);                               // 12 grams
    expected += std::string("\x7B\x00\x00\x00", 4);                               // item code 123
    expected += std::string(16, '\0') + std::string("\x15\x00\x00\x00", 4);     // prefix word 21
    // The name section has three lines even for a short name; the unused ones are sent with zero
    // length, and the third carries the end mark.
    expected += wipLine(0, "Молоко", false) + wipLine(0, "", false) + wipLine(0, "", true);
    // With no Sostav or Info field in the dataset, each section is still present as a single line
    // holding its default heading.
    expected += wipLine(0, "Состав:", true) + wipLine(0, "Информация", true);
    // The checksum is the low byte of the sum of all bytes before it, including the PLU and the
    // length.
    unsigned sum = 0;
    for (unsigned char c : expected) sum += c;
    expected += char(sum & 0xFF);
    // The length leaves out the six bytes of PLU and length but counts the checksum: 37 bytes of
    // fixed fields, 15 of name lines, 10 and 13 for the two sections and 1 for the checksum make
    // 76, and 76 + 6 = 82.
    EXPECT_EQ(p.GetRecordLength(), 76);
    EXPECT_EQ(packet.size(), 82u);
    EXPECT_EQ(packet, expected);
    EXPECT_EQ(uint8_t(packet.back()), p.GetCheckSum());
}

// Checks the splitting at its edges. 110 characters give 54 + 54 + 2, while 108 give exactly two
// lines with no empty third. The second case uses a two-byte UTF-8 letter, which shows that
// characters are counted, not bytes. A field of blanks gives one empty line in font 0, unlike a
// missing field, which gives the default heading.
TEST(WipRecord, CompositionLinesFollowTheTrimmedTextAtFiftyFourCharacters) {
    struct Case {
        std::string sostav;
        std::vector<int> lengths;
        uint8_t font;
    } cases[] = {
        {std::string(110, 'x'), {54, 54, 2}, 2},
        {RepeatStr("я", 108), {54, 54}, 2},
        {"     ", {0}, 0},
    };
    for (const Case& c : cases) {
        qx::db::ClientDataSet goods;
        fillDriverGoods(goods, {{"1", "Сыр", "1", "0", "2100001"}}, {{"Sostav", Variant(c.sostav)}});
        TWIPParser p;
        BuildWipRecord(p, goods);
        ASSERT_EQ(p.GetSostavLineCount(), int(c.lengths.size())) << c.sostav;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            // Line numbers in the parser start at 1, hence the shift from the zero-based index.
            EXPECT_EQ(Utf8Length(p.GetSostav(int(i) + 1)), c.lengths[i]);
            EXPECT_EQ(p.GetSostavFontSize(int(i) + 1), c.font);
        }
        EXPECT_EQ(p.GetInfo(1), "Информация");
    }
}

// Reads fields straight from the packet by offset: PLU at 0, label format at 8, prefix byte at 10,
// price at 11, tare at 15, item code at 19 and prefix word at 39. A price of 0.019 is 1.9 kopecks
// and a tare of 0.0019 is 1.9 grams; both are stored as 1.
TEST(WipRecord, CodesAndMoneyAreCutNotRounded) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"x", "Сыр", "0.019", "0.0019", "21ABC"}, {"2", "Сыр", "1", "0", "AB123"}},
                    {{"FormatLabel", Variant(3)}});
    TWIPParser p;
    BuildWipRecord(p, goods);
    std::string r = p.PreparePacket();
    EXPECT_EQ(uint8_t(r[10]), 21);                    // prefix byte
    EXPECT_EQ(r.substr(39, 2), std::string("\x15\x00", 2));  // prefix word
    EXPECT_EQ(r.substr(19, 4), std::string(4, '\0'));        // item code ABC: 0
    EXPECT_EQ(r.substr(11, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(r.substr(15, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(r.substr(0, 4), std::string(4, '\0'));         // Plu x: 0
    EXPECT_EQ(uint8_t(r[8]), 3);
    goods.next();
    p.Index = 1;
    BuildWipRecord(p, goods);
    r = p.PreparePacket();
    // The prefix "AB" is no number, and the two places that hold the prefix fall back differently:
    // the byte becomes 20 and the word becomes 2. The parser is reused here, so this also shows
    // that the 21 of the first row is not carried over.
    EXPECT_EQ(uint8_t(r[10]), 20);
    EXPECT_EQ(r.substr(39, 2), std::string("\x02\x00", 2));
}

// The connection is opened and closed in full even though there is nothing to send, and the result
// is -1 rather than a count of 0.
TEST_F(ScaleDriverUploadTest, AnEmptyDatasetConnectsDisconnectsAndReturnsMinusOne) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {});
    EXPECT_EQ(ScaleSendPLUToMassaVPM("ВПМ", "10.0.0.9:5001", &goods, false, false), -1);
    EXPECT_EQ(wip->Calls, (std::vector<std::string>{"Wip_LogSetup", "Wip_CreateDevice", "Wip_IsDeviceConnected",
                                                    "Wip_SetID", "Wip_Setup", "Wip_Connect", "Wip_Disconnect",
                                                    "Wip_DestroyDevice"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SendPLUToMASSAVPMScale_ВПМ.txt"));
}

TEST_F(ScaleDriverUploadTest, ThePluFileIsTheRecordsBackToBack) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"1", "Молоко", "50", "0", "2100001"},
                            {"2", "Кефир", "60", "0", "2100002"},
                            {"3", "Творог", "70.5", "0.01", "2100003"}});
    std::string expected;
    TWIPParser p;
    for (goods.first(); !goods.eof(); goods.next()) {
        BuildWipRecord(p, goods);
        expected += p.PreparePacket();
    }
    // With false as the last argument the goods go as one file; with true they go as separate
    // packets. The loop above has left the dataset at its end, so a result of 3 also shows that
    // the upload returns to the first row by itself.
    EXPECT_EQ(ScaleSendPLUToMassaVPM("ВПМ", "10.0.0.9:5001", &goods, false, false), 3);
    ASSERT_EQ(wip->Files.size(), 1u);
    EXPECT_EQ(wip->Files[0], expected);
    EXPECT_TRUE(wip->Packets.empty());
}

TEST_F(ScaleDriverUploadTest, ARefusedPacketIsSentAgainAndThenAsTheUserSays) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"1", "Молоко", "50", "0", "2100001"}, {"2", "Кефир", "60", "0", "2100002"}});
    // The first packet is refused twice, which brings up the error box and then the question.
    // After the user agrees to go on, the same packet is sent a third time and accepted, and the
    // second item follows: four packets for two goods.
    wip->SendAnswers = {-4, -4, 0, 0};
    DriverUploadBoxes boxes;
    boxes.answers = {1, 1};  // the box, then "Ok" to go on
    EXPECT_EQ(ScaleSendPLUToMassaVPM("ВПМ", "10.0.0.9:5001", &goods, true, true), 2);
    ASSERT_EQ(wip->Packets.size(), 4u);
    EXPECT_EQ(wip->Packets[0], wip->Packets[2]);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find("Ошибка обмена данными с весами!"), std::string::npos);
    EXPECT_NE(boxes.texts[1].find("Продолжить выгрузку?"), std::string::npos);

    // Stopped by the user, only what the scales took counts.
    wip->Packets.clear();
    wip->SendAnswers = {-3, -3};
    // Answer 2 to the question stops the upload. The first item was refused on both tries and the
    // second is not attempted, so two packets are recorded and the result is 0.
    boxes.answers = {1, 2};
    EXPECT_EQ(ScaleSendPLUToMassaVPM("ВПМ", "10.0.0.9:5001", &goods, false, true), 0);
    EXPECT_EQ(wip->Packets.size(), 2u);
}

// A Plu, code or code prefix that is no whole number goes with the scales'
// defaults: the goods are all sent.
TEST_F(ScaleDriverUploadTest, ItemsWithoutWholeNumbersGoWithTheDefaults) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"1", "Молоко", "50", "0", "2100001"}, {"x", "Кефир", "60", "0", "2100002"},
                            {"3", "Сметана", "60", "0", "AB00003"}});
    DriverUploadBoxes boxes;
    EXPECT_EQ(ScaleSendPLUToMassaVPM("ВПМ", "10.0.0.9:5001", &goods, true, true), 3);
    EXPECT_EQ(wip->Packets.size(), 3u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ScaleDriverUploadTest, ARecordBeyondTheScalesCapacityIsRefusedWithItsReason) {
    qx::db::ClientDataSet goods;
    // At 54 characters a line, 54 * 21 = 1134 characters make 21 lines, one over the limit of 20.
    // The only item is left out, so no file is sent and the result is -1, as for an empty dataset.
    fillDriverGoods(goods, {{"1", "Справка", "50", "0", "2100001"}}, {{"Info", Variant(std::string(54 * 21, 'i'))}});
    DriverUploadBoxes boxes;
    EXPECT_EQ(ScaleSendPLUToMassaVPM("ВПМ", "10.0.0.9:5001", &goods, false, false), -1);
    EXPECT_TRUE(wip->Files.empty());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Пропущены товары: Справка (в разделе информации больше 20 строк)"});
}

TEST_F(ScaleDriverUploadTest, TheAtolDriverTakesTheRecordsPropertyByProperty) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"5", "Колбаса варёная докторская высшего сорта", "350.5", "0.015", "2200123"},
                            {"A", "Без номера", "1", "0", "2200124"}, {"9", "Короткий код", "1", "0", "22"}});
    DriverUploadBoxes boxes;
    // The speed is passed in baud, but the driver receives a code for it: 115200 becomes BaudRate
    // 7. The last argument arrives unchanged as LabelFont.
    EXPECT_EQ(ScaleSendPLUToAtol(12, 3, 115200, 0, &goods, true, 9), 3);
    EXPECT_NE(std::find(atol->Writes.begin(), atol->Writes.end(), "BaudRate=7"), atol->Writes.end());
    ASSERT_EQ(atol->Records.size(), 3u);
    const auto& r = atol->Records[0];
    EXPECT_EQ(r.at("Plu").asInt64(), 5);
    EXPECT_EQ(r.at("ICode").asInt64(), 123);  // from the third character, at most 7
    EXPECT_EQ(r.at("GCode").asInt64(), 22);
    // The name is cut after 24 characters even in the middle of a word, and the rest goes to
    // Name2.
    EXPECT_EQ(r.at("Name").asString(), "Колбаса варёная докторск");
    EXPECT_EQ(r.at("Name2").asString(), "ая высшего сорта");
    // This driver takes the price and tare as they stand in the dataset, not converted to kopecks
    // and grams as in the VPM record.
    EXPECT_DOUBLE_EQ(r.at("Price").asDouble(), 350.5);
    EXPECT_DOUBLE_EQ(r.at("Tare").asDouble(), 0.015);
    EXPECT_EQ(r.at("LabelFont").asInt64(), 9);
    // No Plu of its own: the scales' default 2.
    EXPECT_EQ(atol->Records[1].at("Plu").asInt64(), 2);
    EXPECT_EQ(atol->Records[1].at("ICode").asInt64(), 124);
    // A code of two characters has no item code: 2.
    EXPECT_EQ(atol->Records[2].at("ICode").asInt64(), 2);
    EXPECT_EQ(atol->Calls, (std::vector<std::string>{"BeginAdd", "SetRecord", "SetRecord", "SetRecord", "EndAdd"}));
    EXPECT_EQ(atol->Writes.back(), "DeviceEnabled=False");
    EXPECT_TRUE(boxes.texts.empty());
}

// The failed record is included in both the recorded five and the returned 5. The remaining goods
// are not sent and EndAdd is not called, yet the device is still disabled as the last write.
TEST_F(ScaleDriverUploadTest, AFailedRecordStopsTheAtolUploadAfterIt) {
    std::vector<DriverGoodsRow> rows;
    for (int i = 1; i <= 10; ++i) rows.push_back({std::to_string(i), "Товар", "1", "0", "2100001"});
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, rows);
    atol->FailRecord = 5;
    DriverUploadBoxes boxes;
    EXPECT_EQ(ScaleSendPLUToAtol(2, 1, 9600, 0, &goods, false, 9), 5);
    EXPECT_EQ(atol->Records.size(), 5u);
    EXPECT_EQ(std::count(atol->Calls.begin(), atol->Calls.end(), "EndAdd"), 0);
    EXPECT_EQ(atol->Writes.back(), "DeviceEnabled=False");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка при работе с весами: \nОшибка -1"});
}

TEST_F(ScaleDriverUploadTest, AnOldShtrihDriverIsRefusedBeforeAnyProperty) {
    qx::db::ClientDataSet goods;
    fillDriverGoods(goods, {{"1", "Сыр", "1", "0", "2100001"}});
    // VersionLS packs the last two parts of the version, 2 in the upper 16 bits and 9 in the
    // lower, which gives 131081.
    shtrih->VersionLS = (2 << 16) | 9;  // 1.1.2.9
    DriverUploadBoxes boxes;
    // The refusal returns 0, and the empty Writes shows that the version is checked before any
    // connection property is set.
    EXPECT_EQ(ScaleSendPLUToShtrih("Штрих", "10.0.0.5:2000", &goods, false), 0);
    EXPECT_TRUE(shtrih->Writes.empty());
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Установлена старая версия драйвера\nУстановите драйвер версии A.1.3 или выше"});
}

TEST_F(ScaleDriverUploadTest, TheShtrihUploadAddressesPort1111AndSetsTheMessageOnlyWhenGiven) {
    for (bool withMessage : {false, true}) {
        // Both passes share one simulator state, so the earlier pass must be cleared for the
        // checks on the first ten writes and the single record to hold.
        shtrih->Writes.clear();
        shtrih->Records.clear();
        qx::db::ClientDataSet goods;
        std::vector<std::pair<std::string, Variant>> extra;
        if (withMessage) extra.push_back({"MessageNumber", Variant(4)});
        fillDriverGoods(goods, {{"7", "Сыр", "12.34", "0.1", "2100077"}}, extra);
        EXPECT_EQ(ScaleSendPLUToShtrih("Штрих", "10.0.0.5:2000", &goods, false), 1);
        // The first ten writes are the connection settings, compared in order. The port in the
        // address, 2000, becomes LocalPort, while RemotePort is 1111 regardless of it.
        const std::vector<std::string> connection(shtrih->Writes.begin(), shtrih->Writes.begin() + 10);
        EXPECT_EQ(connection, (std::vector<std::string>{"ComNumber=2", "Timeout=200", "BaudRate=2", "DeviceInterface=1",
                                                        "RemoteHost=10.0.0.5", "RemotePort=1111", "LocalPort=2000",
                                                        "TimeoutUDP=500", "BroadcastPause=500", "Synchronize=False"}));
        const bool messageSet = std::find(shtrih->Writes.begin(), shtrih->Writes.end(), "MessageNumber=4") !=
                                shtrih->Writes.end();
        EXPECT_EQ(messageSet, withMessage);
        ASSERT_EQ(shtrih->Records.size(), 1u);
        EXPECT_EQ(shtrih->Records[0].at("Password").asInt64(), 30);  // the driver's own
        EXPECT_EQ(shtrih->Records[0].at("PLUNumber").asInt64(), 7);
        EXPECT_EQ(shtrih->Records[0].at("Price").asString(), "12.34");
    }
}

} // namespace
