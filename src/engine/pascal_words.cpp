/*
 * Fills the hash table that LookUpWord reads and matches the names a mode directive may give. Each
 * entry pairs a lower-case word with the modes that reserve it, its directive groups and its role;
 * the Table constructor spreads the entries over the slots once, when kTable is initialised, and
 * after that the table is only read. The constructor is not constexpr, so code running in another
 * source file's static initialiser must not count on the table being filled. ModeNamed uses none
 * of this and walks a short list of its own.
 */
#include "pascal_words.h"

#include <array>
#include <cstring>

namespace vornikel::pascal {

namespace {

// Mode sets as compiler/tokens.pas writes them: alllanguagemodes, less ISO, less ISO and Extended
// Pascal, and the single switches m_class, m_except, m_fpc, m_property, m_initfinal and m_mac, which
// the modes' switch sets (compiler/globals.pas) contain as follows.
constexpr std::uint8_t kD = BitOf(Mode::kDelphi), kO = BitOf(Mode::kObjFpc), kF = BitOf(Mode::kFpc),
                       kT = BitOf(Mode::kTp), kM = BitOf(Mode::kMacPas), kI = BitOf(Mode::kIso),
                       kE = BitOf(Mode::kExtPas);
// Seven modes take bits 0 to 6, so this is 127 and one bit of the byte is left. The set is spelled
// out rather than derived from kModeCount: a new mode reserves nothing until it is added here.
constexpr std::uint8_t kAll = kD | kO | kF | kT | kM | kI | kE;
constexpr std::uint8_t kNoIso = kAll & ~kI;
// 127 less 32 (kIso) and 64 (kExtPas) leaves 31, the five modes from kDelphi to kMacPas.
constexpr std::uint8_t kNoIsoExt = kAll & ~kI & ~kE;
// The value is 3, so `class` is not reserved in kFpc, whose bit is 4. LookUpWord still returns
// Word::kClass for it there, so the role alone does not show that a word is reserved; reservedIn
// must be tested against the current mode.
constexpr std::uint8_t kClassSwitch = kD | kO;           // m_class
constexpr std::uint8_t kExceptSwitch = kD | kO;          // m_except
constexpr std::uint8_t kFpcSwitch = kO | kF;             // m_fpc
constexpr std::uint8_t kPropertySwitch = kD | kO | kF;   // m_property
constexpr std::uint8_t kInitFinalSwitch = kD | kO | kF;  // m_initfinal
constexpr std::uint8_t kMacSwitch = kM;                  // m_mac

// One row of the table below. The text must start with a letter a to z and have 1 to kMaxLen
// bytes, because the constructor uses its length as an index and its first letter as a shift
// count; `sysv_abi_default` fills all 16.
struct Entry {
    std::string_view text;  // lower case
    // Zero for a word that no mode reserves, such as `overload`.
    std::uint8_t reservedIn;
    std::uint16_t groups;
    Word word;
};

constexpr std::uint16_t kRd = kRoutineDirective;
constexpr std::uint16_t kPp = kPropertyPart;
// Holds both bits, 8 and 16, so a test for kPropertyPart finds these words as well as the kPp
// ones; only the argument bit tells `read` from `nodefault`.
constexpr std::uint16_t kPa = kPropertyPart | kPropertyArgument;

// A word may have only one row: with two, the lookup would stop at the first one inserted and
// never see the other. That is why `public`, `dispid` and `index` combine their groups in a single
// row. The order of the rows does not affect what a lookup returns.
constexpr Entry kEntries[] = {
    // Reserved words (compiler/tokens.pas: every token whose keyword set is not m_none).
    {"and", kAll, 0, Word::kOther},
    {"array", kAll, 0, Word::kOther},
    {"as", kClassSwitch, 0, Word::kOther},
    {"asm", kNoIso, 0, Word::kAsm},
    {"begin", kAll, 0, Word::kBegin},
    {"bitpacked", kNoIsoExt, 0, Word::kPacked},
    {"case", kAll, 0, Word::kCase},
    {"class", kClassSwitch, 0, Word::kClass},
    {"const", kAll, 0, Word::kConst},
    {"constructor", kNoIsoExt, 0, Word::kConstructor},
    {"cppclass", kFpcSwitch, 0, Word::kOther},
    {"destructor", kNoIsoExt, 0, Word::kDestructor},
    {"dispinterface", kClassSwitch, 0, Word::kDispinterface},
    {"div", kAll, 0, Word::kOther},
    {"do", kAll, 0, Word::kOther},
    {"downto", kAll, 0, Word::kOther},
    {"else", kAll, 0, Word::kOther},
    {"end", kAll, 0, Word::kEnd},
    {"except", kExceptSwitch, 0, Word::kExcept},
    {"exports", kNoIsoExt, 0, Word::kOther},
    {"file", kAll, 0, Word::kOther},
    {"finalization", kInitFinalSwitch, 0, Word::kSectionStart},
    {"finally", kExceptSwitch, 0, Word::kOther},
    {"for", kAll, 0, Word::kFor},
    {"function", kAll, 0, Word::kFunction},
    {"goto", kAll, 0, Word::kOther},
    {"if", kAll, 0, Word::kOther},
    {"implementation", kNoIsoExt, 0, Word::kImplementation},
    {"in", kAll, 0, Word::kOther},
    {"inherited", kNoIsoExt, 0, Word::kOther},
    {"initialization", kInitFinalSwitch, 0, Word::kSectionStart},
    {"interface", kNoIsoExt, 0, Word::kInterface},
    {"is", kClassSwitch, 0, Word::kOther},
    {"label", kAll, 0, Word::kLabel},
    {"library", kNoIsoExt, 0, Word::kOther},
    {"mod", kAll, 0, Word::kOther},
    {"nil", kAll, 0, Word::kOther},
    {"not", kAll, 0, Word::kOther},
    {"object", kNoIsoExt, 0, Word::kObject},
    {"of", kAll, 0, Word::kOf},
    {"operator", kFpcSwitch, 0, Word::kOperator},
    {"or", kAll, 0, Word::kOther},
    {"otherwise", kNoIso, 0, Word::kOther},
    {"packed", kAll, 0, Word::kPacked},
    {"procedure", kAll, 0, Word::kProcedure},
    {"program", kAll, 0, Word::kOther},
    {"property", kPropertySwitch, 0, Word::kProperty},
    {"raise", kExceptSwitch, 0, Word::kOther},
    {"record", kAll, 0, Word::kRecord},
    {"repeat", kAll, 0, Word::kOther},
    {"resourcestring", kNoIsoExt, 0, Word::kSectionStart},
    {"return", kMacSwitch, 0, Word::kOther},
    {"set", kAll, 0, Word::kOther},
    {"shl", kNoIsoExt, 0, Word::kOther},
    {"shr", kNoIsoExt, 0, Word::kOther},
    {"string", kNoIsoExt, 0, Word::kString},
    {"then", kAll, 0, Word::kOther},
    {"threadvar", kNoIsoExt, 0, Word::kSectionStart},
    {"to", kAll, 0, Word::kTo},
    {"try", kExceptSwitch, 0, Word::kTry},
    {"type", kAll, 0, Word::kType},
    {"unit", kNoIsoExt, 0, Word::kOther},
    {"univ", kMacSwitch, 0, Word::kOther},
    {"until", kAll, 0, Word::kOther},
    {"uses", kNoIsoExt, 0, Word::kOther},
    {"var", kAll, 0, Word::kVar},
    {"while", kAll, 0, Word::kOther},
    {"with", kAll, 0, Word::kOther},
    {"xor", kAll, 0, Word::kOther},

    // Routine directives (compiler/pdecsub.pas, proc_direcdata, less `c` and `cblock`) and the hints.
    {"abstract", 0, kRd, Word::kAbstract},
    {"alias", 0, kRd, Word::kOther},
    {"asmname", 0, kRd, Word::kOther},
    {"assembler", 0, kRd, Word::kOther},
    {"cdecl", 0, kRd, Word::kOther},
    {"compilerproc", 0, kRd, Word::kOther},
    {"cppdecl", 0, kRd, Word::kOther},
    {"cvar", 0, kRd, Word::kOther},
    {"dispid", 0, kRd | kPa, Word::kOther},
    {"dynamic", 0, kRd, Word::kOther},
    {"enumerator", 0, kRd, Word::kOther},
    {"export", 0, kRd | kOpensExternal, Word::kOther},
    {"external", 0, kRd | kOpensExternal, Word::kOther},
    {"far", 0, kRd, Word::kOther},
    {"far16", 0, kRd, Word::kOther},
    {"final", 0, kRd, Word::kOther},
    {"forward", 0, kRd, Word::kOther},
    {"hardfloat", 0, kRd, Word::kOther},
    {"inline", 0, kRd, Word::kOther},
    {"internconst", 0, kRd, Word::kOther},
    {"internproc", 0, kRd, Word::kOther},
    {"interrupt", 0, kRd, Word::kOther},
    {"iocheck", 0, kRd, Word::kOther},
    {"local", 0, kRd, Word::kOther},
    {"message", 0, kRd, Word::kOther},
    {"ms_abi_cdecl", 0, kRd, Word::kOther},
    {"ms_abi_default", 0, kRd, Word::kOther},
    {"mwpascal", 0, kRd, Word::kOther},
    {"near", 0, kRd, Word::kOther},
    {"noreturn", 0, kRd, Word::kOther},
    {"nostackframe", 0, kRd, Word::kOther},
    {"oldfpccall", 0, kRd, Word::kOther},
    {"overload", 0, kRd, Word::kOther},
    {"override", 0, kRd, Word::kOther},
    {"pascal", 0, kRd, Word::kOther},
    {"public", 0, kRd | kOpensExternal | kVisibility, Word::kOther},
    {"register", 0, kRd, Word::kOther},
    {"reintroduce", 0, kRd, Word::kOther},
    {"rtlproc", 0, kRd, Word::kOther},
    {"safecall", 0, kRd, Word::kOther},
    {"saveregisters", 0, kRd, Word::kOther},
    {"softfloat", 0, kRd, Word::kOther},
    {"static", 0, kRd, Word::kOther},
    {"stdcall", 0, kRd, Word::kOther},
    {"syscall", 0, kRd, Word::kOther},
    {"sysv_abi_cdecl", 0, kRd, Word::kOther},
    {"sysv_abi_default", 0, kRd, Word::kOther},
    {"varargs", 0, kRd, Word::kOther},
    {"vectorcall", 0, kRd, Word::kOther},
    {"virtual", 0, kRd, Word::kOther},
    {"weakexternal", 0, kRd | kOpensExternal, Word::kOther},
    {"winapi", 0, kRd, Word::kOther},
    {"deprecated", 0, kRd | kHint, Word::kOther},
    {"experimental", 0, kRd | kHint, Word::kOther},
    {"platform", 0, kRd | kHint, Word::kOther},
    {"unimplemented", 0, kRd | kHint, Word::kOther},

    {"name", 0, kExternalPart, Word::kOther},
    {"delayed", 0, kExternalPart, Word::kOther},
    {"index", 0, kExternalPart | kPa, Word::kOther},

    {"private", 0, kVisibility, Word::kOther},
    {"protected", 0, kVisibility, Word::kOther},
    {"published", 0, kVisibility, Word::kOther},
    {"automated", 0, kVisibility, Word::kOther},

    {"read", 0, kPa, Word::kOther},
    {"write", 0, kPa, Word::kOther},
    {"stored", 0, kPa, Word::kOther},
    {"default", 0, kPa, Word::kDefault},
    {"implements", 0, kPa, Word::kOther},
    {"add", 0, kPa, Word::kOther},
    {"remove", 0, kPa, Word::kOther},
    {"nodefault", 0, kPp, Word::kOther},
    {"readonly", 0, kPp, Word::kOther},
    {"writeonly", 0, kPp, Word::kOther},

    {"strict", 0, 0, Word::kStrict},
    {"sealed", 0, 0, Word::kSealed},
    {"helper", 0, 0, Word::kHelper},
    {"reference", 0, 0, Word::kReference},
    {"on", 0, 0, Word::kOn},
    {"absolute", 0, 0, Word::kAbsolute},
};

}  // namespace

namespace words {

// Open addressing in 512 slots for about 170 words: a probe or two per lookup.
Table::Table() {
    for (const Entry& e : kEntries) {
        // For `class` this sets bit 2 (c less a) in firstLetters[5]. An entry without its bit here
        // would never be found, since LookUpWord checks the bit before it looks at any slot.
        firstLetters[e.text.size()] |= 1u << (e.text[0] - 'a');
        // False because a short literal does not have 16 readable bytes; KeyOf then copies it into
        // a zeroed buffer. The key equals the one a lookup builds by reading 16 bytes directly, as
        // both are masked to the word's length.
        const Key key = KeyOf(e.text.data(), e.text.size(), false);
        // The probe that follows must step as LookUpWord does: one slot on, wrapping from 511 to 0
        // by the mask, which works because the size is a power of two. Both loops end only at a
        // free slot or a match, so the entries must stay fewer than the slots.
        std::size_t s = SlotOf(key);
        while (slots[s].used) s = (s + 1) & (slots.size() - 1);
        // Slots are never freed, so a lookup that meets an unused one knows the word is absent.
        slots[s] = {key, {e.reservedIn, e.groups, e.word}, true};
    }
}

// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this file.
const Table kTable;

}  // namespace words

// Compares the whole name, without trimming: a leading space makes it unknown. On false, `mode`
// keeps the value the caller had in it.
bool ModeNamed(std::string_view name, Mode& mode) noexcept {
    struct Named {
        std::string_view name;
        Mode mode;
    };
    // The names must be lower case, as only the caller's bytes are folded. `default` gives kFpc,
    // not the kDelphi that a fresh PascalState starts with.
    static constexpr Named kNames[] = {
        {"default", Mode::kFpc},           {"fpc", Mode::kFpc}, {"objfpc", Mode::kObjFpc}, {"delphi", Mode::kDelphi},
        {"delphiunicode", Mode::kDelphi},  {"tp", Mode::kTp},   {"macpas", Mode::kMacPas}, {"iso", Mode::kIso},
        {"extendedpascal", Mode::kExtPas},
    };
    for (const Named& n : kNames) {
        // Equal lengths let the loop below index both strings with one counter, and keep `delphi`
        // from matching the start of `delphiunicode`.
        if (n.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            // Unsigned, so that bytes from 0x80 up do not turn negative in the arithmetic below.
            const auto c = static_cast<unsigned char>(name[i]);
            // Folds only A to Z with a single comparison: D is 68, 68 - 65 = 3 is below 26, and
            // setting 0x20 gives 100, d. A byte below A wraps to a huge unsigned number and stays
            // as it is.
            same = static_cast<unsigned char>(static_cast<unsigned>(c - 'A') < 26u ? c | 0x20u : c) ==
                   static_cast<unsigned char>(n.name[i]);
        }
        if (same) {
            mode = n.mode;
            return true;
        }
    }
    return false;
}

}  // namespace vornikel::pascal
