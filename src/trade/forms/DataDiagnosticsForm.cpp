#include "trade/forms/DataDiagnosticsForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/core/Shop.h"
#include "ui/base/FormKart.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/csMaskEdit.h"

#include <filesystem>
#include <map>

namespace ui = qx::ui;

namespace {

constexpr int kHelpContext = 377;

TDateTime dateOf(const ui::DateTimeEdit& Edit) {
    const auto v = Edit.value();
    return v ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v)) : TDateTime{};
}

void setDate(ui::DateTimeEdit& Edit, TDateTime Date) { Edit.setText(FormatDateTime("dd.mm.yyyy", Date.datePart())); }

class TfrmRevalue : public TFormKart {
public:
    TfrmRevalue(ui::Component* owner, TShop& Shop) : TFormKart(owner), model_(Shop) {
        setCaption("Диагностика данных");
        setBorderStyle(ui::BorderStyle::Dialog);
        setPosition(ui::FormPosition::ScreenCenter);
        setClientSize(660, 470);
        ui::setHelpContext(*this, kHelpContext);

        Panel1 = add<ui::Panel>("Panel1");
        Panel1->setBounds(0, 430, 660, 40);
        BtnOk1 = Panel1->add<TBtnOk>("BtnOk1");
        BtnOk1->setCaption("Ok");
        BtnOk1->setBounds(460, 8, 90, 26);
        // OK runs the steps and keeps the window open for their protocols.
        BtnOk1->setModalResult(ui::mr::None);
        BtnOk1->OnClick = [this](ui::Component*) { BtnOk1Click(); };
        BtnCancel1 = Panel1->add<TBtnCancel>("BtnCancel1");
        BtnCancel1->setBounds(560, 8, 90, 26);
        BtnCancel1->setCancel(true);
        OkButton = BtnOk1;

        pgc = add<ui::PageControl>("pgc");
        pgc->setBounds(0, 0, 660, 330);
        pgDocs = pgc->addPage("pgDocs", DiagnosticPageCaption(TDiagnosticPage::Docs));
        pgKart = pgc->addPage("pgKart", DiagnosticPageCaption(TDiagnosticPage::Kart));
        pgInvoice = pgc->addPage("pgInvoice", DiagnosticPageCaption(TDiagnosticPage::Invoice));
        pgOther = pgc->addPage("pgOther", DiagnosticPageCaption(TDiagnosticPage::Other));
        pgProtokol = pgc->addPage("pgProtokol", "Протоколы");
        lstProtokol = pgProtokol->add<ui::ListBox>("lstProtokol");
        lstProtokol->setBounds(4, 4, 644, 294);
        lstProtokol->OnDblClick = [this](ui::Component*) { lstProtokolDblClick(); };
        lstProtokol->OnKeyDown = [this](ui::Component*, ui::KeyCode& key, ui::ShiftState shift) {
            if (key == ui::vk::Return && ui::shift::keys(shift) == ui::shift::None) lstProtokolDblClick();
        };

        // The boxes of the steps linked into this program, page by page.
        std::map<ui::TabSheet*, int> next;
        for (const TDiagnosticStep* s : DiagnosticSteps(TDiagnosticOrder::Tab)) {
            ui::TabSheet* page = pageOf(s->Page);
            int& y = next[page];
            if (y == 0) y = 8;
            auto* box = page->add<ui::CheckBox>(s->CheckBox);
            box->setCaption(s->Caption);
            box->setBounds(8, y, 636, 20);
            box->OnClick = [this](ui::Component*) { RefreshForm(); };
            y += 24;
            if (!s->SecondBox.empty()) {
                auto* second = page->add<ui::CheckBox>(s->SecondBox);
                second->setCaption(s->SecondCaption);
                second->setBounds(28, y, 616, 20);
                second->OnClick = [this](ui::Component*) { RefreshForm(); };
                y += 24;
            }
        }

        Panel7 = add<ui::Panel>("Panel7");
        Panel7->setBounds(0, 330, 660, 100);
        lblPeriod = Panel7->add<ui::Label>("lblPeriod");
        lblPeriod->setCaption("Обработку проводить за период: ");
        lblPeriod->setBounds(8, 10, 220, 20);
        dtp1 = Panel7->add<TcsDateTimeEdit>("dtp1");
        dtp1->setBounds(230, 6, 100, 22);
        dtp2 = Panel7->add<TcsDateTimeEdit>("dtp2");
        dtp2->setBounds(340, 6, 100, 22);
        chbAutoCorrect = Panel7->add<ui::CheckBox>("chbAutoCorrect");
        chbAutoCorrect->setCaption("Авто-исправление ошибок (без запроса)");
        chbAutoCorrect->setBounds(8, 40, 640, 20);
        chbIsExclusive = Panel7->add<ui::CheckBox>("chbIsExclusive");
        chbIsExclusive->setCaption(
            "Обработка производится в эксклюзивном режиме (никто не изменяет документы во время проверки)");
        chbIsExclusive->setBounds(8, 66, 640, 20);

        setDate(*dtp1, Shop.MinDate);
        setDate(*dtp2, TDateTime::today());
        pgc->setActivePage(pgKart);
        OnShow = [this](ui::Component*) { FormShow(); };
    }

    ui::Panel *Panel1 = nullptr, *Panel7 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    ui::PageControl* pgc = nullptr;
    ui::TabSheet *pgDocs = nullptr, *pgKart = nullptr, *pgInvoice = nullptr, *pgOther = nullptr, *pgProtokol = nullptr;
    ui::ListBox* lstProtokol = nullptr;
    ui::Label* lblPeriod = nullptr;
    TcsDateTimeEdit *dtp1 = nullptr, *dtp2 = nullptr;
    ui::CheckBox *chbAutoCorrect = nullptr, *chbIsExclusive = nullptr;

private:
    ui::TabSheet* pageOf(TDiagnosticPage Page) const {
        switch (Page) {
        case TDiagnosticPage::Docs: return pgDocs;
        case TDiagnosticPage::Kart: return pgKart;
        case TDiagnosticPage::Invoice: return pgInvoice;
        case TDiagnosticPage::Other: break;
        }
        return pgOther;
    }

    ui::CheckBox* box(const std::string& Name) { return find<ui::CheckBox>(Name); }

    void FormShow() {
        // A box whose work does not apply to this database (a column it
        // repairs is missing, the batch card index is not kept) is hidden.
        for (const TDiagnosticStep* s : DiagnosticSteps(TDiagnosticOrder::Tab)) {
            const auto& offered = model_.Offered();
            if (std::find(offered.begin(), offered.end(), s) == offered.end())
                if (ui::CheckBox* b = box(s->CheckBox)) b->setVisible(false);
        }
        RefreshForm();
        pgc->setActivePage(pgDocs);
        for (const TDiagnosticStep* s : model_.Offered())
            if (s->Page == TDiagnosticPage::Docs) {
                if (ui::CheckBox* b = box(s->CheckBox); b && b->canFocus()) setActiveControl(b);
                break;
            }
    }

    void RefreshForm() {
        for (const TDiagnosticStep* s : model_.Offered()) {
            ui::CheckBox* b = box(s->CheckBox);
            model_.SetTicked(s->CheckBox, b && b->checked());
            if (s->SecondBox.empty()) continue;
            if (ui::CheckBox* second = box(s->SecondBox)) {
                second->setVisible(model_.SecondShown(s->CheckBox));
                model_.SetSecond(s->CheckBox, second->checked());
            }
        }
        chbAutoCorrect->setVisible(model_.AutoCorrectShown());
        const bool period = model_.PeriodShown();
        lblPeriod->setVisible(period);
        dtp1->setVisible(period);
        dtp2->setVisible(period);
        chbIsExclusive->setVisible(model_.ExclusiveShown());
        itemBoxes_.clear();
        std::vector<std::string> texts;
        for (const auto& item : model_.ProtocolItems(dateOf(*dtp1), dateOf(*dtp2))) {
            itemBoxes_.push_back(item.CheckBox);
            texts.push_back(item.Text);
        }
        lstProtokol->setItems(texts);
    }

    void BtnOk1Click() {
        if (!BtnOk1->enabled()) return;
        RefreshForm();
        if (!chbAutoCorrect->visible()) chbAutoCorrect->setChecked(false);
        const TDiagnosticOptions options{.AutoCorrect = chbAutoCorrect->checked(),
                                         .Exclusive = chbIsExclusive->visible() && chbIsExclusive->checked(),
                                         .DateFrom = dateOf(*dtp1),
                                         .DateTo = dateOf(*dtp2)};
        try {
            model_.Run(options, [this](const TDiagnosticStep& Step, const std::string& File, TDateTime Start,
                                       TDateTime End) {
                if (!File.empty()) protocolFiles_[UpperCaseRus(Step.CheckBox)] = File;
                if (!Step.ReportsTimeSpan) return;
                const int i = itemIndexOf(Step.CheckBox);
                if (i < 0) return;
                std::vector<std::string> items = lstProtokol->items();
                items[size_t(i)] += DiagnosticTimeSpan(Start, End);
                lstProtokol->setItems(items);
            });
        } catch (...) {
            // The run ends at the failed step; the window stays as it was,
            // so the person sees what was ticked and may try again.
            AppExceptionHandler(className(), std::current_exception());
            return;
        }
        BtnCancel1->setCaption("Выход");
        BtnOk1->setEnabled(false);
        for (ui::TabSheet* p : {pgDocs, pgInvoice, pgKart, pgOther}) p->setTabVisible(false);
        Panel7->setVisible(false);
        pgc->setActivePage(pgProtokol);
        if (!lstProtokol->items().empty()) lstProtokol->setItemIndex(0);
        if (BtnCancel1->canFocus()) setActiveControl(BtnCancel1);
    }

    // The last item of the box, -1 when it has none.
    int itemIndexOf(const std::string& CheckBox) const {
        int found = -1;
        for (size_t i = 0; i < itemBoxes_.size(); ++i)
            if (UpperCaseRus(itemBoxes_[i]) == UpperCaseRus(CheckBox)) found = int(i);
        return found;
    }

    void lstProtokolDblClick() {
        if (BtnOk1->enabled()) return;
        const int i = lstProtokol->itemIndex();
        if (i < 0 || size_t(i) >= itemBoxes_.size()) return;
        try {
            const std::string& name = itemBoxes_[size_t(i)];
            const auto f = protocolFiles_.find(UpperCaseRus(name));
            const std::string file = f == protocolFiles_.end() ? std::string() : f->second;
            if (!file.empty() && std::filesystem::exists(file)) {
                const TDiagnosticStep* s = FindDiagnosticStepByBox(name);
                ShowInfoMemoFile(file, s ? s->Caption : name);
            } else {
                ShowInfo("Файл протокола не найден");
            }
        } catch (...) {
            ShowInfo("Ошибка при попытке просмотра протокола");
        }
    }

    TDataDiagnosticsModel model_;
    // The protocol files of this run by the upper-cased box name.
    std::map<std::string, std::string> protocolFiles_;
    // The box of each item of the protocol list.
    std::vector<std::string> itemBoxes_;
};

} // namespace

void ShowDataDiagnostics(TShop& Shop) {
    ui::Watch<TfrmRevalue> form(ui::app().createForm<TfrmRevalue>("frmRevalue", Shop));
    try {
        form->showModal();
    } catch (...) {
        if (TfrmRevalue* f = form.get()) f->free();
        throw;
    }
    if (TfrmRevalue* f = form.get()) f->free();
}
