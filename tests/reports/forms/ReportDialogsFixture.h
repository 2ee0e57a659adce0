/*
 * Gives the dialog tests a small known database, a folder of report templates and a user with
 * report rights. SetUp fills the tables and connects the shop to the report manager; a test then
 * adds its own ListReports rows and templates, opens a section by code and picks up the form with
 * dialog. After a click, the outcome is read back through previews, compact and variable. Open
 * forms, ReportVariables and MainShop are shared beyond a single test, so SetUp and TearDown both
 * put them in order. The rows for reports 501 to 503 are only referred to here, and the tests that
 * run them insert them.
 */
#pragma once

// The report books' dialogs over an enterprise database: the warehouse
// object "Магазин" (10) with its section "Основной склад" (101, code 1, its
// default), the object "Склад 2" (11) with section 111, the suppliers (kind
// 200, record 201 "П001"), the milk (5) received 10 (500.00) on 10.03.2026
// by a posted receipt and 3 sent out on 20.03.2026, with a draft and an order
// that move nothing; the kind of reference 200 offers reports 501 (all
// records) and 502 (one record), the object 10 report 503. The report
// manager runs the shipped templates from a report folder of the test.

#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "reports/csReport.h"
#include "shell/EnterpriseSetup.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class ReportDialogsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        TradeCoreFixture::SetUp();
        qx::ui::app().reset();
        ReportVariables().Clear();
        // These tables are emptied whole so that the fixed ids below cannot collide. ListReports
        // loses only ids from 500 up, because stockReportId still needs the entry made by the
        // installation.
        for (const char* t : {"Doc", "Main", "Kart", "Label", "CommonSpr", "Type_oper", "DefineSpr", "Moves"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM ListReports WHERE Id >= 500");
        // Type_spr of an object equals Id_Type of its records: object 10 has 100, as do sections
        // 101 and 102. CodeSprDefault holds a section's code, not its id, so '1' means 101. In
        // Main the first pair of IdType and IdSpr is the receiving side, the second the giving
        // one. KolTek 7 is 10 received less 3 sent; the draft's 4 (Status 0) and the order's 2
        // (IsInvoice 1) are not counted, so a change to the Doc quantities has to be carried into
        // Kart.
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status, CodeSprDefault, IdShop, OperReportForms) "
            "VALUES (10, '10', 'Магазин', 1, 100, 0, '1', 7, '503,')",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status, CodeSprDefault, IdShop) "
            "VALUES (11, '11', 'Склад 2', 1, 110, 0, '', 8)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (20, '20', 'Поставщики', 0, 200, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (101, 100, '1', 'Основной склад', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (102, 100, '2', 'Подсобка', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (111, 110, '1', 'Второй склад', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (201, 200, 'П001', 'Молокозавод', 0)",
            "INSERT INTO DefineSpr (Id, Name, AnalitReportForms, AnalitReportForms1, Status) "
            "VALUES (200, 'Поставщики', '501,', '502,', 0)",
            "INSERT INTO DefineSpr (Id, Name, AnalitReportForms, AnalitReportForms1, Status) VALUES (210, 'Без отчетов', '', '', 0)",
            "INSERT INTO Label (Id, Code, FullName, Ed, Status) VALUES (5, '1', 'Молоко 1 л', 'шт', 0)",
            "INSERT INTO Moves (Id, Name) VALUES (1, 'Приход товара')",
            "INSERT INTO Moves (Id, Name) VALUES (2, 'Отгрузка')",
            "INSERT INTO Main (Id, DateDoc, NDoc, Status, IsInvoice, IdMoves, IdType1, IdSpr1, IdType2, IdSpr2) "
            "VALUES (1000, '10.03.2026', 'ПН-17', 1, 0, 1, 10, 101, 20, 201)",
            "INSERT INTO Main (Id, DateDoc, NDoc, Status, IsInvoice, IdMoves, IdType1, IdSpr1, IdType2, IdSpr2) "
            "VALUES (1001, '20.03.2026', 'Р-1', 1, 0, 2, 20, 201, 10, 101)",
            "INSERT INTO Main (Id, DateDoc, NDoc, Status, IsInvoice, IdMoves, IdType1, IdSpr1, IdType2, IdSpr2) "
            "VALUES (1002, '11.03.2026', 'Черновик', 0, 0, 1, 10, 101, 20, 201)",
            "INSERT INTO Main (Id, DateDoc, NDoc, Status, IsInvoice, IdMoves, IdType1, IdSpr1, IdType2, IdSpr2) "
            "VALUES (1003, '12.03.2026', 'Заказ', 1, 1, 2, 20, 201, 10, 101)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (1, 1000, 5, 10, 50, 500)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (2, 1001, 5, 3, 60, 180)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (3, 1002, 5, 4, 50, 200)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (4, 1003, 5, 2, 60, 120)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 5, 101, 0, 7)",
        };
        for (const char* sql : setup) exec(sql);
        // The same folder later takes the files of writeLineTemplate, so the manager finds shipped
        // and test templates side by side.
        CopyStandardReports(dir.path().string());
        manager.DataBaseName = MainConnectionName;
        manager.SetSysReportPath(dir.path().string());
        shop->csReport = &manager;
        // The list has a comma before and after every id. The stock report's id comes from the
        // installation and is looked up; 501 to 503 are granted before their rows exist.
        user.ReportRights.SetText(",21,23," + std::to_string(stockReportId()) + ",501,502,503,");
        MainShop = shop.get();
    }
    // Forms go first, while the shop and the manager they may use still exist. MainShop is a plain
    // pointer to the fixture's shop, so it is set to null before the base class tears down.
    void TearDown() override {
        qx::ui::app().reset();
        ReportVariables().Clear();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The entry of "Прочие" the installation made.
    static int stockReportId() {
        return int(value("SELECT Id FROM ListReports WHERE Parent = 23 AND FileName = 'Остатки ТМЦ на складе.frf'")
                       .asInt64());
    }
    // Runs the menu command of a section code, as the main window does.
    static void openSection(int Code) {
        // Takes the first section with this code that has an Open handler and passes over those
        // without one. FAIL leaves only this function, not the calling test, which is why the
        // tests assert the dialog pointer afterwards.
        for (auto [module, section] : qx::modules::ModuleSections())
            if (section->Code == Code && section->Open) {
                TSectionRequest r;
                r.Code = Code;
                r.Opener = section->Opener;
                section->Open(r);
                return;
            }
        FAIL() << "no opener of " << Code;
    }
    // Returns the first visible form of type D, or null. The application's form list is searched
    // anew at each call, so fetch the pointer again after a reset.
    template <class D>
    static D* dialog() {
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (auto* d = dynamic_cast<D*>(f); d && d->visible()) return d;
        return nullptr;
    }
    // Unlike dialog, this counts hidden previews too.
    static std::vector<qx::report::TfrPreviewForm*> previews() {
        std::vector<qx::report::TfrPreviewForm*> out;
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f)) out.push_back(p);
        return out;
    }
    // A one-line template of the report folder.
    void writeLineTemplate(const std::string& File, const std::string& Memo) {
        // The title band prints once, so a report gives a single line of text. The bracketed parts
        // of Memo are stored as they are and filled in when the report runs. File is joined to the
        // folder unchanged and needs its extension.
        qx::report::TfrReport r;
        auto& p = r.AddPage();
        auto* b = p.Add<qx::report::TfrBandView>("Title");
        b->Type = qx::report::BandType::ReportTitle;
        b->SetBounds(0, 0, 600, 20);
        auto* m = p.Add<qx::report::TfrMemoView>("Text");
        m->SetBounds(0, 0, 500, 20);
        m->Memo = {Memo};
        r.SaveToFile((dir / File).string());
    }
    // A page's texts without its empty objects, "|" after each.
    static std::string compact(const std::string& PageText) {
        std::string out, line;
        // The min turns "not found" into the text's length, so a last line without a newline is
        // still taken, and the next start lies past the end and stops the loop. For "\nall 0\n"
        // the pieces are empty, "all 0" and empty, giving "all 0|".
        for (size_t from = 0; from <= PageText.size();) {
            const size_t nl = std::min(PageText.find('\n', from), PageText.size());
            line = PageText.substr(from, nl - from);
            if (!line.empty()) out += line + "|";
            from = nl + 1;
        }
        return out;
    }
    static std::string variable(const char* Name) { return ReportVariables().Get(Name).asString(); }

    qx::test::TempDir dir;
    // The shop holds this object's address from SetUp on, so it has to live as long as reports can
    // run.
    TcsReport manager;
};
