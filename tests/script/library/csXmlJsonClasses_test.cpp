// XML documents and JSON texts built and read by scripts: Cyrillic names,
// values and attributes through both writing formats, attributes shared by
// two properties, tolerant numbers, node lists, entity references, nodes of
// a freed document, and the JSON members with their errors.

#include "script/library/csXmlJsonClasses.h"

#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "script/library/csFunctions.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

using namespace qx::script;

namespace {

// Runs whole script programs that build, write and read XML documents and JSON texts, and compares
// the string left in r with the expected one. SetUp rebuilds the global unit for each test and run
// compiles and executes one program, turning an error into text that a test can expect. Most tests
// are tables of statements wrapped in a shared set of declarations, so a new row may use only the
// variables declared there. The last test sends its rows through a bounded child, as their
// documents are large enough to exhaust memory, stack or time.
class XmlJson : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFunctionLibrary();
        resetGlobalUnit();
        globalUnit();
    }
    void TearDown() override { resetGlobalUnit(); }
    // The script's variable r, or the text of the error that stopped it.
    std::string run(const std::string& text) {
        Script s;
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return "not compiled";
        try {
            s.execute();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return s.variable("r").toString();
    }
};

TEST_F(XmlJson, ACyrillicDocumentReadsBackUnchangedInBothFormats) {
    // The attribute holds angle brackets and the value an ampersand, so both survive only if
    // writing escapes them and reading restores them. NodeCount is 2, Товар and Пусто, in both
    // formats, so the line breaks and indents of the readable form do not count as nodes. If the
    // layout is wrong, r is overwritten with a message that names the fault.
    const std::string build =
        "var x, y: TNativeXml; n: TXmlNode; r: String; "
        "begin x := TNativeXml.CreateName('Накладная'); x.XmlFormat := %FORMAT%; "
        "n := x.Root.NodeNew('Товар'); n.AttributeByName['Код'] := 'А-1 <ок>'; n.ValueAsString := 'Молоко & кефир'; "
        "x.Root.NodeNew('Пусто'); "
        "y := TNativeXml.Create; y.ReadFromString(x.WriteToString); "
        "n := y.Root.NodeByName('Товар'); "
        "r := y.Root.Name + '|' + n.AttributeByName['Код'] + '|' + n.ValueAsString + '|' + IntToStr(y.Root.NodeCount); "
        "if %FORMAT% = xfCompact then begin if Pos(#10, x.WriteToString) > 0 then r := 'line break'; end "
        "else if Pos(#10 + '  <Товар', x.WriteToString) = 0 then r := 'not indented'; "
        "x.Free; y.Free; end.";
    for (const char* format : {"xfReadable", "xfCompact"}) {
        std::string text = build;
        // The marker occurs more than once, so it is replaced until none is left; 8 is its length.
        // The loop ends because neither format name contains the marker.
        for (std::size_t at; (at = text.find("%FORMAT%")) != std::string::npos;) text.replace(at, 8, format);
        EXPECT_EQ(run(text), "Накладная|А-1 <ок>|Молоко & кефир|2") << format;
    }
}

TEST_F(XmlJson, NodeMembersFollowTheirDefinitions) {
    // In the list case n has the children a and b, and b has an a of its own. FindNodes searches
    // the whole subtree and finds 2, NodesByName looks at direct children and finds 1. The second
    // count is 1 and not 3, so the list is emptied before it is filled. Count and NodeCount then
    // add 2 and 2, giving "2122". ValueAsFloat takes a decimal comma, and a text that is no number
    // is stored as 0.
    const std::pair<const char*, const char*> rows[] = {
        // Prop and AttributeByName are one attribute.
        {"n.Prop['a'] := '1'; n.AttributeByName['a'] := '2'; r := n.Prop['a'] + IntToStr(n.AttributeCount);", "21"},
        {"n.ValueAsFloat := '1,5'; r := FloatToStr(n.ValueAsFloat * 2);", "3"},
        {"n.ValueAsFloat := 'abc'; r := n.ValueAsString;", "0"},
        {"n.ValueAsString := 'a<b'; r := n.ValueDirect;", "a&lt;b"},
        {"n.AttributeByName['q'] := 'x\"y'; r := n.AttributeValueDirect[0] + ' ' + n.AttributePair[0];", "x&quot;y q=x\"y"},
        {"r := n.FullPath + ' ' + n.CascadedName + ' ' + IntToStr(n.TreeDepth) + ' ' + IntToStr(x.Root.TreeDepth);",
         "/Корень/Узел Корень_Узел 1 0"},
        {"n.NodeNew('a'); n.NodeNew('b').NodeNew('a'); l := TList.Create; n.FindNodes('a', l); r := IntToStr(l.Count); "
         "n.NodesByName('a', l); r := r + IntToStr(l.Count) + IntToStr(n.Count) + IntToStr(n.NodeCount);",
         "2122"},
        {"n.NodeNew('a'); r := n.FindNode('a').Parent.Name + ' ' + n.Items[0].Name;", "Узел a"},
        {"m := TXmlNode.Create(x); m.Name := 'новый'; r := IntToStr(x.Root.NodeAdd(m)) + m.Parent.Name;", "1Корень"},
        {"n.NodeNew('a'); n.NodeNew('b'); r := n.NextSibling(n.Nodes[0]).Name; n.Nodes[0].Delete; r := r + IntToStr(n.Count);", "b1"},
        {"n.ValueAsString := '&lt;&#1046;'; x.ResolveEntityReferences; r := n.ValueAsString;", "<Ж"},
        {"n.ValueAsInteger := 3000000000; r := IntToStr(n.ValueAsInteger);", "3000000000"},
    };
    for (auto [body, expected] : rows) {
        // Each row starts from a new document whose root Корень has the single child Узел in n.
        // That is why NodeAdd(m) on the root returns index 1.
        const std::string text =
            std::string("var x: TNativeXml; n, m: TXmlNode; l: TList; r: String; "
                        "begin x := TNativeXml.CreateName('Корень'); n := x.Root.NodeNew('Узел'); ") +
            body + " end.";
        EXPECT_EQ(run(text), expected) << body;
    }
}

TEST_F(XmlJson, ANodeOfAFreedDocumentIsNil) {
    // Freeing the document also ends its nodes, and a script variable that held one then compares
    // equal to nil instead of pointing at freed memory. The second script gets the same from
    // NodesClear with the document still alive.
    EXPECT_EQ(run("var x: TNativeXml; n: TXmlNode; r: String; begin x := TNativeXml.CreateName('a'); n := x.Root.NodeNew('b'); "
                  "x.Free; if n = nil then r := 'nil' else r := 'alive'; end."),
              "nil");
    EXPECT_EQ(run("var x: TNativeXml; n: TXmlNode; r: String; begin x := TNativeXml.CreateName('a'); n := x.Root.NodeNew('b'); "
                  "x.Root.NodesClear; if n = nil then r := 'nil' else r := 'alive'; end."),
              "nil");
    // The line feed puts the unclosed b on the second line, and the error must name that line. r
    // is never assigned, so a text accepted without error would leave nothing to match.
    const std::string bad = run("var x: TNativeXml; r: String; begin x := TNativeXml.Create; x.ReadFromString('<a>' + #10 + '<b></a>'); end.");
    EXPECT_NE(bad.find("строка 2"), std::string::npos) << bad;
}

TEST_F(XmlJson, TheEnginesDocumentWritesItsDeclarationFlags) {
    // With AutoIndent off the root follows the declaration with no line break, and an element
    // without content is written in its short form.
    EXPECT_EQ(run("var d: TfsXMLDocument; r: String; begin d := TfsXMLDocument.Create; d.StandAlone := True; "
                  "d.Encoding := 'windows-1251'; d.AutoIndent := False; d.Root.Name := 'a'; d.Root.Prop['x'] := '1'; "
                  "r := d.Text; d.Free; end."),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?><a x=\"1\"/>");
}

TEST_F(XmlJson, JsonMembersAndTheirErrors) {
    // Error positions count from 0: in '[1,2] x' the x has index 6. List items are addressed by
    // text, so Delete('0') drops the first item while Delete('a') fails as a number. Remove hands
    // the item back and shortens the list, hence "a0". l stays usable after o.Add, since the later
    // AddDouble brings its count to 2. "25" is SelfType 2 followed by the JSON text 5.
    const std::pair<const char*, const char*> rows[] = {
        {"j := TJSONarray.CreateFromString('[1,2]'); r := VarToStr(j.Child[1].Value);", "2"},
        {"j := TJSONarray.CreateFromString('[1,2] x');", "error: Unexpected character at position 6"},
        {"j := TJSONarray.CreateFromString('[1,2,3]'); TJSONlist(j).Delete('0'); r := j.JSONText;", "[2,3]"},
        {"j := TJSONarray.CreateFromString('[1]'); TJSONlist(j).Delete('a');", "error: 'a' is not a valid integer value"},
        {"l := TJSONlist.Create(nil); l.AddInteger(3000000000); r := VarToStr(l.Child[0].Value);", "3000000000"},
        {"o := TJSONobject.Create(nil); o.AddString('', 'x');", "error: Associative arrays do not support empty index"},
        {"o := TJSONobject.Create(nil); o.AddString('имя', 'Иван'); l := TJSONlist.Create(nil); l.AddBoolean(True); "
         "o.Add('список', l); l.AddDouble(1.5); r := VarToStr(o.Field['имя'].Value) + IntToStr(o.Count) + o.NameOf[1] + "
         "IntToStr(l.Count);",
         "Иван2список2"},
        {"l := TJSONlist.Create(nil); r := VarToStr(l.Child[3].Value);", "error: Index (3) is outside the array (0)"},
        {"l := TJSONlist.Create(nil); l.AddString('a'); j := l.Remove('0'); r := VarToStr(j.Value) + IntToStr(l.Count);", "a0"},
        {"j := TJSONbase.Create(nil); j.Value := 5; r := IntToStr(j.SelfType) + j.JSONText;", "25"},
        {"l := TJSONlist.Create(nil); r := VarToStr(l.Value);",
         "error: TJSONlist does not have a value by itself - it is an indexed array"},
    };
    for (auto [body, expected] : rows) {
        const std::string text =
            std::string("var j: TJSONbase; l: TJSONlist; o: TJSONobject; r: String; begin ") + body + " end.";
        const std::string got = run(text);
        // Only the beginning of the result is compared, so an error may carry more text after the
        // expected part. The full result is printed when a row fails.
        EXPECT_EQ(got.substr(0, std::string(expected).size()), expected) << body << " -> " << got;
    }
}

// Documents of a few kilobytes made to break the classes, and trees a script
// builds deeper than any file may be: each is refused with the file's name,
// or walked, inside a child whose memory and processor time are capped.
TEST_F(XmlJson, DeepAndWideDocumentsAreRefusedOrWalkedWithinABudget) {
    qx::test::TempDir dir;
    // The stream is a temporary, closed at the end of its statement, so the file is complete
    // before its path is returned.
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string file = (dir / name).string();
        std::ofstream(file, std::ios::binary) << text;
        return file;
    };
    // deep nests 100,000 elements inside each other, far past the limit of 512 levels. wide puts
    // 40,000 children side by side under one root, numbered 0 to 39999.
    std::string deep, wide = "<r>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    for (int i = 0; i < 40000; ++i) wide += "<c n=\"" + std::to_string(i) + "\"/>";
    wide += "</r>";
    const std::string deepFile = write("deep.xml", deep), wideFile = write("wide.xml", wide);
    // The root has depth 0, so after 100,000 steps down n stands at depth 100000. The numbers of
    // the wide file add up to 39999 * 40000 / 2 = 799980000, and NextSibling(nil) starts its walk
    // at the first child. In the removal case the last node added has index 39999. It must stay
    // valid while the 39,999 nodes before it are deleted, which leaves a count of 1.
    const std::pair<std::string, std::string> rows[] = {
        // A file nested too deep is refused and the document keeps what it held.
        {"x := TNativeXml.CreateName('было'); try x.LoadFromFile('" + deepFile + "'); except r := ExceptionMessage; end; "
         "r := r + '|' + x.Root.Name;",
         "Ошибка XML в файле " + deepFile + ": элементы вложены глубже 512 уровней|было"},
        {"d := TfsXMLDocument.Create; try d.LoadFromFile('" + deepFile + "'); except r := ExceptionMessage; end;",
         "Ошибка в XML: элементы вложены глубже 512 уровней"},
        // A tree built by the script is walked without recursion.
        {"x := TNativeXml.CreateName('r'); n := x.Root; for i := 1 to 100000 do n := n.NodeNew('a'); n.NodeNew('b'); "
         "n.ValueAsString := '&lt;'; x.ResolveEntityReferences; l := TList.Create; x.Root.FindNodes('b', l); "
         "r := x.Root.FindNode('b').Name + IntToStr(l.Count) + n.ValueAsString + IntToStr(n.TreeDepth);",
         "b1<100000"},
        // 40,000 children: reading each by index, and by NextSibling, in a loop.
        {"x := TNativeXml.Create; x.LoadFromFile('" + wideFile + "'); n := x.Root; k := 0; "
         "for i := 0 to n.NodeCount - 1 do k := k + StrToInt(n.Nodes[i].AttributeByName['n']); "
         "m := n.NextSibling(nil); i := 0; while m <> nil do begin i := i + 1; m := n.NextSibling(m); end; "
         "r := IntToStr(k) + ' ' + IntToStr(i);",
         "799980000 40000"},
        // Children moved in one by one and taken out one by one.
        {"x := TNativeXml.CreateName('r'); for i := 1 to 40000 do begin m := TXmlNode.Create(x); k := x.Root.NodeAdd(m); end; "
         "m := x.Root.Nodes[39999]; while x.Root.NodeCount > 1 do x.Root.Nodes[0].Delete; "
         "if m = nil then r := 'lost' else r := IntToStr(k) + ' ' + IntToStr(x.Root.NodeCount);",
         "39999 1"},
        // Integers beyond the range read as no number, not as the nearest limit.
        {"x := TNativeXml.Create; x.ReadFromString('<a v=\"99999999999999999999\">-99999999999999999999</a>'); "
         "r := IntToStr(x.Root.AttributeValueAsInteger[0]) + ' ' + IntToStr(x.Root.ValueAsInteger);",
         "0 0"},
    };
    for (const auto& [body, expected] : rows) {
        SCOPED_TRACE(body.substr(0, 80));
        const std::string text = "var x: TNativeXml; d: TfsXMLDocument; n, m: TXmlNode; l: TList; i, k: Integer; r: String; begin " + body + " end.";
        // The script is compiled and run inside the child, and its result comes back as text.
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] { return run(text); });
        // Checked before the text is used, because a child that was stopped or threw has no result
        // to compare; why() tells what happened. ASSERT also ends the test here, so later rows are
        // not tried.
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        EXPECT_EQ(o.text, expected);
    }
}

} // namespace
