// The ways a run of the entry generator starts: the documents the period
// dialog's choices select, the extra filter of the command line read by its
// grammar, the command GENOPER with its words, posting with its own
// protocol, and a closed document opened again.

#include "bookkeeping/GenOperCondition.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "documents/DocumentsFixture.h"
#include "documents/ShopDocPost.h"
#include "documents/csShopFunctions.h"
#include "payments/DocByPlat.h"
#include "payments/PlatByDoc.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "ui/grids/qxDbGrid.h"
#include "shell/ProcessRunner.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(GenOperChoiceCondition, SubjectsAndObjectsNarrowThePeriod) {
    const TDateTime d1 = TDateTime::fromDate(2024, 7, 1), d2 = TDateTime::fromDate(2024, 7, 31);
    // The choices only add to this period text. The dates travel beside it as parameters DAT1 and
    // DAT2.
    const std::string period = "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ";
    const std::vector<std::string> dates{"DAT1=01.07.2024", "DAT2=31.07.2024"};
    // Subject 7 has the open objects 35 and 36; subject 8 only closed ones.
    auto objectsOf = [](const std::vector<int>& Subjects) {
        // Plays the lookup of a subject's open objects: 7 gives two, and 8 gives an empty list.
        std::vector<int> out;
        for (int s : Subjects)
            if (s == 7) out.insert(out.end(), {35, 36});
        return out;
    };
    // A document has two sides, IdType1 and IdType2, and qualifies if either is a chosen object.
    // Each object is therefore bound twice: two objects add four parameters to the two dates, six
    // in all.
    const std::string objects3536 =
        " AND ((Main.IdType1 = :T1_1 OR Main.IdType1 = :T1_2) OR (Main.IdType2 = :T2_1 OR Main.IdType2 = :T2_2)) ";
    // Subjects count only while no object is chosen: 7 together with object 40 binds 40 alone, 2 +
    // 2 = 4 parameters. A subject that yields no objects must give 1 = 0, because leaving the
    // condition out would select the whole period instead.
    const struct {
        const char* what;
        std::vector<int> subjects, objects;
        bool onlyChanged;
        std::string text;
        size_t params;
    } cases[] = {
        {"nothing chosen", {}, {}, false, period, 2},
        {"objects", {}, {35, 36}, false, period + objects3536, 6},
        {"a subject stands for its open objects", {7}, {}, false, period + objects3536, 6},
        {"chosen objects win over the subjects", {7}, {40}, false,
         period + " AND ((Main.IdType1 = :T1_1) OR (Main.IdType2 = :T2_1)) ", 4},
        {"a subject whose objects are all closed selects nothing", {8}, {}, false, period + " AND 1 = 0 ", 2},
        {"only changed documents", {}, {}, true, period + " AND Main.BuhState = 0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TGenOperCondition w =
            GenOperChoiceCondition({.Dat1 = d1, .Dat2 = d2, .Subjects = c.subjects, .Objects = c.objects,
                                    .OnlyChanged = c.onlyChanged},
                                   objectsOf);
        EXPECT_EQ(w.Text, c.text);
        // Ends the test on a wrong count, since the next line copies the first two parameters and
        // needs them to exist.
        ASSERT_EQ(w.Params.size(), c.params);
        EXPECT_EQ(std::vector<std::string>(w.Params.begin(), w.Params.begin() + 2), dates);
    }
    const TGenOperCondition w = GenOperChoiceCondition({.Dat1 = d1, .Dat2 = d2, .Subjects = {}, .Objects = {35, 36}, .OnlyChanged = false}, objectsOf);
    // Numbers start from 1 on each side, with the whole first side before the second, and have to
    // match the placeholders in the text.
    EXPECT_EQ(std::vector<std::string>(w.Params.begin() + 2, w.Params.end()),
              (std::vector<std::string>{"T1_1=35", "T1_2=36", "T2_1=35", "T2_2=36"}));
}

TEST(GenOperFilter, OnlyComparisonsOfMainsColumnsWithBoundValuesPass) {
    // The known columns, in upper case. A typed name is matched without regard to case and comes
    // out in this form, with Main. in front whether or not it was typed.
    const std::vector<std::string> columns{"ID", "BUHSTATE", "SUMMA", "STATUS", "DATEDOC"};
    // An accepted filter is rebuilt rather than passed on: values leave the text as FLT1, FLT2 and
    // so on in order of appearance, and one outer pair of brackets is added. BuhState = 'x' and
    // the impossible date 31.02.2024 show that a value has to suit its column, and BuhState =
    // Status that the right side must be a value. A semicolon, a comment sign, an open bracket or
    // a dangling AND refuses the filter as a whole.
    const struct {
        const char* typed;
        const char* text;  // nullptr: refused
        std::vector<std::string> params;
    } cases[] = {
        {"BuhState=0", "(Main.BUHSTATE = :FLT1)", {"FLT1=0"}},
        {"buhstate = 0", "(Main.BUHSTATE = :FLT1)", {"FLT1=0"}},
        {"Main.Summa >= 100.50 AND (Status <> 2 OR DateDoc < '01.03.2024')",
         "(Main.SUMMA >= :FLT1 AND (Main.STATUS <> :FLT2 OR Main.DATEDOC < :FLT3))",
         {"FLT1=100.50", "FLT2=2", "FLT3=01.03.2024"}},
        {"Id > -1 or Id<=5", "(Main.ID > :FLT1 OR Main.ID <= :FLT2)", {"FLT1=-1", "FLT2=5"}},
        {"DateDoc > \"31.01.2024\"", "(Main.DATEDOC > :FLT1)", {"FLT1=31.01.2024"}},
        {"BuhState=0 or Id in (select Id from Main)", nullptr, {}},
        {"BuhState=0; delete from BuhOper", nullptr, {}},
        {"BuhState = 0 -- ", nullptr, {}},
        {"Nope = 1", nullptr, {}},
        {"Other.BuhState = 1", nullptr, {}},
        {"BuhState = 'x'", nullptr, {}},
        {"DateDoc > '31.02.2024'", nullptr, {}},
        {"BuhState = Status", nullptr, {}},
        {"(BuhState = 0", nullptr, {}},
        {"BuhState", nullptr, {}},
        {"", nullptr, {}},
        {"BuhState = 0 AND", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<TGenOperCondition> f = ParseGenOperFilter(c.typed, columns);
        // A refusal is an empty optional, so f must not be read in this branch. The streamed
        // f->Text is evaluated only if the check fails, which is when there is a value.
        if (!c.text) {
            EXPECT_FALSE(f.has_value()) << f->Text;
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->Text, c.text);
        EXPECT_EQ(f->Params, c.params);
    }
}

// Sales of the warehouse (object 1001) to a customer, their typical
// operation with one row, a user who may generate entries.
class GenOperEntryPointsTest : public DocumentsFixture {
protected:
    // The typical operation 1071 covers movements from 41 to 62 dated in 2024 and has a single
    // row: debit 90, credit 41, the sum taken from MAIN.SUMMA. The sales of the tests have to stay
    // within that year to find it.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        db->exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, Status) VALUES (1001, '41', 'Склад', 1, 1, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, Type_Spr, Status) "
            "VALUES (1002, '62', 'Покупатели', 0, 1, 3, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, Status) VALUES (1003, '51', 'Банк', 0, 1, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (1011, 1002, 'K1', 'Покупатель')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1021, 'Реализация', '-', 0)",
            "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1061, 1, '41', 'Товары', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1063, 1, '90', 'Продажи', 1, 1)",
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1071, '41', '62', '01.01.2024', "
            "'31.12.2024')",
            "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
            "VALUES (1, 1071, 'Списание [MAIN.NDOC]', '90', '41', 'MAIN.SUMMA', 2)",
        });
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        for (const char* t : {"BuhOper", "Doc", "Main", "BaseAction"}) exec(std::string("DELETE FROM ") + t);
        // One test replaces this formula with a failing one, so it is put back for whichever test
        // follows.
        exec("UPDATE Codopa SET Formula = 'MAIN.SUMMA' WHERE Id = 1");
        // Joining an empty name adds the trailing separator to the directory path.
        shop->LogDir = (dir.path() / "").string();
        // The settings are read once before one is written, since a write needs the setting to
        // exist already.
        ASSERT_TRUE(gen().ReadSettings(settings));
        // Known starting values: documents qualify from status 1, and posting makes no entries by
        // itself until a test switches AutoGenOperByDoc on.
        for (const auto& [key, value] : {std::pair{"UseBuhState", "Да"}, {"LookIdentityOper", "Нет"},
                                          {"MinStatusForGenOper", "1"}, {"AutoGenOperByDoc", "Нет"},
                                          {"SUM_DOC_ROW", "SUMMA"}})
            set(key, value);
        user.Rights.SetText("3=,322,379,\r\n");
    }
    // Runs after a failed ASSERT too, so MainShop does not keep pointing at the shop of a test
    // that ended early.
    void TearDown() override {
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    TcsShopGenOper& gen() { return shop->Service<TcsShopGenOper>(); }
    // Writes one setting and has the generator read its settings again, so the next run works with
    // the new value. A failed ASSERT in here leaves this helper, not the calling test.
    void set(const char* Key, const char* Value) {
        ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", Key, Value, ""));
        ASSERT_TRUE(gen().ReadSettings(settings));
    }
    // By default the sale has status 1, enough for MinStatusForGenOper 1, and BuhState 0, the
    // state of a document whose entries are still to be made. The date is put into the SQL text
    // itself, so pass a literal such as 01.07.2024.
    static void addSale(int Id, const char* Date, int Status = 1, int BuhState = 0) {
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdSpr2, Status, Summa, IsInvoice, "
                         "BuhState, IdMoves) VALUES (:Id, :N, '") +
                 Date + "', 1001, 1002, 1011, :St, 1000, 0, :B, 1021)",
             {{"Id", Id}, {"N", "R" + std::to_string(Id)}, {"St", Status}, {"B", BuhState}});
    }
    // The documents that have generated entries, in id order.
    static std::vector<int> withEntries() {
        // Hand-made entries are left out, and the order by id lets a test compare the result with
        // a plain list.
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT DISTINCT IdMain FROM BuhOper WHERE IsManual = 0 ORDER BY IdMain");
        std::vector<int> out;
        for (const auto& row : r.Rows) out.push_back(int(row[0].asInt64()));
        return out;
    }
    std::vector<std::string> filesOf(const std::string& Ending) const {
        std::vector<std::string> out;
        // The directory is listed in no fixed order, so rely on the count or on a single element.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            // The length is tested first, as a name shorter than the ending would make the
            // unsigned difference wrap round to a huge position.
            if (n.size() >= Ending.size() && n.compare(n.size() - Ending.size(), Ending.size(), Ending) == 0)
                out.push_back(n);
        }
        return out;
    }
    static std::string fileText(const std::filesystem::path& P) {
        std::ifstream in(P);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A fixture object is built for each test and brings its own directory, so the protocol files
    // counted in a test are those it made itself.
    qx::test::TempDir dir;
};

TEST_F(GenOperEntryPointsTest, TheCommandsWordsChooseTheDocuments) {
    const qx::modules::Process* process = qx::modules::FindProcess("GENOPER");
    // The pointer is dereferenced in the loop below, so an unknown command ends the test here.
    ASSERT_NE(process, nullptr);
    // Each case gets four sales: 1081, 1082 and 1084 fall in July, and 1083 on 01.08.2024 lies
    // outside. 1084 has BuhState 1, so BuhState=0 leaves 1081 and 1082, while DateDoc<'02.07.2024'
    // leaves 1081. Object 1003 is on neither side of the sales, and finding no document still
    // counts as success. Option names are accepted in either case, and the quotes around a whole
    // filter are dropped.
    const struct {
        std::vector<std::string> words;
        bool ok;
        std::vector<int> done;
        const char* said;
    } cases[] = {
        {{"GENOPER", "01.07.2024", "31.07.2024"}, true, {1081, 1082, 1084}, "Документов: 3"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/TypeOperList=1003"}, true, {}, "Документов: 0"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/TYPEOPERLIST=1002,1001"}, true, {1081, 1082, 1084},
         "Документов: 3"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/Filter=\"Main.Id = 1082\""}, true, {1082}, "Документов: 1"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/Filter=BuhState=0"}, true, {1081, 1082}, "Документов: 2"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/Filter=DateDoc<'02.07.2024'"}, true, {1081}, "Документов: 1"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/Filter=BuhState=0 or Id in (select Id from Main)"}, false, {},
         "Недопустимое условие /Filter"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/TypeOperList=1001,x"}, false, {}, "не является списком кодов"},
        {{"GENOPER", "01.07.2024", "31.07.2024", "/EXCLUSIVE"}, true, {1081, 1082, 1084}, "Документов: 3"},
        {{"GENOPER"}, false, {}, "не указан параметр <Период>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        exec("DELETE FROM BuhOper");
        exec("DELETE FROM Main");
        addSale(1081, "01.07.2024");
        addSale(1082, "02.07.2024");
        addSale(1083, "01.08.2024");
        addSale(1084, "03.07.2024", 1, 1);
        std::vector<std::string> protocol;
        bool ok = false;
        // A refusal may come as an exception or as false with lines in the protocol. The
        // exception's text joins the same list, so one check of the wording serves both.
        try {
            ok = RunProcess(*process, ProcessValuesFromWords(*process, c.words), *shop, user, {}, protocol);
        } catch (const std::exception& e) {
            protocol.push_back(e.what());
        }
        std::string all;
        for (const std::string& l : protocol) all += l + "\n";
        EXPECT_EQ(ok, c.ok) << all;
        // For a refused command the expected list is empty, so this also shows that nothing was
        // generated before the refusal.
        EXPECT_EQ(withEntries(), c.done) << all;
        EXPECT_NE(all.find(c.said), std::string::npos) << all;
        // A run, refused or not, may not leave the shared connection inside a transaction, or the
        // next case would work within it.
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
}

TEST_F(GenOperEntryPointsTest, PostingKeepsItsOwnProtocolOnlyWhenADocumentFailed) {
    // Connects the document service with the entry generator; ChangeStatus below reaches it
    // through these links.
    InstallBookkeepingDocumentLinks();
    MainShop = shop.get();
    shop->DoWriteTextProtokolToBase = true;
    set("AutoGenOperByDoc", "Да");
    // The last run from a window named its protocol; posting writes elsewhere.
    gen().ProtocolFileName = (dir.path() / "GO_window.prt").string();
    gen().ProtocolCaption = "Генерация проводок за период";
    Moves move;
    ASSERT_TRUE(shop->ReadMoves(1021, move));
    // Saved with status 0, so that it is ChangeStatus that posts it and thereby starts the
    // generator.
    addSale(1081, "01.07.2024", 0);
    std::string error;
    doc().ChangeStatus(1081, 0, move, "", error, true);
    ASSERT_EQ(error, "");
    EXPECT_EQ(withEntries(), std::vector<int>{1081});
    EXPECT_EQ(value("SELECT BuhState FROM Main WHERE Id = 1081").asInt64(), 1);
    // A run without failures leaves neither a protocol file nor a stored record, although storing
    // is switched on above.
    EXPECT_TRUE(filesOf(".prt").empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 322").asInt64(), 0);

    // A formula that fails: the document is posted all the same, without
    // entries and with BuhState 0, and the stored protocol names it.
    exec("UPDATE Codopa SET Formula = 'SELECT CAST(''x'' AS INTEGER) FROM RDB$DATABASE' WHERE Id = 1");
    addSale(1082, "02.07.2024", 0);
    // The new formula casts the letter x to INTEGER, which the database rejects when the entry is
    // computed. error must still come back empty, because a failed generation does not undo the
    // posting.
    doc().ChangeStatus(1082, 0, move, "", error, true);
    ASSERT_EQ(error, "");
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 1082").asInt64(), 1);
    EXPECT_EQ(value("SELECT BuhState FROM Main WHERE Id = 1082").asInt64(), 0);
    EXPECT_EQ(withEntries(), std::vector<int>{1081});
    const std::vector<std::string> kept = filesOf("_auto.prt");
    ASSERT_EQ(kept.size(), 1u);
    // rfind with position 0 tests for a prefix: the name starts with GO_, while its ending
    // _auto.prt keeps it apart from GO_window.prt.
    EXPECT_EQ(kept[0].rfind("GO_", 0), 0u);
    EXPECT_NE(fileText(dir.path() / kept[0]).find("IdDoc = 1082"), std::string::npos);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 322").asInt64(), 1);
    // The window's names are there for its next run.
    EXPECT_EQ(gen().ProtocolFileName, (dir.path() / "GO_window.prt").string());
    EXPECT_EQ(gen().ProtocolCaption, "Генерация проводок за период");
    shop->DoWriteTextProtokolToBase = false;
}

TEST_F(GenOperEntryPointsTest, AnAllocatedPaymentAndTheDocumentsItPaysGetTheirEntries) {
    InstallBookkeepingDocumentLinks();
    MainShop = shop.get();
    exec("UPDATE Type_oper SET TypeKontrAgent = 1 WHERE Id = 1002");
    // The payment runs from 62 to 51 and needs a typical operation of its own beside the sale's.
    // MATCHING (Id) makes the statement overwrite a row that is already there instead of failing
    // on the key.
    exec("UPDATE OR INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1072, '62', '51', "
         "'01.01.2024', '31.12.2024') MATCHING (Id)");
    exec("UPDATE OR INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
         "VALUES (2, 1072, 'Оплата [MAIN.NDOC]', '90', '41', 'MAIN.SUMMA', 2) MATCHING (Id)");
    // The same allocation runs with the setting off and on: the link from payment to sale is made
    // both times, the entries only when it is on.
    for (const char* autoGen : {"Нет", "Да"}) {
        SCOPED_TRACE(autoGen);
        // PlatByDoc is emptied in each round as well, so that the count of one link below holds in
        // the second round too.
        for (const char* t : {"BuhOper", "PlatByDoc", "Main"}) exec(std::string("DELETE FROM ") + t);
        set("AutoGenOperByDoc", autoGen);
        addSale(1081, "01.07.2024");
        // The payment goes from customer 1011 to the bank for 1000, the sum of the sale, so it can
        // cover that sale in full.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, Status, Summa, IsInvoice, BuhState) "
             "VALUES (1090, 'P1', '05.07.2024', 1002, 1011, 1003, 1, 1000, 0, 0)");
        // The payment spread in the allocation window (Ctrl+A, OK).
        shop->TempDir = (dir.path() / "").string();
        // The answer is registered beforehand because the window opens inside AllocatePayment,
        // where the test cannot act. The cast to a reference throws if the form shown is not a
        // TfrmDocByPlat.
        qx::ui::app().responder().whenShown("frmDocByPlat").action([](qx::ui::Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            // The grid is made the active control first so that Ctrl+A goes to it and selects its
            // rows, which OK then allocates.
            f.setActiveControl(w.grd);
            f.pressKey('A', qx::ui::shift::Ctrl);
            w.BtnOk1->click();
        });
        ASSERT_TRUE(shop->Service<TShopPlatByDoc>().AllocatePayment(1090, false))
            << shop->Service<TShopPlatByDoc>().LastError;
        EXPECT_EQ(value("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 1090 AND IdDoc = 1081").asInt64(), 1);
        // With the setting on, both the payment and the sale it pays get entries, though both were
        // already at status 1 and neither is posted here.
        EXPECT_EQ(withEntries(), std::string(autoGen) == "Да" ? (std::vector<int>{1081, 1090}) : std::vector<int>{});
    }
    // The operation tables serve the whole suite, so what was changed for payments is taken back.
    exec("UPDATE Type_oper SET TypeKontrAgent = NULL WHERE Id = 1002");
    exec("DELETE FROM Codopa WHERE Id = 2");
    exec("DELETE FROM Codop WHERE Id = 1072");
    exec("DELETE FROM PlatByDoc");
}

TEST_F(GenOperEntryPointsTest, AClosedDocumentOpenedAgainLosesItsEntries) {
    InstallBookkeepingDocumentLinks();
    MainShop = shop.get();
    // A setting is written only once it exists: the first reading makes it.
    shop->Service<TBuhOper>().ReadSettings(settings);
    // Reopening takes the document from status 2 to 1. With a minimum of 2 it no longer qualifies,
    // and DontEditOperByDoc set to Да removes its entries while Нет keeps them. With a minimum of
    // 1 it still qualifies, so the entries stay even with Да.
    const struct {
        const char* minStatus;
        const char* dontEdit;
        bool deleted;
    } cases[] = {{"2", "Да", true}, {"2", "Нет", false}, {"1", "Да", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minStatus) + c.dontEdit);
        exec("DELETE FROM BuhOper");
        exec("DELETE FROM Main");
        set("MinStatusForGenOper", c.minStatus);
        ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "DontEditOperByDoc", c.dontEdit, ""));
        // TBuhOper reads its settings apart from the generator, so after the write it has to read
        // them again itself.
        shop->Service<TBuhOper>().ReadSettings(settings);
        // Status 2 meets either minimum, so the entries can be generated in each case before the
        // document is reopened.
        addSale(1081, "01.07.2024", 2);
        std::string error;
        ASSERT_TRUE(gen().GenOper({1081}, error)) << error;
        ASSERT_EQ(withEntries(), std::vector<int>{1081});
        ASSERT_EQ(value("SELECT BuhState FROM Main WHERE Id = 1081").asInt64(), 1);
        doc().ReopenDoc(1081, 0, true, "", error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 1081").asInt64(), 1);
        EXPECT_EQ(withEntries().empty(), c.deleted);
        // BuhState follows the entries: back to 0 when they were deleted, so that a run limited to
        // BuhState = 0 picks the document up again, and still 1 when they stayed.
        EXPECT_EQ(value("SELECT BuhState FROM Main WHERE Id = 1081").asInt64(), c.deleted ? 0 : 1);
    }
    set("MinStatusForGenOper", "1");
    // Puts Нет back in the stored settings, so the last case does not decide what later readers
    // find.
    ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "DontEditOperByDoc", "Нет", ""));
}

// A script's GenOperByDoc makes the entries of the one document it names
// and says whether they were made.
TEST_F(GenOperEntryPointsTest, AScriptMakesTheEntriesOfOneDocument) {
    InstallBookkeepingDocumentLinks();
    MainShop = shop.get();
    RegisterShopScriptFunctionsOfDocuments();
    qx::script::resetGlobalUnit();
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    qx::script::Script s;
    s.setText("begin R := GenOperByDoc(1082); end.");
    // R is not declared in the script text, so it is supplied from outside before compile.
    s.setVariable("R", Variant());
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_TRUE(s.variable("R").asBool());
    // 1081 qualifies just as well, so its absence shows that the call kept to the id it was given.
    EXPECT_EQ(withEntries(), std::vector<int>{1082});
    // Takes the registered class out and resets the global unit after it, so that scripts in later
    // tests do not find these functions by accident.
    qx::script::unregisterModuleClass("TcsShopFunctions");
    qx::script::resetGlobalUnit();
}

}  // namespace
