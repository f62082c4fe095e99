/*
 * Maps window handles and window identities to bus names and back. A handle becomes the window
 * prefix plus 16 lowercase hex digits. An identity becomes the identity prefix plus a 64-bit hash
 * of its class name and title, so equal identities share one name.
 */
#include "linux/dbus_names.h"

#include <string_view>

namespace kolm::platform::linux_backend::dbus {

namespace {
constexpr const char* kWindowPrefix = "net.kolm.Desktop.W";

QString withHexSuffix(const char* prefix, std::uint64_t value) {
    // Fixed width: handle 0x1a becomes "000000000000001a".
    return QLatin1String(prefix) + QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0'));
}

void hashInto(std::uint64_t& hash, std::string_view text) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
}
}  // namespace

QString windowServiceName(WindowHandle handle) { return withHexSuffix(kWindowPrefix, handle); }

std::optional<WindowHandle> windowOfServiceName(const QString& name) {
    const QLatin1String prefix(kWindowPrefix);
    if (name.size() != prefix.size() + 16 || !name.startsWith(prefix)) return std::nullopt;
    bool ok = false;
    const WindowHandle handle = name.mid(prefix.size()).toULongLong(&ok, 16);
    // The round trip refuses names the formatter never produces, such as ones with uppercase hex
    // digits.
    if (!ok || windowServiceName(handle) != name) return std::nullopt;
    return handle;
}

QString identityServiceName(const WindowIdentity& identity) {
    return withHexSuffix("net.kolm.Desktop.I", identityHash(identity));
}

std::uint64_t identityHash(const WindowIdentity& identity) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hashInto(hash, identity.className);
    // The separator keeps ("ab","c") and ("a","bc") from hashing alike.
    hashInto(hash, "\n");
    hashInto(hash, identity.title);
    return hash;
}

}  // namespace kolm::platform::linux_backend::dbus
