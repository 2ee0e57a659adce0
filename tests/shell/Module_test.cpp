// Modules: the order of the descriptors, what the program derives from them,
// and a module defined here alone that reaches the schema, the main menu,
// the dispatcher, the command table and the script catalogue.

#include "core/data/Module.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/Schema.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "shell/CommandLine.h"
#include "shell/DatabaseSchema.h"
#include "shell/MainForm.h"
#include "shell/MainPageMenu.h"
#include "shell/MainStart.h"
#include "shell/PageMenu.h"
#include "shell/ProcessRunner.h"
#include "shell/SectionDispatcher.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "documents/csDocument.h"
#include "documents/forms/FrmDoc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/MovesSetting.h"
#include "trade/core/ReestrSetup.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/UserPassword.h"
#include "users/User.h"
#include "support/FirebirdDatabase.h"
#include "support/PopupClick.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using namespace qx::modules;
namespace ui = qx::ui;

std::vector<std::string> names(const std::vector<const Module*>& modules) {
    std::vector<std::string> out;
    for (const Module* m : modules) out.push_back(m->Name);
    return out;
}

size_t position(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

TEST(Modules, OrderFollowsTheDeclaredDependenciesWithTiesByName) {
    Module a{.Name = "a"}, b{.Name = "b", .Depends = {"c"}}, c{.Name = "c", .Depends = {"a"}},
        d{.Name = "d", .Depends = {"a", "absent"}};
    EXPECT_EQ(names(OrderModules({&d, &b, &c, &a})), (std::vector<std::string>{"a", "c", "b", "d"}));

    Module x{.Name = "x", .Depends = {"y"}}, y{.Name = "y", .Depends = {"x"}};
    EXPECT_THROW(OrderModules({&a, &x, &y}), std::logic_error);
}

TEST(Modules, TheProgramsSubsystemsAreLinkedModulesInTheirOrder) {
    const std::vector<std::string> order = names(OrderedModules());
    const std::pair<const char*, const char*> before[] = {
        {"core_data", "ui_grids"}, {"ui_grids", "users"},   {"users", "trade_core"},  {"trade_core", "references"},
        {"references", "goods"},   {"goods", "stock"},      {"stock", "documents"},   {"documents", "prices"},
        {"documents", "payments"}, {"users", "shell"},      {"trade_core", "shell"},  {"reports", "script_library"},
    };
    for (auto [first, second] : before) {
        ASSERT_LT(position(order, first), order.size()) << first;
        ASSERT_LT(position(order, second), order.size()) << second;
        EXPECT_LT(position(order, first), position(order, second)) << first << " before " << second;
    }
    // The schema is the modules' units in that order.
    const std::vector<schema::Unit> units = allSchemaUnits();
    auto unitAt = [&](const std::string& table) {
        for (size_t i = 0; i < units.size(); ++i)
            for (const schema::Table& t : units[i].tables)
                if (t.name == table) return i;
        return units.size();
    };
    EXPECT_LT(unitAt("Users"), unitAt("Moves"));
    // One section code is written once: a second claim is refused.
    Module again{.Name = "zz_again", .Sections = {{.Code = 301, .Opener = "Other"}}};
    RegisterModule(again);
    EXPECT_THROW(OrderedModules(), std::logic_error);
    UnregisterModule("zz_again");
    EXPECT_NO_THROW(OrderedModules());
    // So is a node of the rights tree, and a condition's name.
    for (Module claim : {Module{.Name = "zz_again", .RightsNodes = {{.Code = 87, .Caption = "Другая настройка"}}},
                         Module{.Name = "zz_again", .Sections = {{.Code = 9901, .Rights = {.Parent = 3}}},
                                .RightsNodes = {{.Code = 9901}}},
                         Module{.Name = "zz_again", .Conditions = {{.Name = "UseContracts"}}}}) {
        RegisterModule(claim);
        EXPECT_THROW(OrderedModules(), std::logic_error);
        UnregisterModule("zz_again");
    }
}

// A subsystem that exists only in this test: a table, a section with its
// menu item, opener, rights node and condition, an unattended command, a
// command of the document registers, steps of posting, saving and deleting
// documents and a script class.
const int kNotesCode = 8123;
const int kNotesGroup = 8120;
bool notesKept = true;
// How often the module's service was put into its hook.
int notesServiceInstalls = 0;
// The step ("save 60") that fails, after it has written its note.
std::string notesFailOn;
// The process, or the step of the stepped one ("шаг 2"), that fails after
// it has written its note.
std::string notesProcessFailOn;
// The section of the process that adds a note (its card's menu item).
const int kNotesAddCode = 8124;
// Called by the process that adds a note once it has written it, before it
// reports its progress (a test presses Cancel there).
std::function<void()> notesDuringRun;

void addNote(TShop& Shop, const std::string& Text) {
    TcsViewQuery note;
    note.SetSQLConnection(&Shop.Connection());
    note.SetSQL("INSERT INTO ModuleNotes (Id, Note) SELECT COALESCE(MAX(Id), 0) + 1, :Note FROM ModuleNotes");
    note.ParamByName("Note") = qx::db::Value(Text);
    note.ExecSQL();
}

// Two processes: one that adds a note from a date, a text and a flag (in
// one transaction), and one that adds three notes in committed steps.
std::vector<Process> notesProcesses() {
    return {
        {.Name = "NOTESADD",
         .Caption = "Добавить заметку",
         .Params = {{.Name = "DAY", .Caption = "День", .Kind = ParamKind::Date, .Required = true, .Positional = true},
                    {.Name = "TEXT", .Caption = "Текст", .Kind = ParamKind::Text, .Required = true,
                     .Check = [](const std::string& v) { return v.size() > 60 ? "длиннее 60 байт" : ""; }},
                    {.Name = "MARK", .Caption = "Отметить", .Kind = ParamKind::Flag}},
         .RightCode = kNotesAddCode,
         .Menu = {"itemSetting", "itemSetModuleNotesAdd", "Добавить заметку", 300},
         .Rights = {.Parent = kNotesGroup, .Caption = "Добавить заметку"},
         .Condition = "NotesKept",
         .Run =
             [](ProcessContext& C) {
                 addNote(C.Shop, FormatDateTime("dd.mm.yyyy", C.Values.Date("DAY")) + " " + C.Values.Text("TEXT") +
                                     (C.Values.Flag("MARK") ? " +" : ""));
                 C.Log("заметка добавлена");
                 if (notesProcessFailOn == "NOTESADD") throw std::runtime_error("Заметки не дают: NOTESADD");
                 if (notesDuringRun) notesDuringRun();
                 C.Progress(1, 1);
             }},
        {.Name = "NOTESSTEPS",
         .Caption = "Заметки по шагам",
         .Params = {{.Name = "PREFIX", .Caption = "Начало", .Kind = ParamKind::Text, .Default = "шаг"}},
         .RightCode = kNotesCode,
         .Kind = ProcessKind::Stepped,
         .Run =
             [](ProcessContext& C) {
                 for (int i = 1; i <= 3; ++i) {
                     const std::string step = C.Values.Text("PREFIX") + " " + std::to_string(i);
                     C.Step(step, [&] {
                         addNote(C.Shop, step);
                         if (notesProcessFailOn == step) throw std::runtime_error("Заметки не дают: " + step);
                     });
                 }
             }},
        // A note per document; the registers run it on their documents.
        {.Name = "NOTESDOCS",
         .Caption = "Заметки к документам",
         .Params = {{.Name = "DOCS", .Caption = "Документы", .Kind = ParamKind::IdList, .Required = true}},
         .RightCode = kNotesCode,
         .Run =
             [](ProcessContext& C) {
                 for (int id : C.Values.Ids("DOCS")) addNote(C.Shop, "документ " + std::to_string(id));
             }},
    };
}

const char* operationName(DocumentOperation Operation) {
    switch (Operation) {
    case DocumentOperation::Post: return "post";
    case DocumentOperation::Unpost: return "unpost";
    case DocumentOperation::Save: return "save";
    case DocumentOperation::Delete: return "delete";
    case DocumentOperation::Recalc: return "recalc";
    case DocumentOperation::Import: return "import";
    }
    return "";
}

// A step writes a note of its operation and number and of the document's
// number as the operation's transaction sees it ("-" once it is gone).
DocumentStep noteStep(DocumentOperation Operation, int Order) {
    const std::string name = operationName(Operation) + std::string(" ") + std::to_string(Order);
    return {.Operation = Operation, .Order = Order, .Name = "notes " + name, .Run = [name](DocumentStepContext& C) {
                const TSelectedRows doc =
                    SelectRows(C.Shop.DatabaseName(), "SELECT NDoc FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(C.IdDoc)}});
                TcsViewQuery note;
                note.SetSQLConnection(&C.Shop.Connection());
                note.SetSQL("INSERT INTO ModuleNotes (Id, Note) SELECT COALESCE(MAX(Id), 0) + 1, :Note FROM ModuleNotes");
                note.ParamByName("Note") =
                    qx::db::Value(name + ": " + (doc.Empty() ? std::string("-") : Trim(doc.Rows[0][0].asString())));
                note.ExecSQL();
                if (notesFailOn == name) throw std::runtime_error("Заметки не дают: " + name);
            }};
}

struct NotesLibrary : qx::script::Module {
    explicit NotesLibrary(qx::script::Unit& u) {
        u.addFunction("function NotesCount: Integer",
                      [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>&) {
                          return Variant(42);
                      });
    }
};

Module notesModule(std::vector<std::string>& Opened) {
    Module m;
    m.Name = "notes";
    m.Depends = {"goods"};
    m.Schema = {[] {
        schema::Unit u;
        u.name = "notes";
        u.tables = {{"ModuleNotes", {{"Id", "INTEGER NOT NULL"}, {"Note", "VARCHAR(80)"}}, "Id"}};
        return u;
    }};
    m.Sections = {{.Code = kNotesCode,
                   .Opener = "ShowModuleNotes",
                   .Open = [&Opened](const TSectionRequest& r) { Opened.push_back(r.Caption); },
                   .Condition = "NotesKept",
                   .ConditionOffText = "Модуль <Заметки> в системе не подключен",
                   .Menu = {"itemSpr", "itemSprModuleNotes", "Заметки", 95},
                   .Rights = {.Parent = kNotesGroup, .Caption = "Заметки", .Operations = {2, 1, 3}}}};
    m.RightsNodes = {{.Code = kNotesGroup, .Parent = 7, .Caption = "Заметки и напоминания"}};
    m.Conditions = {{.Name = "NotesKept", .Holds = [](TShop&) { return notesKept; }}};
    m.Commands = {{.Name = "NOTESCOUNT",
                   .RightCode = kNotesCode,
                   .Subsystem = "заметки",
                   .Help = {"NOTESCOUNT - Число заметок"},
                   .Run = [](const std::vector<std::string>&, std::vector<std::string>& Protocol) {
                       Protocol.push_back("заметок: 0");
                       return true;
                   }}};
    // Listed out of their order: the numbers place them around the
    // document's own work.
    for (DocumentOperation op : {DocumentOperation::Post, DocumentOperation::Save, DocumentOperation::Delete})
        for (int order : {60, 40}) m.DocumentSteps.push_back(noteStep(op, order));
    m.ReestrCommands = {{.Name = "itemNoteToDoc",
                         .Caption = "Заметка к документу",
                         .Place = ReestrPlace::Popup,
                         .Right = 2,
                         // Notes are taken on drafts only.
                         .Visible = [](const ReestrCommandContext& C) {
                             return C.IdDoc > 0 && SelectOneValue(C.Shop.DatabaseName(), "SELECT Status FROM Main WHERE Id = :Id",
                                                                  {{"Id", qx::db::Value(C.IdDoc)}})
                                                           .asInt64() == 0;
                         },
                         .Run = [&Opened](ReestrCommandContext& C) {
                             Opened.push_back("Заметка к документу " + std::to_string(C.IdDoc));
                         }}};
    m.Processes = notesProcesses();
    // The process of notes to documents is a command of the registers too.
    m.ReestrCommands.push_back(ProcessReestrCommand(m.Processes.back(), "itemNotesOfDocs", "DOCS"));
    m.ServiceHooks = {{.Name = "the notes' service", .Install = [] { ++notesServiceInstalls; }}};
    m.ScriptClasses = {{.Name = "TNotesLibrary", .Install = [] {
                            qx::script::registerModuleClass("TNotesLibrary", [](qx::script::Unit& u) {
                                return std::make_unique<NotesLibrary>(u);
                            });
                        }}};
    return m;
}

class TestModule : public ::testing::Test {
protected:
    void SetUp() override { RegisterModule(notesModule(opened)); }
    void TearDown() override {
        UnregisterModule("notes");
        RegisterSectionOpener("ShowModuleNotes", {});
        qx::script::unregisterModuleClass("TNotesLibrary");
        qx::script::resetGlobalUnit();
    }
    std::vector<std::string> opened;
};

TEST_F(TestModule, ItsTableIsInTheSchemaAfterTheModulesItNeeds) {
    const std::vector<schema::Unit> units = allSchemaUnits();
    size_t notes = units.size(), goods = units.size();
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].name == "notes") notes = i;
        for (const schema::Table& t : units[i].tables)
            if (t.name == "Label") goods = std::min(goods, i);
    }
    ASSERT_LT(notes, units.size());
    EXPECT_LT(goods, notes);
    // The program's own schema, created on a fresh database, has the table.
    qx::test::FirebirdDatabase db("notes.fdb");
    schema::ensureSchema(db.attachment(), units);
    qx::db::Transaction tr(db.attachment());
    EXPECT_NO_THROW(db.attachment().executeImmediate(tr, "INSERT INTO ModuleNotes (Id, Note) VALUES (1, 'первая')"));
}

TEST_F(TestModule, ItsSectionReachesTheDispatcherAndTheMainMenu) {
    const TSectionTarget t = ResolveSection(kNotesCode, "Заметки", "", TSectionModules{{"NotesKept"}}, TSectionLookups{});
    EXPECT_EQ(t.Opener, "ShowModuleNotes");
    const TSectionTarget off = ResolveSection(kNotesCode, "Заметки", "", TSectionModules{}, TSectionLookups{});
    EXPECT_EQ(off.Opener, "");
    EXPECT_EQ(off.Info, "Модуль <Заметки> в системе не подключен");
    RegisterModuleSectionOpeners();
    EXPECT_TRUE(RunSectionOpener(t.Request));
    EXPECT_EQ(opened, std::vector<std::string>{"Заметки"});

    qx::test::TempDir home;
    HomeDir = home.path().string();
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    ui::app().reset();
    ui::app().setMode(ui::InteractionMode::Unattended);
    ui::Watch<TfrmMain> form(ui::app().createForm<TfrmMain>("frmMain"));
    ui::MenuItem* item = form->findMenuItem("itemSprModuleNotes");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption(), "Заметки");
    // Among the references, by its order number: after the groups of objects, before the attributes.
    const auto& spr = form->referencesMenu->items();
    const auto at = [&](ui::MenuItem* i) { return std::find(spr.begin(), spr.end(), i) - spr.begin(); };
    EXPECT_EQ(at(item), at(form->shopGroupsItem) + 1);
    EXPECT_EQ(at(item) + 1, at(form->attributeReferencesItem));
    form->free();
    ui::app().reset();
}

TEST_F(TestModule, ItsCommandIsInTheCommandTable) {
    EXPECT_EQ(CommandRightCode("notescount"), kNotesCode);
    const std::vector<std::string> help = CommandLineHelp();
    EXPECT_NE(std::find(help.begin(), help.end(), "NOTESCOUNT - Число заметок"), help.end());

    TUser user;
    std::vector<std::string> protocol;
    EXPECT_FALSE(ExecuteFromCommandLine({"NOTESCOUNT"}, protocol, user));
    user.LoadRightsFromBlob("3=," + std::to_string(kNotesCode) + ",", 0);
    protocol.clear();
    EXPECT_TRUE(ExecuteFromCommandLine({"NOTESCOUNT"}, protocol, user));
    EXPECT_EQ(protocol, std::vector<std::string>{"заметок: 0"});
}

TEST_F(TestModule, ItsScriptClassIsInTheCatalogue) {
    const std::vector<std::string> catalogue = ScriptCatalogue();
    EXPECT_NE(std::find(catalogue.begin(), catalogue.end(), "TcsFunctions"), catalogue.end());
    EXPECT_NE(std::find(catalogue.begin(), catalogue.end(), "TNotesLibrary"), catalogue.end());
    InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("var N: Integer; begin N := NotesCount; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("N").toInt(), 42);
}

// The running program: the administrator may open the module's section and
// run its command from the module's first start, whether the module came
// with the enterprise's first start or was added to a program that had run
// without it; the section's menu item follows the module's condition.
TEST(ModuleInTheProgram, TheAdministratorMayOpenItsSectionFromTheModulesFirstStart) {
    for (const bool fromTheFirstStart : {true, false}) {
        SCOPED_TRACE(fromTheFirstStart ? "with the enterprise's first start" : "added later");
        qx::test::TempDir dir;
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        const MessageHandler previous = SetMessageHandler([](const MessageRequest& r) { return DefaultAnswer(r); });
        std::vector<std::string> opened;
        notesKept = true;
        if (fromTheFirstStart) RegisterModule(notesModule(opened));
        {
            MainStart start(dir.path() / "дом");
            ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
            ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET PassHash = :H, PassMustChange = 0 WHERE Id = 1",
                                    {{"H", qx::db::Value(HashUserPassword("админ", 2000))}}));
        }
        if (!fromTheFirstStart) RegisterModule(notesModule(opened));
        const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("ADMIN", "админ"); });
        {
            notesServiceInstalls = 0;
            MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
            ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
            ASSERT_TRUE(start->User.IsLogged);
            // The main window put the module's service into its hook.
            EXPECT_GE(notesServiceInstalls, 1);
            if (!fromTheFirstStart) {
                const auto& p = start->StartProtocol;
                EXPECT_NE(std::find(p.begin(), p.end(),
                                    "Дерево прав восстановлено: в нем новые разделы программы; учетной записи "
                                    "администратора даны права новых разделов"),
                          p.end());
            }
            EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Parent FROM TreeTask WHERE Id = :Id",
                                     {{"Id", qx::db::Value(kNotesCode)}})
                          .asInt64(),
                      kNotesGroup);
            EXPECT_TRUE(start->User.HasRight(3, kNotesCode));
            EXPECT_TRUE(start->User.HasRight(kNotesCode, 2));
            // What the administrator held before is kept.
            EXPECT_TRUE(start->User.HasRight(3, 379));
            ui::MenuItem* item = start->findMenuItem("itemSprModuleNotes");
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->visible() && item->enabled());
            item->click();
            EXPECT_EQ(opened, std::vector<std::string>{"Заметки"});
            std::vector<std::string> protocol;
            EXPECT_TRUE(ExecuteFromCommandLine({"NOTESCOUNT"}, protocol, start->User));
        }
        // The module's condition off: no menu item, and the code tells why.
        notesKept = false;
        {
            MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
            ASSERT_TRUE(start->User.IsLogged);
            EXPECT_FALSE(start->findMenuItem("itemSprModuleNotes")->visible());
            std::vector<std::string> boxes;
            const MessageHandler inner = SetMessageHandler([&](const MessageRequest& r) {
                boxes.push_back(r.text);
                return DefaultAnswer(r);
            });
            start->RunProcessByIdRights(nullptr, kNotesCode, "");
            SetMessageHandler(inner);
            EXPECT_EQ(boxes, std::vector<std::string>{"Модуль <Заметки> в системе не подключен"});
            EXPECT_EQ(opened.size(), 1u);
            // Its process is out of reach by every way in, not only the menu.
            EXPECT_FALSE(start->findMenuItem("itemSetModuleNotesAdd")->visible());
            std::vector<std::string> protocol;
            EXPECT_FALSE(ExecuteFromCommandLine({"NOTESADD", "01.02.2024", "/TEXT=x"}, protocol, start->User));
            EXPECT_NE(std::find(protocol.begin(), protocol.end(),
                                "ОШИБКА: NOTESADD: не выполнено условие модуля notes <NotesKept>"),
                      protocol.end());
            qx::script::Script s;
            s.setText("var B: Boolean; begin B := NOTESADD('01.02.2024', 'x', False); end.");
            ASSERT_TRUE(s.compile()) << s.errorMessage();
            s.execute();
            EXPECT_FALSE(s.variable("B").toBool());
            EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ModuleNotes").asInt64(), 0);
        }
        notesKept = true;
        SetLoginDialog(previousLogin);
        SetMessageHandler(previous);
        UnregisterModule("notes");
        RegisterSectionOpener("ShowModuleNotes", {});
        unsetenv("XDG_CONFIG_HOME");
    }
}

// A right click on the register's list: its popup menu opens and the item
// of that name is clicked when it shows.
bool clickInPopup(TfrmReestr& Reestr, const std::string& Name) {
    Reestr.setActiveControl(Reestr.grd);
    return ui::test::clickPopupItem(*Reestr.SprPopup, [&](const ui::MenuItem& item) { return item.name() == Name; });
}

std::vector<std::string> notes() {
    std::vector<std::string> out;
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Note FROM ModuleNotes ORDER BY Id");
    for (const auto& row : r.Rows) out.push_back(row[0].asString());
    return out;
}

// The running program: the module's command stands in the popup menu of a
// document register opened from its section where its rule lets it, and runs
// with the current document; its steps run inside posting, saving and
// deleting a document as the user does them there, in their order around
// the document's own work, and a step that fails takes the whole operation
// back with its text before the user.
TEST(ModuleInTheProgram, ItsRegisterCommandAndDocumentStepsWorkInARegister) {
    qx::test::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    std::vector<std::string> boxes;
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        if (r.text == "Удалить документ?")
            for (const DialogButton& b : r.buttons)
                if (b.caption == "Да") return b.result;
        return DefaultAnswer(r);
    });
    auto lastBox = [&] { return boxes.empty() ? std::string() : boxes.back(); };
    std::vector<std::string> opened;
    notesKept = true;
    notesFailOn.clear();
    RegisterModule(notesModule(opened));
    {
        MainStart start(dir.path() / "дом");
        ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET PassHash = :H, PassMustChange = 0 WHERE Id = 1",
                                {{"H", qx::db::Value(HashUserPassword("админ", 2000))}}));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("ADMIN", "админ"); });
    // The windows this walk opens, as the program installs them at its
    // start (put back at the end).
    const ReestrWindowFactory previousFactory = CurrentReestrWindowFactory();
    const auto previousOpenDoc = ReestrLinks().OpenDoc;
    const InfoMemoPresenter previousMemo = SetInfoMemoPresenter({});
    for (const Module* m : OrderedModules())
        for (const WindowHook& w : m->WindowHooks)
            if (w.Name == "the document registers" || w.Name == "the document form of the registers" ||
                w.Name == "InfoMemo")
                w.Install();
    {
        MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
        ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
        ASSERT_TRUE(start->User.IsLogged);
        ASSERT_TRUE(MainShop);
        // A warehouse, a supplier, an incoming kind of movement with its
        // node of the rights tree, and two drafts without rows.
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (9001, 'ЗСК', 'Склад заметок', 1, 0, 1)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (9003, 'ЗПС', 'Поставщики заметок', 0, 0, 3)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (9010, 1, '9010', 'Склад А')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (9030, 3, '9030', 'Поставщик')",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (9002, 'Приход заметок', '+', 0, 9001)",
             })
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql, {})) << sql;
        CreateMovesRights(*MainShop, {9002});
        const int rights = static_cast<int>(
            SelectOneValue(MainConnectionName, "SELECT IdRights FROM Moves WHERE Id = 9002").asInt64());
        ASSERT_GT(rights, 0);
        for (int id : {9101, 9102})
            ASSERT_TRUE(CommonQuery(MainConnectionName,
                                    "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, "
                                    "Status, Summa, CountRow) VALUES (:Id, CAST('TODAY' AS DATE), :N, 9001, 9010, 9003, 9030, "
                                    "9002, '+', 0, 0, 0)",
                                    {{"Id", qx::db::Value(id)}, {"N", qx::db::Value(std::to_string(id - 9100))}}));

        start->RunProcessByIdRights(nullptr, rights, "Приход заметок");
        TfrmReestr* reestr = nullptr;
        for (ui::Form* f : ui::app().forms())
            if (auto* r = dynamic_cast<TfrmReestr*>(f)) reestr = r;
        ASSERT_NE(reestr, nullptr) << lastBox();
        ASSERT_EQ(reestr->QueryReestr.recordCount(), 2);
        ui::MenuItem* command = nullptr;
        for (ui::MenuItem* item : reestr->SprPopup->items().items())
            if (item->name() == "itemNoteToDoc") command = item;
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->caption(), "Заметка к документу");
        auto at = [&](int Id) { EXPECT_TRUE(reestr->QueryReestr.locate("Id", qx::db::Value(Id))) << Id; };

        // A draft: the command shows and runs with it.
        at(9102);
        at(9101);
        EXPECT_TRUE(clickInPopup(*reestr, "itemNoteToDoc"));
        EXPECT_EQ(opened, std::vector<std::string>{"Заметка к документу 9101"});
        // The process the module offers in the registers runs on the current
        // document through the runner.
        EXPECT_TRUE(clickInPopup(*reestr, "itemNotesOfDocs"));
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ModuleNotes WHERE Note = 'документ 9101'")
                      .asInt64(),
                  1)
            << lastBox();
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ModuleNotes"));

        // Each operation as the user runs it: first with its last step
        // failing, then whole.
        auto state = [] {
            std::string out;
            const TSelectedRows r =
                SelectRows(MainConnectionName, "SELECT Id, Status, NDoc FROM Main WHERE Id IN (9101, 9102) ORDER BY Id");
            for (const auto& row : r.Rows)
                out += std::to_string(row[0].asInt64()) + ":" + std::to_string(row[1].asInt64()) + ":" +
                       Trim(row[2].asString()) + " ";
            return out;
        };
        // The document form opened by the register's edit button, closed by
        // OK; a refused save leaves it by Cancel.
        auto saveByForm = [&] {
            ui::app().responder().whenShown("frmDoc").action([](ui::Form& f) {
                auto& doc = static_cast<TfrmDoc&>(f);
                doc.BtnOk1->click();
                if (doc.modalResult() != ui::mr::Ok) doc.setModalResult(ui::mr::Cancel);
            });
            at(9102);
            reestr->nav->Buttons(nbEdit1)->click();
            EXPECT_EQ(ui::app().responder().pendingScripts(), 0u);
        };
        // A script saves through the document object, without the form.
        auto saveByScript = [] {
            TcsDocument d(*MainShop);
            d.SetIdDocument(9102);
            ASSERT_TRUE(d.EditDocument()) << d.ErrorMessage;
            d.SetHeaderValue("NDoc", Variant("2б"));
            d.SaveDocument();
        };
        const struct {
            std::string op, how;
            std::function<void()> act;
            std::vector<std::string> steps;
        } cases[] = {
            {"post", "popup", [&] { at(9101); EXPECT_TRUE(clickInPopup(*reestr, "itemStatus")); }, {"post 40: 1", "post 60: 1"}},
            {"save", "form", saveByForm, {"save 40: 2", "save 60: 2"}},
            {"save", "script", saveByScript, {"save 40: 2", "save 60: 2б"}},
            {"delete", "button", [&] { at(9102); reestr->nav->Buttons(nbDelete1)->click(); }, {"delete 40: 2б", "delete 60: -"}},
        };
        std::vector<std::string> written;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.op + " by " + c.how);
            const std::string before = state();
            notesFailOn = c.op + " 60";
            boxes.clear();
            start.answered.clear();
            c.act();
            // What the user reads: the message boxes and the error windows
            // (their text goes to the run's protocol without a screen).
            std::string shown;
            for (const std::string& b : boxes) shown += b + "\n";
            for (const std::string& b : start.answered) shown += b + "\n";
            EXPECT_NE(shown.find("Заметки не дают: " + c.op + " 60"), std::string::npos) << shown;
            EXPECT_EQ(state(), before);
            EXPECT_EQ(notes(), written);
            notesFailOn.clear();
            boxes.clear();
            c.act();
            written.insert(written.end(), c.steps.begin(), c.steps.end());
            EXPECT_EQ(notes(), written) << lastBox();
        }
        EXPECT_EQ(state(), "9101:1:1 ");
        // A posted document takes no notes: the command hides.
        at(9101);
        EXPECT_FALSE(clickInPopup(*reestr, "itemNoteToDoc"));
        EXPECT_FALSE(command->visible());
        EXPECT_EQ(opened.size(), 1u);
    }
    notesFailOn.clear();
    SetReestrWindowFactory(previousFactory);
    ReestrLinks().OpenDoc = previousOpenDoc;
    SetInfoMemoPresenter(previousMemo);
    SetLoginDialog(previousLogin);
    SetMessageHandler(previous);
    UnregisterModule("notes");
    RegisterSectionOpener("ShowModuleNotes", {});
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace

namespace {

namespace fs = std::filesystem;

// The action-log lines of a section's runs, in order.
std::vector<std::string> actionLog(int Code) {
    std::vector<std::string> out;
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Prim FROM BaseAction WHERE IdAction = :A ORDER BY Id",
                                       {{"A", qx::db::Value(Code)}});
    for (const auto& row : r.Rows) out.push_back(Trim(row[0].asString()));
    return out;
}

// The running program with the notes module and its administrator logged
// in; the module and the hooks are taken back at the end.
class NotesProgram {
public:
    explicit NotesProgram(const qx::test::TempDir& Dir) {
        setenv("XDG_CONFIG_HOME", (Dir.path() / "config").c_str(), 1);
        previous_ = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        notesKept = true;
        notesProcessFailOn.clear();
        RegisterModule(notesModule(opened));
        {
            MainStart first(Dir.path() / "дом");
            EXPECT_EQ(first->StartResult, TStartResult::Started) << first->FailureText;
            EXPECT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET PassHash = :H, PassMustChange = 0 WHERE Id = 1",
                                    {{"H", qx::db::Value(HashUserPassword("админ", 2000))}}));
        }
        previousLogin_ = SetLoginDialog([](TUser& u) { u.CheckLogin("ADMIN", "админ"); });
    }
    ~NotesProgram() {
        notesProcessFailOn.clear();
        notesDuringRun = nullptr;
        SetLoginDialog(previousLogin_);
        SetMessageHandler(previous_);
        UnregisterModule("notes");
        RegisterSectionOpener("ShowModuleNotes", {});
        RegisterSectionOpener(ProcessOpenerName("NOTESADD"), {});
        qx::script::unregisterModuleClass("TNotesLibrary");
        qx::script::resetGlobalUnit();
        unsetenv("XDG_CONFIG_HOME");
    }
    std::vector<std::string> opened, boxes;

private:
    MessageHandler previous_;
    LoginDialogRunner previousLogin_;
};

} // namespace

// The running program: the module's process runs from its menu card typed
// key by key, from the command line, from a task file and from a script,
// and each way writes the same note and the same line of the action log.
TEST(ModuleInTheProgram, ItsProcessRunsTheSameFromEveryWayIn) {
    qx::test::TempDir dir;
    NotesProgram program(dir);
    MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ASSERT_TRUE(start->User.IsLogged);
    ASSERT_TRUE(MainShop);
    MainShop->DoWriteTextProtokolToBase = true;
    ASSERT_TRUE(start->User.HasRight(3, kNotesAddCode));

    const std::string note = "01.02.2024 первая +";
    qx::modules::ProcessValues values;
    values.Set("DAY", "01.02.2024");
    values.Set("TEXT", "первая");
    values.Set("MARK", "1");
    const std::string logLine = ProcessLogLine(*FindProcess("NOTESADD"), values, true, "");

    const fs::path tasks = dir.path() / "tasks.qx";
    std::ofstream(tasks) << "// заметки\r\nNOTESADD 01.02.2024 /TEXT=первая /MARK\r\n";
    const struct {
        std::string way;
        std::function<bool()> run;
    } ways[] = {
        {"card",
         [&] {
             ui::MenuItem* item = start->findMenuItem("itemSetModuleNotesAdd");
             EXPECT_TRUE(item && item->visible() && item->enabled());
             if (!item) return false;
             ui::app().responder().whenShown("frmProcessCard").type("01.02.2024").key(ui::vk::Tab).type("первая")
                 .key(ui::vk::Tab).type(" ").key(ui::vk::Return);
             item->click();
             return ui::app().responder().pendingScripts() == 0 && !ui::app().findForm("frmProcessCard");
         }},
        {"command line",
         [&] {
             std::vector<std::string> protocol;
             return ExecuteFromCommandLine({"NOTESADD", "01.02.2024", "/TEXT=первая", "/MARK"}, protocol, start->User);
         }},
        {"task file",
         [&] {
             std::vector<std::string> protocol;
             return ExecuteParamCommands({"EXECUTE", tasks.string()}, protocol, start->User);
         }},
        {"script",
         [&] {
             qx::script::Script s;
             s.setText("var B: Boolean; begin B := NOTESADD('01.02.2024', 'первая', True); end.");
             EXPECT_TRUE(s.compile()) << s.errorMessage();
             s.execute();
             return s.variable("B").toBool();
         }},
    };
    std::vector<std::string> written, logged;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        EXPECT_TRUE(w.run());
        written.push_back(note);
        logged.push_back(logLine);
        EXPECT_EQ(notes(), written);
        EXPECT_EQ(actionLog(kNotesAddCode), logged);
    }
    // Escape on the card runs nothing.
    ui::app().responder().whenShown("frmProcessCard").type("02.02.2024").key(ui::vk::Escape);
    start->findMenuItem("itemSetModuleNotesAdd")->click();
    EXPECT_EQ(notes(), written);
}

// Cancel pressed on the card while its process runs stops the run at its
// next progress: the one transaction leaves nothing, the card says why and
// stays open, and the action log keeps the stopped run.
TEST(ModuleInTheProgram, CancelOnTheCardDuringItsRunStopsTheProcess) {
    qx::test::TempDir dir;
    NotesProgram program(dir);
    MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ASSERT_TRUE(MainShop);
    MainShop->DoWriteTextProtokolToBase = true;
    bool openWhenCancelled = false;
    notesDuringRun = [&] {
        ui::Form* card = ui::app().findForm("frmProcessCard");
        ASSERT_TRUE(card);
        auto* cancel = card->find<ui::Button>("BtnCancel1");
        ASSERT_TRUE(cancel && cancel->enabled());
        cancel->click();
        openWhenCancelled = ui::app().findForm("frmProcessCard") == card;
    };
    program.boxes.clear();
    bool closedAfter = false;
    ui::app().responder().whenShown("frmProcessCard").type("01.02.2024").key(ui::vk::Tab).type("третья")
        .key(ui::vk::Return)
        .action([&](ui::Form& f) {
            // The run has failed, the card is still there, ready to run again.
            auto* ok = f.find<ui::Button>("BtnOk1");
            closedAfter = !(ok && ok->enabled());
        })
        .key(ui::vk::Escape);
    start->findMenuItem("itemSetModuleNotesAdd")->click();
    EXPECT_EQ(ui::app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(openWhenCancelled);
    EXPECT_FALSE(closedAfter);
    EXPECT_FALSE(ui::app().findForm("frmProcessCard"));
    EXPECT_EQ(notes(), std::vector<std::string>{});
    EXPECT_EQ(program.boxes, std::vector<std::string>{"NOTESADD: Выполнение прервано пользователем"});
    const std::vector<std::string> logged = actionLog(kNotesAddCode);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Выполнение прервано пользователем"), std::string::npos) << logged[0];
}

// A process of one transaction that fails midway leaves nothing; a stepped
// one goes on from the step it stopped at; the unattended forms fail (exit
// status not 0) on a refusal and on a failure, and say why.
TEST(ModuleInTheProgram, ItsProcessesKeepTheirTransactionRuleAndFailUnattended) {
    qx::test::TempDir dir;
    NotesProgram program(dir);
    MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ASSERT_TRUE(MainShop);
    MainShop->DoWriteTextProtokolToBase = true;
    auto run = [&](std::vector<std::string> Words, std::vector<std::string>& Protocol, TUser& User) {
        Protocol.clear();
        return ExecuteFromCommandLine(std::move(Words), Protocol, User);
    };
    std::vector<std::string> protocol;
    auto has = [&](const std::string& line) {
        return std::find(protocol.begin(), protocol.end(), line) != protocol.end();
    };

    // One transaction: the note written before the failure is gone.
    notesProcessFailOn = "NOTESADD";
    EXPECT_FALSE(run({"NOTESADD", "01.02.2024", "/TEXT=вторая"}, protocol, start->User));
    EXPECT_TRUE(has("ОШИБКА: NOTESADD: Заметки не дают: NOTESADD"));
    EXPECT_EQ(notes(), std::vector<std::string>{});
    ASSERT_EQ(actionLog(kNotesAddCode).size(), 1u);
    EXPECT_NE(actionLog(kNotesAddCode)[0].find("ошибка: Заметки не дают: NOTESADD"), std::string::npos);
    notesProcessFailOn.clear();

    // Stepped: the first step stays; the next run with the same values goes
    // on from the second; a whole run is forgotten, so the next starts anew.
    notesProcessFailOn = "шаг 2";
    EXPECT_FALSE(run({"NOTESSTEPS"}, protocol, start->User));
    EXPECT_EQ(notes(), (std::vector<std::string>{"шаг 1"}));
    notesProcessFailOn.clear();
    EXPECT_TRUE(run({"NOTESSTEPS"}, protocol, start->User));
    EXPECT_TRUE(has("шаг <шаг 1> выполнен прежде"));
    EXPECT_EQ(notes(), (std::vector<std::string>{"шаг 1", "шаг 2", "шаг 3"}));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ProcessStep").asInt64(), 0);
    EXPECT_TRUE(run({"NOTESSTEPS", "/PREFIX=этап"}, protocol, start->User));
    EXPECT_EQ(notes().size(), 6u);

    // Refusals: values that are no values, and an account without the right.
    const std::size_t before = notes().size();
    const struct {
        std::vector<std::string> words;
        std::string why;
    } refused[] = {
        {{"NOTESADD", "32.13.2024", "/TEXT=x"}, "ОШИБКА: NOTESADD: параметр <День>: \"32.13.2024\" не является датой"},
        {{"NOTESADD", "01.02.2024"}, "ОШИБКА: NOTESADD: не указан параметр <Текст>"},
        {{"NOTESADD", "01.02.2024", "/TEXT=x", "/COLOR=red"}, "ОШИБКА: NOTESADD: неизвестный параметр /COLOR=red"},
        {{"NOTESADD", "01.02.2024", "лишнее", "/TEXT=x"}, "ОШИБКА: NOTESADD: лишний аргумент лишнее"},
        {{"NOTESADD", "01.02.2024", "/TEXT=" + std::string(61, 'x')},
         "ОШИБКА: NOTESADD: параметр <Текст>: \"" + std::string(61, 'x') + "\" длиннее 60 байт"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(run(r.words, protocol, start->User)) << r.why;
        EXPECT_TRUE(has(r.why)) << (protocol.empty() ? "" : protocol.back());
    }
    TUser clerk;
    EXPECT_FALSE(run({"NOTESADD", "01.02.2024", "/TEXT=x"}, protocol, clerk));
    EXPECT_TRUE(has("ОШИБКА: NOTESADD: Проверьте свои права на работу в разделе: " + std::to_string(kNotesAddCode)));
    EXPECT_EQ(notes().size(), before);

    // A task file whose line fails fails as a whole; the help names the
    // processes with their parameters.
    const fs::path tasks = dir.path() / "tasks.qx";
    std::ofstream(tasks) << "NOTESADD 01.02.2024 /TEXT=x\r\nNOTESADD 01.02.2024\r\n";
    protocol.clear();
    EXPECT_FALSE(ExecuteParamCommands({"EXECUTE", tasks.string()}, protocol, start->User));
    EXPECT_TRUE(has("не выполнено: строка 2: NOTESADD 01.02.2024"));
    const std::vector<std::string> help = CommandLineHelp();
    for (const char* line : {"NOTESADD -  Добавить заметку", "\tDAY - День", "\t/MARK - Отметить (необязательный параметр)"})
        EXPECT_NE(std::find(help.begin(), help.end(), line), help.end()) << line;
}

// The module's condition off: the classic menu and the page menu hide its
// section's items (the dispatcher refuses the code), and the list of the
// sections says why.
TEST(ModuleInTheProgram, BothMenusHideASectionWhoseConditionIsOff) {
    qx::test::TempDir dir;
    NotesProgram program(dir);
    {
        MainStart setup(dir.path() / "дом");
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Да' WHERE Section = "
                                                    "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO UsersSheetSetting (Id, Nomer, Name, SheetMenu) VALUES (900, 0, 'Заметки', "
                                "'Заметки=Заметки,8123;Настройка прав,379;')"));
    }
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "condition holds" : "condition off");
        notesKept = kept;
        MainStart start(dir.path() / "дом", {}, TRunMode::Desktop);
        ASSERT_TRUE(start->User.IsLogged);
        ASSERT_TRUE(start->PageMenuBuilt);
        std::vector<int> codes;
        for (ui::TabSheet* p : MainPageMenu(*start.form)->pctrl->pages())
            if (auto* sheet = dynamic_cast<TcsTabSheet*>(p); sheet && sheet->caption() == "Заметки")
                for (ui::ToolButton* section : sheet->Sections())
                    for (ui::MenuItem* i : section->dropdownMenu()->items().items())
                        codes.push_back(SectionCodeFromName(i->name()));
        EXPECT_EQ(codes, kept ? (std::vector<int>{kNotesCode, 379}) : (std::vector<int>{379}));
    }
    notesKept = true;
    const std::vector<std::string> sections = SectionsReport();
    EXPECT_NE(std::find(sections.begin(), sections.end(),
                        std::to_string(kNotesCode) +
                            "\tnotes\tЗаметки\tокно; скрыт, когда не выполнено условие модуля notes <NotesKept>: Модуль "
                            "<Заметки> в системе не подключен"),
              sections.end());
}
