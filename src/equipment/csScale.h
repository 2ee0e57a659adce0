#pragma once

// TcsScale: the weighing scale of the workstation, through one of its
// vendors' drivers. Every error is shown in a box and gives weight 0, so
// the caller always gets a number.
//
//   scale.Model = 4;                 // CAS AD, grams
//   scale.Params.Port = "COM3";      // the drivers get port number 3
//   scale.SetPresent(true);
//   scale.SetConnected(true);
//   double kg = scale.ReadWeight();

#include "equipment/csComDevice.h"
#include "platform/devices/AutomationDriver.h"

#include <memory>
#include <string>

class TcsScale : public TcsComDevice {
public:
    TcsScale() = default;
    ~TcsScale() override;
    TcsScale(const TcsScale&) = delete;
    TcsScale& operator=(const TcsScale&) = delete;

    // 1 Shtrih, 2 ATOL ("AddIn.Scale45"), 3 CAS AP, 4 CAS AD (grams),
    // 5 Shtrih-VM100M ("AddIn.DrvSM").
    int Model = 0;
    // The driver object while connected (the CAS AP server on model 3).
    std::unique_ptr<qx::devices::AutomationDriver> Driver;

    void SetPresent(bool Value) override { DeviceUse = Value; }
    void SetConnected(bool Value) override;
    // The weight in kilograms; 0 after any error, shown in a box (or, with
    // Error given, put there for the caller to tell).
    double ReadWeight(std::string* Error = nullptr);
    // The same reading for the document row card.
    double GetWeight() { return ReadWeight(); }
    // The driver's own settings dialog (models 1, 2 and 5).
    void ShowSettings();

private:
    void connect();
    void disconnect();
    std::string portText() const;
    int portNumber() const;
    Variant call(const char* Method, std::vector<Variant> Args = {});
};
