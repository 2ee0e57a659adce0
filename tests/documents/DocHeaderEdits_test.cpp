// The header edits of the document form: the payment term typed on screen,
// the reserve date and hour of an order, the note picker, the change-focus
// scripts of the header controls, the quick-input focus move after the
// chooser, and the currency with its rate and the rows it re-prices.

#include "ReestrCommandsFixture.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "documents/DocumentSettings.h"
#include "documents/csDocument.h"
#include "documents/ShopInvoice.h"
#include "documents/forms/DocHeader.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/WindowHelpers.h"
#include "platform/value/FieldText.h"
#include "references/CurrencyPanel.h"
#include "references/ReferenceSettings.h"
#include "references/SystemAnyTables.h"
#include "references/csCurrency.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"

#include <algorithm>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Drives the document form the way a user reaches it, through the register's insert, edit and view
// commands. A test first changes the tables, rebuilds the business object if the operation kind
// changed, opens the register and queues a script for "frmDoc". The command click then shows the
// form and plays that script while the click is still running. The lambdas therefore copy what
// they read into locals, and most expectations are checked after the click has returned.
class DocHeaderEditsTest : public ReestrCommandsFixture {
protected:
    // The base fixture comes first because it supplies the database and the user that the rest of
    // the setup changes. The table updates stand before reopenShop, since the operation kinds are
    // read when the business object is built.
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // Kind 1 gets rights group 7, the same number that opens the rights text set below, and
        // object 3 as its corresponding object. Both columns go back to NULL in TearDown.
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        exec("UPDATE Type_oper SET Type_Spr = 3, CodeSprDefault = NULL WHERE Id = 3");
        exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (31, 3, '31', 'Поставщик Б') MATCHING (Id)");
        // Adding a column that already exists is an error in Firebird, so the system table is
        // asked first. It keeps unquoted names in upper case, hence the upper-case literals.
        if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'COMMONSPR' AND "
                  "RDB$FIELD_NAME = 'SROKOPL'")
                .asInt64() == 0)
            exec("ALTER TABLE CommonSpr ADD SrokOpl INTEGER");
        // The two counterparties get different numbers of days, so a switch between them would
        // show in the proposed term: from 01.03.2027, 10 days give 11.03.2027 and 3 days give
        // 04.03.2027.
        exec("UPDATE CommonSpr SET SrokOpl = 10 WHERE Id = 31");
        exec("UPDATE CommonSpr SET SrokOpl = 3 WHERE Id = 30");
        reopenShop();
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        // Report variables are reached through a global accessor, so the value is blanked here to
        // keep a name recorded by an earlier test from being taken for a result of this one.
        ReportVariables().Set("LEFTCONTROL", Variant(""));
    }
    void TearDown() override {
        // Undoes the columns of kind 1 that several tests change. Columns outside this list, such
        // as UseSF and LetSelectTypeCena, have to be reset by the test that sets them.
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL, UseSrokOpl = 0, IsInvoice = 0, SettingValues = NULL, "
             "IdReestrFieldsInDoc = NULL WHERE Id = 1");
        exec("UPDATE Type_oper SET Type_Spr = 3, CodeSprDefault = NULL WHERE Id = 3");
        // The registry holds a plain pointer, so the name is cleared before the local database is
        // destroyed. The base teardown runs last because the statements above still need the
        // connection.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // The kinds are read again by a new business object.
    void reopenShop() {
        // MainShop and the DBTEMP registration are plain pointers to objects owned by the fixture,
        // so both are set again after each rebuild. Settings put directly on the old shop object
        // are gone afterwards and have to be set after this call.
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    // Opens the register of kind 1, loads its objects and routes the OpenDoc hook to the real
    // document opening. The result may be null, which callers assert. The hook captures the
    // fixture and the window, so neither may go away while the commands can still be used.
    TfrmReestr* editsRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // Gives a NULL date its own text, so a cleared field can be told from a stored one. Minutes
    // are "nn" because "mm" is the month in this format; a date without a time ends in 00:00.
    static std::string dateText(const qx::db::DataSet& h, const char* Field) {
        const qx::db::Field& f = h.fieldByName(Field);
        return f.isNull() ? std::string("null") : FormatDateTime("dd.mm.yyyy hh:nn", f.asDateTime());
    }
    // Members are destroyed in reverse order, so the folder declared first outlives the local
    // database that works in it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// The counterparty's days give the payment term until the user types one on
// screen; the header write copies the edit, and a hidden edit gives none.
TEST_F(DocHeaderEditsTest, ThePaymentTermTypedOnScreenIsKeptAndWritten) {
    // The flag brings the term edit on screen. It is written before reopenShop so that the rebuilt
    // shop reads it with the kind.
    exec("UPDATE Moves SET UseSrokOpl = 1 WHERE Id = 1");
    reopenShop();
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::string proposed, kept, written, hidden;
    bool shown = false;
    app().responder()
        .whenShown("frmDoc")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            shown = f.edtSrokOpl->visible();
            // The date has to be set before the counterparty is chosen, because the proposal
            // counts from it: 01.03.2027 plus the 10 days of counterparty 31 gives 11.03.2027.
            f.datMain.dataSet()->fieldByName("DateDoc").setAsDateTime(TDateTime::fromDate(2027, 3, 1));
            f.pnlKontrAgent->SetCodeText("31");
            proposed = f.edtSrokOpl->text();
            // Focus goes into the edit and its proposal is emptied, so the keystrokes that follow
            // form the whole text. Tab then leaves the edit as a user would, which makes the term
            // a typed one.
            f.setActiveControl(f.edtSrokOpl);
            f.edtSrokOpl->setText("");
        })
        .type("20.03.2027")
        .key(vk::Tab)
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Another counterparty keeps the typed term.
            f.pnlKontrAgent->SetCodeText("30");
            kept = f.edtSrokOpl->text();
            ASSERT_TRUE(f.WriteHeader(false, false, false));
            written = dateText(*f.datMain.dataSet(), "SrokOpl");
            // The edit still holds its text when it is hidden. The second write must nevertheless
            // clear the field, which shows that visibility decides and not the content.
            f.edtSrokOpl->setVisible(false);
            ASSERT_TRUE(f.WriteHeader(false, false, false));
            hidden = dateText(*f.datMain.dataSet(), "SrokOpl");
        })
        .result(mr::Cancel);
    // The queued script runs inside this call. It ends by cancelling the form, so the locals are
    // filled by the time the expectations below read them.
    w->Commands->OnBtnInsertClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(proposed, "11.03.2027");
    EXPECT_EQ(kept, "20.03.2027");
    EXPECT_EQ(written, "20.03.2027 00:00");
    EXPECT_EQ(hidden, "null");
}

// A new order of a kind that reserves by the hour: today and the current
// time plus RESERVATHOURTIME; the write joins date and hour, the date alone
// without the hour edit, nothing without the date edit.
TEST_F(DocHeaderEditsTest, TheReserveDateAndHourOfAnOrder) {
    // The hour setting is written as hhmm without a colon: 0230 means 2 hours 30 minutes, the 150
    // minutes added in the check further down.
    exec("UPDATE Moves SET IsInvoice = 1, SettingValues = :V WHERE Id = 1",
         {{"V", std::string("RESERVATHOUR=1\r\nRESERVATHOURTIME=0230")}});
    settings.ReadInteger("ЗАКАЗ", "CountDayReservDefault", 0, "Количества дней резерва по умолчанию");
    // A default of three days is set on purpose although the expected day is today: a kind that
    // reserves by the hour must not add these days.
    ASSERT_TRUE(settings.WriteValue("ЗАКАЗ", "CountDayReservDefault", "3", ""));
    reopenShop();
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::string day, hour, joined, dateOnly, none;
    // The form reads the clock at some moment between the two stamps, and the minute may change in
    // between. If it opens around 10:14:59, both 12:44 and 12:45 are right, so the check accepts
    // the hour counted from either stamp.
    const TDateTime before = TDateTime::now();
    app().responder()
        .whenShown("frmDoc")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_TRUE(f.edtDateInvoice->visible());
            ASSERT_TRUE(f.edtReservAtHour->visible());
            day = f.edtDateInvoice->text();
            hour = f.edtReservAtHour->text();
            // Selecting the whole text makes the typed digits replace the proposed hour. They are
            // typed without a colon, and 1445 reads as 14:45 in the joined value.
            f.setActiveControl(f.edtReservAtHour);
            f.edtReservAtHour->selectAll();
        })
        .type("1445")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            f.edtDateInvoice->setText("05.03.2027");
            ASSERT_TRUE(f.WriteHeader(false, false, false));
            joined = dateText(*f.datMain.dataSet(), "DateInvoice");
            // The edits are hidden one at a time. Without the hour the date is stored at midnight;
            // then the hour is shown again and the date hidden, so the NULL that follows proves
            // that an hour alone stores nothing.
            f.edtReservAtHour->setVisible(false);
            ASSERT_TRUE(f.WriteHeader(false, false, false));
            dateOnly = dateText(*f.datMain.dataSet(), "DateInvoice");
            f.edtReservAtHour->setVisible(true);
            f.edtDateInvoice->setVisible(false);
            ASSERT_TRUE(f.WriteHeader(false, false, false));
            none = dateText(*f.datMain.dataSet(), "DateInvoice");
        })
        .result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    const TDateTime after = TDateTime::now();
    EXPECT_EQ(day, FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    const double plus = 150.0 / 1440;
    EXPECT_TRUE(hour == FormatDateTime("hh:nn", TDateTime(before.Value + plus)) ||
                hour == FormatDateTime("hh:nn", TDateTime(after.Value + plus)))
        << hour;
    EXPECT_EQ(joined, "05.03.2027 14:45");
    EXPECT_EQ(dateOnly, "05.03.2027 00:00");
    EXPECT_EQ(none, "null");
    // The setting is stored apart from the columns that TearDown resets, so the test puts back 0,
    // the default given when it was read.
    settings.WriteValue("ЗАКАЗ", "CountDayReservDefault", "0", "");
}

// The note picker offers the header's standard notes; a note chosen by its
// text or any text typed reaches the header's Prim.
TEST_F(DocHeaderEditsTest, TheNotePickerWritesThePrim) {
    // The table is emptied so that the two notes below are its whole content. They differ in
    // TypePrim, and the picker's filter lets through just type 11, the courier note.
    exec("DELETE FROM SprPrim");
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (1, 11, 'Доставка курьером')");
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (2, 12, 'Строка')");
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::string filter, chosen, typed;
    // Starts at a value that no note has, so a script that did not run cannot pass for a chosen
    // note.
    int chosenId = -1;
    app().responder()
        .whenShown("frmDoc")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            filter = f.pnlPrim->FilterText();
            f.setActiveControl(f.pnlPrim->CodeEdit());
        })
        .type("Доставка курьером")
        .key(vk::Tab)
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            chosen = Trim(f.datMain.dataSet()->fieldByName("Prim").asString());
            chosenId = f.pnlPrim->IdValue();
            // The second text replaces the first and matches no note in the table. It still has to
            // reach Prim, so the picker also works as a free text edit.
            f.setActiveControl(f.pnlPrim->CodeEdit());
            f.pnlPrim->CodeEdit()->selectAll();
        })
        .type("свой текст")
        .key(vk::Tab)
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            typed = Trim(f.datMain.dataSet()->fieldByName("Prim").asString());
        })
        .result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    EXPECT_EQ(filter, "TypePrim=11");
    EXPECT_EQ(chosen, "Доставка курьером");
    EXPECT_EQ(chosenId, 1);
    EXPECT_EQ(typed, "свой текст");
}

// Leaving a header control runs the change-focus script of the kind's
// additional fields with the control's name; filling the controls runs
// none (the opening then runs each once).
// The scripts see the header's controls by name, a hidden counterparty
// read-only.
TEST_F(DocHeaderEditsTest, HeaderControlsRunTheirChangeFocusScripts) {
    // Same guard as for the payment term: the column is added once and stays in the table, so
    // later tests find it there.
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND "
              "RDB$FIELD_NAME = 'HDRNOTE'")
            .asInt64() == 0)
        exec("ALTER TABLE Main ADD HDRNOTE VARCHAR(40)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    // The number 7 ties three rows together: this field definition by IdTypeSpr, the field list
    // with its script by Id, and the operation kind by IdReestrFieldsInDoc. If one of them
    // differs, the form gets no script to run.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (903, 'MAIN', 7, 'HDRNOTE', 'Пометка', 0, '40', 1, 0, 1)");
    // The script overwrites the variable on each run, so LEFTCONTROL holds the name passed by the
    // latest run. That is why it is read right after each exit below.
    exec("UPDATE OR INSERT INTO ReestrListFields (Id, Name, OnChangeFocusScript) VALUES (7, 'Поля', :S) MATCHING (Id)",
         {{"S", std::string("begin\r\n  FR.LEFTCONTROL := CURRENTCONTROL;\r\nend")}});
    exec("UPDATE Moves SET IdReestrFieldsInDoc = 7, UseSrokOpl = 1 WHERE Id = 1");
    reopenShop();
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::string atLoading, counterpartyBefore, counterpartyAfter;
    bool hostPrim = false;
    std::vector<std::string> heard;
    app().responder()
        .whenShown("frmDoc")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Read before anything is touched, so it shows which control the opening itself ran
            // last.
            atLoading = ReportVariables().Get("LEFTCONTROL").toString();
            // The order here fixes the order of the expected names below. The counterparty is
            // missing from the array because its script is set off by choosing a code, and its
            // name therefore comes last.
            const Control* left[] = {f.edNDoc, f.pnlPrim->CodeEdit(), f.edtSrokOpl, f.edtSF, f.cmbVid_doc,
                                     f.edDateDoc, f.pnlAnalit->CodeEdit()};
            for (const Control* c : left) {
                auto* control = const_cast<Control*>(c);
                // The exit handler is called directly instead of moving the focus, so no other
                // control's enter or exit handler adds a run of its own between two readings.
                control->OnExit(control);
                heard.push_back(ReportVariables().Get("LEFTCONTROL").toString());
            }
            f.pnlKontrAgent->SetCodeText("31");
            heard.push_back(ReportVariables().Get("LEFTCONTROL").toString());
            // The scripts reach the header's controls by their names.
            const TFieldList& host = f.ControlsFromBase->HostControls;
            // Compares pointers: the name PRIM has to lead to the very panel on the form, not to
            // another control with the same text.
            hostPrim = host.ControlOf("PRIM") == f.pnlPrim;
            counterpartyBefore = host.Value("IDCORRANALIT");
            // Type_Spr 0 leaves the object without a counterparty list. Once the choice is handled
            // again the panel is hidden, and its state for the scripts goes from N to R. TearDown
            // puts the 3 back.
            exec("UPDATE Type_oper SET Type_Spr = 0 WHERE Id = 3");
            f.OnCorrOperChosen();
            counterpartyAfter = host.Value("IDCORRANALIT");
        })
        .result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    // The opening ran every control's focus script once, the time last.
    EXPECT_EQ(atLoading, "TIMEINVOICE");
    EXPECT_EQ(heard, (std::vector<std::string>{"NDOC", "PRIM", "SROKOPL", "N_SF", "VIDDOC", "DATEDOC", "IDANALIT",
                                               "IDCORRANALIT"}));
    EXPECT_TRUE(hostPrim);
    EXPECT_EQ(counterpartyBefore, "N");
    EXPECT_EQ(counterpartyAfter, "R");
    // The definitions belong to table MAIN and not to one test, so they are removed to keep them
    // out of later documents.
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
}

// Opening a document runs the card's change-focus script once for every
// header control; a viewed document (its fields box is never entered) runs
// the activate script too, only under ДОКУМЕНТ/RunAScriptInView. The
// analytic pickers offer closed records by
// АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ/ShowClosedAnalitInDoc. The scripts reach the
// header's note panel by name; each opening empties and hides it.
TEST_F(DocHeaderEditsTest, OpeningRunsTheFocusScriptsOnceAndAViewItsActivateScriptByTheSetting) {
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND "
              "RDB$FIELD_NAME = 'HDRNOTE'")
            .asInt64() == 0)
        exec("ALTER TABLE Main ADD HDRNOTE VARCHAR(40)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (905, 'MAIN', 9, 'HDRNOTE', 'Пометка', 0, '40', 1, 0, 1)");
    // Both scripts append instead of assigning, so a second run cannot hide: two activations would
    // read "дада", and a repeated focus run would list its control twice.
    exec("UPDATE OR INSERT INTO ReestrListFields (Id, Name, OnActivateScript, OnChangeFocusScript) VALUES (9, 'Поля', "
         ":A, :F) MATCHING (Id)",
         {{"A", std::string("begin\r\n  FR.ACTIVATED := FR.ACTIVATED + 'да';\r\n  FORM.PNLDOCNOTE.CAPTION := 'Внимание';"
                            "\r\n  FORM.PNLDOCNOTE.VISIBLE := 1;\r\nend")},
          {"F", std::string("begin\r\n  FR.SEEN := FR.SEEN + CURRENTCONTROL + ',';\r\nend")}});
    exec("UPDATE Moves SET IdReestrFieldsInDoc = 9 WHERE Id = 1");
    addDoc(64, 1);
    // This is the exact order in which the opening visits the controls, with a comma after each
    // name. A control added to the header or moved in that order changes this text.
    const std::string focusOnce = "IDCORROPER,IDANALIT,CURSV,IDCURRENCY,SUMMA,SUMMAV,SROKOPL,VIDDOC,NDOC,DATEDOC,ISNP,"
                                  "IDCORRANALIT,SUMMA_NAC,PRIM,N_SF,DATEINVOICE,TIMEINVOICE,";
    // The order of the cases matters: the second one leaves a note on the panel and the third
    // expects it gone. The third also has the view setting on while editing, and its activate
    // script must still not run on opening.
    const struct {
        bool view;
        bool runInView, showClosed;
        std::string activated, seen;
        bool closedOffered;
        // The note panel, written by the activate script, emptied by the next opening.
        std::string note;
    } cases[] = {
        {true, false, true, "", focusOnce, true, ""},
        // The activate script's own focus call comes first, with no control.
        {true, true, false, "да", "," + focusOnce, false, "Внимание"},
        {false, true, true, "", focusOnce, true, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.view ? "view " : "edit ") + (k.runInView ? "1" : "0"));
        reopenShop();
        // These settings are put on the services of the shop just built. They have to follow
        // reopenShop, which would drop them, and precede the command that opens the form.
        shop->Service<TDocumentSettings>().RunAScriptInView = k.runInView;
        shop->Service<TReferenceSettings>().ShowClosedAnalitInDoc = k.showClosed;
        TfrmReestr* w = editsRegister();
        ASSERT_NE(w, nullptr);
        // The scripts add to whatever the variables hold, so both are emptied before each opening;
        // otherwise a case would also show the runs of the one before.
        ReportVariables().Set("ACTIVATED", Variant(""));
        ReportVariables().Set("SEEN", Variant(""));
        std::string activated, seen, note = "?";
        bool noteShown = true, noteWide = false;
        // The flags start at the opposite of what is expected, so a form that was not shown fails
        // the case instead of passing it by default.
        bool closedAnalit = !k.closedOffered, closedCounterparty = !k.closedOffered;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            activated = ReportVariables().Get("ACTIVATED").toString();
            seen = ReportVariables().Get("SEEN").toString();
            closedAnalit = f.pnlAnalit->ShowClosedRecord;
            closedCounterparty = f.pnlKontrAgent->ShowClosedRecord;
            note = f.lblDocNote->caption();
            noteShown = f.pnlDocNote->visible();
            // It fills the header right of its fields.
            noteWide = f.pnlDocNote->width() == f.pnlHeader->width() - ScaleToScreen(545) - ScaleToScreen(8);
        }).result(mr::Cancel);
        // The commands act on the register's current row, so document 64 has to be found first.
        w->QueryReestr.locate("Id", qx::db::Value(64));
        if (k.view) w->Commands->itemEnterClick();
        else w->Commands->OnBtnEditClick();
        EXPECT_EQ(activated, k.activated);
        EXPECT_EQ(seen, k.seen);
        EXPECT_EQ(closedAnalit, k.closedOffered);
        EXPECT_EQ(closedCounterparty, k.closedOffered);
        EXPECT_EQ(note, k.note);
        EXPECT_EQ(noteShown, !k.note.empty());
        EXPECT_TRUE(noteWide);
        // The window is freed before the next round rebuilds the shop, because its OpenDoc hook
        // and its data still belong to the present one.
        w->free();
    }
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
}

// The document's date takes a time where the enterprise enters one
// (ДОКУМЕНТ/LetInputTimeInDoc); else it is a date alone.
TEST_F(DocHeaderEditsTest, TheDateTakesATimeOnlyWhereTheEnterpriseEntersOne) {
    for (const bool withTime : {true, false}) {
        SCOPED_TRACE(withTime);
        reopenShop();
        shop->Service<TDocumentSettings>().LetInputTimeInDoc = withTime;
        TfrmReestr* w = editsRegister();
        ASSERT_NE(w, nullptr);
        // Starts at the wrong answer for the case, so it has to be read from the form for the
        // check to pass.
        bool timeKind = !withTime;
        std::string shown, written;
        app().responder()
            .whenShown("frmDoc")
            .action([&](Form& form) {
                auto& f = dynamic_cast<TfrmDoc&>(form);
                timeKind = f.edDateDoc->kind() == DateTimeEdit::Kind::DateTime;
                // The header page is brought to the front first, since a control on a page that is
                // not showing cannot take the focus.
                f.pgc->setActivePage(f.pgHeader);
                ASSERT_TRUE(f.FocusControl(f.edDateDoc));
                f.edDateDoc->selectAll();
            })
            .type(withTime ? "06.03.2024 10:15:00" : "06.03.2024")
            .key(vk::Tab)
            .action([&](Form& form) {
                auto& f = dynamic_cast<TfrmDoc&>(form);
                shown = f.edDateDoc->text();
                // WriteHeader is not called here: leaving the edit with Tab is enough to put the
                // date into the header's dataset.
                written = dateText(*f.datMain.dataSet(), "DateDoc");
            })
            .result(mr::Cancel);
        w->Commands->OnBtnInsertClick();
        EXPECT_EQ(timeKind, withTime);
        EXPECT_EQ(shown, withTime ? "06.03.2024 10:15:00" : "06.03.2024");
        // The screen text has seconds, while the stored value is formatted to the minute. So
        // 10:15:00 is compared as 10:15, and a date typed alone as 00:00.
        EXPECT_EQ(written, withTime ? "06.03.2024 10:15" : "06.03.2024 00:00");
        w->free();
    }
}

// Entering the additional-fields box writes the header without checks,
// refreshes the document's report variables and runs the fields' activate
// script; the header write also collects the batch cards' values and the
// discount of the discount list.
TEST_F(DocHeaderEditsTest, EnteringTheFieldsBoxWritesTheHeaderAndRunsItsActivateScript) {
    for (const char* column : {"HDRNOTE", "IDSKIDKAFROMSPR"})
        if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND RDB$FIELD_NAME = :F",
                  {{"F", std::string(column)}})
                .asInt64() == 0)
            exec(std::string("ALTER TABLE Main ADD ") + column + (std::string(column) == "HDRNOTE" ? " VARCHAR(40)" : " INTEGER"));
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (904, 'MAIN', 8, 'HDRNOTE', 'Пометка', 0, '40', 1, 0, 1)");
    exec("UPDATE OR INSERT INTO ReestrListFields (Id, Name, OnActivateScript) VALUES (8, 'Поля', :S) MATCHING (Id)",
         {{"S", std::string("begin\r\n  FR.BOXENTERED := 'да';\r\nend")}});
    exec("UPDATE Moves SET IdReestrFieldsInDoc = 8, UseSrokOpl = 1, UseSF = 1 WHERE Id = 1");
    reopenShop();
    addDoc(61, 1);
    // These values are meant to come back in the list of batch values at the end, so a change here
    // has to be repeated there.
    exec("UPDATE Main SET HDRNOTE = 'метка', SrokOpl = '20.03.2024', N_SF = 'СФ-1' WHERE Id = 61");
    settings.ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", false, "Использовать состояние документа по бухгалтерии");
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", "1", ""));
    // Starts from the state opposite to the expected one: marked as done and without a date. A
    // header write that left these fields alone would fail both checks.
    exec("UPDATE Main SET BuhState = 1, BuhState_Date = NULL WHERE Id = 61");
    ReportVariables().Set("BOXENTERED", Variant(""));
    ReportVariables().Set("CodeSpr1", Variant(""));
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::string entered, code, batch;
    int discount = -1, buhState = -1;
    bool stamped = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.boxReestrFields, nullptr);
        // The box names the edit of an additional field with the prefix E_ and the field's name,
        // and the control is looked up by that.
        auto* e = dynamic_cast<Control*>(f.boxReestrFields->findComponent("E_HDRNOTE"));
        ASSERT_NE(e, nullptr);
        // An edited document opens on its rows: the header page comes first.
        ASSERT_TRUE(f.FocusControl(f.edNDoc));
        // Moving the focus into the box is the whole trigger: the header write, the refreshed
        // report variables and the activate script all follow from it, so the two variables can be
        // read at once.
        ASSERT_TRUE(f.FocusControl(e));
        entered = ReportVariables().Get("BOXENTERED").toString();
        code = ReportVariables().Get("CodeSpr1").toString();
        // The discount is set after the box was entered, so the write made on entry did not see
        // it. The explicit second write is what stores the 4.
        f.DocDiscountId = 4;
        ASSERT_TRUE(f.WriteHeader(false, false, false));
        discount = qx::db::intOf(*f.datMain.dataSet(), "IdSkidkaFromSpr");
        buhState = qx::db::intOf(*f.datMain.dataSet(), "BuhState");
        stamped = !f.datMain.dataSet()->fieldByName("BuhState_Date").isNull();
        // Joins the lines into one text, so content and order are checked in a single comparison,
        // with no bar before the first line.
        for (const auto& l : f.KartByBatchValues.Lines()) batch += (batch.empty() ? "" : "|") + l.Text;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(61));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(entered, "да");
    EXPECT_EQ(code, "30");
    EXPECT_EQ(discount, 4);
    // The entries are out of date again, since now.
    EXPECT_EQ(buhState, 0);
    EXPECT_TRUE(stamped);
    settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", "0", "");
    // The header's own values come first and the additional field HDRNOTE last. The document has
    // no currency, which reads as rate 0.00 and currency 0.
    EXPECT_EQ(batch, "IDDOC=61|ID=61|DATEDOC=05.03.2024|SROKOPL=20.03.2024|NDOC=61|CURSV=0.00|IDCURRENCY=0|N_SF=СФ-1|"
                     "IDTYPE=3|IDSPR=30|HDRNOTE=метка");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    // TearDown does not reset this column, so it is done here.
    exec("UPDATE Moves SET UseSF = 0 WHERE Id = 1");
}

// Headless: "Редактирование" in the register, the price type chosen on the
// rows page: the rows and the totals follow.
// An edited document paid beyond its sum asks for its payments to be checked;
// one paid within it says nothing.
TEST_F(DocHeaderEditsTest, AnEditedDocumentPaidBeyondItsSumAsksToCheckItsPayments) {
    // The two payments lie on either side of the document's sum: 15 is covered by it and 25 goes
    // beyond it. If addDoc gave another sum, these numbers would have to move with it.
    addDoc(63, 1);
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    for (const char* paid : {"15", "25"}) {
        exec(std::string("UPDATE Main SET SummaOpl = ") + paid + ", SummaBack = 0 WHERE Id = 63");
        // A queued script serves one showing of the form, so it is queued again in each round.
        // Here Ok closes the form, unlike the tests that cancel it.
        app().responder().whenShown("frmDoc").result(mr::Ok);
        ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(63)));
        // Emptied just before the click, so a message from the previous round or from the
        // preparation is not counted.
        boxes.clear();
        w->Commands->OnBtnEditClick();
        const bool asked = std::find(boxes.begin(), boxes.end(), "Проверьте оплату по документу !!!") != boxes.end();
        EXPECT_EQ(asked, std::string(paid) == "25") << paid << ::testing::PrintToString(boxes);
    }
    exec("UPDATE Main SET SummaOpl = 0 WHERE Id = 63");
}

// The base price of item 100 is set to 7 and offered as the one selectable price type. Choosing it
// must rewrite the row in the form's local table and the total on screen; with a quantity of 2
// that gives 7.00 and 14.00. The form is then cancelled.
TEST_F(DocHeaderEditsTest, APriceTypeChosenInAnEditedDocumentRepricesItsRows) {
    exec("UPDATE Moves SET LetSelectTypeCena = 1, SettingValues = :V WHERE Id = 1",
         {{"V", std::string("LISTTYPECENAFORSELECT=CENA_R")}});
    exec("UPDATE OR INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 0, 7) MATCHING (IdLabel, IdShop)");
    reopenShop();
    addDoc(62, 1);
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::string rows, shown;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.cmbTypeCena, nullptr);
        ASSERT_TRUE(f.cmbTypeCena->visible());
        ASSERT_EQ(f.cmbTypeCena->Codes.size(), 1u);
        // With a single entry the box may already stand on it, and choosing it again would then be
        // no change. Clearing the index first makes the choice a real one.
        f.cmbTypeCena->setItemIndex(-1);
        f.cmbTypeCena->selectByUser(0);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // Repricing walks through the rows, so the table is put back on the first one before its
        // price and sum are read.
        t.first();
        rows = Trim(t["Cena"].displayText()) + "/" + Trim(t["Summa"].displayText());
        shown = f.lblSumma->caption();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(62));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(rows, "7.00/14.00");
    EXPECT_EQ(shown, "Сумма: 14.00");
    // The kind's flag and the price row are outside what TearDown resets, so they are undone here.
    exec("UPDATE Moves SET LetSelectTypeCena = 0 WHERE Id = 1");
    exec("DELETE FROM LabelCena WHERE IdLabel = 100 AND IdShop = 0");
}

// A price-list column chosen as the price type becomes the document's
// price-list column (the discount and the cards take it); the accounting
// price chosen after it leaves that column.
TEST_F(DocHeaderEditsTest, APriceListColumnChosenAsThePriceTypeIsTheDocumentsColumn) {
    // The list starts and ends with a comma, and the box must still offer exactly two codes: the
    // empty parts do not become entries.
    exec("UPDATE Moves SET LetSelectTypeCena = 1, SettingValues = :V WHERE Id = 1",
         {{"V", std::string("LISTTYPECENAFORSELECT=,CENA_R,CENAPRICE2,")}});
    reopenShop();
    // Set on the new shop object, so it has to come after reopenShop and before the form opens.
    shop->NPrice = 2;
    addDoc(63, 1);
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> codes;
    std::string before, chosen, after;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.cmbTypeCena, nullptr);
        codes = f.cmbTypeCena->Codes;
        before = UpperCaseRus(f.PriceListField());
        // The entry is looked up by its code, without regard to case, and not by a fixed position.
        // If the code were missing, nothing would be chosen and the checks on the column would
        // fail.
        for (size_t i = 0; i < codes.size(); ++i)
            if (UpperCaseRus(codes[i]) == "CENAPRICE2") f.cmbTypeCena->selectByUser(int(i));
        chosen = UpperCaseRus(f.PriceListField());
        for (size_t i = 0; i < codes.size(); ++i)
            if (UpperCaseRus(codes[i]) == "CENA_R") f.cmbTypeCena->selectByUser(int(i));
        after = UpperCaseRus(f.PriceListField());
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(63));
    w->Commands->OnBtnEditClick();
    // The cleanup stands before the first ASSERT below, because a failed ASSERT leaves the test at
    // once and would skip it.
    exec("UPDATE Moves SET LetSelectTypeCena = 0, SettingValues = NULL WHERE Id = 1");
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(before, "");
    EXPECT_EQ(chosen, "CENAPRICE2");
    EXPECT_EQ(after, "CENAPRICE2");
}

// Under the quick interface Enter opens the chooser's list; when it closes
// the focus goes on to the counterparty, else (no counterparty) to the
// note; with the currency panel shown the currency comes before the note.
TEST_F(DocHeaderEditsTest, TheQuickInputMovesTheFocusOnAfterTheChooser) {
    exec("UPDATE Type_oper SET CodeSprDefault = '30' WHERE Id = 3");
    // Set on the present shop with no reopenShop after it, as a rebuilt object would lose the
    // flag.
    shop->UseQuickInterface = true;
    TfrmReestr* w = editsRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> focused;
    bool opened = false;
    app().responder()
        .whenShown("frmDoc")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_NE(f.cmbCorrOper, nullptr);
            f.setActiveControl(f.cmbCorrOper);
        })
        .key(vk::Return)
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Both parts matter: the list is open, and the form remembers that Enter opened it.
            // That memory is what lets the closing of the list move the focus on.
            opened = f.cmbCorrOper->droppedDown() && f.QuickChooserOpened;
            f.cmbCorrOper->closeUp(true);
            // The focus lands on the edit inside a panel, so the name of its parent is what tells
            // the panels apart.
            focused.push_back(f.activeControl() ? f.activeControl()->parent()->name() : "-");
            f.pnlKontrAgent->setVisible(false);
            // No list was opened this time, so the flag is set by hand and the move is called
            // directly. It returns the control it chose, or null, which is noted as a dash.
            f.QuickChooserOpened = true;
            Control* c = f.QuickInputFocusMove();
            focused.push_back(c ? c->parent()->name() : "-");
            f.pnlCurrency->setVisible(true);
            c = f.QuickInputFocusMove();
            focused.push_back(c ? c->parent()->name() : "-");
        })
        .result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    shop->UseQuickInterface = false;
    EXPECT_TRUE(opened);
    EXPECT_EQ(focused, (std::vector<std::string>{"pnlKontrAgent", "pnlPrim", "pnlSelectCurrency"}));
}

// Without a kind the two panels take the own object's captions by the
// direction; blank ones read as the defaults.
TEST(DocHeaderKindLabels, TheDirectionLabelsThePanels) {
    // KindLabelsOf works from a plain object, so no database, shop or form is needed. The first
    // name goes to the counterparty for an outgoing direction and to the other panel for an
    // incoming one; the empty second name falls back to "От кого" on the panel it would have
    // labelled.
    Opers own;
    own.KontrAgentName1 = "Получатель";
    own.KontrAgentName2 = "";
    struct Case {
        bool plus;
        const char* kontr;
        const char* analit;
    };
    for (const Case& c : {Case{false, "Получатель", "От кого"}, Case{true, "От кого", "Получатель"}}) {
        const TKindLabels l = KindLabelsOf(own, c.plus);
        EXPECT_EQ(l.KontrAgent, c.kontr);
        EXPECT_EQ(l.Analit, c.analit);
    }
    // A lone space counts as blank too. The default depends on which name is missing: the first
    // gives "Куда/ кому", the second "От кого".
    own.KontrAgentName1 = " ";
    EXPECT_EQ(KindLabelsOf(own, false).KontrAgent, "Куда/ кому");
}

// ---- the currency of the document ------------------------------------------------------

class DocCurrencyTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Kind 4 keeps its documents in a currency and names object 3 as the corresponding one,
        // whose own currency is 2. That link is what a new document follows to arrive at dollars.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, IdCurrency) VALUES (3, 'POK', 'Покупатели', 0, 0, 3, 2)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, 'B2', 'Щетка', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseCurrency, "
            "CorrOper) VALUES (4, 'Экспорт', '-', 0, 1, 7, 1, 1, 1, '3')",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The former global shop is remembered so that TearDown can put it back, since the one set
        // here lives no longer than the fixture.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
        for (const char* sql : {"DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM EditedRecord", "DELETE FROM CurrencyCurs",
                                "DELETE FROM CurrencyList"})
            exec(sql);
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
        // The formulas turn a currency sum into a base sum by multiplying and back by dividing: at
        // rate 4, 30 dollars make 120 roubles and 100 roubles make 25 dollars. ExactCurs 4 is what
        // gives the rate edit its four decimals.
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 4)");
        // The currency rows must be in the table before the main currency is loaded from it. The
        // rate is dated a month before the documents of 01.03.2024, so they have to find the
        // latest earlier rate, not one of their own day.
        currency = std::make_unique<TcsCurrency>(MainConnectionName);
        currency->LoadMainCurrency();
        ASSERT_TRUE(currency->SetRate(2, TDateTime::fromDate(2024, 2, 1), 4));
        shop->csCurrency = currency.get();
    }
    void TearDown() override {
        // Steps left over from a test that stopped early are dropped. The plain pointers to the
        // currency object and the local database are cleared while their owners still exist, and
        // MainShop is restored before the base teardown.
        app().responder().clear();
        shop->csCurrency = nullptr;
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft of the export kind in dollars at the rate given; rows of
    // (goods item, quantity, price, currency price).
    void currencyDraft(int IdDoc, double Rate, std::vector<std::array<double, 4>> Rows) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow, "
             "IdCurrency, CursV) VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, 4, 0, 0, 0, 2, :R)",
             {{"Id", qx::db::Value(IdDoc)}, {"R", qx::db::Value(Rate)}});
        int n = 0;
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa, CenaV, SummaV) VALUES (:Id, :IdDoc, :L, "
                 ":K, :K, :C, :S, :CV, :SV)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])},
                  {"CV", qx::db::Value(r[3])},
                  {"SV", qx::db::Value(r[1] * r[3])}});
    }
    // Rows as "cena/cenaV/summaV".
    static std::string prices(TfrmDoc& f) {
        // Reads the form's local table, not the database, so recounted prices show before anything
        // is saved. The format drops trailing zeros, so 2.40 reads 2.4, and the cursor is left on
        // the first row.
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string s;
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + qx::db::formatNumber("0.##", t["Cena"].asFloat()) + "/" +
                 qx::db::formatNumber("0.##", t["CenaV"].asFloat()) + "/" +
                 qx::db::formatNumber("0.##", t["SummaV"].asFloat());
        t.first();
        return s;
    }

    TShop* previousShop = nullptr;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TcsCurrency> currency;
};

// A new document takes the chosen object's currency when the chooser is
// left, and the rate of the day when the currency picker is left; the header
// write stores both.
TEST_F(DocCurrencyTest, ANewDocumentTakesTheObjectsCurrencyAndTheDaysRate) {
    // The header is stored without a currency and a rate, so whatever the form shows later was
    // taken from the object and the rate table.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
         "VALUES (1, '1', '01.03.2024', 3, 30, 1, 10, 4, 0, 0, 0)");
    bool panel = false, rateShown = false, rateHidden = true;
    int chosen = -1, decimals = -1, stored = -1, storedBase = -1;
    std::string code;
    double rate = -1, storedRate = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::DataSet& h = *f.datMain.dataSet();
        panel = f.pnlCurrency->visible();
        // Leaving the chooser of a new document.
        f.DocState = dsNew;
        f.cmbCorrOper->OnExit(f.cmbCorrOper);
        f.DocState = dsEdit;
        chosen = f.IdCurrency;
        code = Trim(f.pnlSelectCurrency->CodeText());
        rateShown = f.edtCurs->visible();
        decimals = f.edtCurs->DecimalCount();
        // Leaving the picker is what fetches the rate of the day; the chooser's exit above set the
        // currency alone.
        f.pnlSelectCurrency->CodeEdit()->OnExit(f.pnlSelectCurrency->CodeEdit());
        rate = f.edtCurs->GetValue();
        ASSERT_TRUE(f.WriteHeader(false, false, false));
        stored = qx::db::intOf(h, "IdCurrency");
        storedRate = h.fieldByName("CursV").asFloat();
        // The base currency: no rate.
        f.pnlSelectCurrency->SetCodeText("RUB");
        rateHidden = !f.edtCurs->visible();
        ASSERT_TRUE(f.WriteHeader(false, false, false));
        storedBase = qx::db::intOf(h, "IdCurrency");
    }).result(mr::Cancel);
    // The form was cancelled, so the opening reports false.
    EXPECT_FALSE(OpenDoc(*shop, 1, false));
    EXPECT_TRUE(panel);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(code, "USD");
    EXPECT_TRUE(rateShown);
    EXPECT_EQ(decimals, 4);
    EXPECT_DOUBLE_EQ(rate, 4);
    EXPECT_EQ(stored, 2);
    EXPECT_DOUBLE_EQ(storedRate, 4);
    EXPECT_TRUE(rateHidden);
    EXPECT_EQ(storedBase, 0);
}

// The document sum and the currency sum keep in step through the rate; a
// currency sum changed only beyond the fifth decimal leaves the sum.
TEST_F(DocCurrencyTest, TheTwoSumsKeepInStep) {
    // Six decimals let the edit hold 25.000001. With two it would be rounded to 25.00, and the
    // tiny change below would not be tried at all.
    exec("UPDATE CurrencyList SET ExactSum = 6 WHERE Id = 2");
    currencyDraft(20, 4, {{100, 1, 12, 3}});
    double fromSum = -1, kept = -1, fromCurrency = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The exit handlers compare with the value noted on entry. The focus does not really move
        // here, so that value is set by hand before each change; otherwise the handler would
        // compare with an older one.
        f.SummaOnEnter = f.edtSumma->GetCurrencyValue();
        f.edtSumma->SetValue(100);
        f.edtSummaExit();
        fromSum = f.edtCurrencySum->GetValue();
        f.CurrencySumOnEnter = f.edtCurrencySum->GetCurrencyValue();
        // The change is one in the sixth decimal and has to be ignored: the sum stays 100 and does
        // not become 100.000004. The next step to 30 is a real change and gives 30 times 4, or
        // 120.
        f.edtCurrencySum->SetValue(25.000001);
        f.edtCurrencySumExit();
        kept = f.edtSumma->GetValue();
        f.CurrencySumOnEnter = f.edtCurrencySum->GetCurrencyValue();
        f.edtCurrencySum->SetValue(30);
        f.edtCurrencySumExit();
        fromCurrency = f.edtSumma->GetValue();
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 20, false));
    EXPECT_DOUBLE_EQ(fromSum, 25);
    EXPECT_DOUBLE_EQ(kept, 100);
    EXPECT_DOUBLE_EQ(fromCurrency, 120);
}

// A changed rate asks how to recount: "Валютные" keeps the base prices and
// recounts the currency ones, "Рублевые" the other way; the same rate again
// asks nothing; the base currency zeroes the rows' currency prices.
TEST_F(DocCurrencyTest, AChangedRateRecountsTheRowsAsAnswered) {
    struct Case {
        int answer;
        const char* rows;
    };
    // Each text is price, currency price and currency sum per row, for the rate going from 4 to 5.
    // Answer 2 keeps the price 12: 12 / 5 = 2.4, times 2 pieces is 4.8. Answer 1 keeps the
    // currency price 3: 3 * 5 = 15. Answer 3 changes nothing. The second row fits rate 5 already
    // (6 * 5 = 30), so it stays the same under all three.
    const Case cases[] = {{2, "12/2.4/4.8 30/6/6"}, {1, "15/3/6 30/6/6"}, {3, "12/3/6 30/6/6"}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Rate 4 stored; 5 typed.
        currencyDraft(++id, 4, {{100, 2, 12, 3}, {101, 1, 30, 6}});
        std::string rows, again, base;
        size_t asked = 0, askedAgain = 0;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_NE(f.Document, nullptr);
            EXPECT_EQ(f.IdCurrency, 2);
            // The reply is set before the rate is left, as the question comes up inside the exit
            // handler. Counting the boxes before and after tells how many questions that one step
            // asked.
            answer = c.answer;
            const size_t before = boxes.size();
            f.edtCurs->SetValue(5);
            f.edtCursExit();
            asked = boxes.size() - before;
            rows = prices(f);
            const size_t second = boxes.size();
            // Typing the rate the form already holds must neither ask nor recount, whatever was
            // answered before.
            f.edtCurs->SetValue(f.StoredRate.toDouble());
            f.edtCursExit();
            askedAgain = boxes.size() - second;
            again = prices(f);
            f.pnlSelectCurrency->SetCodeText("RUB");
            base = prices(f);
        }).result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, id, false));
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(askedAgain, 0u);
        EXPECT_EQ(again, c.rows);
        // Looks for zero currency price and zero currency sum next to each other; the base prices
        // differ from case to case and are left out of the check.
        EXPECT_EQ(base.find("/0/0") != std::string::npos, true) << base;
    }
}

} // namespace
