// Arbitrary text as the setting values both programs convert: hexadecimal words, scan modes, key
// action names, USB id texts and the manager's profile texts. No conversion may crash; a USB id
// text that is accepted must print back to an equal text, and profile text must survive the trip
// through the manager's strings.
//
// Input: the value's text (at most 4096 bytes are looked at).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/profile_text.h"
#include "device/device_config.h"
#include "device/key_actions.h"
#include "platform/usb_id_text.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kMaxValue = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), std::min(size, kMaxValue));
    using namespace kolm;

    (void)middleware::ParseHex16(text);
    (void)middleware::ScanModeFromText(text);
    (void)middleware::ActionFromName(text);
    (void)middleware::IsPlainFileName(text);

    if (const auto ids = platform::ParseUsbIdText(text)) {
        const std::string printed = platform::UsbIdText(*ids);
        const auto again = platform::ParseUsbIdText(printed);
        Require(again && again->vendorId == ids->vendorId && again->productId == ids->productId);
    }

    // The manager reads settings bytes into its strings and writes them back: a UTF-8 value must
    // come back byte for byte.
    const std::string bytes(text);
    const std::string back = manager::ToProfileText(manager::FromProfileText(bytes));
    if (QString::fromUtf8(bytes).toUtf8() == QByteArray::fromStdString(bytes)) Require(back == bytes);
    return 0;
}
