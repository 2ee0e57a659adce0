#pragma once

// The tests of a module's part of the common settings: an empty settings
// table to start from, the stored settings checked in the order they were
// created, and the keys the settings editor lists for a section. The row of
// a setting is the trade core fixture's settingRow and settingId.

#include "platform/ui/Application.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/grids/SettingsEditor.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A setting expected in the settings table; a null stored value or note is
// not checked (only the setting's place is).
struct StoredSetting {
    const char* section;
    const char* key;
    const char* stored = nullptr;
    const char* note = nullptr;
};

class SettingsPartTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
    }
    // Each setting is stored, with its value and note, and in the list's
    // order (an increasing Id) after the Id `after`; returns the last Id. A
    // missing one is a fatal failure (callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE) and ends the check.
    static int64_t expectStoredInOrder(std::initializer_list<StoredSetting> rows, int64_t after = 0) {
        for (const StoredSetting& r : rows) {
            expectStoredAfter(r, after);
            if (::testing::Test::HasFatalFailure()) break;
        }
        return after;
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

private:
    static void expectStoredAfter(const StoredSetting& r, int64_t& previous) {
        const TSelectedRows found = settingRow(r.section, r.key);
        ASSERT_FALSE(found.Empty()) << r.section << "/" << r.key;
        if (r.stored) {
            EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        }
        if (r.note) {
            EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        }
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // in the list's order
        previous = found.Rows[0][0].asInt64();
    }
};
