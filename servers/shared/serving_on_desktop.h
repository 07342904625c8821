#pragma once

namespace servershared {

// Brackets a call being served on the desktop that was there when it began.
template <class Desktop> class ServingOnDesktop {
public:
    explicit ServingOnDesktop(Desktop* desktop) : desktop_(desktop) {
        if (desktop_)
            desktop_->beginServingCall();
    }
    ~ServingOnDesktop() {
        if (desktop_)
            desktop_->endServingCall();
    }
    ServingOnDesktop(const ServingOnDesktop&) = delete;
    ServingOnDesktop& operator=(const ServingOnDesktop&) = delete;

private:
    Desktop* desktop_;
};

} // namespace servershared
