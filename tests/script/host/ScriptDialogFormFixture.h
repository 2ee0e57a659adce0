#pragma once

// Scripts that make the ready dialog forms over a copy of the program's own
// empty enterprise database (goods in Label, rows in Doc, the users' grid
// layouts), on the headless form model: a modal form is answered by the
// responder's keys, layouts of windows go to a folder of the test.

#include "script/host/ScriptDialogForms.h"

#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "script/library/csFunctions.h"
#include "support/TempDir.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/base/FormLayout.h"

#include <gtest/gtest.h>

#include <string>

class ScriptDialogFormFixture : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        for (int i = 1; i <= 3; ++i)
            exec("insert into Label (Id, Code, FullName) values (:Id, :Code, :Name)",
                 {{"Id", qx::db::Value(9000 + i)},
                  {"Code", qx::db::Value("D" + std::to_string(i))},
                  {"Name", qx::db::Value("Товар " + std::to_string(i))}});
        exec("insert into Main (Id) values (9001)");
        for (int i = 1; i <= 2; ++i)
            exec("insert into Doc (Id, IdDoc, IdLabel, Kol) values (:Id, 9001, :IdLabel, 1)",
                 {{"Id", qx::db::Value(9000 + i)}, {"IdLabel", qx::db::Value(9000 + i)}});
    }

    void SetUp() override {
        TradeCoreFixture::SetUp();
        RegisterFunctionLibrary();
        RegisterScriptDialogForms();
        qx::script::resetGlobalUnit();
        qx::ui::app().reset();
        layoutUser.Dir = layouts.path().string();
        FormLayoutDefaultUser = &layoutUser;
    }
    void TearDown() override {
        qx::ui::app().reset();
        qx::script::resetGlobalUnit();
        FormLayoutDefaultUser = nullptr;
        TradeCoreFixture::TearDown();
    }

    // Runs a script and gives the text it leaves in r.
    std::string run(const std::string& text) {
        qx::script::Script s;
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return {};
        s.execute();
        return s.variable("r").toString();
    }

    struct LayoutUser : TLayoutUser {
        std::string Dir;
        int LayoutUserId() const override { return 1; }
        std::string LayoutProfilePath() const override { return Dir; }
    } layoutUser;
    qx::test::TempDir layouts{"quaxel-script-dialogs"};
};
