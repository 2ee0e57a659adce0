#include "ui/base/ProgressFormU.h"

#include "core/data/AppExceptionHandler.h"
#include "platform/ui/Application.h"
#include "ui/base/WindowHelpers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

using namespace qx::ui;

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr size_t kUpdateTextLines = 5;

std::string twoDigits(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

} // namespace

TfrmProgress::TfrmProgress(Component* owner) : Form(owner) {
    setCaption("Выполнение");
    setBorderStyle(BorderStyle::Dialog);
    setBorderIcons(0);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(413, 149);

    Panel2 = add<Panel>("Panel2");
    Panel2->setHeight(70);
    Panel2->setAlign(Align::Top);
    Panel2->setEnabled(false);
    Memo = Panel2->add<qx::ui::Memo>("Memo");
    Memo->setReadOnly(true);
    Memo->setWordWrap(false);
    Memo->setTabStop(false);
    Memo->setAlign(Align::Client);

    Panel3 = add<Panel>("Panel3");
    Panel3->setAlign(Align::Client);
    Panel1 = Panel3->add<Panel>("Panel1");
    Panel1->setHeight(30);
    Panel1->setAlign(Align::Top);
    pnlStop = Panel1->add<Panel>("pnlStop");
    pnlStop->setWidth(90);
    pnlStop->setAlign(Align::Right);
    btnStop = pnlStop->add<Button>("btnStop");
    btnStop->setCaption("Прервать");
    btnStop->setBounds(4, 2, 82, 26);
    ProgressBar = Panel1->add<qx::ui::ProgressBar>("ProgressBar");
    ProgressBar->setMax(0);
    ProgressBar->setAlign(Align::Client);

    Panel4 = Panel3->add<Panel>("Panel4");
    Panel4->setWidth(203);
    Panel4->setAlign(Align::Left);
    lblMsg = Panel4->add<Label>("lblMsg");
    lblMsg->setBounds(4, 8, 195, 16);
    Panel5 = Panel3->add<Panel>("Panel5");
    Panel5->setWidth(100);
    Panel5->setAlign(Align::Left);
    Label1 = Panel5->add<Label>("Label1");
    Label1->setCaption("Прошло");
    Label1->setBounds(4, 4, 90, 16);
    lblTimeWork = Panel5->add<Label>("lblTimeWork");
    lblTimeWork->setCaption("00:00:00");
    lblTimeWork->setBounds(4, 22, 90, 16);
    Panel6 = Panel3->add<Panel>("Panel6");
    Panel6->setAlign(Align::Client);
    Label2 = Panel6->add<Label>("Label2");
    Label2->setCaption("Осталось");
    Label2->setBounds(4, 4, 90, 16);
    lblTimeEnd = Panel6->add<Label>("lblTimeEnd");
    lblTimeEnd->setCaption("00:00:00");
    lblTimeEnd->setBounds(4, 22, 90, 16);
}

void TfrmProgress::doShow() {
    TaskbarProgressActive = true;
    Panel4->repaint();
    Panel5->repaint();
    Panel6->repaint();
    Form::doShow();
}

void TfrmProgress::doClose(CloseAction& action) {
    TaskbarProgressActive = false;
    Form::doClose(action);
}

TProgressForm::TProgressForm(Component* owner) : Component(owner) {}

TProgressForm::~TProgressForm() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot raise.
    }
    window_.reset();
}

int64_t TProgressForm::now() const { return app().nowMs(); }

void TProgressForm::SetStepPositionRefresh(double Value) {
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    stepPositionRefresh_ = int(std::nearbyint(Value));
    std::fesetround(saved);
}

void TProgressForm::SetLines(const std::vector<std::string>& Value) {
    lines_ = Value;
    if (window_) {
        window_->Memo->setLines(lines_);
        window_->Memo->repaint();
    }
}

void TProgressForm::SetMaxValue(int Value) {
    maxValue_ = Value;
    if (!window_) return;
    try {
        window_->ProgressBar->setMax(Value);
    } catch (...) {
        LogErrorToFile(className(), "SetMaxValue", "Установка максимального значения полосы прогресса", true);
    }
}

std::string TProgressForm::FormatMessage(std::string_view Format, int Position, int MaxValue) {
    const int values[2] = {Position, MaxValue};
    int next = 0;
    std::string out;
    for (size_t i = 0; i < Format.size(); ++i) {
        if (Format[i] != '%') {
            out += Format[i];
            continue;
        }
        if (i + 1 < Format.size() && Format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%", optional "-", optional width, then "d" or "u" in either case.
        size_t j = i + 1;
        bool left = false;
        if (j < Format.size() && Format[j] == '-') {
            left = true;
            ++j;
        }
        int width = 0;
        while (j < Format.size() && Format[j] >= '0' && Format[j] <= '9') width = width * 10 + (Format[j++] - '0');
        const char conv = j < Format.size() ? Format[j] : '\0';
        if ((conv == 'd' || conv == 'D' || conv == 'u' || conv == 'U') && next < 2) {
            std::string number = std::to_string(values[next++]);
            while (int(number.size()) < width) number = left ? number + ' ' : ' ' + number;
            out += number;
            i = j;
        } else {
            out += '%';
        }
    }
    return out;
}

std::string TProgressForm::ElapsedTimeText(int64_t ms) {
    if (ms < 0) ms = 0;
    const int64_t s = (ms % kMsPerDay) / 1000;
    return twoDigits(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60);
}

std::string TProgressForm::RemainingTimeText(int64_t ms) {
    if (ms < 0) ms = 0;
    const int64_t s = ms / 1000;
    return twoDigits(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60);
}

void TProgressForm::ShowMessageLine() {
    window_->lblMsg->setCaption(FormatMessage(Msg, position_, maxValue_));
    window_->lblMsg->repaint();
}

void TProgressForm::SetPosition(int Value) {
    if (window_ && position_ == 0 && Value != 0) ShowMessageLine();
    position_ = Value;
    if (!window_) return;
    if (Value < lastRefreshPosition_) {
        // The operation started a new pass: the clock starts again.
        lastRefreshPosition_ = 0;
        startMs_ = now();
        window_->ProgressBar->setPosition(Value);
        ShowMessageLine();
    }
    if (stepPositionRefresh_ != 0 && position_ - lastRefreshPosition_ >= stepPositionRefresh_) {
        ShowMessageLine();
        window_->ProgressBar->setPosition(Value);
        RefreshWindow();
        lastRefreshPosition_ = position_;
        if (!window_) return;
    }
    if (StepTimeRefresh != 0) {
        const int64_t t = now();
        // Thousandths of a day: more than StepTimeRefresh × 86.4 seconds.
        if (!timeRefreshed_ || (t - lastTimeRefreshMs_) > int64_t(StepTimeRefresh) * 86'400) {
            window_->ProgressBar->setPosition(Value);
            RefreshWindow();
            if (!window_) return;
            window_->lblMsg->repaint();
            lastTimeRefreshMs_ = t;
            timeRefreshed_ = true;
        }
    }
    if (stepPositionRefresh_ == 0 && StepTimeRefresh == 0) window_->ProgressBar->setPosition(Value);
}

void TProgressForm::RefreshWindow() {
    if (!window_) return;
    const int64_t t = now();
    if (ShowTime) {
        const int64_t elapsed = t - startMs_;
        window_->lblTimeWork->setCaption(ElapsedTimeText(elapsed));
        if (position_ != 0) {
            // A position past the maximum leaves nothing to wait for, not a negative time.
            const double factor = std::max(0.0, double(maxValue_) / position_ - 1.0);
            window_->lblTimeEnd->setCaption(RemainingTimeText(int64_t(factor * double(elapsed))));
        }
    }
    if (WithProcessMessages) app().processMessages();
    if (!window_) return;
    try {
        if (window_->visible() && app().activeForm() != window_.get()) window_->show();
    } catch (...) {
        // The progress window only shows progress: it stays as it is.
    }
    try {
        window_->repaint();
    } catch (...) {
        // The progress window only shows progress: it stays as it is.
    }
}

void TProgressForm::Show() {
    if (!window_) {
        window_ = makeForm<TfrmProgress>(nullptr);
        // The stop button also stops a script that waits on this window.
        window_->setTakesInputWhileWaiting(true);
        window_->btnStop->OnClick = [this](Component*) {
            Stopped = true;
            qx::ui::app().requestStop();
        };
    }
    TfrmProgress& w = *window_;
    w.pnlStop->setVisible(ShowStopButton);
    Stopped = false;
    w.setCaption(shownCaption());
    // A long title widens the window.
    const int titleWidth = TitleBarWidth(w, shownCaption());
    if (titleWidth > w.width()) w.setWidth(std::min(titleWidth, qx::ui::app().screen().width));
    w.Memo->setLines(lines_);
    SetPosition(0);
    SetMaxValue(maxValue_);
    w.Panel5->setVisible(ShowTime);
    w.Panel6->setVisible(ShowTime);
    w.Panel4->setWidth(ShowTime ? 203 : w.width() - 8);
    startMs_ = now();
    RefreshWindow();
    if (!window_->visible()) window_->show();
    window_->repaint();
}

void TProgressForm::UpdateText() {
    if (!window_) return;
    TfrmProgress& w = *window_;
    w.lblTimeEnd->setVisible(ShowTime);
    w.lblTimeWork->setVisible(ShowTime);
    std::vector<std::string> shown = lines_;
    if (shown.size() > kUpdateTextLines) shown.erase(shown.begin(), shown.end() - kUpdateTextLines);
    w.Memo->setLines(shown);
    w.setCaption(shownCaption());
    w.repaint();
}

void TProgressForm::Close() {
    if (!window_) return;
    if (window_->TaskbarProgressActive) window_->TaskbarProgressActive = false;
    window_->close();
    window_.reset();
}
