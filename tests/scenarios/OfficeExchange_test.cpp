// A shop's base made from an empty home and set up as the first day's route
// has it, before any goods of its own, takes the head office's exchange
// file: "Картотека > Импорт из TXT файла", the folder tree walked to the
// file, its first lines previewed, Enter. The protocol counts the goods, their
// prices and the delivery added; the price list, the register of incoming
// goods and the card index show them; the office's receipt is written; the
// same file again adds nothing.
//
// Every step goes through the windows the main menu opens; the database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "documents/Reestr.h"
#include "exchange/SelectImportTextFile.h"
#include "goods/Kart.h"
#include "platform/os/CodePage.h"
#include "prices/FrmPrice.h"
#include "shell/ProgramStart.h"
#include "support/TempDir.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace office_exchange {

using namespace qx::test::scenario;

class OfficeExchange : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "exchange_";
        app().setMode(InteractionMode::Scripted);
        qx::modules::InstallModuleWindowHooks(true);
        InstallAppExceptionHandler();
        boxes.install();
    }
    void TearDown() override {
        if (TfrmMain* f = main.get()) {
            f->close();
            if ((f = main.get())) f->free();
        }
        app().reset();
        presenter.reset();
        unsetenv("XDG_CONFIG_HOME");
    }
    qx::test::TempDir dir{"quaxel-office-exchange"};
    std::unique_ptr<CheckingPresenter> presenter;
    Boxes boxes;
    Watch<TfrmMain> main;
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(OfficeExchange, TheHeadOfficesFileFillsAFreshBaseAndTheSameFileAgainAddsNothing) {
    // The first day's set-up: the shop's group, the warehouses' and the
    // counterparts' references, the shop and the suppliers as objects of
    // accounting, the receipt's kind, the main warehouse and the supplier,
    // the group made the main one, the goods category.
    startFirstTime(main, boxes, dir.path() / "дом");
    ASSERT_FALSE(HasFatalFailure());
    const int idShop = addShopGroup(*main, boxes, "Магазин на Садовой");
    ASSERT_GT(idShop, 0);
    for (const char* reference : {"Склады", "Контрагенты"}) ASSERT_GT(addAnalyticReference(*main, boxes, reference), 0);
    ASSERT_GT(addObject(*main, boxes, {"01", "Магазин", "Учет ТМЦ", "Магазин на Садовой", "Склады", true}), 0);
    ASSERT_GT(addObject(*main, boxes, {"02", "Поставщики", "Суммовой учет", "", "Контрагенты", false}), 0);
    ASSERT_GT(addKind(*main, boxes, {"Приход товара", "+", "Магазин", "Магазин на Садовой", "Поставщики"}), 0);
    addRecord(*main, boxes, "Склады", "1", "Основной склад");
    addRecord(*main, boxes, "Контрагенты", "П001", "ООО Поставщик");
    ASSERT_FALSE(HasFatalFailure());
    setMainGroup(*main, boxes, idShop);
    TFirstGoodsItem first;
    addGoodsCategory(*main, boxes, first);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Label").asInt64(), 0);

    // The head office's file, in its code page 866: two goods of the
    // category with their prices in the group, and their delivery.
    const std::string category = std::to_string(first.IdCategory), group = std::to_string(idShop);
    const std::string today = FormatDateTime("dd.mm.yyyy", TDateTime::today());
    const fs::path fromOffice = dir.path() / "из офиса";
    fs::create_directories(fromOffice);
    const std::vector<std::string> officeFile = {
        "866",
        "REM Выгрузка головного офиса для магазина на Садовой",
        "<FROM IDOWNERBASE=1>",
        "<SEND DATEIMPORT FILENAME=Квитанция_Садовая.txt;HEADER=Квитанция %DATE о приеме файла %FILENAME;"
        "TRANSPORT=/usr/local/bin/office-send %SENDFILENAME>",
        "LABEL.CODE=1002;LABEL.IDCATEGORY=" + category + ";LABEL.FULLNAME=Кефир 1 л;LABEL.ED=шт;LABEL.BARCODE=4601234567800;",
        "LABELCENA.IDLABEL=1002;LABELCENA.IDSHOP=" + group + ";LABELCENA.CENA_R=65.50;",
        "LABEL.CODE=1003;LABEL.IDCATEGORY=" + category +
            ";LABEL.FULLNAME=Сметана 20% 400 г;LABEL.ED=шт;LABEL.BARCODE=4601234567817;",
        "LABELCENA.IDLABEL=1003;LABELCENA.IDSHOP=" + group + ";LABELCENA.CENA_R=112.40;",
        "MAIN.ID=1_501;MAIN.DATEDOC=" + today +
            ";MAIN.NDOC=ГО-501;MAIN.CODETYPE1=01;MAIN.CODESPR1=1;MAIN.CODETYPE2=02;MAIN.CODESPR2=П001;"
            "MAIN.NAMEMOVES=Приход товара;MAIN.STATUS=1;MAIN.COUNTROW=2;MAIN.PRIM=Поставка от головного офиса;",
        "DOC.IDLABEL=1002;DOC.KOL=12;DOC.CENA=40;",
        "DOC.IDLABEL=1003;DOC.KOL=6;DOC.CENA=80;",
        "</SEND DATEIMPORT>",
    };
    {
        std::ofstream out(fromOffice / "Садовая.TXT", std::ios::binary);
        for (const std::string& line : officeFile) out << qx::os::utf8ToCp866(line) << "\r\n";
    }
    // "Картотека > Импорт из TXT файла": the folder tree walked to the file,
    // Down on the file list previews it, Enter takes it; Esc closes the
    // protocol.
    std::vector<std::string> listed, protocol;
    std::string preview, protocolCaption;
    auto chooseTheFile = [&](bool walk) {
        responder().whenShown("frmSelectImportTextFile").action([&, walk](Form& f) {
            auto& chooser = static_cast<TfrmSelectImportTextFile&>(f);
            if (walk) walkFolderTree(f, *chooser.DirectoryListBox1, fromOffice);
            EXPECT_EQ(chooser.Folder(), fromOffice.string());
            listed = chooser.FileList->items();
            f.setActiveControl(chooser.FileList);
            f.pressKey(vk::Down);
            preview = chooser.memFile->text();
            f.pressKey(vk::Return);
        });
        responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
            protocolCaption = f.caption();
            protocol = linesOf(static_cast<TfrmInfoMemo&>(f).Memo->text());
            f.pressKey(vk::Escape);
        });
    };
    chooseTheFile(true);
    openSection(*main, "Картотека", "Импорт из TXT файла");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(listed, std::vector<std::string>{"Садовая.TXT"});
    const std::vector<std::string> shown = linesOf(preview);
    ASSERT_GE(shown.size(), 5u) << preview;
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              std::vector<std::string>(officeFile.begin(), officeFile.begin() + 5));
    const std::string fileName = (fromOffice / "Садовая.TXT").string();
    EXPECT_EQ(protocolCaption, "Импорт из TXT файла: " + fileName + ". ");
    EXPECT_TRUE(has(protocol, "Добавлено записей в номенклатурный справочник: 2")) << text(protocol);
    EXPECT_TRUE(has(protocol, "Изменено цен в прайсе: 2")) << text(protocol);
    EXPECT_TRUE(has(protocol, "Добавлено записей в таблицу Документы (MAIN): 1")) << text(protocol);
    const std::string receiptFile = (fs::path(MainShop->TempDir) / "Квитанция_Садовая.txt").lexically_normal().string();
    EXPECT_TRUE(fs::is_regular_file(receiptFile)) << receiptFile;

    // The price list shows both goods at their prices, the register of
    // incoming goods the office's delivery, posted, and the card index their
    // stock.
    openSection(*main, "Картотека", "Прайс");
    auto* prices = openForm<TfrmPrice>();
    ASSERT_TRUE(prices) << text(boxes.take());
    for (const auto& [name, price] :
         {std::pair<std::string, std::string>{"Кефир 1 л", "65.50"}, {"Сметана 20% 400 г", "112.40"}}) {
        SCOPED_TRACE(name);
        downTo(*prices, *prices->grdPrice, "LABEL_FULLNAME", name);
        EXPECT_EQ(shownCell(*prices->grdPrice, "LABELCENA_CENA_R"), price);
    }
    prices->close();
    openSection(*main, "Товары", "Приход товара");
    auto* incoming = openForm<TfrmReestr>();
    ASSERT_TRUE(incoming) << text(boxes.take());
    ASSERT_EQ(incoming->QueryReestr.recordCount(), 1);
    EXPECT_EQ(Trim(incoming->QueryReestr.fieldByName("NDOC").asString()), "ГО-501");
    EXPECT_EQ(incoming->QueryReestr.fieldByName("STATUS").asInteger(), 1);
    incoming->close();
    auto openCardIndex = [&] {
        responder()
            .whenShown("frmAskSection")
            .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
            .action(clickInto("CodeEdit"))
            .type("1")
            .key(vk::Tab)
            .action(clickOn("btnOk"));
        openSection(*main, "Картотека", "Картотека");
        return openForm<TfrmKart>();
    };
    auto* kart = openCardIndex();
    ASSERT_TRUE(kart) << text(boxes.take());
    ASSERT_EQ(kart->Kart.Query().recordCount(), 2);
    for (const auto& [name, stock] : {std::pair<std::string, std::string>{"Кефир 1 л", "12"}, {"Сметана 20% 400 г", "6"}}) {
        SCOPED_TRACE(name);
        downTo(*kart, *kart->grdKart, "LABEL_FULLNAME", name);
        EXPECT_EQ(shownCell(*kart->grdKart, "KART_KOLTEK"), stock);
    }
    kart->close();
    EXPECT_EQ(text(boxes.take()), "");

    // The same file again, from the folder the chooser remembers: nothing is
    // added, the delivery is written over in place.
    chooseTheFile(false);
    openSection(*main, "Картотека", "Импорт из TXT файла");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    for (const std::string& line : protocol) {
        EXPECT_EQ(line.find("номенклатурн"), std::string::npos) << text(protocol);
        EXPECT_EQ(line.find("Добавлено записей в таблицу Документы"), std::string::npos) << text(protocol);
    }
    EXPECT_TRUE(has(protocol, "Обновлено записей в таблице Документы (MAIN): 1")) << text(protocol);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Label").asInt64(), 2);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(KolTek) FROM Kart").asDouble(), 18);
}

} // namespace office_exchange
} // namespace
