#pragma once

// The tests of a module's part of the common settings: an empty settings
// table to start from, a stored setting looked up by its section and key,
// and the keys the settings editor lists for a section.

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/grids/SettingsEditor.h"

#include <string>
#include <string_view>
#include <vector>

class SettingsPartTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
    }
    // The stored setting's Id, VarValue and VarNote.
    static TSelectedRows settingRow(std::string_view section, std::string_view key) {
        return SelectRows(MainConnectionName,
                          "SELECT Id, VarValue, VarNote FROM CommonSetting WHERE Section = :S AND VarName = :N",
                          {{"S", qx::db::Value(UpperCaseRus(section))}, {"N", qx::db::Value(UpperCaseRus(key))}});
    }
    // The keys (VARNAME) the settings editor lists for the section.
    std::vector<std::string> editorKeys(std::string_view section) {
        InstallSettingsEditor();
        std::vector<std::string> names;
        qx::ui::app().responder().whenShown("TfrmModifySetting").action([&](qx::ui::Form& f) {
            auto& editor = static_cast<TfrmModifySetting&>(f);
            for (editor.qPar.first(); !editor.qPar.eof(); editor.qPar.next())
                names.push_back(editor.qPar["VARNAME"].asString());
            f.setModalResult(qx::ui::mr::Cancel);
        });
        settings.EditSection(section, 0, "");
        SetSettingsEditorWindow(nullptr);
        return names;
    }
};
