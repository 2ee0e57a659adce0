#include "trade/core/DataDiagnostics.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormKart.h"
#include "ui/base/InfoMemo.h"

#include <exception>
#include <memory>

namespace ui = qx::ui;

namespace {

std::vector<std::unique_ptr<TDiagnosticStep>>& diagnosticRegistry() {
    static std::vector<std::unique_ptr<TDiagnosticStep>> steps;
    return steps;
}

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

void RegisterDiagnosticStep(TDiagnosticStep Step) {
    auto& steps = diagnosticRegistry();
    for (auto& s : steps)
        if (s->Name == Step.Name) {
            *s = std::move(Step);
            return;
        }
    steps.push_back(std::make_unique<TDiagnosticStep>(std::move(Step)));
}

const TDiagnosticStep* FindDiagnosticStep(std::string_view Name) {
    for (const auto& s : diagnosticRegistry())
        if (s->Name == Name) return s.get();
    return nullptr;
}

std::vector<const TDiagnosticStep*> DiagnosticSteps() {
    std::vector<const TDiagnosticStep*> out;
    for (const auto& s : diagnosticRegistry()) out.push_back(s.get());
    return out;
}

bool RunDiagnosticStep(TShop& Shop, int Index, const TDiagnosticOptions& Options, std::vector<std::string>& Protocol) {
    const std::vector<const TDiagnosticStep*> steps = DiagnosticSteps();
    if (Index < 0 || static_cast<size_t>(Index) >= steps.size() || !steps[static_cast<size_t>(Index)]->Run)
        return false;
    try {
        return steps[static_cast<size_t>(Index)]->Run(Shop, Options, Protocol);
    } catch (const std::exception& e) {
        Protocol.push_back(std::string("ОШИБКА: ") + e.what());
        return false;
    }
}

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
