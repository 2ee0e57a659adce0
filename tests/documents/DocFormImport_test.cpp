// Rows of the document form from elsewhere: an invoice exchange file read
// into the rows, and the rows of documents chosen in the document list.

#include "ReestrCommandsFixture.h"
#include "documents/DocumentSettings.h"

#include "references/csCurrency.h"
#include "core/data/StrProc.h"
#include "core/data/MainConnectionName.h"
#include "references/SystemAnyTables.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/FrmDoc.h"
#include "exchange/ImportTextUnit.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/os/CodePage.h"
#include "platform/ui/EditControls.h"
#include "support/TempDir.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/FormLayout.h"
#include "goods/ShopLabel.h"
#include "stock/KartByCellForm.h"

#include <fstream>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class DocFormImportTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        // The price list's columns 2 and 3.
        db->exec({"ALTER TABLE LabelCena ADD CenaPrice2 NUMERIC(15,4)"});
        db->exec({"ALTER TABLE LabelCena ADD CenaPrice3 NUMERIC(15,4)"});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        FreeSharedDocForm();
        SharedDocForm()->FormLayout->ProfilePath = temp.path().string();
    }
    void TearDown() override {
        SetSelectDocIdWindows(nullptr);
        FreeSharedDocForm();
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    TfrmReestr* importRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // An invoice file as the exchange writes it: code page 866, "; " between
    // the values.
    std::string invoiceFile(const std::vector<std::string>& Lines) {
        const std::string path = (temp.path() / "invoice.txt").string();
        std::ofstream out(path, std::ios::binary);
        out << "866\r\n";
        for (const std::string& l : Lines) out << qx::os::utf8ToCp866(l) << "\r\n";
        return path;
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// The importer against the program's own rows table: known DOC.* and
// LABELCENA.* names become the row, an unknown one and a line without a
// quantity are listed, the quantity is rounded to four places.
TEST_F(DocFormImportTest, AnInvoiceFileBecomesRowsAndWhatCannotBeReadIsListed) {
    Moves move;
    shop->ReadMoves(1, move);
    const std::string table = "d_import_test";
    local->execSql(ShopDocOf(*shop).LocalRowsTableSql(table, "IdRow", nullptr, move));
    std::string file = invoiceFile({"DOC.IDLABEL=100; DOC.KOL=2,123456; DOC.CENA=10; DOC.ПРОЧЕЕ=1; LABELCENA.CENAPRICE=12",
                                    "DOC.IDLABEL=100; DOC.CENA=5", "", "DOC.KOL=abc"});
    TcsImportFromTextFile import(*shop);
    EXPECT_EQ(import.LoadDocRows(file, *local, table, false), 1);
    ASSERT_EQ(import.ImportErrors.size(), 4u);  // the bad quantity: its value, then the line
    EXPECT_NE(import.ImportErrors[0].find("<DOC.ПРОЧЕЕ>"), std::string::npos) << import.ImportErrors[0];
    EXPECT_NE(import.ImportErrors[1].find("DOC.KOL"), std::string::npos) << import.ImportErrors[1];
    EXPECT_NE(import.ImportErrors[2].find("DOC.KOL=abc"), std::string::npos) << import.ImportErrors[2];
    qx::db::LocalTable rows(*local, table);
    rows.open();
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows["kol"].asFloat(), 2.1235);
    EXPECT_DOUBLE_EQ(rows["InputKol"].asFloat(), 2.1235);
    EXPECT_EQ(rows["IsEdit"].asInteger(), 2);
    EXPECT_GT(rows["IdRow"].asInteger(), 0);
    EXPECT_EQ(Trim(rows["Code"].asString()), "1");
    EXPECT_EQ(Trim(rows["name"].asString()), "Мыло");
    EXPECT_DOUBLE_EQ(rows["CenaPrice"].asFloat(), 12);
    // A name that cannot be a column never reaches the statement.
    std::string hostile = invoiceFile({"DOC.KOL=1; DOC.\"x\" = 1; DOC.KOL) VALUES (1); --=1"});
    TcsImportFromTextFile again(*shop);
    EXPECT_EQ(again.LoadDocRows(hostile, *local, table, false), 1);
    EXPECT_EQ(again.ImportErrors.size(), 3u);
}

// From the form: the rows of the file come in, take the header's sales-tax
// flag, the taxes are recounted once; the list is shown in its memo.
TEST_F(DocFormImportTest, TheFormsTextImportAddsTheRowsAndShowsTheList) {
    addDoc(97, 1);
    TfrmReestr* w = importRegister();
    ASSERT_NE(w, nullptr);
    const std::string file = invoiceFile({"DOC.IDLABEL=100; DOC.KOL=3; DOC.CENA=10", "DOC.IDLABEL=100"});
    int before = -1, after = -1, recounts = -1;
    bool enabled = false, read = false;
    std::string memoCaption;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        enabled = f.itemTextImport->enabled();
        before = f.Document->LocalTable()->recordCount();
        app().responder().whenShown("TfrmInfoMemo").action([&](Form& memo) { memoCaption = memo.caption(); }).result(mr::Ok);
        read = f.itemTextImportClick(file);
        after = f.Document->LocalTable()->recordCount();
        recounts = f.TaxRecounts;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(97));
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(read);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(memoCaption, "Загрузка накладной из текстового файла: " + file);
}

// The rows popup's item asks for the file in the chooser; each line goes
// through the goods importer: a new item of a category is made, an unknown
// one without a category and a line without a quantity are listed (the memo
// counts them), a price of the line becomes the item's price.
TEST_F(DocFormImportTest, TheRowsItemChoosesTheFileAndTheGoodsImporterMakesTheItems) {
    addDoc(98, 1);
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (71, 'Новинки', 0)");
    std::unique_ptr<TShopLabel> goods;
    if (!shop->ShopLabel) {
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        shop->ShopLabel = goods.get();
    }
    const std::string file = invoiceFile({"LABEL.CODE=NEW-71; LABEL.IDCATEGORY=71; LABEL.FULLNAME=Новинка; DOC.KOL=1",
                                          "LABEL.CODE=NONE-71; DOC.KOL=1", "DOC.IDLABEL=100",
                                          "LABEL.CODE=1; DOC.KOL=2; LABELCENA.IDSHOP=1; LABELCENA.CENA_R=15"});
    TfrmReestr* w = importRegister();
    ASSERT_NE(w, nullptr);
    int before = -1, after = -1;
    std::vector<std::string> memo;
    std::string chooser;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        before = f.Document->LocalTable()->recordCount();
        app().responder().whenShown("frmSelectImportTextFile").action([&](Form& c) {
            auto& select = static_cast<TfrmSelectImportTextFile&>(c);
            chooser = select.caption();
            select.SetFolder(temp.path().string());
            select.setActiveControl(select.FileList);
            select.pressKey(vk::Down);
            select.pressKey(vk::Return);
        });
        app().responder().whenShown("TfrmInfoMemo").action([&](Form& m) {
            for (Control* c : m.children())
                if (auto* text = dynamic_cast<Memo*>(c)) memo = text->lines();
        }).result(mr::Ok);
        f.itemTextImportClick("");
        after = f.Document->LocalTable()->recordCount();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(98));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(chooser, "Импорт из текстового файла");
    EXPECT_EQ(after, before + 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE Code = 'NEW-71' AND IdCategory = 71").asInt64(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 100 AND IdShop = 1").asDouble(), 15);
    ASSERT_EQ(memo.size(), 3u);
    EXPECT_EQ(memo[0], "Импорт из текстового файла: 2");
    EXPECT_EQ(memo[1], "Ошибка при чтении строки: LABEL.CODE=NONE-71;DOC.KOL=1");
    if (goods) shop->ShopLabel = nullptr;
}

// Three marked documents are read in the list's order; only the last one
// recounts the taxes. A cancelled choice reads nothing; a kind that keeps
// quantities by the document refuses.
TEST_F(DocFormImportTest, ChosenDocumentsAreReadInTheirOrderAndTheTaxesRecountedOnce) {
    addDoc(81, 1);
    addDoc(82, 1);
    addDoc(83, 1);
    addDoc(84, 1);
    exec("UPDATE Doc SET Kol = 1 WHERE IdDoc = 82");
    exec("UPDATE Doc SET Kol = 4 WHERE IdDoc = 83");
    TfrmReestr* w = importRegister();
    ASSERT_NE(w, nullptr);
    bool choose = true;
    SetSelectDocIdWindows([&choose](TSelectDocIdRequest& Request) {
        Request.MarkedIds = "82\n83\nx\n84";
        return choose;
    });
    int read = -1, recounts = -1, cancelled = -1, refused = -1;
    double kol = 0;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        read = f.itemReadFromDocClick();
        recounts = f.TaxRecounts;
        qx::db::LocalTable& t = *f.Document->LocalTable();
        for (t.first(); !t.eof(); t.next()) kol += t["kol"].asFloat();
        choose = false;
        cancelled = f.itemReadFromDocClick();
        f.State.IsKolEditedByRow = false;
        boxes.clear();
        refused = f.itemReadFromDocClick();
        f.State.IsKolEditedByRow = true;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(81));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(read, 3);
    EXPECT_EQ(recounts, 1);
    EXPECT_DOUBLE_EQ(kol, 2 + 1 + 4 + 2);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Запрещено менять количество по строкам в документе"});
}

// A kind whose first price cannot be edited always takes the prices of the
// rows read afresh from the goods catalogue; one that may edit it keeps the
// source's prices unless "Пересчет цен" is ticked.
TEST_F(DocFormImportTest, AKindWhosePriceIsNotEditedAlwaysRepricesTheRowsRead) {
    exec("DELETE FROM LabelCena WHERE IdLabel = 100");
    exec("DELETE FROM Shops WHERE Id = 1");
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 1, 15)");
    addDoc(85, 1);
    addDoc(86, 1);
    exec("UPDATE Doc SET Cena = 10, Summa = 20 WHERE IdDoc = 86");
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    std::vector<double> prices;
    for (const int editCena1 : {0, 1}) {
        exec("UPDATE Moves SET UseCena1 = 1, IdShop = 1, TypeCena1 = 0, EditCena1 = :E WHERE Id = 1", {{"E", editCena1}});
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        goods.Shop = shop.get();
        shop->ShopLabel = &goods;
        // The rows read stay rows of their own.
        shop->Service<TDocumentSettings>().MakeUnionLabelInDoc = false;
        SetSelectDocIdWindows([](TSelectDocIdRequest& Request) {
            Request.MarkedIds = "86";
            Request.RecalcPricesChecked = false;
            return true;
        });
        TfrmReestr* w = importRegister();
        ASSERT_NE(w, nullptr);
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            EXPECT_EQ(f.itemReadFromDocClick(), 1);
            qx::db::LocalTable& t = *f.Document->LocalTable();
            // The row read (the document's own row is 850).
            for (t.first(); !t.eof(); t.next())
                if (t["IdRow"].asInteger() != 850) prices.push_back(t["cena"].asFloat());
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(85));
        w->Commands->OnBtnEditClick();
        w->free();
    }
    shop->ShopLabel = nullptr;
    exec("UPDATE Moves SET UseCena1 = 0, IdShop = NULL, TypeCena1 = 0, EditCena1 = 0 WHERE Id = 1");
    exec("DELETE FROM LabelCena WHERE IdLabel = 100");
    exec("DELETE FROM Shops WHERE Id = 1");
    EXPECT_EQ(prices, (std::vector<double>{15, 10}));
}

// Rows read and priced afresh from a price-list column kept in dollars: at
// the dollar's rate of the document's day, less the sales tax the price
// holds in a document without it; the second price by the kind's second
// price type (a price-list column's rounded by the second price's decimals).
TEST_F(DocFormImportTest, RowsReadArePricedFromAColumnInACurrencyLessTheSalesTaxWithTheSecondPriceByItsType) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    ASSERT_TRUE(currency.SetRate(2, TDateTime::fromDate(2024, 3, 1), 2));
    const char* spec = "TableName=CurrencyList\nFieldId=Id\nFieldCode=Code\nFieldName=Name";
    settings.ReadTableValue("ПРАЙС_2", "IDCURRENCY", spec, 0, "Валюта");
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "2", "Валюта"));
    exec("DELETE FROM LabelCena WHERE IdLabel = 100");
    exec("DELETE FROM Shops WHERE Id = 1");
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P, CenaPrice2, CenaPrice3) "
         "VALUES (100, 1, 30, 40, 60, 55.555)");
    exec("UPDATE Moves SET UseCena1 = 1, IdShop = 1 WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(87, 1);
    addDoc(88, 1);
    exec("UPDATE Doc SET Cena = 10, Summa = 20 WHERE IdDoc = 88");
    exec("UPDATE Label SET NP = 20 WHERE Id = 100");
    struct Case {
        int typeCena2;
        double cena, cenaR;
    };
    auto importTestMoney = [](double X) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", X);
        return std::string(text);
    };
    std::vector<std::string> got, want;
    for (const Case c : {Case{0, 100, 30}, Case{1, 100, 40}, Case{3, 100, 56}}) {
        SetSelectDocIdWindows([](TSelectDocIdRequest& Request) {
            Request.MarkedIds = "88";
            return true;
        });
        TfrmReestr* w = importRegister();
        ASSERT_NE(w, nullptr);
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            f.Move.EditCena1 = false;
            f.Move.UseCena1 = true;
            f.Move.NPInCena = 1;
            f.Move.ChangeCenaIfOutNP = true;
            f.Move.UseCena2 = true;
            f.Move.TypeCena2 = static_cast<int16_t>(c.typeCena2);
            f.Move.NPriceCena2 = 3;
            f.SetFieldCenaInDoc("CENAPRICE2");
            shop->Service<TDocumentSettings>().MakeUnionLabelInDoc = false;
            EXPECT_EQ(f.itemReadFromDocClick(), 1);
            qx::db::LocalTable& t = *f.Document->LocalTable();
            for (t.first(); !t.eof(); t.next())
                if (t["IdRow"].asInteger() != 870)
                    got.push_back(std::to_string(c.typeCena2) + ": " + importTestMoney(t["cena"].asFloat()) + "/" +
                                  importTestMoney(t["Cena_R"].asFloat()));
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(87));
        w->Commands->OnBtnEditClick();
        w->free();
        want.push_back(std::to_string(c.typeCena2) + ": " + importTestMoney(c.cena) + "/" + importTestMoney(c.cenaR));
    }
    ASSERT_TRUE(settings.WriteValue("ПРАЙС_2", "IDCURRENCY", "0", "Валюта"));
    exec("UPDATE Moves SET UseCena1 = 0, IdShop = NULL WHERE Id = 1");
    exec("UPDATE Label SET NP = 0 WHERE Id = 100");
    exec("DELETE FROM LabelCena WHERE IdLabel = 100");
    exec("DELETE FROM Shops WHERE Id = 1");
    EXPECT_EQ(got, want);
}

// "Документ на основании ..." of a kind with DOUSE: the kind's caption and
// key; the returns form is opened over the document with the counterparty in
// its caption, refused when quantities are kept by the document, and the
// rows are read again after it, also when it fails.
TEST_F(DocFormImportTest, TheBasedOnCommandOpensTheReturnsFormAndReadsTheRowsAgain) {
    exec("UPDATE Moves SET SettingValues = :S WHERE Id = 1",
         {{"S", std::string("DOUSE=1\r\nDONAME=Счет по накладной\r\nDOKEY=Ctrl+D")}});
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(98, 1);
    TDocFormPlugIns& hooks = DocFormPlugIns();
    const auto previous = hooks.ReturnsForm;
    std::vector<std::string> captions;
    bool fail = false;
    hooks.ReturnsForm = [&](TfrmDoc& Form, const std::string& Caption, int) {
        captions.push_back(Caption);
        if (fail) throw std::runtime_error("сбой формы возврата");
        // The returns form takes a row of the source into the rows.
        qx::db::LocalTable& t = *Form.Document->LocalTable();
        t.last();
        t.edit();
        t["kol"].setAsFloat(7);
        t.post();
        return true;
    };
    TfrmReestr* w = importRegister();
    ASSERT_NE(w, nullptr);
    bool visible = false, refused = true, ran = false;
    std::string caption, total;
    ShortCut key = 0;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        visible = f.itemDO->visible() && f.itemDO->enabled();
        caption = f.itemDO->caption();
        key = f.itemDO->shortCut();
        ran = f.itemDOClick();
        total = f.lblRow->caption();
        fail = true;
        app().responder().answerBox(mr::Ok);
        f.itemDOClick();
        fail = false;
        f.State.IsKolEditedByRow = false;
        refused = !f.itemDOClick();
        f.State.IsKolEditedByRow = true;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(98));
    w->Commands->OnBtnEditClick();
    hooks.ReturnsForm = previous;
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 1");
    EXPECT_TRUE(visible);
    EXPECT_EQ(caption, "Счет по накладной");
    EXPECT_EQ(key, textToShortCut("Ctrl+D"));
    EXPECT_TRUE(ran);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_NE(captions[0].find("Поставщик"), std::string::npos) << captions[0];
    EXPECT_NE(total.find("Строк: 1"), std::string::npos) << total;
    EXPECT_TRUE(refused);
}

// Incoming rows of a kind that builds cell documents get their place in
// "Места хранения": the marked rows, else the current one; the command is
// not offered to an outgoing kind whose other side keeps no goods rows, and
// the outgoing one not to an incoming kind.
TEST_F(DocFormImportTest, TheIncomingPlacesOfTheRowsAreAskedOnceForTheMarkedRows) {
    exec("UPDATE Moves SET AutoDocByCell = 1 WHERE Id = 1");
    shop->UseKartByCell = true;
    addDoc(99, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (992, 99, 100, 4, 5)");
    std::vector<bool> offered, outOffered;
    std::string places;
    for (const char* sign : {"-", "+"}) {
        exec("UPDATE Moves SET TypeMove = :S WHERE Id = 1", {{"S", std::string(sign)}});
        // The document's sides as the kind's sign has them: the supplier
        // gives to the section of an incoming one.
        if (std::string(sign) == "+")
            exec("UPDATE Main SET IdType1 = 1, IdSpr1 = 10, IdType2 = 3, IdSpr2 = 30, TypeMove = '+' WHERE Id = 99");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->UseKartByCell = true;
        TfrmReestr* w = importRegister();
        ASSERT_NE(w, nullptr);
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_NE(f.itemKartByCellIn, nullptr);
            offered.push_back(f.itemKartByCellIn->visible() && f.itemKartByCellIn->enabled());
            outOffered.push_back(f.itemKartByCellOut->visible() && f.itemKartByCellOut->enabled());
            if (!f.itemKartByCellIn->enabled()) return;
            qx::db::LocalTable& t = *f.Document->LocalTable();
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                t["Ins"].setAsString("1");
                t.post();
            }
            app().responder().whenShown("frmKartByCellDocIn").action([](Form& d) {
                dynamic_cast<TfrmKartByCellDocIn&>(d).SetPlace(2, 1, 6);
            }).result(mr::Ok);
            t.first();
            EXPECT_TRUE(f.itemKartByCellInClick());
            qx::db::LocalTable cells(t.database(), f.Document->CellTableName);
            cells.open();
            for (cells.first(); !cells.eof(); cells.next())
                places += cells["TypeMove"].asString() + std::to_string(cells["IdPartSection"].asInteger()) +
                          std::to_string(cells["IdStellage"].asInteger()) + std::to_string(cells["IdCell"].asInteger()) +
                          ":" + std::to_string(int(cells["Kol"].asFloat())) + " ";
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(99));
        w->Commands->OnBtnEditClick();
        w->free();
    }
    exec("UPDATE Moves SET TypeMove = '-', AutoDocByCell = 0 WHERE Id = 1");
    EXPECT_EQ(offered, (std::vector<bool>{false, true}));
    // The outgoing places the other way round.
    EXPECT_EQ(outOffered, (std::vector<bool>{true, false}));
    EXPECT_EQ(places, "+216:2 +216:4 ");
}

} // namespace
