#pragma once

// The calculation model windows as the menu opens them, on empty model
// tables whose generators stand above the ids the tests give by hand.

#include "core/data/Module.h"
#include "costing/forms/MCalcSetting.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TreeView.h"
#include "reports/objects/frQueryBuilder.h"
#include "shell/SectionDispatcher.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

class ModelCalcWindowsFixture : public TradeCoreFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        TradeCoreFixture::SetUp();
        qx::ui::app().reset();
        MainShop = shop.get();
        RegisterModuleSectionOpeners();
        for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc", "Main"})
            exec(std::string("DELETE FROM ") + t);
        gen.SetGenerator("MODELCALC", 100);
        gen.SetGenerator("MODELCALCPARAM", 100);
    }
    void TearDown() override {
        qx::ui::app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The last open window of the kind.
    template <class W>
    static W* lastOpen() {
        W* w = nullptr;
        for (qx::ui::Form* f : qx::ui::app().openForms())
            if (auto* m = dynamic_cast<W*>(f)) w = m;
        return w;
    }
    // Настройка > "Модели калькуляции": the window the command opened.
    TfrmMCSetting& openFromMenu() {
        TSectionLookups look;
        EXPECT_TRUE(RunSectionOpener(ResolveSection(386, "Модели калькуляции", "", TSectionModules{}, look).Request));
        TfrmMCSetting* w = lastOpen<TfrmMCSetting>();
        EXPECT_TRUE(w);
        return *w;
    }
    // The next query builder adds LABEL, ticks its field (none: every field)
    // and says OK; `opened` gets the text it was opened on.
    static void answerQueryBuilder(std::string& opened, const std::string& tick = {}) {
        using namespace qx::ui;
        app().responder().whenShown("frQueryBuilderForm").action([&opened, tick](Form& f) {
            auto& qb = dynamic_cast<TfrQueryBuilderForm&>(f);
            opened = qb.memSql->text();
            const auto& items = qb.lstCatalogue->items();
            qb.lstCatalogue->setItemIndex(static_cast<int>(std::find(items.begin(), items.end(), "LABEL") - items.begin()));
            qb.btnAddTable->click();
            // The tick rebuilds the tree: the walk stops there.
            for (TreeNode* n : qb.tvTables->allNodes())
                if (n->parent() && n->text() == tick) {
                    n->setCheckState(CheckState::Checked);
                    break;
                }
            qb.btnOk->click();
        });
    }
};
