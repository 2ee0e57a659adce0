/*
 * Makes the cards for a designer's test run and edits their event scripts while the card is open.
 * A map keyed by the upper-cased kind holds the makers; a maker creates the card, runs its show
 * steps, disables OK and returns the card with its field builder. TfrmEditScript works on that
 * same builder, so its buttons change the scripts in the card's memory first and then write them
 * to the definition. InstallReferenceCardTests must run before FindCardTestMaker can find the
 * kinds it registers, and Builder must be set before a script button does anything.
 */
#include "references/DesignerCardTest.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "references/AnyTableKart.h"
#include "references/DesignerEditScript.h"
#include "references/SprKart.h"
#include "references/UserReportKart.h"
#include "trade/core/Shop.h"
#include "ui/base/MsgEditFormula.h"
#include "userfields/csControlsFromBase.h"

#include <map>
#include <stdexcept>

using namespace qx::ui;

namespace {

// A local static is built on first use, so a maker can be registered however early the call comes.
std::map<std::string, TCardTestMaker>& makers() {
    static std::map<std::string, TCardTestMaker> all;
    return all;
}

std::string joined(const std::vector<std::string>& Lines) { return LinesToText(Lines); }

// Text is replaced only on OK, so a cancelled edit leaves the caller's text as it was. The result
// has to be read before free() ends the editor.
bool editInFormulaEditor(const std::string& Caption, std::string& Text) {
    auto* editor = app().createForm<TfrmEditFormula>("");
    editor->setCaption(Caption);
    editor->CheckScript = true;
    editor->SetFormulaText(Text);
    const bool ok = editor->showModal() == mr::Ok;
    if (ok) Text = editor->GetFormulaText();
    editor->free();
    return ok;
}

// The card's OK can be seen but not pressed: a test saves nothing.
void disableOk(Component& Owner) {
    // Walks the owned components to any depth, because the OK button may belong to a nested
    // component. Makers call this after the card's show steps, so that nothing those steps set on
    // the button outlives it.
    for (Component* c : Owner.components()) {
        if (auto* b = dynamic_cast<Button*>(c); b && (b->name() == "BtnOk1" || b->name() == "BtnOk")) {
            b->OnClick = nullptr;
            b->setModalResult(mr::Ok);
            b->setEnabled(false);
        }
        disableOk(*c);
    }
}

} // namespace

TfrmEditScript::TfrmEditScript(Component* owner) : Form(owner) {
    setName("frmEditScript");
    setCaption("Скрипты формы");
    setFormStyle(FormStyle::StayOnTop);
    setBorderStyle(BorderStyle::ToolWindow);
    setClientSize(5 * 28 + 8, 30);
    const char* hints[] = {"Скрипт на загрузку формы", "Скрипт на проверку введенных значений",
                           "Скрипт на сохранение данных", "Скрипт на изменение элемента", "Скрипт на смену фокуса"};
    // Buttons count from 0 and scripts from 1: button i opens script i + 1. The number is captured
    // by value because i changes with the loop.
    for (int i = 0; i < 5; ++i) {
        auto* b = add<Button>("btnScript" + std::to_string(i + 1));
        b->setCaption(std::to_string(i + 1));
        b->setHint(hints[i]);
        b->setBounds(4 + i * 28, 3, 26, 24);
        b->OnClick = [this, n = i + 1](Component*) { EditScriptClick(n); };
        Buttons[size_t(i)] = b;
    }
    EditText = editInFormulaEditor;
}

bool TfrmEditScript::EditScriptClick(int N) {
    if (!Builder || N < 1 || N > 5) return false;
    TShop* shop = Shop ? Shop : MainShop;
    const std::string caption = Buttons[size_t(N - 1)]->hint();
    if (N == 4) {
        // Script 4 belongs to a field, found through the focused control's name: what follows the
        // first underscore is the field, so "Edit_Price" gives "PRICE". Without focus or an
        // underscore there is nothing to open.
        Control* focused = TestCard ? TestCard->activeControl() : nullptr;
        const std::string name = focused ? focused->name() : std::string();
        const size_t bar = name.find('_');
        const std::string field = bar == std::string::npos ? std::string() : UpperCaseRus(Trim(name.substr(bar + 1)));
        if (field.empty()) return false;
        const auto it = Builder->ChangeScripts.find(field);
        if (it == Builder->ChangeScripts.end()) {
            ShowInfo("Скрипт на изменение поля <" + field + "> не найден");
            return false;
        }
        const std::string old = joined(it->second);
        std::string text = old;
        // Cancelling and confirming an unchanged text both end here, so neither touches the card
        // nor the database.
        if (!EditText(caption + " (" + field + ")", text) || text == old) return false;
        it->second = TextToLines(text);
        if (shop) WriteFieldChangeScript(*shop, HostKind, DefinitionId, field, old, text);
        return true;
    }
    static const char* columns[] = {"OnActivateScript", "OnCheckErrorScript", "OnWriteDataScript", "", "OnChangeFocusScript"};
    // Both arrays are indexed by N - 1 and must keep the same order. The fourth places are empty
    // because script 4 has already returned above; N = 5 reaches index 4, the focus script.
    std::vector<std::string>* scripts[] = {&Builder->ActivateScript, &Builder->CheckErrorScript,
                                           &Builder->WriteDataScript, nullptr, &Builder->ChangeFocusScript};
    std::vector<std::string>& script = *scripts[N - 1];
    const std::string old = joined(script);
    std::string text = old;
    if (!EditText(caption, text) || text == old) return false;
    // The card runs the new text from its next event, stored or not.
    script = TextToLines(text);
    if (shop) WriteDefinitionScript(*shop, HostKind, DefinitionId, columns[N - 1], old, text);
    return true;
}

bool TfrmEditScript::closeQuery() {
    if (TestCard && TestCard->visible()) return false;
    return Form::closeQuery();
}

void RegisterCardTestMaker(const std::string& Kind, TCardTestMaker Maker) { makers()[UpperCaseRus(Kind)] = std::move(Maker); }

// The pointer leads into the map and stays valid when other kinds are added; registering the same
// kind again replaces the maker behind it.
const TCardTestMaker* FindCardTestMaker(const std::string& Kind) {
    const auto it = makers().find(UpperCaseRus(Kind));
    return it == makers().end() ? nullptr : &it->second;
}

void InstallReferenceCardTests() {
    // The ids and the mode are set before BeforeFormShow, which runs on them. RecordId 0 stands
    // for no existing record, and a missing definition or a NULL name gives an empty TableName.
    RegisterCardTestMaker("ANYTABLE", [](Component* Owner, int DefinitionId, bool FilterForm) {
        auto* card = Owner->make<TfrmAnyTableSprKart>();
        const TSelectedRows def = SelectRows(MainConnectionName, "SELECT TableName FROM DefineSprInAnyTable WHERE Id = :Id",
                                             {{"Id", qx::db::Value(DefinitionId)}});
        card->TableName = def.Empty() || def.Rows[0][0].isNull() ? std::string() : Trim(def.Rows[0][0].asString());
        card->IdTypeSpr = DefinitionId;
        card->RecordId = 0;
        card->FilterMode = FilterForm;
        card->BeforeFormShow();
        disableOk(*card);
        return TCardTestCard{card, card->Controls};
    });
    RegisterCardTestMaker("COMMONSPR", [](Component* Owner, int DefinitionId, bool FilterForm) {
        auto* card = Owner->make<TfrmSprKart>();
        card->IdTypeSpr = DefinitionId;
        card->RecordId = 0;
        card->ReadId = 0;
        card->FilterMode = FilterForm;
        card->BeforeFormShow();
        card->FormShow();
        disableOk(*card);
        return TCardTestCard{card, card->Controls};
    });
    // This maker leaves the filter flag unnamed: a report's card is made the same way in both
    // modes.
    RegisterCardTestMaker("USERREPORT", [](Component* Owner, int DefinitionId, bool) {
        auto* card = Owner->make<TfrmUserReportKart>();
        card->DefinitionId = DefinitionId;
        card->FormShow();
        disableOk(*card);
        return TCardTestCard{card, card->Controls};
    });
}
