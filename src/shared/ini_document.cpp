/*
 * Parses INI text into sections of lines and edits it in place, keeping each line's original text
 * and line-break style so that serialize gives back untouched parts byte for byte. Section 0 holds
 * whatever comes before the first header and has no header of its own. Repeated section names and
 * repeated keys are linked in chains whose first entry is the visible one; deleting it exposes the
 * next. Removal only marks lines and sections, so the indices held by the chains stay valid.
 * Writes are checked by the IsWritable helpers, and apply carries out IniChange values, with
 * kWriteIfUnchanged as a compare-and-set.
 */
#include "shared/ini_document.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "ascii.h"

namespace kolm::shared {

namespace {

// The UTF-8 byte order mark: parse records it and serialize puts it back in front.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only ';' starts a comment: the classic reader takes a '#' line as an ordinary key.
bool IsCommentStart(char c) { return c == ';'; }

// The explicit length 3 puts the NUL into the set; a plain literal would stop before it.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsBlankLine(std::string_view text) { return ascii::TrimBlanks(text).empty(); }

// One pair of matching quotes around the whole value goes, as the classic reader does.
std::string_view Unquote(std::string_view value) {
    // "'a'" gives a; "\"a'" stays as it is because its ends differ; a lone quote character stays
    // too.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The text a value is stored as so that the reader, which trims blanks and takes off one pair of
// enclosing quotes, gets the value back as it was given: a value with blanks at an end, or one
// that is itself enclosed in quotes, is stored inside a pair of double quotes. Other values are
// stored as they are, as the classic writer does.
std::string StoredValue(std::string_view value) {
    // " x" is stored as "\" x\"", and "\"q\"" as "\"\"q\"\"" so that the reader strips only the
    // outer pair; an empty value stays empty.
    const bool blankEnd = !value.empty() && (ascii::IsBlank(value.front()) || ascii::IsBlank(value.back()));
    if (!blankEnd && Unquote(value) == value) return std::string(value);
    std::string stored;
    stored.reserve(value.size() + 2);
    stored += '"';
    stored += value;
    stored += '"';
    return stored;
}

// Concatenation without operator+ chains (which also trip a false GCC 12 -Wrestrict at -O3).
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

// The value ends at its first NUL, as a C string would.
std::string_view CutAtNul(std::string_view value) {
    const auto nul = value.find('\0');
    return nul == std::string_view::npos ? value : value.substr(0, nul);
}

}  // namespace

// Fields a kind does not use stay empty; expected matters only for kWriteIfUnchanged.
IniChange IniChange::write(std::string_view section, std::string_view key, std::string_view value) {
    return IniChange{Kind::kWrite, std::string(section), std::string(key), std::string(value), {}};
}

IniChange IniChange::writeIfUnchanged(std::string_view section, std::string_view key,
                                      std::optional<std::string> expected, std::string_view value) {
    return IniChange{Kind::kWriteIfUnchanged, std::string(section), std::string(key), std::string(value),
                     std::move(expected)};
}

IniChange IniChange::replace(std::string_view section, std::string_view key, std::string_view value) {
    return IniChange{Kind::kReplace, std::string(section), std::string(key), std::string(value), {}};
}

IniChange IniChange::deleteKey(std::string_view section, std::string_view key) {
    return IniChange{Kind::kDeleteKey, std::string(section), std::string(key), {}, {}};
}

IniChange IniChange::deleteSection(std::string_view section) {
    return IniChange{Kind::kDeleteSection, std::string(section), {}, {}, {}};
}

// A section name must come back unchanged from parse: the parser trims blanks, and a ']' would end
// the header early.
bool IsWritableSectionName(std::string_view section) {
    return !section.empty() && ascii::TrimBlanks(section) == section && !HasLineBreakOrNul(section) &&
           section.find(']') == std::string_view::npos;
}

// An '=' would split the key, a leading '[' would make the line a header and a leading ';' would
// make it a comment.
bool IsWritableKeyName(std::string_view key) {
    return !key.empty() && ascii::TrimBlanks(key) == key && !HasLineBreakOrNul(key) &&
           key.find('=') == std::string_view::npos && key.front() != '[' && !IsCommentStart(key.front());
}

bool IsWritableValue(std::string_view value) { return !HasLineBreakOrNul(value); }

// Deletes carry no value, so only their names are checked.
bool IsWritableChange(const IniChange& change) {
    switch (change.kind) {
    case IniChange::Kind::kWrite:
    case IniChange::Kind::kWriteIfUnchanged:
    case IniChange::Kind::kReplace:
        return IsWritableSectionName(change.section) && IsWritableKeyName(change.key) &&
               IsWritableValue(change.value);
    case IniChange::Kind::kDeleteKey:
        return IsWritableSectionName(change.section) && IsWritableKeyName(change.key);
    case IniChange::Kind::kDeleteSection:
        return IsWritableSectionName(change.section);
    }
    // Reached only for a kind outside the enum.
    return false;
}

// Only trailing blanks go: "  abc  " gives "  abc".
std::string_view ProfileDefault(std::string_view fallback) {
    while (!fallback.empty() && ascii::IsBlank(fallback.back())) {
        fallback.remove_suffix(1);
    }
    return fallback;
}

// "  -12x" skips the blanks, reads the sign and stops at 'x', giving -12; "4294967297" wraps to 1;
// "" and "abc" give 0. Any byte up to ' ', control characters included, counts as leading space.
int ParseProfileInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Unsigned arithmetic: overflow wraps (well defined) exactly like the classic accumulator.
    std::uint32_t total = 0;
    for (; pos < text.size() && ascii::IsDigit(text[pos]); ++pos) {
        total = total * 10U + static_cast<std::uint32_t>(text[pos] - '0');
    }
    if (negative) {
        // Negation in unsigned arithmetic, so that after the cast "-5" gives -5 without signed
        // overflow.
        total = 0U - total;
    }
    return static_cast<int>(total);
}

std::size_t IniDocument::NoCaseHash::operator()(std::string_view text) const {
    // The 64-bit offset basis and prime are fed lowercased bytes, so names that differ only in
    // case hash alike, as NoCaseEqual requires.
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(ascii::ToLower(c));
        hash *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(hash);
}

bool IniDocument::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return ascii::EqualsNoCase(a, b);
}

// Section 0 starts the document; serialize never emits its header.
IniDocument::IniDocument() { sections_.emplace_back(); }

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument document;
    if (bytes.starts_with(kByteOrderMark)) {
        document.byteOrderMark_ = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    while (!bytes.empty()) {
        // LF, CR LF and a lone CR each end a line, as they do for the classic reader.
        const auto lineBreak = bytes.find_first_of("\r\n");
        const std::string_view text = bytes.substr(0, lineBreak);
        NewLine newLine = NewLine::kNone;
        // A last line with no break keeps kNone, so serialize adds none after it.
        if (lineBreak == std::string_view::npos) {
            bytes = {};
        } else if (bytes[lineBreak] == '\n') {
            newLine = NewLine::kLf;
            bytes.remove_prefix(lineBreak + 1);
        } else if (lineBreak + 1 < bytes.size() && bytes[lineBreak + 1] == '\n') {
            newLine = NewLine::kCrLf;
            bytes.remove_prefix(lineBreak + 2);
        } else {
            newLine = NewLine::kCr;
            bytes.remove_prefix(lineBreak + 1);
        }
        // The first break seen becomes the style for lines added later.
        if (document.newLine_ == NewLine::kNone) {
            document.newLine_ = newLine;
        }
        document.addParsedLine(text, newLine);
    }
    // The last section's trailing blank lines go to its closingBlanks, as each earlier section's
    // do in startSection.
    moveClosingBlanks(document.sections_.back());
    return document;
}

void IniDocument::addParsedLine(std::string_view text, NewLine newLine) {
    Line line{std::string(text), newLine};
    const std::string_view trimmed = ascii::TrimBlanks(text);
    // A header needs a ']'; "[abc" without one is handled like any other line.
    if (trimmed.starts_with('[')) {
        const auto close = trimmed.find(']');
        if (close != std::string_view::npos) {
            // The name is the trimmed text between '[' and the first ']'; anything after ']' stays
            // in the line's text but is ignored.
            startSection(std::move(line), ascii::TrimBlanks(trimmed.substr(1, close - 1)));
            return;
        }
    }
    const auto equals = text.find('=');
    // Comments, blank lines, lines without '=' and lines with an empty key such as "=x" stay
    // kOther and are kept verbatim.
    if (!trimmed.empty() && !IsCommentStart(trimmed.front()) && equals != std::string_view::npos) {
        const std::string_view key = ascii::TrimBlanks(text.substr(0, equals));
        if (!key.empty()) {
            const std::string_view rest = text.substr(equals + 1);
            const std::string_view value = ascii::TrimBlanks(rest);
            line.kind = LineKind::kKey;
            line.keyBegin = static_cast<std::uint32_t>(key.data() - text.data());
            line.keyLength = static_cast<std::uint32_t>(key.size());
            // An empty value points just after '=', so a later write inserts there: in "a=   ",
            // valueBegin is 2 with length 0, and writing "v" gives "a=v   ".
            line.valueBegin = static_cast<std::uint32_t>(value.empty() ? equals + 1 : value.data() - text.data());
            line.valueLength = static_cast<std::uint32_t>(value.size());
        }
    }
    Section& section = sections_.back();
    section.lines.push_back(std::move(line));
    if (section.lines.back().kind == LineKind::kKey) {
        indexKey(section, section.lines.size() - 1);
    }
}

// The previous section gives up its trailing blanks first. A repeated name is chained through
// nextSameName, and lookups keep using the first section of that name.
void IniDocument::startSection(Line header, std::string_view name) {
    moveClosingBlanks(sections_.back());
    const std::size_t index = sections_.size();
    sections_.emplace_back();
    sections_.back().header = std::move(header);
    auto [chain, inserted] = sectionIndex_.try_emplace(std::string(name), SectionChain{index, index});
    if (!inserted) {
        sections_[chain->second.last].nextSameName = index;
        chain->second.last = index;
    }
}

// With lines [a=1, "", ""], lines become [a=1] and both blanks move to closingBlanks, so keys
// appended later land before the blank separator. They are inserted at the front so that blanks
// already held stay after them.
void IniDocument::moveClosingBlanks(Section& section) {
    auto firstClosing = section.lines.end();
    while (firstClosing != section.lines.begin() && std::prev(firstClosing)->kind == LineKind::kOther &&
           IsBlankLine(std::prev(firstClosing)->text)) {
        --firstClosing;
    }
    section.closingBlanks.insert(section.closingBlanks.begin(), std::make_move_iterator(firstClosing),
                                 std::make_move_iterator(section.lines.end()));
    section.lines.erase(firstClosing, section.lines.end());
}

// A repeated key in one section is chained through nextSameKey; the first line stays the visible
// one.
void IniDocument::indexKey(Section& section, std::size_t lineIndex) {
    Line& line = section.lines[lineIndex];
    const std::string_view key = std::string_view(line.text).substr(line.keyBegin, line.keyLength);
    auto [chain, inserted] = section.keys.try_emplace(std::string(key), KeyChain{lineIndex, lineIndex});
    if (!inserted) {
        section.lines[chain->second.last].nextSameKey = lineIndex;
        chain->second.last = lineIndex;
    }
}

// Only the first section of a name is visible to reads and writes.
IniDocument::Section* IniDocument::visibleSection(std::string_view name) {
    const auto chain = sectionIndex_.find(name);
    return chain == sectionIndex_.end() ? nullptr : &sections_[chain->second.first];
}

const IniDocument::Section* IniDocument::visibleSection(std::string_view name) const {
    const auto chain = sectionIndex_.find(name);
    return chain == sectionIndex_.end() ? nullptr : &sections_[chain->second.first];
}

const IniDocument::Line* IniDocument::visibleKeyLine(std::string_view section, std::string_view key) const {
    const Section* found = visibleSection(section);
    if (found == nullptr) {
        return nullptr;
    }
    const auto chain = found->keys.find(key);
    return chain == found->keys.end() ? nullptr : &found->lines[chain->second.first];
}

std::optional<std::string_view> IniDocument::find(std::string_view section, std::string_view key) const {
    const Line* line = visibleKeyLine(section, key);
    if (line == nullptr) {
        return std::nullopt;
    }
    const std::string_view value = std::string_view(line->text).substr(line->valueBegin, line->valueLength);
    // Quotes come off before the NUL cut, so a NUL inside quotes cuts the unquoted text.
    return CutAtNul(Unquote(value));
}

std::string IniDocument::readText(std::string_view section, std::string_view key, std::string_view fallback) const {
    const std::optional<std::string_view> value = find(section, key);
    const std::string_view text = value ? *value : ProfileDefault(fallback);
    // The fallback is used only when the key is missing; a present empty value gives "". The
    // result is cut to kMaxProfileText characters.
    return std::string(text.substr(0, kMaxProfileText));
}

int IniDocument::readInt(std::string_view section, std::string_view key, int fallback) const {
    const auto value = find(section, key);
    // Unlike readText, a present but empty value also gives the fallback.
    if (!value || value->empty()) {
        return fallback;
    }
    return ParseProfileInt(*value);
}

bool IniDocument::write(std::string_view section, std::string_view key, std::string_view value) {
    // False means either a name or value that cannot be written or no change at all.
    if (!IsWritableSectionName(section) || !IsWritableKeyName(key) || !IsWritableValue(value)) {
        return false;
    }
    Section* target = visibleSection(section);
    if (target == nullptr) {
        target = &appendSection(section);
    }
    // The new stored form is compared with the raw text on the line; if they are equal nothing is
    // touched and the result is false. A line reading a="x", written with x, is rewritten as a=x.
    const std::string stored = StoredValue(value);
    const auto chain = target->keys.find(key);
    if (chain == target->keys.end()) {
        appendKeyLine(*target, key, stored);
        return true;
    }
    Line& line = target->lines[chain->second.first];
    if (std::string_view(line.text).substr(line.valueBegin, line.valueLength) == stored) {
        return false;
    }
    // Only the value span changes; the key's spelling and spacing and any blanks after the value
    // stay.
    line.text.replace(line.valueBegin, line.valueLength, stored);
    line.valueLength = static_cast<std::uint32_t>(stored.size());
    return true;
}

bool IniDocument::replace(std::string_view section, std::string_view key, std::string_view value) {
    // Writes only when the key is already visible; otherwise false and nothing is added.
    return find(section, key).has_value() && write(section, key, value);
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key) {
    if (!IsWritableSectionName(section) || !IsWritableKeyName(key)) {
        return false;
    }
    Section* target = visibleSection(section);
    if (target == nullptr) {
        return false;
    }
    const auto chain = target->keys.find(key);
    if (chain == target->keys.end()) {
        return false;
    }
    Line& line = target->lines[chain->second.first];
    // The line is marked and emptied rather than erased, because chains and the key index hold
    // positions in lines. The next duplicate, if any, becomes visible.
    line.kind = LineKind::kRemoved;
    line.text = std::string();
    chain->second.first = line.nextSameKey;
    if (chain->second.first == kNoLine) {
        target->keys.erase(chain);
    }
    return true;
}

bool IniDocument::deleteSection(std::string_view section) {
    if (!IsWritableSectionName(section)) {
        return false;
    }
    const auto chain = sectionIndex_.find(section);
    if (chain == sectionIndex_.end()) {
        return false;
    }
    Section& target = sections_[chain->second.first];
    // The next section of the same name, if any, becomes the visible one.
    chain->second.first = target.nextSameName;
    if (chain->second.first == kNoLine) {
        sectionIndex_.erase(chain);
    }
    // The slot stays in sections_ as an empty removed section, so the indices of later sections in
    // the chains stay valid.
    target = Section{};
    target.removed = true;
    return true;
}

bool IniDocument::apply(const IniChange& change) {
    switch (change.kind) {
    case IniChange::Kind::kWrite:
        return write(change.section, change.key, change.value);
    case IniChange::Kind::kWriteIfUnchanged: {
        const std::optional<std::string_view> current = find(change.section, change.key);
        // An absent expected value requires the key to be absent; a present one must equal the
        // current unquoted value.
        if (current.has_value() != change.expected.has_value() || (current && *current != *change.expected)) {
            return false;  // another writer got there first
        }
        return write(change.section, change.key, change.value);
    }
    case IniChange::Kind::kReplace:
        return replace(change.section, change.key, change.value);
    case IniChange::Kind::kDeleteKey:
        return deleteKey(change.section, change.key);
    case IniChange::Kind::kDeleteSection:
        return deleteSection(change.section);
    }
    return false;
}

IniDocument::Section& IniDocument::appendSection(std::string_view name) {
    // The separator goes to the last section that is not removed.
    if (!lastLineIsBlank()) {
        // The previous section gets a closing blank line, so the files stay readable by eye.
        for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
            if (!it->removed) {
                it->closingBlanks.push_back(makeLine({}));
                break;
            }
        }
    }
    const std::size_t index = sections_.size();
    sections_.emplace_back();
    Section& section = sections_.back();
    section.header = makeLine(Joined({"[", name, "]"}));
    // Only reached when no visible section has this name, so emplace makes a fresh chain.
    sectionIndex_.emplace(std::string(name), SectionChain{index, index});
    return section;
}

void IniDocument::appendKeyLine(Section& section, std::string_view key, std::string_view value) {
    // The layout is "key=value" with no spaces: key "A" and value "1" give "A=1", with valueBegin
    // 2 and valueLength 1.
    Line line = makeLine(Joined({key, "=", value}));
    line.kind = LineKind::kKey;
    line.keyLength = static_cast<std::uint32_t>(key.size());
    line.valueBegin = static_cast<std::uint32_t>(key.size() + 1);
    line.valueLength = static_cast<std::uint32_t>(value.size());
    section.lines.push_back(std::move(line));
    indexKey(section, section.lines.size() - 1);
}

// True also for an empty document: a new section then needs no separator.
bool IniDocument::lastLineIsBlank() const {
    // Removed sections are passed over; a section with closing blanks ends blank.
    for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
        if (section->removed) {
            continue;
        }
        if (!section->closingBlanks.empty()) {
            return true;
        }
        for (auto line = section->lines.rbegin(); line != section->lines.rend(); ++line) {
            if (line->kind != LineKind::kRemoved) {
                return IsBlankLine(line->text);
            }
        }
        // A later section with no live lines ends on its header; section 0 has no header, so an
        // empty one goes on to the final true.
        if (section != std::prev(sections_.rend())) {
            return false;  // a header with nothing below it
        }
    }
    return true;
}

IniDocument::Line IniDocument::makeLine(std::string text) const {
    // New lines take the file's break style, or LF when the file had no break.
    return Line{std::move(text), newLine_ == NewLine::kNone ? NewLine::kLf : newLine_};
}

std::string_view IniDocument::newLineText(NewLine newLine) const {
    switch (newLine) {
    case NewLine::kLf:
        return "\n";
    case NewLine::kCrLf:
        return "\r\n";
    case NewLine::kCr:
        return "\r";
    case NewLine::kNone:
        break;
    }
    return "";
}

std::string IniDocument::serialize() const {
    std::string out;
    if (byteOrderMark_) {
        out += kByteOrderMark;
    }
    // Only the file's last line may lack a line break: a line that had none gets the file's style
    // when something now follows it.
    bool lineOpen = false;
    // For "a=1" with no break, appending "b=2" first emits "a=1" and leaves lineOpen set; emitting
    // "b=2" then adds "\n" before "b=2\n".
    const auto emit = [&](const Line& line) {
        if (line.kind == LineKind::kRemoved) {
            return;
        }
        if (lineOpen) {
            out += newLineText(newLine_ == NewLine::kNone ? NewLine::kLf : newLine_);
        }
        out += line.text;
        out += newLineText(line.newLine);
        lineOpen = line.newLine == NewLine::kNone;
    };
    for (std::size_t index = 0; index < sections_.size(); ++index) {
        const Section& section = sections_[index];
        if (section.removed) {
            continue;
        }
        // Section 0 has no header line to emit.
        if (index > 0) {
            emit(section.header);
        }
        std::for_each(section.lines.begin(), section.lines.end(), emit);
        std::for_each(section.closingBlanks.begin(), section.closingBlanks.end(), emit);
    }
    return out;
}

}  // namespace kolm::shared
