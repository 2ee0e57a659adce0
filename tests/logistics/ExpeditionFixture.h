#pragma once

// Orders of a customer from warehouse 10 and the expedition as section 11
// of the same object of accounting, for the expedition run and its dialog,
// shared by their tests with and without a screen.

#include "core/data/AppHooks.h"
#include "documents/ReestrCommandsFixture.h"
#include "logistics/ExpeditionKart.h"
#include "logistics/ExpeditionSettings.h"
#include "logistics/ShopExpedition.h"
#include "platform/ui/ListControls.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csPanelCode.h"

#include <string>
#include <utility>
#include <vector>

using namespace reestr_commands_test;

// Orders of customer 30 from warehouse 10 (goods item 100, stock 50); the
// expedition is section 11 of the same object of accounting. Kind 5 orders,
// 6 transfers to the expedition, 7 shipments to the customer.
class ExpeditionFixture : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        for (const char* s : {
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (11, 1, '11', 'Экспедиция')",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (4, 'OTH', 'Прочие склады', 1, 0, 4)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IsInvoice) VALUES (5, 'Заказ', '-', 0, 1, 1)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (6, 'На экспедицию', '-', 0, 1)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IsInvoice) VALUES (7, 'С экспедиции', '-', 0, 1, 1)",
             })
            db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        exec("UPDATE Setting SET DateActual = NULL");
        exec("UPDATE Moves SET IgnoreRedKolSetting = 0 WHERE Id = 6");
        exec("UPDATE Kart SET KolInvoice = 0 WHERE Id = 1000");
        shop->RedKolAllowed = true;
        shop->Service<TExpeditionSettings>().UseExpedition = true;
    }
    void TearDown() override {
        shop->RedKolAllowed = true;
        shop->Service<TExpeditionSettings>() = TExpeditionSettings{};
        ReestrCommandsFixture::TearDown();
    }
    // A posted order of Kol units of item 100 at 10.
    void addOrder(int Id, double Kol, int Status = 1, double KolNoActual = 0, int Section = 10) {
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
             "KolInvoice, KolNoActual) VALUES (:Id, '05.03.2024', :N, 3, 30, 1, :S, 5, '-', :St, 1, :K, :KN)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Section}, {"St", Status}, {"K", Kol}, {"KN", KolNoActual}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolNoActual, Cena, Summa) VALUES (:Id, :IdDoc, 100, :K, :KN, 10, :Sum)",
             {{"Id", Id * 10}, {"IdDoc", Id}, {"K", Kol}, {"KN", KolNoActual}, {"Sum", Kol * 10}});
    }
    std::vector<std::string> run(const std::string& List, int Section = 11) {
        std::vector<std::string> errors;
        expedition().MakeDocByInvoice(List, errors, 6, 7, Section, date(2024, 3, 10));
        return errors;
    }
    TShopExpedition& expedition() { return *ShopExpedition(*shop); }
    static int madeCount() { return static_cast<int>(value("SELECT Count(*) FROM Main WHERE IdMoves IN (6, 7)").asInt64()); }
    // The quantities of the transfer and the shipment rows of an order row.
    static std::pair<double, double> shipped(int IdRow) {
        return {value("SELECT Sum(d.Kol) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE m.IdMoves = 6").asDouble(),
                value("SELECT Sum(Kol) FROM Doc WHERE IdRowInvoice = :R", {{"R", IdRow}}).asDouble()};
    }
};
