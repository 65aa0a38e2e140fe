#pragma once

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace pellora::testing {

// The submenu that menu's item of this text opens, found as a user finds it; null, and a failure,
// where no such item opens one.
inline QMenu* submenu(const QMenu& menu, const QString& text)
{
    for (QAction* item : menu.actions()) {
        if (item->text() == text && item->menu())
            return item->menu();
    }
    ADD_FAILURE() << "no item \"" << text.toStdString() << "\" opens a submenu";
    return nullptr;
}

} // namespace pellora::testing
