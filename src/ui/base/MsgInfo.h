#pragma once

// The information box: information, error or warning with one "Ok" button,
// and the button that calls for remote help.

#include "core/data/csDialog.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>

class TfrmInfo : public TFormKart {
public:
    explicit TfrmInfo(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmInfo"; }

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::Panel* pnlImg = nullptr;
    qx::ui::Image* Image1 = nullptr;
    qx::ui::Panel* pnlMsg = nullptr;
    qx::ui::Label* msg = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    qx::ui::Button* btnAssist = nullptr;
    // The icons of the box kinds: 0 information, 1 error, 2 warning.
    qx::ui::ImageList* ImageList = nullptr;

    // Set when the caller chose the text's font (ShowMessageIconFont): the
    // large-font setting then sizes the window but not the text.
    bool LabelFontFromCaller = false;

    void FormShow();
    void FormKeyPress(char32_t ch);
    // Closes the box with 1 unless a digit key came less than 8.64
    // milliseconds ago: a bar-code scanner that types digits and Enter into
    // the box does not close it, a person's Enter or click does.
    void BtnOk1Click();
    void btnAssistClick();

private:
    std::optional<int64_t> lastDigitMs_;
};

// Shows an information box (MessageBoxForm::Info) and returns its modal
// result: 1 OK, 2 when closed by the window's close box.
int RunInfoBox(const MessageRequest& Request);

// The remote-help program, beside the program file.
std::string RemoteAssistanceProgram();
// Asks for a confirmation (it gives another person control of this
// computer) and then starts the program by its absolute path. False with an
// error text when it could not be started; false and no error when the
// person declined.
bool StartRemoteAssistance(const std::string& ProgramPath, std::string& Error);

// Box texts use "\r" for a line break; labels break lines at "\n".
std::string BoxLabelText(std::string_view Text);
// The form model's pixels at 96 dots per inch scaled to the screen, halves to even.
int ScaleByDpi(int Pixels);
// Sets the font size of a box window and its message label from
// MessageFontSize (its value less one) when that is above 0.
void ApplyMessageFontSize(qx::ui::Form& Form, qx::ui::Control* Label);
