// The trade core's screen side: the wait and progress windows of its long
// operations, the price lists' names for the price choosers, the grids' look
// from the settings, and scanned codes for the active window.

#include "trade/forms/ShopFormsScreen.h"

#include "trade/core/PriceSetting.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"
#include "trade/core/TradeCoreHooks.h"

#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GridEditors.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/FormKart.h"
#include "ui/base/IBarCodeEvent.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/PanelCode.h"
#include "core/data/csViewQuery.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/ReplaceNameInSetting.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

namespace {

// A data-aware text editor (also a grid's in-place editor) takes the code
// and writes it into its field at once.
template <class Editor>
bool postToEditor(Control* c, const std::string& code) {
    // A null control or one of another type gives false, which lets the caller try the next editor
    // type.
    auto* e = dynamic_cast<Editor*>(c);
    if (!e) return false;
    // An editor that refuses editing still counts as handled. With false here the caller would go
    // on to its later branches and might put the code into a read-only control as plain text.
    if (!e->dataLink().edit()) return true;
    e->setText(code);
    e->dataLink().setModified();
    // The order matters: the text is set and marked as modified first, so that updateRecord has a
    // change to write into the field.
    e->dataLink().updateRecord();
    return true;
}

// Delivers a scanned code to the first taker: the active form if it implements IBarCodeEvent, else
// its focused control by type. The data-aware editors are tried before the plain Edit, because
// they write to a field and need no Enter. BarCode is also an output: the caller sees the code the
// search hook put in its place.
void deliverBarCode(TShop& Shop, std::string& BarCode) {
    Form* form = app().activeForm();
    if (!form) return;
    try {
        if (const auto& searchCode = TradeCoreHooks().BarCodeSearchCode; Shop.csBarCode && searchCode)
            BarCode = searchCode(*Shop.csBarCode, BarCode);
        if (auto* receiver = dynamic_cast<IBarCodeEvent*>(form)) {
            receiver->BarCodeEvent(BarCode);
            return;
        }
        Control* c = form->activeControl();
        bool sendEnter = false;
        // This empty branch is needed: the branches after it call c->parent(), which a null
        // control would not survive.
        if (!c) {
        } else if (postToEditor<DBEdit>(c, BarCode) || postToEditor<DBMaskEdit>(c, BarCode) ||
                   postToEditor<DBNumberEdit>(c, BarCode) || postToEditor<DBButtonEdit>(c, BarCode)) {
        } else if (auto* panel = dynamic_cast<TPanelCode*>(c->parent()); panel && c == panel->CodeEdit()) {
            // The code edit of a code panel: the panel looks the code up.
            panel->SetCodeText(BarCode);
        } else if (auto* panel = dynamic_cast<TcsPanelCode*>(c->parent()); panel && c == panel->CodeEdit()) {
            panel->SetCodeText(BarCode);
        } else if (auto* edit = dynamic_cast<Edit*>(c)) {
            edit->setText(BarCode);
            // A plain edit has no field or panel to act on the code, so an Enter follows as if the
            // user had typed it.
            sendEnter = true;
        } else if (auto* panel = dynamic_cast<TPanelCode*>(c)) {
            panel->SetCodeText(BarCode);
        } else if (auto* panel = dynamic_cast<TcsPanelCode*>(c)) {
            panel->SetCodeText(BarCode);
        }
        if (sendEnter) {
            // The active form is asked for again, since setting the text may have run handlers
            // that changed it. Only a TFormKart gets the Enter.
            if (auto* card = dynamic_cast<TFormKart*>(app().activeForm())) {
                KeyCode enter = vk::Return;
                card->keyDown(enter, shift::None);
            }
        }
    } catch (...) {
        // the receiving window shows its own messages
    }
}

class TFormsWait : public TShopWait {
public:
    void ShowMessage(std::string_view Text) override { window_.ShowMessage(Text); }
    void HideMessage() override { window_.HideMessage(); }

private:
    TWaitMessage window_;
};

class TFormsProgress : public TShopProgress {
public:
    // The window is set up completely before Show, so it first appears with its caption, text and
    // refresh steps in place. An empty list of lines is not passed on.
    explicit TFormsProgress(const TShopProgressSetup& Setup) {
        window_.Caption = Setup.Caption;
        window_.Msg = Setup.Msg;
        window_.ShowTime = Setup.ShowTime;
        window_.StepTimeRefresh = Setup.StepTimeRefresh;
        window_.SetStepPositionRefresh(Setup.StepPositionRefresh);
        if (!Setup.Lines.empty()) window_.SetLines(Setup.Lines);
        window_.Show();
    }
    void SetPosition(int Value) override {
        // The base class gets the value as well as the window; without this call its own state
        // would fall behind. SetMaxValue does the same.
        TShopProgress::SetPosition(Value);
        window_.SetPosition(Value);
    }
    void SetMaxValue(int Value) override {
        TShopProgress::SetMaxValue(Value);
        window_.SetMaxValue(Value);
    }
    void SetLines(const std::vector<std::string>& Lines) override { window_.SetLines(Lines); }
    void SetCaption(const std::string& Caption) override { window_.Caption = Caption; }
    void SetStepPositionRefresh(double Value) override { window_.SetStepPositionRefresh(Value); }
    void UpdateText() override { window_.UpdateText(); }
    void Close() override { window_.Close(); }

private:
    TProgressForm window_;
};

class TFormsScreen : public TShopScreen {
public:
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<TFormsWait>(); }
    std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) override {
        return std::make_unique<TFormsProgress>(Setup);
    }
    // The newest business object names the price columns of the choosers.
    void ShopCreated(TShop& Shop) override {
        namesShop_ = &Shop;
        // The source keeps a bare pointer to the shop, valid until ShopDestroyed takes the source
        // away. For an IdShop above 0 the price settings are read first, since NPrice and the
        // names are taken after that. Columns count from 1: with NPrice 3 the list holds the names
        // of columns 1, 2 and 3.
        SetPriceColumnNamesSource([shop = &Shop](int IdShop) {
            if (IdShop > 0) shop->ReadPriceSetting(IdShop);
            std::vector<std::string> names;
            for (int n = 1; n <= shop->NPrice; ++n) names.push_back(shop->GetPriceColumnName(n));
            return names;
        });
    }
    void ShopDestroyed(TShop& Shop) override {
        // Only the shop that set the source last may remove it. If A and then B are created,
        // destroying A leaves B's names in use; destroying B clears the source and does not bring
        // A's back.
        if (namesShop_ != &Shop) return;
        namesShop_ = nullptr;
        SetPriceColumnNamesSource(nullptr);
    }
    // Every classic grid paints per-record fonts and colours by this switch.
    void SettingsRead(TShop& Shop) override { GridUseRecordFont = Shop.UseRecordFont; }
    void DeliverBarCode(TShop& Shop, std::string& BarCode) override { deliverBarCode(Shop, BarCode); }

private:
    TShop* namesShop_ = nullptr;
};

} // namespace

namespace {

// The list of the groups of objects of accounting: Enter (or a double click)
// takes the current group.
bool pickShopGroup(TcsViewQuery& Shops, int& Id, std::string& Name) {
    Watch<TFormSprList> list(new TFormSprList(nullptr));
    list->setName("ShopGroupList");
    list->Form->setCaption("Выберите группу объектов учета ТМЦ");
    list->SetDataSet(&Shops);
    list->SetCodeField("ID");
    list->SetNameField("NAME");
    bool chosen = false;
    try {
        // OK on an empty list counts as no choice, and then Id and Name keep the values they came
        // with.
        if (list->Execute() == mr::Ok && !Shops.isEmpty()) {
            Id = Shops.fieldByName("ID").asInteger();
            Name = Shops.fieldByName("NAME").asString();
            chosen = true;
        }
    } catch (...) {
        // The window is freed on both ways out, by exception and by return. The pointer is asked
        // for again each time, because the window may already be gone.
        if (TFormSprList* l = list.get()) l->free();
        throw;
    }
    if (TFormSprList* l = list.get()) l->free();
    return chosen;
}

// The dialog of the bulk renames and copies of the settings: the parts the
// operation does not use are hidden, the check boxes come ticked as asked,
// and OK gives back what was entered.
bool askReplaceNames(TReplaceNameRequest& Request) {
    Watch<TfrmReplaceNameInSetting> f(app().createForm<TfrmReplaceNameInSetting>());
    f->setCaption(Request.Caption);
    f->chbInMoves->setChecked(Request.InMoves);
    f->chbInTypeOper->setChecked(Request.InTypeOper);
    f->chbInMenu->setChecked(Request.InMenu);
    f->chbWriteOnlyInSuccess->setChecked(Request.WriteOnlyInSuccess);
    // Without a main shop the dialog keeps its own default for the owners' type.
    if (MainShop) f->IdTypeSprOfOwners = MainShop->IdTypeSprOfOwners;
    // A name that matches no component, or one that is not a control, is passed over silently.
    for (const std::string& name : Request.Hidden)
        if (Component* c = f->findComponent(name))
            if (auto* control = dynamic_cast<Control*>(c)) control->setVisible(false);
    bool ok = false;
    try {
        // Request is written only on OK, so a cancelled dialog leaves the caller's values as they
        // were.
        if (f->showModal() == mr::Ok) {
            Request.Find = f->edtName1->text();
            Request.Replace = f->edtName2->text();
            // Only the code is trimmed; spaces around the searched and the new name are kept, as
            // they may be part of the text to replace.
            Request.CodeEnd = Trim(f->edtCode->text());
            Request.InMoves = f->chbInMoves->checked();
            Request.InTypeOper = f->chbInTypeOper->checked();
            Request.InMenu = f->chbInMenu->checked();
            Request.WriteOnlyInSuccess = f->chbWriteOnlyInSuccess->checked();
            // A hidden panel gives 0 whatever value it holds, so an operation gets no id from a
            // part the user could not see. The three ids below follow the same rule.
            Request.IdTypeOper = f->pnlTypeOper->visible() ? f->pnlTypeOper->IdValue() : 0;
            Request.IdShop = f->pnlShops->visible() ? f->pnlShops->IdValue() : 0;
            Request.IdBuhBook = f->pnlBuhBooks->visible() ? f->pnlBuhBooks->IdValue() : 0;
            Request.IdFirm = f->pnlFirm->visible() ? f->pnlFirm->IdValue() : 0;
            ok = true;
        }
    } catch (...) {
        if (TfrmReplaceNameInSetting* d = f.get()) d->free();
        throw;
    }
    if (TfrmReplaceNameInSetting* d = f.get()) d->free();
    return ok;
}

} // namespace

// Connects the trade core to these windows; the core owns the screen object from here on, while
// the two dialogs are plain functions without state.
void InstallShopFormsScreen() {
    SetShopScreen(std::make_unique<TFormsScreen>());
    SetShopListWindow(pickShopGroup);
    SetReplaceNameDialog(askReplaceNames);
}
