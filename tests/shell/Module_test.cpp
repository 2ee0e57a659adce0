// Modules: the order of the descriptors, what the program derives from them,
// and a module defined here alone that reaches the schema, the main menu,
// the dispatcher, the command table and the script catalogue.

#include "core/data/Module.h"
#include "core/data/Schema.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "shell/CommandLine.h"
#include "shell/DatabaseSchema.h"
#include "shell/MainForm.h"
#include "shell/MainStart.h"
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

const char* operationName(DocumentOperation Operation) {
    switch (Operation) {
    case DocumentOperation::Post: return "post";
    case DocumentOperation::Unpost: return "unpost";
    case DocumentOperation::Save: return "save";
    case DocumentOperation::Delete: return "delete";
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
