#pragma once

#include "toolkit/display.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace toolkit {

// Lists the displays, names the primary one and reports the pointer position.
class DisplayService
{
public:
    virtual ~DisplayService() = default;

    virtual QCoro::Task<Display> primaryDisplay() = 0;
    virtual QCoro::Task<std::vector<Display>> allDisplays() = 0;
    virtual QCoro::Task<QPointF> cursorScreenPoint() = 0;
};

} // namespace toolkit
