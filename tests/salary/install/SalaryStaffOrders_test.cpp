// Staff orders over the installed salary set: the step frame on the staff
// orders, the staff units an order makes, closes and changes (with the
// cards on the unit) and takes back, the deletion of a draft, splitting and
// merging.

#include "salary/install/SalaryInstallFixture.h"

#include "salary/payroll/SalaryStaffs.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"

#include <string>
#include <vector>

namespace {

// The tests put orders, rows and staff units into the tables by SQL, work on them through the
// order object of the staff service, and read the result back as short strings from units and log.
// Division 3 and post 4, made in SetUp, are the ones that header, row and unit refer to.
class SalaryStaffOrdersTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        // DocAction is emptied with the staff tables, because log returns what is stored for a
        // document id, and the tests use the same small ids again and again.
        for (const char* t : {"sl_StaffList", "sl_StaffOrderList", "sl_StaffOrder", "sl_EmployeeKart", "sl_DivisionList",
                              "sl_PostList", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        // This range of ids is kept for the scripts the tests write through the script helper, so
        // those of an earlier test cannot be picked up.
        exec("DELETE FROM ListScripts WHERE Id >= 9600 AND Id < 9700");
        run();
        startScripts();
        // Set after the run, which brings the section's settings with it.
        setSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", "1");
        exec("INSERT INTO sl_DivisionList (Id, Code, Name) VALUES (3, '01', 'Администрация')");
        exec("INSERT INTO sl_PostList (Id, Code, Name) VALUES (4, '01', 'Бухгалтер')");
        user.WriteAction = true;
        // Emptied last, so that messages shown during the installation and the loading of settings
        // are not taken for those of the test.
        boxes.clear();
    }
    // Asked for afresh on each use instead of being kept, since a change of the settings can take
    // the service away: with UseStaff at 0 the result is null.
    TSalaryStaffs* staffs() { return ShopSalary(*shop)->Service<TSalaryStaffs>(TSalaryServiceKind::Staffs); }
    // Points the service's order object at a document. The tests call it again just to read
    // ErrorMessage, which works because the object is the same one and choosing the same document
    // again keeps its message. A reference held from an earlier call therefore follows the latest
    // id.
    TSalaryStaff& order(int Id) {
        TSalaryStaff& o = staffs()->Order();
        o.DoShowWarning = false;
        o.SetIdDocument(Id);
        return o;
    }
    // The ids of fields of the staff schedule's definition, as a field set stores them.
    std::string fieldIds(const std::vector<const char*>& Fields) {
        std::string ids;
        // Each id is followed by a comma, the last one too: ids 812 and 815 give "812,815,", and
        // an empty list gives an empty string. MIN keeps the answer to one row if a field is
        // defined more than once.
        for (const char* f : Fields)
            ids += std::to_string(value("SELECT MIN(f.Id) FROM DefineSprFields f JOIN DefineSprInAnyTable t ON t.Id = "
                                        "f.IdTypeSpr WHERE Upper(t.TableName) = 'SL_STAFFLIST' AND f.TableName = "
                                        "'ANYTABLE' AND Upper(f.FieldName) = :F",
                                        {{"F", UpperCaseRus(f)}})
                                      .asInt64()) +
                   ",";
        return ids;
    }
    // Writes the three field lists of the staff schedule straight into the settings table. It is
    // an UPDATE, so the settings have to be there from the installation. The cache is dropped
    // before the reload, or the service could be given the old lists.
    void fields(const std::vector<const char*>& Main, const std::vector<const char*>& Changed,
                const std::vector<const char*>& InKart) {
        for (const auto& [key, list] : {std::pair{"MainFieldList", &Main}, std::pair{"ChangedFieldList", &Changed},
                                        std::pair{"ChangedInKartFieldList", &InKart}})
            exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = 'ШТАТНОЕ РАСПИСАНИЕ' AND VarName = :N",
                 {{"V", fieldIds(*list)}, {"N", UpperCaseRus(key)}});
        settings.FreeCache();
        shop->LoadSettingsAndModules();
    }
    // Stores a script under a fixed id and makes the setting named by Key point to it, which is
    // how a step finds its script. The scripter's list is cleared as well, so that a text loaded
    // earlier under the same id is not run in its place.
    void script(const char* Key, int Id, const std::string& Text) {
        exec("UPDATE OR INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 0, "
             ":Name, :Name, :Text, 0, 0) MATCHING (Id)",
             {{"Id", Id}, {"Name", "SO" + std::to_string(Id)}, {"Text", Text}});
        setSetting("ШТАТНОЕ РАСПИСАНИЕ", Key, std::to_string(Id));
        shop->scripter().Scripts.Clear();
    }
    // The status runs 0 for a draft, 1 for a fair copy and 2 for closed. The type is 1 for
    // introducing a unit, 2 for closing one and 3 for changing one.
    void header(int Id, int Status, int Type, const std::string& Number = "1") {
        exec("INSERT INTO sl_StaffOrderList (Id, NDoc, DateDoc, OrderType, Status, IdDivision, IdOwner, IdInOwner) "
             "VALUES (:Id, :N, '01.03.2024', :T, :S, 3, 0, 0)",
             {{"Id", Id}, {"N", Number}, {"T", Type}, {"S", Status}});
    }
    // IdStaff at 0 means that the row is not linked to a unit yet; creating the units by the order
    // fills it in.
    void row(int Id, int Doc, int Count, int IdStaff = 0, double Rate = 42000) {
        exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, StaffCount, IdDivision, IdPost, SummaRate) "
             "VALUES (:Id, :D, :U, :C, 3, 4, :R)",
             {{"Id", Id}, {"D", Doc}, {"U", IdStaff}, {"C", Count}, {"R", Rate}});
    }
    // The name is stored without the division. A unit whose name an order has formed reads
    // "Администрация Бухгалтер", so the output of units shows whether the name was written again.
    void unit(int Id, int Count, int Vacancies, double Rate = 30000) {
        exec("INSERT INTO sl_StaffList (Id, Code, Name, Status, IdDivision, IdPost, StaffCount, VacancyCount, SummaRate) "
             "VALUES (:Id, :C, 'Бухгалтер', 0, 3, 4, :S, :V, :R)",
             {{"Id", Id}, {"C", std::to_string(Id)}, {"S", Count}, {"V", Vacancies}, {"R", Rate}});
    }
    // One group per unit, in the order of ids: code, name, positions, vacancies and whole rate,
    // closed by a space. "7/Бухгалтер/3/2/30000 " is unit 7 with three positions, two of them
    // vacant. No units give an empty string.
    std::string units() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT Code, Name, StaffCount, VacancyCount, SummaRate FROM sl_StaffList ORDER BY Id")
                                 .Rows)
            out += Trim(r[0].asString()) + "/" + Trim(r[1].asString()) + "/" + std::to_string(r[2].asInt64()) + "/" +
                   std::to_string(r[3].asInt64()) + "/" + std::to_string(int(r[4].asDouble())) + " ";
        return out;
    }
    // Gives the register, the action and the note of each entry, a null note becoming empty text.
    // The rows are sorted by the database's own record key, which the tests read as the order of
    // writing, so back() stands for the latest action.
    std::vector<std::string> log(const char* Table, int Id) {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdReestr, IdAction, Prim FROM DocAction WHERE Upper(TableName) = :T AND "
                                        "IdDoc = :D ORDER BY RDB$DB_KEY",
                                        {{"T", UpperCaseRus(Table)}, {"D", Id}})
                                 .Rows)
            out.push_back(std::to_string(r[0].asInt64()) + "/" + std::to_string(r[1].asInt64()) + "/" +
                          (r[2].isNull() ? std::string() : r[2].asString()));
        return out;
    }
    int status(int Id) {
        return int(value("SELECT Status FROM sl_StaffOrderList WHERE Id = :Id", {{"Id", Id}}).asInt64());
    }
};

TEST_F(SalaryStaffOrdersTest, TheServiceNamesItsOrdersAndWarnsOfTheDivisionAmongTheChangedFields) {
    ASSERT_NE(staffs(), nullptr);
    EXPECT_EQ(staffs()->UseStaffOrders, 0);
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'USESTAFFORDERS'").asString(),
              "Ведение штатного расписания через приказы");
    EXPECT_EQ(staffs()->GetOrderTypeName(1), "Ввод штатной единицы в расписание");
    EXPECT_EQ(staffs()->GetOrderTypeName(3), "Изменение штатной единицы");
    // Numbers on either side of the known types give an empty name instead of an error.
    EXPECT_EQ(staffs()->GetOrderTypeName(-1), "");
    EXPECT_EQ(staffs()->GetOrderTypeName(4), "");
    // Both lists of changes carry one field that does not fit. IdDivision identifies a unit and is
    // also listed as changeable; IdPost is listed for the cards but not among the changeable
    // fields.
    fields({"IdDivision", "IdPost"}, {"IdDivision", "SummaRate"}, {"SummaRate", "IdPost"});
    EXPECT_EQ(staffs()->MainFieldList, "IDDIVISION,IDPOST");
    // The two cases end differently. The identifying field is warned about and stays in the list,
    // while the field of the cards is warned about and taken out, which leaves the comma after
    // SUMMARATE.
    EXPECT_EQ(staffs()->ChangedFieldList, "IDDIVISION,SUMMARATE");
    EXPECT_EQ(staffs()->ChangedInKartFieldList, "SUMMARATE,");
    EXPECT_TRUE(std::find(boxes.begin(), boxes.end(),
                          "Параметр <IDDIVISION> является базовым и запрещен к простому изменению !!! (ШТАТНОЕ "
                          "РАСПИСАНИЕ.ChangedFieldList)") != boxes.end());
    EXPECT_TRUE(std::find(boxes.begin(), boxes.end(),
                          "Параметр <IDPOST> не входит в перечень полей, \rразрешенных к изменению через приказы по "
                          "штатному расписанию !!!\r (ШТАТНОЕ РАСПИСАНИЕ.ChangedInKartFieldList)") != boxes.end());
    // Without the staff schedule there is no service.
    setSetting("ШТАТНОЕ РАСПИСАНИЕ", "UseStaff", "0");
    EXPECT_EQ(staffs(), nullptr);
}

TEST_F(SalaryStaffOrdersTest, EachStepChecksItsStatusRunsItsScriptAndLogsAFailure) {
    // The script refuses the closing by giving the order an ErrorMessage. The step has to treat a
    // message that is not empty as a failure and put its own name before it.
    script("soIdScriptChangeStatus1_2", 9601, "begin SalaryStaffOrder.ErrorMessage := 'Нельзя'; end.");
    header(1, 0, 1, "7");
    struct Case {
        bool (TSalaryDocument::*step)();
        bool ok;
        int status;
        std::string error;
    };
    // The steps run one after another on the same order, each from the status the one before it
    // left: 0, then 1 after the second step, still 1 after two refusals, and 0 again at the end.
    // Swapping two lines would change what is expected of the rest.
    const std::vector<Case> cases = {
        {&TSalaryDocument::ChangeStatus0, false, 0,
         "Изменение статуса на <Черновик>: Документ должен быть в статусе <Чистовик>"},
        {&TSalaryDocument::ChangeStatus1, true, 1, ""},
        {&TSalaryDocument::ChangeStatus2_1, false, 1, "Открытие документа: Документ должен быть в статусе <Закрыт>"},
        {&TSalaryDocument::ChangeStatus1_2, false, 1, "Закрытие документа: Нельзя"},
        {&TSalaryDocument::ChangeStatus0, true, 0, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TSalaryDocument& o = order(1);
        EXPECT_EQ((o.*cases[i].step)(), cases[i].ok) << i;
        // A step that succeeds has to leave the message empty, also right after a refused one, as
        // the last case shows.
        EXPECT_EQ(o.ErrorMessage, cases[i].error) << i;
        EXPECT_EQ(status(1), cases[i].status) << i;
    }
    // Five steps leave three entries. The two refused for a wrong status are not logged, while the
    // one its script refused is, as action 5 with the error in the note. Action 18 is the move to
    // the fair copy and 17 the way back to draft.
    EXPECT_EQ(log("sl_StaffOrderList", 1),
              (std::vector<std::string>{"4506/18/Реестр приказов по штатному расписанию",
                                        "4506/5/ERR! Закрытие документа: Нельзя",
                                        "4506/17/Реестр приказов по штатному расписанию"}));
    EXPECT_EQ(order(1).GetDocumentInfo(), "Приказ (Ввод штатной единицы в расписание) № 7 от 01.03.2024");
}

TEST_F(SalaryStaffOrdersTest, AnOrderMakesOneUnitForTwoRowsAndTakesItBackWhenNothingRefersToIt) {
    header(1, 0, 1);
    row(11, 1, 2);
    row(12, 1, 1);
    // The starter set identifies a unit by its division and post; without
    // identifying fields nothing is made.
    EXPECT_EQ(staffs()->MainFieldList, "IDDIVISION,IDPOST");
    // With no identifying fields the order cannot tell one unit from another, so it refuses before
    // making any.
    fields({}, {}, {});
    EXPECT_FALSE(order(1).CreateStaffByDoc());
    EXPECT_EQ(order(1).ErrorMessage, "Не настроен перечень полей, определяющих штатную единицу");
    EXPECT_EQ(units(), "");

    fields({"IdDivision", "IdPost"}, {"SummaRate"}, {"SummaRate"});
    // The next code drawn is 123, which the unit carries as "000123". Fixing the generator keeps
    // the expected strings independent of earlier tests.
    exec("SET GENERATOR slCode_Staff TO 122");
    // Posted by the starter set's script; taken back to draft without one.
    setSetting("ШТАТНОЕ РАСПИСАНИЕ", "soIdScriptChangeStatus0", "0");
    ASSERT_TRUE(order(1).ChangeStatus1()) << order(1).ErrorMessage;
    // Both rows name the same division and post, so they share one unit, and their positions are
    // added: 2 + 1 = 3, all of them vacant.
    EXPECT_EQ(units(), "000123/Администрация Бухгалтер/3/3/42000 ");
    const int made = int(value("SELECT Id FROM sl_StaffList").asInt64());
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder WHERE IdStaff = :U", {{"U", made}}).asInt64(), 2);
    // Back in draft the unit stays; deleting the draft takes the unit it made.
    ASSERT_TRUE(order(1).ChangeStatus0()) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "000123/Администрация Бухгалтер/3/3/42000 ");
    ASSERT_TRUE(order(1).DeleteDoc()) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder").asInt64(), 0);
    // The unit's last entry is action 3 with no note, its deletion.
    EXPECT_EQ(log("sl_StaffList", made).back(), "4506/3/");

    // A unit a personnel order names stays when its order is taken back, without the order's positions.
    header(2, 0, 1);
    row(21, 2, 2);
    ASSERT_TRUE(order(2).CreateStaffByDoc()) << order(2).ErrorMessage;
    const int second = int(value("SELECT Id FROM sl_StaffList").asInt64());
    // One position more than the order brought in, so that something remains after the order's two
    // are taken off: 3 - 2 = 1, for the positions and the vacancies alike.
    exec("UPDATE sl_StaffList SET StaffCount = 3, VacancyCount = 3 WHERE Id = :U", {{"U", second}});
    exec("DELETE FROM sl_PersonalOrder");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdStaff) VALUES (5, 0, :U)", {{"U", second}});
    // The links of the installed definitions, as the administrator builds them.
    shop->RebuildSprConstraints();
    ASSERT_GT(value("SELECT COUNT(*) FROM SprConstraints WHERE SprTableName = 'SL_STAFFLIST'").asInt64(), 0);
    ASSERT_TRUE(order(2).DeleteStaffByDoc()) << order(2).ErrorMessage;
    EXPECT_EQ(units(), "000124/Администрация Бухгалтер/1/1/42000 ");
}

TEST_F(SalaryStaffOrdersTest, ARowKeepsAMatchingUnitAndIsRelinkedFromOneThatNoLongerMatches) {
    fields({"IdDivision", "IdPost"}, {"SummaRate"}, {"SummaRate"});
    exec("INSERT INTO sl_PostList (Id, Code, Name) VALUES (5, '02', 'Кассир')");
    // Unit 7 matches the rows by division and post. Unit 8, added next, has another post and no
    // positions of its own.
    unit(7, 1, 1);
    exec("INSERT INTO sl_StaffList (Id, Code, Name, Status, IdDivision, IdPost, StaffCount, VacancyCount, SummaRate) "
         "VALUES (8, '8', 'Кассир', 0, 3, 5, 0, 0, 0)");
    header(1, 0, 1);
    row(11, 1, 2, 7);
    // Linked to the cashier's unit, but the row is a bookkeeper's now.
    row(12, 1, 1, 8);
    shop->RebuildSprConstraints();
    ASSERT_TRUE(order(1).CreateStaffByDoc()) << order(1).ErrorMessage;
    // Unit 7 had one position and gains both rows: 1 + 2 + 1 = 4. It takes the rate of the rows
    // and keeps its name. Unit 8 is missing from the string, as it was deleted once row 12 had
    // moved away from it.
    EXPECT_EQ(units(), "7/Бухгалтер/4/4/42000 ");
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder WHERE IdStaff = 7").asInt64(), 2);
    EXPECT_EQ(log("sl_StaffList", 8).back(), "4506/3/");
}

TEST_F(SalaryStaffOrdersTest, ClosingPositionsIsGivenBackAndNoCountFallsBelowZero) {
    unit(7, 3, 2);
    header(1, 0, 2);
    row(11, 1, 2, 7);
    // The argument gives the direction: 1 carries out the closing and -1 takes it back. Closing
    // two positions turns 3 and 2 vacant into 1 and 0; taking it back adds two to both again.
    ASSERT_TRUE(order(1).UpdateStaffCountByDoc(1)) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "7/Бухгалтер/1/0/30000 ");
    ASSERT_TRUE(order(1).UpdateStaffCountByDoc(-1)) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "7/Бухгалтер/3/2/30000 ");
    EXPECT_EQ(log("sl_StaffList", 7).back(),
              "4506/0/Приказ (Закрытие штатной единицы) № 1 от 01.03.2024. Кол-во единиц изменено на -1");
    // Three positions are there to close, 3 - 3 = 0, but just two are vacant, 2 - 3 = -1. The
    // vacancies are what falls below zero, and the unit is left with both counts as they were.
    exec("UPDATE sl_StaffOrder SET StaffCount = 3 WHERE Id = 11");
    EXPECT_FALSE(order(1).UpdateStaffCountByDoc(1));
    EXPECT_EQ(order(1).ErrorMessage,
              "TSalaryStaff.CloseStaffByDoc: Количество штатных единиц не может быть отрицательным");
    EXPECT_EQ(units(), "7/Бухгалтер/3/2/30000 ");
    // Deleting the draft keeps the unit it points to.
    ASSERT_TRUE(order(1).DeleteDoc()) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "7/Бухгалтер/3/2/30000 ");
}

TEST_F(SalaryStaffOrdersTest, AChangeGoesIntoTheUnitAndItsCardsAndIsTakenBackFieldByField) {
    // The rate may be changed in the unit and in its cards; the post may be changed in the unit
    // alone.
    fields({"IdDivision", "IdPost"}, {"SummaRate", "IdPost"}, {"SummaRate"});
    unit(7, 1, 0);
    exec("INSERT INTO sl_EmployeeKart (Id, IdStaff, TNum, Status, SummaRate) VALUES (5, 7, '1', 0, 30000)");
    header(1, 0, 3);
    row(11, 1, 0, 7, 45000);
    // The new rate goes from the row into the unit and into card 5, which stands on that unit. The
    // value it replaces is kept in SummaRateOld of the row, and that is what taking the order back
    // relies on. The unit's name is formed again on the way.
    ASSERT_TRUE(order(1).UpdateStaffByDoc()) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "7/Администрация Бухгалтер/1/0/45000 ");
    EXPECT_EQ(value("SELECT SummaRate FROM sl_EmployeeKart WHERE Id = 5").asDouble(), 45000.0);
    EXPECT_EQ(value("SELECT SummaRateOld FROM sl_StaffOrder WHERE Id = 11").asDouble(), 30000.0);
    // The note names a field by its caption, so the expected text takes the caption from the
    // installed definition and does not repeat it here.
    const std::string caption = Trim(value("SELECT MIN(f.FieldNote) FROM DefineSprFields f JOIN DefineSprInAnyTable t ON "
                                           "t.Id = f.IdTypeSpr WHERE Upper(t.TableName) = 'SL_STAFFLIST' AND "
                                           "Upper(f.FieldName) = 'SUMMARATE'")
                                         .asString());
    // The post did not change: only the rate is in the note.
    EXPECT_EQ(log("sl_StaffList", 7).back(), "4506/18/Приказ (Изменение штатной единицы) № 1 от 01.03.2024. " +
                                                 caption + "=45000.00 (30000.00)");
    ASSERT_TRUE(order(1).UnUpdateStaffByDoc()) << order(1).ErrorMessage;
    EXPECT_EQ(units(), "7/Администрация Бухгалтер/1/0/30000 ");
    EXPECT_EQ(value("SELECT SummaRate FROM sl_EmployeeKart WHERE Id = 5").asDouble(), 30000.0);
    // One entry for the change and one for taking it back, so the card has its own history beside
    // that of the unit.
    EXPECT_EQ(log("sl_EmployeeKart", 5).size(), 2u);
    // Nothing to change any more: the row is logged without a field.
    ASSERT_TRUE(order(1).UnUpdateStaffByDoc()) << order(1).ErrorMessage;
    // The rate is already 30000, so no field is listed after the final full stop. The entry is
    // still written, and the call counts as a success.
    EXPECT_EQ(log("sl_StaffList", 7).back(), "4506/17/Приказ (Изменение штатной единицы) № 1 от 01.03.2024. ");
    exec("UPDATE sl_StaffOrder SET IdStaff = 99 WHERE Id = 11");
    EXPECT_FALSE(order(1).UpdateStaffByDoc());
    EXPECT_EQ(order(1).ErrorMessage, "В штатном расписании не найдена запись (ID=99)");
}

TEST_F(SalaryStaffOrdersTest, SplittingNumbersTheNewOrdersAndMergingNeedsOneStatus) {
    // The orders made by the split take their ids from this generator, which is moved well past
    // the id 1 given by hand.
    exec("SET GENERATOR sl_StaffOrderList TO 100");
    header(1, 0, 1, "15");
    for (int r : {11, 12, 13}) row(r, 1, 1);
    TSalaryStaff& o = order(1);
    ASSERT_TRUE(o.SplitDocument()) << o.ErrorMessage;
    std::vector<std::string> numbers;
    for (const auto& r : SelectRows(MainConnectionName,
                                    "SELECT h.NDoc, COUNT(*) FROM sl_StaffOrderList h JOIN sl_StaffOrder r ON r.IdDoc = h.Id "
                                    "GROUP BY h.NDoc ORDER BY h.NDoc")
                             .Rows)
        numbers.push_back(Trim(r[0].asString()) + ":" + std::to_string(r[1].asInt64()));
    // The first row stays in the order that was split, under its old number; each further row gets
    // an order of its own, numbered from 2 after a slash.
    EXPECT_EQ(numbers, (std::vector<std::string>{"15:1", "15/2:1", "15/3:1"}));

    const int other = int(value("SELECT Id FROM sl_StaffOrderList WHERE NDoc = '15/2'").asInt64());
    exec("UPDATE sl_StaffOrderList SET Status = 1 WHERE Id = :Id", {{"Id", other}});
    // The ids are passed as text with a comma after each one. One draft and one fair copy cannot
    // be merged, and the refusal leaves all three orders in place.
    EXPECT_FALSE(order(1).MergeDocuments("1," + std::to_string(other) + ","));
    EXPECT_TRUE(std::find(boxes.begin(), boxes.end(), "Для объединения документы должны быть в одном статусе") !=
                boxes.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList").asInt64(), 3);
    exec("UPDATE sl_StaffOrderList SET Status = 0 WHERE Id = :Id", {{"Id", other}});
    ASSERT_TRUE(order(1).MergeDocuments("1," + std::to_string(other) + ",")) << order(1).ErrorMessage;
    // The row of the second order moves into order 1 and the emptied order is deleted, so three
    // orders become two and order 1 holds two rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder WHERE IdDoc = 1").asInt64(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList").asInt64(), 2);
}

} // namespace
