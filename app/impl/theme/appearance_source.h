#pragma once

#include "app/core/theme/brightness.h"

#include <QObject>

#include <memory>

namespace pellora {

// Tells whether the system appearance is light or dark, and when it changes.
class AppearanceSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Brightness current() const = 0;

signals:
    void changed(pellora::Brightness brightness);
};

// The best source this platform and Qt version offer.
std::unique_ptr<AppearanceSource> createPlatformAppearanceSource();

} // namespace pellora
