// The script button of a card's picture viewer: the script the common
// settings choose, run with the viewer reachable by its name.

#include "StoredScriptFixture.h"

#include "core/data/csDialog.h"
#include "platform/ui/Form.h"
#include "script/library/csImageFunction.h"
#include "ui/base/UnitFrameViewer.h"

#include <string>
#include <vector>

namespace {

// Runs the picture viewer's script button through ImageViewerScriptRunner(), the same callable a
// click would reach, and watches two outcomes: the message boxes shown and the viewer's Zoom.
// SetUp registers the image functions, hands the scripter to shop and puts a recording message
// handler in place; TearDown undoes the handler, the runner and the pointer before the base
// fixture is taken down. store() supplies scripts as rows of ListScripts, and a test picks one
// through scripter.ImageViewerScriptId.
class ImageViewerScriptTest : public StoredScriptFixture {
protected:
    void SetUp() override {
        StoredScriptFixture::SetUp();
        RegisterImageScriptFunctions();
        qx::script::resetGlobalUnit();
        qx::script::globalUnit();
        shop->Scripter = &scripter;
        // The handler notes the text and then gives the default answer, so a box is both visible
        // to the test and answered without a person.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        form = qx::ui::app().createForm<qx::ui::Form>("frmCard");
    }
    void TearDown() override {
        // The recording handler captures this fixture, so it has to be replaced before the fixture
        // goes.
        SetMessageHandler(previous);
        ImageViewerScriptRunner() = {};
        shop->Scripter = nullptr;
        StoredScriptFixture::TearDown();
    }
    int store(const std::string& text) {
        // The key also makes the name, so two stored scripts never share either within a test.
        ++lastId;
        exec("INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text)",
             {{"Id", qx::db::Value(lastId)},
              {"Name", qx::db::Value("VIEWER" + std::to_string(lastId))},
              {"Text", qx::db::Value(text)}});
        return lastId;
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
    qx::ui::Form* form = nullptr;
};

TEST_F(ImageViewerScriptTest, WithoutAChosenScriptTheButtonSaysWhereToChooseOne) {
    auto* viewer = form->add<TcsFrameImageViewer>("Viewer");
    ASSERT_TRUE(ImageViewerScriptRunner());
    ImageViewerScriptRunner()(*viewer);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Не задан скрипт. Выполните настройку в режиме: Общие параметры системы - Интерфейс - Скрипт "
                         "для кнопки в форме просмотра изображений карточки товара"}));
    // The setting is read once a run: a script chosen later is not taken.
    EXPECT_EQ(scripter.ImageViewerScriptId, -1);
    boxes.clear();
    store("begin Viewer.Zoom := 2; end.");
    ImageViewerScriptRunner()(*viewer);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ImageViewerScriptTest, TheChosenScriptReachesTheViewerByItsName) {
    struct Case {
        const char* name;
        const char* script;
    };
    // A viewer with a name is reached by that name; one with an empty name is reached as
    // csFrameImageViewer.
    const Case cases[] = {
        {"PictureViewer", "begin PictureViewer.Zoom := 2.5; end."},
        {"", "begin csFrameImageViewer.Zoom := 2.5; end."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto* viewer = form->add<TcsFrameImageViewer>(c.name);
        // Setting the id directly takes the place of the common setting, so both cases can run in
        // one test with different scripts.
        scripter.ImageViewerScriptId = store(c.script);
        ImageViewerScriptRunner()(*viewer);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_DOUBLE_EQ(viewer->Zoom, 2.5);
    }
}

} // namespace
