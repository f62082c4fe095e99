#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolm::middleware {

// The character set of display texts when the handset takes Unicode.
inline constexpr std::string_view kMcuUnicodeEncoding = "UTF-16LE";

// Converts UTF-8 text into the bytes the handset's display takes, in the iconv character set
// `encoding` ("WINDOWS-1252", kMcuUnicodeEncoding, ...). A character the set lacks, and a byte
// sequence that is not UTF-8, each become one '?'. With a set iconv does not know, ASCII is kept
// and everything else becomes '?'.
// The result holds at most `maxBytes` bytes: the text is cut after the last whole character that
// fits (a multi-byte character or a UTF-16 surrogate pair is kept whole or left out).
std::string EncodeMcuText(std::string_view utf8, std::string_view encoding,
                          std::size_t maxBytes = std::string::npos);

}  // namespace kolm::middleware
