/*
 * Keeps one parsed INI document per file path and parses a file again only when a stat shows its
 * stamp or status changed. Reads go through current(), which returns the cached document. Changes
 * go through apply(), which takes a lock file beside the settings file, refreshes its copy under
 * the lock, applies the changes and writes the whole document back atomically. Files over the byte
 * or line limit are cached as unreadable and are never rewritten.
 */
#include "shared/profile_files.h"

#include <algorithm>

#include "file_io.h"

namespace kolm::shared {

namespace {

// The suffix goes onto the native string, so "settings.ini" locks through "settings.ini.lock".
std::filesystem::path LockFileOf(const std::filesystem::path& file) { return file.native() + ".lock"; }

// Used both for text read and for text about to be written; the newline count must stay below
// kMaxSettingsFileLines.
bool WithinLimits(std::string_view bytes) {
    return bytes.size() <= kMaxSettingsFileBytes &&
           static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) < kMaxSettingsFileLines;
}

}  // namespace

struct ProfileFiles::ParsedFile {
    file_io::FileStatus status = file_io::FileStatus::kAbsent;
    // Of the content taken (also of a file refused for its size, so it is not read again).
    std::optional<file_io::FileStamp> stamp;
    IniDocument document;

    // A present file matches only the stamp it was read with; an absent or unreadable one stays
    // current as long as the stat reports the same status.
    bool isCurrent(const file_io::StatResult& now) const {
        if (now.status == file_io::FileStatus::kPresent) {
            return stamp && *stamp == now.stamp;
        }
        return now.status == status;
    }
};

ProfileFiles::ProfileFiles() = default;
ProfileFiles::~ProfileFiles() = default;
ProfileFiles::ProfileFiles(ProfileFiles&&) noexcept = default;
ProfileFiles& ProfileFiles::operator=(ProfileFiles&&) noexcept = default;

// The document stays empty unless the file is present and within limits. parseCount_ rises only
// when a parse really happens, so cache hits leave it unchanged.
std::unique_ptr<ProfileFiles::ParsedFile> ProfileFiles::load(const std::filesystem::path& file) {
    auto parsed = std::make_unique<ParsedFile>();
    const file_io::ReadResult read = file_io::ReadWholeFile(file, kMaxSettingsFileBytes);
    parsed->status = read.status;
    parsed->stamp = read.stamp;
    if (read.status == file_io::FileStatus::kPresent) {
        if (WithinLimits(read.bytes)) {
            parsed->document = IniDocument::parse(read.bytes);
            ++parseCount_;
        } else {
            // The stamp is kept, so isCurrent holds until the file changes, and apply refuses to
            // overwrite it.
            parsed->status = file_io::FileStatus::kUnreadable;
        }
    }
    return parsed;
}

const IniDocument& ProfileFiles::current(const std::filesystem::path& file) {
    // operator[] inserts an empty slot on first use, which the null check below then fills.
    std::unique_ptr<ParsedFile>& parsed = files_[file.native()];
    // Every read stats the file once; the cached copy survives only while isCurrent holds.
    if (!parsed || !parsed->isCurrent(file_io::StatFile(file))) {
        parsed = load(file);
    }
    return parsed->document;
}

std::string ProfileFiles::readText(const std::filesystem::path& file, std::string_view section,
                                   std::string_view key, std::string_view fallback) {
    return current(file).readText(section, key, fallback);
}

int ProfileFiles::readInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          int fallback) {
    return current(file).readInt(section, key, fallback);
}

std::optional<std::string> ProfileFiles::find(const std::filesystem::path& file, std::string_view section,
                                              std::string_view key) {
    const auto value = current(file).find(section, key);
    if (!value) {
        return std::nullopt;
    }
    // Values longer than kMaxProfileText are cut to that length; findWhole returns them in full.
    return std::string(value->substr(0, kMaxProfileText));
}

std::optional<std::string> ProfileFiles::findWhole(const std::filesystem::path& file, std::string_view section,
                                                   std::string_view key) {
    const auto value = current(file).find(section, key);
    if (!value) {
        return std::nullopt;
    }
    return std::string(*value);
}

bool ProfileFiles::writeText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view value) {
    const IniChange change = IniChange::write(section, key, value);
    // A span of one change, so single edits share the locking and writing path of apply.
    return apply(file, std::span(&change, 1));
}

bool ProfileFiles::deleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    const IniChange change = IniChange::deleteKey(section, key);
    return apply(file, std::span(&change, 1));
}

bool ProfileFiles::deleteSection(const std::filesystem::path& file, std::string_view section) {
    const IniChange change = IniChange::deleteSection(section);
    return apply(file, std::span(&change, 1));
}

bool ProfileFiles::apply(const std::filesystem::path& file, std::span<const IniChange> changes) {
    // One unwritable change refuses the whole batch before the lock is taken or anything is
    // touched.
    if (!std::all_of(changes.begin(), changes.end(), IsWritableChange)) {
        return false;
    }
    const file_io::ExclusiveFileLock lock(LockFileOf(file), lockTimeout_);
    if (!lock.locked()) {
        return false;
    }
    // Under the lock the file changes only through us, so the copy taken here is the one we replace.
    // It leaves the cache meanwhile and returns only once the file holds it.
    std::unique_ptr<ParsedFile> parsed;
    if (const auto cached = files_.find(file.native()); cached != files_.end()) {
        parsed = std::move(cached->second);
        files_.erase(cached);
    }
    // The stat is repeated under the lock because another process may have written the file since
    // this copy was cached.
    if (!parsed || !parsed->isCurrent(file_io::StatFile(file))) {
        parsed = load(file);
    }
    // An absent file goes on with an empty document and is created by the write.
    if (parsed->status == file_io::FileStatus::kUnreadable) {
        return false;
    }
    bool changed = false;
    for (const IniChange& change : changes) {
        // Every change is applied even after one has changed the document; changed records whether
        // any did, so a batch that changes nothing writes nothing.
        changed = parsed->document.apply(change) || changed;
    }
    if (changed) {
        const std::string bytes = parsed->document.serialize();
        // On this failure, as on the ones above, the edited copy is dropped instead of cached, so
        // the next read parses the file from disk.
        if (!WithinLimits(bytes) || !file_io::ReplaceFileAtomically(file, bytes)) {
            return false;
        }
        const file_io::StatResult written = file_io::StatFile(file);
        if (written.status != file_io::FileStatus::kPresent) {
            return true;  // written; the next read parses it again
        }
        parsed->status = written.status;
        // The new stamp makes the cached document current for the file just written, sparing the
        // next read a parse.
        parsed->stamp = written.stamp;
    }
    files_[file.native()] = std::move(parsed);
    return true;
}

}  // namespace kolm::shared
