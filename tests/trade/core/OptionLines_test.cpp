/*
 * Checks a text of KEY=value option lines from three sides: how it is split and written back, how
 * edits change it, and how typed setters and getters encode a value. The encoding test runs two
 * tables, one from value to stored text and one from stored text to value, so a further encoding
 * is covered by adding rows. Setters are compared with the whole resulting text, so a moved, lost
 * or respelled line fails as surely as a wrong value. The last test carries such a text through a
 * database row and then through the code that reads that row.
 */
#include "trade/core/OptionLines.h"

#include "TradeCoreFixture.h"

#include <gtest/gtest.h>

#include "core/data/DateTime.h"
#include "platform/value/Keys.h"

#include <functional>

namespace {

TEST(OptionLinesTest, ReadersAcceptEveryLineEndAndWritersEndEveryLineWithCrLf) {
    // The same three lines with CR LF, LF and bare CR ends; the first text also leaves its last
    // line unended.
    for (const char* text : {"A=1\r\nB=x=y\r\nC=3", "A=1\nB=x=y\nC=3\n", "A=1\rB=x=y\rC=3\r"}) {
        const TOptionLines o(text);
        EXPECT_EQ(o.Read("A"), "1") << text;
        // A value that itself holds "=" reads back whole.
        EXPECT_EQ(o.Read("b"), "x=y") << text;
        // All three inputs must give one and the same text, so the unended "C=3" of the first
        // gains its CR LF here.
        EXPECT_EQ(o.Text(), "A=1\r\nB=x=y\r\nC=3\r\n") << text;
    }
    // An empty column: every option at its default, and saving writes nothing.
    const TOptionLines empty("");
    // A key without a line reads as an empty string and does not throw, which is why options can
    // be asked for before anything was saved.
    EXPECT_EQ(empty.Read("USEQUICKINPUT"), "");
    EXPECT_FALSE(empty.ReadFlag("USEQUICKINPUT"));
    EXPECT_EQ(empty.Text(), "");
}

TEST(OptionLinesTest, EditsKeepOrderUnknownLinesAndTheFirstOfTwoLines) {
    // The text mixes what an edit must leave alone (a line without "=", a key this code does not
    // know) with one key on two lines in different case, values 2 and 9.
    TOptionLines o("just a note\r\nKKM_printRates=2\r\nFOREIGN_KEY=keep me\r\nUSEQUICKINPUT=1\r\nKKM_PRINTRATES=9\r\n");
    // Case is ignored and the first line of a key counts.
    EXPECT_EQ(o.ReadIndex("KKM_PRINTRATES"), 2);
    // Setting a key replaces its line in place, with the writer's spelling;
    // the later duplicate goes, so clearing cannot bring it back.
    o.SetIndex("KKM_PRINTRATES", 3);
    // The 2 became 3 on the second line, where it stood, and the line with 9 is gone. Had the 9
    // stayed, removing the first line later would make it the value that counts.
    EXPECT_EQ(o.Text(), "just a note\r\nKKM_PRINTRATES=3\r\nFOREIGN_KEY=keep me\r\nUSEQUICKINPUT=1\r\n");
    // Clearing a flag removes its line; setting it again appends it last.
    o.SetFlag("USEQUICKINPUT", false);
    // This flag is set while USEQUICKINPUT has no line, so it ends up before it in the list below.
    o.SetFlag("RUNSCRIPTAFTERSAVEDOC", true);
    o.SetFlag("USEQUICKINPUT", true);
    // The vector needs its own parentheses: the preprocessor does not group by braces and would
    // split the macro arguments at the commas inside.
    EXPECT_EQ(o.Lines(), (std::vector<std::string>{"just a note", "KKM_PRINTRATES=3", "FOREIGN_KEY=keep me",
                                                   "RUNSCRIPTAFTERSAVEDOC=1", "USEQUICKINPUT=1"}));
    o.Remove("KKM_PRINTRATES");
    EXPECT_FALSE(o.Has("KKM_PRINTRATES"));
    EXPECT_EQ(o.Read("FOREIGN_KEY"), "keep me");
    // A value never splits its line; a key cannot hold "=".
    o.SetText("NOTE", "a\r\nb");
    // The CR LF pair counts as one break and becomes one ";;", the same separator the multi-line
    // encoding uses.
    EXPECT_EQ(o.Read("NOTE"), "a;;b");
    // A line's key ends at its first "=", so "A=B" with value "1" would be stored as "A=B=1" and
    // read back as key "A" with value "B=1". Set refuses it with an exception instead.
    EXPECT_THROW(o.Set("A=B", "1"), std::invalid_argument);
    EXPECT_THROW(o.Set("", "1"), std::invalid_argument);
}

// Each encoding: what a writer stores for a value, and what readers make of stored texts.
TEST(OptionLinesTest, EveryEncodingWritesAndReadsItsForm) {
    // One setter case: set runs on a text that already holds K, and stored is what must follow
    // "K=" afterwards.
    struct Write {
        const char* what;
        std::function<void(TOptionLines&)> set;
        const char* stored;  // nullptr: no line
    };
    // Near-identical setters differ in what they do with "nothing". SetFlag drops the line for
    // false, while SetYesNo writes "0", which a reader whose default is true needs to tell off
    // from unset. SetIndex keeps 0, SetIndexFirstRemoved drops both 0 and -1. SetCount drops -1
    // unless its third argument is true.
    const Write writes[] = {
        {"flag on", [](TOptionLines& o) { o.SetFlag("K", true); }, "1"},
        {"flag off", [](TOptionLines& o) { o.SetFlag("K", false); }, nullptr},
        {"yes/no on", [](TOptionLines& o) { o.SetYesNo("K", true); }, "1"},
        {"yes/no off", [](TOptionLines& o) { o.SetYesNo("K", false); }, "0"},
        {"true/false on", [](TOptionLines& o) { o.SetTrueFalse("K", true); }, "True"},
        {"true/false off", [](TOptionLines& o) { o.SetTrueFalse("K", false); }, "False"},
        {"list index 0", [](TOptionLines& o) { o.SetIndex("K", 0); }, "0"},
        {"list index 2", [](TOptionLines& o) { o.SetIndex("K", 2); }, "2"},
        {"first removed 0", [](TOptionLines& o) { o.SetIndexFirstRemoved("K", 0); }, nullptr},
        {"first removed none", [](TOptionLines& o) { o.SetIndexFirstRemoved("K", -1); }, nullptr},
        {"first removed 3", [](TOptionLines& o) { o.SetIndexFirstRemoved("K", 3); }, "3"},
        {"count 5", [](TOptionLines& o) { o.SetCount("K", 5); }, "5"},
        {"count 0", [](TOptionLines& o) { o.SetCount("K", 0); }, nullptr},
        {"count -1", [](TOptionLines& o) { o.SetCount("K", -1); }, nullptr},
        {"count -1 kept", [](TOptionLines& o) { o.SetCount("K", -1, true); }, "-1"},
        {"decimal", [](TOptionLines& o) { o.SetDecimal("K", 1234.25); }, "1234.25"},
        {"decimal 0", [](TOptionLines& o) { o.SetDecimal("K", 0); }, nullptr},
        {"record id", [](TOptionLines& o) { o.SetRecordId("K", 42); }, "42"},
        {"id list", [](TOptionLines& o) { o.SetIdList("K", {12, 7, 30}); }, ",12,7,30,"},
        {"id list empty", [](TOptionLines& o) { o.SetIdList("K", {}); }, nullptr},
        {"token list", [](TOptionLines& o) { o.SetTokenList("K", {"cena1", "CENA2"}); }, "CENA1,CENA2,"},
        {"text", [](TOptionLines& o) { o.SetText("K", "Итого: 5"); }, "Итого: 5"},
        {"text empty", [](TOptionLines& o) { o.SetText("K", ""); }, nullptr},
        {"multi-line", [](TOptionLines& o) { o.SetMultiLine("K", {"S := 1;", "S := S + 2;", "Result := S;"}); },
         "S := 1;;;S := S + 2;;;Result := S;"},
        {"time", [](TOptionLines& o) { o.SetTime("K", "18:30"); }, "18:30"},
        {"key combination", [](TOptionLines& o) { o.SetShortCut("K", qx::ui::textToShortCut("Ctrl+F6")); },
         "Ctrl+F6"},
    };
    for (const Write& w : writes) {
        // Starting from an old value gives the nullptr cases their meaning: the setter has to
        // delete the existing line, not just refrain from adding one.
        TOptionLines o("K=old\r\n");
        w.set(o);
        if (w.stored) EXPECT_EQ(o.Text(), std::string("K=") + w.stored + "\r\n") << w.what;
        else EXPECT_EQ(o.Text(), "") << w.what;
    }

    // One getter case. The result is held as text so that flags, numbers and lists fit one table.
    struct Read {
        const char* stored;  // nullptr: no line
        std::function<std::string(const TOptionLines&)> read;
        std::string result;
    };
    // Expected decimals pass through the same conversion as the read ones, so 1234.5 is
    // "1234.500000" on both sides.
    auto n = [](auto v) { return std::to_string(v); };
    // The two flag forms do not accept each other's text: ReadFlag takes "True" as off,
    // ReadTrueFalse takes "1" as off. Text that is no number gives 0, or the caller's default
    // where one is passed, as with the record id and -1. A space inside a decimal is skipped, but
    // a comma is no decimal point, so "2,5" gives 0. Lists come back with a comma at both ends and
    // no empty items: " ,12,,7, " becomes ",12,7,".
    const Read reads[] = {
        {"1", [](const TOptionLines& o) { return std::string(o.ReadFlag("K") ? "on" : "off"); }, "on"},
        {"True", [](const TOptionLines& o) { return std::string(o.ReadFlag("K") ? "on" : "off"); }, "off"},
        {"0", [](const TOptionLines& o) { return std::string(o.ReadYesNo("K", true) ? "on" : "off"); }, "off"},
        {nullptr, [](const TOptionLines& o) { return std::string(o.ReadYesNo("K", true) ? "on" : "off"); }, "on"},
        // A line that ends right after "=" is the empty value, which means the default.
        {"", [](const TOptionLines& o) { return std::string(o.ReadYesNo("K", true) ? "on" : "off"); }, "on"},
        {"", [](const TOptionLines& o) { return std::string(o.ReadYesNo("K") ? "on" : "off"); }, "off"},
        {nullptr, [](const TOptionLines& o) { return std::string(o.ReadYesNo("K") ? "on" : "off"); }, "off"},
        {"true", [](const TOptionLines& o) { return std::string(o.ReadTrueFalse("K") ? "on" : "off"); }, "on"},
        {"1", [](const TOptionLines& o) { return std::string(o.ReadTrueFalse("K") ? "on" : "off"); }, "off"},
        {"abc", [n](const TOptionLines& o) { return n(o.ReadIndex("K")); }, "0"},
        {" 4 ", [n](const TOptionLines& o) { return n(o.ReadIndex("K")); }, "4"},
        {"letters", [n](const TOptionLines& o) { return n(o.ReadCount("K")); }, "0"},
        {"letters", [n](const TOptionLines& o) { return n(o.ReadRecordId("K", -1)); }, "-1"},
        {nullptr, [n](const TOptionLines& o) { return n(o.ReadRecordId("K", -1)); }, "-1"},
        {nullptr, [n](const TOptionLines& o) { return n(o.ReadRecordId("K")); }, "0"},
        {"17", [n](const TOptionLines& o) { return n(o.ReadRecordId("K", -1)); }, "17"},
        {"1 234.5", [n](const TOptionLines& o) { return n(o.ReadDecimal("K")); }, n(1234.5)},
        {"2,5", [n](const TOptionLines& o) { return n(o.ReadDecimal("K")); }, n(0.0)},
        {"12,7,30", [](const TOptionLines& o) { return o.ReadIdList("K"); }, ",12,7,30,"},
        {" ,12,,7, ", [](const TOptionLines& o) { return o.ReadIdList("K"); }, ",12,7,"},
        {",", [](const TOptionLines& o) { return o.ReadIdList("K"); }, ""},
        {",5,9,", [](const TOptionLines& o) {
             // The outer commas of ",5,9," must not yield ids of their own; an extra one would
             // show up as a further number before a ";".
             std::string s;
             for (int id : o.ReadIds("K")) s += std::to_string(id) + ";";
             return s;
         },
         "5;9;"},
        {" cena1,Cena2", [](const TOptionLines& o) { return o.ReadTokenList("K"); }, ",CENA1,CENA2,"},
        {"a;;b;;c", [](const TOptionLines& o) { return std::to_string(o.ReadMultiLine("K").size()); }, "3"},
        {"0930", [](const TOptionLines& o) {
             // The result is tested before it is dereferenced, because a text that is no time,
             // such as "25:99", gives an empty one. "0930" shows that the colon may be left out.
             const auto t = o.ReadTime("K");
             return t ? FormatDateTime("hh:nn", *t) : std::string("none");
         },
         "09:30"},
        {"25:99", [](const TOptionLines& o) { return std::string(o.ReadTime("K") ? "time" : "none"); }, "none"},
        {"Ctrl+F6", [n](const TOptionLines& o) { return n(o.ReadShortCut("K")); },
         n(qx::ui::textToShortCut("Ctrl+F6"))},
    };
    for (const Read& r : reads) {
        // The X line stands in front so that K is not found merely by being first. An empty stored
        // text gives the line "K=", while nullptr gives a text with no K at all; the two are
        // separate cases.
        const TOptionLines o(r.stored ? std::string("X=1\r\nK=") + r.stored + "\r\n" : std::string("X=1\r\n"));
        EXPECT_EQ(r.read(o), r.result) << (r.stored ? r.stored : "(no line)");
    }
}

TEST(OptionLinesTest, AMultiLineFormulaComesBackAsItsLines) {
    TOptionLines o;
    o.SetMultiLine("KKM_RATESFORMULA", {"A := 1;", "B := 2;", "Result := A + B;"});
    // Reading goes through a second object built from the text, so it is the stored form that is
    // tested. There "A := 1;" and "B := 2;" join as "A := 1;;;B := 2;", and the split has to leave
    // the first of the three semicolons with the formula line.
    EXPECT_EQ(TOptionLines(o.Text()).ReadMultiLine("KKM_RATESFORMULA"),
              (std::vector<std::string>{"A := 1;", "B := 2;", "Result := A + B;"}));
}

class OptionLinesStoreTest : public TradeCoreFixture {};

// The option lines go through the row's SettingValues blob unchanged, and a
// kind of movement reads the edited row as the forms left it.
TEST_F(OptionLinesStoreTest, ARowsLinesSurviveTheDatabaseAndAnEdit) {
    exec("DELETE FROM Moves");
    // The text is stored with bare LF ends and a lower-case key, so the edit below also has to
    // normalise what it finds.
    exec("INSERT INTO Moves (Id, Name, SettingValues) VALUES (7, 'Продажа', :S)",
         {{"S", qx::db::Value(std::string("NOTE WITHOUT EQUALS\nkkm_printrates=2\nMYOWNKEY=x=1\n"))}});
    TOptionLines o(value("SELECT SettingValues FROM Moves WHERE Id = 7").asString());
    EXPECT_EQ(o.ReadIndex("KKM_PRINTRATES"), 2);
    o.SetIndex("KKM_PRINTRATES", 1);
    o.SetFlag("USEQUICKINPUT", true);
    exec("UPDATE Moves SET SettingValues = :S WHERE Id = 7", {{"S", qx::db::Value(o.Text())}});
    // The edited key keeps its place and takes the writer's spelling, the new flag goes last, and
    // the two untouched lines differ from the input in their line ends alone.
    EXPECT_EQ(value("SELECT SettingValues FROM Moves WHERE Id = 7").asString(),
              "NOTE WITHOUT EQUALS\r\nKKM_PRINTRATES=1\r\nMYOWNKEY=x=1\r\nUSEQUICKINPUT=1\r\n");
    Moves m;
    // ReadMoves loads the row by its id; the flag it reports comes from the line appended above,
    // since the inserted text had none.
    ASSERT_TRUE(shop->ReadMoves(7, m));
    EXPECT_TRUE(m.UseQuickInput);
}

} // namespace
