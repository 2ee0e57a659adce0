#include "ui/base/MsgInfo.h"

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "ui/base/csCommonBitmap.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

using namespace qx::ui;

extern char** environ;

namespace {

// 0.0000001 day; the clock counts whole milliseconds, so 9 of them.
constexpr int64_t kScannerGapMs = 9;

} // namespace

std::string BoxLabelText(std::string_view Text) { return BoxTextWithLineFeeds(Text); }

int ScaleByDpi(int Pixels) { return app().scaleByDpi(Pixels); }

void ApplyMessageFontSize(Form& form, Control* label) {
    if (MessageFontSize <= 0) return;
    Font f = form.font();
    f.size = MessageFontSize - 1;
    form.setFont(f);
    if (label) {
        Font lf = label->font();
        lf.size = MessageFontSize - 1;
        label->setFont(lf);
    }
}

TfrmInfo::TfrmInfo(Component* owner) : TFormKart(owner) {
    setCaption("Внимание!");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(345, 177);

    ImageList = make<qx::ui::ImageList>("ImageList", 32, 32);
    ImageList->add("information", BoxIconPicture(BoxIcon::Information));
    ImageList->add("error", BoxIconPicture(BoxIcon::Error));
    ImageList->add("warning", BoxIconPicture(BoxIcon::Warning));

    pnlTop = add<Panel>("pnlTop");
    pnlTop->setBounds(0, 0, 345, 125);
    pnlTop->setBevelOuter(Bevel::None);
    pnlImg = pnlTop->add<Panel>("pnlImg");
    pnlImg->setBevelOuter(Bevel::None);
    pnlImg->setWidth(63);
    pnlImg->setAlign(Align::Left);
    Image1 = pnlImg->add<Image>("Image1");
    Image1->setBounds(10, 8, 32, 32);
    pnlMsg = pnlTop->add<Panel>("pnlMsg");
    pnlMsg->setBevelOuter(Bevel::None);
    pnlMsg->setBorderWidth(4);
    pnlMsg->setAlign(Align::Client);
    msg = pnlMsg->add<Label>("msg");
    msg->setBounds(6, 6, 10, 16);

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(121, 135, 102, 32);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    OkButton = BtnOk1;

    btnAssist = add<Button>("btnAssist");
    btnAssist->setBounds(4, 137, 36, 36);
    btnAssist->setHint("Позвать на помощь");
    btnAssist->setGlyph("CSBBASSIST");
    btnAssist->setShowHint(true);
    btnAssist->setTabStop(false);
    btnAssist->OnClick = [this](Component*) { btnAssistClick(); };

}

void TfrmInfo::doShow() {
    FormShow();
    TFormKart::doShow();
}

void TfrmInfo::keyPress(char32_t& ch) {
    FormKeyPress(ch);
    TFormKart::keyPress(ch);
}

void TfrmInfo::FormShow() {
    ApplyMessageFontSize(*this, LabelFontFromCaller ? nullptr : msg);
    BtnOk1->setModalResult(mr::None);
    setActiveControl(BtnOk1);
}

void TfrmInfo::FormKeyPress(char32_t ch) {
    if (ch >= '0' && ch <= '9') lastDigitMs_ = app().nowMs();
}

void TfrmInfo::BtnOk1Click() {
    if (lastDigitMs_ && app().nowMs() - *lastDigitMs_ < kScannerGapMs) return;
    setModalResult(mr::Ok);
}

void TfrmInfo::btnAssistClick() {
    std::string error;
    if (!StartRemoteAssistance(RemoteAssistanceProgram(), error) && !error.empty()) ShowError(error);
}

int RunInfoBox(const MessageRequest& r) {
    auto form = makeForm<TfrmInfo>(nullptr);
    TfrmInfo& f = *form;
    if (!r.buttons.empty()) f.BtnOk1->setCaption(r.buttons.front().caption);
    f.msg->setWordWrap(false);
    const std::string text = BoxLabelText(r.text);
    f.msg->setCaption(text);
    if (r.font) {
        Font font = f.msg->font();
        if (!r.font->name.empty()) font.name = r.font->name;
        if (r.font->size > 0) font.size = r.font->size;
        font.bold = r.font->bold;
        font.italic = r.font->italic;
        font.underline = r.font->underline;
        font.strikeOut = r.font->strikeOut;
        f.msg->setFont(font);
        f.LabelFontFromCaller = true;
    }
    ApplyMessageFontSize(f, f.LabelFontFromCaller ? nullptr : f.msg);
    // A long text is broken into lines no wider than the screen allows.
    const int maxLabel = app().screen().width * 2 / 3;
    int labelWidth = f.msg->textWidth();
    int labelHeight = f.msg->textHeight();
    if (labelWidth > maxLabel) {
        f.msg->setWordWrap(true);
        const int lines = (labelWidth + maxLabel - 1) / maxLabel;
        labelHeight = labelHeight * lines;
        labelWidth = maxLabel;
    }
    f.msg->setBounds(6, 6, labelWidth, labelHeight);
    const int extra = r.font ? 84 : 100;
    const int limit = r.font ? 270 : 313;
    if (labelWidth + extra > limit) f.setWidth(ScaleByDpi(labelWidth + extra));
    if (labelHeight > 70) f.setHeight(f.height() + ScaleByDpi(labelHeight - 62));
    f.pnlTop->setBounds(0, 0, f.width(), f.height() - 52);
    f.BtnOk1->setBounds(int(std::lround((f.width() - f.BtnOk1->width()) / 2.0)), f.height() - 42,
                        f.BtnOk1->width(), f.BtnOk1->height());
    f.btnAssist->setTop(f.height() - 40);
    f.Image1->setImage(f.ImageList, r.icon >= 0 && r.icon <= 2 ? r.icon : 0);
    // The plain message (icon -1) has no picture.
    f.Image1->setVisible(r.icon >= 0);
    f.setCaption(r.caption);
    const ModalResult result = f.showModal();
    return result == mr::Ok ? 1 : 2;
}

std::string RemoteAssistanceProgram() {
    const std::string exe = qx::os::executablePath();
    if (exe.empty()) return {};
    return qx::os::joinPath(qx::os::folderOf(exe), "RemoteDesktopServer");
}

bool StartRemoteAssistance(const std::string& ProgramPath, std::string& Error) {
    Error.clear();
    if (ShowQuest("Запустить программу удалённой помощи?\r"
                  "Специалист, которому Вы сообщите данные для подключения, сможет управлять этим компьютером.") != 1)
        return false;
    if (ProgramPath.empty() || ProgramPath.front() != '/') {
        Error = "Не удалось определить папку программы";
        return false;
    }
    if (::access(ProgramPath.c_str(), X_OK) != 0) {
        Error = "Программа удалённой помощи не найдена: " + ProgramPath;
        return false;
    }
    std::string arg0 = ProgramPath;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, ProgramPath.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Error = "Не удалось запустить " + ProgramPath + ": " + std::strerror(rc);
        return false;
    }
    // The helper runs on its own; its end is collected so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
