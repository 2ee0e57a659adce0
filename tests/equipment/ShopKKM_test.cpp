// The receipt service's register settings on a real enterprise database.

#include "equipment/ShopKKM.h"

#include "equipment/SelectKKMPayList.h"
#include "platform/devices/AmcLibrarySimulators.h"
#include "platform/ui/Application.h"
#include "platform/value/Keys.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SettingSecret.h"
#include "core/data/csDialog.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests sharing one shop wired to the fixture's connection, with its own settings and Id
// generator. Message boxes land in boxes, so a test can check both what was said and that nothing
// was.
class ShopKKMSettingsTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // Installed before anything in SetUp can fail, so TearDown always has the former handler
        // to put back. DefaultAnswer keeps a box from waiting for a person.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        // The computer name becomes part of the settings section, here ККМ_KASSA-1, and selects
        // nothing unless rows and settings use the same spelling.
        shop.ComputerName = "KASSA-1";
        settings.DatabaseName = MainConnectionName;
        shop.csCommonSetting = &settings;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        run("DELETE FROM KKM_List");
    }
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetMessageHandler(saved); }
    // A failed statement ends only this helper. The calling test is marked as failed but goes on
    // with its next line.
    static void run(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, Sql, Params)) << Sql;
    }
    // The workstation's register in the AMC mode: port 2, the row Id.
    void chooseRegister(int Id) {
        shop.UseKKM = true;
        settings.ReadChoice("ККМ_KASSA-1", "NPort", "Нет кассы;Com1;Com2;Com3;Com4", 0, "");
        settings.ReadTableValue("ККМ_KASSA-1", "IdKKM", "TableName=KKM_List;FieldId=Id;FieldName=Name;OrderBy=Name", 0, "");
        // The value written is the number itself: NPort comes back as 2, not as a name from the
        // choice list.
        ASSERT_TRUE(settings.WriteValue("ККМ_KASSA-1", "NPort", "2", ""));
        ASSERT_TRUE(settings.WriteValue("ККМ_KASSA-1", "IdKKM", std::to_string(Id), ""));
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    // The shop keeps plain pointers to gen and settings. Both are declared before it and are
    // therefore destroyed after it; keep that order.
    TGenId gen;
    TcsCommonSetting settings;
    TShop shop;
};

// With personal passwords on, the logged-in cashier's own register password
// (kept enciphered in the cashiers' list) replaces the workstation's; a
// cashier missing from the list gets none and is told where to add it.
TEST_F(ShopKKMSettingsTest, APersonalCashierPasswordReplacesTheWorkstationsOne) {
    // The key must be set before the password is enciphered for the INSERT below, and stay the
    // same until LoadSettings has read it.
    SetSettingSecretKey(std::string(32, 'k'));
    run("DELETE FROM EQUIPMENT");
    run("INSERT INTO EQUIPMENT (COMPUTERNAME, CASHPARAMS, IsCash, IdCashModel) VALUES ('KASSA-1', "
        "'CASHERPASSWORD=30', 1, 0)");
    // Both users exist, but only 51 gets a row among the cashiers below. 52 is the one who is
    // missing there.
    run("INSERT INTO Users (Id, UserCode, UserName, Status) VALUES (51, 'ANNA', 'Анна', 0)");
    run("INSERT INTO Users (Id, UserCode, UserName, Status) VALUES (52, 'OLGA', 'Ольга', 0)");
    run("INSERT INTO KKM_CASHER (Id, Name, KKMPASS, IdUser, Status) VALUES (1, 'Анна', :P, 51, 0)",
        {{"P", qx::db::Value(ProtectSettingSecret("4321", SecretFieldContext("KKMPASS")))}});
    // With the option off, user 51 keeps the workstation's 30 although he has a password of his
    // own. With it on he gets 4321, and user 52 gets an empty password and a message. User 0,
    // nobody logged in, stays with 30 and is told nothing.
    struct Case {
        bool personal;
        int user;
        const char* password;
        bool told;
    } cases[] = {{false, 51, "30", false}, {true, 51, "4321", false}, {true, 52, "", true}, {true, 0, "30", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        settings.ReadBool("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "USEPERSONALPASSFORKKM", false, "");
        ASSERT_TRUE(settings.WriteValue("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "USEPERSONALPASSFORKKM", c.personal ? "1" : "0", ""));
        boxes.clear();
        // A new object for each case, so a password loaded for the previous user can't pass for
        // this one's.
        TcsEquipment e;
        e.DatabaseName = MainConnectionName;
        e.ComputerName = "KASSA-1";
        e.IdUser = c.user;
        e.LoadSettings();
        EXPECT_EQ(e.Cash->CasherPassword, c.password);
        // Fatal on purpose: the text comparison below indexes boxes[0], which must exist.
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u) << (boxes.empty() ? "" : boxes[0]);
        if (c.told) {
            EXPECT_EQ(boxes[0], "Для пользователя: \rОльга\rне определен пароль кассира.\rПроверьте справочник: "
                                "\r\"Справочник. Список кассиров для ККМ\"");
        }
    }
    SetSettingSecretKey("");
}

TEST_F(ShopKKMSettingsTest, TheWorkstationsRegisterRowAndItsReceiptTexts) {
    // The title asks for 3 rows and has one line of text, the footer asks for 1 and has two lines
    // split by CR LF, and the second title asks for 0 and is empty. These give 4, 2 and 1 lines in
    // the checks below.
    run("INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject, KindKKM, PrintLabelName, PrintKolInCheck, AskChange, "
        "CountTitleRow, TitleText, CountFootRow, FootText, CountTitleRowB, TitleTextB) VALUES (7, 'Касса 1', '001', 1, "
        "1, 2, 1, 1, 3, 'Магазин', 1, 'CСпасибо' || ascii_char(13) || ascii_char(10) || 'Ждем вас', 0, '')");
    chooseRegister(7);
    // The AMC-100's library, simulated.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    qx::devices::RegisterAmcLibrarySimulators();
    TShop_KKM kkm(shop);
    // The section name is known from construction, before any settings are read.
    EXPECT_EQ(kkm.SectionName, "ККМ_KASSA-1");
    kkm.ReadSettings();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(kkm.NPort, 2);
    EXPECT_EQ(kkm.KkmName, "Касса 1");
    EXPECT_EQ(kkm.KindKKM, 1);
    EXPECT_EQ(kkm.PrintKolInCheck, 1);
    EXPECT_EQ(kkm.AskChangeMode, 1);
    // One text line plus 3 blank ones, each carrying the leading C. The footer's first line
    // already starts with C and doesn't get a second.
    EXPECT_EQ(kkm.TitleText, (std::vector<std::string>{"CМагазин", "C", "C", "C"}));
    EXPECT_EQ(kkm.FootText, (std::vector<std::string>{"CСпасибо", "CЖдем вас"}));
    EXPECT_EQ(kkm.TitleTextB, std::vector<std::string>{"C"});
    // Both this field name and the limit of 13 rows follow from PrintLabelName 2 in the inserted
    // row.
    EXPECT_EQ(kkm.FieldLabelName, "FullName");
    EXPECT_EQ(kkm.GetMaxRowsInCheck(), 13);
    // Read once: a changed row counts after the service is made again.
    run("UPDATE KKM_List SET Name = 'Другая' WHERE Id = 7");
    kkm.ReadSettings();
    EXPECT_EQ(kkm.KkmName, "Касса 1");
}

TEST_F(ShopKKMSettingsTest, AMissingRowOrKindIsSaid) {
    // SetUp emptied KKM_List, so no row 99 can exist. The kind then stays 0.
    chooseRegister(99);
    TShop_KKM missing(shop);
    missing.ReadSettings();
    EXPECT_EQ(boxes, std::vector<std::string>{"ККМ 99 не найден в списке"});
    EXPECT_EQ(missing.KindKKM, 0);
    run("INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject, KindKKM) VALUES (8, 'Феликс', '002', 1, 0)");
    chooseRegister(8);
    // Emptied so that the comparison below sees only the second register's message, which names
    // the row by Name and not by Id.
    boxes.clear();
    TShop_KKM kind(shop);
    kind.ReadSettings();
    EXPECT_EQ(boxes, std::vector<std::string>{"Для ККМ <Феликс> необходимо определить тип ККМ"});
    // Out of the AMC mode nothing of the workstation is read.
    shop.UseKKM = false;
    boxes.clear();
    // Port 2 and row 8 are still stored in the settings, so the zeros below show that they were
    // not taken over.
    TShop_KKM off(shop);
    off.ReadSettings();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(off.NPort, 0);
    EXPECT_EQ(off.IdKKM, 0);
}

TEST_F(ShopKKMSettingsTest, RowLimitOfAmcReceipts) {
    // For kind 1 the label mode sets the limit, and an unknown mode such as 9 gives 0 rows, not a
    // default. Kind 2 gives 40 even with mode 2, where kind 1 gives 13. Kind 0, no kind set, gives
    // 0.
    const struct Case {
        int kind, labelName, rows;
    } cases[] = {{1, 0, 40}, {1, 1, 26}, {1, 2, 13}, {1, 3, 7}, {1, 9, 0}, {2, 2, 40}, {0, 0, 0}};
    // The kind and label mode are assigned by hand below, so no register row has to be chosen.
    shop.UseKKM = false;
    for (const Case& c : cases) {
        TShop_KKM kkm(shop);
        kkm.KindKKM = c.kind;
        kkm.PrintLabelName = c.labelName;
        EXPECT_EQ(kkm.GetMaxRowsInCheck(), c.rows) << c.kind << " " << c.labelName;
    }
}

TEST_F(ShopKKMSettingsTest, TheCashierChoosesThePaymentKindByKeys) {
    run("DELETE FROM KKM_PAYLIST");
    // 'f5' and 'F5 ' differ in case and a trailing blank but count as one key, which joins kinds 1
    // and 2. Kind 4 has Status -1 and must not be offered.
    for (const char* sql : {"INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) "
                            "VALUES (1, '01', 'Наличные', 'Нал', 0, 'f5', 0)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) "
                            "VALUES (2, '02', 'Карта банка', 'Карта', 1, 'F5 ', 0)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) "
                            "VALUES (3, '03', 'Кредит', 'Кредит', 2, 'F6', 0)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, MenuHotKey, Status) "
                            "VALUES (4, '04', 'Закрытый', 'Закрыт', 3, 'F7', -1)"})
        run(sql);
    TShop_KKM kkm(shop);
    // An empty list offers every kind that isn't closed; otherwise only the listed Ids are
    // offered, separated by commas or semicolons. payList is the expected result, where a joined
    // row returns all its Ids, as in "1, 2".
    const struct Case {
        const char* list;
        std::vector<qx::ui::KeyCode> keys;
        bool chosen;
        const char* payList;
    } cases[] = {
        {"", {qx::ui::vk::Return}, true, "1, 2"},                    // kinds sharing a hot key are one row
        {"", {qx::ui::vk::Down, qx::ui::vk::Return}, true, "3"},     // the second row
        {"1,2,3", {qx::ui::vk::F6}, true, "3"},                      // a row's hot key picks it at once
        {"", {qx::ui::vk::F5}, true, "1, 2"},
        {"1;3", {qx::ui::vk::Escape}, false, ""},                    // cancelled: nothing chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.payList);
        std::vector<std::string> names;
        // The visit is prepared before SelectPayList opens the form, because that call returns
        // only once a choice is made or cancelled.
        auto& visit = qx::ui::app().responder().whenShown("frmSelectKKMPayList").action([&](qx::ui::Form& f) {
            auto& form = dynamic_cast<TfrmSelectKKMPayList&>(f);
            EXPECT_EQ(form.caption(), "Укажите вид оплаты");
            for (form.Table.first(); !form.Table.eof(); form.Table.next())
                names.push_back(form.Table.fieldByName("NAME").asString());
            // Return takes the current row, so the walk above must be undone. Otherwise the choice
            // would depend on where the loop stopped, not on the keys.
            form.Table.first();
        });
        for (qx::ui::KeyCode k : c.keys) visit.key(k);
        Moves move;
        move.KKM_PayList = c.list;
        // A starting text that no case expects. It shows that payList is written even on cancel,
        // where it must end up empty.
        std::string payList = "не задан";
        EXPECT_EQ(kkm.SelectPayList(move, payList), c.chosen);
        EXPECT_EQ(payList, c.payList);
        // With "1;3" kind 2 is left out, so its partner appears alone as "Нал" instead of "Нал,
        // Карта".
        const std::vector<std::string> offered = std::string(c.list) == "1;3"
                                                     ? std::vector<std::string>{"Нал", "Кредит"}
                                                     : std::vector<std::string>{"Нал, Карта", "Кредит"};
        EXPECT_EQ(names, offered);
    }
    qx::ui::app().responder().clear();
    // One kind is taken without asking; junk in the list chooses nothing.
    Moves one;
    one.KKM_PayList = "3";
    std::string payList;
    EXPECT_TRUE(kkm.SelectPayList(one, payList));
    EXPECT_EQ(payList, "3");
    // The valid 3 at the front doesn't save the list: it is refused as a whole, and the "3" left
    // in payList by the previous call is cleared.
    one.KKM_PayList = "3, X; DROP";
    EXPECT_FALSE(kkm.SelectPayList(one, payList));
    EXPECT_EQ(payList, "");
}

// A cash kind in a database whose payment kinds were never set up (no
// table of them yet): the kind reads as paid in cash and the receipt takes
// the register's default payment, nothing is asked and nothing raised.
class ShopKKMWithoutPayKindsTest : public EnterpriseDatabaseFixture {};

TEST_F(ShopKKMWithoutPayKindsTest, ACashKindWorksBeforeThePaymentKindsExist) {
    // The precondition of the whole test: a table without fields in the catalogue doesn't exist.
    // This fixture creates none of the tables that the other one sets up.
    ASSERT_TRUE(CatalogueFields(ConnectionByName(MainConnectionName), "KKM_PAYLIST").empty());
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = conn;
    TShop_KKM& kkm = shop.Service<TShop_KKM>();
    Moves move;
    move.IsKKM = 2;
    move.KindChekKKM = 1;
    // Any value but 0 would do, so that the 0 expected below proves the field was overwritten.
    // KindChekKKM must keep its 1.
    move.KindOfPayKKM = 5;
    move.KKM_PayList = "1, 2";
    EXPECT_NO_THROW(kkm.ReadMovesPayKind(move));
    EXPECT_EQ(move.KindOfPayKKM, 0);
    EXPECT_EQ(move.KindChekKKM, 1);
    std::string payList = "не задан";
    // True with an empty payList means "go on with the default payment". A cancelled choice also
    // leaves it empty but returns false, so callers must look at the result, not only at the text.
    EXPECT_TRUE(kkm.SelectPayList(move, payList));
    EXPECT_EQ(payList, "");
}

TEST(ShopKKMTexts, PaymentKindsSharingAHotKeyAreOneRow) {
    // Five kinds give four rows. Kinds 1 and 2 share F5 once blanks and case are evened out, and
    // the joined row stands where its first kind stood. Kinds 3 and 4 both have no hot key, yet an
    // empty key never joins rows.
    const std::vector<TKKMPayChoice> rows =
        MergePayKinds({{1, "Нал", "f5"}, {2, "Карта", " F5"}, {3, "Кредит", ""}, {4, "Бонус", ""}, {5, "Чек", "F6"}});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Name, "Нал, Карта");
    EXPECT_EQ(rows[0].ListId, "1, 2");
    EXPECT_EQ(rows[0].HotKey, "F5");
    EXPECT_EQ(rows[1].ListId, "3");
    EXPECT_EQ(rows[2].ListId, "4");
    EXPECT_EQ(rows[3].HotKey, "F6");
}

TEST(ShopKKMTexts, TitleAndFooterLinesOfAmcReceipts) {
    // The number is how many rows follow the first, and it is a minimum: 3 gives four lines, while
    // three lines of text with 1 stay three.
    EXPECT_EQ(NormalizeAmcReceiptText("Итог", 3), (std::vector<std::string>{"CИтог", "C", "C", "C"}));
    // Only a leading C counts as already marked. The W line gets a C in front and keeps its W.
    EXPECT_EQ(NormalizeAmcReceiptText("CИтог\nWБольшой", 1), (std::vector<std::string>{"CИтог", "CWБольшой"}));
    EXPECT_EQ(NormalizeAmcReceiptText("a\r\nb\r\nc", 1), (std::vector<std::string>{"Ca", "Cb", "Cc"}));
    EXPECT_EQ(NormalizeAmcReceiptText("", 0), std::vector<std::string>{"C"});
}

} // namespace
