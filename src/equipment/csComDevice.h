#pragma once

// The base of every device of the workstation: used (configured, its
// component or driver made) and connected (its port or driver open), with
// the port parameters the equipment settings give it.

#include <string>

struct TComParams {
    std::string Port;
    int BaudRate = 0;  // 0: 9600 wherever a speed is written back
    int Timeout = 0;
};

// A device of the workstation: configured ("used") and connected.
class TcsComDevice {
public:
    virtual ~TcsComDevice() = default;
    bool DeviceUse = false;
    TComParams Params;
    virtual void SetPresent(bool Value) = 0;
    virtual void SetConnected(bool Value) = 0;
    virtual bool GetConnected() const { return connected_; }

protected:
    bool connected_ = false;
};

