#include "trade/forms/DataDiagnosticsForm.h"

#include "trade/core/DataDiagnostics.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormKart.h"
#include "ui/base/InfoMemo.h"

namespace ui = qx::ui;

namespace {

// The window: a list of the steps, the two options and the run button.
class TfrmDataDiagnostics : public TFormKart {
public:
    explicit TfrmDataDiagnostics(ui::Component* owner) : TFormKart(owner) {
        setCaption("Диагностика данных");
        setBorderStyle(ui::BorderStyle::Dialog);
        setPosition(ui::FormPosition::ScreenCenter);
        setClientSize(600, 380);
        lbSteps = add<ui::ListBox>("lbSteps");
        lbSteps->setBounds(8, 8, 584, 270);
        std::vector<std::string> items;
        for (const TDiagnosticStep* s : DiagnosticSteps()) items.push_back(s->Caption);
        lbSteps->setItems(items);
        if (!items.empty()) lbSteps->setItemIndex(0);
        chbAutoCorrect = add<ui::CheckBox>("chbAutoCorrect");
        chbAutoCorrect->setCaption("Авто-исправление ошибок (без запроса)");
        chbAutoCorrect->setBounds(8, 286, 584, 20);
        chbExclusive = add<ui::CheckBox>("chbExclusive");
        chbExclusive->setCaption(
            "Обработка производится в эксклюзивном режиме (никто не изменяет документы во время проверки)");
        chbExclusive->setBounds(8, 310, 584, 20);
        btnRun = add<ui::Button>("btnRun");
        btnRun->setCaption("Выполнить");
        btnRun->setDefault(true);
        btnRun->setBounds(414, 346, 85, 25);
        btnRun->OnClick = [this](ui::Component*) { runChosen(); };
        btnClose = add<ui::Button>("btnClose");
        btnClose->setCaption("Закрыть");
        btnClose->setCancel(true);
        btnClose->setBounds(507, 346, 85, 25);
        btnClose->setModalResult(ui::mr::Cancel);
    }
    TShop* Shop = nullptr;
    ui::ListBox* lbSteps = nullptr;
    ui::CheckBox *chbAutoCorrect = nullptr, *chbExclusive = nullptr;
    ui::Button *btnRun = nullptr, *btnClose = nullptr;

private:
    void runChosen() {
        if (!Shop || lbSteps->itemIndex() < 0) return;
        std::vector<std::string> protocol;
        const bool ok = RunDiagnosticStep(
            *Shop, lbSteps->itemIndex(),
            {.AutoCorrect = chbAutoCorrect->checked(), .Exclusive = chbExclusive->checked()}, protocol);
        if (!ok && protocol.empty()) protocol.push_back("Ошибка при выполнении проверки");
        if (protocol.empty()) protocol.push_back("Обработка закончена");
        ShowInfoMemoLines(protocol, lbSteps->items()[static_cast<size_t>(lbSteps->itemIndex())]);
    }
};

} // namespace

void ShowDataDiagnostics(TShop& Shop) {
    ui::Watch<TfrmDataDiagnostics> form(ui::app().createForm<TfrmDataDiagnostics>("frmDataDiagnostics"));
    try {
        form->Shop = &Shop;
        form->showModal();
    } catch (...) {
        if (TfrmDataDiagnostics* f = form.get()) f->free();
        throw;
    }
    if (TfrmDataDiagnostics* f = form.get()) f->free();
}
