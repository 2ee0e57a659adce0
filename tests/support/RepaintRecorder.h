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
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"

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

    // A window repainted whole shows its memos' lines too.
    void repaint(qx::ui::Control& control) override {
        if (!control.caption().empty()) Texts.push_back(control.caption());
        if (auto* form = dynamic_cast<qx::ui::Form*>(&control))
            for (qx::ui::Component* c : form->components())
                if (auto* memo = dynamic_cast<qx::ui::Memo*>(c))
                    for (const std::string& line : memo->lines()) Texts.push_back(line);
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
