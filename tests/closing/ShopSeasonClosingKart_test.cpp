// The window "Закрытие периода" as the menu opens it: a date typed, the test
// button, OK without the object of the opening balances, the ";" of the
// field lists, Cancel, and the settings the window leaves behind.

#include "closing/ShopSeasonClosingKart.h"

#include "closing/SeasonClosingFixture.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "shell/SectionDispatcher.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

namespace {

// Each test passes openFromMenu a lambda that plays the user while the window is up, and checks
// the database and the collected boxes and memos once it has closed. Values needed later are
// copied out of the controls into locals inside the lambda, since the reference to the form is
// good only during the visit.
class ShopSeasonClosingKartTest : public SeasonClosingFixture {
protected:
    void SetUp() override {
        SeasonClosingFixture::SetUp();
        // The base SetUp has to come first, because shop is taken from it. MainShop is a plain
        // pointer and owns nothing.
        MainShop = shop.get();
        // 395 is the code of the section that openFromMenu resolves and the first test looks up,
        // so the number here must change together with theirs.
        user.Rights.SetText("3=,395,\r\n");
        RegisterModuleSectionOpeners();
    }
    void TearDown() override {
        // The global is cleared before the base tears down, so it cannot go on pointing at a shop
        // that is already gone.
        MainShop = nullptr;
        SeasonClosingFixture::TearDown();
    }
    // The menu's "Закрытие периода", the window answered by Visit.
    void openFromMenu(std::function<void(TfrmShopSeasonClosingKart&)> Visit) {
        // The answer has to be registered before the section is opened, because the window is
        // answered from inside that call. The cast is to a reference, so a form of another class
        // under this name throws std::bad_cast instead of passing a null on to Visit.
        app().responder().whenShown("frmShopSeasonClosingKart").action([Visit](Form& f) {
            Visit(dynamic_cast<TfrmShopSeasonClosingKart&>(f));
        });
        TSectionLookups look;
        // A failed ASSERT leaves this helper but not the test that called it. If the window never
        // came up, Visit has not run and the caller compares the starting values of its locals, so
        // batchPage starts as true and stayed as false, the opposite of what is expected.
        ASSERT_TRUE(
            RunSectionOpener(ResolveSection(395, "Закрытие периода", "", TSectionModules{}, look).Request));
    }
    // Enters the date by keyboard: focus, empty the field, type, then Tab to leave it. Callers
    // read the result straight afterwards, such as a date moved back to the period start, so the
    // focus must have left the field by the time this returns.
    static void typeDate(TfrmShopSeasonClosingKart& k, const char* Text) {
        k.setActiveControl(k.dtpNewDate);
        k.dtpNewDate->setText("");
        k.typeText(Text);
        k.pressKey(vk::Tab);
    }
    // Reads one cell of the window's settings section. Short values are read from VarValue, the
    // default, and field lists from VarInfo. Key and Column are pasted into the SQL as they are,
    // so pass plain literals without quotes.
    std::string stored(const char* Key, const char* Column = "VarValue") {
        return value(std::string("SELECT ") + Column +
                     " FROM CommonSetting WHERE Section = 'ЗАКРЫТИЕ_ПЕРИОДА' AND VarName = '" + Key + "'")
            .asString();
    }
};

TEST_F(ShopSeasonClosingKartTest, TheMenuItemIsUnderSettings) {
    const qx::modules::Module* m = qx::modules::FindModule("closing");
    ASSERT_TRUE(m);
    bool found = false;
    for (const auto& s : m->Sections)
        if (s.Code == 395) {
            // Without this flag a section that had vanished from the module would pass, since the
            // expectations inside the loop would simply not be reached.
            found = true;
            EXPECT_EQ(s.Menu.Place, "itemSetting");
            EXPECT_EQ(s.Menu.Caption, "Закрытие периода");
            EXPECT_EQ(s.Rights.Parent, 87);
        }
    EXPECT_TRUE(found);
}

TEST_F(ShopSeasonClosingKartTest, ATypedDateAndTheTestButtonCheckTheClosing) {
    // The fourth argument pair names the warehouse side; the third is the status. With 1 the
    // document passes the check, while the same call with 0 further down gives the draft that is
    // reported.
    document(3, "12.03.2024", 1, 20, 201);
    std::string seb1;
    bool batchPage = true;
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        EXPECT_EQ(k.pgMain->activePage(), k.tsDate);
        batchPage = k.pgBatch->tabVisible();
        typeDate(k, "01.04.2024");
        k.chbSAVECALCSUM0->setChecked(true);
        // The box has just been ticked and nobody typed into dtpSeb1, so the date read here is the
        // one it took over from the new closing date.
        seb1 = k.dtpSeb1->text();
        k.pnlIDTYPEOPERREST->SetCodeText("OST");
        // Typed in lower case with ";" between the names. The stored form checked below is upper
        // case, one "target=source" pair per line, with MAIN. put before a name that has no table.
        k.edtSUMFIELDSBYKONTRAGENT1->setText("summa;summands");
        k.btnTest->click();
    });
    EXPECT_FALSE(batchPage);
    EXPECT_EQ(seb1, "01.04.2024");
    EXPECT_TRUE(has(boxes, "Обработка закончена"));
    EXPECT_TRUE(memos.empty());
    // The settings were written before the run; its row stays open.
    EXPECT_EQ(stored("IDTYPEOPERREST"), "22");
    EXPECT_EQ(stored("SUMFIELDSBYKONTRAGENT1", "VarInfo"), "MAIN.SUMMA=MAIN.SUMMA\r\nMAIN.SUMMANDS=MAIN.SUMMANDS");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_SeasonList WHERE DateEnd IS NULL AND NewSeasonDate = '01.04.2024'")
                  .asInt64(),
              1);
    EXPECT_EQ(ended, 0);

    // A draft before the date is listed.
    document(1, "10.03.2024", 0, 20, 201);
    boxes.clear();
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        // Just the date is entered this time. The object of the balances comes from the settings
        // that the first test run stored, so this second window depends on the first one.
        typeDate(k, "01.04.2024");
        k.btnTest->click();
    });
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].caption, "Ошибки при проверке возможности закрытия периода на дату: 01.04.2024");
    EXPECT_TRUE(has(memos[0].lines, "IdDoc = 1: Документ в статусе <Черновик>"));
}

TEST_F(ShopSeasonClosingKartTest, OkWithoutTheObjectKeepsTheWindowAndCancelWritesNothing) {
    bool stayed = false;
    TabSheet* page = nullptr;
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        typeDate(k, "01.04.2024");
        // A value that differs from the stored empty one, so that a write on the refused OK or on
        // Cancel would show in the FIELDLISTBYKONTRAGENT1 check.
        k.edtFieldListByKontragent1->setText("prim");
        k.BtnOk->click();
        // The modal result is still None after the click, which means OK did not close the window.
        // It must be read before Cancel sets a result of its own.
        stayed = k.modalResult() == mr::None;
        page = k.pgMain->activePage();
        // The window opened on tsDate, so the refused OK itself has turned to the page that holds
        // the missing field.
        EXPECT_EQ(page, k.tsDocs);
        k.BtnCancel->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(has(boxes, "Параметр <Объект учета Остаток на начало периода> обязателен для заполнения"));
    // It says where the field is and where such an object is made.
    EXPECT_TRUE(has(boxes, "страница \"Настройки для документов\" этого окна, поле \"Объект учета <Остаток на начало "
                           "периода>\""));
    EXPECT_TRUE(has(boxes, "\"Настройка\" > \"Объекты учета\""));
    // Read and created, never written.
    EXPECT_EQ(stored("FIELDLISTBYKONTRAGENT1", "VarInfo"), "");
    EXPECT_EQ(stored("IDTYPEOPERREST"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_SeasonList").asInt64(), 0);
}

TEST_F(ShopSeasonClosingKartTest, TheButtonThatClosesTheWindowDecidesTheKindOfRun) {
    // The registered step works are emptied before the window opens, so OK starts its run with
    // none of them in place.
    SeasonClosingStepWorks().clear();
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        typeDate(k, "01.04.2024");
        // This click asks for a test run but is refused. If that choice stuck, the later OK would
        // run as a test and end with the box "Обработка закончена", which the last line rules out.
        k.btnTest->click();  // kept open: no object of the balances
        k.pnlIDTYPEOPERREST->SetCodeText("OST");
        k.BtnOk->click();
    });
    // A real run, which this version refuses.
    EXPECT_TRUE(has(boxes, "В этой версии доступна только проверка возможности закрытия"));
    EXPECT_FALSE(has(boxes, "Обработка закончена"));
}

TEST_F(ShopSeasonClosingKartTest, DoubledKindsAreListedTheSettingsWrittenAndNothingRuns) {
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        typeDate(k, "01.04.2024");
        k.pnlIDTYPEOPERREST->SetCodeText("OST");
        // Two kinds of movement for one object of goods, where the check objects to the extra one.
        // The list is stored exactly as given, with its outer commas.
        k.grdLISTIDMOVESREST->SetListId(",15,17,");
        // "drop" becomes MAIN.DROP by the usual prefix and upper case, and is then looked up among
        // the columns of MAIN. Its error and the one about the doubled kinds share a single memo.
        k.edtSUMFIELDSBYKONTRAGENT2->setText("x;drop");
        k.BtnOk->click();
    });
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].caption, "Ошибки в настройках закрытия периода");
    EXPECT_TRUE(has(memos[0].lines, "Для объекта учета ТМЦ <Склады> заданы лишние виды движения"));
    EXPECT_TRUE(has(memos[0].lines, "поле <MAIN.DROP> не найдено в таблице MAIN"));
    EXPECT_EQ(stored("LISTIDMOVESREST"), ",15,17,");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_SeasonList").asInt64(), 0);
    EXPECT_EQ(ended, 0);
}

TEST_F(ShopSeasonClosingKartTest, TheTestButtonChecksTheGoodsBalancesUnlessToldToSkipThem) {
    // Stock of the warehouse, whose kinds of movement for balances are not chosen.
    exec("DELETE FROM Kart");
    exec("DELETE FROM Label");
    exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (1, '1', 'Товар', 0)");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0) VALUES (1, 1, 201, 5)");
    // Both rounds end with one memo, but for different reasons: unskipped, it names the warehouse
    // without a kind of movement for its 5 pieces; skipped, it says that the goods balances were
    // not calculated.
    for (bool skip : {false, true}) {
        memos.clear();
        openFromMenu([&](TfrmShopSeasonClosingKart& k) {
            typeDate(k, "01.04.2024");
            k.pnlIDTYPEOPERREST->SetCodeText("OST");
            k.chbIsNotTestSaldo->setChecked(skip);
            k.btnTest->click();
        });
        ASSERT_EQ(memos.size(), 1u) << skip;
        EXPECT_EQ(has(memos[0].lines,
                      "Для объекта учета ТМЦ SKL Склады не указан вид движения <Остатки на начало периода>"),
                  !skip);
        EXPECT_EQ(has(memos[0].lines, "Расчет остатков ТМЦ. Не производился"), skip);
    }
    // The stock is taken out again, since a later test on the same database would otherwise find
    // goods it did not put there.
    exec("DELETE FROM Kart");
    exec("DELETE FROM Label");
}

// What the window shows of the stored settings: each field list's items
// followed by ",", the memo's lines, the boxes and the date the cost table
// is kept to; the period of the cost table only while its box is ticked;
// a new date before the current period start goes back to it.
TEST_F(ShopSeasonClosingKartTest, TheWindowShowsTheStoredSettingsAndKeepsTheDateFromGoingBack) {
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        typeDate(k, "01.04.2024");
        k.pnlIDTYPEOPERREST->SetCodeText("OST");
        k.edtSUMFIELDSBYKONTRAGENT2->setText("summa;nds;");
        k.edtFieldListByKontragent1->setText("prim");
        k.memAdditionFieldsInSeb->setText("+ SUMIN - SUMOUT\r\nkolx");
        k.chbDOWRITEDOCSTOARCHVE->setChecked(false);
        k.chbSAVECALCSUM0->setChecked(true);
        k.dtpSeb2->setText("15.03.2024");
        // The test button serves here as the way to save: it writes the settings before it checks
        // anything, so the second window has something to show.
        k.btnTest->click();
    });
    EXPECT_EQ(stored("SAVECALCSUM0"), "Да");
    EXPECT_EQ(stored("DOWRITEDOCSTOARCHVE"), "Нет");
    EXPECT_EQ(stored("DATEENDCALCSUM0"), "15.03.2024");

    // Filled while the second window is open and compared after it has closed. The stored values
    // are copied before the first control is touched; the later members record how the window
    // reacts to changes.
    struct Shown {
        std::string sums2, kept1, memo, seb2, newDate, seb1;
        bool save = false, archive = true, periodShown = false, periodHidden = true;
    } shown;
    openFromMenu([&](TfrmShopSeasonClosingKart& k) {
        shown.sums2 = k.edtSUMFIELDSBYKONTRAGENT2->text();
        shown.kept1 = k.edtFieldListByKontragent1->text();
        shown.memo = k.memAdditionFieldsInSeb->text();
        shown.save = k.chbSAVECALCSUM0->checked();
        shown.archive = k.chbDOWRITEDOCSTOARCHVE->checked();
        shown.seb2 = k.dtpSeb2->text();
        shown.periodShown = k.dtpSeb1->visible() && k.dtpSeb2->visible();
        k.chbSAVECALCSUM0->setChecked(false);
        shown.periodHidden = !k.dtpSeb1->visible() && !k.dtpSeb2->visible();
        // The current period starts on 01.01.2024, so 01.12.2023 lies before it and the field
        // returns to that start as soon as it is left.
        typeDate(k, "01.12.2023");
        shown.newDate = k.dtpNewDate->text();
        // Ticked again so that the start of the cost period is shown. It follows the corrected
        // date, not the typed 01.12.2023.
        k.chbSAVECALCSUM0->setChecked(true);
        shown.seb1 = k.dtpSeb1->text();
        k.BtnCancel->click();
    });
    EXPECT_EQ(shown.sums2, "MAIN.SUMMA=MAIN.SUMMA,MAIN.NDS=MAIN.NDS,");
    EXPECT_EQ(shown.kept1, "PRIM,");
    EXPECT_EQ(shown.memo, "+ SUMIN - SUMOUT\r\nKOLX");
    EXPECT_TRUE(shown.save);
    EXPECT_FALSE(shown.archive);
    EXPECT_EQ(shown.seb2, "15.03.2024");
    EXPECT_TRUE(shown.periodShown);
    EXPECT_TRUE(shown.periodHidden);
    EXPECT_EQ(shown.newDate, "01.01.2024");
    EXPECT_EQ(shown.seb1, "01.01.2024");
    // Cancel wrote nothing.
    EXPECT_EQ(stored("SAVECALCSUM0"), "Да");
}

} // namespace
