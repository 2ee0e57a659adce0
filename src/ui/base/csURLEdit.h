#pragma once

// An edit for a link or a file path, with a button (F2) to choose a file
// and a button (F4) to view the link. Viewing opens only web and mail links
// and document files, through the desktop, after the user confirmed it: a
// link stored in a record never starts a program.

#include "platform/os/Desktop.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TcsOpenDialog;

// Whether a link may be viewed: http, https and mailto links, and paths of
// files that are no programs (no executable kind, no execute permission).
// False with the reason otherwise.
bool IsViewableLink(std::string_view Link, std::string& Reason);

class TcsURLEdit : public qx::ui::ButtonEdit {
public:
    explicit TcsURLEdit(qx::ui::Component* owner = nullptr);
    ~TcsURLEdit() override;
    std::string className() const override { return "TcsURLEdit"; }

    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int n) { setMaxLength(n); }

    // Replaceable actions of the two buttons; by default ChooseFile and ViewLink.
    qx::ui::NotifyEvent OnChoose, OnView;
    void ChooseFile(qx::ui::Component* Sender);
    void ViewLink(qx::ui::Component* Sender);

    // How the desktop opener is reached (tests point it at a program of their own).
    qx::os::DesktopOpenOptions OpenOptions;
    // Made on first use.
    TcsOpenDialog* OpenDialog() const { return dialog_; }

    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    TcsOpenDialog* dialog_ = nullptr;
};

// The class the user-field cards make for link fields; hosts test for it.
class TcsURLEditor : public TcsURLEdit {
public:
    explicit TcsURLEditor(qx::ui::Component* owner = nullptr) : TcsURLEdit(owner) {}
    std::string className() const override { return "TcsURLEditor"; }
    int FieldIndex = -1;
};
