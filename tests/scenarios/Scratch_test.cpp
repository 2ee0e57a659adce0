/*
 * Starts the main form in scripted mode on a new temporary home, prints the price settings and the
 * LABELCENA columns to stderr, then ticks one common setting and prints the boxes shown since the
 * start. The test body itself asserts only that the start succeeded.
 */
#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "references/AnyTableList.h"
#include "shell/ProgramStart.h"
#include "support/TempDir.h"
using namespace qx::ui;
namespace {
namespace scratch {
using namespace qx::test::scenario;
class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "scratch_";
        app().setMode(InteractionMode::Scripted);
        qx::modules::InstallModuleWindowHooks(true);
        InstallAppExceptionHandler();
        boxes.install();
    }
    void TearDown() override {
        // The watch is read again after close(), which may already have destroyed the form; free()
        // runs only if it is still there.
        if (TfrmMain* f = main.get()) { f->close(); if ((f = main.get())) f->free(); }
        app().reset();
        presenter.reset();
        unsetenv("XDG_CONFIG_HOME");
    }
    // Declared first, so destroyed last: the directory outlasts the other members.
    qx::test::TempDir dir{"quaxel-scratch"};
    std::unique_ptr<CheckingPresenter> presenter;
    Boxes boxes;
    Watch<TfrmMain> main;
};
TEST_F(Scratch, Settings) {
    // Both scripts are queued before show(), since the start raises these dialogs before show()
    // returns.
    responder().whenShown("TUserPasswordDlg").type("ADMIN").key(vk::Return).type("первый-1").key(vk::Return).type("первый-1").key(vk::Return);
    responder().whenShown("frmSetDateActual").key(vk::Return);
    HomeDir = (dir.path() / "дом").string();
    main = app().createForm<TfrmMain>("frmMain");
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started);
    // Taking the boxes also empties them, so the later print holds only newer ones.
    fprintf(stderr, "START: %s\n", text(boxes.take()).c_str());
    for (auto& r : SelectRows(MainConnectionName, "SELECT Section, VarName, VarValue FROM CommonSetting WHERE Section LIKE 'ПРАЙС%'").Rows)
        fprintf(stderr, "  %s %s %s\n", r[0].asString().c_str(), r[1].asString().c_str(), r[2].asString().c_str());
    // Firebird pads its system names with blanks, hence the TRIM.
    for (auto& r : SelectRows(MainConnectionName, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABELCENA'").Rows)
        fprintf(stderr, "  F %s\n", r[0].asString().c_str());
    tickCommonSetting(*main, "ДОКУМЕНТ", "MakeKolOnSpace");
    fprintf(stderr, "AFTER SETTING: %s\n", text(boxes.take()).c_str());
}
}
}
