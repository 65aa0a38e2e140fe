/*
 * Gives code that follows an AppearanceSource a brightness set by the test.
 */
#pragma once

#include "app/impl/theme/appearance_source.h"

namespace pellora::testing {

// A system appearance the test switches.
class FakeAppearance final : public AppearanceSource
{
    Q_OBJECT

public:
    explicit FakeAppearance(Brightness initial) : current_(initial) {}

    Brightness current() const override { return current_; }
    void switchTo(Brightness brightness)
    {
        // Stored before the signal, so a slot that calls current() reads the new brightness.
        current_ = brightness;
        emit changed(brightness);
    }

private:
    Brightness current_;
};

} // namespace pellora::testing
