#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/driver_file_request.h"
#include "platform/handset_driver.h"

namespace kolm::platform::fake {

// An in-memory handset audio driver that records every property request.
//
// Properties hold byte blocks (little-endian 32-bit values): a get copies the block when the sizes
// match, a set replaces it. Echo cancellation (100, 10 values), microphone array (103), and the
// voice-effect switch (16, 2 values) start zeroed. Voice-effect items (24) are kept one value per
// item; a set whose item has bit 31 set is a query, answered by the next get of 24 as (item, value),
// or (item, -1) when voice effects are switched off. File play/record requests (47) are read as the
// real driver reads them (a malformed block is refused); a query is answered in the path field by
// the next get of 47.
class FakeHandsetDriver final : public HandsetDriverAccess {
public:
    static constexpr char kInterfacePath[] = "fake:handset-driver";

    struct Request {
        bool set = false;  // false: get
        std::uint32_t id = 0;
        std::vector<std::uint8_t> bytes;  // a get's bytes are what it answered (empty when refused)
        bool operator==(const Request&) const = default;
    };

    FakeHandsetDriver();

    std::optional<std::string> findInterface() override;
    bool getProperty(const std::string& path, std::uint32_t id, std::span<std::uint8_t> data) override;
    bool setProperty(const std::string& path, std::uint32_t id, std::span<const std::uint8_t> data) override;

    // Without it the driver is absent: findInterface finds nothing and every request fails.
    void setPresent(bool present) { present_ = present; }
    void setVoiceEffectsSupported(bool supported) { voiceEffectsSupported_ = supported; }
    // Makes every request fail (a driver that stopped answering).
    void setFailing(bool failing) { failing_ = failing; }
    void setBlock(std::uint32_t id, std::vector<std::uint8_t> bytes) { blocks_[id] = std::move(bytes); }
    void setFileQueryAnswer(std::int32_t answer) { fileQueryAnswer_ = answer; }

    std::optional<std::vector<std::uint8_t>> block(std::uint32_t id) const;
    // The value last set for a voice-effect item.
    std::optional<std::int32_t> voiceEffectItem(std::int32_t item) const;
    const std::vector<Request>& requests() const { return requests_; }
    std::vector<Request> sets() const;
    // Every file play/record request the driver took, decoded.
    std::vector<driver_file::Request> fileRequests() const;
    void clearRequests() { requests_.clear(); }

private:
    bool answerVoiceEffectQuery(std::span<std::uint8_t> data);
    bool answerFileQuery(std::span<std::uint8_t> data);
    bool accepts(const std::string& path) const { return present_ && !failing_ && path == kInterfacePath; }

    bool present_ = true;
    bool voiceEffectsSupported_ = true;
    bool failing_ = false;
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
    std::map<std::int32_t, std::int32_t> voiceEffectItems_;
    std::optional<std::int32_t> pendingVoiceEffectQuery_;
    bool fileQueryPending_ = false;
    std::int32_t fileQueryAnswer_ = 0;
    std::vector<Request> requests_;
};

}  // namespace kolm::platform::fake
