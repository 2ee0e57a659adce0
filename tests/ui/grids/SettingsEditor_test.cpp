/*
 * Drives the settings editor, its card for one setting and the name-replacement dialog through
 * their real forms on a test database. Modal windows are answered by responders queued before the
 * call that opens them, and message boxes go to a handler that records the text and returns a
 * button number. The editor tests share one database per suite, so its setting and audit rows are
 * emptied before each test. Results are then read back with plain SQL or through the settings
 * store, because what was written matters more than what the window showed.
 */
#include "ui/grids/SettingsEditor.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/SettingSecret.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "support/MainConnectionDatabase.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/ReplaceNameInSetting.h"
#include "ui/grids/csPanelCode.h"
#include "references/ReferencesSchema.h"
#include "trade/core/TradeCoreSchema.h"
#include "users/UserSchema.h"
#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Reads one value as text. A null comes back as "<null>", so an expected empty string is not
// satisfied by a null column.
std::string cell(const char* sql, const TSqlParamValues& params = {}) {
    qx::db::Value v = SelectOneValue(MainConnectionName, sql, params);
    return v.isNull() ? std::string("<null>") : v.asString();
}

// The database is created once for the suite, while the store, the message handler and the
// editor's installation are renewed for each test. Anything a test adds to the schema, such as a
// trigger, stays for the next ones unless it is dropped.
class SettingsEditorFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Group 3 is the only named group here; tests use it both for the caption and as the
        // target of reference settings.
        base = new MainConnectionDatabase({"INSERT INTO SettingGroup VALUES (3, 'Зарплата')"},
                                          {schema::coreDataSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        SetSettingSecretKey(std::string(32, 'k'));
        // Every box is answered with 1, which is OK or "Да", and its text is kept for later
        // checks.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
        store.DatabaseName = MainConnectionName;
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM CommonSetting"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM COMMONSETTINGAction"));
        InstallSettingsEditor();
    }
    void TearDown() override {
        SetSettingsEditorWindow(nullptr);
        // The handler captures this fixture, so it may not stay installed after it. This also
        // removes a handler a test has put in its place.
        SetMessageHandler(previous);
        SetSettingSecretKey("");
        app().reset();
    }
    // Writes a row directly, past the store, so a test can plant values the editor itself would
    // not save, such as "7:05". The name is bound twice and serves as the note too; VarText is not
    // filled.
    void addRow(int id, const char* section, const char* name, int type, const char* value, const char* info = "",
                int group = 0) {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarNote, VarInfo, "
                                "IdSettingGroup) VALUES (:Id, :S, :N, :T, :V, :N, :I, :G)",
                                {{"Id", qx::db::Value(id + 100000)},  // clear of the generator's ids
                                 {"S", qx::db::Value(section)},
                                 {"N", qx::db::Value(name)},
                                 {"T", qx::db::Value(type)},
                                 {"V", qx::db::Value(value)},
                                 {"I", qx::db::Value(info)},
                                 {"G", qx::db::Value(group)}}));
    }
    // Opens the editor on a section, runs Fn in it.
    void inEditor(const char* section, int group, const char* filter, std::function<void(TfrmModifySetting&)> fn) {
        // The window is modal, so the responder is queued first and Fn runs inside EditSection.
        // Captured variables are therefore filled once the call returns. Cancel only closes the
        // window: what a card saved in the meantime remains stored. A failed ASSERT in Fn leaves
        // just Fn, and the window is still closed.
        app().responder().whenShown("TfrmModifySetting").action([&](Form& f) {
            fn(static_cast<TfrmModifySetting&>(f));
            f.setModalResult(mr::Cancel);
        });
        store.EditSection(section, group, filter);
    }

    static inline MainConnectionDatabase* base = nullptr;
    TcsCommonSetting store;
    MessageHandler previous;
    std::vector<std::string> boxes;
};

// A colour setting's value is shown in its colour; another setting's is not.
TEST_F(SettingsEditorFormTest, AColourSettingsValueIsShownInItsColour) {
    // Both rows hold the same text and differ only in kind, 11 being the colour, so the background
    // can come only from the kind.
    addRow(1, "ЦВЕТА", "A", 11, "255");
    addRow(2, "ЦВЕТА", "B", 1, "255");
    std::vector<qx::ui::Color> backgrounds;
    inEditor("ЦВЕТА", 0, "", [&](TfrmModifySetting& f) {
        f.grdSetting1Enter();
        int col = -1;
        for (int c = 0; c < f.grdSetting->columnCount(); ++c)
            if (f.grdSetting->column(c)->fieldName() == "VARVALUE" || f.grdSetting->column(c)->fieldName() == "VarValue")
                col = c;
        ASSERT_GE(col, 0);
        // The styles are copied out here because the grid is not to be used after the window has
        // closed.
        for (int r = 0; r < f.grdSetting->rowCount(); ++r) backgrounds.push_back(f.grdSetting->cellStyle(r, col).background);
    });
    ASSERT_EQ(backgrounds.size(), 2u);
    EXPECT_EQ(backgrounds[0], qx::ui::Color(255));
    EXPECT_NE(backgrounds[1], qx::ui::Color(255));
}

TEST_F(SettingsEditorFormTest, SectionsOfTheGroupAndTheirSettingsWithTheirShownValues) {
    // The mask is 21 asterisks while this stored text has 13 characters, so its length gives
    // nothing away.
    addRow(1, "ПРАЙС", "A", 13, "enc1:whatever");
    addRow(2, "ПРАЙС", "B", 9, "", "l1\r\nl2\r\nl3");
    addRow(3, "ПОЧТА", "C", 1, "x", "", 3);
    // addRow leaves VarText empty, and a memo setting is shown by that column, not by its value.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarText = 'l1 ...' WHERE VarName = 'B'"));
    std::vector<std::string> sections, shown;
    bool insertLockedInSections = false, insertFreeInSettings = false;
    inEditor("", 0, "", [&](TfrmModifySetting& f) {
        for (f.qType.first(); !f.qType.eof(); f.qType.next()) sections.push_back(f.qType["SECTION"].asString());
        // The loop has run the sections to their end. The settings query follows the current
        // section, so it is moved back to one before the settings are read.
        f.qType.first();
        for (f.qPar.first(); !f.qPar.eof(); f.qPar.next()) shown.push_back(f.qPar["VARVALUE"].displayText());
        // The single navigator serves both grids, and entering a grid decides what it acts on:
        // inserting is locked for sections and released for settings.
        f.BDBGrid1Enter();
        insertLockedInSections = !f.DBNavigator11->Buttons(nbInsert1)->enabled();
        f.grdSetting1Enter();
        insertFreeInSettings = f.DBNavigator11->Buttons(nbInsert1)->Locked() == false;
    });
    EXPECT_EQ(sections, std::vector<std::string>{"ПРАЙС"});  // ПОЧТА is of group 3
    EXPECT_EQ(shown, (std::vector<std::string>{std::string(21, '*'), "l1 ..."}));
    EXPECT_TRUE(insertLockedInSections);
    EXPECT_TRUE(insertFreeInSettings);

    std::string caption;
    inEditor("", 3, "", [&](TfrmModifySetting& f) {
        caption = f.caption();
        sections.clear();
        for (f.qType.first(); !f.qType.eof(); f.qType.next()) sections.push_back(f.qType["SECTION"].asString());
    });
    EXPECT_EQ(caption, "Настройка параметров по разделу Зарплата");
    EXPECT_EQ(sections, std::vector<std::string>{"ПОЧТА"});
}

TEST_F(SettingsEditorFormTest, EachKindOpensAndSavesThroughItsEditor) {
    // Each row is a stored value, its VarInfo and what OK makes of it without any typing. Saving
    // normalizes: "12.50" becomes "12.5" and "7:05" becomes "07:05". Kind 6 stores a position
    // counted from 0, so 1 means Второй. Kind 8 turns "9,3,abc" into ",3,": 9 has no record, abc
    // is no number, and the ids that stay are enclosed in commas. Kind 9 keeps its lines in
    // VarInfo and only a summary in VarText.
    struct Case {
        int type;
        const char* stored;
        const char* info;
        const char* editor;  // class of the card's editor
        const char* saved;   // VarValue after OK without a change
        const char* text;    // VarText after OK ("-" not checked)
    } cases[] = {
        {0, "Yes", "", "TcsCheckBox", "Да", "-"},  // the store's reading: Y is true
        {0, "нет", "", "TcsCheckBox", "Нет", "-"},
        {1, "abc", "", "TcsTextEdit", "abc", "-"},
        {2, "12", "", "TEditNumber", "12", "-"},
        {3, "12.50", "", "TEditNumber", "12.5", "-"},
        {4, "2.125", "", "TEditNumber", "2.125", "-"},
        {6, "1", "Первый\r\nВторой", "TqxCombobox", "1", "Второй"},
        {7, "3", "TableName=SettingGroup\r\nFieldName=Name", "TcsPanelCode", "3", "Зарплата"},
        {8, "9,3,abc", "TableName=SettingGroup\r\nFieldName=Name\r\nFieldId=Id", "TcsPanelFewCode", ",3,", "Зарплата"},
        {9, "", "l1\r\nl2", "TcsPanelEditMemo", "", "l1 ..."},
        {11, "255", "", "TColorComboBox", "255", "-"},
        {12, "7:05", "", "TcsTimeEdit", "07:05", "-"},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Rows of earlier cases stay in the section, so each case takes its own name, from V101 to
        // V112.
        std::string name = "V" + std::to_string(++id);
        addRow(id, "ВИДЫ", name.c_str(), c.type, c.stored, c.info);
        std::string editor;
        inEditor("ВИДЫ", 0, "", [&](TfrmModifySetting& f) {
            // The editor opens on the section's first setting, which belongs to an earlier case
            // from the second round on.
            ASSERT_TRUE(f.qPar.locate("VARNAME", qx::db::Value(name)));
            // Queued inside the outer action, since the card opens only when the edit command
            // below runs.
            app().responder().whenShown("TfrmModifySettingKart").action([&](Form& k) {
                auto& kart = static_cast<TfrmModifySettingKart&>(k);
                editor = kart.ValueEditor()->className();
                EXPECT_FALSE(kart.edtVarName->enabled());
                kart.BtnOk1->click();
            });
            f.DBNavigator11BtnEdit();
        });
        // If the editor differs, the last message box is printed, as it may hold the reason.
        EXPECT_EQ(editor, c.editor) << (boxes.empty() ? std::string() : boxes.back());
        TSqlParamValues p{{"N", qx::db::Value(name)}};
        EXPECT_EQ(cell("SELECT VarValue FROM CommonSetting WHERE VarName = :N", p), *c.saved ? c.saved : "");
        if (std::string(c.text) != "-") {
            EXPECT_EQ(cell("SELECT VarText FROM CommonSetting WHERE VarName = :N", p), c.text);
        }
        // Action 1 is an edit. It is logged even when OK leaves the value as it was, as with
        // "abc".
        EXPECT_EQ(cell("SELECT IdAction FROM COMMONSETTINGAction WHERE VarName = :N", p), "1");
        EXPECT_TRUE(store.Changed);
    }
}

TEST_F(SettingsEditorFormTest, APasswordIsShownMaskedAndStoredProtected) {
    // Goes through the store and not addRow, because a password has to be protected on its way
    // into the table.
    ASSERT_TRUE(store.AddSetting("ПОЧТА", "PWD", nullptr, 13, "s3cret", "Пароль"));
    std::string shown;
    char32_t mask = 0;
    inEditor("ПОЧТА", 0, "", [&](TfrmModifySetting& f) {
        app().responder().whenShown("TfrmModifySettingKart").action([&](Form& k) {
            auto& kart = static_cast<TfrmModifySettingKart&>(k);
            // The card shows the readable password in an ordinary edit box and hides it only by
            // the mask character, so text() returns the real value.
            auto* e = dynamic_cast<Edit*>(kart.ValueEditor());
            ASSERT_NE(e, nullptr);
            shown = e->text();
            mask = e->passwordChar();
            e->setText("n3w");
            kart.BtnOk1->click();
        });
        f.DBNavigator11BtnEdit();
    });
    EXPECT_EQ(shown, "s3cret");
    EXPECT_EQ(mask, U'*');
    std::string stored = cell("SELECT VarValue FROM CommonSetting WHERE VarName = 'PWD'");
    EXPECT_TRUE(IsProtectedSettingSecret(stored));
    std::string v;
    // Reading through the store proves the new value can be opened again, and not merely that it
    // looks protected.
    store.ReadPassword("ПОЧТА", "PWD", v, "", "Пароль");
    EXPECT_EQ(v, "n3w");
    // The audit row records that the password changed but never its text.
    EXPECT_EQ(cell("SELECT NewVarValue FROM COMMONSETTINGAction WHERE VarName = 'PWD'"), "*****");
}

TEST_F(SettingsEditorFormTest, APasswordThisWorkstationCannotOpenIsKeptWhenNothingNewIsTyped) {
    ASSERT_TRUE(store.AddSetting("ПОЧТА", "PWD2", nullptr, 13, "s3cret", "Пароль"));
    // Kept as the exact stored text, so that even protecting the same password anew would show as
    // a difference.
    const std::string before = cell("SELECT VarValue FROM CommonSetting WHERE VarName = 'PWD2'");
    SetSettingSecretKey(std::string(32, 'z'));  // another workstation's key
    // Starts as a value the card cannot give here, so the empty text checked below proves that the
    // card was opened and read.
    std::string shown = "?";
    inEditor("ПОЧТА", 0, "", [&](TfrmModifySetting& f) {
        f.qPar.locate("VARNAME", qx::db::Value("PWD2"));
        app().responder().whenShown("TfrmModifySettingKart").action([&](Form& k) {
            auto& kart = static_cast<TfrmModifySettingKart&>(k);
            shown = dynamic_cast<Edit*>(kart.ValueEditor())->text();
            // The box is empty because the value could not be opened, not because the person
            // cleared it; saving that emptiness would destroy a password other workstations can
            // still read.
            kart.BtnOk1->click();
        });
        f.DBNavigator11BtnEdit();
    });
    EXPECT_EQ(shown, "");
    EXPECT_EQ(cell("SELECT VarValue FROM CommonSetting WHERE VarName = 'PWD2'"), before);
}

TEST_F(SettingsEditorFormTest, AFailingWriteLeavesNeitherTheChangeNorAnAuditRow) {
    // The row's write fails, or the audit row's after it.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE EXCEPTION E_REFUSED 'refused'"));
    // Refuses the setting's own update when the typed value is "row", so nothing has been written
    // by then.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE TRIGGER TR_SETTING FOR CommonSetting BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.VarValue = 'row') THEN EXCEPTION E_REFUSED; END"));
    // Lets an update to "log" through and refuses the audit row after it. The old value survives
    // only if both writes belong to one transaction that is rolled back.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE TRIGGER TR_SETTINGLOG FOR COMMONSETTINGAction BEFORE INSERT AS "
                                        "BEGIN IF (NEW.NewVarValue = 'log') THEN EXCEPTION E_REFUSED; END"));
    addRow(1, "ПРАЙС", "A", 1, "old");
    for (const char* typed : {"row", "log"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        inEditor("ПРАЙС", 0, "", [&](TfrmModifySetting& f) {
            app().responder().whenShown("TfrmModifySettingKart").action([&](Form& k) {
                auto& kart = static_cast<TfrmModifySettingKart&>(k);
                static_cast<Edit*>(kart.ValueEditor())->setText(typed);
                kart.BtnOk1->click();
            });
            f.DBNavigator11BtnEdit();
        });
        EXPECT_EQ(cell("SELECT VarValue FROM CommonSetting WHERE VarName = 'A'"), "old");
        EXPECT_EQ(cell("SELECT COUNT(*) FROM COMMONSETTINGAction"), "0");
        ASSERT_EQ(boxes.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the database's own wording open.
        EXPECT_EQ(boxes[0].rfind("Ошибка при записи данных: <", 0), 0u);
    }
    // The database outlives this test and SetUp empties rows only, so the triggers would otherwise
    // remain for the tests that follow.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DROP TRIGGER TR_SETTING"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DROP TRIGGER TR_SETTINGLOG"));
}

TEST_F(SettingsEditorFormTest, InsertOffersNoListKindsAndAFilteredEditorHasNoInsert) {
    addRow(1, "ПРАЙС", "A", 1, "a");
    inEditor("ПРАЙС", 0, "", [&](TfrmModifySetting& f) {
        app().responder().whenShown("TfrmModifySettingKart").action([&](Form& k) {
            auto& kart = static_cast<TfrmModifySettingKart&>(k);
            // Kinds 6, 7 and 8 choose from a list or a table described in VarInfo, and the card
            // does not offer them for a new setting; the other kinds from 0 to 13 stay available.
            for (int kind = 0; kind < 14; ++kind)
                EXPECT_EQ(kart.cmbVarType->IsItemDisabled(kind), kind == 6 || kind == 7 || kind == 8) << kind;
            EXPECT_TRUE(kart.edtVarName->enabled());
            static_cast<Edit*>(kart.ValueEditor())->setText("v");
            // Typed keys go to the active control, so focus is set before each text. The chained
            // steps run in the order written, with OK last.
            kart.setActiveControl(kart.edtVarName);
        })
            .type("newone")  // upper-cased as typed
            .action([&](Form& k) { k.setActiveControl(static_cast<TfrmModifySettingKart&>(k).edtVarNote); })
            .type("Новая")
            .action([&](Form& k) { static_cast<TfrmModifySettingKart&>(k).BtnOk1->click(); });
        f.DBNavigator11BtnInsert();
    });
    EXPECT_EQ(cell("SELECT VarValue FROM CommonSetting WHERE Section = 'ПРАЙС' AND VarName = 'NEWONE'"), "v");
    EXPECT_EQ(cell("SELECT VarNote FROM CommonSetting WHERE VarName = 'NEWONE'"), "Новая");
    // Action 2 marks an insertion, where an edit is logged as 1.
    EXPECT_EQ(cell("SELECT IdAction FROM COMMONSETTINGAction WHERE VarName = 'NEWONE'"), "2");

    // Starts as true, so the check cannot pass if the window never opens.
    bool insertShown = true;
    inEditor("ПРАЙС", 0, "VarName <> 'A'",
             [&](TfrmModifySetting& f) { insertShown = f.DBNavigator11->Buttons(nbInsert1)->visible(); });
    EXPECT_FALSE(insertShown);
}

TEST_F(SettingsEditorFormTest, DeletingASectionRemovesOnlyTheRowsOfTheEditorsGroupAndFilter) {
    addRow(1, "ПРАЙС", "A", 1, "a");
    addRow(2, "ПРАЙС", "B", 1, "b");
    addRow(3, "ПРАЙС", "C", 1, "c", "", 3);
    // Of the three rows only A is in group 0 and passes the filter. B is excluded by the filter
    // and C by its group, so both must survive although they share the section.
    inEditor("ПРАЙС", 0, "VarName <> 'B'", [&](TfrmModifySetting& f) {
        f.itemSectionDeleteClick();  // the box is answered "Да"
    });
    // The inner query sorts the names first, which makes the joined list comparable as one string.
    EXPECT_EQ(cell("SELECT LIST(VarName) FROM (SELECT VarName FROM CommonSetting ORDER BY VarName)"), "B,C");
    EXPECT_TRUE(store.Changed);
}

// Del on a setting asks "Удалить запись ?" under the window's caption; "Нет"
// keeps the row, "Да" removes it and the store counts as changed.
TEST_F(SettingsEditorFormTest, DelRemovesTheCurrentSettingAfterTheQuestion) {
    addRow(1, "ПРАЙС", "A", 1, "a");
    addRow(2, "ПРАЙС", "B", 1, "b");
    std::vector<std::string> asked;
    int answer = 2;  // "Нет"
    // Takes the place of the fixture's handler in order to choose the answer and record the
    // caption. The answer is captured by reference, so changing the variable later is enough for
    // the second round.
    SetMessageHandler([&](const MessageRequest& r) {
        asked.push_back(r.caption + ": " + r.text);
        return answer;
    });
    // Del acts on whichever control has the focus, so the window is shown and the settings grid
    // focused before the key is sent. Moving to the first row makes A the one asked about.
    auto pressDel = [&](TfrmModifySetting& f) {
        f.show();
        f.grdSetting->setFocus();
        f.qPar.first();
        f.pressKey(vk::Delete);
    };
    inEditor("ПРАЙС", 0, "", pressDel);
    EXPECT_EQ(asked, std::vector<std::string>{"Настройка параметров: Удалить запись ?"});
    EXPECT_EQ(cell("SELECT COUNT(*) FROM CommonSetting"), "2");
    // Checked between the rounds: a refused question must not make the program believe its
    // settings were altered.
    EXPECT_FALSE(store.Changed);
    answer = 1;  // "Да"
    inEditor("ПРАЙС", 0, "", pressDel);
    EXPECT_EQ(cell("SELECT LIST(VarName) FROM CommonSetting"), "B");
    EXPECT_TRUE(store.Changed);
}

// Stands outside the editor's fixture, so it resets the application and swaps the message handler
// itself, and restores both at the end.
TEST(ReplaceNameInSetting, OkChecksInOrderAndKeepsTheFragments) {
    app().reset();
    std::vector<std::string> boxes;
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    // The dialog takes its starting text from the report variables, so this is set before
    // FormShow.
    ReportVariables().Set("rnis_Name1", ::Variant(std::string("старое")));
    auto* f = app().createForm<TfrmReplaceNameInSetting>("frmReplace");
    // With the pickers hidden their checks do not apply, and the dialog can be tested without any
    // reference tables.
    f->pnlTypeOper->setVisible(false);
    f->pnlShops->setVisible(false);
    f->pnlBuhBooks->setVisible(false);
    f->pnlFirm->setVisible(false);
    f->FormShow();
    EXPECT_EQ(f->edtName1->text(), "старое");
    // The steps build on each other: each one supplies what the previous warning asked for, so the
    // next check in the order is reached. That order is mode, first fragment, second fragment,
    // code. A null focus means the focus is not compared.
    struct Step {
        std::function<void()> change;
        const char* warning;  // "" when OK closes
        Control* focus;
    } steps[] = {
        {[&] { f->edtName1->setText(""); }, "Не указан ни один из режимов замены", nullptr},
        {[&] { f->chbInMenu->setChecked(true); }, "Укажите фрагмент наименования", f->edtName1},
        {[&] { f->edtName1->setText("ООО"); }, "Укажите фрагмент наименования", f->edtName2},
        {[&] { f->edtName2->setText("АО"); }, "Укажите последние цифры кода", f->edtCode},
        {[&] { f->edtCode->setText("01"); }, "", nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.warning);
        s.change();
        boxes.clear();
        // Boxes and result are cleared before each OK, so that neither a previous warning nor a
        // previous result can decide this step.
        f->setModalResult(mr::None);
        f->BtnOk1Click();
        if (*s.warning) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], s.warning);
            EXPECT_EQ(f->modalResult(), mr::None);
            if (s.focus) {
                EXPECT_EQ(f->activeControl(), s.focus);
            }
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(f->modalResult(), mr::Ok);
        }
    }
    // A successful OK writes the fragments back to the variables they were read from, ready for
    // the next opening.
    EXPECT_EQ(ReportVariables().Get("rnis_Name1").toString(), "ООО");
    EXPECT_EQ(ReportVariables().Get("rnis_Name2").toString(), "АО");
    // With the owner picker the fragments may be empty; the owner is needed.
    f->pnlFirm->setVisible(true);
    f->edtName1->setText("");
    f->edtName2->setText("");
    boxes.clear();
    f->setModalResult(mr::None);
    f->BtnOk1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Выберите код организации из справочника");
    delete f;
    SetMessageHandler(previous);
    app().reset();
}

// The pickers work on the program's own tables: the object of accounting is
// cleared, the owner is found by the stored id within the owners' reference,
// and a typed code finds the owner only in that reference.
TEST(ReplaceNameInSetting, ShowsWithItsPickersOnTheProgramsTables) {
    // This test has its own database. Records 7 and 8 lie in the same table and differ by Id_Type,
    // 12 being the one the owner picker accepts, so a lookup by code alone would wrongly find 8.
    MainConnectionDatabase base({"INSERT INTO Type_oper (Id, Code, Name, Status, Has_row) VALUES (1, '01', 'Склад', 0, 1)",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7, 12, '001', "
                                 "'ООО Ромашка', 0)",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8, 5, '002', "
                                 "'Не владелец', 0)"},
                                {schema::coreDataSchema(), schema::userSchema(), schema::tradeCoreSchema(),
                                 schema::referencesSchema()});
    app().reset();
    std::vector<std::string> boxes;
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    // The id is stored as text and the picker has to turn it into record 7 when the dialog is
    // shown.
    ReportVariables().Set("rnis_IdFirm", ::Variant(std::string("7")));
    auto* f = app().createForm<TfrmReplaceNameInSetting>("frmReplace");
    ASSERT_NO_THROW(f->FormShow());
    // The box text is read only if the check fails, and then there is at least one box, so front()
    // has something to return.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(f->pnlTypeOper->IdValue(), 0);
    EXPECT_EQ(f->pnlFirm->IdValue(), 7);
    EXPECT_EQ(f->pnlFirm->NameEdit()->text(), "ООО Ромашка");
    f->pnlTypeOper->SetCodeText("01");
    EXPECT_EQ(f->pnlTypeOper->IdValue(), 1);
    f->pnlFirm->SetCodeText("002");  // a record of another reference is no owner
    EXPECT_NE(f->pnlFirm->IdValue(), 8);
    f->pnlFirm->SetCodeText("001");
    EXPECT_EQ(f->pnlFirm->IdValue(), 7);
    // The dialog and its pickers use the database above, so they are removed before it is closed
    // at the end of the test.
    delete f;
    SetMessageHandler(previous);
    app().reset();
}

TEST_F(SettingsEditorFormTest, TheSettingsFollowTheChosenSection) {
    addRow(1, "АЛЬФА", "A1", 1, "a");
    addRow(2, "БЕТА", "B1", 1, "b");
    addRow(3, "БЕТА", "B2", 1, "c");
    std::vector<std::vector<std::string>> seen;
    inEditor("", 0, "", [&](TfrmModifySetting& f) {
        // Reads the settings query from its start each time, so every call reports what belongs to
        // the section current at that moment.
        auto names = [&] {
            std::vector<std::string> n;
            for (f.qPar.first(); !f.qPar.eof(); f.qPar.next()) n.push_back(f.qPar["VARNAME"].asString());
            return n;
        };
        // Taken before any row is chosen: the editor opens on the first section with its settings
        // already loaded.
        seen.push_back(names());
        f.grdSection->setFocusedRow(1);  // a click on the second section
        seen.push_back(names());
        // Going back shows that the list is replaced on every move and not added to: A1 alone
        // again after B1 and B2.
        f.grdSection->setFocusedRow(0);
        seen.push_back(names());
    });
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"A1"}, {"B1", "B2"}, {"A1"}}));
}

}  // namespace
