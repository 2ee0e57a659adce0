/*
 * Runs scripts against host code and checks what passes between them: registered functions,
 * classes, properties and constants, the form model, and the standard list, stream and XML
 * classes. Most tests build one string inside the script and compare it at the end, so a single
 * expected value covers many steps in order. Registrations go into a Unit whose parent is the
 * global one, or straight into a Script. RecordingModule plays a host module: its handler logs
 * each call, and its destructor withdraws its entries.
 */
#include "core/script/Script.h"

#include <gtest/gtest.h>

#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/StdClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

using namespace qx::script;

namespace {

// One call as the handler saw it; cls stays empty for a function that belongs to no class.
struct Call {
    std::string cls, name;
    std::vector<std::string> args;
};

// A module of the kind the program registers: it marks its entries and
// records what reaches its handler.
class RecordingModule : public Module {
public:
    explicit RecordingModule(Unit& u, std::vector<Call>& log) : unit_(u) {
        // Entries added between this call and the one that clears the mark belong to this module,
        // which is how the destructor can remove them together.
        u.setOwnerMark(this);
        // One handler serves the functions and the indexed properties, telling them apart by name.
        // It keeps a reference to the log, so the log has to outlive the module.
        auto handler = [&log](const Variant&, const ClassInfo* cls, const std::string& name, std::vector<Variant>& args) {
            Call c{cls ? cls->name : "", name, {}};
            for (const Variant& a : args) c.args.push_back(toText(a));
            // Logged before the var arguments are overwritten below, so the record shows what came
            // in.
            log.push_back(c);
            if (name == "UPPER") return Variant(std::string("X"));
            if (name == "GETCURSORPOSXY") {
                // Writing into args is how var parameters get back to the script: x becomes 10 and
                // y becomes 20.
                args[0] = Variant(std::int64_t{10});
                args[1] = Variant(std::int64_t{20});
            }
            // Reading an indexed property arrives as its name plus ".GET" with the index as first
            // argument, so Nodes[2] gives "node2".
            if (name == "NODES.GET") return Variant(std::string("node") + toText(args[0]));
            return Variant();
        };
        u.addFunction("function Upper(S: string):String", handler, "ctString");
        u.addFunction("procedure GetCursorPosXY(var X,Y : Integer)", handler, "", "Возвращает координаты курсора мыши");
        ClassInfo* node = u.addClass("TTestNode", "TPersistent");
        u.addConstructor(node, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>&) {
            // The pointer just has to be non-null, as no handler here looks into the object. This
            // constructor has its own callback and so leaves no entry in the log.
            return hostObject(reinterpret_cast<void*>(0x1), "TTestNode");
        });
        u.addIndexProperty(node, "Nodes", "Integer", "String", handler, true);
        // Being the default property, Strings is also reached by indexing the object itself: n[1]
        // := 'c' arrives as STRINGS.SET.
        u.addDefaultProperty(node, "Strings", "Integer", "String", handler);
        u.setOwnerMark(nullptr);
    }
    // Uses the unit, so the unit must be declared before the module and outlive it.
    ~RecordingModule() override { unit_.removeByOwner(this); }

private:
    Unit& unit_;
};

TEST(Dispatch, CallsReachTheHandlerWithTheUpperCasedNameAndArguments) {
    Unit unit(&globalUnit());
    std::vector<Call> log;
    RecordingModule module(unit, log);
    Script s(&unit);
    s.setText("var n: TTestNode; x, y: Integer; r: String; begin r := Upper('x'); n := TTestNode.Create; r := r + n.Nodes[2]; n.Strings[0] := 'b'; n[1] := 'c'; GetCursorPosXY(x, y); r := r + IntToStr(x + y); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    // Upper, the read of Nodes, two writes to Strings and GetCursorPosXY make five; the
    // constructor and IntToStr do not pass through this handler.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].name, "UPPER");
    EXPECT_EQ(log[0].args, std::vector<std::string>{"x"});
    EXPECT_EQ(log[1].name, "NODES.GET");
    EXPECT_EQ(log[1].cls, "TTestNode");
    EXPECT_EQ(log[1].args, std::vector<std::string>{"2"});
    EXPECT_EQ(log[2].name, "STRINGS.SET");
    EXPECT_EQ(log[2].args, (std::vector<std::string>{"0", "b"}));
    EXPECT_EQ(log[3].name, "STRINGS.SET");
    EXPECT_EQ(log[3].args, (std::vector<std::string>{"1", "c"}));
    EXPECT_EQ(log[4].name, "GETCURSORPOSXY");
    // "X" from Upper, "node2" from Nodes[2], then "30" from 10 + 20.
    EXPECT_EQ(s.variable("r").toString(), "Xnode230");
}

TEST(Registration, RemovalByOwnerTakesBackExactlyItsEntries) {
    Unit unit(&globalUnit());
    std::vector<Call> log;
    {
        // The inner block ends the module's life, and the checks after it see the unit without its
        // entries.
        RecordingModule module(unit, log);
        EXPECT_TRUE(unit.find("Upper").function);
        EXPECT_TRUE(unit.findClass("TTestNode"));
    }
    EXPECT_FALSE(unit.find("Upper").function);
    EXPECT_FALSE(unit.findClass("TTestNode"));
    Script s(&unit);
    s.setText("begin Upper('x'); end.");
    EXPECT_FALSE(s.compile());
}

TEST(Registration, ARecreatedModuleHasEachFunctionOnce) {
    Unit& g = globalUnit();
    std::vector<Call> log;
    auto count = [&] {
        int n = 0;
        for (const auto& f : g.functions())
            if (f->sig.upper == "GETCURSORPOSXY") ++n;
        return n;
    };
    {
        // The first module must be gone before the second registers, hence the block. The second
        // leaves the global unit at the end of the test, so nothing stays behind for others.
        RecordingModule first(g, log);
        EXPECT_EQ(count(), 1);
    }
    RecordingModule second(g, log);
    EXPECT_EQ(count(), 1);
}

TEST(Registration, AClassRegisteredBeforeGetsNoSecondEntryAndMembersOfTheSecondGoNowhere) {
    Unit unit(&globalUnit());
    ClassInfo* first = unit.addClass("TThing", "TObject");
    ASSERT_NE(first, nullptr);
    // Class names are compared without regard to case. The duplicate yields null, and adding a
    // method to that null is accepted and does nothing, so a module can register members without
    // checking.
    ClassInfo* second = unit.addClass("tthing", "TComponent");
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(unit.addMethod(second, "procedure Extra", {}), nullptr);
    // monostate is the empty answer of findMember: the method did not slip into the first class.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(first->findMember("EXTRA")));
    EXPECT_EQ(first->ancestorName, "TOBJECT");
    // Constants are kept at their first value.
    unit.addConst("Answer", "Integer", Variant(42));
    unit.addConst("Answer", "Integer", Variant(0));
    EXPECT_EQ(unit.find("ANSWER").constant->value.toString(), "42");
}

TEST(Registration, EnumerationsAndSetsGiveTheirConstants) {
    Unit unit(&globalUnit());
    unit.addEnum("TColors", "clRed, clGreen,clBlue");
    unit.addSet("TFlags", "fA, fB, fC");
    unit.addType("TCaption", "String");
    Script s(&unit);
    s.setText("var c: TCaption; begin c := 5; end.");
    ASSERT_TRUE(s.compile());
    s.execute();
    // Enumeration values count from 0, so the third name is 2. Set members are single bits, 1, 2
    // and 4, so the third one there is 4.
    EXPECT_EQ(unit.find("clBlue").constant->value.toString(), "2");
    EXPECT_EQ(unit.find("fC").constant->value.toString(), "4");
    // TCaption stands for String, so the assigned 5 is converted to text rather than kept as a
    // number.
    EXPECT_EQ(s.variable("c").kind(), Variant::Kind::Text);
}

// One declaration with its expected parse; an empty result means that the result type is not
// compared.
struct DeclRow {
    const char* text;
    const char* kind;  // P, F, C
    const char* name;
    std::vector<std::string> params;  // "mode name: type = default"
    const char* result;
};

// Writes a parameter in the form used by the table, for example "var X: Integer" or "C: TObject =
// nil". An open array shows as "array", and a nil default is spelled out.
std::string describe(const Param& p) {
    std::string mode = p.mode == Param::Mode::Var ? "var " : p.mode == Param::Mode::Out ? "out " : p.mode == Param::Mode::Const ? "const " : "";
    std::string t = p.type.openArray ? "array" : p.type.name;
    std::string d = p.hasDefault ? " = " + (p.defaultValue.isNil() ? std::string("nil") : p.defaultValue.toString()) : "";
    return mode + p.name + ": " + t + d;
}

TEST(Declarations, RegistrationTextsParseAsTheyStand) {
    // The texts are deliberately uneven. A "procedure" with a result type counts as a function, a
    // "function" without one stays a function, "var X,Y" splits into two var parameters, and tabs,
    // double spaces and a closing semicolon make no difference.
    const DeclRow rows[] = {
        {"function Upper(S: string):String", "F", "Upper", {"S: string"}, "String"},
        {"function  Add(const S: string): Integer", "F", "Add", {"const S: string"}, "Integer"},
        {"procedure GetCursorPosXY(var X,Y : Integer)", "P", "GetCursorPosXY", {"var X: Integer", "var Y: Integer"}, ""},
        {"procedure RefreshData: Boolean", "F", "RefreshData", {}, "Boolean"},
        {"function GetValue(Name: String)", "F", "GetValue", {"Name: String"}, ""},
        {"procedure Clear;", "P", "Clear", {}, ""},
        {"function\tFind(const  S: string;  var Index: Integer): Boolean;", "F", "Find", {"const S: string", "var Index: Integer"}, "Boolean"},
        {"function Locate(const KeyFields: String; const KeyValues: array; Options: Integer): Boolean", "F", "Locate",
         {"const KeyFields: String", "const KeyValues: array", "Options: Integer"}, "Boolean"},
        {"procedure Calc(X: Double; out Res: Double)", "P", "Calc", {"X: Double", "out Res: Double"}, ""},
        {"function F(A: Integer = 0; B: Boolean = False; C: TObject = Nil): integer", "F", "F",
         {"A: Integer = 0", "B: Boolean = False", "C: TObject = nil"}, "integer"},
        {"constructor Create(AOwner: TComponent)", "C", "Create", {"AOwner: TComponent"}, ""},
        {"FUNCTION  GetExcelLetter(Column : INTEGER) : STRING", "F", "GetExcelLetter", {"Column: INTEGER"}, "STRING"},
    };
    Unit unit(&globalUnit());
    for (const DeclRow& r : rows) {
        Signature s = unit.makeSignature(r.text);
        const char* kind = s.kind == Signature::Kind::Function ? "F" : s.kind == Signature::Kind::Constructor ? "C" : "P";
        EXPECT_STREQ(kind, r.kind) << r.text;
        EXPECT_EQ(s.name, r.name) << r.text;
        std::vector<std::string> ps;
        for (const Param& p : s.params) ps.push_back(describe(p));
        EXPECT_EQ(ps, r.params) << r.text;
        if (*r.result) {
            EXPECT_EQ(s.result.name, r.result) << r.text;
        }
    }
}

TEST(Reflection, AScriptBuildsAFormOfTheModelAndReadsItsPropertiesBack) {
    Script s;
    // The button, edit and memo have the form both as owner and as parent. The owner makes f.btnGo
    // and ComponentCount work and frees them with the form, so b is no longer assigned after
    // f.Free; the parent gives ControlCount 3 and puts the button first in Controls.
    s.setText(
        "var f: TForm; b: TButton; e: TEdit; m: TMemo; r: String;\n"
        "begin\n"
        "  f := TForm.Create(nil);\n"
        "  f.Caption := 'Окно'; f.Width := 300; f.Name := 'frmScript';\n"
        "  b := TButton.Create(f); b.Parent := f; b.Name := 'btnGo'; b.Caption := 'Go'; b.Left := 10; b.Enabled := False;\n"
        "  e := TEdit.Create(f); e.Parent := f; e.Text := 'abc';\n"
        "  m := TMemo.Create(f); m.Parent := f; m.Lines.Add('one'); m.Lines.Add('two');\n"
        "  e.Font.Size := 12;\n"
        "  r := f.Caption + '|' + IntToStr(f.Width) + '|' + f.btnGo.Caption + '|' + IntToStr(b.Left) + '|' + BoolToStr(b.Enabled, True)\n"
        "     + '|' + e.Text + '|' + IntToStr(m.Lines.Count) + m.Lines[1] + '|' + IntToStr(f.ControlCount) + '|' + f.Controls[0].ClassName\n"
        "     + '|' + IntToStr(e.Font.Size) + '|' + IntToStr(f.ComponentCount);\n"
        "  if f is TForm then r := r + '|form';\n"
        "  if not (b is TEdit) then r := r + '|notedit';\n"
        "  f.Free;\n"
        "  if not Assigned(b) then r := r + '|gone';\n"
        "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    EXPECT_EQ(s.variable("r").toString(), "Окно|300|Go|10|False|abc|2two|3|TButton|12|3|form|notedit|gone");
}

TEST(Lifetime, AnObjectTheHostFreesBecomesNilForTheScript) {
    auto form = std::make_unique<qx::ui::Form>();
    auto* edit = form->make<qx::ui::Edit>("edtName");
    Script s;
    s.addObject("Target", componentRef(edit));
    // Frees the control from the host's side while the script still holds a reference to it.
    s.addFunction("procedure FreeIt", [&](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>&) {
        edit->free();
        return Variant();
    });
    // The order matters: after FreeIt the reference equals nil and Free on it does nothing, but
    // setting a property raises the error, so that write comes last.
    s.setText("var r: String; begin Target.Text := 'x'; r := Target.Text; FreeIt; if Target = nil then r := r + '|nil'; Target.Free; r := r + '|free ok'; Target.Text := 'y'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    EXPECT_THROW(s.execute(), RuntimeError);
    // The variable keeps what was assigned before the error ended the run.
    EXPECT_EQ(s.variable("r").toString(), "x|nil|free ok");
}

TEST(Dispatch, HostCallsNestedInTheArgumentsOfHostCallsEachGetTheirOwnArguments) {
    Script s;
    // From a, b, c the nested line stores at index 1 "a" + "c" + "3", where 3 is the index of the
    // "c" just added: a, ac3, c, c. Insert then finds the first "c" at 2 and puts UpperCase("a" +
    // "ac3") there. Arguments shared between nested calls would spoil these values.
    s.setText(
        "var sl, none: TStringList; r: String;\n"
        "begin\n"
        "  sl := TStringList.Create; sl.Add('a'); sl.Add('b'); sl.Add('c');\n"
        "  sl[sl.IndexOf('b')] := sl[0] + sl.Strings[sl.Count - 1] + IntToStr(sl.Add(Copy(sl[2] + sl[1], 1, 1)));\n"
        "  sl.Insert(sl.IndexOf(sl[sl.Count - 1]), UpperCase(sl[0] + sl.Strings[1]));\n"
        "  r := sl.CommaText; none := nil; none.Free; sl.Free;\n"
        "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    EXPECT_EQ(s.variable("r").toString(), "a,ac3,AAC3,c,c");
}

TEST(StdClasses, ObjectsOfAStringListStayWithTheirLines) {
    Script s;
    // After Insert and Delete the lines are z, b, c, d with o on c, hence index 2; the first line
    // without an object is 0. Sorting and the two additions give b, c, c2, d, e, z, where o is
    // first found at 1, on "c". The objects moved along with their lines.
    s.setText(
        "var sl, o: TStringList; r: String; i: Integer;\n"
        "begin\n"
        "  sl := TStringList.Create; o := TStringList.Create;\n"
        "  sl.Add('a'); sl.Add('b'); sl.AddObject('c', o); sl.Add('d'); sl.Insert(0, 'z'); sl.Delete(1);\n"
        "  for i := 0 to sl.Count - 1 do if sl.Objects[i] = nil then r := r + sl[i] + '-' else r := r + sl[i] + '+';\n"
        "  r := r + IntToStr(sl.IndexOfObject(o)); sl.Objects[3] := o; r := r + IntToStr(sl.IndexOfObject(nil));\n"
        "  sl.Sorted := True; sl.Add('e'); sl.AddObject('c2', o); r := r + IntToStr(sl.IndexOfObject(o)) + sl[sl.IndexOfObject(o)];\n"
        "  sl.Free; o.Free;\n"
        "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    EXPECT_EQ(s.variable("r").toString(), "z-b-c+d-201c");
}

TEST(StdClasses, StringListsStreamsListsAndXml) {
    Script s;
    // The list is still sorted when CommaText is set, so w comes first and "y z" keeps its quotes
    // because of the space. Saved with two-character line ends it takes 3 + 3 + 5 = 11 bytes.
    s.setText(
        "var sl: TStringList; ms: TMemoryStream; l: TList; x: TfsXMLDocument; i: Integer; r: String;\n"
        "begin\n"
        "  sl := TStringList.Create;\n"
        "  sl.Add('b=2'); sl.Add('a=1'); sl.Values['c'] := '3';\n"
        "  r := sl.Values['a'] + sl.Names[0] + IntToStr(sl.Count);\n"
        "  sl.Sorted := True; r := r + '|' + sl[0];\n"
        "  if sl.Find('b=2', i) then r := r + '|found' + IntToStr(i);\n"
        "  sl.CommaText := 'x,\"y z\",w'; r := r + '|' + IntToStr(sl.Count) + sl.CommaText;\n"
        "  ms := TMemoryStream.Create; sl.SaveToStream(ms); r := r + '|' + IntToStr(ms.Size);\n"
        "  l := TList.Create; l.Add(5); l.Add('q'); r := r + '|' + l[1] + IntToStr(l.Count);\n"
        "  x := TfsXMLDocument.Create; x.Root.Name := 'doc'; x.Root.Add.Name := 'item'; x.Root[0].Prop['id'] := '7';\n"
        "  x.Root[0].Text := 'v'; r := r + '|' + x.Root.FindItem('item').Prop['id'] + x.Root[0].Text;\n"
        "  sl.Free; ms.Free; l.Free; x.Free;\n"
        "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    EXPECT_EQ(s.variable("r").toString(), "1b3|a=1|found1|3w,x,\"y z\"|11|q2|7v");
}

TEST(StdClasses, MessageBoxesGoThroughTheModelAndAreAnsweredHeadless) {
    auto& app = qx::ui::app();
    app.setMode(qx::ui::InteractionMode::Scripted);
    // The answer is prepared before the script runs, because InputQuery waits for its form to be
    // closed: the name is typed into it and Ok ends it.
    app.responder().whenShown("frmInputQuery").type("Иван").result(qx::ui::mr::Ok);
    Script s;
    s.setText("var v: String; ok: Boolean; begin v := ''; ok := InputQuery('Имя', 'Введите имя', v); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("v").toString(), "Иван");
    EXPECT_TRUE(s.variable("ok").toBool());
    // The application object is shared, so the mode set here is taken back before another test
    // uses it.
    app.reset();
}

} // namespace
