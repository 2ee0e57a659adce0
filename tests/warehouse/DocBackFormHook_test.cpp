// The return against an earlier document from the document form: the
// form's "Возврат по документу" opens the window this folder installs, and
// the quantity taken lands in the form's rows with the links.

#include "documents/DocFormFixture.h"
#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "documents/csDocument.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "support/TempDir.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/ui/Containers.h"
#include "warehouse/DocBackForm.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class DocBackFormHookTest : public DocFormFixture {
protected:
    void SetUp() override {
        DocFormFixture::SetUp();
        exec("UPDATE Moves SET UseBack = 1 WHERE Id = 1");
    }
    void TearDown() override {
        exec("UPDATE Moves SET UseBack = 0 WHERE Id = 1");
        DocFormFixture::TearDown();
    }
};

TEST_F(DocBackFormHookTest, TheFormsReturnTakesASourceRowWithItsLinks) {
    for (const char* name : {"documents_forms", "warehouse"}) {
        const qx::modules::Module* m = qx::modules::FindModule(name);
        ASSERT_NE(m, nullptr) << name;
        for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    }
    ASSERT_TRUE(static_cast<bool>(DocFormPlugIns().ReturnsForm));
    // A posted receipt from the supplier, and a draft return to him.
    addDoc(50, 2, 1);
    exec("UPDATE Main SET Typs = 0, IsInvoice = 0 WHERE Id = 50");
    exec("UPDATE Doc SET Cena = 10 WHERE Id = 500");
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    int docs = -1;
    app().responder().whenShown("frmDocBack").action([&](Form& form) {
        auto& b = dynamic_cast<TfrmDocBack&>(form);
        docs = b.Docs.recordCount();
        b.AskQuantity = [](double& Value) {
            EXPECT_DOUBLE_EQ(Value, 2);  // all that is left is offered
            Value = 1;
            return true;
        };
        b.pressKey(vk::Return);
    }).result(mr::Ok);
    int rows = 0, idDocBack = 0, idRowBack = 0;
    double kol = 0;
    bool wrote = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemBack->visible());
        EXPECT_EQ(f.itemBack->shortCut(), makeShortCut('B', shift::Ctrl));
        EXPECT_FALSE(f.itemDO->visible());
        wrote = f.itemBackClick();
        qx::db::LocalDatabase& l = f.Document->LocalTable()->database();
        const std::string t = "\"" + f.Document->LocalTableName + "\"";
        rows = static_cast<int>(l.selectValue("SELECT COUNT(*) FROM " + t).asInt64());
        idDocBack = static_cast<int>(l.selectValue("SELECT IdDocBack FROM " + t + " WHERE IdDocBack > 0").asInt64());
        idRowBack = static_cast<int>(l.selectValue("SELECT IdRowBack FROM " + t + " WHERE IdDocBack > 0").asInt64());
        kol = l.selectValue("SELECT kol FROM " + t + " WHERE IdDocBack > 0").asNumber();
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(docs, 1);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(idDocBack, 50);
    EXPECT_EQ(idRowBack, 500);
    EXPECT_DOUBLE_EQ(kol, 1);
}

// "Реестр документов" for a return of one goods item over the form: the
// posted receipts of the supplier that hold it, one line per source row
// with what was taken before; Shift+F7 searches a fragment of the header's
// texts, Enter on an empty list does nothing and on a row takes it with its
// quantities and prices.
TEST_F(DocBackFormHookTest, TheListForAReturnGivesTheSourceRowOfTheItem) {
    for (const char* name : {"documents_forms", "warehouse"}) {
        const qx::modules::Module* m = qx::modules::FindModule(name);
        ASSERT_NE(m, nullptr) << name;
        for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    }
    ASSERT_TRUE(static_cast<bool>(DocFormPlugIns().ListForReturn));
    addDoc(50, 2, 1);
    addDoc(51, 2, 1);
    exec("UPDATE Main SET Typs = 0, IsInvoice = 0 WHERE Id IN (50, 51)");
    exec("UPDATE Main SET Prim = 'партия к весне' WHERE Id = 51");
    exec("UPDATE Doc SET Cena = 10, KolBack = 0.5 WHERE Id = 510");
    // A document user field shown through a list of values.
    exec("UPDATE Moves SET IdReestrFields = 77 WHERE Id = 1");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
         "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible, ListValues) "
         "VALUES (90770, 'MAIN', 77, 'Typs', 'Вид', 10, '10', 1, 40, 1, 0, 0, 1, :L)",
         {{"L", std::string("Обычный\r\nОсобый")}});
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    int listed = -1, filtered = -1, none = -1;
    bool findHidden = false, findShown = false, stayedOpen = false;
    std::string caption, returned, fragment, kindText;
    std::vector<std::string> titles, hints;
    app().responder().whenShown("frmDocListForBack").action([&](Form& form) {
        auto& l = dynamic_cast<TfrmDocListForBack&>(form);
        caption = l.caption();
        listed = l.Data.recordCount();
        for (int i = 0; i < l.grd->columnCount(); ++i) titles.push_back(l.grd->column(i)->title());
        for (const StatusPanel& p : l.StatusBar->panels()) hints.push_back(p.text);
        ASSERT_TRUE(l.Data.locate("ID", qx::db::Value(51)));
        returned = l.Data.fieldByName(l.KolSField).displayText();
        kindText = l.Data.fieldByName("TYPS").displayText();
        // The navigator's preview asks for the list's report.
        boxes.clear();
        l.nav->BtnClick(nbPreview1);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Отчет с кодом 28 не найден в списке отчетов"}));
        findHidden = !l.edtFind->visible();
        l.pressKey(vk::F7, shift::Shift);
        findShown = l.edtFind->visible();
        l.edtFind->setText("нет такого");
        none = l.Data.recordCount();
        l.pressKey(vk::Return);
        stayedOpen = l.modalResult() == mr::None;
        l.edtFind->setText("к весне");
        fragment = l.edtFind->text();
        filtered = l.Data.recordCount();
        // The grid's menu chooses as Enter does.
        EXPECT_EQ(l.itemChoose->caption(), "Ввод количества по документу");
        l.itemChoose->click();
    });
    TDocReturnSource source;
    bool chosen = false;
    app().responder().whenShown("frmDoc").action([&](Form&) {
        chosen = DocFormPlugIns().ListForReturn(100, source);
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(caption, "Реестр документов");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(titles, (std::vector<std::string>{"Дата", "№ док-та", "Сумма по док-ту", "Количество по документу",
                                                "Возвращено ранее", "К возврату", "Цена", "Статус", "Дебет",
                                                "Аналитика по дебету ", "Кредит", "Аналитика по кредиту ",
                                                "Примечание", "Вид"}));
    EXPECT_EQ(kindText, "Обычный");
    EXPECT_EQ(hints, (std::vector<std::string>{"Enter - выбрать документ", "Shift+F7 - поиск по фрагменту"}));
    EXPECT_EQ(returned, "0.5");
    EXPECT_TRUE(findHidden);
    EXPECT_TRUE(findShown);
    EXPECT_EQ(none, 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(fragment, "К ВЕСНЕ");
    EXPECT_EQ(filtered, 1);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(source.IdDoc, 51);
    EXPECT_EQ(source.IdRow, 510);
    EXPECT_DOUBLE_EQ(source.Kol, 2);
    EXPECT_DOUBLE_EQ(source.KolReturned, 0.5);
    EXPECT_EQ(source.Cena, Currency::fromDouble(10));
    // Without a document form nothing is listed.
    EXPECT_FALSE(DocFormPlugIns().ListForReturn(100, source));
    exec("DELETE FROM DefineSprFields WHERE Id = 90770");
    exec("UPDATE Moves SET IdReestrFields = NULL WHERE Id = 1");
}

// A kind that enters documents on the basis of earlier ones: the form's
// "Документ на основании ..." carries the kind's name and key, shows the
// window over the receipts into the document's own section, and the row
// taken holds the links.
TEST_F(DocBackFormHookTest, TheBasisCommandTakesARowOfAReceiptIntoTheSection) {
    for (const char* name : {"documents_forms", "warehouse"}) {
        const qx::modules::Module* m = qx::modules::FindModule(name);
        ASSERT_NE(m, nullptr) << name;
        for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    }
    exec("UPDATE Moves SET UseBack = 0, SettingValues = 'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
         "'DONAME=На основании прихода' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOKEY=Ctrl+D' WHERE Id = 1");
    // A posted receipt into section 10, and a draft outgoing document from it.
    addDoc(50, 2, 1);
    exec("UPDATE Main SET Typs = 0, IsInvoice = 0 WHERE Id = 50");
    exec("UPDATE Doc SET Cena = 10 WHERE Id = 500");
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    int docs = -1;
    app().responder().whenShown("frmDocBack").action([&](Form& form) {
        auto& b = dynamic_cast<TfrmDocBack&>(form);
        docs = b.Docs.recordCount();
        EXPECT_FALSE(b.Mode.ReturnMode);
        b.AskQuantity = [](double& Value) {
            Value = 1;
            return true;
        };
        b.pressKey(vk::Return);
    }).result(mr::Ok);
    std::string caption;
    bool backShown = true, wrote = false;
    ShortCut key = 0;
    int idDocBack = 0;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        backShown = f.itemBack->visible();
        ASSERT_TRUE(f.itemDO->visible());
        caption = f.itemDO->caption();
        key = f.itemDO->shortCut();
        wrote = f.itemDOClick();
        qx::db::LocalDatabase& l = f.Document->LocalTable()->database();
        const std::string t = "\"" + f.Document->LocalTableName + "\"";
        idDocBack = static_cast<int>(l.selectValue("SELECT IdDocBack FROM " + t + " WHERE IdDocBack > 0").asInt64());
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 1");
    EXPECT_FALSE(backShown);
    EXPECT_EQ(caption, "На основании прихода");
    EXPECT_EQ(key, makeShortCut('D', shift::Ctrl));
    EXPECT_EQ(docs, 1);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(idDocBack, 50);
}

// The batch input of a return document: Enter on a goods item of the card
// opens the list for a return; the chosen source row gives the return row
// with its links and the quantity asked.
TEST_F(DocBackFormHookTest, TheReturnCardTakesTheQuantityFromTheChosenSourceRow) {
    for (const char* name : {"documents_forms", "warehouse"}) {
        const qx::modules::Module* m = qx::modules::FindModule(name);
        ASSERT_NE(m, nullptr) << name;
        for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
    }
    addDoc(50, 2, 1);
    exec("UPDATE Main SET Typs = 0, IsInvoice = 0 WHERE Id = 50");
    exec("UPDATE Doc SET Cena = 10, KolBack = 0.5 WHERE Id = 500");
    addDoc(42, 1);
    exec("DELETE FROM Doc WHERE IdDoc = 42");
    exec("UPDATE Moves SET BackLimitKol = 1 WHERE Id = 1");
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    std::vector<double> offered;
    std::vector<std::string> toReturn;
    std::string rows;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemPacketVvodBack->visible());
        app().responder().whenShown("frmDocLargeKart").action([&](Form& c) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(c);
            ASSERT_TRUE(card.IsBack);
            ASSERT_TRUE(card.qLabel.locate("LABEL_ID", qx::db::Value(100)) ||
                        card.qLabel.locate("KART_IDLABEL", qx::db::Value(100)));
            // The row card takes the quantity, under the rest of the source
            // row as its limit.
            card.EditRow = [&](qx::db::LocalTable& Rows, TLargeKartTotals& Totals) {
                offered.push_back(card.RowKartMaxReturnKol);
                Rows["kol"].setAsFloat(offered.size() == 1 ? 1 : 1.5);
                Rows.post();
                Totals.TotalCountRow = Rows.recordCount();
                return true;
            };
            for (int i = 0; i < 2; ++i) {
                app().responder().whenShown("frmDocListForBack").action([&](Form& l) {
                    // "К возврату": what the document takes of the row now.
                    toReturn.push_back(dynamic_cast<TfrmDocListForBack&>(l).Data.fieldByName("KOL").displayText());
                    l.pressKey(vk::Return);
                });
                card.grdLabelKeyDown(vk::Return, shift::None);
            }
        }).result(mr::Cancel);
        f.itemLargeKartClick(true);
        qx::db::LocalDatabase& l = f.Document->LocalTable()->database();
        const std::string t = "\"" + f.Document->LocalTableName + "\"";
        rows = l.selectValue("SELECT GROUP_CONCAT(IdLabel || '/' || IdDocBack || '/' || IdRowBack || '/' || kol, ' ') FROM " + t)
                   .asString();
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    exec("UPDATE Moves SET BackLimitKol = 0 WHERE Id = 1");
    // 1.5 of the 2 are left, the limit both times; the second time the
    // same return row is changed.
    EXPECT_EQ(offered, (std::vector<double>{1.5, 1.5}));
    EXPECT_EQ(toReturn, (std::vector<std::string>{"", "1"}));
    EXPECT_EQ(rows, "100/50/500/1.5");
}

} // namespace
