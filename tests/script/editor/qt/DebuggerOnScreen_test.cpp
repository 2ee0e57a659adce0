// The script debugger window on screen through the Qt presenter (offscreen
// platform): a stored script paused at a breakpoint has its line drawn white
// on blue, the glyphs in the gutter, and the window is saved as a picture.

#include "script/editor/uFrmDebugger.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "script/editor/csSyntaxMemo.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csScripter.h"
#include "support/FirebirdDatabase.h"
#include "trade/core/Shop.h"
#include "ui/base/MsgEditFormula.h"
#include "users/User.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace qx::ui;

namespace {

// Members are destroyed from the last declared to the first, so the scripter goes before the shop,
// the user, the presenter and the connection, and the database goes last.
class DebuggerOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        schema::ensureSchema(db.attachment(), {schema::coreDataSchema(), schema::scriptSchema()});
        conn.Params = db.params();
        conn.Open();
        previous = MainConnection;
        MainConnection = &conn;
        app().reset();
        qx::script::resetGlobalUnit();
        qx::modules::InstallModuleWindowHooks(true);
        presenter = std::make_unique<qt::QtPresenter>();
        scripter.DatabaseName = MainConnectionName;
        scripter.Shop = &shop;
        shop.User = &user;
        user.Rights.SetText("3=,375,\r\n");
    }
    void TearDown() override {
        // The window is dropped while the application and the presenter still exist.
        // MainConnection is put back before conn, which it points to, is destroyed with the
        // fixture.
        scripter.DebuggerForm.reset();
        ScripterWindows() = {};
        app().reset();
        presenter.reset();
        SetCodeMemoMaker({});
        qx::script::resetGlobalUnit();
        MainConnection = previous;
    }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    std::unique_ptr<qt::QtPresenter> presenter;
    TUser user;
    TShop shop;
    TcsScripter scripter;
};

// Limits instead of exact equality leave room for small rendering differences. Pure blue (0, 0,
// 255) passes, while white (255, 255, 255) fails on its red part.
bool blue(QColor c) { return c.blue() > 200 && c.red() < 40 && c.green() < 40; }
bool red(QColor c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; }

TEST_F(DebuggerOnScreen, AScriptPausedAtABreakpointShowsItsLineInBlue) {
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "insert into ListScripts (Id, Name, Lang, Script) values (1, 'Shown', 0, :Text)",
                            {{"Text", qx::db::Value(std::string("var r: Integer;\nbegin\n  r := 1;\n  r := r + 1;\n"
                                                                "  r := r + 1;\nend."))}}));
    ASSERT_TRUE(scripter.DesignScriptById(1));
    TfrmDebugger* w = DebuggerWindow();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    TcsSyntaxMemo* ed = w->CurrentEditor();
    QWidget* widget = presenter->widgetOf(*ed);
    ASSERT_NE(widget, nullptr);
    w->GutterClick(4);
    w->GutterClick(5);

    int paused = 0;
    // The window's own handler is kept and called at the end of the new one, so its reaction to a
    // yield is not lost.
    auto inner = w->Debugger().OnYield;
    w->Debugger().OnYield = [&](TcsDebugger& d) {
        if (d.Waiting() && d.State() == dsPaused) {
            ++paused;
            // Posted, not run here, so the window's handler gets its turn before the picture is
            // taken. The captured locals are still alive then, because pressKey below returns
            // after the script has ended.
            app().post([&] {
                QApplication::processEvents();
                const QImage img = widget->grab().toImage();
                const MemoCellMetrics cell = ed->CellMetrics();
                // Right of the text on the paused line 4, and on line 5 with its breakpoint.
                const int x = ed->GutterWidth() + 30 * cell.Width;
                const int y4 = 3 * cell.Height + cell.Height / 2, y5 = 4 * cell.Height + cell.Height / 2;
                EXPECT_TRUE(blue(img.pixelColor(x, y4))) << img.pixelColor(x, y4).name().toStdString();
                EXPECT_TRUE(red(img.pixelColor(x, y5))) << img.pixelColor(x, y5).name().toStdString();
                EXPECT_FALSE(blue(img.pixelColor(x, 2 * cell.Height + cell.Height / 2)));
                const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "debugger_paused.png";
                EXPECT_TRUE(presenter->grab(*w).save(QString::fromStdString(file.string())));
                w->Debugger().Stop();
            });
        }
        inner(d);
    };
    w->pressKey(vk::F9);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(w->Debugger().State(), dsStopped);
}

} // namespace
