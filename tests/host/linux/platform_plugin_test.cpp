/*
 * Checks that choosePlatformPlugin puts QT_XCB_NO_MITSHM at 1 when the variable is absent and
 * leaves a value that is already there.
 */
#include "host/platform/platform_plugin.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace pellora::host {
namespace {

// Keeps an environment variable as it was found, whatever a test does to it.
class SavedVariable
{
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        // An unset variable leaves value_ empty, so the destructor unsets it again; one set to an
        // empty text is told apart and gets its empty text back.
        if (qEnvironmentVariableIsSet(name))
            value_ = qgetenv(name);
    }
    ~SavedVariable() { value_ ? qputenv(name_, *value_) : qunsetenv(name_); }

private:
    const char* name_;
    std::optional<QByteArray> value_;
};

TEST(PlatformPlugin, FramesGoToTheXServerAsPlainPutsUnlessTheUserChose)
{
    const SavedVariable platform("QT_QPA_PLATFORM");
    const SavedVariable noSharedMemory("QT_XCB_NO_MITSHM");

    qunsetenv("QT_XCB_NO_MITSHM");
    choosePlatformPlugin();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "1");

    qputenv("QT_XCB_NO_MITSHM", "0");
    choosePlatformPlugin();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "0");
}

} // namespace
} // namespace pellora::host
