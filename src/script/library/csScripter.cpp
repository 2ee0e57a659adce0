#include "script/library/csScripter.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/script/Script.h"

TcsScripter::TcsScripter() = default;
TcsScripter::~TcsScripter() = default;

void TcsScripter::SetScriptText(std::string_view Name, std::string_view Text) {
    std::unique_ptr<qx::script::Script>& script = scripts_[UpperCaseRus(Name)];
    if (script && script->text() == Text) return;
    script = std::make_unique<qx::script::Script>();
    script->setText(std::string(Text));
}

qx::script::Script* TcsScripter::Engine(std::string_view Name) const {
    const auto it = scripts_.find(UpperCaseRus(Name));
    return it == scripts_.end() ? nullptr : it->second.get();
}

bool TcsScripter::RunScriptByName(std::string_view Name, bool ShowErrors) {
    ErrorMessage.clear();
    qx::script::Script* script = Engine(Name);
    if (!script) {
        ErrorMessage = "Ошибка загрузки текста скрипта";
        if (ShowErrors) ShowError(ErrorMessage + " " + std::string(Name));
        return false;
    }
    // The event may give the script host variables, which compiling needs.
    if (OnBeforeRun) OnBeforeRun(*script);
    if (!script->compiled()) {
        ++CompileCount;
        if (!script->compile()) {
            ErrorMessage = script->errorMessage();
            if (ShowErrors)
                ShowError("Ошибка компиляции скрипта " + std::string(Name) + ": " + ErrorMessage +
                          (script->errorPos().empty() ? "" : " (" + script->errorPos() + ")"));
            return false;
        }
    }
    try {
        script->execute();
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        return false;
    }
    return true;
}
