// The period closing on a real enterprise database: the settings it takes
// and writes, the test run and its record, the four checks, the frame of a
// real run with its claim, and the move of the period start.

#include "closing/SeasonClosingFixture.h"
#include "closing/SeasonClosingSchema.h"
#include "core/data/Module.h"
#include "documents/ShopDocPost.h"
#include "platform/ui/Application.h"
#include "shell/SetDateActual.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>

namespace {

using ShopSeasonClosingTest = SeasonClosingFixture;

TEST_F(ShopSeasonClosingTest, ATestRunWritesOnlyItsRowAndListsEveryDraftAndWronglyAnalysedDocument) {
    document(1, "10.03.2024", 0, 20, 201);  // a draft
    document(2, "11.03.2024", 1, 20, 0);    // the warehouse without its record
    document(3, "12.03.2024", 1, 20, 201);  // clean
    document(4, "05.04.2024", 0, 20, 0);    // after the date: not looked at
    auto c = closing(true);
    EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].caption, "Ошибки при проверке возможности закрытия периода на дату: 01.04.2024");
    const Lines& l = memos[0].lines;
    EXPECT_TRUE(has(l, "IdDoc = 1: Документ в статусе <Черновик>")) << l.size();
    EXPECT_FALSE(has(l, "IdDoc = 4"));
    EXPECT_TRUE(has(l, "IdDoc = 2: Не указана или неверно указана аналитика по дебету в документе"));
    EXPECT_TRUE(has(l, "Текст SQL :"));
    EXPECT_TRUE(has(l, "CommonSpr.Id is null"));
    EXPECT_TRUE(has(l, "Проверка возможности закрытия периода. Ошибка: "));
    // Its row only: open, no end; nothing else moved.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList WHERE IsError = 1 AND DateEnd IS NULL AND Id = " +
                    std::to_string(c->IdArcPeriod)),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 4);
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessesList"), 0);
    EXPECT_EQ(ended, 0);
}

TEST_F(ShopSeasonClosingTest, ACleanTestRunSaysItIsDoneAndSkipsTheGoodsBalancesWhenAsked) {
    document(3, "12.03.2024", 1, 20, 201);
    auto c = closing(true);
    EXPECT_TRUE(c->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(memos.empty());
    EXPECT_TRUE(has(boxes, "Обработка закончена"));
    // Without the goods balances the report says so.
    boxes.clear();
    c->IsNotTestSaldo = true;
    EXPECT_TRUE(c->RunClosing(date(2024, 4, 1)));
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].lines, (Lines{"Расчет остатков ТМЦ. Не производился", "Расчет остатков партий ТМЦ. Не производился",
                                     "Расчет остатков ТМЦ по ФИФО. Не производился"}));
}

TEST_F(ShopSeasonClosingTest, DraftsAreAllowedWhenTheSettingSaysSo) {
    document(1, "10.03.2024", 0, 20, 201);
    auto c = closing(true);
    c->LetStatus0DocInArc = true;
    c->Entries.LetStatus0DocInArc = true;
    EXPECT_TRUE(c->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(has(boxes, "Обработка закончена"));
}

TEST_F(ShopSeasonClosingTest, AnOrderIsOpenFromARemainderThatRoundsAwayFromZero) {
    struct Case {
        const char* out;
        bool open;
    } cases[] = {{"0.9996", false}, {"0.9994", true}, {"1", false}};
    for (const Case& k : cases) {
        exec("DELETE FROM Main");
        document(5, "10.03.2024", 1, 20, 201, 21, 0, 18);
        exec(std::string("UPDATE Main SET IsInvoice = 1, KolInvoice = 1, KolInvoiceOut = ") + k.out +
             ", KolNoActual = 0 WHERE Id = 5");
        auto c = closing(true);
        c->NewSeasonDate = date(2024, 4, 1);
        EXPECT_EQ(c->CheckActualOrders(), k.open) << k.out;
        std::string message;
        EXPECT_EQ(c->CheckBase(message), !k.open) << k.out;
        if (k.open) {
            EXPECT_EQ(message, "Имеются неактуальные заказы");
            EXPECT_TRUE(has(c->ErrorList, "Имеются неактуальные заказы"));
        }
    }
}

TEST_F(ShopSeasonClosingTest, OldEntriesStopTheClosingAndATestRunSaysSo) {
    exec("INSERT INTO BuhOper (Id, IdMain, DateDoc) VALUES (1, 7, '10.02.2024')");
    auto c = closing(true);
    EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_TRUE(has(memos[0].lines, "Имеются проводки привязанные к документам ранее новой даты начала периода"));
}

TEST_F(ShopSeasonClosingTest, DoubledKindsAndUnknownFieldsAreReported) {
    auto c = closing(true);
    // One incoming and one outgoing kind of one object go together.
    c->Entries.ListIdMovesRest = ",15,16,";
    c->Entries.ListIdMovesSeb = ",16,";
    c->Entries.SumFieldsByKontragent1 = "summa,summands,";
    EXPECT_TRUE(c->TakeSettingsFromWindow()) << c->ErrorListText();
    EXPECT_EQ(c->MovesOf("20"), 15);
    EXPECT_EQ(c->MovesOf("RED_20"), 16);
    EXPECT_EQ(c->MovesOf("SEB0_20"), 16);
    EXPECT_EQ(c->SumFieldsByKontragent1, (Lines{"MAIN.SUMMA=MAIN.SUMMA", "MAIN.SUMMANDS=MAIN.SUMMANDS"}));
    // Two incoming kinds of one object, and a field that is no column.
    c->Entries.ListIdMovesRest = "15,17";
    c->Entries.SumFieldsByKontragent2 = "x,drop";
    EXPECT_FALSE(c->TakeSettingsFromWindow());
    EXPECT_TRUE(has(c->ErrorList, "Для объекта учета ТМЦ <Склады> заданы лишние виды движения"));
    EXPECT_TRUE(has(c->ErrorList, "поле <MAIN.X> не найдено в таблице MAIN"));
    EXPECT_TRUE(has(c->ErrorList, "поле <MAIN.DROP> не найдено в таблице MAIN"));
}

TEST_F(ShopSeasonClosingTest, TheSectionIsCreatedWithItsKindsAtTheStart) {
    const qx::modules::Module* m = qx::modules::FindModule("closing");
    ASSERT_TRUE(m);
    const auto step = std::find_if(m->StartSteps.begin(), m->StartSteps.end(),
                                   [](const qx::modules::StartStep& s) { return s.Phase == "payments"; });
    ASSERT_NE(step, m->StartSteps.end());
    MainShop = shop.get();
    qx::modules::StartContext start;
    step->Run(start);
    MainShop = nullptr;
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ЗАКРЫТИЕ_ПЕРИОДА'"), 14);
    auto kind = [&](const char* key) {
        return count(std::string("SELECT VarType FROM CommonSetting WHERE Section = 'ЗАКРЫТИЕ_ПЕРИОДА' AND VarName = '") +
                     key + "'");
    };
    EXPECT_EQ(kind("IDTYPEOPERREST"), skTableValue);
    EXPECT_EQ(kind("LISTIDMOVESREST"), skTableSet);
    EXPECT_EQ(kind("ADDITIONSEBFIELDS"), skMemo);
    EXPECT_EQ(kind("DATEENDCALCSUM0"), skDate);
    EXPECT_EQ(kind("USEPROCEDUREFORDELETE"), skBool);
}

TEST_F(ShopSeasonClosingTest, SettingsAreWrittenAndReadBack) {
    auto c = closing(true);
    c->Entries.ListIdMovesRest = ",15,16,";
    c->Entries.MovesRestCurrentName = "Приход";
    c->Entries.SumFieldsByKontragent1 = "summa,summands,";
    c->Entries.AdditionSebFields = "+ SUMIN - SUMOUT\r\n\r\nkolx";
    c->Entries.DoWriteDocsToArchve = false;
    c->Entries.DateEndCalcSum0 = date(2024, 2, 3);
    ASSERT_TRUE(c->TakeSettingsFromWindow());
    c->WriteSettings();
    auto row = [&](const char* key) {
        return SelectRows(MainConnectionName,
                          "SELECT VarValue, VarInfo, VarText FROM CommonSetting WHERE Section = 'ЗАКРЫТИЕ_ПЕРИОДА' AND "
                          "VarName = :K",
                          {{"K", qx::db::Value(std::string(key))}});
    };
    EXPECT_EQ(row("IDTYPEOPERREST").First("VarValue").asString(), "22");
    EXPECT_EQ(row("IDTYPEOPERREST").First("VarText").asString(), "Остатки");
    EXPECT_EQ(row("LISTIDMOVESREST").First("VarText").asString(), "Приход...");
    EXPECT_EQ(row("SUMFIELDSBYKONTRAGENT1").First("VarText").asString(), "MAIN.SUMMA=MAIN.SUMMA...");
    EXPECT_EQ(row("DOWRITEDOCSTOARCHVE").First("VarValue").asString(), "Нет");
    EXPECT_EQ(row("DATEENDCALCSUM0").First("VarValue").asString(), "03.02.2024");
    auto again = closing(true);
    EXPECT_EQ(again->Entries.SumFieldsByKontragent1, "MAIN.SUMMA=MAIN.SUMMA,MAIN.SUMMANDS=MAIN.SUMMANDS,");
    EXPECT_FALSE(again->DoWriteDocsToArchve);
    EXPECT_EQ(again->AdditionSebFields, (Lines{"+ SUMIN - SUMOUT", "", "KOLX"}));
    ASSERT_TRUE(again->TakeSettingsFromWindow());
    EXPECT_EQ(again->SebFieldsIn, (Lines{"SUMIN", "KOLX"}));
}

// Set to delete by the server's procedure in a database that lacks it: the
// closing says so and deletes by its statements; the setting stays on.
TEST_F(ShopSeasonClosingTest, WithoutTheDeleteProcedureThisClosingDeletesByItsStatements) {
    std::string ddl;
    for (const schema::Object& o : schema::seasonClosingSchema().objects)
        if (o.name == "SEASONCLOSEDELETEDOC") ddl = o.ddl;
    ASSERT_FALSE(ddl.empty());
    exec("DROP PROCEDURE SEASONCLOSEDELETEDOC");
    auto c = closing(true);
    {
        // The body's own variables are no parameters of a statement.
        qx::db::Transaction tx(conn->Attachment());
        conn->Attachment().executeImmediate(tx, ddl);
        tx.commit();
    }
    EXPECT_TRUE(has(boxes, "ОПС указано, что для закрытия периода требуется процедура SEASONCLOSEDELETEDOC, но эта "
                           "процедура отсутствует в базе"));
    EXPECT_FALSE(c->UseProcedureForDelete);
    EXPECT_EQ(value("SELECT VarValue FROM CommonSetting WHERE Section = 'ЗАКРЫТИЕ_ПЕРИОДА' AND VarName = "
                    "'USEPROCEDUREFORDELETE'")
                  .asString(),
              "Да");
    boxes.clear();
    EXPECT_TRUE(closing(true)->UseProcedureForDelete);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShopSeasonClosingTest, ARealRunIsRefusedUntilItsStepsAreThere) {
    SeasonClosingStepWorks().clear();
    auto c = closing(false);
    EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(has(boxes, "В этой версии доступна только проверка возможности закрытия"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList"), 0);
    EXPECT_EQ(ended, 0);
}

TEST_F(ShopSeasonClosingTest, ARealRunMovesThePeriodStartForwardOnlyAndEndsTheProgram) {
    fakeWorks();
    document(3, "12.03.2024", 1, 20, 201);
    auto c = closing(false);
    ASSERT_TRUE(c->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(has(boxes, "Период закрыт. Новая дата начала периода: 01.04.2024"));
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    // The date of actuality was later: it stays; the filter date moves up
    // to the day of the opening balances.
    EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 6, 1));
    EXPECT_EQ(value("SELECT DateFiltrDoc FROM Setting").asDateTime().datePart(), date(2024, 3, 31));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList WHERE IsError = 0 AND DateEnd IS NOT NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessesList"), 0);
    EXPECT_EQ(ended, 1);
}

// Another workstation closed a later date after this one read the period
// start: read again under the claim, the start is not taken back.
TEST_F(ShopSeasonClosingTest, AClosingBeforeTheStartAnotherWorkstationClosedIsRefused) {
    fakeWorks();
    document(3, "12.03.2024", 1, 20, 201);
    exec("UPDATE Setting SET MinDate = '01.04.2024'");
    auto c = closing(false);
    EXPECT_FALSE(c->RunClosing(date(2024, 3, 1)));
    EXPECT_TRUE(has(boxes, "Период уже закрыт на другом рабочем месте: начало периода 01.04.2024, новая дата не может "
                           "быть раньше"));
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessesList"), 0);
    EXPECT_EQ(ended, 0);
}

// The window of the dates opened on another workstation before a closing
// here moved the period start and the date of actuality: its OK writes the
// date changed in it and keeps the ones the closing moved; a date the
// closing moved and the window changed too is refused, and nothing is
// written.
TEST_F(ShopSeasonClosingTest, TheDatesWindowOpenedBeforeAClosingElsewhereKeepsTheDatesTheClosingMoved) {
    const struct {
        const char* name;
        bool changeActual;
    } cases[] = {{"the filter date changed", false}, {"the date of actuality changed too", true}};
    fakeWorks();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* t : {"Main", "Arc_SeasonList", "ProcessesList"}) exec(std::string("DELETE FROM ") + t);
        exec("UPDATE Setting SET MinDate = '01.01.2024', DateActual = '01.03.2024', DateFiltrDoc = '15.05.2024'");
        shop->MinDate = date(2024, 1, 1);
        shop->DateActual = date(2024, 3, 1);
        shop->DateFiltrDoc = date(2024, 5, 15);
        document(3, "12.03.2024", 1, 20, 201);
        SecondWorkstation second(*conn);
        TUser otherUser;
        otherUser.DataBaseName = "SecondWorkstation";
        otherUser.ComputerName = "SKLAD2";
        otherUser.UserId = 1;
        second.shop.User = &otherUser;
        second.shop.MinDate = date(2024, 1, 1);
        second.shop.DateActual = date(2024, 3, 1);
        qx::ui::Watch<TfrmSetDateActual> f(qx::ui::app().createForm<TfrmSetDateActual>(""));
        f->Shop = &second.shop;
        f->show();
        ASSERT_TRUE(closing(false)->RunClosing(date(2024, 4, 1)));
        f->dtpDateFiltr->SetTextDate(date(2024, 5, 20));
        if (k.changeActual) f->dtpDateActual->SetTextDate(date(2024, 3, 15));
        boxes.clear();
        EXPECT_EQ(f->SaveDates(), !k.changeActual);
        f->free();
        EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
        EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
        EXPECT_EQ(value("SELECT DateFiltrDoc FROM Setting").asDateTime().datePart(),
                  k.changeActual ? date(2024, 5, 15) : date(2024, 5, 20));
        EXPECT_EQ(has(boxes, "Даты изменены на другой рабочей станции. Откройте окно установки дат заново"),
                  k.changeActual);
        if (!k.changeActual) {
            EXPECT_EQ(second.shop.DateActual, date(2024, 4, 1));
        }
    }
}

// A real run under one progress window: its caption with the date, its
// message and time threshold; a line per step (the batch balances left out
// without batch stock); each step starts at 0 of 0 and repaints every 10
// positions until a step sets 100 or 1000, which then holds.
TEST_F(ShopSeasonClosingTest, EachStepOfARunHasItsLineAndItsRepaintStep) {
    std::vector<std::pair<int, int>> steps;  // step, repaint step
    for (int n = 2; n <= 22; ++n)
        SeasonClosingStepWorks()[n] = [n, &steps](TShopSeasonClosing& c, std::string&) {
            EXPECT_EQ(c.Progress().MaxValue(), 0) << n;
            EXPECT_EQ(c.Progress().Position(), 0) << n;
            steps.emplace_back(n, c.Progress().StepPositionRefresh());
            return true;
        };
    auto c = closing(false);
    Lines lines;
    c->OnProgressLine = [&](const std::string& Line) { lines.push_back(Line); };
    ASSERT_TRUE(c->RunClosing(date(2024, 4, 1)));
    EXPECT_EQ(c->Progress().Caption, "Закрытие периода на дату: 01.04.2024");
    EXPECT_EQ(c->Progress().Msg, "%d из %d");
    EXPECT_EQ(c->Progress().StepTimeRefresh, 5);
    // The step lines in order (the checks add lines of their own between).
    const Lines expected{"Чтение настроек",
                            "Проверка возможности закрытия периода",
                            "Расчет остатков ТМЦ",
                            "Расчет остатков ТМЦ по ФИФО ",
                            "Расчет остатков по объектам учета/ аналитике",
                            "Расчет остатков по объектам учета типа <Поставщик>",
                            "Расчет остатков по объектам учета типа <Покупатель>",
                            "Расчет остатков по объектам учета типа <Поставщик, Покупатель> (внутренние перемещения)",
                            "Запись документов в архив",
                            "Очистка списка удаленных документов",
                            "Удаление документов прошлого периода из БД",
                            "Запись остатков ТМЦ",
                            "Запись бух. справок по себестоимости",
                            "Запись остатков по объектам учета/ аналитике",
                            "Запись остатков по контрагентам типа <Поставщик>",
                            "Запись остатков по контрагентам типа <Покупатель>",
                            "Обработка таблицы расчета себестоимости по ФИФО",
                            "Обработка таблицы расчета себестоимости по средним ценам",
                            "Обработка таблицы привязки платежей",
                            "Восстановление сумм оплачено в документе",
                            "Проверка количества отгружено в БД себестоимости",
                            "Обработка истории изменения документов",
                            "Обновление даты начала периода"};
    auto at = lines.begin();
    for (const std::string& line : expected) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << line;
    }
    EXPECT_FALSE(has(lines, "Расчет остатков партий ТМЦ"));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{2, 10},    {4, 10},    {5, 100},   {6, 100},   {7, 100},
                                                       {8, 100},   {9, 100},   {10, 100},  {11, 100},  {12, 100},
                                                       {13, 100},  {14, 100},  {15, 100},  {16, 100},  {17, 1000},
                                                       {18, 1000}, {19, 1000}, {20, 1000}, {21, 1000}, {22, 1000}}));
}

TEST_F(ShopSeasonClosingTest, AFailingStepRollsTheRunBackAndRecordsTheError) {
    fakeWorks();
    SeasonClosingStepWorks()[15] = [](TShopSeasonClosing& c, std::string& e) {
        // Something written before the failure goes back with the run.
        ExecStatement(MainConnectionName, "UPDATE Setting SET MinDate = '01.03.2024'");
        (void)c;
        e = "нет контрагента";
        return false;
    };
    auto c = closing(false);
    EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(has(boxes, "нет контрагента"));
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList WHERE IsError = 1 AND DateEnd IS NOT NULL AND ErrorText = "
                    "'нет контрагента'"),
              1);
    EXPECT_EQ(ended, 1);
    // A failing check stops a real run before anything is written.
    document(1, "10.03.2024", 0, 20, 201);
    boxes.clear();
    auto d = closing(false);
    EXPECT_FALSE(d->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(has(boxes, "Проверка возможности закрытия периода. Ошибка: Имеются документы в статусе <Черновик>"));
    EXPECT_EQ(ended, 2);
    // An exception in a step fails the run the same way, with its text.
    exec("DELETE FROM Main");
    SeasonClosingStepWorks()[15] = [](TShopSeasonClosing&, std::string&) -> bool {
        throw std::runtime_error("сбой записи");
    };
    auto e = closing(false);
    EXPECT_FALSE(e->RunClosing(date(2024, 4, 1)));
    EXPECT_EQ(value("SELECT ErrorText FROM Arc_SeasonList WHERE Id = :Id", {{"Id", qx::db::Value(e->IdArcPeriod)}})
                  .asString(),
              "сбой записи");
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));
    EXPECT_EQ(ended, 3);
}

TEST_F(ShopSeasonClosingTest, WhileARealRunHoldsTheClosingNoOtherWorkstationChangesItsDays) {
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    TUser otherUser;
    otherUser.DataBaseName = "SecondWorkstation";
    otherUser.ComputerName = "SKLAD2";
    otherUser.UserId = 1;
    other.User = &otherUser;
    other.ComputerName = "SKLAD2";
    // The dates let it change March: what stops it is the closing.
    exec("UPDATE Setting SET DateActual = '01.01.2024'");
    other.MinDate = other.DateActual = shop->DateActual = date(2024, 1, 1);
    user.ComputerName = "SKLAD1";
    for (TShop* s : {shop.get(), &other}) {
        if (DocPostingLinks().EntrySettings) DocPostingLinks().EntrySettings(*s);
        ShopDocOf(*s);
        s->Service<TShopTempKart>();
    }
    document(1, "10.03.2024", 0, 20, 201);
    document(2, "10.04.2024", 0, 20, 201);
    fakeWorks();
    std::string before, after, otherRun, deleteError;
    bool deleted = true;
    // The first writing step, before the run deletes anything.
    SeasonClosingStepWorks()[9] = [&](TShopSeasonClosing&, std::string&) {
        Moves move;
        other.ReadMoves(15, move);
        ShopDocOf(other).MakeStatusClean(1, 0, move, "", before);
        ShopDocOf(other).MakeStatusClean(2, 0, move, "", after);
        deleted = ShopDocOf(other).DeleteDoc(1, 0, "", deleteError, false);
        // A second closing is refused, naming the workstation.
        TShopSeasonClosing second(other);
        second.IsCheckOnly = true;
        second.Entries.IdTypeOperRest = 22;
        EXPECT_FALSE(second.RunClosing(TDateTime::fromDate(2024, 5, 1)));
        otherRun = second.ErrorListText();
        return true;
    };
    auto c = closing(false);
    c->Entries.LetStatus0DocInArc = true;
    ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << c->ErrorListText();
    // The run holds the documents of the closed days themselves.
    EXPECT_NE(before.find("изменен на другой рабочей станции"), std::string::npos) << before;
    EXPECT_EQ(after, "");
    EXPECT_FALSE(deleted);
    EXPECT_NE(deleteError.find("изменен на другой рабочей станции"), std::string::npos) << deleteError;
    EXPECT_NE(otherRun.find("Компьютер: SKLAD1"), std::string::npos) << otherRun;
    // The draft went with the old period untouched; the new one was posted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = 1"), 0);
    EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = 2"), 1);
    // Once the run is over, the old days are closed by the period start, not by the run.
    EXPECT_FALSE(SeasonClosingInProgress(other).Running);
}

} // namespace
