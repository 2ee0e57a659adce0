// The workstation's equipment and the way scanned codes reach the windows.

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/GridEditors.h"
#include "ui/base/FormKart.h"
#include "ui/base/IBarCodeEvent.h"
#include "ui/grids/PanelCode.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

void TShop::InitEquipment() {
    const auto& init = TradeCoreHooks().InitEquipment;
    if (!init) return;
    if (std::shared_ptr<TcsEquipment> made = init(*this)) devices_ = std::move(made);
}

namespace {

// A data-aware text editor (also a grid's in-place editor) takes the code
// and writes it into its field at once.
template <class Editor>
bool postToEditor(Control* c, const std::string& code) {
    auto* e = dynamic_cast<Editor*>(c);
    if (!e) return false;
    if (!e->dataLink().edit()) return true;
    e->setText(code);
    e->dataLink().setModified();
    e->dataLink().updateRecord();
    return true;
}

} // namespace

void TShop::DoScanerBarCode(std::string& BarCode) {
    Form* form = app().activeForm();
    if (!form) return;
    try {
        if (const auto& searchCode = TradeCoreHooks().BarCodeSearchCode; csBarCode && searchCode)
            BarCode = searchCode(*csBarCode, BarCode);
        if (auto* receiver = dynamic_cast<IBarCodeEvent*>(form)) {
            receiver->BarCodeEvent(BarCode);
            return;
        }
        Control* c = form->activeControl();
        bool sendEnter = false;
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
            sendEnter = true;
        } else if (auto* panel = dynamic_cast<TPanelCode*>(c)) {
            panel->SetCodeText(BarCode);
        } else if (auto* panel = dynamic_cast<TcsPanelCode*>(c)) {
            panel->SetCodeText(BarCode);
        }
        if (sendEnter) {
            if (auto* card = dynamic_cast<TFormKart*>(app().activeForm())) {
                KeyCode enter = vk::Return;
                card->keyDown(enter, shift::None);
            }
        }
    } catch (...) {
        // the receiving window shows its own messages
    }
}
