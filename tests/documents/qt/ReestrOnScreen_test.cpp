// The document register on screen through the Qt presenter (offscreen
// platform): opened from the main window's opener, narrowed by a keyboard
// scanner, searched by a fragment typed key by key, documents marked and
// summed by keys.

#include "documents/DocumentsFixture.h"
#include "documents/Reestr.h"
#include "documents/ReestrFiltr.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/ReestrWindows.h"
#include "support/KeyStrokes.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "core/data/StrProc.h"
#include "platform/ui/Containers.h"
#include "users/Rights.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>

using namespace qx::ui;

namespace {

// Opens the document register the way a menu click does and works it with Qt key and mouse events
// sent to the presenter's widgets. The fixture fills Main with four documents, three of which
// belong to the register, and puts in a window factory that builds the real window. Results are
// read from the form's captions and current document and from the row count of the Qt view. Where
// a key or button opens a dialog, the step that fills it in is posted first, because the call
// returns after the dialog has closed.
class ReestrOnScreen : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        MainShop = shop.get();
        // The user may see sums in this register.
        user.Rights.SetText("901=,14,\r\n");
        // Documents and types left by the shared fixture would change the row counts and sums, so
        // the tables are emptied before the known rows go in.
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Type_oper");
        // Type 3 ties the names together: 901 is the number in the rights and in the menu item,
        // and SKL appears in the name of the window that openFromMenu looks for.
        exec("INSERT INTO Type_oper (Id, Code, Name, NameReestr1, IdRights1, Type_Spr) "
             "VALUES (3, 'SKL', 'Склад', 'Приход на склад', 901, 1)");
        // Document 3 has the types the other way round, 4 then 3, and stays out of the register,
        // which leaves 1, 2 and 6. Document 6 bears the number 123, so a search by Id and one by
        // number can be told apart.
        const char* rows[] = {"(1, '10.03.2024', '1', 3, 4, 100.10, 1)", "(2, '11.03.2024', '2', 3, 4, 20.05, 0)",
                              "(3, '12.03.2024', '3', 4, 3, 5, 1)", "(6, '14.03.2024', '123', 3, 4, 30, 1)"};
        for (const char* r : rows)
            exec(std::string("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Status) VALUES ") + r);
        // The notes become "примечание 1", "примечание 2" and so on; the fragment search and the
        // line under the grid rely on them.
        exec("UPDATE Main SET Prim = 'примечание ' || NDoc");
        // The factory is global to the program, so the former one is kept and TearDown puts it
        // back.
        previousFactory = SetReestrWindowFactory([](const TReestrSetup& s) { return OpenReestrWindow(s); });
    }
    void TearDown() override {
        SetReestrWindowFactory(previousFactory);
        app().reset();
        presenter.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Returns nullptr when no window of that name is open or it is of another class, so each test
    // asserts the result before using it.
    TfrmReestr* openFromMenu() {
        TRights items;
        items.Add("901=3;1");
        OnReestrClick(items, "Doc1_901", "Приход на склад");
        return dynamic_cast<TfrmReestr*>(FindFormByName("FORM_REESTR_SKL_1"));
    }
    // Counts the rows of the Qt model behind the grid, not those of the query. -1 means that the
    // view was not found, which cannot be mistaken for an empty list.
    int rowsOnScreen(TfrmReestr& w) {
        QTableView* view = qt::gridBandView(presenter->widgetOf(*w.grd), 1);
        return view ? view->model()->rowCount() : -1;
    }
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack
    // and their handling is over when this returns.
    static void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QCoreApplication::sendEvent(w, &release);
    }
    QWidget* gridWidget(TfrmReestr& w) { return presenter->widgetOf(*w.grd); }
    std::unique_ptr<qt::QtPresenter> presenter;
    ReestrWindowFactory previousFactory;
};

TEST_F(ReestrOnScreen, OpenedFromTheMenuAndNarrowedByAScanner) {
    TfrmReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible());
    // rfind with position 0 can match at the start alone, so this is a test for a prefix; what
    // follows the bracket is left open.
    EXPECT_EQ(w->caption().rfind("Приход на склад (", 0), 0u);
    EXPECT_EQ(rowsOnScreen(*w), 3);
    // The test does not move the manual clock between the two keys, so they come with no time
    // between them, as from a scanner and not from a hand.
    app().useManualClock(true);
    w->grd->setFocus();
    QWidget* g = gridWidget(*w);
    key(g, Qt::Key_6, Qt::NoModifier, "6");
    key(g, Qt::Key_Return, Qt::NoModifier, "\r");
    app().useManualClock(false);
    EXPECT_EQ(rowsOnScreen(*w), 1);
    // The scanned 6 is the document's Id. Its number is 123, so a search by number would not have
    // matched it whole.
    EXPECT_EQ(w->CurrentId(), 6);
    EXPECT_NE(w->caption().find("Фильтр: Документ=6"), std::string::npos);
}

TEST_F(ReestrOnScreen, FragmentSearchMarksAndTotalsByKeys) {
    TfrmReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->grd->setFocus();
    QWidget* g = gridWidget(*w);
    // Shift+F7, then the fragment key by key.
    key(g, Qt::Key_F7, Qt::ShiftModifier);
    ASSERT_TRUE(w->edtContextSearch->visible());
    QWidget* e = presenter->widgetOf(*w->edtContextSearch);
    // After each key the whole fragment so far is searched in the notes. "е", "е " and "е 1" are
    // found first in document 1, while "е 12" occurs only in "примечание 123", so the last key
    // moves the cursor to document 6. The text is a string because a Cyrillic letter takes two
    // bytes in UTF-8.
    const struct {
        const char* ch;
        int id;
    } steps[] = {{"е", 1}, {" ", 1}, {"1", 1}, {"2", 6}};
    for (const auto& s : steps) {
        for (const auto& k : qx::ui::test::typed(QString::fromUtf8(s.ch))) key(e, k.qtKey, k.modifiers, k.text);
        EXPECT_EQ(w->CurrentId(), s.id) << s.ch;
    }
    // Space on the three documents.
    w->grd->setFocus();
    w->QueryReestr.first();
    // No key moves the cursor between the presses, so Space has to step to the next row itself for
    // three documents to be marked.
    for (int i = 0; i < 3; ++i) key(g, Qt::Key_Space, Qt::NoModifier, " ");

    EXPECT_EQ(w->lblInsCount->caption(), "3");
    // 100.10 + 20.05 + 30 = 150.15, the sum of the three documents in the register.
    EXPECT_EQ(w->lblInsSumma->caption(), "150.15");
    EXPECT_TRUE(w->pnlMarks->visible());
    // Ctrl+S answered "Отмеченные": the totals of those three.
    answer = 2;
    // Emptied so that the indexes below count from this Ctrl+S: box 0 asks which documents to sum
    // and box 1 shows the totals, of which the first line is compared.
    boxes.clear();
    key(g, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].substr(0, boxes[1].find('\r')), "Сумма по документам = 150.15");
    // Ctrl+D clears the panel.
    key(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
    EXPECT_FALSE(w->pnlMarks->visible());
}

TEST_F(ReestrOnScreen, AFilterTypedIntoTheDialogNarrowsTheList) {
    TfrmReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    using qx::ui::test::strokeOnScreen;
    using qx::ui::test::typed;
    bool seen = false;
    app().post([&] {
        TfrmReestrFiltr* f = nullptr;
        // The dialog is created inside ButtonFilterClick, so it can be reached only by looking
        // through the open forms for its class.
        for (Form* x : app().openForms())
            if (auto* d = dynamic_cast<TfrmReestrFiltr*>(x)) f = d;
        ASSERT_TRUE(f);
        seen = true;
        f->edtDateDoc1->setFocus();
        // The dates are typed as bare digits, and the caption below shows them with dots.
        strokeOnScreen(*presenter, *f, typed("11032024"));
        f->edtDateDoc2->setFocus();
        strokeOnScreen(*presenter, *f, typed("14032024"));
        f->edtNDoc->setFocus();
        // No document has the number 12. Number 123 is still found, so the comparison is not of
        // whole numbers, although the caption writes it with an equals sign.
        strokeOnScreen(*presenter, *f, typed("12"));
        qx::ui::test::click(presenter->widgetOf(*f->BtnOk1), QPoint(5, 5));
    });
    w->ButtonFilterClick();
    // The asserts in the posted step end that step alone; this shows that the dialog was really
    // found.
    EXPECT_TRUE(seen);
    EXPECT_EQ(rowsOnScreen(*w), 1);
    EXPECT_EQ(w->CurrentId(), 6);
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: (Дата документа >= '11.03.2024')  И (Дата документа <= "
                                             "'14.03.2024')  И (Номер документа = '12') ");
}

TEST_F(ReestrOnScreen, F7FindsADocumentByItsNumber) {
    TfrmReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    using qx::ui::test::strokeOnScreen;
    using qx::ui::test::typed;
    bool seen = false;
    app().post([&] {
        TfrmReestrSearch* d = nullptr;
        for (Form* x : app().openForms())
            if (auto* f = dynamic_cast<TfrmReestrSearch*>(x)) d = f;
        ASSERT_TRUE(d);
        seen = true;
        // The page is chosen before the focus is set, so that the number field is on the page
        // being shown.
        d->SetActivePage(TReestrSearchPage::NDoc);
        d->edtNDoc->setFocus();
        strokeOnScreen(*presenter, *d, typed("123"));
        qx::ui::test::click(presenter->widgetOf(*d->BtnOk), QPoint(5, 5));
    });
    w->grd->setFocus();
    key(gridWidget(*w), Qt::Key_F7);
    EXPECT_TRUE(seen);
    EXPECT_EQ(w->CurrentId(), 6);
    // The search moves the cursor and leaves the list as it was, unlike the filter, which would
    // have left one row.
    EXPECT_EQ(rowsOnScreen(*w), 3);
}

TEST_F(ReestrOnScreen, TheFilterBarNarrowsTheListByKeys) {
    TfrmReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    using qx::ui::test::strokeOnScreen;
    using qx::ui::test::typed;
    // The filter button's menu shows the bar.
    ASSERT_EQ(w->nav->Buttons(nbFilter1)->dropdownMenu(), w->popFilter);
    // The menu item is clicked directly, without dropping the menu down on screen.
    w->miAtoFilter->click();
    QWidget* bar = presenter->widgetOf(*w->barAutoFilter);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    w->beNDoc->setFocus();
    strokeOnScreen(*presenter, *w, typed("2"));
    EXPECT_EQ(w->beNDoc->text(), "2");
    qx::ui::test::click(presenter->widgetOf(*w->btnAutoFilter), QPoint(5, 5));
    EXPECT_TRUE(w->btnAutoFilter->down());
    // Numbers 2 and 123 both contain a 2 and number 1 does not, so the bar finds the digits inside
    // a number too.
    EXPECT_EQ(rowsOnScreen(*w), 2);
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: (Номер документа = '2') ");
    // The note of the current document stands under the grid.
    EXPECT_TRUE(presenter->widgetOf(*w->lblPrim)->isVisible());
    // The number is trimmed on the right before comparing, and the expected caption ends with one
    // space of its own.
    EXPECT_EQ(w->lblPrim->caption(), "примечание " + TrimRight(w->QueryReestr["NDoc"].asString()) + " ");
    // The button up again: the whole list.
    qx::ui::test::click(presenter->widgetOf(*w->btnAutoFilter), QPoint(5, 5));
    EXPECT_EQ(rowsOnScreen(*w), 3);
}

}  // namespace
