/*
 * Prints memos that put the MIME (base64) form of a value between an opening and a closing tag,
 * and checks the printed text. Most tests run a whole report: the printed helper does so over a
 * Files table, one memo per row, while others place memos on a title band. One test leaves reports
 * aside and sends bytes through the encoding and decoding functions directly. The module's hooks
 * and script classes must be installed before the first report is built.
 */
#include "reports/objects/frCsMimeMemo.h"

#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace mime_memo_test {

using qx::reports::TfrCsMimeMemo;

// Repeatable test bytes: 11, 48, 85 and so on. As 37 is odd, any 256 in a row take every byte
// value once, so the 1000-byte sample contains zero, CR and LF.
std::string bytesOf(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

// A final line without a line feed still counts, and a final line feed adds no empty line. A CR
// would stay in the line and make the comparisons with the tags fail.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class MimeMemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        // A missing module ends the set-up here, before the loops would read through the null
        // pointer.
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        qx::script::resetGlobalUnit();
    }

    void SetUp() override {
        local = std::make_unique<qx::db::LocalDatabase>(dir / "local");
        local->execSql("CREATE TABLE Files (Id INTEGER, Body BLOB)");
    }

    // The body goes in as a parameter, so zero bytes and quotes need no escaping, and a null
    // Variant stores a NULL field.
    void addRow(int id, const Variant& body) {
        qx::db::Params p;
        p.set("Id", Variant(static_cast<std::int64_t>(id)));
        p.set("Body", body);
        local->execSql("INSERT INTO Files (Id, Body) VALUES (:Id, :Body)", p);
    }

    // A report printing one MIME memo per row of Files, the memo's lines
    // given; the printed texts of the memos in order.
    std::vector<std::string> printed(const std::vector<std::string>& memoLines, const std::string& tag = "Body") {
        // The order of declaration matters: the report holds a pointer to ds, and ds one to q.
        // Locals are destroyed in reverse, so the report goes first.
        qx::db::ClientDataSet q(local.get());
        q.setSql("select Id, Body from Files order by Id");
        q.open();
        // Q is the name the memo expressions use, as in [Q.Body], and the one the band is tied to
        // by DataSetName.
        rp::TfrDBDataSet ds("Q", &q);
        rp::TfrReport r;
        r.AddDataset(&ds);
        rp::TfrPage& p = r.AddPage();
        auto* band = p.Add<rp::TfrBandView>("Data");
        band->Type = rp::BandType::MasterData;
        band->DataSetName = "Q";
        band->SetBounds(0, 40, 700, 20);
        auto made = rp::ObjectRegistry::Instance().Create("TfrCsMimeMemo");
        auto* memo = dynamic_cast<TfrCsMimeMemo*>(made.get());
        EXPECT_NE(memo, nullptr);
        made.release();
        p.Add(std::unique_ptr<rp::TfrView>(memo));
        memo->Name = "Mime1";
        // Same top and height as the band, so the memo lies wholly inside it and is printed again
        // for each row.
        memo->SetBounds(10, 40, 600, 20);
        memo->Memo = memoLines;
        memo->AdditionTag = tag;
        EXPECT_TRUE(r.PrepareReport());
        std::vector<std::string> texts;
        for (const auto& page : r.Prepared.Pages)
            for (const auto& o : page.objects)
                if (o.name == "Mime1") texts.push_back(o.text);
        return texts;
    }

    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Base64 turns 3 bytes into 4 characters, so 57 bytes fill exactly one line of 76 and must not
// leave an empty line behind. With 58 bytes the one left over makes a second line of two
// characters and two padding signs.
TEST_F(MimeMemoTest, ABlobPrintsAsLinesOf76CharactersBetweenItsTags) {
    addRow(1, Variant::blob(bytesOf(57)));
    addRow(2, Variant::blob(bytesOf(58)));
    addRow(3, Variant::null());
    const std::vector<std::string> texts = printed({"[Q.Body]"});
    ASSERT_EQ(texts.size(), 3u);

    const auto one = linesOf(texts[0]);
    ASSERT_EQ(one.size(), 3u) << texts[0];
    EXPECT_EQ(one[0], "<Body>");
    EXPECT_EQ(one[1].size(), 76u);
    EXPECT_EQ(one[2], "</Body>");

    const auto two = linesOf(texts[1]);
    ASSERT_EQ(two.size(), 4u) << texts[1];
    EXPECT_EQ(two[1].size(), 76u);
    EXPECT_EQ(two[2].size(), 4u);
    EXPECT_EQ(two[2].substr(2), "==");
    EXPECT_EQ(two[3], "</Body>");

    // A null field: the tags alone.
    EXPECT_EQ(texts[2], "<Body>\n</Body>");
}

// Only the memo's last line supplies the value; [Q.Id] above it leaves no trace. The three bytes
// of abc give YWJj with no padding.
TEST_F(MimeMemoTest, TheLastLineIsEncodedAndAnEmptyTagLeavesTheBrackets) {
    addRow(1, Variant::blob("xyz"));
    // Two lines: the second one's value alone.
    EXPECT_EQ(printed({"[Q.Id]", "abc"}, ""), std::vector<std::string>{"<>\nYWJj\n</>"});
    // An expression of nothing prints the tags alone.
    EXPECT_EQ(printed({"[Q.Id]", "[Copy('x', 2, 1)]"}), std::vector<std::string>{"<Body>\n</Body>"});
}

// Two memos on one band, the second with no lines. Encoded text left over from the first would
// show up as SGVsbG8= between the B tags.
TEST_F(MimeMemoTest, AMemoWithoutLinesPrintsNothingOfTheMemoBeforeIt) {
    addRow(1, Variant::blob(bytesOf(10)));
    rp::TfrReport r;
    rp::TfrPage& p = r.AddPage();
    auto* band = p.Add<rp::TfrBandView>("Title");
    band->Type = rp::BandType::ReportTitle;
    band->SetBounds(0, 0, 700, 60);
    auto* filled = p.Add<TfrCsMimeMemo>("Filled");
    filled->SetBounds(10, 0, 600, 20);
    filled->Memo = {"Hello"};
    filled->AdditionTag = "A";
    auto* empty = p.Add<TfrCsMimeMemo>("Empty");
    empty->SetBounds(10, 30, 600, 20);
    empty->AdditionTag = "B";
    ASSERT_TRUE(r.PrepareReport());
    std::map<std::string, std::string> texts;
    for (const auto& o : r.Prepared.Pages.at(0).objects) texts[o.name] = o.text;
    EXPECT_EQ(texts["Filled"], "<A>\nSGVsbG8=\n</A>");
    EXPECT_EQ(texts["Empty"], "<B>\n</B>");
}

TEST_F(MimeMemoTest, DecodingTheEncodedTextGivesTheBytesBack) {
    // The lengths 56, 57 and 58 lie around the full line of 57 bytes. The string with an embedded
    // zero needs its length of 6 given, or it would end after the a.
    for (const std::string& bytes : {std::string(), std::string("\r\n"), std::string("a\0b\r\nc", 6), bytesOf(1),
                                     bytesOf(56), bytesOf(57), bytesOf(58), bytesOf(1000)}) {
        std::string text;
        for (const std::string& line : qx::reports::EncodeMimeLines(bytes)) text += line + "\r\n";
        std::stringstream stream;
        qx::reports::DecodeMimeTextToStream(text, &stream);
        // istreambuf_iterator reads raw characters without skipping white space, so the sample
        // made only of CR and LF is compared in full.
        std::string back((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        EXPECT_EQ(back, bytes) << bytes.size();
    }
    // Lines split anywhere, with blanks and bare line feeds, read the same.
    std::stringstream stream;
    // The breaks and blanks are dropped before decoding: SGVs gives Hel and bG8= gives lo.
    qx::reports::DecodeMimeTextToStream("SGVs\n bG8=  \r\n", &stream);
    EXPECT_EQ(stream.str(), "Hello");
    // A null stream must be accepted. There is no result to compare, so the test passes when the
    // call returns.
    qx::reports::DecodeMimeTextToStream("SGVsbG8=", nullptr);
}

// The script runs before the memo's text is made, so the tag Photo prints as Photo2. The tag used
// is the one read back from the saved template.
TEST_F(MimeMemoTest, TheTagGoesThroughTheTemplateAndScripts) {
    rp::TfrReport r;
    rp::TfrPage& p = r.AddPage();
    auto* band = p.Add<rp::TfrBandView>("Title");
    band->Type = rp::BandType::ReportTitle;
    band->SetBounds(0, 0, 700, 60);
    auto* memo = p.Add<TfrCsMimeMemo>("Mime1");
    memo->SetBounds(10, 0, 600, 20);
    memo->Memo = {"Hi"};
    memo->AdditionTag = "Photo";
    memo->Script = {"Mime1.AdditionTag := Mime1.AdditionTag + '2';"};
    rp::TfrReport loaded;
    loaded.LoadFromString(r.SaveToString());
    ASSERT_TRUE(loaded.PrepareReport());
    EXPECT_EQ(loaded.Prepared.Pages.at(0).objects.at(0).text, "<Photo2>\nSGk=\n</Photo2>");
    // The designed tag is back after the run.
    Variant tag;
    // The script's change belongs to the run only. If it stayed, a second run would start from
    // Photo2 and print Photo22.
    ASSERT_TRUE(loaded.FindObject("Mime1")->GetProperty("AdditionTag", tag));
    EXPECT_EQ(tag.toString(), "Photo");
}

} // namespace mime_memo_test
