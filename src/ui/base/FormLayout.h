#pragma once

// Saved window layouts: `TFormLayout` is a component that a form places on
// itself to keep its position, size and window state, the bounds of chosen
// inner controls and chosen control values from one run to the next, per
// user, in the user's profile file.
//
// The profile file is an INI file named "User_" + the user's id + ".prf"
// ("User_0.prf" without a user) in the profile folder:
//
//   [FORMS]          layout name = Left;Top;Height;Width;State;   (State: wsNormal, wsMinimized, wsMaximized)
//                    layout name + "_" + control name = Left;Top;Height;Width;
//   [FORMS_CONTROL]  layout name (or the form's name) + "." + value name = any text
//   [LABEL]          LASTSEARCH = the last goods-search text          (the user object)
//   [ShopInvoicePlaner] FileIsbnName, SectionsIdForKoltek, CenaFromDBF, FieldsToCompare,
//                    FieldsToShow, FieldsToUpdate                       (the invoice planner)
//
// Every write goes to the file at once; a missing file is made by the first
// write. Stored window values whose parts are not numbers are ignored, and a
// stored position is moved onto the screen.

#include "platform/ui/Component.h"

#include <string>
#include <string_view>

namespace qx::ui {
class Control;
class Form;
} // namespace qx::ui

// Whose profile file the layouts are kept in: the logged-in user's id and
// the folder of his profile. The program's user object is one.
class TLayoutUser {
public:
    virtual ~TLayoutUser() = default;
    virtual int LayoutUserId() const = 0;
    virtual std::string LayoutProfilePath() const = 0;
};

// The user that new layout components take; the start-up sets it to the
// main window's user object. Null before that.
extern TLayoutUser* FormLayoutDefaultUser;
// A user object about to go: every layout component that took it forgets it
// (and so keeps the home folder's profile), and it stops being the default.
void ForgetLayoutUser(TLayoutUser* User);

class TFormLayout : public qx::ui::Component {
public:
    // The owner must be a form. Unless the form is centred on the screen its
    // position becomes the designed one, so that stored coordinates apply.
    // The form's OnCreate and OnDestroy are taken over (each still runs): so
    // make the component after the form has set its own. With setLayout the
    // layout name is the form's name and the stored geometry is applied when
    // the form is created and saved when it is destroyed.
    explicit TFormLayout(qx::ui::Component* owner, bool setLayout = false);
    ~TFormLayout() override;
    std::string className() const override { return "TFormLayout"; }

    bool SetLayout() const { return setLayout_; }
    // Switching it on names the layout after the form, which applies the
    // stored position.
    void SetSetLayout(bool on);

    const std::string& LayoutName() const { return layoutName_; }
    // A new name is stored and its position applied; the same name again
    // changes nothing.
    void SetLayoutName(const std::string& name);

    // The folder of the profile file; when blank, the user's, else the
    // program's home folder.
    std::string ProfilePath;
    TLayoutUser* User = nullptr;

    std::string GetProfilePath() const;
    std::string GetFileName() const;

    void LoadFormPosition();
    void SaveLayout();
    void LoadControlBounds(qx::ui::Control* control);
    void SaveControlBounds(qx::ui::Control* control);
    void WriteControlValue(const std::string& name, const std::string& value);
    std::string ReadControlValue(const std::string& name) const;

    // The reads made while a Reading lives take the file's name and whether
    // it is there once (a window setting itself up reads a dozen values);
    // a write in between looks again.
    class Reading {
    public:
        explicit Reading(const TFormLayout& Layout) : layout_(Layout) { ++layout_.readings_; }
        ~Reading() {
            if (--layout_.readings_ == 0) layout_.readingExists_ = -1;
        }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        const TFormLayout& layout_;
    };

private:
    qx::ui::Form& form() const;
    void OwnerCreate(qx::ui::Component* sender);
    void OwnerDestroy(qx::ui::Component* sender);
    std::string controlValueKey(const std::string& name) const;
    // The profile file to read and whether it exists.
    bool readableFile(std::string& file) const;
    void fileWritten() const { readingExists_ = -1; }

    bool setLayout_ = false;
    std::string layoutName_;
    qx::ui::NotifyEvent ownerCreate_;
    qx::ui::NotifyEvent ownerDestroy_;
    mutable int readings_ = 0;
    mutable int readingExists_ = -1;  // -1 not looked at yet
    mutable std::string readingFile_;
};

// Keeps a window's place and size per logged-in user (a layout named after
// the window); without a logged-in user nothing is kept.
TFormLayout* keepPlace(qx::ui::Form& Window);
