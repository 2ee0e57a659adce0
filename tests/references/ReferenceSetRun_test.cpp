// The run of a reference set: its rows in the dialog's order, twice over,
// each row in a transaction of its own; the marks; the report; the choice
// dialog key by key from the reference designer's item; the process on the
// command line.

#include "references/ReferenceSetRun.h"

#include "DesignerFixture.h"
#include "ReferenceSetChecks.h"
#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/value/Keys.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprCreate.h"
#include "shell/ProcessRunner.h"
#include "support/OtherWorkstation.h"
#include "trade/core/ShopScreen.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Alpha links Beta, which comes after it by title; Gamma is written with
// both permissions whatever the marks.
const char* const kToyCatalogue = R"CAT(
O|generator|TOY_CODES
K|1|Alpha|Альфа|marks
R|setting|integer|ТЕСТОВЫЙ РАЗДЕЛ|ToyWidth|3|Ширина кода|
R|picklist|name|Тест. Пользователи|USERS|Id|UserName|Id|6|UserName|1|
T|TOY_ALPHA|Тест. Альфа|NAME|CODE|TOYA||1|builder|
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('TOY_CODES')), {@WIDTH}, '0');
X|OnChangeFocusScript|end
B|1|CODE|0|10|Код|60|req uniq upper|||||||
B|2|NAME|0|80|Наименование|200|req|||||||
B|3|IDBETA|2||Бета|100|||3,TOY_BETA|||||
B|4|IDUSER|2||Пользователь|100|||2,~Тест. Пользователи|||||
K|2|Beta|Бета|marks
R|attribute|Тест. Организация
T|TOY_BETA|Тест. Бета|NAME||TOYB||2|builder|
B|1|NAME|0|80|Наименование|200|req|||||||
B|2|F2|3|6.2|Сумма|60||||||||
B|3|F3|9||Признак|60||||||||
S|begin
S|  F4.Visible := F3.Checked;
S|end
B|4|F4|4||Дата|80|page=2|||||||
B|5|F5|0|20|Пятое поле|80||||||||
B|6|IDORG|2||Организация|100|||0,~Тест. Организация|||||
M|flag|IsStatusAsDocument
K|3|Gamma|Гамма|both
R|script|Тест. Скрипты|TOYSCRIPT|Тестовый скрипт
L|begin
L|  SetConst('Toy', 1);
L|end
T|TOY_GAMMA|Тест. Гамма|NAME||TOYG||1|builder|
B|1|NAME|0|80|Наименование|200|req|||||||
P|run|TOYSTART
)CAT";

// Counts the runs of the catalogue's TOYSTART step. It stands outside the fixture because the step
// is a lambda without captures; SetUp sets it back to 0.
int starts = 0;

// Joins the toy catalogue with what it refers to by name: the value WIDTH for {@WIDTH} in Alpha's
// script and the step TOYSTART for the run line under Gamma. The names here and in the catalogue
// text must agree, since an unknown name makes the build of a catalogue fail.
TReferenceSet toySet() {
    TReferenceSet s;
    s.Process = "TOYSPR";
    s.Caption = "Тестовые справочники";
    s.ItemName = "itemToySpr";
    s.ItemCaption = "Формирование тестовых справочников";
    s.DialogCaption = "Обновление справочников и настроек раздела <Тест>";
    s.ProgressCaption = "Обновление справочников раздела <Тест>";
    // Gives the id of the group in which the set's settings are to be made; the run switches to it
    // and back.
    s.SettingGroup = [](TShop& Shop) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        return info.GetSettingGroupId("Тестовый раздел");
    };
    // The value is read from the setting that the catalogue itself makes, with 3 when there is
    // none, so the script ends up with PadL(..., 3, '0').
    s.Hooks.Values["WIDTH"] = [](TReferenceSetWork& W) {
        return std::to_string(W.Shop.csCommonSetting->ReadInteger("ТЕСТОВЫЙ РАЗДЕЛ", "ToyWidth", 3, "Ширина кода"));
    };
    s.Hooks.Steps["TOYSTART"] = [](TReferenceSetWork&) { ++starts; };
    s.Catalogue = [](TReferenceCatalogue& C) { C.Add("toy", kToyCatalogue); };
    return s;
}

// Registers the toy set as a real module's process, so the tests can reach it through the run
// class, the designer's item and the command line. Shown memos are collected in memos, and the
// helpers read the outcome straight from the definition tables.
class ReferenceSetRunTest : public DesignerFixture {
protected:
    void SetUp() override {
        DesignerFixture::SetUp();
        app().reset();
        // The caption is stored ahead of the lines, so memos[0] is the caption of the first
        // report. The lambda holds this fixture's address, which is why TearDown must put the
        // former presenter back.
        memoPresenter = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            for (const std::string& l : Lines) memos.push_back(l);
        });
        qx::modules::Module m;
        m.Name = "toyrefs";
        m.Processes = {ReferenceSetProcess(toySet())};
        qx::modules::RegisterModule(std::move(m));
        // Comes after the module is registered, so that its process is among those to be given an
        // opener.
        RegisterProcessOpeners();
        // Rows left under the toy names would spoil the tests that expect exactly one of them, or
        // that expect one to be added.
        for (const char* sql : {"DELETE FROM DefineAnySpr WHERE Name STARTING WITH 'Тест.'",
                                "DELETE FROM DefineSprAttr WHERE Name STARTING WITH 'Тест.'",
                                "DELETE FROM ListScripts WHERE Name = 'TOYSCRIPT' OR Description = 'Тест. Скрипты'",
                                "DELETE FROM CommonSetting WHERE VarName = 'TOYWIDTH'"})
            exec(sql);
        // Section 394 is the right the process asks for; the refusal tests take it away and look
        // for that number in the message.
        user.Rights.SetText("3=,394,\r\n");
        // A mark that the toy group's id is told from: finding 77 again after a run shows that the
        // run put the group back.
        settings.IdSettingGroup = 77;
        starts = 0;
    }
    // Undoes the registrations of SetUp: the module and the reference set are held apart and have
    // to be removed apart. The base fixture goes last.
    void TearDown() override {
        qx::modules::UnregisterModule("toyrefs");
        UnregisterReferenceSet("TOYSPR");
        SetInfoMemoPresenter(memoPresenter);
        app().reset();
        DesignerFixture::TearDown();
    }

    // Looked up by process name each time and not tested for null, so it is good only while the
    // set is registered, between SetUp and TearDown.
    const TReferenceSet& set() { return *FindReferenceSet("TOYSPR"); }
    TReferenceSetRun run(std::vector<TReferenceSetRow> Rows) {
        TReferenceSetRun r(*shop, set());
        r.Rows = std::move(Rows);
        return r;
    }
    // The toy set's three rows with the same two marks on each, in the order of their titles.
    static std::vector<TReferenceSetRow> rows(bool Insert, bool Edit) {
        return {{"ALPHA", "Альфа", Insert, Edit}, {"BETA", "Бета", Insert, Edit}, {"GAMMA", "Гамма", Insert, Edit}};
    }
    // Gives 0 when there is no such definition, which the tests use to say that a reference was
    // not written.
    static int definition(const char* Table) {
        return intValue("SELECT Id FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(Table)}});
    }
    // A link is text made of a kind and an id: "3,0" points to a definition that has no id yet,
    // and "3,57" would point to definition 57.
    static std::string link(const char* Table, const char* Field) {
        return value("SELECT FieldSpr FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                     {{"I", definition(Table)}, {"F", std::string(Field)}})
            .asString();
    }
    static int64_t fields(const char* Table) {
        return count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", definition(Table)}});
    }

    InfoMemoPresenter memoPresenter;
    std::vector<std::string> memos;
};

// Four entries make three rows. The titles are ordered without regard to case, so "альфа" comes
// before "Бета", and of the two keys titled "Бета" the later one, BETA2, stays. Both marks are
// proposed as set.
TEST_F(ReferenceSetRunTest, TheDialogShowsOneRowPerTitleInTitleOrderWithTheLaterKeyOfADoubledTitle) {
    const std::vector<TReferenceSetRow> r =
        TReferenceSetRun::DialogRows({"GAMMA=Гамма", "BETA=Бета", "ALPHA=альфа", "BETA2=Бета"});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].Title, "альфа");
    EXPECT_EQ(r[1].Key, "BETA2");
    EXPECT_EQ(r[2].Key, "GAMMA");
    EXPECT_TRUE(r[0].IsInsert && r[0].IsEdit);
    TReferenceSetRun list(*shop, set());
    EXPECT_EQ(list.SprList(), (std::vector<std::string>{"ALPHA=Альфа", "BETA=Бета", "GAMMA=Гамма"}));
}

// Alpha is written before Beta but links to it. In the first pass Beta has no id, so the link is
// stored as "3,0"; the second pass finds Beta and writes its id.
TEST_F(ReferenceSetRunTest, ALinkToAReferenceWrittenLaterIsZeroAfterTheFirstPassAndItsIdAfterTheSecond) {
    TReferenceSetRun r = run(rows(true, true));
    std::string afterFirst;
    // Called after each pass with its number. The link is read here because the second pass writes
    // over it.
    r.OnPassDone = [&](int Pass) {
        if (Pass == 1) afterFirst = link("TOY_ALPHA", "IDBETA");
    };
    r.Run();
    EXPECT_EQ(afterFirst, "3,0");
    EXPECT_EQ(link("TOY_ALPHA", "IDBETA"), "3," + std::to_string(definition("TOY_BETA")));
    // Alpha is named twice, as added in the first pass and as changed in the second. Beta and
    // Gamma came out the same in the second pass and are not named again.
    EXPECT_EQ(r.Result(), (std::vector<std::string>{"Добавлен справочник: Альфа", "Добавлен справочник: Бета",
                                                    "Добавлен справочник: Гамма", "Изменен справочник: Альфа"}));
    EXPECT_TRUE(r.Errors().empty());
    // The rows to ensure, the links to them, the flag, the stored script and the run's step.
    EXPECT_EQ(link("TOY_ALPHA", "IDUSER"),
              "2," + value("SELECT Id FROM DefineAnySpr WHERE Name = 'Тест. Пользователи'").asString());
    EXPECT_EQ(link("TOY_BETA", "IDORG"), "0," + value("SELECT Id FROM DefineSprAttr WHERE Name = 'Тест. Организация'").asString());
    EXPECT_EQ(count("SELECT IsStatusAsDocument FROM DefineSprInAnyTable WHERE TableName = 'TOY_BETA'"), 1);
    EXPECT_EQ(value("SELECT s.Script FROM ListScripts s JOIN ListScripts f ON f.Id = s.IdParent WHERE s.Name = "
                    "'TOYSCRIPT' AND f.Description = 'Тест. Скрипты'")
                  .asString(),
              "begin\r\n  SetConst('Toy', 1);\r\nend");
    // The step belongs to the run and not to a pass: two passes, one start.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = 'TOY_CODES'"), 1);
    // The setting was made in the set's group, the group put back afterwards.
    EXPECT_EQ(count("SELECT IdSettingGroup FROM CommonSetting WHERE VarName = 'TOYWIDTH'"),
              count("SELECT Id FROM SettingGroup WHERE Name = 'Тестовый раздел'"));
    EXPECT_EQ(settings.IdSettingGroup, 77);
    EXPECT_NE(value("SELECT OnChangeFocusScript FROM DefineSprInAnyTable WHERE TableName = 'TOY_ALPHA'")
                  .asString()
                  .find("GetIdValue('TOY_CODES')), 3, '0')"),
              std::string::npos);
    r.ShowReport();
    ASSERT_FALSE(memos.empty());
    EXPECT_EQ(memos[0], "Обновление справочников раздела <Тест>");
}

// Walks through the eight combinations of Beta being stored or not and of the two marks. Insert
// alone must leave a stored reference as it is, and change alone must not create a missing one.
TEST_F(ReferenceSetRunTest, TheMarksDecideWhatIsAddedAndWhatIsChanged) {
    const struct {
        bool stored, insert, edit;
        bool present;    // Beta is there afterwards
        bool rewritten;  // a changed caption of a stored Beta is put back
    } cases[] = {
        {false, true, false, true, false}, {false, false, true, false, false}, {false, true, true, true, false},
        {false, false, false, false, false}, {true, true, false, true, false},  {true, false, true, true, true},
        {true, true, true, true, true},     {true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + std::to_string(c.insert) + std::to_string(c.edit));
        // The cases share one database, so each begins with no definitions. The fields go first,
        // before the definitions they belong to.
        exec("DELETE FROM DefineSprFields");
        exec("DELETE FROM DefineSprInAnyTable");
        // A stored case is made by a full run, after which the caption of F2 is altered. Whether
        // "Старое" or the catalogue's "Сумма" is found later tells if Beta was rewritten.
        if (c.stored) {
            TReferenceSetRun first = run(rows(true, true));
            first.Run();
            exec("UPDATE DefineSprFields SET FieldNote = 'Старое' WHERE FieldName = 'F2'");
        }
        TReferenceSetRun r = run(rows(c.insert, c.edit));
        r.Run();
        EXPECT_TRUE(r.Errors().empty());
        EXPECT_EQ(definition("TOY_BETA") > 0, c.present);
        if (c.stored) {
            EXPECT_EQ(value("SELECT FieldNote FROM DefineSprFields WHERE FieldName = 'F2'").asString(),
                      c.rewritten ? "Сумма" : "Старое");
        }
        // Gamma takes both permissions from either mark.
        EXPECT_EQ(definition("TOY_GAMMA") > 0, c.stored || c.insert || c.edit);
        // Without a mark there is nothing to report, so the user gets a message box instead of the
        // report.
        if (!c.insert && !c.edit) {
            r.ShowReport();
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), "Не найдено справочников для обновления");
        }
    }
}

// F5 is the fifth of Beta's six fields, so when it is refused the definition and four fields have
// been written already. They must go with it, while Alpha before it and Gamma after it stay
// complete.
TEST_F(ReferenceSetRunTest, AFieldThatFailsTakesItsReferenceBackAndTheRunGoesOn) {
    // The trigger names the exception, so the exception is created first and dropped last. Both
    // are removed before the checks, so a failed assertion does not leave them in the database.
    exec("CREATE EXCEPTION TOY_REFUSED 'Пятое поле не принято'");
    exec("CREATE TRIGGER TOY_REFUSE_F5 FOR DefineSprFields BEFORE INSERT AS BEGIN IF (NEW.FieldName = 'F5') THEN "
         "EXCEPTION TOY_REFUSED; END");
    TReferenceSetRun r = run(rows(true, true));
    r.Run();
    exec("DROP TRIGGER TOY_REFUSE_F5");
    exec("DROP EXCEPTION TOY_REFUSED");
    EXPECT_EQ(definition("TOY_BETA"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE FieldName IN ('F2', 'F3', 'F4', 'F5')"), 0);
    EXPECT_EQ(fields("TOY_ALPHA"), 4);
    EXPECT_EQ(fields("TOY_GAMMA"), 1);
    // Beta's attribute went with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprAttr WHERE Name = 'Тест. Организация'"), 0);
    // One error, although the run goes over its rows twice.
    ASSERT_EQ(r.Errors().size(), 1u);
    // rfind with position 0 asks whether the text begins with these words. The rest of the message
    // comes from the database and is checked just for the field's name.
    EXPECT_EQ(r.Errors()[0].rfind("Ошибка: Бета: ", 0), 0u) << r.Errors()[0];
    EXPECT_NE(r.Errors()[0].find("F5"), std::string::npos) << r.Errors()[0];
    EXPECT_EQ(settings.IdSettingGroup, 77);
    r.ShowReport();
    EXPECT_NE(std::find(memos.begin(), memos.end(), r.Errors()[0]), memos.end());
}

// An exception between the passes stands for a program that was stopped. What the first pass wrote
// stays, because the rows have transactions of their own, and it is left with Alpha's link
// unfinished.
TEST_F(ReferenceSetRunTest, ARunEndedBetweenItsPassesIsFinishedByTheNextRunWithTheProposedMarks) {
    TReferenceSetRun r = run(rows(true, true));
    r.OnPassDone = [](int Pass) {
        if (Pass == 1) throw std::runtime_error("killed");
    };
    EXPECT_THROW(r.Run(), std::runtime_error);
    // The settings group goes back even when the run ends by an exception.
    EXPECT_EQ(settings.IdSettingGroup, 77);
    EXPECT_EQ(fields("TOY_ALPHA"), 4);
    EXPECT_EQ(fields("TOY_BETA"), 6);
    EXPECT_EQ(link("TOY_ALPHA", "IDBETA"), "3,0");
    TReferenceSetRun again(*shop, set());
    // The marks are those the dialog proposes, insert and change both set. Change is the one that
    // matters here, since the link is mended in a reference that is already stored.
    again.Rows = TReferenceSetRun::DialogRows(again.SprList());
    again.Run();
    // Beta and Gamma are found as the catalogue has them, so Alpha alone is reported.
    EXPECT_EQ(again.Result(), std::vector<std::string>{"Изменен справочник: Альфа"});
    EXPECT_EQ(link("TOY_ALPHA", "IDBETA"), "3," + std::to_string(definition("TOY_BETA")));
}

TEST_F(ReferenceSetRunTest, TheSetInstallsOnceAndASecondRunChangesNothing) {
    reference_set_checks::expectInstallsOnce(*shop, set());
}

// Another workstation starts the set while this one's run is between its
// passes: it is refused, naming the holder, and writes nothing; every
// definition, pick list, attribute and script is there once. Started again
// once this run is over, it runs.
TEST_F(ReferenceSetRunTest, ARunStartedOnAnotherWorkstationWhileOneRunsIsRefusedAndNothingIsAddedTwice) {
    // A second user with a shop of their own on the same database; runs made with other.shop count
    // as started on another computer.
    qx::test::OtherWorkstation other(*conn);
    other.SignIn("SKLAD2");
    TReferenceSetRun second(other.shop, set());
    second.Rows = rows(true, true);
    TReferenceSetRun r = run(rows(true, true));
    // Starting the second run inside the first one's callback puts it between the passes without
    // threads, so the clash comes out the same on each test run.
    r.OnPassDone = [&](int Pass) {
        if (Pass == 1) second.Run();
    };
    r.Run();
    EXPECT_TRUE(r.Errors().empty());
    ASSERT_EQ(second.Errors().size(), 1u);
    // The text up to the computer's name is fixed and is compared as a beginning; the name after
    // it depends on the machine.
    EXPECT_EQ(second.Errors()[0].rfind("Формирование справочников запущено на другом компьютере.\rДождитесь "
                                       "завершения, затем повторите попытку\rКомпьютер: ",
                                       0),
              0u)
        << second.Errors()[0];
    EXPECT_TRUE(second.Result().empty());
    // Checked twice: after the refused attempt, and again after the second run has gone through,
    // when it must find the rows there and add no doubles.
    auto once = [&] {
        for (const char* t : {"TOY_ALPHA", "TOY_BETA", "TOY_GAMMA"})
            EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(t)}}), 1)
                << t;
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Name = 'Тест. Пользователи'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprAttr WHERE Name = 'Тест. Организация'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ListScripts WHERE Name = 'TOYSCRIPT'"), 1);
    };
    once();
    // The same run object is used again. Its list of errors has to start afresh, or the earlier
    // refusal would still be in it.
    second.Run();
    EXPECT_TRUE(second.Errors().empty());
    once();
}

// The designer's item: the dialog key by key, then the process with its marks.
TEST_F(ReferenceSetRunTest, TheDesignersItemAsksForTheMarksAndRunsTheProcessWithThem) {
    const TReferenceSetInstaller* item = nullptr;
    // The installers offered for the kind may include other sets, so the toy one is picked by its
    // item name.
    for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
        if (i->ItemName == "itemToySpr") item = i;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption, "Формирование тестовых справочников");

    // Esc: nothing written, nothing said.
    app().responder().whenShown("frmShopAnyTableSprCreate").key(vk::Escape);
    // The dialog runs inside Install, so the reply to it, here Esc, has to be set up beforehand.
    item->Install(*shop);
    EXPECT_EQ(definition("TOY_ALPHA"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(memos.empty());

    std::vector<std::string> seen;
    // A script of keys and actions played on the open dialog in this order. Failures are noted in
    // seen and compared after Install has returned.
    app().responder()
        .whenShown("frmShopAnyTableSprCreate")
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            EXPECT_EQ(d.caption(), "Обновление справочников и настроек раздела <Тест>");
            EXPECT_TRUE(d.CheckBox1->checked());
            EXPECT_EQ(d.grd->FocusedColumn()->fieldName(), "ISINSERT");
            // The title column is there to be read.
            d.grd->setFocusedColumn(0);
            EXPECT_EQ(d.grd->FocusedColumn()->fieldName(), "ISINSERT");
        })
        // Alpha and Beta not to be added: Space walks down the column.
        .key(vk::Space)
        .key(vk::Space)
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            // After two presses of Space, which each turn a mark and go one row down, Alpha and
            // Beta have lost their insert mark and Gamma still has both.
            for (const TReferenceSetRow& r : d.Rows()) seen.push_back(r.Key + (r.IsInsert ? "+" : "-") + (r.IsEdit ? "+" : "-"));
            // On the last row Space turns the mark and stays.
            d.grd->setFocusedColumn(2);
            d.grd->setFocusedRow(2);
        })
        .key(vk::Space)
        .key(vk::Space)
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            // Two presses on the last row turn Gamma's change mark off and on again, so it is 1,
            // and the row is still Gamma because there is none to go down to.
            EXPECT_EQ(d.qSpr.fieldByName("SPRNAME").asString(), "GAMMA");
            EXPECT_EQ(d.qSpr.fieldByName("ISEDIT").asInteger(), 1);
            // The title of "Изменять?" turns the column over from the second row.
            d.grd->setFocusedRow(1);
            d.grd->titleClick(2, shift::None);
            // The click turned the change marks from the second row on: Alpha keeps "-+", Beta
            // goes from "-+" to "--" and Gamma from "++" to "+-".
            for (const TReferenceSetRow& r : d.Rows()) seen.push_back(r.Key + (r.IsInsert ? "+" : "-") + (r.IsEdit ? "+" : "-"));
            d.grd->titleClick(0, shift::None);
            d.CheckBox1->setChecked(false);
        })
        .key(vk::Return, shift::Ctrl);
    // The progress runs over every row twice, Beta with no mark among them.
    std::vector<std::string> caption;
    std::vector<std::pair<int, int>> progress;
    // Stands in for the program's screen and notes the caption and the positions of the progress.
    // A local class cannot use the test's variables, so the two lists are handed in by reference.
    struct Screen : TShopScreen {
        std::vector<std::string>& caption;
        std::vector<std::pair<int, int>>& seen;
        Screen(std::vector<std::string>& C, std::vector<std::pair<int, int>>& S) : caption(C), seen(S) {}
        struct P : TShopProgress {
            std::vector<std::pair<int, int>>& seen;
            explicit P(std::vector<std::pair<int, int>>& S) : seen(S) {}
            void SetPosition(int V) override {
                // The base class is told first; then the position is noted together with the
                // maximum of that moment.
                TShopProgress::SetPosition(V);
                seen.emplace_back(V, MaxValue());
            }
        };
        std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) override {
            caption.push_back(Setup.Caption);
            return std::make_unique<P>(seen);
        }
    };
    // The screen is handed over and the former one is given back, to be kept until Install has
    // returned.
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<Screen>(caption, progress));
    item->Install(*shop);
    SetShopScreen(std::move(previous));
    EXPECT_EQ(caption, std::vector<std::string>{"Обновление справочников раздела <Тест>"});
    // Three rows in two passes make 6 steps, and the position starts at 0. Rows without marks are
    // counted too, so the maximum does not depend on the marks.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    EXPECT_EQ(seen, (std::vector<std::string>{"ALPHA-+", "BETA-+", "GAMMA++", "ALPHA-+", "BETA--", "GAMMA+-"}));
    // Gamma was added (its marks say so); Alpha and Beta are not there to change.
    EXPECT_EQ(definition("TOY_ALPHA"), 0);
    EXPECT_EQ(definition("TOY_BETA"), 0);
    EXPECT_GT(definition("TOY_GAMMA"), 0);
    EXPECT_EQ(memos, (std::vector<std::string>{"Обновление справочников раздела <Тест>", "Добавлен справочник: Гамма"}));
    // No structure check was asked for.
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), "Тест закончен. Ошибок не найдено"), boxes.end());

    // Without the right the item's run is refused.
    user.Rights.SetText("");
    // Emptied so that the refusal is the one box counted. The dialog still opens and is accepted;
    // the right is asked for when the process is to run.
    boxes.clear();
    app().responder().whenShown("frmShopAnyTableSprCreate").key(vk::Return, shift::Ctrl);
    item->Install(*shop);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Проверьте свои права на работу в разделе: 394"), std::string::npos) << boxes[0];
}

TEST_F(ReferenceSetRunTest, TheCommandLineTakesKeysInAnyCaseAndRefusesUnknownOnesAndUsersWithoutTheRight) {
    const qx::modules::Process* p = qx::modules::FindProcess("TOYSPR");
    ASSERT_NE(p, nullptr);
    // Goes the way of the command line: the words are turned into the process's values and the
    // process is run for the given user, with its messages put in Protocol.
    auto words = [&](std::vector<std::string> W, TUser& U, std::vector<std::string>& Protocol) {
        return RunProcess(*p, ProcessValuesFromWords(*p, W), *shop, U, {}, Protocol);
    };
    std::vector<std::string> protocol;
    // One unknown key stops the whole call: alpha is known, yet it is not written. The message
    // names the key in upper case, whatever case it was typed in.
    EXPECT_FALSE(words({"TOYSPR", "/ADD=alpha,nosuch"}, user, protocol));
    ASSERT_FALSE(protocol.empty());
    EXPECT_NE(protocol.back().find("Справочник <NOSUCH> не найден"), std::string::npos) << protocol.back();
    EXPECT_EQ(definition("TOY_ALPHA"), 0);

    protocol.clear();
    // A user with no rights set, so the refusal rests on the user passed in and not on the
    // fixture's own.
    TUser clerk;
    EXPECT_FALSE(words({"TOYSPR", "/ADD=alpha"}, clerk, protocol));
    EXPECT_EQ(protocol.back(), "ОШИБКА: TOYSPR: Проверьте свои права на работу в разделе: 394");
    EXPECT_EQ(definition("TOY_ALPHA"), 0);

    protocol.clear();
    // Keys may be parted by a comma or a semicolon. A reference that is in neither list is left
    // alone, so Gamma is not written although its catalogue line takes both permissions.
    EXPECT_TRUE(words({"TOYSPR", "/ADD=alpha;Beta", "/CHANGE=ALPHA,beta", "/CHECK"}, user, protocol));
    EXPECT_GT(definition("TOY_ALPHA"), 0);
    EXPECT_GT(definition("TOY_BETA"), 0);
    EXPECT_EQ(definition("TOY_GAMMA"), 0);
    EXPECT_EQ(link("TOY_ALPHA", "IDBETA"), "3," + std::to_string(definition("TOY_BETA")));
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "Добавлен справочник: Альфа"), protocol.end());
    // The structure check made the tables.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name IN ('TOY_ALPHA', 'TOY_BETA')"), 2);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Тест закончен. Ошибок не найдено"), boxes.end());
}

// The text is cut at each single space. "a  b" therefore has an empty word between its two spaces
// and "a b" has none, which is why the empty flag is found in the first and not in the second.
TEST(ReferenceCatalogueTest, FlagsAreWholeWordsBetweenSingleSpaces) {
    EXPECT_TRUE(CatalogueHasFlag("req uniq", "uniq"));
    EXPECT_FALSE(CatalogueHasFlag("req uniq2", "uniq"));
    EXPECT_FALSE(CatalogueHasFlag("requniq", "uniq"));
    EXPECT_TRUE(CatalogueHasFlag("", ""));
    EXPECT_TRUE(CatalogueHasFlag("a  b", ""));
    EXPECT_FALSE(CatalogueHasFlag("a b", ""));
    EXPECT_EQ(CatalogueFlagValue("req page=2 kind=3", "page"), "2");
    EXPECT_EQ(CatalogueFlagValue("req page= kind=3", "page"), "");
    // The name must match in full up to the equals sign, so pages=2 is passed over. When a name
    // comes twice the first one counts, and a bare name or an empty value gives an empty text.
    EXPECT_EQ(CatalogueFlagValue("pages=2 page=3", "page"), "3");
    EXPECT_EQ(CatalogueFlagValue("page=1 page=2", "page"), "1");
    EXPECT_EQ(CatalogueFlagValue("if=!exists:X", "if"), "!exists:X");
    EXPECT_EQ(CatalogueFlagValue("page", "page"), "");
}

// The faulty texts are, in order: an unknown value in a table's condition, in a field's link and
// in a script line, an unknown step, an unknown permission word, an unknown line letter, an
// unknown setting type, and a key that repeats an earlier one in another case.
TEST(ReferenceCatalogueTest, NamesNoHookHasAndLinesThatAreNoLinesAreRefused) {
    TReferenceCatalogueHooks hooks;
    hooks.Values["KNOWN"] = [](TReferenceSetWork&) { return std::string("1"); };
    for (const char* text : {"K|1|A|А|marks\nT|X|x|NAME||||1|builder|if=NOSUCH",
                             "K|1|A|А|marks\nT|X|x|NAME||||1|builder|\nB|1|F|0|10|Ф|60|||1,@NOSUCH|||||",
                             "K|1|A|А|marks\nT|X|x|NAME||||1|builder|\nX|OnActivateScript|  a := {@NOSUCH};",
                             "K|1|A|А|marks\nP|before|NOSUCH", "K|1|A|А|sometimes", "K|1|A|А|marks\nZ|what",
                             "K|1|A|А|marks\nR|setting|colour|S|K|1|c|", "K|1|A|А|marks\nK|2|a|Б|marks"}) {
        TReferenceCatalogue c;
        // Add takes the text without complaint and stands outside the expectation; the refusal
        // comes from Build, once the text is read as a whole.
        c.Add("bad", text, hooks);
        EXPECT_THROW(c.Build(), TReferenceCatalogueError) << text;
    }
    TReferenceCatalogue good;
    good.Add("good", "K|1|A|А|marks\nT|X|x|NAME||||1|builder|\nB|1|F|0|{@KNOWN}0|Ф|60|||1,@KNOWN|||||", hooks);
    EXPECT_NO_THROW(good.Build());
    ASSERT_NE(good.FindKey("a"), nullptr);
    // Build checks that the name KNOWN has a hook but leaves the text as it is. The value is put
    // in later, when the reference is written, so it can depend on the shop of that run.
    EXPECT_EQ(good.FindKey("a")->Tables.at(0).Fields.at(0).Length, "{@KNOWN}0");
}

} // namespace
