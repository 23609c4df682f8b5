#include "rtf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace vornikel::rtf {

namespace {

// Groups nested deeper than this are read flat: their formatting is not undone at their end, but the
// memory held for the group stack stays bounded whatever the input.
constexpr std::size_t kMaxDepth = 1000;
// Parameters saturate here instead of overflowing.
constexpr std::int64_t kParamLimit = std::numeric_limits<std::int32_t>::max();
// Every run carries its font name, so a name is capped: a document with a huge name and many runs
// would otherwise copy the name into each of them. Real names are at most 31 characters.
constexpr std::size_t kMaxFontName = 128;
// The largest size word processors accept (1638 pt).
constexpr int kMaxHalfPoints = 3276;
constexpr int kDefaultHalfPoints = 24;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// ---- Code pages -------------------------------------------------------------------------------------

// A byte's character, encoded as UTF-8 once, so decoding text is a table lookup.
struct Utf8Char {
    std::array<char, 3> bytes{};
    std::uint8_t size = 0;
    std::string_view View() const noexcept { return {bytes.data(), size}; }
};
using CodePage = std::array<Utf8Char, 256>;

constexpr Utf8Char EncodeBmp(std::uint32_t cp) {
    Utf8Char u;
    if (cp < 0x80) {
        u.bytes[0] = static_cast<char>(cp);
        u.size = 1;
    } else if (cp < 0x800) {
        u.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        u.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        u.size = 2;
    } else {
        u.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        u.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        u.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        u.size = 3;
    }
    return u;
}

// Windows-1252 for bytes 0x80..0x9F; its five undefined bytes keep their C1 value, as Windows maps them.
constexpr std::array<std::uint16_t, 32> kCp1252C1 = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Control bytes are not text in RTF (raw line ends are formatting of the file itself); a raw tab is
// taken as a tab.
constexpr CodePage MakeCodePage(bool cp1252) {
    CodePage t{};
    t['\t'] = EncodeBmp('\t');
    for (std::uint32_t b = 0x20; b < 0x100; ++b) {
        const bool c1 = b >= 0x80 && b < 0xA0;
        t[b] = EncodeBmp(cp1252 && c1 ? kCp1252C1[b - 0x80] : b);
    }
    return t;
}
constexpr CodePage kCp1252 = MakeCodePage(true);
constexpr CodePage kLatin1 = MakeCodePage(false);

// Bytes copied to the text as they stand: printable ASCII except the three RTF specials.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[c] = true;
    t['\\'] = t['{'] = t['}'] = false;
    return t;
}();

constexpr bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- Control words ----------------------------------------------------------------------------------

enum class Op : std::uint8_t {
    kInsert,  // inserts the keyword's text
    kPlain,
    kBold,
    kItalic,
    kColor,
    kFont,
    kFontSize,
    kUnicode,
    kUnicodeSkip,
    kAnsiCodePage,
    kAnsi,
    kDefaultFont,
    kFontTable,
    kColorTable,
    kRed,
    kGreen,
    kBlue,
    kSkipDestination,  // a destination whose text is not document text
};

struct Keyword {
    std::string_view name;
    Op op;
    std::string_view text = {};
};

// Sorted by name for the binary search.
constexpr auto kKeywords = std::to_array<Keyword>({
    {"aftncn", Op::kSkipDestination},
    {"aftnsep", Op::kSkipDestination},
    {"aftnsepc", Op::kSkipDestination},
    {"annotation", Op::kSkipDestination},
    {"ansi", Op::kAnsi},
    {"ansicpg", Op::kAnsiCodePage},
    {"atnauthor", Op::kSkipDestination},
    {"atnid", Op::kSkipDestination},
    {"author", Op::kSkipDestination},
    {"b", Op::kBold},
    {"blue", Op::kBlue},
    {"bullet", Op::kInsert, "\xE2\x80\xA2"},
    {"buptim", Op::kSkipDestination},
    {"cf", Op::kColor},
    {"colortbl", Op::kColorTable},
    {"comment", Op::kSkipDestination},
    {"creatim", Op::kSkipDestination},
    {"deff", Op::kDefaultFont},
    {"doccomm", Op::kSkipDestination},
    {"emdash", Op::kInsert, "\xE2\x80\x94"},
    {"emspace", Op::kInsert, "\xE2\x80\x83"},
    {"endash", Op::kInsert, "\xE2\x80\x93"},
    {"enspace", Op::kInsert, "\xE2\x80\x82"},
    {"f", Op::kFont},
    {"fldinst", Op::kSkipDestination},
    {"fonttbl", Op::kFontTable},
    {"footer", Op::kSkipDestination},
    {"footerf", Op::kSkipDestination},
    {"footerl", Op::kSkipDestination},
    {"footerr", Op::kSkipDestination},
    {"footnote", Op::kSkipDestination},
    {"fs", Op::kFontSize},
    {"ftncn", Op::kSkipDestination},
    {"ftnsep", Op::kSkipDestination},
    {"ftnsepc", Op::kSkipDestination},
    {"green", Op::kGreen},
    {"header", Op::kSkipDestination},
    {"headerf", Op::kSkipDestination},
    {"headerl", Op::kSkipDestination},
    {"headerr", Op::kSkipDestination},
    {"i", Op::kItalic},
    {"info", Op::kSkipDestination},
    {"keywords", Op::kSkipDestination},
    {"ldblquote", Op::kInsert, "\xE2\x80\x9C"},
    {"line", Op::kInsert, "\n"},
    {"lquote", Op::kInsert, "\xE2\x80\x98"},
    {"nonshppict", Op::kSkipDestination},
    {"object", Op::kSkipDestination},
    {"operator", Op::kSkipDestination},
    {"par", Op::kInsert, "\n"},
    {"pict", Op::kSkipDestination},
    {"plain", Op::kPlain},
    {"pntxta", Op::kSkipDestination},
    {"pntxtb", Op::kSkipDestination},
    {"printim", Op::kSkipDestination},
    {"private", Op::kSkipDestination},
    {"rdblquote", Op::kInsert, "\xE2\x80\x9D"},
    {"red", Op::kRed},
    {"revtim", Op::kSkipDestination},
    {"rquote", Op::kInsert, "\xE2\x80\x99"},
    {"rxe", Op::kSkipDestination},
    {"stylesheet", Op::kSkipDestination},
    {"subject", Op::kSkipDestination},
    {"tab", Op::kInsert, "\t"},
    {"tc", Op::kSkipDestination},
    {"template", Op::kSkipDestination},
    {"title", Op::kSkipDestination},
    {"txe", Op::kSkipDestination},
    {"u", Op::kUnicode},
    {"uc", Op::kUnicodeSkip},
    {"userprops", Op::kSkipDestination},
    {"xe", Op::kSkipDestination},
});
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end(),
                             [](const Keyword& a, const Keyword& b) { return a.name < b.name; }));

const Keyword* FindKeyword(std::string_view name) noexcept {
    const auto it = std::lower_bound(kKeywords.begin(), kKeywords.end(), name,
                                     [](const Keyword& k, std::string_view n) { return k.name < n; });
    return it != kKeywords.end() && it->name == name ? &*it : nullptr;
}

struct ControlWord {
    std::string_view name;
    bool hasParam = false;
    std::int32_t param = 0;

    std::int32_t ParamOr(std::int32_t fallback) const noexcept { return hasParam ? param : fallback; }
};

// ---- Reader -----------------------------------------------------------------------------------------

enum class Destination : std::uint8_t { kText, kFontTable, kColorTable, kSkip };

// Character formatting as the document states it; resolved to a CharStyle only when a run starts.
struct Format {
    bool bold = false;
    bool italic = false;
    std::int32_t color = 0;  // colour table index
    std::int32_t font = -1;  // font number; -1: the document's default font (\deff)
    int halfPoints = kDefaultHalfPoints;

    friend bool operator==(const Format&, const Format&) = default;
};

struct GroupState {
    Format format;
    std::int32_t unicodeSkip = 1;  // \ucN: fallback characters after each \uN
    Destination destination = Destination::kText;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    Document Read() {
        const std::size_t n = in_.size();
        while (pos_ < n) {
            if (state_.destination == Destination::kSkip) {
                SkipGroup();
                continue;
            }
            switch (in_[pos_]) {
                case '\\': ControlSequence(); break;
                case '{':
                    ++pos_;
                    BeginGroup();
                    break;
                case '}':
                    ++pos_;
                    EndGroup();
                    break;
                default: Text(); break;
            }
        }
        FlushSurrogate();
        return std::move(doc_);
    }

private:
    void BeginGroup() {
        fallbackLeft_ = 0;  // a group boundary ends \uN's fallback
        if (stack_.size() < kMaxDepth) {
            stack_.push_back(state_);
        } else {
            ++flatDepth_;
        }
    }

    void EndGroup() {
        fallbackLeft_ = 0;
        if (state_.destination == Destination::kFontTable) CommitFont();
        if (flatDepth_ > 0) {
            --flatDepth_;
        } else if (!stack_.empty()) {
            state_ = stack_.back();
            stack_.pop_back();
        }
        // An unmatched '}' is ignored.
    }

    // Inside a skipped destination only the group boundaries matter, and \binN, whose data may hold
    // braces; escaped braces do not count.
    void SkipGroup() {
        const std::size_t n = in_.size();
        std::size_t depth = 1;
        while (pos_ < n) {
            const char c = in_[pos_];
            if (c == '{') {
                ++depth;
                ++pos_;
            } else if (c == '}') {
                ++pos_;
                if (--depth == 0) {
                    EndGroup();
                    return;
                }
            } else if (c == '\\') {
                if (pos_ + 1 < n && IsLetter(in_[pos_ + 1])) {
                    ++pos_;
                    const ControlWord w = ReadControlWord();
                    if (w.name == "bin") SkipBinary(w);
                } else {
                    pos_ += 2;
                }
            } else {
                ++pos_;
                while (pos_ < n && in_[pos_] != '{' && in_[pos_] != '}' && in_[pos_] != '\\') ++pos_;
            }
        }
        pos_ = std::min(pos_, n);
    }

    // pos_ at the first letter; leaves pos_ after the delimiter.
    ControlWord ReadControlWord() {
        const std::size_t n = in_.size();
        const std::size_t start = pos_;
        while (pos_ < n && IsLetter(in_[pos_])) ++pos_;
        ControlWord w;
        w.name = in_.substr(start, pos_ - start);
        bool negative = false;
        if (pos_ + 1 < n && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < n && IsDigit(in_[pos_])) {
            std::int64_t value = 0;
            for (; pos_ < n && IsDigit(in_[pos_]); ++pos_) {
                if (value < kParamLimit) value = value * 10 + (in_[pos_] - '0');
            }
            value = std::min(value, kParamLimit);
            w.hasParam = true;
            w.param = static_cast<std::int32_t>(negative ? -value : value);
        }
        if (pos_ < n && in_[pos_] == ' ') ++pos_;
        return w;
    }

    // \binN: N bytes of binary data follow the delimiter; they are never text.
    void SkipBinary(const ControlWord& w) {
        if (w.param > 0) pos_ += std::min<std::size_t>(static_cast<std::size_t>(w.param), in_.size() - pos_);
    }

    void ControlSequence() {
        const std::size_t n = in_.size();
        if (pos_ + 1 >= n) {
            pos_ = n;  // a lone backslash at the end
            return;
        }
        const char c = in_[pos_ + 1];
        if (IsLetter(c)) {
            ++pos_;
            const ControlWord w = ReadControlWord();
            if (w.name == "bin") SkipBinary(w);
            // A control word in \uN's fallback counts as one character and is not carried out.
            if (fallbackLeft_ > 0) {
                --fallbackLeft_;
                return;
            }
            if (w.name != "bin") Dispatch(w);
            return;
        }
        pos_ += 2;
        if (c == '\'') {
            int value = -1;
            for (int k = 0; k < 2 && pos_ < n && HexValue(in_[pos_]) >= 0; ++k, ++pos_) {
                value = (value < 0 ? 0 : value * 16) + HexValue(in_[pos_]);
            }
            if (fallbackLeft_ > 0) {
                --fallbackLeft_;
                return;
            }
            if (value >= 0) PutText((*codePage_)[static_cast<unsigned char>(value)].View());
            return;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}': PutText(in_.substr(pos_ - 1, 1)); break;
            case '~': PutText("\xC2\xA0"); break;      // no-break space
            case '_': PutText("\xE2\x80\x91"); break;  // non-breaking hyphen
            case '\r':
            case '\n': PutText("\n"); break;                           // a backslash before a line end is \par
            case '*': state_.destination = Destination::kSkip; break;  // no \* destination is read
            default: break;  // \- (optional hyphen) and the formula symbols show nothing
        }
    }

    void Text() {
        const std::size_t n = in_.size();
        const unsigned char c = static_cast<unsigned char>(in_[pos_]);
        if (c == '\r' || c == '\n') {  // line ends in the file are not text
            ++pos_;
            return;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            ++pos_;
            return;
        }
        if (state_.destination == Destination::kText && kPlainByte[c]) {
            // Runs of plain bytes are copied in one go; most of a document is such runs.
            std::size_t end = pos_ + 1;
            while (end < n && kPlainByte[static_cast<unsigned char>(in_[end])]) ++end;
            PutText(in_.substr(pos_, end - pos_));
            pos_ = end;
            return;
        }
        ++pos_;
        if (c == ';') {
            if (state_.destination == Destination::kFontTable) {
                CommitFont();
                return;
            }
            if (state_.destination == Destination::kColorTable) {
                CommitColor();
                return;
            }
        }
        PutText((*codePage_)[c].View());
    }

    void Dispatch(const ControlWord& w) {
        const Keyword* k = FindKeyword(w.name);
        if (k == nullptr) return;  // unknown control words are skipped
        Format& f = state_.format;
        switch (k->op) {
            case Op::kInsert: PutText(k->text); break;
            case Op::kPlain: f = Format{}; break;
            case Op::kBold: f.bold = w.ParamOr(1) != 0; break;
            case Op::kItalic: f.italic = w.ParamOr(1) != 0; break;
            case Op::kColor: f.color = w.ParamOr(0); break;
            case Op::kFont:
                if (state_.destination == Destination::kFontTable) {
                    fontNumber_ = w.ParamOr(0);
                } else {
                    f.font = w.ParamOr(0);
                }
                break;
            case Op::kFontSize: {
                const std::int32_t size = w.ParamOr(0);
                f.halfPoints = size > 0 ? std::min(size, kMaxHalfPoints) : kDefaultHalfPoints;
                break;
            }
            case Op::kUnicode: Unicode(static_cast<std::uint16_t>(w.param)); break;  // -N reads as N + 65536
            case Op::kUnicodeSkip: state_.unicodeSkip = std::max(w.ParamOr(1), 0); break;
            case Op::kAnsi: codePage_ = &kCp1252; break;
            case Op::kAnsiCodePage: codePage_ = w.param == 1252 ? &kCp1252 : &kLatin1; break;
            case Op::kDefaultFont:
                defaultFont_ = w.ParamOr(0);
                runFormatValid_ = false;
                break;
            case Op::kFontTable:
                state_.destination = Destination::kFontTable;
                fontNumber_ = 0;
                fontName_.clear();
                break;
            case Op::kColorTable:
                state_.destination = Destination::kColorTable;
                colorHasComponent_ = false;
                colorValue_ = 0;
                break;
            case Op::kRed: SetColorComponent(16, w); break;
            case Op::kGreen: SetColorComponent(8, w); break;
            case Op::kBlue: SetColorComponent(0, w); break;
            case Op::kSkipDestination: state_.destination = Destination::kSkip; break;
        }
    }

    // ---- Tables ----

    void CommitFont() {
        // Trailing spaces before ';' are not part of the name.
        while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
        if (!fontName_.empty()) {
            fonts_[fontNumber_] = fontName_;
            runFormatValid_ = false;
        }
        fontName_.clear();
    }

    void SetColorComponent(int shift, const ControlWord& w) {
        if (state_.destination != Destination::kColorTable) return;
        const auto value = static_cast<std::uint32_t>(std::clamp(w.ParamOr(0), 0, 255));
        colorValue_ = (colorValue_ & ~(0xFFu << shift)) | (value << shift);
        colorHasComponent_ = true;
    }

    void CommitColor() {
        // An entry without components is the automatic colour, reported as 0.
        colors_.push_back(colorHasComponent_ ? colorValue_ : 0);
        colorHasComponent_ = false;
        colorValue_ = 0;
        runFormatValid_ = false;
    }

    // ---- Text ----

    void Unicode(std::uint16_t unit) {
        fallbackLeft_ = state_.unicodeSkip;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FlushSurrogate();
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ == 0) {
                PutText(kReplacement);
                return;
            }
            const std::uint32_t cp = 0x10000 + ((highSurrogate_ - 0xD800u) << 10) + (unit - 0xDC00u);
            highSurrogate_ = 0;
            const std::array<char, 4> b = {
                static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
            PutText({b.data(), b.size()});
            return;
        }
        if (unit < 0x20 && unit != '\t' && unit != '\n') {
            FlushSurrogate();
            return;
        }
        PutText(EncodeBmp(unit).View());
    }

    // A high surrogate not followed by a low one stands for a character that cannot be shown.
    void FlushSurrogate() {
        if (highSurrogate_ == 0) return;
        highSurrogate_ = 0;
        PutText(kReplacement);
    }

    // Text (UTF-8, one or more whole characters) in the current destination.
    void PutText(std::string_view text) {
        if (text.empty()) return;
        switch (state_.destination) {
            case Destination::kText: break;
            case Destination::kFontTable:
                if (static_cast<unsigned char>(text[0]) >= 0x20 && fontName_.size() + text.size() <= kMaxFontName &&
                    !(fontName_.empty() && text[0] == ' ')) {
                    fontName_ += text;
                }
                return;
            case Destination::kColorTable:
            case Destination::kSkip: return;
        }
        if (highSurrogate_ != 0) {
            highSurrogate_ = 0;
            PutText(kReplacement);
        }
        if (!runFormatValid_ || !(runFormat_ == state_.format)) StartRun();
        doc_.runs.back().text += text;
    }

    void StartRun() {
        CharStyle style = Resolve(state_.format);
        if (doc_.runs.empty() || !(doc_.runs.back().style == style)) doc_.runs.push_back(Run{{}, std::move(style)});
        runFormat_ = state_.format;
        runFormatValid_ = true;
    }

    CharStyle Resolve(const Format& f) const {
        CharStyle s;
        s.bold = f.bold;
        s.italic = f.italic;
        if (f.color >= 0 && static_cast<std::size_t>(f.color) < colors_.size()) s.color = colors_[f.color];
        const auto font = fonts_.find(f.font < 0 ? defaultFont_ : f.font);
        if (font != fonts_.end()) s.font = font->second;
        s.halfPoints = f.halfPoints;
        return s;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    Document doc_;

    GroupState state_;
    std::vector<GroupState> stack_;
    std::size_t flatDepth_ = 0;  // groups opened past kMaxDepth and not yet closed

    const CodePage* codePage_ = &kCp1252;  // \ansi is RTF's default
    std::int32_t fallbackLeft_ = 0;        // characters of a \uN fallback still to skip
    std::uint16_t highSurrogate_ = 0;      // a \uN high surrogate waiting for its low half

    std::unordered_map<std::int32_t, std::string> fonts_;
    std::int32_t defaultFont_ = -1;
    std::int32_t fontNumber_ = 0;
    std::string fontName_;

    std::vector<std::uint32_t> colors_;
    std::uint32_t colorValue_ = 0;
    bool colorHasComponent_ = false;

    // The format the last run was started for; text in it needs no new style.
    Format runFormat_;
    bool runFormatValid_ = false;
};

}  // namespace

std::string Document::PlainText() const {
    std::size_t size = 0;
    for (const Run& r : runs) size += r.text.size();
    std::string text;
    text.reserve(size);
    for (const Run& r : runs) text += r.text;
    return text;
}

Document Read(std::string_view rtf) { return Reader(rtf).Read(); }

}  // namespace vornikel::rtf
