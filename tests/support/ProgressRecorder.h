#pragma once

// The progress windows a long run opens, as the run sets them up and moves
// them: caption, message, refresh thresholds, maximum, every position set,
// the lines shown, whether it was closed. The screen installed before goes on showing them
// (the recorder hands each progress on), and comes back when the recorder
// goes.
//
//   ProgressRecorder seen;
//   window.BtnOk1->click();
//   ASSERT_EQ(seen.Shown.size(), 1u);
//   EXPECT_EQ(seen.Shown[0].MaxValue, 3);

#include "trade/core/ShopScreen.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

class ProgressRecorder {
public:
    struct Seen {
        TShopProgressSetup Setup;
        int MaxValue = 0;
        // Every maximum set, in order (a run of several passes sets one each).
        std::vector<int> MaxValues;
        std::vector<int> Positions;
        // The lines of every SetLines that gave some, in order, each call's
        // lines joined by " | ".
        std::vector<std::string> Lines;
        // The captions and repaint steps set after it was opened, in order.
        std::vector<std::string> Captions;
        std::vector<double> Steps;
        bool Closed = false;
    };

    ProgressRecorder() : previous_(SetShopScreen(nullptr)) {
        SetShopScreen(std::make_unique<Screen>(*this));
    }
    ~ProgressRecorder() { SetShopScreen(std::move(previous_)); }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    std::vector<Seen> Shown;

    // The progress with this caption (null when none was opened).
    const Seen* Find(const std::string& Caption) const {
        for (const Seen& s : Shown)
            if (s.Setup.Caption == Caption) return &s;
        return nullptr;
    }

private:
    class Progress : public TShopProgress {
    public:
        Progress(ProgressRecorder& Owner, size_t Index, std::unique_ptr<TShopProgress> Inner)
            : owner_(Owner), index_(Index), inner_(std::move(Inner)) {}
        void SetPosition(int Value) override {
            TShopProgress::SetPosition(Value);
            owner_.Shown[index_].Positions.push_back(Value);
            inner_->SetPosition(Value);
        }
        void SetMaxValue(int Value) override {
            TShopProgress::SetMaxValue(Value);
            owner_.Shown[index_].MaxValue = Value;
            owner_.Shown[index_].MaxValues.push_back(Value);
            inner_->SetMaxValue(Value);
        }
        void SetLines(const std::vector<std::string>& Lines) override {
            if (!Lines.empty()) {
                std::string shown;
                for (const std::string& line : Lines) shown += (shown.empty() ? "" : " | ") + line;
                owner_.Shown[index_].Lines.push_back(shown);
            }
            inner_->SetLines(Lines);
        }
        void SetCaption(const std::string& Caption) override {
            owner_.Shown[index_].Captions.push_back(Caption);
            inner_->SetCaption(Caption);
        }
        void SetStepPositionRefresh(double Value) override {
            owner_.Shown[index_].Steps.push_back(Value);
            inner_->SetStepPositionRefresh(Value);
        }
        void UpdateText() override { inner_->UpdateText(); }
        void Close() override {
            owner_.Shown[index_].Closed = true;
            inner_->Close();
        }

    private:
        ProgressRecorder& owner_;
        size_t index_;
        std::unique_ptr<TShopProgress> inner_;
    };

    class Screen : public TShopScreen {
    public:
        explicit Screen(ProgressRecorder& Owner) : owner_(Owner) {}
        std::unique_ptr<TShopWait> Wait() override { return inner().Wait(); }
        std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) override {
            Seen seen;
            seen.Setup = Setup;
            owner_.Shown.push_back(std::move(seen));
            return std::make_unique<ProgressRecorder::Progress>(owner_, owner_.Shown.size() - 1,
                                                                inner().Progress(Setup));
        }
        void ShopCreated(TShop& Shop) override { inner().ShopCreated(Shop); }
        void ShopDestroyed(TShop& Shop) override { inner().ShopDestroyed(Shop); }
        void SettingsRead(TShop& Shop) override { inner().SettingsRead(Shop); }
        void DeliverBarCode(TShop& Shop, std::string& BarCode) override { inner().DeliverBarCode(Shop, BarCode); }

    private:
        TShopScreen& inner() { return *owner_.previous_; }
        ProgressRecorder& owner_;
    };

    std::unique_ptr<TShopScreen> previous_;
};

} // namespace qx::test
