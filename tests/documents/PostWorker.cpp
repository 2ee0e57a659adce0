// A workstation of its own, as a second copy of the program would be: posts
// and un-posts one document again and again on the database named, with its
// own connection and business object, and says on its standard output how
// each status change ended.
//
//   documents_post_worker DATABASE IDDOC ROUNDS [server]
//
// With "server" the stock moves through the database's procedures. A
// database on a Firebird server is opened under the login named by
// QX_POST_WORKER_USER, whose password is the first line of the input.
// Prints "FAILED <round>: <message>" for a change that failed and "DONE <n>"
// with the number of failures at the end; the exit status is 0 only when
// none failed.

#include "core/data/GenId.h"
#include "core/data/Module.h"
#include "documents/DocumentSettings.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s DATABASE IDDOC ROUNDS [server]\n", argv[0]);
        return 2;
    }
    const int idDoc = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    qx::modules::InstallModuleServiceHooks();
    // Nobody answers boxes here: their texts go to the output.
    SetMessageHandler([](const MessageRequest& r) {
        std::printf("BOX %s\n", r.text.c_str());
        return 1;
    });
    TqxSqlConnection conn{MainConnectionName};
    conn.Params.database = argv[1];
    if (const char* login = std::getenv("QX_POST_WORKER_USER"); login && *login) {
        conn.Params.user = login;
        std::getline(std::cin, conn.Params.password);
    }
    conn.IsROSupported = true;
    conn.IsCustomSupported = true;
    conn.Open();
    MainConnection = &conn;
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    csCommonSetting = &settings;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = &conn;
    shop.GenId = &gen;
    shop.User = &user;
    shop.csCommonSetting = &settings;
    MainShop = &shop;
    shop.UseSTPForUpdateKart = argc == 5 && std::string(argv[4]) == "server";
    shop.Service<TDocumentSettings>().UseSTPForChangeStatus = shop.UseSTPForUpdateKart;

    int failed = 0;
    for (int round = 1; round <= rounds; ++round)
        for (int change = 0; change < 2; ++change) {
            Moves move;
            shop.ReadMoves(1, move);
            std::string error;
            ShopDocOf(shop).ChangeStatus(idDoc, 0, move, "", error, true);
            if (!error.empty()) {
                ++failed;
                std::printf("FAILED %d: %s\n", round, error.c_str());
            }
        }
    std::printf("DONE %d\n", failed);
    std::fflush(stdout);
    MainShop = nullptr;
    csCommonSetting = nullptr;
    MainConnection = nullptr;
    return failed == 0 ? 0 : 1;
}
