#pragma once

// The business object a benchmark drives, over a fresh embedded database with
// the program's schema: the main connection, the id generator, the common
// settings and the shop, wired to one another as the program wires them, with
// the modules' services installed. A benchmark's fixture derives from it and
// fills the database in its own constructor.

#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "platform/db/Firebird.h"
#include "shell/DatabaseSchema.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/Shop.h"
#include "users/User.h"

namespace qx::bench {

// Whether the shop becomes the program's MainShop, for code that finds the
// shop without being given it.
enum class SetMainShop : bool { No, Yes };

// The user the shop works as. A fixture that needs one lists it as a base
// before ShopBench, so that the user is made before the shop that points at
// it and goes after it.
struct BenchUser {
    TUser user;

    BenchUser() {
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
    }
};

struct ShopBench {
    MainConnectionDatabase base{{}, allSchemaUnits()};
    TGenId gen;
    TcsCommonSetting settings;
    TShop shop;

    explicit ShopBench(SetMainShop Main = SetMainShop::No, TUser* User = nullptr) {
        qx::modules::InstallModuleServiceHooks();
        gen.DataBaseName = MainConnectionName;
        settings.DatabaseName = MainConnectionName;
        settings.GenId = &gen;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = &base.conn;
        shop.GenId = &gen;
        shop.User = User;
        shop.csCommonSetting = &settings;
        if (Main == SetMainShop::Yes) MainShop = &shop;
    }

    // The raw side of a benchmark that is plain statements: each run once, in
    // order, in one transaction committed at the end.
    void RawStatements(std::initializer_list<const char*> Sql) {
        qx::db::Attachment& att = base.db.attachment();
        qx::db::Transaction tx(att);
        for (const char* text : Sql) {
            qx::db::Statement s(att, text);
            s.execute(tx);
        }
        tx.commit();
    }
};

} // namespace qx::bench
