// The words the Pascal scanner (pascal_scanner.h) knows: for every word, the compiler modes that reserve
// it, the groups of directive words it belongs to, and for the few words that shape the context
// (`procedure`, `class`, `end`, ...) a name of its own. One lookup per identifier answers all three.
//
// The reserved words per mode are Free Pascal 3.2's: its token table (compiler/tokens.pas) gives every
// keyword a set of mode switches, and each mode (compiler/globals.pas) turns some of them on.
#pragma once

#include <cstddef>
#include <cstdint>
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

// What is known about `word` (compared without regard to ASCII case); an empty WordInfo for any other
// word, and for words longer than 16 bytes, which no entry is.
WordInfo LookUpWord(std::string_view word) noexcept;

}  // namespace vornikel::pascal
