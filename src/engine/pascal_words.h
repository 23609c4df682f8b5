// The words the Pascal scanner (pascal_scanner.h) knows: for every word, the compiler modes that reserve
// it, the groups of directive words it belongs to, and for the few words that shape the context
// (`procedure`, `class`, `end`, ...) a name of its own. One lookup per identifier answers all three.
//
// The reserved words per mode are Free Pascal 3.2's: its token table (compiler/tokens.pas) gives every
// keyword a set of mode switches, and each mode (compiler/globals.pas) turns some of them on.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vornikel::pascal {

// The compiler modes a source can be read in: the four a document may start in, and the others a
// {$mode ...} directive can switch to.
enum class Mode : std::uint8_t { kDelphi, kObjFpc, kFpc, kTp, kMacPas, kIso, kExtPas };
inline constexpr std::size_t kModeCount = 7;
constexpr std::uint8_t BitOf(Mode m) noexcept { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(m)); }

// The mode a {$mode NAME} directive names (case-insensitive), or false for a name the compiler does not
// know.
bool ModeNamed(std::string_view name, Mode& mode) noexcept;

// Groups of directive words: where each counts as a directive rather than an identifier.
enum Group : std::uint16_t {
    kRoutineDirective = 1u << 0,  // after a routine heading: overload, cdecl, external, deprecated, ...
    kExternalPart = 1u << 1,      // within `external` (and `export`, `public`): name, index, delayed
    kVisibility = 1u << 2,        // private, protected, public, published, automated
    kPropertyPart = 1u << 3,      // read, write, stored, default, ... within a property
    kPropertyArgument = 1u << 4,  // a property part that is followed by its argument
    kHint = 1u << 5,              // deprecated, platform, experimental, unimplemented
    kOpensExternal = 1u << 6,     // a routine directive followed by `name` or `index`
};

// Words with a role in the context, named.
enum class Word : std::uint8_t {
    kOther,
    // reserved in some mode
    kProcedure,
    kFunction,
    kConstructor,
    kDestructor,
    kOperator,
    kProperty,
    kClass,
    kObject,
    kRecord,
    kInterface,
    kDispinterface,
    kBegin,
    kCase,
    kTry,
    kExcept,
    kEnd,
    kAsm,
    kOf,
    kPacked,
    kType,
    kFor,
    kTo,
    kString,
    kImplementation,
    kVar,
    kConst,
    kLabel,
    kSectionStart,  // threadvar, resourcestring, initialization, finalization
    // never reserved
    kStrict,
    kSealed,
    kAbstract,
    kHelper,
    kReference,
    kOn,
    kAbsolute,
    kDefault,
};

struct WordInfo {
    std::uint8_t reservedIn = 0;  // BitOf(mode) for each mode that reserves the word
    std::uint16_t groups = 0;
    Word word = Word::kOther;
};

// The table behind LookUpWord, inline because the scanner asks it for every identifier.
namespace words {

inline constexpr std::size_t kMaxLen = 16;

// A word's key: its bytes with bit 0x20 set (ASCII letters in lower case; the table's words hold only
// letters, digits and '_', which fold alike on both sides), zero after its end.
struct Key {
    std::uint64_t low = 0, high = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// The key of the `len` bytes (1 to kMaxLen) at `w`; `sixteenReadable`: 16 bytes may be read at `w`.
inline Key KeyOf(const char* w, std::size_t len, bool sixteenReadable) noexcept {
    char bytes[kMaxLen];
    if (!sixteenReadable) {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, w, std::min(len, kMaxLen));  // len is at most kMaxLen; said so the compiler sees it
        w = bytes;
    }
    Key k;
    std::memcpy(&k.low, w, 8);
    std::memcpy(&k.high, w + 8, 8);
    constexpr std::uint64_t kAll = ~std::uint64_t{0}, kFold = 0x2020202020202020;
    const std::uint64_t lowMask = len >= 8 ? kAll : (std::uint64_t{1} << (8 * len)) - 1;
    const std::uint64_t highMask = len >= 16 ? kAll : len <= 8 ? 0 : (std::uint64_t{1} << (8 * (len - 8))) - 1;
    k.low = (k.low | kFold) & lowMask;
    k.high = (k.high | kFold) & highMask;
    return k;
}

inline constexpr int kSlotBits = 9;
inline std::size_t SlotOf(const Key& k) noexcept {
    return static_cast<std::size_t>(((k.low * 0x9E3779B97F4A7C15u) ^ (k.high * 0xC2B2AE3D27D4EB4Fu)) >>
                                    (64 - kSlotBits));
}

struct Table {
    struct Slot {
        Key key;
        WordInfo info;
        bool used = false;
    };
    std::array<Slot, 1u << kSlotBits> slots{};
    // Per length, a bit for each first letter some entry of that length has: most identifiers are
    // turned away by these two alone, before any folding or hashing.
    std::array<std::uint32_t, kMaxLen + 1> firstLetters{};
    Table();
};
extern const Table kTable;

}  // namespace words

// What is known about the word line[start, end) (compared without regard to ASCII case); an empty
// WordInfo for any other word, and for words longer than 16 bytes, which no entry is.
inline WordInfo LookUpWord(std::string_view line, std::size_t start, std::size_t end) noexcept {
    const std::size_t len = end - start;
    if (len - 1 >= words::kMaxLen) return {};  // also the empty word
    const unsigned first = (static_cast<unsigned char>(line[start]) | 0x20u) - 'a';
    if (first >= 26 || !((words::kTable.firstLetters[len] >> first) & 1u)) return {};
    const words::Key key = words::KeyOf(line.data() + start, len, start + words::kMaxLen <= line.size());
    for (std::size_t s = words::SlotOf(key);; s = (s + 1) & (words::kTable.slots.size() - 1)) {
        const words::Table::Slot& slot = words::kTable.slots[s];
        if (!slot.used) return {};
        if (slot.key == key) return slot.info;
    }
}
inline WordInfo LookUpWord(std::string_view word) noexcept { return LookUpWord(word, 0, word.size()); }

}  // namespace vornikel::pascal
