#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/ini_document.h"

namespace kolm::shared {

// Bounds on what is taken for a settings file. A larger file is treated as unreadable: reads give
// their defaults and writes fail, so a damaged file is never replaced by a truncated copy.
inline constexpr std::size_t kMaxSettingsFileBytes = 16U * 1024U * 1024U;
inline constexpr std::size_t kMaxSettingsFileLines = 256U * 1024U;

// The profile functions over INI files shared with another program that writes them at the same
// time. Reading and writing follow IniDocument's classic rules.
//
// Reads come from a parsed copy per file, kept until the file changes: a read of an unchanged file
// costs one stat(). A missing or unreadable file reads as empty (every read gives its default).
//
// A write is atomic for the other program: under an exclusive lock on "<file>.lock" it re-reads the
// current file (so a change the other program made meanwhile is kept), applies the change, and
// replaces the file with a complete owner-only (0600) copy. The folder must exist. A change that
// leaves the text as it was does not rewrite the file.
//
// One thread at a time may use an object; the processes coordinate through the lock and rename. A
// write waits for the lock at most lockTimeout() (kLockTimeout unless set): a program that keeps the
// lock makes the write fail, as any other failure to write does, instead of hanging the writer.
class ProfileFiles {
public:
    ProfileFiles();
    ~ProfileFiles();
    ProfileFiles(ProfileFiles&&) noexcept;
    ProfileFiles& operator=(ProfileFiles&&) noexcept;

    std::string readText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         std::string_view fallback);
    int readInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback);
    // The value cut like readText, or nothing when the key is missing.
    std::optional<std::string> find(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key);
    // The value as IniDocument::find reads it, not cut: what IniChange::writeIfUnchanged expects.
    std::optional<std::string> findWhole(const std::filesystem::path& file, std::string_view section,
                                         std::string_view key);

    // The file as parsed now (read again when it changed on disk), for a reader that looks up many
    // keys at once without checking the file for each. Valid until the next call on this object.
    const IniDocument& document(const std::filesystem::path& file) { return current(file); }

    bool writeText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value);
    bool deleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key);
    bool deleteSection(const std::filesystem::path& file, std::string_view section);
    // All changes in one locked rewrite, applied in order. Nothing is written when one of them is
    // not writable (IsWritableChange).
    bool apply(const std::filesystem::path& file, std::span<const IniChange> changes);

    static constexpr std::chrono::milliseconds kLockTimeout{2000};
    std::chrono::milliseconds lockTimeout() const { return lockTimeout_; }
    void setLockTimeout(std::chrono::milliseconds timeout) { lockTimeout_ = timeout; }

    // How many times a file's content was parsed; lets tests see that the parsed copy is reused.
    std::uint64_t parseCount() const { return parseCount_; }

private:
    struct ParsedFile;

    std::unique_ptr<ParsedFile> load(const std::filesystem::path& file);
    const IniDocument& current(const std::filesystem::path& file);

    std::unordered_map<std::string, std::unique_ptr<ParsedFile>> files_;
    std::uint64_t parseCount_ = 0;
    std::chrono::milliseconds lockTimeout_ = kLockTimeout;
};

}  // namespace kolm::shared
