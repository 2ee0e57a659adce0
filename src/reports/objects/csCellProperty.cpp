/*
 * Builds and runs a modal dialog in which a user edits one border record and one font record.
 * Execute copies the caller's records into the form, ShowValues must then run to bring the
 * controls in line with them, and the copies go back only when the modal result is OK. Colour,
 * style, weight and font choices are written into the form's records at once, while the two check
 * boxes are read only by OkClick. The three pop-up panels share one rule: each opener first closes
 * them all, so at most one is visible.
 */
#include "reports/objects/csCellProperty.h"

#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisplayControls.h"

using namespace qx::ui;

namespace {

// Style bits of the cell font: 1 italic, 2 bold, 4 underline, 8 strike-out.
Font cellFontToUi(const TxlFont& f) {
    // Each bit is tested alone, so Style 6 gives bold and underline without italic or strike-out.
    // WrapText and Orientation have no counterpart in the UI font and are not carried over.
    Font u;
    u.name = f.Name;
    u.size = f.Size;
    u.italic = f.Style & 1u;
    u.bold = f.Style & 2u;
    u.underline = f.Style & 4u;
    u.strikeOut = f.Style & 8u;
    u.color = f.Color;
    return u;
}

// The reverse of cellFontToUi: Style is rebuilt from the four flags, so bold with strike-out gives
// 2 + 8 = 10. WrapText and Orientation of f are left alone, which lets FontButtonClick pass the
// live record without losing them.
void cellFontFromUi(const Font& u, TxlFont& f) {
    f.Name = u.name;
    f.Size = u.size;
    f.Style = (u.italic ? 1u : 0u) | (u.bold ? 2u : 0u) | (u.underline ? 4u : 0u) | (u.strikeOut ? 8u : 0u);
    f.Color = u.color;
}

// Parallel to kStyleOfButton by index, as kCellWeightCaptions is to kWeightOfButton: caption i
// labels the button whose click stores entry i. Reorder the tables of a pair together, or a button
// sets something other than what it says.
constexpr const char* kCellStyleCaptions[8] = {"Сплошная",  "Штрих",  "Точки", "Штрих-точка-точка",
                                               "Наклонная", "Двойная", "Линия", "Нет"};
constexpr const char* kCellWeightCaptions[4] = {"Волосная", "Средняя", "Толстая", "Тонкая"};

} // namespace

const TBorderLineStyle TfrmCellProperty::kStyleOfButton[8] = {
    TBorderLineStyle::blContinuous,   TBorderLineStyle::blDash,   TBorderLineStyle::blDot,
    TBorderLineStyle::blDashDotDot,   TBorderLineStyle::blSlantDashDot, TBorderLineStyle::blDouble,
    TBorderLineStyle::blLine,         TBorderLineStyle::blNone};
// 0x00BBGGRR: black, maroon, green, olive, navy, purple, teal, grey,
// silver, red, lime, yellow, blue, fuchsia, aqua, white.
const std::uint32_t TfrmCellProperty::kSelectorColors[16] = {
    0x000000u, 0x000080u, 0x008000u, 0x008080u, 0x800000u, 0x800080u, 0x808000u, 0x808080u,
    0xC0C0C0u, 0x0000FFu, 0x00FF00u, 0x00FFFFu, 0xFF0000u, 0xFF00FFu, 0xFFFF00u, 0xFFFFFFu};
const TBorderWeight TfrmCellProperty::kWeightOfButton[4] = {TBorderWeight::bwHairline, TBorderWeight::bwMedium,
                                                            TBorderWeight::bwThick, TBorderWeight::bwThin};

// Creates all controls and handlers, but shows no record values; that waits for ShowValues, after
// Border and XlFont have been filled.
TfrmCellProperty::TfrmCellProperty(Component* owner) : Form(owner) {
    setBorderStyle(BorderStyle::Single);
    setBorderIcons(border_icon::SystemMenu);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(154, 231);
    setCaption("Формат текста");

    pnlTop = add<Panel>("pnlTop");
    pnlTop->setBounds(0, 0, 154, 112);
    // Rows are 27 pixels apart: row 2 has its button at y = 58 and its label at y = 63. A swatch,
    // when asked for, lies inside the button's rectangle and is handed back through the pointer;
    // the button and label come back as a pair.
    auto row = [this](const char* button, const char* label, const char* text, int i, Image** swatch) {
        auto* b = pnlTop->add<Button>(button);
        b->setBounds(4, 4 + 27 * i, 44, 24);
        if (swatch) {
            *swatch = pnlTop->add<Image>(std::string(button) + "Swatch");
            (*swatch)->setBounds(10, 8 + 27 * i, 32, 16);
        }
        auto* l = pnlTop->add<Label>(label);
        l->setCaption(text);
        l->setBounds(54, 9 + 27 * i, 96, 13);
        return std::pair{b, l};
    };
    std::tie(btnBorderColor, lblBorderColor) = row("btnBorderColor", "lblBorderColor", "Цвет линии", 0, &imgBorderColor);
    std::tie(btnBackColor, lblBackColor) = row("btnBackColor", "lblBackColor", "Цвет фона ", 1, &imgBackColor);
    std::tie(btnLineStyle, lblLineStyle) = row("btnLineStyle", "lblLineStyle", "Стиль линии", 2, nullptr);
    std::tie(btnWeight, lblWeight) = row("btnWeight", "lblWeight", "Толщина линии", 3, nullptr);
    btnLineStyle->setCaption("...");
    btnWeight->setCaption("...");

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setBounds(0, 112, 154, 82);
    btnFont = pnlBottom->add<Button>("btnFont");
    btnFont->setBounds(4, 4, 44, 24);
    imgFontColor = pnlBottom->add<Image>("btnFontSwatch");
    imgFontColor->setBounds(10, 8, 32, 16);
    lblFont = pnlBottom->add<Label>("lblFont");
    lblFont->setCaption("Шрифт");
    lblFont->setBounds(54, 9, 96, 16);
    chkWrapText = pnlBottom->add<CheckBox>("chkWrapText");
    chkWrapText->setCaption("Перенос по словам");
    chkWrapText->setBounds(6, 34, 144, 17);
    chkVertical = pnlBottom->add<CheckBox>("chkVertical");
    chkVertical->setCaption("Вертикально");
    chkVertical->setBounds(6, 56, 144, 17);

    pnlLineStyle = add<Panel>("pnlLineStyle");
    // The height of 180 holds eight buttons of 22 plus a margin of 2 above and below. The panel
    // belongs to the form, not to pnlTop, so it can reach past the 112 pixels of that panel.
    pnlLineStyle->setBounds(50, 4, 102, 8 * 22 + 4);
    for (int i = 0; i < 8; ++i) {
        auto* b = pnlLineStyle->add<ToolButton>("sbStyle" + std::to_string(i + 1));
        b->setStyle(ToolButton::Style::Check);
        b->setCaption(kCellStyleCaptions[i]);
        b->setBounds(2, 2 + 22 * i, 98, 22);
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        b->OnClick = [this, i](Component*) { StyleChosen(i); };
        StyleButtons[i] = b;
    }
    pnlWeight = add<Panel>("pnlWeight");
    pnlWeight->setBounds(50, 58, 102, 4 * 22 + 4);
    for (int i = 0; i < 4; ++i) {
        auto* b = pnlWeight->add<ToolButton>("sbWeight" + std::to_string(i + 1));
        b->setStyle(ToolButton::Style::Check);
        b->setCaption(kCellWeightCaptions[i]);
        b->setBounds(2, 2 + 22 * i, 98, 22);
        b->OnClick = [this, i](Component*) { WeightChosen(i); };
        WeightButtons[i] = b;
    }

    pnlColors = add<Panel>("pnlColors");
    // The height of 138 is four colour rows and two text buttons of 22 each, plus three gaps of 2.
    // The position is provisional: ColorButtonClick moves the panel and keeps the size.
    pnlColors->setBounds(4, 30, 4 * 22 + 4, 4 * 22 + 2 * 22 + 6);
    for (int i = 0; i < 16; ++i) {
        auto* b = pnlColors->add<ToolButton>("sbColor" + std::to_string(i + 1));
        b->setStyle(ToolButton::Style::Check);
        b->setColor(static_cast<Color>(kSelectorColors[i]));
        // Four buttons to a row: i = 6 is column 2 of row 1, so it sits at x = 46, y = 24.
        b->setBounds(2 + 22 * (i % 4), 2 + 22 * (i / 4), 22, 22);
        const std::uint32_t c = kSelectorColors[i];
        b->OnClick = [this, c](Component*) { ColorChosen(c); };
        ColorButtons[i] = b;
    }
    btnNoColor = pnlColors->add<ToolButton>("sbNoColor");
    btnNoColor->setStyle(ToolButton::Style::Check);
    btnNoColor->setCaption("Нет цвета");
    btnNoColor->setBounds(2, 2 + 22 * 4 + 2, 88, 22);
    btnNoColor->OnClick = [this](Component*) { ColorChosen(kCellNoColor); };
    // Unlike the other selector buttons this one gets no check style and is never marked down, so
    // a current colour outside the sixteen leaves the selector without a mark.
    btnOtherColor = pnlColors->add<ToolButton>("sbOtherColor");
    btnOtherColor->setCaption("Другой...");
    btnOtherColor->setBounds(2, 2 + 22 * 5 + 2, 88, 22);
    btnOtherColor->OnClick = [this](Component*) { OtherColorClick(); };

    btnCancel = add<Button>("btnCancel");
    btnCancel->setGlyph("CSBBCANCEL");
    btnCancel->setHint("Отмена");
    btnCancel->setShowHint(true);
    btnCancel->setCancel(true);
    btnCancel->setBounds(30, 200, 44, 26);
    btnOk = add<Button>("btnOk");
    btnOk->setGlyph("CSBBOK");
    btnOk->setHint("Сохранить");
    btnOk->setShowHint(true);
    btnOk->setDefault(true);
    btnOk->setBounds(80, 200, 44, 26);

    // Line colour and background share one handler and one selector panel; the flag tells them
    // apart.
    btnBorderColor->OnClick = [this](Component*) { ColorButtonClick(true); };
    btnBackColor->OnClick = [this](Component*) { ColorButtonClick(false); };
    btnLineStyle->OnClick = [this](Component*) { LineStyleButtonClick(); };
    btnWeight->OnClick = [this](Component*) { WeightButtonClick(); };
    btnFont->OnClick = [this](Component*) { FontButtonClick(); };
    btnOk->OnClick = [this](Component*) { OkClick(); };
    btnCancel->OnClick = [this](Component*) { setModalResult(mr::Cancel); };
    CloseOpenParts();
}

qx::image::Picture TfrmCellProperty::Swatch(std::uint32_t colour) {
    // The whole value is compared before the mask cuts it to 24 bits. For no colour, the line
    // drawn at the end follows y = 14 - x * 13 / 30, from (1, 14) up to (30, 1), and so stays
    // inside the frame.
    const bool none = colour == kCellNoColor;
    // The channels are then reordered for the picture: navy, 0x800000 here, has its blue in the
    // highest byte and becomes 0x000080FF with full alpha.
    const std::uint32_t c = none ? 0xF0F0F0u : (colour & 0xFFFFFFu);
    // Pictures are red, green, blue, alpha; the colour is 0x00BBGGRR.
    const std::uint32_t rgba = ((c & 0xFFu) << 24) | (((c >> 8) & 0xFFu) << 16) | (((c >> 16) & 0xFFu) << 8) | 0xFFu;
    qx::image::Picture p = qx::image::Picture::filled(32, 16, rgba);
    // Writes the four bytes straight into the pixel, without a range check of its own; the callers
    // below keep x within 0..31 and y within 0..15.
    auto put = [&p](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* px = p.pixel(x, y);
        px[0] = r;
        px[1] = g;
        px[2] = b;
        px[3] = 255;
    };
    for (int x = 0; x < 32; ++x) {
        put(x, 0, 96, 96, 96);
        put(x, 15, 96, 96, 96);
    }
    for (int y = 0; y < 16; ++y) {
        put(0, y, 96, 96, 96);
        put(31, y, 96, 96, 96);
    }
    // No colour: the empty box is crossed out.
    if (none)
        for (int x = 1; x < 31; ++x) put(x, 15 - 1 - (x * 13) / 30, 96, 96, 96);
    return p;
}

// Rebuilds all three pictures from the records, so it has to run after any colour change; the
// images do not follow the records by themselves.
void TfrmCellProperty::drawSwatches() {
    imgBorderColor->setBitmap(std::make_shared<const qx::image::Picture>(Swatch(Border.BorderColor)));
    imgBackColor->setBitmap(std::make_shared<const qx::image::Picture>(Swatch(Border.BackColor)));
    imgFontColor->setBitmap(std::make_shared<const qx::image::Picture>(Swatch(XlFont.Color)));
}

// The marks come from the record and not from the clicks, so clicking the current style or weight
// again leaves its button down.
void TfrmCellProperty::markButtons() {
    // A stored style without a button of its own (blDashDot) shows none down.
    for (int i = 0; i < 8; ++i) StyleButtons[i]->setDown(kStyleOfButton[i] == Border.LineStyle);
    for (int i = 0; i < 4; ++i) WeightButtons[i]->setDown(kWeightOfButton[i] == Border.Weight);
}

// Only an orientation of exactly 90 ticks the vertical box. Any other angle shows it clear, and
// OkClick then stores 0.
void TfrmCellProperty::ShowValues() {
    CloseOpenParts();
    drawSwatches();
    lblFont->setFont(cellFontToUi(XlFont));
    markButtons();
    chkWrapText->setChecked(XlFont.WrapText);
    chkVertical->setChecked(XlFont.Orientation == 90);
    // Enter confirms the dialog: the focus starts on a check box, not on a
    // button that Enter would press.
    setActiveControl(chkWrapText);
}

void TfrmCellProperty::CloseOpenParts() {
    pnlLineStyle->setVisible(false);
    pnlWeight->setVisible(false);
    pnlColors->setVisible(false);
}

void TfrmCellProperty::ColorButtonClick(bool border) {
    Button* b = border ? btnBorderColor : btnBackColor;
    // The offset of 26 puts the selector just below the button: top is 30 for the line colour and
    // 57 for the background. As the two differ, the selector's top also tells which button opened
    // it.
    const int left = b->left() + pnlTop->left(), top = b->top() + pnlTop->top() + 26;
    // A second click on the same button closes the selector.
    if (pnlColors->visible() && pnlColors->top() == top) {
        CloseOpenParts();
        return;
    }
    CloseOpenParts();
    selectorForBorder_ = border;
    const std::uint32_t current = border ? Border.BorderColor : Border.BackColor;
    // Marks the stored colour by exact comparison, each time the selector opens, because the same
    // buttons serve both colours.
    for (int i = 0; i < 16; ++i) ColorButtons[i]->setDown(kSelectorColors[i] == current);
    btnNoColor->setDown(current == kCellNoColor);
    pnlColors->setBounds(left, top, pnlColors->width(), pnlColors->height());
    pnlColors->setVisible(true);
}

void TfrmCellProperty::ColorChosen(std::uint32_t colour) {
    (selectorForBorder_ ? Border.BorderColor : Border.BackColor) = colour;
    CloseOpenParts();
    drawSwatches();
}

// The selector is closed before the modal colour dialog appears. That dialog needs a real colour
// to start from, so no colour is offered as white; cancelling leaves the record as it was. The
// mask keeps the result in the 0x00BBGGRR form the records use.
void TfrmCellProperty::OtherColorClick() {
    const std::uint32_t current = selectorForBorder_ ? Border.BorderColor : Border.BackColor;
    CloseOpenParts();
    ColorDialogRequest request;
    request.title = selectorForBorder_ ? "Цвет линии" : "Цвет фона";
    request.color = current == kCellNoColor ? color::White : current;
    if (!runColorDialog(request)) return;
    ColorChosen(request.color & 0xFFFFFFu);
}

void TfrmCellProperty::LineStyleButtonClick() {
    // Read before CloseOpenParts hides the panel; read afterwards it would be true on every click,
    // and a second click could not close the panel.
    const bool open = !pnlLineStyle->visible();
    CloseOpenParts();
    pnlLineStyle->setVisible(open);
}

void TfrmCellProperty::WeightButtonClick() {
    // Taken before the closing call for the same reason as in LineStyleButtonClick.
    const bool open = !pnlWeight->visible();
    CloseOpenParts();
    pnlWeight->setVisible(open);
}

// An index outside the table leaves the line style unchanged, but the panel still closes.
void TfrmCellProperty::StyleChosen(int index) {
    if (index >= 0 && index < 8) Border.LineStyle = kStyleOfButton[index];
    markButtons();
    CloseOpenParts();
}

void TfrmCellProperty::WeightChosen(int index) {
    if (index >= 0 && index < 4) Border.Weight = kWeightOfButton[index];
    markButtons();
    CloseOpenParts();
}

// Nothing is stored when the font dialog is cancelled. Otherwise the label takes the new font and
// the swatches are redrawn, since the dialog can change the colour too.
void TfrmCellProperty::FontButtonClick() {
    CloseOpenParts();
    FontDialogRequest request;
    request.title = "Шрифт";
    request.font = cellFontToUi(XlFont);
    if (!runFontDialog(request)) return;
    cellFontFromUi(request.font, XlFont);
    lblFont->setFont(request.font);
    drawSwatches();
}

// The boxes must be read before the modal result is set, because Execute copies the records once
// showModal has returned.
void TfrmCellProperty::OkClick() {
    CloseOpenParts();
    XlFont.WrapText = chkWrapText->checked();
    XlFont.Orientation = chkVertical->checked() ? 90 : 0;
    setModalResult(mr::Ok);
}

bool TfrmCellProperty::Execute(TCellBorder& border, TxlFont& font) {
    auto* form = app().createForm<TfrmCellProperty>("frmCellProperty");
    // The form may be gone by the time the modal loop ends or throws, so the watch is tested
    // before the form is read or released.
    Watch<Form> self(form);
    form->Border = border;
    form->XlFont = font;
    form->ShowValues();
    ModalResult result = mr::Cancel;
    try {
        result = form->showModal();
    } catch (...) {
        if (self) form->release();
        throw;
    }
    // Without the form there are no edited records to fetch, so this counts as not confirmed.
    if (!self) return false;
    const bool ok = result == mr::Ok;
    if (ok) {
        // The records are copied out before release, after which the form must not be used.
        border = form->Border;
        font = form->XlFont;
    }
    form->release();
    return ok;
}
