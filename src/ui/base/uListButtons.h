#pragma once

// A frame of large toggle buttons for touch screens, made from caption=tag
// lines and paged with "Вверх" and "Вниз" when they do not all fit.
//
//   auto* list = form->add<TcsListButtons>("lbHalls");
//   list->setBounds(0, 0, 200, 500);
//   list->OnButtonClick = [](Component* b) { openHall(b->tag()); };
//   list->SetListButtons({"Зал 1=1", "Зал 2=2", "Терраса=7"});

#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <vector>

// One generated button: stays pressed until another of the frame is pressed
// or it is pressed again (group 1, all up allowed).
class TcsListButton : public qx::ui::Button {
public:
    explicit TcsListButton(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcxButton"; }
    bool canHaveFocus() const override { return false; }
    bool Down() const { return down_; }
    void SetDown(bool v);
    int GroupIndex = 1;
    bool AllowAllUp = true;

private:
    bool down_ = false;
};

class TcsListButtons : public qx::ui::Panel {
public:
    static constexpr int ButtonHeight = 52;

    explicit TcsListButtons(qx::ui::Component* owner = nullptr);
    ~TcsListButtons() override;
    std::string className() const override { return "TcsListButtons"; }

    // One line per button: caption "=" tag. Any change rebuilds the buttons.
    const std::vector<std::string>& ListButtons() const { return list_; }
    void SetListButtons(std::vector<std::string> Lines);
    // The sender is the pressed button; its tag identifies it.
    qx::ui::NotifyEvent OnButtonClick;

    qx::ui::Button* btnUp = nullptr;
    qx::ui::Button* btnDown = nullptr;

    const std::vector<TcsListButton*>& Buttons() const { return buttons_; }
    int Capacity() const { return capacity_; }
    int FirstShown() const { return first_; }
    int ShownCount() const { return shown_; }

    void ReleaseAll();
    void ListChanged();
    void Rebuild();
    void Layout();
    void btnUpClick(qx::ui::Component* Sender);
    void btnDownClick(qx::ui::Component* Sender);
    void ButtonClick(qx::ui::Component* Sender);
    // Only the page capacity follows the size; the buttons are laid out at
    // the next change of the list or paging.
    void FrameResize(qx::ui::Component* Sender);

protected:
    // The inner controls belong to the panel, so that two panels can stand on one form.
    qx::ui::Component* ownerForChildren() override { return this; }

private:
    std::vector<std::string> list_;
    std::vector<TcsListButton*> buttons_;
    int capacity_ = 0;
    int first_ = 0;
    int offset_ = 0;
    int shown_ = 0;
    bool changing_ = false;
};
