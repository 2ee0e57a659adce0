#pragma once

// The document form over the register of kind 1 with every right of its
// register: the program's shop, a private temporary folder as the work-table
// database, and the register links and form hooks given back as the test
// found them.

#include "ReestrCommandsFixture.h"

#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class DocFormFixture : public reestr_commands_test::ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        exec("UPDATE Moves SET IdRights = 7 WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        savedLinks = ReestrLinks();
        savedPlugIns = DocFormPlugIns();
    }
    void TearDown() override {
        ReestrLinks() = savedLinks;
        DocFormPlugIns() = savedPlugIns;
        exec("UPDATE Moves SET IdRights = NULL WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // The window hooks of the modules named, as the running program installs them.
    static void installWindowHooks(std::initializer_list<const char*> Modules) {
        for (const char* name : Modules) {
            const qx::modules::Module* m = qx::modules::FindModule(name);
            ASSERT_NE(m, nullptr) << name;
            for (const qx::modules::WindowHook& w : m->WindowHooks) w.Install();
        }
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    TReestrLinks savedLinks;
    TDocFormPlugIns savedPlugIns;
};
