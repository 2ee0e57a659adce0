/*
 * Runs the payment dialog over a TAskChangeModel: fields feed the model, the model computes, and
 * showModel writes the result back to the screen. PrepareToPay comes first, then ShowToPay, which
 * returns true only after Confirm has set the modal result. The same form can be shown again by
 * ShowChangeWindow, and the visibility of BtnOk is the shared flag by which the event handlers
 * tell the two uses apart. Fields, captions and Model.Kinds are matched by index, so their order
 * must stay the same.
 */
#include "equipment/FrmAskChange.h"
#include "equipment/CashDeskSettings.h"

#include "core/data/StrProc.h"
#include "equipment/csDisplay.h"
#include "equipment/csScaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WindowHelpers.h"

using namespace qx::ui;

namespace {

// Pixels added to the note panel and the form per note line: two lines add 96.
constexpr int kNoteLineHeight = 48;

// Builds one row of the sums block and returns its caption, so the caller can hide it with the
// value; the value label goes out through the last parameter.
Label* amountLabel(Control* parent, const char* name, const char* caption, int top, Label** value) {
    auto* c = parent->add<Label>(std::string(name) + "Caption");
    c->setCaption(caption);
    c->setBounds(ScaleToScreen(10), ScaleToScreen(top), ScaleToScreen(250), ScaleToScreen(28));
    *value = parent->add<Label>(name);
    (*value)->setBounds(ScaleToScreen(280), ScaleToScreen(top), ScaleToScreen(230), ScaleToScreen(28));
    return c;
}

} // namespace

TfrmAskChange::TfrmAskChange(Component* owner) : TFormKart(owner) {
    setName("frmAskChange");
    setCaption("Оплата");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::Designed);
    setBounds(0, 0, ScaleToScreen(540), ScaleToScreen(364));
    // Lets the form see a key before the focused control does, which OnKeyDown needs to close the
    // change window.
    setKeyPreview(true);
    SetShowHintBar(true);
    // The captions kept here are hidden together with their values when the model shows no sale
    // rows. The check total stays visible in both cases, so its caption is not kept.
    saleRowCaptions_.push_back(amountLabel(this, "lblFirstSum", "Сумма", 8, &lblFirstSum));
    saleRowCaptions_.push_back(amountLabel(this, "lblDiscount", "Скидка", 38, &lblDiscount));
    amountLabel(this, "lblSum", "Итого сумма чека", 68, &lblSum);
    lblPayCaption = amountLabel(this, "lblPay", "Итого оплата", 98, &lblPay);
    saleRowCaptions_.push_back(amountLabel(this, "lblChange", "Сдача", 128, &lblChange));
    pnlPrim = add<Panel>("pnlPrim");
    pnlPrim->setBounds(0, ScaleToScreen(160), ScaleToScreen(540), 0);
    memPrim = pnlPrim->add<Memo>("memPrim");
    memPrim->setAlign(Align::Client);
    memPrim->setReadOnly(true);
    ScrollBox1 = add<ScrollBox>("ScrollBox1");
    ScrollBox1->setBounds(0, ScaleToScreen(160), ScaleToScreen(540), ScaleToScreen(100));
    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    // Only a complete confirmation closes the form.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { Confirm(); };
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk;
    OnShow = [this](Component*) {
        // The change window must keep the captions left from the payment: OnClose has already
        // zeroed the model's sums, and showModel here would print those zeros.
        if (!BtnOk->visible()) return;
        Model.Prepare(true);
        buildRows();
        showModel();
        // The sign is tested before the cast, since a negative index would become a huge size_t.
        // Field returns null past the last row, and then the focus goes to OK.
        if (Model.FocusIndex >= 0 && Field(static_cast<size_t>(Model.FocusIndex)))
            Field(static_cast<size_t>(Model.FocusIndex))->setFocus();
        else if (BtnOk->enabled())
            BtnOk->setFocus();
    };
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState) {
        // The change window goes at any key.
        if (!BtnOk->visible()) {
            // Zeroing the key keeps it from being handled further once the window is closed by it.
            Key = 0;
            close();
        }
    };
    OnClose = [this](Component*, CloseAction&) {
        Model.SummaCheck = {};
        Model.SummaFullCheck = {};
        TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
        if (!devices || !devices->Display || !devices->Display->DeviceUse) return;
        // With a change window to follow, closing the payment leaves the buyer's display as it is.
        // The idle lines go out on the second close, when BtnOk is hidden.
        if (!HideChangeWindow && BtnOk->visible()) return;
        try {
            const TCashDeskSettings* desk = MainShop ? &MainShop->Service<TCashDeskSettings>() : nullptr;
            devices->Display->Clear();
            devices->Display->ShowLine(desk ? desk->KPM_FreeDisplayText1 : std::string(), 1);
            devices->Display->ShowLine(desk ? desk->KPM_FreeDisplayText2 : std::string(), 2);
        } catch (const std::exception&) {
            // The display is only a courtesy to the buyer; the payment stands.
        }
    };
}

TfrmAskChange::~TfrmAskChange() = default;

// Recreates the rows only when the kinds' Ids or their order differ from the last build; otherwise
// the existing controls are reused. Ids 1, 2 followed by 2, 1 count as different, which keeps the
// index captured by OnExit pointing at the right kind.
void TfrmAskChange::buildRows() {
    std::vector<int> ids;
    for (const TAskChangeKind& k : Model.Kinds) ids.push_back(k.Id);
    if (ids != builtIds_ || fields_.size() != ids.size()) {
        for (Control* c : captions_) delete c;
        for (TEditNumber* f : fields_) delete f;
        captions_.clear();
        fields_.clear();
        Font fieldFont = font();
        fieldFont.name = "Courier New";
        fieldFont.bold = true;
        for (size_t i = 0; i < Model.Kinds.size(); ++i) {
            const TAskChangeKind& k = Model.Kinds[i];
            const int top = ScaleToScreen(static_cast<int>(i) * 47 + 8);
            auto* caption = ScrollBox1->add<Edit>("Caption_" + std::to_string(i + 1));
            caption->setText(" " + k.ShortName);
            caption->setReadOnly(true);
            caption->setTabStop(false);
            caption->setColor(color::BtnFace);
            Font captionFont = fieldFont;
            captionFont.size = 18;
            caption->setFont(captionFont);
            caption->setBounds(ScaleToScreen(5), top, ScaleToScreen(270), ScaleToScreen(40));
            captions_.push_back(caption);
            auto* field = ScrollBox1->add<TEditNumber>(k.FieldName);
            field->SetDecimalCount(2);
            field->SetMaxLength(12);
            fieldFont.size = 24;
            field->SetFont(fieldFont);
            field->setHint(k.Name);
            field->setBounds(ScaleToScreen(280), top, ScaleToScreen(220), ScaleToScreen(40));
            const int index = static_cast<int>(i);
            field->OnExit = [this, index](Component*) { refresh(index); };
            fields_.push_back(field);
        }
        builtIds_ = ids;
        const int rows = static_cast<int>(Model.Kinds.size());
        // Three kinds give a form height of 472 and a box height of 170 before scaling. The note's
        // height is not included, as showModel adds it.
        BaseHeight = ScaleToScreen(rows * 54 + 310);
        ScrollBox1->setHeight(ScaleToScreen(rows * 54 + 8));
        if (app().screen().height - 50 < BaseHeight) setWidth(ScaleToScreen(520));
    }
}

// Copies all fields, not just the one left, so the sums rest on what is on screen. The model may
// alter amounts while calculating, and showModel brings those back into the fields.
void TfrmAskChange::refresh(int Sender) {
    for (size_t i = 0; i < fields_.size() && i < Model.Kinds.size(); ++i)
        Model.Kinds[i].Amount = fields_[i]->GetCurrencyValue();
    Model.CalcSums(Sender);
    showModel();
}

void TfrmAskChange::showModel() {
    setCaption(Model.Caption);
    lblFirstSum->setCaption(Model.SummaFullCheck.toFixed(2));
    // The discount is derived, not stored: a full sum of 1000.00 and a check sum of 950.00 show
    // 50.00.
    lblDiscount->setCaption((Model.SummaFullCheck - Model.SummaCheck).toFixed(2));
    lblSum->setCaption(Model.SummaCheck.toFixed(2));
    // Until some money is entered, both the payment and the change stay blank instead of showing
    // zeros.
    const bool paid = Model.SummaMoney > Currency();
    lblPay->setCaption(paid ? RubKopText(Model.SummaMoney) : std::string());
    lblChange->setCaption(paid ? RubKopText(Model.Change()) : std::string());
    Font changeFont = lblChange->font();
    changeFont.color = Model.ChangeIsRed() ? color::Red : lblPay->font().color;
    lblChange->setFont(changeFont);
    for (Label* l : saleRowCaptions_) l->setVisible(Model.ShowSaleRows);
    lblFirstSum->setVisible(Model.ShowSaleRows);
    lblDiscount->setVisible(Model.ShowSaleRows);
    lblChange->setVisible(Model.ShowSaleRows);
    lblPayCaption->setVisible(Model.ShowPayRow);
    lblPay->setVisible(Model.ShowPayRow);
    for (size_t i = 0; i < fields_.size() && i < Model.Kinds.size(); ++i) {
        fields_[i]->setMoney(Model.Kinds[i].Amount);
        fields_[i]->setReadOnly(Model.Kinds[i].ReadOnly);
        fields_[i]->setEnabled(Model.Kinds[i].Enabled);
    }
    BtnOk->setEnabled(Model.OkEnabled);
    // The note: a script's text (KKMAskChange_Prim) or the dialog's own.
    std::string note = Model.Note;
    // A script constant replaces the model's note for display only; Model.Note itself is left
    // unchanged.
    if (Model.Shop && Model.Shop->IsExistConst("KKMAskChange_Prim"))
        note = Model.Shop->GetConst("KKMAskChange_Prim").asString();
    // NoteLines counts the lines of its own model's Note, so a temporary model carries the text
    // actually shown.
    TAskChangeModel lines;
    lines.Note = note;
    const int l = note.empty() ? 0 : lines.NoteLines();
    pnlPrim->setHeight(l * kNoteLineHeight);
    memPrim->setText(note);
    Font noteFont = memPrim->font();
    noteFont.color = note == "Сертификат не предъявлен!" ? color::Red : color::WindowText;
    memPrim->setFont(noteFont);
    // Counting from BaseHeight keeps repeated calls from adding the note's height again on top of
    // the last result.
    setHeight((BaseHeight > 0 ? BaseHeight : height()) + l * kNoteLineHeight);
    // Placed after the height is set, because the buttons hang from the bottom edge above the hint
    // bar. Offsets 220 and 112 with a width of 100 leave a gap of 8 between them.
    const int buttonsTop = height() - HintBarHeight() - ScaleToScreen(44);
    BtnOk->setBounds(width() - ScaleToScreen(220), buttonsTop, ScaleToScreen(100), ScaleToScreen(32));
    BtnCancel1->setBounds(width() - ScaleToScreen(112), buttonsTop, ScaleToScreen(100), ScaleToScreen(32));
}

// Undoes what ShowChangeWindow did to the form, so one instance can serve payment after payment.
// BtnOk has to be visible before the form is shown, or OnShow would skip its preparation.
void TfrmAskChange::PrepareToPay() {
    BtnOk->setVisible(true);
    BtnCancel1->setVisible(true);
    BtnOk->setEnabled(true);
    ScrollBox1->setEnabled(true);
    setFormStyle(FormStyle::Normal);
    Model.Prepare(false);
    buildRows();
    showModel();
    const ScreenInfo& screen = app().screen();
    // Centred only now, since showModel has just settled the height: 472 on a screen of 768 gives
    // a top of 138.
    setTop((screen.height - height() - 20) / 2);
    setLeft((screen.width - width()) / 2);
}

bool TfrmAskChange::ShowToPay() { return showModal() == mr::Ok; }

void TfrmAskChange::Confirm() {
    // Reads the fields once more, as the one still being edited may not have fired OnExit.
    refresh(-1);
    if (Model.Confirm()) {
        setModalResult(mr::Ok);
        return;
    }
    // A refusal leaves the modal result unset, so the dialog stays open with whatever the model
    // now says and the cashier can correct the amounts.
    showModel();
    if (!fields_.empty() && fields_[0]->enabled()) fields_[0]->setFocus();
}

// Shown without blocking, so the caller continues while the change is on screen. The buttons are
// hidden before show() because OnShow and OnKeyDown check BtnOk.
void TfrmAskChange::ShowChangeWindow() {
    BtnOk->setVisible(false);
    BtnCancel1->setVisible(false);
    ScrollBox1->setEnabled(false);
    setTop(0);
    setLeft(app().screen().width - width() - 10);
    setFormStyle(FormStyle::StayOnTop);
    show();
}

// Goes through the same OnClose as a key press, so the idle lines reach the display here too.
void TfrmAskChange::CloseChangeWindow() {
    try {
        close();
    } catch (const std::exception&) {
        // A window that cannot close now is hidden by the next payment's
        // own showing; the payment goes on.
    }
}
