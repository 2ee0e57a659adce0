#include "trade/core/DataDiagnostics.h"

#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopRightsTree.h"
#include "users/User.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace {

std::vector<std::unique_ptr<TDiagnosticStep>>& diagnosticRegistry() {
    static std::vector<std::unique_ptr<TDiagnosticStep>> steps;
    return steps;
}

bool sameBox(std::string_view a, std::string_view b) { return UpperCaseRus(a) == UpperCaseRus(b); }

bool listed(const std::vector<std::string>& List, std::string_view Box) {
    return std::any_of(List.begin(), List.end(), [&](const std::string& s) { return sameBox(s, Box); });
}

void setListed(std::vector<std::string>& List, std::string_view Box, bool On) {
    std::erase_if(List, [&](const std::string& s) { return sameBox(s, Box); });
    if (On) List.emplace_back(Box);
}

} // namespace

std::string DiagnosticPageCaption(TDiagnosticPage Page) {
    switch (Page) {
    case TDiagnosticPage::Docs: return "Документы";
    case TDiagnosticPage::Kart: return "Картотека";
    case TDiagnosticPage::Invoice: return "Заказы";
    case TDiagnosticPage::Other: return "Прочие";
    }
    return {};
}

void RegisterDiagnosticStep(TDiagnosticStep Step) {
    auto& steps = diagnosticRegistry();
    for (auto& s : steps)
        if (s->Name == Step.Name) {
            *s = std::move(Step);
            return;
        }
    steps.push_back(std::make_unique<TDiagnosticStep>(std::move(Step)));
}

void UnregisterDiagnosticStep(std::string_view Name) {
    std::erase_if(diagnosticRegistry(), [&](const auto& s) { return s->Name == Name; });
}

const TDiagnosticStep* FindDiagnosticStep(std::string_view Name) {
    for (const auto& s : diagnosticRegistry())
        if (s->Name == Name) return s.get();
    return nullptr;
}

const TDiagnosticStep* FindDiagnosticStepByBox(std::string_view CheckBox) {
    if (CheckBox.empty()) return nullptr;
    for (const auto& s : diagnosticRegistry())
        if (!s->CheckBox.empty() && sameBox(s->CheckBox, CheckBox)) return s.get();
    return nullptr;
}

std::vector<const TDiagnosticStep*> DiagnosticSteps() {
    std::vector<const TDiagnosticStep*> out;
    for (const auto& s : diagnosticRegistry()) out.push_back(s.get());
    return out;
}

std::vector<const TDiagnosticStep*> DiagnosticSteps(TDiagnosticOrder Order) {
    std::vector<const TDiagnosticStep*> out;
    for (const auto& s : diagnosticRegistry())
        if (!s->CheckBox.empty()) out.push_back(s.get());
    auto key = [Order](const TDiagnosticStep* s) {
        return Order == TDiagnosticOrder::Tab ? s->TabOrder : Order == TDiagnosticOrder::Run ? s->RunOrder : s->ListOrder;
    };
    std::stable_sort(out.begin(), out.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    return out;
}

bool RunDiagnosticStep(TShop& Shop, const TDiagnosticStep& Step, const TDiagnosticOptions& Options,
                       TDiagnosticProtocol& Protocol) {
    if (!Step.Run) {
        Protocol.Lines.push_back("режим диагностики " + Step.Name + " в этой версии программы не подключен");
        return false;
    }
    const bool ok = Step.Run(Shop, Options, Protocol);
    // The protocol is kept in the database too, so that it outlives the
    // workstation's log folder.
    if (Step.StoresProtocol && !Protocol.File.empty()) {
        const TDateTime now = TDateTime::now();
        Shop.WriteProtocolFileToBase(kDiagnosticsAction, Step.Caption.empty() ? Step.Name : Step.Caption, now, now,
                                     Protocol.File, 0);
    }
    return ok;
}

bool RunDiagnosticStep(TShop& Shop, std::string_view Name, const TDiagnosticOptions& Options,
                       TDiagnosticProtocol& Protocol) {
    const TDiagnosticStep* step = FindDiagnosticStep(Name);
    if (!step) {
        Protocol.Lines.push_back("режим диагностики " + std::string(Name) + " в этой версии программы не подключен");
        return false;
    }
    return RunDiagnosticStep(Shop, *step, Options, Protocol);
}

std::string DiagnosticTimeSpan(TDateTime Start, TDateTime End) {
    return " (" + FormatDateTime("hh:nn", Start) + " - " + FormatDateTime("hh:nn", End) + ").";
}

std::string DiagnosticProtocolFileName(const TShop& Shop, std::string_view Prefix, bool Separator) {
    const std::string computer = Shop.User ? Shop.User->GetComputerName() : Shop.ComputerName;
    std::string name;
    for (unsigned char c : computer) name += (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) ? char(c) : '_';
    if (name.empty()) name = "_";
    return UnusedFileName(Shop.LogDir + std::string(Prefix) + name + (Separator ? "_" : "") + NowFileStamp() + ".prt");
}

// ---------------------------------------------------------------------------
// The window's logic

TDataDiagnosticsModel::TDataDiagnosticsModel(TShop& Shop) : shop_(Shop) {
    for (const TDiagnosticStep* s : DiagnosticSteps(TDiagnosticOrder::Tab))
        if (!s->Shown || s->Shown(Shop)) offered_.push_back(s);
}

void TDataDiagnosticsModel::SetTicked(std::string_view CheckBox, bool Ticked) { setListed(ticked_, CheckBox, Ticked); }

bool TDataDiagnosticsModel::Ticked(std::string_view CheckBox) const { return listed(ticked_, CheckBox); }

void TDataDiagnosticsModel::SetSecond(std::string_view CheckBox, bool Ticked) { setListed(second_, CheckBox, Ticked); }

bool TDataDiagnosticsModel::Second(std::string_view CheckBox) const { return listed(second_, CheckBox); }

bool TDataDiagnosticsModel::AutoCorrectShown() const {
    return std::any_of(offered_.begin(), offered_.end(),
                       [&](const TDiagnosticStep* s) { return s->UsesAutoCorrect && Ticked(s->CheckBox); });
}

bool TDataDiagnosticsModel::ExclusiveShown() const {
    return std::any_of(offered_.begin(), offered_.end(),
                       [&](const TDiagnosticStep* s) { return s->UsesExclusive && Ticked(s->CheckBox); });
}

bool TDataDiagnosticsModel::PeriodShown() const {
    return std::any_of(offered_.begin(), offered_.end(),
                       [&](const TDiagnosticStep* s) { return s->UsesPeriod && Ticked(s->CheckBox); });
}

std::vector<TDataDiagnosticsModel::Item> TDataDiagnosticsModel::ProtocolItems(TDateTime DateFrom,
                                                                              TDateTime DateTo) const {
    std::vector<Item> out;
    for (const TDiagnosticStep* s : DiagnosticSteps(TDiagnosticOrder::List)) {
        if (std::find(offered_.begin(), offered_.end(), s) == offered_.end() || !Ticked(s->CheckBox)) continue;
        std::string text = s->Caption;
        if (s->UsesPeriod)
            text += " за период: " + FormatDateTime("dd.mm.yyyy", DateFrom) + " - " + FormatDateTime("dd.mm.yyyy", DateTo);
        out.push_back({s->CheckBox, text});
    }
    return out;
}

void TDataDiagnosticsModel::Run(TDiagnosticOptions Options,
                                const std::function<void(const TDiagnosticStep& Step, const std::string& File,
                                                         TDateTime Start, TDateTime End)>& Done) {
    // A hidden auto-correct never applies, whatever it was set to before.
    if (!AutoCorrectShown()) Options.AutoCorrect = false;
    if (!ExclusiveShown()) Options.Exclusive = false;
    Options.Ticked.clear();
    for (const TDiagnosticStep* s : offered_)
        if (Ticked(s->CheckBox)) Options.Ticked.push_back(s->CheckBox);
    for (const TDiagnosticStep* s : DiagnosticSteps(TDiagnosticOrder::Run)) {
        if (std::find(offered_.begin(), offered_.end(), s) == offered_.end() || !Ticked(s->CheckBox)) continue;
        TDiagnosticOptions options = Options;
        options.Second = !s->SecondBox.empty() && Second(s->CheckBox);
        TDiagnosticProtocol protocol;
        const TDateTime start = TDateTime::now();
        RunDiagnosticStep(shop_, *s, options, protocol);
        const TDateTime end = TDateTime::now();
        if (!Done) continue;
        Done(*s, protocol.File, start, end);
        for (const auto& [box, file] : protocol.BoxFiles)
            if (const TDiagnosticStep* other = FindDiagnosticStepByBox(box)) Done(*other, file, start, end);
    }
}

// ---------------------------------------------------------------------------
// The trade core's own steps

void RegisterTradeCoreDiagnosticSteps() {
    RegisterDiagnosticStep(
        {.Name = "KARTKOLTEK",
         .Page = TDiagnosticPage::Kart,
         .CheckBox = "chbCheckKoltek",
         .Caption = "Проверка текущих остатков в картотеке",
         .TabOrder = 7,
         .RunOrder = 2,
         .ListOrder = 7,
         .UsesAutoCorrect = true,
         .UsesExclusive = true,
         // The check stores its protocol in the action log itself.
         .StoresProtocol = false,
         .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
             if (!Shop.ShopKart) throw std::runtime_error("картотека не подключена");
             // Unattended nobody can be asked, and nobody else may change the
             // documents meanwhile.
             Shop.ShopKart->CheckKolTek(!Options.AutoCorrect && !Options.Unattended, 0, Protocol.File,
                                        Options.Exclusive || Options.Unattended);
             if (!Protocol.File.empty()) Protocol.Lines.push_back("Протокол: " + Protocol.File);
             return true;
         }});
    RegisterDiagnosticStep(
        {.Name = "SALDOSPR",
         .Page = TDiagnosticPage::Docs,
         .CheckBox = "chbCheckSaldoSpr",
         .Caption = "Проверка текущего сальдо аналитических справочников",
         .TabOrder = 3,
         .RunOrder = 4,
         .ListOrder = 4,
         .UsesAutoCorrect = true,
         .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
             Shop.CheckCurrentSaldo(!Options.AutoCorrect && !Options.Unattended, Protocol.File);
             if (!Protocol.File.empty()) Protocol.Lines.push_back("Протокол: " + Protocol.File);
             return true;
         }});
    RegisterDiagnosticStep({.Name = "TREETASK",
                            .Page = TDiagnosticPage::Other,
                            .CheckBox = "chbReTreeTask",
                            .Caption = "Восстановление дерева прав",
                            .TabOrder = 16,
                            .RunOrder = 10,
                            .ListOrder = 17,
                            .ReportsTimeSpan = true,
                            .Run = [](TShop& Shop, const TDiagnosticOptions&, TDiagnosticProtocol&) {
                                // The rebuild has shown why it failed; the run
                                // of the window ends there.
                                if (!ReTreeTask(Shop)) throw std::runtime_error("дерево прав не восстановлено");
                                return true;
                            }});
    RegisterDiagnosticStep({.Name = "SPRCONSTRAINTS",
                            .Page = TDiagnosticPage::Other,
                            .CheckBox = "chbSprConstraints",
                            .Caption = "Восстановление таблицы связей",
                            .TabOrder = 17,
                            .RunOrder = 16,
                            .ListOrder = 15,
                            .Run = [](TShop& Shop, const TDiagnosticOptions&, TDiagnosticProtocol&) {
                                Shop.RebuildSprConstraints();
                                return true;
                            }});
    RegisterDiagnosticStep({.Name = "GENERATORS",
                            .Page = TDiagnosticPage::Other,
                            .CheckBox = "chbReGenerators",
                            .Caption = "Восстановление значений генераторов ID",
                            .TabOrder = 18,
                            .RunOrder = 11,
                            .ListOrder = 16,
                            .SecondBox = "chbReGeneratorsReCrease",
                            .SecondCaption = "Уменьшать значение генераторов (рекомендуется использование только для новых баз)",
                            .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol&) {
                                Shop.RestoreGenerators(Options.Second);
                                return true;
                            }});
    RegisterDiagnosticStep(
        {.Name = "CHECKFIELDSSETTING",
         .Page = TDiagnosticPage::Other,
         .CheckBox = "chbChekFields",
         .Caption = "Диагностика настройки справочников (соответствие типов и наличие полей в таблицах)",
         .TabOrder = 19,
         .RunOrder = 18,
         .ListOrder = 19,
         .SecondBox = "chbChekFieldsAutoCorrect",
         .SecondCaption = "Авто добавление полей и создание таблиц",
         .Run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol&) {
             // Unattended the missing fields are added and nothing is shown.
             Shop.CheckFieldsSetting(Options.Second || Options.Unattended, !Options.Unattended);
             return true;
         }});
}
