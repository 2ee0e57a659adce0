#pragma once

// What the business object shows on screen while it works, and what it hands
// to the windows: the wait notice and the progress of a long operation, the
// names of the price lists the price choosers show, the look the grids take
// from the settings, and a scanned code for the active window. The trade core
// has no windows of its own: the forms library (trade/forms) installs its
// screen side when the program starts. Until then the default here works
// without a screen: nothing is shown, the progress only counts, a scanned
// code reaches no window.
//
//   std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
//   wait->ShowMessage("Проверка записи");

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TShop;

// A one-line notice of a long operation; hidden when it goes.
class TShopWait {
public:
    virtual ~TShopWait() = default;
    virtual void ShowMessage(std::string_view Text) { (void)Text; }
    virtual void HideMessage() {}
};

// How a progress looks: its caption, its message line (Position and
// MaxValue put into "%d из %d"), whether it shows the time, its refresh
// thresholds (thousandths of a day; positions) and its first lines.
struct TShopProgressSetup {
    std::string Caption{};
    std::string Msg = "%d из %d";
    bool ShowTime = true;
    int StepTimeRefresh = 0;
    double StepPositionRefresh = 10;
    std::vector<std::string> Lines{};
};

// The progress of a long operation, shown from the moment it is made until
// Close (or until it goes).
class TShopProgress {
public:
    virtual ~TShopProgress() = default;
    int Position() const { return position_; }
    virtual void SetPosition(int Value) { position_ = Value; }
    int MaxValue() const { return maxValue_; }
    virtual void SetMaxValue(int Value) { maxValue_ = Value; }
    virtual void SetLines(const std::vector<std::string>& Lines) { (void)Lines; }
    // A new caption, shown with the next UpdateText (a run of several
    // passes names each).
    virtual void SetCaption(const std::string& Caption) { (void)Caption; }
    // A new position threshold of the repaint, for the passes that follow.
    virtual void SetStepPositionRefresh(double Value) { (void)Value; }
    // Shows the lines set last.
    virtual void UpdateText() {}
    virtual void Close() {}

private:
    int position_ = 0;
    int maxValue_ = 0;
};

class TShopScreen {
public:
    virtual ~TShopScreen() = default;
    virtual std::unique_ptr<TShopWait> Wait() { return std::make_unique<TShopWait>(); }
    virtual std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) {
        (void)Setup;
        return std::make_unique<TShopProgress>();
    }
    // A business object was made, or goes: the newest one names the price
    // lists of the windows' price choosers.
    virtual void ShopCreated(TShop& Shop) { (void)Shop; }
    virtual void ShopDestroyed(TShop& Shop) { (void)Shop; }
    // The common settings were read (the interface section among them).
    virtual void SettingsRead(TShop& Shop) { (void)Shop; }
    // A scanned code, in the UI thread, for the active window (the code may
    // be normalised on the way).
    virtual void DeliverBarCode(TShop& Shop, std::string& BarCode) {
        (void)Shop;
        (void)BarCode;
    }
};

// The installed screen side (the headless default until one is installed).
TShopScreen& ShopScreen();
// Installs Screen (null: the headless default) and answers the one it replaces.
std::unique_ptr<TShopScreen> SetShopScreen(std::unique_ptr<TShopScreen> Screen);
