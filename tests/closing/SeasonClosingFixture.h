#pragma once

// An enterprise with two objects of accounting (a warehouse with its
// analytic reference, suppliers) and the object of the opening balances,
// kinds of movement of the warehouse, the period start 01.01.2024, no
// closing settings yet; the boxes, the list windows and the end of the
// program are caught, and the works of the closing's steps put back after
// each test.

#include "closing/ShopSeasonClosing.h"

#include "core/data/AppHooks.h"
#include "documents/DocumentsFixture.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

inline bool has(const Lines& L, const std::string& Part) {
    for (const std::string& l : L)
        if (l.find(Part) != std::string::npos) return true;
    return false;
}

class SeasonClosingFixture : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (200, 'Склады', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (20, 'SKL', 'Склады', 1, 0, 200)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (21, 'POST', 'Поставщики', 0, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (22, 'OST', 'Остатки', 0, 0, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (201, 200, '01', 'Основной склад', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (15, 'Приход', '+', 0, 20)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (16, 'Расход', '-', 0, 20)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (17, 'Приход 2', '+', 0, 20)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IsInvoice, DoReserveInInvoice) "
            "VALUES (18, 'Заказ', '-', 0, 20, 1, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        for (const char* t : {"Main", "Arc_SeasonList", "ProcessesList", "BuhOper"}) exec(std::string("DELETE FROM ") + t);
        exec("UPDATE Setting SET MinDate = '01.01.2024', DateActual = '01.06.2024', DateFiltrDoc = '01.01.2024'");
        exec("DELETE FROM CommonSetting WHERE Section = 'ЗАКРЫТИЕ_ПЕРИОДА'");
        if (settings.CacheLoaded) settings.LoadCache();
        shop->MinDate = date(2024, 1, 1);
        shop->DateActual = date(2024, 6, 1);
        shop->DateFiltrDoc = date(2024, 1, 1);
        memos.clear();
        previousMemo = SetInfoMemoPresenter([this](const Lines& lines, const std::string& caption) {
            memos.push_back({caption, lines});
            return 1;
        });
        ended = 0;
        previousEnd = SeasonClosingEndProgram();
        SeasonClosingEndProgram() = [this] { ++ended; };
        savedWorks = SeasonClosingStepWorks();
    }
    void TearDown() override {
        SeasonClosingStepWorks() = savedWorks;
        SeasonClosingEndProgram() = previousEnd;
        SetInfoMemoPresenter(previousMemo);
        DocumentsFixture::TearDown();
    }
    static void document(int Id, const char* Date, int Status, int Type1, int Spr1, int Type2 = 21, int Spr2 = 0,
                         int IdMoves = 15) {
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) VALUES "
             "(:Id, :D, :N, :T1, :S1, :T2, :S2, :M, :St, 10)",
             {{"Id", qx::db::Value(Id)},
              {"D", qx::db::Value(std::string(Date))},
              {"N", qx::db::Value(std::to_string(Id))},
              {"T1", qx::db::Value(Type1)},
              {"S1", qx::db::Value(Spr1)},
              {"T2", qx::db::Value(Type2)},
              {"S2", qx::db::Value(Spr2)},
              {"M", qx::db::Value(IdMoves)},
              {"St", qx::db::Value(Status)}});
    }
    // A closing with the settings read and the object for the balances chosen.
    std::unique_ptr<TShopSeasonClosing> closing(bool Test) {
        auto c = std::make_unique<TShopSeasonClosing>(*shop);
        c->ReadSetting();
        c->Entries.IdTypeOperRest = 22;
        c->IsCheckOnly = Test;
        c->EndProgramAfterRealRun = true;
        return c;
    }
    // Every step a real run needs, doing nothing.
    void fakeWorks() {
        for (int n : SeasonClosingMissingWorks(true, true))
            SeasonClosingStepWorks()[n] = [](TShopSeasonClosing&, std::string&) { return true; };
    }
    int64_t count(const std::string& sql) { return value(sql).asInt64(); }

    struct Memo {
        std::string caption;
        Lines lines;
    };
    std::vector<Memo> memos;
    InfoMemoPresenter previousMemo;
    std::function<void()> previousEnd;
    std::map<int, TSeasonClosingStepWork> savedWorks;
    int ended = 0;
};


