#pragma once

// The progress window of long operations. The operation creates a
// TProgressForm, sets its caption, message format and refresh thresholds,
// shows it, moves Position forward as it works and closes it at the end.
// Setting Position is cheap: the window is updated only every
// StepPositionRefresh positions or when StepTimeRefresh has passed, so a
// loop may set it on every record.

#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The window: caption "Выполнение", no system buttons (the person cannot
// close it), the lines of Lines above the bar, the message line and the
// elapsed and remaining time.
class TfrmProgress : public qx::ui::Form {
public:
    explicit TfrmProgress(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmProgress"; }
    QX_ANCESTRY(TfrmProgress, qx::ui::Form)

    qx::ui::Panel* Panel2 = nullptr;
    qx::ui::Memo* Memo = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Panel* pnlStop = nullptr;
    qx::ui::Button* btnStop = nullptr;
    qx::ui::ProgressBar* ProgressBar = nullptr;
    qx::ui::Panel* Panel4 = nullptr;
    qx::ui::Label* lblMsg = nullptr;
    qx::ui::Panel* Panel5 = nullptr;
    qx::ui::Label* Label1 = nullptr;
    qx::ui::Label* lblTimeWork = nullptr;
    qx::ui::Panel* Panel6 = nullptr;
    qx::ui::Label* Label2 = nullptr;
    qx::ui::Label* lblTimeEnd = nullptr;
    // The bar mirrored on the program's task-bar button while the window is open.
    bool TaskbarProgressActive = false;

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;
};

class TProgressForm : public qx::ui::Component {
public:
    explicit TProgressForm(qx::ui::Component* owner = nullptr);
    ~TProgressForm() override;
    std::string className() const override { return "TProgressForm"; }
    QX_ANCESTRY(TProgressForm, qx::ui::Component)

    // Set by the window's "Прервать" button; cleared by Show. Callers poll it.
    bool Stopped = false;
    bool ShowStopButton = false;
    std::string Caption;
    // Formatted with Position and MaxValue ("%d" or "%D", in that order).
    std::string Msg = "%d из %d";
    // Time threshold of the refresh in thousandths of a day (86.4 seconds); 0 off.
    int StepTimeRefresh = 0;
    bool ShowTime = true;
    bool WithProcessMessages = false;

    int Position() const { return position_; }
    void SetPosition(int Value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int Value);
    // Position threshold of the refresh; stored rounded to a whole number
    // (halves to even); 0 off.
    int StepPositionRefresh() const { return stepPositionRefresh_; }
    void SetStepPositionRefresh(double Value);
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(const std::vector<std::string>& Value);

    // Opens the window (or reuses the open one) and starts the clock.
    void Show();
    // Copies Caption and Lines (only the last 5 lines) to the open window.
    void UpdateText();
    // Closes and frees the window; nothing when none is open.
    void Close();

    // The open window, or null.
    TfrmProgress* Window() const { return window_.get(); }

    // The message line: Format with two integers, the conversion letter
    // case-insensitive.
    static std::string FormatMessage(std::string_view Format, int Position, int MaxValue);
    // Remaining time as hours (more than 24 when it takes days), minutes and seconds: "27:05:09".
    static std::string RemainingTimeText(int64_t Milliseconds);
    // Elapsed time as a time of day: "00:04:10".
    static std::string ElapsedTimeText(int64_t Milliseconds);

private:
    void RefreshWindow();
    // The window's title: the caller's caption, or what the window does.
    std::string shownCaption() const { return Caption.find_first_not_of(' ') == std::string::npos ? "Выполнение" : Caption; }
    void ShowMessageLine();
    int64_t now() const;

    int position_ = 0;
    int maxValue_ = 0;
    int stepPositionRefresh_ = 10;
    std::vector<std::string> lines_;
    qx::ui::FormPtr<TfrmProgress> window_;
    int lastRefreshPosition_ = 0;
    bool timeRefreshed_ = false;
    int64_t lastTimeRefreshMs_ = 0;
    int64_t startMs_ = 0;
};
