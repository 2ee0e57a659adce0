// The windows a person reaches from inside other windows, on screen through
// the Qt presenter: the cards of goods, references and user tables, the
// filter dialogs, the report choice with a report's dialog and preview, a
// goods document with its row card, the settings card, the account card,
// the enterprise choice. Each is opened by the command a person gives, on
// the least data it needs; a caption, label or button whose text does not
// fit its control fails the test with the window, the control and the text.

#include "core/data/AppHooks.h"
#include "documents/forms/FrmDoc.h"
#include "goods/Kart.h"
#include "goods/ShopSprPanelCode.h"
#include "core/report/Report.h"
#include "core/report/ReportDialog.h"
#include "documents/Reestr.h"
#include "references/AnyTableList.h"
#include "references/CommonSprListForm.h"
#include "references/CurrencyCursKart.h"
#include "references/DesignerWindow.h"
#include "reports/SelReport.h"
#include "shell/MakeUser.h"
#include "shell/qt/TextFitWalk.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/csPanelCode.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/grids/SettingsEditor.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

using namespace qx::test::fits;

// The least the windows need: a storage place with one item in stock, a
// contractor, an incoming and an outgoing document of one row each, and a
// branch of reports with one report.
const std::vector<std::string> kData = {
    "INSERT INTO DefineSpr (Id, Name, Status) VALUES (200, 'Склады', 0)",
    "INSERT INTO DefineSpr (Id, Name, Status) VALUES (210, 'Контрагенты', 0)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90000, 'COMMONSPR', 200, 'CODE', "
    "'Код', 0, '50', 1, 100, 90000, 0, 0, 1)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90001, 'COMMONSPR', 200, 'NAME', "
    "'Наименование', 0, '50', 1, 100, 90001, 0, 0, 1)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90002, 'COMMONSPR', 210, 'CODE', "
    "'Код', 0, '50', 1, 100, 90002, 0, 0, 1)",
    "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
    "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (90003, 'COMMONSPR', 210, 'NAME', "
    "'Наименование', 0, '50', 1, 100, 90003, 0, 0, 1)",
    "INSERT INTO Type_oper (Id, Code, Name, Has_Row, Status, Type_Spr, ShowInReestr, IdRights, Nomer) VALUES (20, "
    "'SKL', 'Склады', 1, 0, 200, 1, 201, 1)",
    "INSERT INTO Type_oper (Id, Code, Name, Has_Row, Status, Type_Spr) VALUES (21, 'POST', 'Контрагенты', 0, 0, "
    "210)",
    "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (201, 200, '01', 'Основной склад', 0)",
    "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (211, 210, '01', 'ООО \"Северный берег\"', 0)",
    "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) VALUES (1, '100', 'Молоко "
    "пастеризованное 3,2%', 'МОЛОКО ПАСТЕРИЗОВАННОЕ 3,2%', '4600001', 'л', 0)",
    "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1, Id2) VALUES (35101, 0, 35101, 'Склады', 0, "
    "200, 0)",
    "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1, Id2) VALUES (35102, 0, 35102, 'Контрагенты', "
    "0, 210, 0)",
    "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 201, 12)",
    "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES (15, 'Приход от "
    "поставщика', '+', 0, 20, 10101, 1)",
    "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES (16, 'Расход "
    "покупателю', '-', 0, 20, 10102, 2)",
    "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, IdMoves, IdSpr1, IdSpr2, Status, Summa) VALUES "
    "(1, '10.03.2024', '5', 20, 21, 15, 201, 211, 0, 30)",
    "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, IdMoves, IdSpr1, IdSpr2, Status, Summa) VALUES "
    "(2, '11.03.2024', '6', 20, 21, 16, 201, 211, 0, 20)",
    "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (1, 1, 1, 3, 10, 30)",
    "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (2, 2, 1, 2, 10, 20)",
    "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (50, 0, 'Склад', '', 0, 0)",
    "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (51, 50, 'Остатки товаров на "
    "складе', 'ostatki.frf', 0, 0)",
    "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (52, 50, 'Движение товаров за "
    "период', 'ostatki.frf', 0, 0)",
    // Anna may change goods, references, currencies (their card asks the
    // right of the user tables without a task of their own, 36500) and the
    // documents of both kinds, and run the reports of the branch.
    "UPDATE Users SET UserRight = UserRight || '2=,201,\r\n201=,1,2,3,4,14,\r\n304=,1,2,3,\r\n351=,1,2,3,\r\n35101=,1,2,3,\r\n35102=,1,2,3,\r\n357=,1,2,3,4,5,6,\r\n36500=,1,2,3,4,\r\n10101=,1,2,3,14,"
    "\r\n10102=,1,2,3,14,\r\n', UserReportRight = ',50,51,52,' WHERE UserCode = 'ANNA'",
};

// A report with a dialog page (the period asked before it is built) and
// one line of text.
void writeReport(const fs::path& file) {
    using namespace qx::report;
    // Both pages are assembled in memory and reach the disk in the single save at the end, so the
    // file holds the dialog page first and the printed page after it.
    TfrReport r;
    TfrPage& d = r.AddPage();
    d.Type = PageType::Dialog;
    d.Caption = "Период";
    // The size the designer gives a dialog form of its controls.
    d.Width = 270;
    // The controls below have to stay inside 270 by 90: the edit ends at 130 + 120 = 250 across
    // and the buttons at 50 + 26 = 76 down. A control moved past these limits would be cut by the
    // form itself.
    d.Height = 90;
    auto* from = d.Add<TfrLabelControl>("lblFrom");
    from->Caption = "Начало периода:";
    // The label runs from 10 to 120 and the edit starts at 130, so a longer caption needs both of
    // them changed.
    from->SetBounds(10, 14, 110, 20);
    d.Add<TfrEditControl>("edtFrom")->SetBounds(130, 10, 120, 22);
    auto* ok = d.Add<TfrButtonControl>("btnOk");
    ok->Caption = "OK";
    // The two buttons carry different results, 1 and 2, so the dialog can tell acceptance from
    // cancelling. The test gives the result through a handler and does not press them.
    ok->ModalResult = 1;
    ok->SetBounds(60, 50, 80, 26);
    auto* cancel = d.Add<TfrButtonControl>("btnCancel");
    cancel->Caption = "Отмена";
    cancel->ModalResult = 2;
    cancel->SetBounds(150, 50, 80, 26);
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 300, 20);
    // The view is looked up again by the name given in the line above, so the two names must stay
    // the same.
    r.FindObject("Caption")->Memo = {"Остатки товаров на складе"};
    r.SaveToFile(file.string());
}

// Finds a window that a menu command opened, since the command hands back no pointer. It returns
// the first visible form of the type, or null if there is none; hidden forms are passed over. With
// two visible forms of one type the result depends on the order of the open forms, which is why
// the windows are closed between ways.
template <class T> T* openedForm() {
    for (Form* f : app().openForms())
        if (auto* t = dynamic_cast<T*>(f); t && t->visible()) return t;
    return nullptr;
}

// The list button of the first code panel of a window that offers one,
// clicked as a person does: the picker of a card's field.
bool clickFirstPanelList(Component& owner) {
    // The search goes depth first: a component is tried before its own children, and its whole
    // subtree before the next sibling. "First" therefore means the order of components, not the
    // position on screen.
    for (Component* c : owner.components()) {
        // The panel and its button must both be visible and enabled, so the test does nothing that
        // a person could not do. A panel that fails this is not clicked, but its children are
        // still searched.
        if (auto* p = dynamic_cast<TcsPanelCode*>(c);
            p && p->visible() && p->Enabled() && p->ListButton() && p->ListButton()->visible() &&
            p->ListButton()->enabled()) {
            p->ListButton()->click();
            return true;
        }
        if (clickFirstPanelList(*c)) return true;
    }
    // Nothing suitable in this subtree. At the top level the caller takes this as a missing picker
    // and notes the card.
    return false;
}

// One window and how a person reaches it.
struct Way {
    // Put in front of each failure message of this way, so it should tell a reader which path
    // broke.
    std::string name;
    // What is done inside the modal windows on the way (by class name).
    std::map<std::string, std::function<void(Form&)>> inside;
    // Throws when a window on the way does not appear; the loop in the test turns the exception
    // into a failure of this way alone.
    std::function<void()> open;
};

// The checker and the answerer live in the fixture and not in the test body, because windows can
// still appear after the body has returned, while the remaining forms are being freed.
class TextsFitInsideWindows : public FitTest {
protected:
    TextsFitInsideWindows() : FitTest("quaxel-texts-fit-inside") {}
    void afterFormsFreed() override {
        // The answerer is built on the checker, so it has to go first; in the opposite order it
        // would be left for a moment with a reference to a destroyed object.
        answerer.reset();
        checker.reset();
    }
    // Kept until the forms left are freed: a card freed then may still show
    // a message, which is answered too.
    std::unique_ptr<FitChecker> checker;
    // Declared after the checker, so that ordinary member destruction, which runs in reverse
    // order, also removes the answerer first.
    std::unique_ptr<ModalAnswerer> answerer;
};

TEST_F(TextsFitInsideWindows, EveryWindowOpenedFromAnotherFitsItsTexts) {
    const fs::path home = dir / "home";
    makeDemoWithAnna(home, kData);
    // A fatal assertion inside a helper leaves only that helper, so the test has to stop here by
    // itself when the demo data could not be made.
    ASSERT_FALSE(HasFatalFailure());
    app().reset();
    qx::modules::InstallModuleWindowHooks(true);
    checker = std::make_unique<FitChecker>(*presenter);
    answerer = std::make_unique<ModalAnswerer>(*checker);
    // These references hide the members of the same name, so the lambdas below capture plain
    // references instead of going through the smart pointers.
    FitChecker& checker = *this->checker;
    ModalAnswerer& answerer = *this->answerer;
    bool confirmShown = false;
    // The login answer is arranged before the main form exists, because the start is expected to
    // have logged Anna in by the time the assertions below run.
    answerAnnasLogin(*presenter, checker, answerer, confirmShown);
    HomeDir = home.string();
    // A watch and not a bare pointer: the form may be freed while a way runs, and the watch then
    // tests as false.
    Watch<TfrmMain> form(app().createForm<TfrmMain>("frmMain"));
    app().setMainForm(form.get());
    form->show();
    QApplication::processEvents();
    // The start reports its outcome in fields of the form, so they are read after the pending
    // events have run. Going on without a started program would only give a chain of misleading
    // failures.
    ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
    ASSERT_TRUE(form->User.IsLogged);
    // Several ways dereference this pointer, so a null must end the test here.
    ASSERT_NE(MainShop, nullptr);
    // The report's template, where the program keeps them.
    fs::create_directories(home / "REPORTS");
    // The file name has to match the FileName of reports 51 and 52 in kData; both use this one
    // template.
    writeReport(home / "REPORTS" / "ostatki.frf");

    // Cards whose field pickers were not found.
    std::vector<std::string> pickers;
    // Throws instead of asserting: a fatal assertion would return from this lambda only, and the
    // way would carry on without its window.
    auto menu = [&](const std::string& name) {
        MenuItem* item = form->findMenuItem(name);
        if (!item) throw std::runtime_error("no menu item " + name);
        item->click();
    };
    // Each way opens its windows from the main form again and does not count on what an earlier
    // one left, so ways can be added or moved without changing their neighbours.
    const std::vector<Way> ways = {
        {"goods list of a storage place, its goods card",
         {},
         [&] {
             // 20 and 201 are the storage kind and the storage place from kData. The stock row of
             // that place, 12 units of item 1, gives the list a record whose card can be opened.
             TfrmKart* k = ShowKartFormForSection(*MainShop, 20, 301, 201);
             if (!k) throw std::runtime_error("no goods list");
             // Lets Qt deliver the waiting show and layout events, so that the list is measured at
             // its real sizes.
             QApplication::processEvents();
             // The list is checked before the card comes up over it.
             checker.check(*k);
             k->DBNavigator11BtnEdit();
         }},
        {"the goods filter of the goods list",
         {},
         [&] {
             TfrmKart* k = ShowKartFormForSection(*MainShop, 20, 301, 201);
             if (!k) throw std::runtime_error("no goods list");
             k->DBNavigator11BtnFilter();
         }},
        {"the print preview of the goods list",
         {},
         [&] {
             TfrmKart* k = ShowKartFormForSection(*MainShop, 20, 301, 201);
             if (!k) throw std::runtime_error("no goods list");
             k->DBNavigator11BtnPrint();
         }},
        {"the goods card's field picker",
         {{"TfrmLabelKart",
           [&](Form& f) {
               // A missing picker is noted and not thrown: this runs inside the card's modal loop,
               // and Qt does not support exceptions passing through its event handling.
               if (!clickFirstPanelList(f)) pickers.push_back("goods card");
           }}},
         [&] {
             TfrmKart* k = ShowKartFormForSection(*MainShop, 20, 301, 201);
             if (!k) throw std::runtime_error("no goods list");
             k->DBNavigator11BtnEdit();
         }},
        {"the register of documents of a storage place, its filter",
         {},
         [&] {
             menu("Doc_201");
             TfrmReestr* r = openedForm<TfrmReestr>();
             if (!r) throw std::runtime_error("no register");
             checker.check(*r);
             r->ButtonFilterClick();
         }},
        {"storage places, the card of one",
         {},
         [&] {
             // Type 200 has the code and name fields (90000 and 90001) and one record, 201, so the
             // list has columns to show and a card to open.
             TfrmCommonSprList* l = ShowCommonSprList(200);
             if (!l) throw std::runtime_error("no list");
             QApplication::processEvents();
             checker.check(*l);
             l->navBtnEdit();
         }},
        {"contractors, the card of one",
         {},
         [&] {
             TfrmCommonSprList* l = ShowCommonSprList(210);
             if (!l) throw std::runtime_error("no list");
             QApplication::processEvents();
             checker.check(*l);
             l->navBtnEdit();
         }},
        {"contractors, the filter",
         {},
         [&] {
             TfrmCommonSprList* l = ShowCommonSprList(210);
             if (!l) throw std::runtime_error("no list");
             l->navBtnFilter();
         }},
        {"a user table (the currencies), the card of a new record",
         {},
         [&] {
             menu("itemSprCurrency");
             TfrmAnyTableSprList* l = openedForm<TfrmAnyTableSprList>();
             if (!l) throw std::runtime_error("no list");
             checker.check(*l);
             // A new record is used because kData adds no currency to edit.
             l->navBtnInsert();
         }},
        {"a user table (the currencies), the filter",
         {},
         [&] {
             menu("itemSprCurrency");
             TfrmAnyTableSprList* l = openedForm<TfrmAnyTableSprList>();
             if (!l) throw std::runtime_error("no list");
             l->navBtnFilter();
         }},
        {"the currency rates: their filter, the list and the card of a new rate",
         {{"TfrmCurrencyCursFiltr", [](Form& f) { f.setModalResult(mr::Ok); }}},
         [&] {
             // The filter comes up first and is accepted by the handler above, so by the time the
             // list is looked up the command has gone on to open it.
             menu("itemSprCurrencyCurs");
             TfrmCurrencyCursList* l = openedForm<TfrmCurrencyCursList>();
             if (!l) throw std::runtime_error("no rates list");
             checker.check(*l);
             l->InsertRate();
         }},
        {"the designer of user tables, a new definition",
         {},
         [&] {
             menu("itemSetFieldsAnyTable");
             TfrmDefineSpr* d = openedForm<TfrmDefineSpr>();
             if (!d) throw std::runtime_error("no designer");
             d->navBtnInsert();
         }},
        {"the designer of user tables, the card of a new field",
         {},
         [&] {
             menu("itemSetFieldsAnyTable");
             TfrmDefineSpr* d = openedForm<TfrmDefineSpr>();
             if (!d) throw std::runtime_error("no designer");
             d->itemFieldInsertClick();
         }},
        {"an incoming document, the picker of its header and its row card with its picker",
         {{"TfrmDoc",
           [&](Form& f) {
               // The counterparty of the header is picked from its panel's list.
               auto& doc = static_cast<TfrmDoc&>(f);
               // Document 1 has contractor 211 in its header. A hidden or disabled panel is
               // recorded as a missing picker, so a header that lost its field does not pass
               // unnoticed.
               if (doc.pnlKontrAgent->visible() && doc.pnlKontrAgent->Enabled()) doc.pnlKontrAgent->OnButtonClick();
               else pickers.push_back("document header");
               // Handling the picker may have closed the document, so the row card is asked for
               // only while the document is still on screen.
               if (f.visible()) doc.itemEditKol->click();
           }},
          {"TfrmDocRowKart",
           [&](Form& f) {
               // This handler runs nested in the one for the document, whose click opened the row
               // card, so both must stay registered until the way is finished.
               if (!clickFirstPanelList(f)) pickers.push_back("document row card");
           }}},
         [&] { OpenDoc(*MainShop, 1, false); }},
        {"an outgoing document and its row card",
         {{"TfrmDoc", [](Form& f) { static_cast<TfrmDoc&>(f).itemEditKol->click(); }}},
         [&] { OpenDoc(*MainShop, 2, false); }},
        {"the report choice, the report's dialog and its preview",
         {{"TfrmSelReport", [](Form& f) { static_cast<TfrmSelReport&>(f).Choose(); }},
          {"frDialogForm", [](Form& f) { f.setModalResult(mr::Ok); }}},
         [&] { ChooseReportInBranch(50, 2); }},
        {"the settings editor, the card of a setting and of a new one",
         {{"TfrmModifySetting",
           [](Form& f) {
               // The cast relies on the key of the map: the handler is registered under this class
               // name and is run for forms of that class.
               auto& s = static_cast<TfrmModifySetting&>(f);
               s.DBNavigator11BtnEdit();
               s.DBNavigator11BtnInsert();
           }}},
         [&] { menu("itemSetCommon"); }},
        {"the accounts, the card of a new account",
         {},
         [&] {
             menu("itemSetRights");
             TfrmMakeUser* u = openedForm<TfrmMakeUser>();
             if (!u) throw std::runtime_error("no accounts window");
             checker.check(*u);
             u->InsertAccount();
         }},
        {"the date dialog", {}, [&] { menu("itemSetDateActual"); }},
    };
    // Failures are gathered and not asserted on the spot, so one broken way does not hide the
    // results of those after it.
    std::vector<std::string> failures;
    for (const Way& way : ways) {
        // The count of windows checked so far. If it is 7 before a way and still 7 after it, the
        // way showed nothing, which would otherwise look like a pass.
        const int before = checker.windows();
        // Set before the way starts, because its modal windows open and close within the call to
        // open.
        answerer.inside = way.inside;
        try {
            way.open();
        } catch (const std::exception& e) {
            // Windows opened before the exception are still on screen, so control falls through to
            // the closing step below.
            failures.push_back(way.name + ": " + e.what());
        }
        // Also keeps the ways apart: both currency ways look for the first visible user table
        // list, and one left over from the first would be taken for the second's. The main form is
        // passed along because later ways still need it.
        checkAndCloseOpened(checker, form.get());
        // The handlers capture locals of this test by reference, while the answerer outlives the
        // test body. Left in place, they could also act on a window of the next way.
        answerer.inside.clear();
        // Without the main form no menu command can be given; the assertion after the loop reports
        // the loss.
        if (!form) break;
        if (checker.windows() == before) failures.push_back(way.name + ": no window opened");
    }
    ASSERT_TRUE(form);
    // Last, the enterprise choice: cancelled, Anna logs in again on the same
    // enterprise.
    {
        const int before = checker.windows();
        menu("itemSelectBase");
        checkAndCloseOpened(checker, form.get());
        if (checker.windows() == before) failures.push_back("the enterprise choice: no window opened");
    }
    // Adds the list of checked windows to every failure reported from here to the end of the test,
    // which shows how far the run came.
    SCOPED_TRACE(joined(checker.checked()));
    EXPECT_TRUE(failures.empty()) << joined(failures);
    // Kept apart from the failures above: here the card did open, but no usable list button was
    // found in it.
    EXPECT_TRUE(pickers.empty()) << "no field picker in:" << joined(pickers);
    // Texts that do not fit were collected by the checker along the way and are judged here
    // together, so one run names all the windows that need work.
    qx::test::fits::expectEveryWindowPassed(checker);
    if (TfrmMain* f = form.get()) {
        f->close();
        // Closing may already have freed the form, so the watch is asked again and the old pointer
        // is not reused. A form that is only hidden by closing is freed here.
        if (TfrmMain* still = form.get()) still->free();
    }
}

} // namespace
