#include "script/library/csScripter.h"
#include "platform/os/NameValue.h"

#include "core/data/ScriptTimeLimits.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/ReadQuery.h"
#include "core/script/Script.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <fstream>
#include <sstream>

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
    if (!script && !DatabaseName.empty() && LoadScriptByName(Name, ShowErrors)) script = Engine(Name);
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
        script->setTimeLimit(ScriptTimeLimit(ScriptHostKind::Stored));
        LetPersonStopScript(*script);
        script->execute();
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        return false;
    }
    if (script->terminated()) {
        ErrorMessage = ScriptStoppedMessage(ScriptHostKind::Stored, script->timedOut());
        if (ShowErrors) ShowError("Скрипт " + std::string(Name) + ": " + ErrorMessage);
        return false;
    }
    return true;
}

Variant TcsScripter::CallScriptFunction(std::string_view ScriptName, std::string_view FunctionName,
                                        std::vector<Variant> Parameters, bool* Ok) {
    if (Ok) *Ok = false;
    ErrorMessage.clear();
    auto fail = [&](const std::string& text) {
        ErrorMessage = text;
        ShowError("Скрипт " + std::string(ScriptName) + ": " + text);
        return Variant();
    };
    qx::script::Script* script = Engine(ScriptName);
    if (!script && !DatabaseName.empty() && LoadScriptByName(ScriptName, true)) script = Engine(ScriptName);
    if (!script) {
        ErrorMessage = "Ошибка загрузки текста скрипта";
        ShowError(ErrorMessage + " " + std::string(ScriptName));
        return Variant();
    }
    if (OnBeforeRun) OnBeforeRun(*script);
    if (!script->compiled()) {
        ++CompileCount;
        if (!script->compile()) {
            ErrorMessage = script->errorMessage();
            ShowError("Ошибка компиляции скрипта " + std::string(ScriptName) + ": " + ErrorMessage +
                      (script->errorPos().empty() ? "" : " (" + script->errorPos() + ")"));
            return Variant();
        }
    }
    if (!script->hasFunction(FunctionName))
        return fail("функция " + std::string(FunctionName) + " не найдена");
    Variant result;
    try {
        script->setTimeLimit(ScriptTimeLimit(ScriptHostKind::Stored));
        LetPersonStopScript(*script);
        result = script->callFunction(FunctionName, std::move(Parameters));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (script->terminated()) return fail(ScriptStoppedMessage(ScriptHostKind::Stored, script->timedOut()));
    if (Ok) *Ok = true;
    return result;
}

namespace {

// An option of a stored script is on only when its line says exactly "TRUE".
bool optionOn(const std::string& Options, std::string_view Key) {
    for (const std::string& line : qx::os::splitLines(Options)) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (nv.hasEquals && UpperCaseRus(Trim(nv.name)) == Key && nv.value == "TRUE") return true;
    }
    return false;
}

const char* const kLanguageNames[] = {"PascalScript", "BasicScript", "C++Script", "JScript"};

} // namespace

bool TcsScripter::loadRow(const std::string& Sql, const std::string& Param, const std::string& Missing,
                          bool ShowErrors, std::string* Name) {
    auto refuse = [&](const std::string& text) {
        ErrorMessage = text;
        if (ShowErrors) ShowError(text);
        return false;
    };
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL(Sql);
    if (Param == "Id") q.ParamByName("Id") = std::stoi(*Name);
    else q.ParamByName("Name") = UpperCaseRus(*Name);
    const TSelectedRows rows = q.OpenRows();
    if (rows.Empty()) return refuse(Missing);
    const std::string options = rows.Field(0, "Options").asString();
    const std::string fileName = Trim(rows.Field(0, "FileName").asString());
    std::string text;
    if (!fileName.empty()) {
        std::ifstream in(fileName, std::ios::binary);
        if (!in) return refuse("Файл \"" + fileName + " не найден.");
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        text = rows.Field(0, "Script").asString();
    }
    const std::string key = UpperCaseRus(rows.Field(0, "Name").asString());
    SetScriptText(key, text);
    qx::script::Script& engine = *scripts_[key];
    const int64_t lang = rows.Field(0, "Lang").isNull() ? 0 : rows.Field(0, "Lang").asInt64();
    engine.setSyntaxName(kLanguageNames[lang >= 0 && lang <= 3 ? lang : 0]);
    engine.setExtendedCharset(optionOn(options, "EXTENDEDCHARSET"));
    stored_[key] = {static_cast<int>(rows.Field(0, "Id").asInt64()), optionOn(options, "STOREINMEMORY"),
                    optionOn(options, "DEBUGMODE")};
    *Name = key;
    return true;
}

bool TcsScripter::LoadScriptById(int Id, bool ShowErrors) {
    for (const auto& [name, row] : stored_)
        if (row.Id == Id && row.StoreInMemory && Engine(name)) return true;
    std::string name = std::to_string(Id);
    return loadRow("Select * from ListScripts where Id = :Id", "Id", "Нет описания скрипта с Id = " + name,
                   ShowErrors, &name);
}

bool TcsScripter::LoadScriptByName(std::string_view Name, bool ShowErrors) {
    std::string name = UpperCaseRus(Name);
    if (const auto it = stored_.find(name); it != stored_.end() && it->second.StoreInMemory && Engine(name))
        return true;
    return loadRow("Select * from ListScripts where Upper(Name) = :Name", "Name",
                   "Нет описания скрипта с Name = " + std::string(Name), ShowErrors, &name);
}

bool TcsScripter::RunScriptById(int Id) { return RunScriptByIdEx(Id, true); }

bool TcsScripter::RunScriptByIdEx(int Id, bool ShowErrors) {
    ErrorMessage.clear();
    if (!LoadScriptById(Id, ShowErrors)) return false;
    std::string name;
    for (const auto& [key, row] : stored_)
        if (row.Id == Id) name = key;
    if (stored_[name].DebugMode) {
        ErrorMessage = "Скрипт " + name + " помечен для пошаговой отладки; отладчик в этой версии программы не подключен";
        if (ShowErrors) ShowError(ErrorMessage);
        return false;
    }
    return RunScriptByName(name, ShowErrors);
}

void InstallShopScripter() {
    TTradeCoreHooks& hooks = TradeCoreHooks();
    hooks.MakeScripter = [](TShop& Shop) {
        auto scripter = std::make_shared<TcsScripter>();
        scripter->DatabaseName = Shop.Connection().Name();
        return scripter;
    };
    hooks.RunRoundScheme = [](TShop& Shop, const std::string& Name, const std::string& Text, double& Value,
                              std::string& Error) {
        TcsScripter& runner = Shop.scripter();
        runner.SetScriptText(Name, Text);
        runner.OnBeforeRun = [&Shop](qx::script::Script& engine) {
            engine.setVariable("S", Variant(Shop.RoundValue));
        };
        const bool ran = runner.RunScriptByName(Name, true);
        runner.OnBeforeRun = nullptr;
        if (!ran) {
            Error = runner.ErrorMessage;
            return false;
        }
        try {
            Value = runner.Engine(Name)->variable("Result").toFloat();
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
        return true;
    };
}
