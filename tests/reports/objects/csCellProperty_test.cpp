/*
 * Drives the cell format dialog as a person would and checks what it writes into the border and
 * font records. The helper run() queues the visit and the closing key, then opens the dialog, so
 * the checks inside a visit happen while the form is open and those on the records after it has
 * closed. Records are passed from one opening to the next within a test, which shows that stored
 * values come back into the form. The last test leaves the dialog out and takes the records
 * through XML attributes.
 */
#include "reports/objects/csCellProperty.h"

#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisplayControls.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace qx::ui;

// Named: the test programs of this folder compile in batches.
namespace cell_property_test {

class CellPropertyTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    // The dialog runners are global, so those found at the start are put back even when a test has
    // set its own.
    void TearDown() override {
        setColorDialogRunner(previousColor);
        setFontDialogRunner(previousFont);
        app().reset();
    }
    // Opens the dialog over the records; `visit` acts as the person does.
    bool run(TCellBorder& border, TxlFont& font, std::function<void(TfrmCellProperty&)> visit, ModalResult close) {
        // This only queues the work. The visit runs later, when Execute below shows the form, and
        // that is still within this call, so capturing the local visit by reference is sound.
        Responder::Script& s = app().responder().whenShown("frmCellProperty").action([&](Form& f) {
            auto& form = dynamic_cast<TfrmCellProperty&>(f);
            EXPECT_EQ(form.caption(), "Формат текста");
            visit(form);
        });
        // The key is pressed after the visit has finished. Any close value other than mr::Ok means
        // Escape, and Execute then returns false.
        if (close == mr::Ok) s.key(vk::Return);
        else s.key(vk::Escape);
        return TfrmCellProperty::Execute(border, font);
    }
    // These initializers run when the fixture is constructed, before SetUp. Each call sets an
    // empty runner and returns the one it replaced, which is kept for TearDown.
    ColorDialogRunner previousColor = setColorDialogRunner({});
    FontDialogRunner previousFont = setFontDialogRunner({});
};

TEST_F(CellPropertyTest, OkWithVerticalTickedGivesNinetyAndCancelChangesNothing) {
    TCellBorder border;
    TxlFont font;
    font.Orientation = 0;
    ASSERT_TRUE(run(border, font, [](TfrmCellProperty& f) {
        EXPECT_FALSE(f.chkVertical->checked());
        f.chkVertical->mouseClick();
        f.chkWrapText->mouseClick();
    }, mr::Ok));
    EXPECT_EQ(font.Orientation, 90);
    EXPECT_TRUE(font.WrapText);

    // Not ticked gives 0, whatever the orientation was.
    ASSERT_TRUE(run(border, font, [](TfrmCellProperty& f) {
        EXPECT_TRUE(f.chkVertical->checked());
        f.chkVertical->mouseClick();
    }, mr::Ok));
    EXPECT_EQ(font.Orientation, 0);

    // Cancel: the records stay as they were, whatever was chosen.
    const TCellBorder keptBorder = border;
    const TxlFont keptFont = font;
    EXPECT_FALSE(run(border, font, [](TfrmCellProperty& f) {
        f.chkVertical->mouseClick();
        // Makes real changes in the form first, since a cancel with nothing changed would prove
        // nothing about the records.
        f.btnLineStyle->click();
        f.StyleButtons[7]->click();
    }, mr::Cancel));
    EXPECT_EQ(border, keptBorder);
    EXPECT_EQ(font, keptFont);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(CellPropertyTest, AStoredDashDotStaysUnlessAnotherStyleIsChosen) {
    TCellBorder border;
    border.LineStyle = TBorderLineStyle::blDashDot;
    TxlFont font;
    ASSERT_TRUE(run(border, font, [](TfrmCellProperty& f) {
        // There is no button for dash-dot, so none is pressed when the form opens. OK must then
        // keep the stored style and not read the lack of a pressed button as blNone.
        for (ToolButton* b : f.StyleButtons) EXPECT_FALSE(b->down());
        // The weight is changed, the style left alone.
        EXPECT_FALSE(f.pnlWeight->visible());
        f.btnWeight->click();
        EXPECT_TRUE(f.pnlWeight->visible());
        f.WeightButtons[2]->click();
        EXPECT_FALSE(f.pnlWeight->visible());
    }, mr::Ok));
    EXPECT_EQ(border.LineStyle, TBorderLineStyle::blDashDot);
    EXPECT_EQ(border.Weight, TBorderWeight::bwThick);

    // The eighth style button sets blNone; a second click on the style
    // button closes its panel.
    ASSERT_TRUE(run(border, font, [](TfrmCellProperty& f) {
        f.btnLineStyle->click();
        EXPECT_TRUE(f.pnlLineStyle->visible());
        f.btnLineStyle->click();
        EXPECT_FALSE(f.pnlLineStyle->visible());
        f.btnLineStyle->click();
        f.StyleButtons[7]->click();
        EXPECT_TRUE(f.StyleButtons[7]->down());
        EXPECT_FALSE(f.pnlLineStyle->visible());
    }, mr::Ok));
    EXPECT_EQ(border.LineStyle, TBorderLineStyle::blNone);
}

TEST_F(CellPropertyTest, ColoursAndTheFontComeFromTheirDialogs) {
    setColorDialogRunner([](ColorDialogRequest& r) {
        r.color = color::Red;
        return true;
    });
    setFontDialogRunner([](FontDialogRequest& r) {
        r.font.name = "Times";
        r.font.size = 14;
        r.font.bold = true;
        return true;
    });
    TCellBorder border;
    TxlFont font;
    // The test starts from a record without a background, which is why the button for no colour is
    // expected to be down when the selector opens.
    ASSERT_EQ(border.BackColor, kCellNoColor);
    ASSERT_TRUE(run(border, font, [](TfrmCellProperty& f) {
        // The selector opens under its button; a second click closes it.
        EXPECT_FALSE(f.pnlColors->visible());
        f.btnBackColor->click();
        EXPECT_TRUE(f.pnlColors->visible());
        // The same panel serves both colour buttons and is placed 26 below the top of the one that
        // was clicked, counted from the form through pnlTop.
        EXPECT_EQ(f.pnlColors->top(), f.btnBackColor->top() + f.pnlTop->top() + 26);
        EXPECT_TRUE(f.btnNoColor->down());
        f.btnBackColor->click();
        EXPECT_FALSE(f.pnlColors->visible());
        // Any other colour comes from the colour dialog.
        f.btnBackColor->click();
        f.btnOtherColor->click();
        EXPECT_FALSE(f.pnlColors->visible());
        // The border takes a colour of the selector.
        f.btnBorderColor->click();
        EXPECT_EQ(f.pnlColors->top(), f.btnBorderColor->top() + f.pnlTop->top() + 26);
        f.ColorButtons[12]->click();
        f.btnFont->click();
        EXPECT_EQ(f.lblFont->font().name, "Times");
    }, mr::Ok));
    // Colours keep red in the lowest byte, so red from the dialog is 0x0000FF and the blue of the
    // selector is 0xFF0000.
    EXPECT_EQ(border.BackColor, 0x0000FFu);
    EXPECT_EQ(border.BorderColor, 0xFF0000u);
    // A colour given back: no background.
    ASSERT_TRUE(run(border, font, [](TfrmCellProperty& f) {
        f.btnBackColor->click();
        // The red chosen in the colour dialog is also one of the selector's own colours, so its
        // button is found pressed when the form opens again.
        EXPECT_TRUE(f.ColorButtons[9]->down());
        f.btnNoColor->click();
    }, mr::Ok));
    EXPECT_EQ(border.BackColor, kCellNoColor);
    EXPECT_EQ(font.Name, "Times");
    EXPECT_EQ(font.Size, 14);
    EXPECT_EQ(font.Style, 2u);

    // The swatch of no colour is the button face, crossed out.
    const qx::image::Picture none = TfrmCellProperty::Swatch(kCellNoColor);
    const qx::image::Picture red = TfrmCellProperty::Swatch(0x0000FF);
    EXPECT_EQ(none.width, 32);
    EXPECT_EQ(none.height, 16);
    // A pixel lists red first, although red is the lowest byte of the colour value, so 0x0000FF
    // must give 255 in channel 0 and 0 in channel 2.
    EXPECT_EQ(red.pixel(5, 3)[0], 255);
    EXPECT_EQ(red.pixel(5, 3)[2], 0);
    EXPECT_EQ(none.pixel(5, 3)[0], 0xF0);
}

TEST_F(CellPropertyTest, TheRecordsAreKeptAsAttributesOfTheTemplate) {
    TCellBorder border;
    border.LineStyle = TBorderLineStyle::blDashDot;
    border.Weight = TBorderWeight::bwMedium;
    border.BackColor = 0x00FF00;
    TxlFont font;
    // The long name checks that the attribute keeps the whole text without cutting it.
    font.Name = "Очень длинное название шрифта, которое не помещалось в старую запись";
    font.Orientation = 90;
    font.WrapText = true;
    font.Style = 5;
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Object");
    // The prefix becomes part of each attribute name, as in "Title.LineStyle", so one node can
    // hold the formats of several cells side by side.
    SaveCellFormat(node, "Title.", border, font);
    EXPECT_STREQ(node.attribute("Title.LineStyle").as_string(), "blDashDot");
    TCellBorder b2;
    TxlFont f2;
    LoadCellFormat(node, "Title.", b2, f2);
    EXPECT_EQ(b2, border);
    EXPECT_EQ(f2, font);
    // Another prefix reads the defaults.
    LoadCellFormat(node, "Group1.", b2, f2);
    // Both records still held the values of "Title." before this load. Equality with fresh records
    // shows that missing attributes set the defaults and do not leave the old values in place.
    EXPECT_EQ(b2, TCellBorder{});
    EXPECT_EQ(f2, TxlFont{});
}

} // namespace cell_property_test
