/*
 * Answers the fake handset driver's property calls from in-memory state. getProperty and
 * setProperty route property 24 and the file property to their query handling, and every other id
 * to the byte blocks in blocks_. Both log each call in requests_, refused calls included. A query
 * takes two steps: a set stores it as pending, and the next matching get answers it and clears it.
 */
#include "fake_handset_driver.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace kolm::platform::fake {
namespace {

constexpr std::uint32_t kVoiceEffectSwitch = 16;
constexpr std::uint32_t kVoiceEffectItem = 24;
constexpr std::uint32_t kFilePlayRecord = driver_file::kPropertyId;
constexpr std::uint32_t kEchoCancellation = 100;
constexpr std::uint32_t kMicArray = 103;

constexpr std::uint32_t kQueryBit = 0x8000'0000U;

// Reads four bytes little-endian: 01 00 00 00 gives 1, and FF FF FF FF gives -1.
std::int32_t Int32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

void PutInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

FakeHandsetDriver::FakeHandsetDriver() {
    blocks_[kEchoCancellation] = std::vector<std::uint8_t>(40, 0);
    blocks_[kMicArray] = std::vector<std::uint8_t>(4, 0);
    blocks_[kVoiceEffectSwitch] = std::vector<std::uint8_t>(8, 0);
}

std::optional<std::string> FakeHandsetDriver::findInterface() {
    // An absent or failing driver exposes no interface path.
    if (!present_ || failing_) return std::nullopt;
    return std::string(kInterfacePath);
}

bool FakeHandsetDriver::getProperty(const std::string& path, std::uint32_t id, std::span<std::uint8_t> data) {
    bool answered = false;
    if (accepts(path)) {
        if (id == kVoiceEffectItem) {
            answered = answerVoiceEffectQuery(data);
        } else if (id == kFilePlayRecord) {
            answered = answerFileQuery(data);
        } else if (const auto found = blocks_.find(id); found != blocks_.end() && found->second.size() == data.size()) {
            std::copy(found->second.begin(), found->second.end(), data.begin());
            answered = true;
        }
    }
    // The request is logged after answering, so a successful get records the bytes it wrote out.
    requests_.push_back(Request{false, id, answered ? std::vector<std::uint8_t>(data.begin(), data.end())
                                                    : std::vector<std::uint8_t>{}});
    return answered;
}

bool FakeHandsetDriver::setProperty(const std::string& path, std::uint32_t id, std::span<const std::uint8_t> data) {
    // The set is logged before any check, so refused sets appear in requests() too.
    requests_.push_back(Request{true, id, std::vector<std::uint8_t>(data.begin(), data.end())});
    if (!accepts(path)) return false;
    if (id == kVoiceEffectItem) {
        if (data.size() != 8) return false;
        const std::int32_t item = Int32At(data, 0);
        // A query keeps the full value, bit 31 included, and replaces any earlier pending query.
        if ((static_cast<std::uint32_t>(item) & kQueryBit) != 0) {
            pendingVoiceEffectQuery_ = item;
        } else {
            voiceEffectItems_[item] = Int32At(data, 4);
        }
        return true;
    }
    if (id == kFilePlayRecord) {
        const auto request = driver_file::Decode(data);
        if (!request) return false;
        fileQueryPending_ = request->type == driver_file::RequestType::kQuery;
        return true;
    }
    // An unknown id gets an empty block here, which takes any size. After that, sets must keep the
    // stored size.
    auto& stored = blocks_[id];
    if (!stored.empty() && stored.size() != data.size()) return false;
    stored.assign(data.begin(), data.end());
    return true;
}

bool FakeHandsetDriver::answerVoiceEffectQuery(std::span<std::uint8_t> data) {
    if (!pendingVoiceEffectQuery_ || data.size() != 8) return false;
    const std::int32_t query = *pendingVoiceEffectQuery_;
    // The pending query is cleared before answering, so each query answers one get.
    pendingVoiceEffectQuery_.reset();
    std::int32_t value = -1;
    if (voiceEffectsSupported_) {
        // The answer echoes the query, bit 31 still set, then the item's value, or 0 for an item
        // never set. After item 5 was set to 3, a query for item 5 answers 3.
        const auto item = static_cast<std::int32_t>(static_cast<std::uint32_t>(query) & ~kQueryBit);
        value = voiceEffectItem(item).value_or(0);
    }
    PutInt32(data, 0, query);
    PutInt32(data, 4, value);
    return true;
}

bool FakeHandsetDriver::answerFileQuery(std::span<std::uint8_t> data) {
    if (!fileQueryPending_ || data.size() != driver_file::kBlockSize) return false;
    fileQueryPending_ = false;
    driver_file::SetQueryAnswer(data.first<driver_file::kBlockSize>(), fileQueryAnswer_);
    return true;
}

std::optional<std::vector<std::uint8_t>> FakeHandsetDriver::block(std::uint32_t id) const {
    const auto found = blocks_.find(id);
    if (found == blocks_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int32_t> FakeHandsetDriver::voiceEffectItem(std::int32_t item) const {
    const auto found = voiceEffectItems_.find(item);
    if (found == voiceEffectItems_.end()) return std::nullopt;
    return found->second;
}

std::vector<FakeHandsetDriver::Request> FakeHandsetDriver::sets() const {
    std::vector<Request> result;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(result),
                 [](const Request& request) { return request.set; });
    return result;
}

std::vector<driver_file::Request> FakeHandsetDriver::fileRequests() const {
    std::vector<driver_file::Request> result;
    for (const Request& sent : requests_) {
        // Decodes from the logged set bytes, so a set refused for its path is listed too when its
        // bytes decode.
        if (!sent.set || sent.id != kFilePlayRecord) continue;
        if (auto request = driver_file::Decode(sent.bytes)) result.push_back(std::move(*request));
    }
    return result;
}

}  // namespace kolm::platform::fake
