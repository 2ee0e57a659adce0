// Import of export files into ListScripts: a script of the same name under
// the same folder is updated, a folder that is not found stops everything,
// descriptions with quotes are matched as they are, and a packet written in
// the client dataset's own layout (Base64 memos in code page 1251) reads.

#include "script/host/ScriptSettingFixture.h"

#include "platform/os/CodePage.h"
#include "support/TempDir.h"

#include <fstream>

namespace {

class ScriptImport : public ScriptSettingFixture {
protected:
    bool import(const std::vector<ScriptPacketRow>& Rows) {
        std::set<int> ticked;
        for (const ScriptPacketRow& r : Rows) ticked.insert(r.Id);
        error.clear();
        return ImportScripts(MainConnectionName, Rows, ticked, error);
    }
    static ScriptPacketRow packetRow(int Id, int Parent, const std::string& Description, const std::string& Name = {},
                                     const std::string& Text = {}) {
        ScriptPacketRow r;
        r.Id = Id;
        r.IdParent = Parent;
        r.Description = Description;
        r.Name = Name;
        if (!Text.empty()) r.Script = Text;
        return r;
    }
    std::string error;
    qx::test::TempDir dir{"quaxel-script-import"};
};

TEST_F(ScriptImport, ASameNameScriptUnderTheSameFolderGetsTheTextLosesItsCodeAndKeepsItsOptions) {
    row(10, 0, "Отчеты");
    row(11, 10, "Старое описание", "calc", "begin end.", "DEBUGMODE=FALSE\r\nSTOREINMEMORY=TRUE\r\nEXTENDEDCHARSET=FALSE");
    exec("update ListScripts set BinaryCode = :Code, IsMenu = 1, IdTreeTask = 375004 where Id = 11",
         {{"Code", qx::db::Value::blob("old code")}});
    ASSERT_TRUE(import({packetRow(1, 0, "отчеты"), packetRow(2, 1, "Калькулятор", "CALC", "begin ShowMessage('1'); end.")}))
        << error;
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(column(11, "Script"), "begin ShowMessage('1'); end.");
    EXPECT_EQ(column(11, "Name"), "CALC");
    EXPECT_EQ(column(11, "Description"), "Калькулятор");
    EXPECT_EQ(column(11, "BinaryCode"), "<null>");
    EXPECT_EQ(column(11, "Options"), "DEBUGMODE=FALSE\r\nSTOREINMEMORY=TRUE\r\nEXTENDEDCHARSET=FALSE");
    EXPECT_EQ(column(11, "IsMenu"), "1");
    EXPECT_EQ(column(11, "IdTreeTask"), "375004");
}

TEST_F(ScriptImport, AScriptWhoseFolderIsNotFoundImportsNothing) {
    row(10, 0, "Есть");
    EXPECT_FALSE(import({packetRow(1, 0, "Первый", "first", "begin end."), packetRow(3, 2, "Потерянный", "lost", "begin end.")}));
    EXPECT_EQ(error, "Невозможно найти IdParent для Потерянный");
    EXPECT_EQ(rows(), 1);
}

TEST_F(ScriptImport, DescriptionsWithQuotesAreFoundAgain) {
    const std::vector<ScriptPacketRow> file = {packetRow(1, 0, "O'Brien \"и\" 100%"),
                                               packetRow(2, 1, "Д'Артаньян", "it's", "begin end.")};
    ASSERT_TRUE(import(file)) << error;
    ASSERT_TRUE(import(file)) << error;
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select count(*) from ListScripts where Name = 'it''s' and IdParent = "
                                                 "(select Id from ListScripts where Description = 'O''Brien \"и\" 100%')")
                  .asInt64(),
              1);
}

TEST_F(ScriptImport, AHandWrittenPacketInTheClientDatasetLayoutImports) {
    const std::string text = qx::os::utf8ToCp1251("begin ShowMessage('Привет'); end.");
    auto base64 = [](const std::string& bytes) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
            if (i + 1 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
            if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
            out += digits[v >> 18 & 63];
            out += digits[v >> 12 & 63];
            out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
            out += i + 2 < bytes.size() ? digits[v & 63] : '=';
        }
        return out;
    };
    const std::string file = (dir.path() / "old.xml").string();
    std::ofstream(file)
        << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"ID\" fieldtype=\"i4\" required=\"true\"/><FIELD attrname=\"IDPARENT\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"100\"/>"
           "<FIELD attrname=\"DESCRIPTION\" fieldtype=\"string\" WIDTH=\"250\"/>"
           "<FIELD attrname=\"FILENAME\" fieldtype=\"string\" WIDTH=\"250\"/><FIELD attrname=\"LANG\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"OPTIONS\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"8\"/>"
           "<FIELD attrname=\"SCRIPT\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"8\"/>"
           "<FIELD attrname=\"BINARYCODE\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\" WIDTH=\"8\"/>"
           "<FIELD attrname=\"ISMENU\" fieldtype=\"i4\"/><FIELD attrname=\"IDTREETASK\" fieldtype=\"i4\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA>"
           "<ROW ID=\"7\" IDPARENT=\"3\" NAME=\"hello\" DESCRIPTION=\"&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;\" LANG=\"0\" "
           "OPTIONS=\"" +
               base64("STOREINMEMORY=TRUE") + "\" SCRIPT=\"" + base64(text) +
               "\" BINARYCODE=\"AAEC\" ISMENU=\"1\" IDTREETASK=\"375001\"/>"
               "<ROW ID=\"3\" IDPARENT=\"0\" DESCRIPTION=\"&#1055;&#1072;&#1087;&#1082;&#1072;\" LANG=\"0\" ISMENU=\"0\"/>"
               "</ROWDATA></DATAPACKET>";
    const std::vector<ScriptPacketRow> packet = ReadScriptPacket(file);
    ASSERT_EQ(packet.size(), 2u);
    // In parent order: the folder first.
    EXPECT_EQ(packet[0].Description, "Папка");
    EXPECT_EQ(packet[1].Script.value_or(""), "begin ShowMessage('Привет'); end.");
    ASSERT_TRUE(import(packet)) << error;
    const int id = int(SelectOneValue(MainConnectionName, "select Id from ListScripts where Name = 'hello'").asInt64());
    EXPECT_EQ(column(id, "Script"), "begin ShowMessage('Привет'); end.");
    EXPECT_EQ(column(id, "Description"), "Привет");
    EXPECT_EQ(column(id, "Options"), "<null>");
    EXPECT_EQ(column(id, "BinaryCode"), "<null>");
    EXPECT_EQ(column(id, "IsMenu"), "0");
    EXPECT_EQ(column(id, "IdTreeTask"), "<null>");
    const int folder = int(SelectOneValue(MainConnectionName, "select Id from ListScripts where Description = 'Папка'").asInt64());
    EXPECT_EQ(column(id, "IdParent"), std::to_string(folder));
}

} // namespace
