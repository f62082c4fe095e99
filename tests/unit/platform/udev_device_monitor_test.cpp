/*
 * Tests how udev events become arrivals and removals. Only hidraw nodes and sound card nodes, on
 * add or remove, are kept. A kept sound card event also carries its USB ids as text when both ids
 * are well-formed.
 */
#include "linux/udev_device_monitor.h"

#include <gtest/gtest.h>

namespace kolm::platform::linux_backend {
namespace {

TEST(ClassifyUdevEvent, CountsHidrawNodesAndSoundCardsComingAndGoing) {
    struct Case {
        const char* subsystem;
        const char* sysname;
        const char* action;
        std::optional<DeviceInterfaceClass> interfaceClass;
        bool arrived;
    };
    // A missing interface class means the event is dropped, and arrived is checked only for kept
    // events.
    const Case cases[] = {
        {"hidraw", "hidraw3", "add", DeviceInterfaceClass::Hid, true},
        {"hidraw", "hidraw3", "remove", DeviceInterfaceClass::Hid, false},
        {"sound", "card2", "add", DeviceInterfaceClass::Audio, true},
        {"sound", "card2", "remove", DeviceInterfaceClass::Audio, false},
        // The card's own nodes come and go with it.
        {"sound", "pcmC2D0p", "add", std::nullopt, false},
        {"sound", "controlC2", "remove", std::nullopt, false},
        {"hidraw", "hidraw3", "change", std::nullopt, false},
        {"hidraw", "hidraw3", "bind", std::nullopt, false},
        {"usb", "1-2", "add", std::nullopt, false},
        {"", "", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.subsystem << " " << c.sysname << " " << c.action);
        const auto event = ClassifyUdevEvent(c.subsystem, c.sysname, c.action);
        ASSERT_EQ(event.has_value(), c.interfaceClass.has_value());
        if (!event) continue;
        EXPECT_EQ(event->interfaceClass, *c.interfaceClass);
        EXPECT_EQ(event->arrived, c.arrived);
    }
}

TEST(ClassifyUdevEvent, NamesTheUsbDeviceOfASoundCard) {
    struct Case {
        const char* subsystem;
        const char* vendorId;
        const char* modelId;
        const char* usbIdText;
    };
    // Ids arrive in lower case and come out upper case, as VID_1209&PID_4B4D. A hidraw event gets
    // no id text even when ids are given.
    const Case cases[] = {
        {"sound", "1209", "4b4d", "VID_1209&PID_4B4D"},
        {"sound", "", "", ""},           // not a USB card, or udev did not keep its ids
        {"sound", "12g9", "4b4d", ""},   // malformed
        {"sound", "1209", "4b4d5", ""},  // too long
        {"hidraw", "1209", "4b4d", ""},  // HID nodes are not told apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.subsystem << " " << c.vendorId << ":" << c.modelId);
        // The sysname matches the subsystem, so every case is a kept event and only the id text
        // varies. The ids follow the action as extra arguments.
        const auto event = ClassifyUdevEvent(c.subsystem, c.subsystem == std::string_view("sound") ? "card2" : "hidraw3",
                                             "remove", c.vendorId, c.modelId);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->usbIdText, c.usbIdText);
    }
}

}  // namespace
}  // namespace kolm::platform::linux_backend
