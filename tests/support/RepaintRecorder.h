#pragma once

// What the screen shows of the windows a long run repaints at once (a wait
// window's line, a progress window's message) while the run goes on: the
// text of each control repainted, in order. The test keeps driving the
// windows as before (modal forms and boxes are still answered by the
// application's responder), only the repaints are seen.
//
//   RepaintRecorder seen;
//   window.N1->click();
//   EXPECT_TRUE(seen.Saw("Очистка данных"));

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::test {

class RepaintRecorder : public qx::ui::Presenter {
public:
    RepaintRecorder() : previous_(qx::ui::app().presenter()), mode_(qx::ui::app().mode()) {
        qx::ui::app().setPresenter(this);
        qx::ui::app().setMode(mode_);
    }
    ~RepaintRecorder() override {
        qx::ui::app().setPresenter(previous_);
        qx::ui::app().setMode(mode_);
    }
    RepaintRecorder(const RepaintRecorder&) = delete;
    RepaintRecorder& operator=(const RepaintRecorder&) = delete;

    std::vector<std::string> Texts;
    bool Saw(const std::string& Text) const { return std::find(Texts.begin(), Texts.end(), Text) != Texts.end(); }

    void repaint(qx::ui::Control& control) override {
        if (!control.caption().empty()) Texts.push_back(control.caption());
    }
    void formShown(qx::ui::Form&) override {}
    void formHidden(qx::ui::Form&) override {}
    void runModal(qx::ui::Form&) override {}
    void processEvents() override {}
    void controlChanged(qx::ui::Control&, qx::ui::Change) override {}
    void controlDestroyed(qx::ui::Control&) override {}
    void focusChanged(qx::ui::Form&, qx::ui::Control*) override {}
    void runMainLoop() override {}
    void quitMainLoop() override {}

private:
    qx::ui::Presenter* previous_;
    qx::ui::InteractionMode mode_;
};

} // namespace qx::test
