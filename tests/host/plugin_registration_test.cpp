/*
 * Runs RegisterGeneratedPlugins against a registry that is its own registrar and keeps what the
 * plug-ins publish. One test looks at the keys and the published objects, the other calls methods
 * over the registry's router and reads the replies. The registry has to outlive the channels,
 * which are built on its router.
 */
#include "host/generated_plugin_registrant.h"
#include "host/plugins/display_query_plugin.h"
#include "host/plugins/window_management_plugin.h"
#include "toolkit/message_router.h"
#include "toolkit/method_channel.h"
#include "toolkit/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellora::host {
namespace {

// A registry that hands out registrars and records the keys asked for, in order.
class RecordingRegistry final : public toolkit::PluginRegistry, private toolkit::PluginRegistrar
{
public:
    // Kept as a vector rather than a set, so that the order of registration and a key asked for
    // twice both show.
    std::vector<QString> keys;
    // Sharing ownership keeps the published object alive for the checks made after registration
    // has returned.
    std::shared_ptr<toolkit::WindowFacility> facility;
    std::shared_ptr<toolkit::DisplayService> displays;
    toolkit::MessageRouter router_;
    QWidget view_;

    toolkit::PluginRegistrar& registrarForPlugin(const QString& key) override
    {
        keys.push_back(key);
        // Every key gets the same registrar, so all plug-ins share one router and one view. The
        // conversion to the private base is possible only inside this class.
        return *this;
    }

private:
    toolkit::MessageRouter& router() override { return router_; }
    QWidget& view() override { return view_; }
    void publishWindowFacility(std::shared_ptr<toolkit::WindowFacility> published) override
    {
        facility = published;
    }
    void publishDisplayService(std::shared_ptr<toolkit::DisplayService> published) override
    {
        displays = published;
    }
};

TEST(RegisterGeneratedPlugins, RegistersTheFourPluginsInOrderByClassName)
{
    RecordingRegistry registry;
    RegisterGeneratedPlugins(registry);
    EXPECT_EQ(registry.keys, (std::vector<QString>{"PackageInfoPlugin", "DisplayQueryPlugin",
                                                   "PreferencesStorePlugin", "WindowManagementPlugin"}));
    // The published pointer has the interface type; the cast also fails on null, so this checks
    // both that something was published and which class it is.
    EXPECT_NE(std::dynamic_pointer_cast<DisplayQueryPlugin>(registry.displays), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WindowManagementPlugin>(registry.facility), nullptr);
}

TEST(RegisterGeneratedPlugins, IdlePluginsAnswerOnTheirChannels)
{
    RecordingRegistry registry;
    RegisterGeneratedPlugins(registry);
    const toolkit::MethodChannel packageInfo(registry.router_, "io.pellora.plugins/package_info");
    const auto info = QCoro::waitFor(packageInfo.invokeMethod("getAll"));
    ASSERT_TRUE(info.isSuccess());
    // std::get throws when the value holds another type, so a reply of the wrong type fails the
    // test as well.
    const auto& map = std::get<toolkit::EncodableMap>(info.value());
    EXPECT_EQ(std::get<std::string>(map.at(toolkit::EncodableValue(std::string("packageName")))),
              "io.pellora.pellora");

    const toolkit::MethodChannel preferences(registry.router_, "io.pellora.plugins/preferences");
    const auto all = QCoro::waitFor(preferences.invokeMethod("getAll"));
    ASSERT_TRUE(all.isSuccess());
    EXPECT_TRUE(std::get<toolkit::EncodableMap>(all.value()).empty());
    // A method the plug-in does not know must still be answered, with a reply kind of its own.
    EXPECT_EQ(QCoro::waitFor(preferences.invokeMethod("unknown")).kind(),
              toolkit::MethodReply::Kind::NotImplemented);
}

} // namespace
} // namespace pellora::host
