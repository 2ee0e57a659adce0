#include "trade/core/AdditionReestrSetting.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "shell/SectionDispatcher.h"
#include "trade/forms/AdditionReestrDoc.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "trade/forms/EditFormulaNDoc.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "platform/ui/Menus.h"
#include "platform/ui/HelpContext.h"
#include "core/data/StrProc.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

using namespace qx::ui;

namespace {

class AdditionReestrTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        exec("DELETE FROM AdditionReestrDoc");
        exec("DELETE FROM Type_oper");
        exec("DELETE FROM Moves");
        exec("DELETE FROM TreeTask WHERE Id > 3000 AND Id < 4000");
        exec("DELETE FROM TreeTask WHERE Parent > 3000 AND Parent < 4000");
        gen.SetGenerator("ADDITIONREESTRDOC", 100);
    }
    void TearDown() override {
        app().reset();
        TradeCoreFixture::TearDown();
    }
    static int intValue(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0 : int(v.asInt64());
    }
    static void addRegister(int id, const std::string& name, int idMoves = 0, const std::string& values = "") {
        exec("INSERT INTO AdditionReestrDoc (Id, Name, Status, TypeMove, IdMoves, IdRights, SettingValues) "
             "VALUES (:Id, :Name, 0, '+', :IdMoves, 0, :V)",
             {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value(name)}, {"IdMoves", qx::db::Value(idMoves)},
              {"V", qx::db::Value(values)}});
    }
};

TEST_F(AdditionReestrTest, RegistersGetRightsGroupsAndGoOnlyWithoutThem) {
    addRegister(1, "Счета", 0);
    addRegister(2, "Продажи", 7);
    std::string error;
    ASSERT_TRUE(CreateAdditionReestrRights(*shop, 1, error)) << error;
    ASSERT_TRUE(CreateAdditionReestrRights(*shop, 2, error)) << error;
    const int rights1 = intValue("SELECT IdRights FROM AdditionReestrDoc WHERE Id = 1");
    const int rights2 = intValue("SELECT IdRights FROM AdditionReestrDoc WHERE Id = 2");
    EXPECT_GE(rights1, 3001);
    EXPECT_EQ(intValue("SELECT Parent FROM TreeTask WHERE Id = " + std::to_string(rights1)), 1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Parent = " + std::to_string(rights1)), 12);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Parent = " + std::to_string(rights2)), 16);
    EXPECT_FALSE(CreateAdditionReestrRights(*shop, 1, error));
    EXPECT_EQ(error, "Группа прав для вида движения уже создана. IdRights = " + std::to_string(rights1));

    // The delete guard: a register goes once its rights group is gone; its
    // id is no kind of movement's, so documents of a kind with that id do
    // not keep it.
    exec("DELETE FROM Main");
    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 1)");
    struct Case {
        int id;
        bool rightsDeleted;
        bool allowed;
    };
    for (const Case& c : {Case{1, false, false}, Case{1, true, true}, Case{0, true, false}}) {
        if (c.rightsDeleted) DeleteAdditionReestrRights(*shop, c.id);
        std::string reason;
        EXPECT_EQ(CheckAdditionReestrForDelete(*shop, c.id, reason), c.allowed) << c.id << " " << reason;
    }
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Id = " + std::to_string(rights1) + " OR Parent = " +
                       std::to_string(rights1)),
              0);
    ASSERT_TRUE(DeleteAdditionReestr(*shop, 1, error));
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM AdditionReestrDoc WHERE Id = 1"), 0);
}

TEST_F(AdditionReestrTest, OptionsRoundTripAndBatchListsAddOnlyWhatIsMissing) {
    for (const TMovesOption& o : AdditionReestrOptions()) {
        const std::string sample = o.Kind == TMovesOptionKind::Flag    ? "1"
                                   : o.Kind == TMovesOptionKind::Index ? "1"
                                   : o.Kind == TMovesOptionKind::IdList ? ",5,9,"
                                   : o.Kind == TMovesOptionKind::RecordId || o.Kind == TMovesOptionKind::CountPositive
                                       ? "12"
                                       : "Текст";
        TOptionLines lines;
        WriteMovesOption(lines, o, sample);
        EXPECT_EQ(ReadMovesOption(TOptionLines(lines.Text()), o), sample) << o.Key;
    }
    addRegister(1, "А", 0, "CORROPER=,5,\r\n");
    addRegister(2, "Б", 0, "");
    addRegister(3, "В", 0, "CORROPER=,5,7,\r\nMAKEN=1\r\n");
    std::string error;
    ASSERT_TRUE(ChangeAdditionReestrIdList(*shop, {1, 2, 3}, "CORROPER", {5, 7}, true, error)) << error;
    auto list = [](int id) {
        return TOptionLines(value("SELECT SettingValues FROM AdditionReestrDoc WHERE Id = " + std::to_string(id)).asString())
            .Read("CORROPER");
    };
    EXPECT_EQ(list(1), ",5,7,");
    EXPECT_EQ(list(2), ",5,7,");
    EXPECT_EQ(list(3), ",5,7,");
    ASSERT_TRUE(ChangeAdditionReestrIdList(*shop, {1, 3}, "CORROPER", {5, 7}, false, error));
    EXPECT_EQ(list(1), "");
    const TOptionLines third(value("SELECT SettingValues FROM AdditionReestrDoc WHERE Id = 3").asString());
    EXPECT_FALSE(third.Has("CORROPER"));
    EXPECT_TRUE(third.ReadFlag("MAKEN"));
}

TEST_F(AdditionReestrTest, TheFilterNeedsTheAdministratorAndItsVariablesAreBound) {
    std::string error;
    EXPECT_FALSE(CheckRegisterFilterText(*shop, "IdSpr1 = [FR.IDMANAGER]", error));
    user.Rights.SetValue("3", "," + std::to_string(AdministratorRightCode) + ",");
    EXPECT_TRUE(CheckRegisterFilterText(*shop, "IdSpr1 = [FR.IDMANAGER]", error));
    EXPECT_FALSE(CheckRegisterFilterText(*shop, "1=1; delete from Main", error));

    auto values = [](const std::string& name) -> std::optional<qx::db::Value> {
        if (name == "FR.IDMANAGER") return qx::db::Value(std::string("5' or '1'='1"));
        return std::nullopt;
    };
    const TSqlCondition bound = BindRegisterFilter("Main.IdSpr1 = [FR.IdManager] and Prim <> '[x]'", values);
    EXPECT_EQ(bound.Text, "Main.IdSpr1 = :FilterVar1 and Prim <> '[x]'");
    ASSERT_EQ(bound.Params.size(), 1u);
    EXPECT_EQ(bound.Params[0].second.asString(), "5' or '1'='1");
    EXPECT_THROW(BindRegisterFilter("IdSpr1 = [FR.NOTHING]", values), std::invalid_argument);
}

TEST_F(AdditionReestrTest, ANewRegisterTakesTheListsOfItsObjectAndIsSavedWithItsGroup) {
    exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, CorrOper, PrintForms, KontrAgentName1, "
         "CorrOperDefault1, CorrOperDefault2) VALUES (5, '05', 'Касса', 0, 0, ',8,9,', ',41,', 'Плательщик', 8, 9)");
    auto* kart = app().createForm<TfrmAdditionReestrDoc>("frmAdditionReestrDoc");
    EXPECT_EQ(helpContext(*kart), 399);
    kart->Shop = shop.get();
    kart->SetEnabledControl(false);
    kart->InitQuery();
    kart->navBtnInsert();
    kart->qAdditionReestrDoc["Name"].setAsString("Касса: расход");
    kart->cmbTypeOper->setKeyValue(Variant(int64_t(5)));
    kart->cmbTypeMove->setItemIndex(1);
    kart->ChoiceChanged();
    EXPECT_EQ(kart->Options.Read("CORROPERDEFAULT"), "9");
    answer = 1;
    ASSERT_TRUE(kart->BtnOk1Click());
    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT * FROM AdditionReestrDoc");
    ASSERT_EQ(rows.Rows.size(), 1u);
    const TOptionLines options(rows.Field(0, "SettingValues").asString());
    EXPECT_EQ(options.Read("CORROPER"), ",8,9,");
    EXPECT_EQ(options.Read("PRINTFORMS"), ",41,");
    EXPECT_EQ(options.Read("KONTRAGENTNAME1"), "Плательщик");
    EXPECT_EQ(rows.Field(0, "TypeMove").asString(), "-");
    EXPECT_GE(rows.Field(0, "IdRights").asInt64(), 3001);

    // The menu command reaches the window.
    MainShop = shop.get();
    RegisterModuleSectionOpeners();
    TSectionRequest r;
    r.Opener = "EditAdditionReestrDoc";
    ASSERT_TRUE(RunSectionOpener(r));
    EXPECT_EQ(app().findForm("frmAdditionReestrDoc"), kart);
    MainShop = nullptr;
}

// The navigator under the list runs the window's commands and prints the
// list under the window's caption; in the grid Space marks and Ctrl+Enter
// closes the current register.
TEST_F(AdditionReestrTest, TheNavigatorAndTheGridsKeysRunTheListsCommands) {
    addRegister(1, "Архив");
    addRegister(2, "Возвраты");
    auto* kart = app().createForm<TfrmAdditionReestrDoc>("frmAdditionReestrDoc");
    kart->Shop = shop.get();
    kart->SetEnabledControl(false);
    kart->InitQuery();
    TDBNavigator1& nav = *kart->DBNavigator;
    nav.BtnClick(nbLast1);
    EXPECT_EQ(kart->CurrentId(), 2);
    nav.BtnClick(nbCopy1);
    EXPECT_EQ(TrimRight(kart->qAdditionReestrDoc["Name"].asString()), "Возвраты (Копия)");
    kart->BtnCancel1Click();
    std::string printed;
    auto savedPrint = GridPrintHooks().Print;
    GridPrintHooks().Print = [&](DataGrid&, const std::string& Title) { printed = Title; };
    nav.BtnClick(nbPrint1);
    GridPrintHooks().Print = savedPrint;
    EXPECT_EQ(printed, "Настройка дополнительных реестров документов");
    EXPECT_NE(kart->PopupMenu->items().findShortCut(textToShortCut("F3")), nullptr);

    kart->show();
    kart->grd->setFocus();
    ASSERT_TRUE(kart->qAdditionReestrDoc.locate("Id", qx::db::Value(1)));
    kart->pressKey(vk::Space);
    EXPECT_TRUE(kart->InsertRecord->IsMarked(1));
    EXPECT_EQ(kart->CurrentId(), 2);
    ASSERT_TRUE(kart->qAdditionReestrDoc.locate("Id", qx::db::Value(1)));
    kart->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(intValue("SELECT Status FROM AdditionReestrDoc WHERE Id = 1"), -1);
    nav.BtnClick(nbExit1);
    EXPECT_FALSE(kart->visible());
}

// The registers of additional information are chosen from their list, the
// default corresponding object among the allowed ones, and the number
// formulas in the formula field that offers the document's fields.
TEST_F(AdditionReestrTest, TheInterfaceAndCorrespondencePagesChooseFromTheirLists) {
    exec("DELETE FROM ReestrListFields WHERE Id IN (7, 8)");
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (7, 'Доставка', 0, 0)");
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (8, 'Закрытый', 0, -1)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row) VALUES (5, '05', 'Касса', 0, 0)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row) VALUES (6, '06', 'Банк', 0, 0)");
    addRegister(1, "Архив", 0, "CORROPER=,5,6,\r\nCORROPERDEFAULT=6\r\nIDREESTRFIELDS=7");
    auto* kart = app().createForm<TfrmAdditionReestrDoc>("frmAdditionReestrDoc");
    kart->Shop = shop.get();
    kart->SetEnabledControl(false);
    kart->InitQuery();
    auto* fields = dynamic_cast<LookupComboBox*>(kart->OptionControl("IDREESTRFIELDS"));
    auto* byDefault = dynamic_cast<LookupComboBox*>(kart->OptionControl("CORROPERDEFAULT"));
    ASSERT_TRUE(fields && byDefault);
    EXPECT_EQ(fields->items(), (std::vector<std::string>{"", "Доставка"}));
    EXPECT_EQ(fields->text(), "Доставка");
    EXPECT_EQ(byDefault->items(), (std::vector<std::string>{"", "Касса", "Банк"}));
    EXPECT_EQ(byDefault->text(), "Банк");
    ASSERT_NE(dynamic_cast<TcsEditFormulaNDoc*>(kart->OptionControl("NDOCFORMULA")), nullptr);
    EXPECT_EQ(kart->cmbMoves->hint(), "Перечень видов движения. F2 - вызов справочника.");

    kart->navBtnEdit();
    byDefault->setKeyValue(Variant(int64_t(5)));
    dynamic_cast<TcsEditFormulaNDoc*>(kart->OptionControl("NDOCFORMULA"))->SetText("IntToStr(NDoc)");
    ASSERT_TRUE(kart->BtnOk1Click());
    const TOptionLines options(value("SELECT SettingValues FROM AdditionReestrDoc WHERE Id = 1").asString());
    EXPECT_EQ(options.Read("CORROPERDEFAULT"), "5");
    EXPECT_EQ(options.Read("IDREESTRFIELDS"), "7");
    EXPECT_EQ(options.Read("NDOCFORMULA"), "IntToStr(NDoc)");
}

// The allowed analytic records come from the reference of the register's
// object of accounting, and the default analytic record is one of them.
TEST_F(AdditionReestrTest, TheDefaultAnalyticRecordIsOneOfTheAllowed) {
    exec("DELETE FROM CommonSpr WHERE Id IN (701, 702, 711)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, Type_spr) VALUES (5, '05', 'Касса', 0, 0, 70)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (701, 70, 'К1', 'Касса 1', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (702, 70, 'К2', 'Касса 2', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (711, 71, 'Б1', 'Банк 1', 0)");
    addRegister(1, "Касса 1", 0, "ANALITICLIST=,701,\r\nANALITICCODEDEFAULT=К1");
    exec("UPDATE AdditionReestrDoc SET IdTypeOper = 5 WHERE Id = 1");
    auto* kart = app().createForm<TfrmAdditionReestrDoc>("frmAdditionReestrDoc");
    kart->Shop = shop.get();
    kart->SetEnabledControl(false);
    kart->InitQuery();
    auto* allowed = dynamic_cast<TcsPanelFewCode*>(kart->OptionControl("ANALITICLIST"));
    auto* byDefault = dynamic_cast<TcsPanelCode*>(kart->OptionControl("ANALITICCODEDEFAULT"));
    ASSERT_TRUE(allowed && byDefault);
    EXPECT_EQ(allowed->FilterText(), "Id_Type=70");
    EXPECT_EQ(allowed->GetIdList(), ",701,");
    EXPECT_EQ(byDefault->FilterText(), "Id_Type=70 AND (Id = 701)");
    EXPECT_EQ(byDefault->IdValue(), 701);
    kart->navBtnEdit();
    byDefault->SetCodeText("К2");
    EXPECT_EQ(byDefault->IdValue(), 0);
    allowed->SetIdList(",701,702,");
    allowed->AfterUserSetCode(allowed);
    byDefault->SetCodeText("К2");
    EXPECT_EQ(byDefault->IdValue(), 702);
    ASSERT_TRUE(kart->BtnOk1Click());
    const TOptionLines options(value("SELECT SettingValues FROM AdditionReestrDoc WHERE Id = 1").asString());
    EXPECT_EQ(options.Read("ANALITICLIST"), ",701,702,");
    EXPECT_EQ(options.Read("ANALITICCODEDEFAULT"), "К2");
}

}  // namespace
