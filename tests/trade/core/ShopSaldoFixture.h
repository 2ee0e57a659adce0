#pragma once

// The fixture of the tests of the balances of references, shared by the trade
// core's tests and those that need the subsystems installed
// (tests/trade/integration).

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreFixture.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

Currency money(const char* text) { return *Currency::parse(text); }

class ShopSaldoTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSpr");
        // Rows go before their headers.
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        shop->LogDir = logs.path().string() + "/";
        shop->ComputerName = user.ComputerName = "KASSA1";
    }

    static void record(int id, int type, const char* name, const char* saldo0, const char* current,
                       const char* currentV = "0") {
        exec("INSERT INTO CommonSpr (Id, Id_Type, Name, Saldo0, CurrentSaldo, CurrentSaldoV) "
             "VALUES (:Id, :Type, :Name, :S0, :C, :CV)",
             {{"Id", id},
              {"Type", type},
              {"Name", name},
              {"S0", std::string(saldo0)},
              {"C", std::string(current)},
              {"CV", std::string(currentV)}});
    }
    static void document(int id, int spr1, int spr2, const char* summa, const char* summa2, const char* summaV,
                         int status = 1, int isInvoice = 0, int typs = 0) {
        exec("INSERT INTO Main (Id, IdSpr1, IdSpr2, Summa, Summa2, SummaV, Status, IsInvoice, typs) "
             "VALUES (:Id, :S1, :S2, :Su, :Su2, :SuV, :St, :Inv, :T)",
             {{"Id", id},
              {"S1", spr1},
              {"S2", spr2},
              {"Su", std::string(summa)},
              {"Su2", std::string(summa2)},
              {"SuV", std::string(summaV)},
              {"St", status},
              {"Inv", isInvoice},
              {"T", typs}});
    }
    // Record 5 (Saldo0 100) is named by posted documents: debit 50 + 5 (12
    // in currency), credit 30 (2 in currency); a draft and a customer order
    // do not count. Its balances are 125 and 10.
    static void documentsOfRecord5() {
        document(1, 5, 0, "50", "5", "12");
        document(2, 7, 5, "30", "0", "2");
        document(3, 5, 0, "1000", "0", "1000", 0);
        document(4, 5, 0, "1000", "0", "1000", 2, 1);
    }
    static std::string saldo(int id) {
        return value("SELECT CurrentSaldo FROM CommonSpr WHERE Id = :Id", {{"Id", id}}).asString();
    }
    static std::string text(const std::string& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    qx::test::TempDir logs{"quaxel-saldo"};
};
