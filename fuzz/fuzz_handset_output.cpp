// Arbitrary output reports into the virtual handset, in every model, report length and display
// code page: it must never crash, every answer must be an input report of the handset's own
// length and report id, a refused report must change nothing it shows, and every display text
// must stay within its bounds as valid UTF-8.
//
// Input: byte 0 chooses the model (modulo the model count), bit 0 of byte 1 the 6-byte reports,
// bits 1..3 the display code page; the rest is cut into output reports of the handset's length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "sim/handset_config.h"
#include "sim/handset_model.h"
#include "sim/virtual_handset.h"

#include "utf8_check.h"

namespace {

using namespace kolm::sim;

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::array kModels{HandsetModel::Mcu128, HandsetModel::Mcu129,  HandsetModel::Mcu130,
                             HandsetModel::Scan4x4, HandsetModel::Scan4x5, HandsetModel::Scan2x3,
                             HandsetModel::Scan2x2, HandsetModel::Scan1x8, HandsetModel::ScanMatrix};
constexpr std::array kCodePages{"WINDOWS-1252", "UTF-16LE", "CP936", "BIG5", "SHIFT_JIS", "CP1251", "ISO-8859-7",
                                "UTF-8"};

void RequireDisplaySound(const HandsetDisplay& display) {
    for (int item = 0; item < HandsetDisplay::kItemCount; ++item) {
        if (const auto& shown = display.text(item)) Require(kolm::fuzz::IsStrictUtf8(shown->utf8) && shown->bytes.size() <= HandsetDisplay::kMaxTextBytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    HandsetConfig config;
    config.model = kModels[data[0] % kModels.size()];
    config.inputReportLength = (data[1] & 1) != 0 ? kLongReportLength : kShortReportLength;
    config.displayCodePage = kCodePages[(data[1] >> 1) % kCodePages.size()];
    std::string problem;
    const std::unique_ptr<VirtualHandset> handset = VirtualHandset::Create(config, problem);
    if (!handset) return 0;

    const std::size_t length = config.effectiveOutputLength();
    std::span<const std::uint8_t> rest(data + 2, size - 2);
    while (rest.size() >= length) {
        const std::span<const std::uint8_t> report = rest.first(length);
        rest = rest.subspan(length);
        const bool refused = !handset->outputReportProblem(report).empty();
        const std::uint8_t ledsBefore = handset->ledWord();
        const std::vector<Report> answers = handset->onOutputReport(report);
        if (refused) Require(answers.empty() && handset->ledWord() == ledsBefore);
        for (const Report& answer : answers) {
            Require(answer.size() == config.inputReportLength && answer[0] == config.reportId());
        }
    }
    RequireDisplaySound(handset->display());
    return 0;
}
