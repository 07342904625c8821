#pragma once

namespace servershared {

// Marks a call being served, on a program's set of windows, for as long as
// it lasts.
template <class Windows> class ServingCall {
public:
    explicit ServingCall(Windows& windows) : windows_(windows) { windows_.beginServingCall(); }
    ~ServingCall() { windows_.endServingCall(); }
    ServingCall(const ServingCall&) = delete;
    ServingCall& operator=(const ServingCall&) = delete;

private:
    Windows& windows_;
};

} // namespace servershared
