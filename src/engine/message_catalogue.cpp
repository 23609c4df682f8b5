#include "message_catalogue.h"

#include <cstdint>

#include "platform.h"

namespace vornikel {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
// Far above any catalogue (the C library's Dutch one is 144 KB): a bound on what a broken file makes us read.
constexpr platform::Offset kMaxCatalogueBytes = 16 << 20;

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Word(std::size_t at, std::uint32_t& value) const {
        if (at > bytes_.size() || bytes_.size() - at < 4) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
        value = swapped_ ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3])
                         : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0]);
        return true;
    }

    // Entry i of the string table at `table`: its text up to the first NUL (a plural's other forms and
    // an original's plural follow it). Each string ends in a NUL that its length does not count.
    bool Entry(std::uint32_t table, std::uint32_t i, std::string_view& text) const {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        const std::size_t at = std::size_t{table} + std::size_t{i} * 8;
        if (!Word(at, length) || !Word(at + 4, offset)) return false;
        if (offset >= bytes_.size() || bytes_.size() - offset <= length) return false;
        text = bytes_.substr(offset, length);
        text = text.substr(0, text.find('\0'));
        return true;
    }

    void SetSwapped(bool swapped) { swapped_ = swapped; }

private:
    std::string_view bytes_;
    bool swapped_ = false;
};

// The header's charset is one we can pass on as it is.
bool Utf8Charset(std::string_view header) {
    std::string lower;
    for (const char c : header) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto at = lower.find("charset=");
    if (at == std::string::npos) return true;  // no charset given: taken as ASCII
    const std::string_view charset = std::string_view(lower).substr(at + 8);
    return charset.starts_with("utf-8") || charset.starts_with("ascii") || charset.starts_with("us-ascii");
}

}  // namespace

MessageCatalogue::MessageCatalogue(std::string_view bytes) {
    Reader reader(bytes);
    std::uint32_t magic = 0;
    if (!reader.Word(0, magic)) return;
    if (magic != kMagic) {
        reader.SetSwapped(true);
        if (!reader.Word(0, magic) || magic != kMagic) return;
    }
    std::uint32_t revision = 0;
    std::uint32_t count = 0;
    std::uint32_t originals = 0;
    std::uint32_t translations = 0;
    if (!reader.Word(4, revision) || !reader.Word(8, count) || !reader.Word(12, originals) ||
        !reader.Word(16, translations)) {
        return;
    }
    if ((revision >> 16) > 1) return;  // a major revision we do not know
    std::unordered_map<std::string, std::string> found;
    bool utf8 = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original;
        std::string_view translation;
        if (!reader.Entry(originals, i, original) || !reader.Entry(translations, i, translation)) return;
        if (original.empty()) {
            utf8 = Utf8Charset(translation);  // the header
        } else if (!translation.empty()) {
            found.emplace(original, translation);
        }
    }
    if (utf8) translations_ = std::move(found);
}

MessageCatalogue MessageCatalogue::Load(const std::string& path) {
    const platform::Handle h = platform::OpenForReading(path);
    if (h == platform::kNoHandle) return {};
    std::string bytes;
    platform::FileInfo info;
    if (platform::InfoOf(h, info) && info.type == platform::FileType::kFile && info.size <= kMaxCatalogueBytes) {
        bytes.resize(static_cast<std::size_t>(info.size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::int64_t n = platform::Read(h, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    platform::Close(h);
    return MessageCatalogue(bytes);
}

std::optional<std::string_view> MessageCatalogue::Find(std::string_view original) const {
    // C++20's unordered_map has no lookup by string_view without a transparent hash; errors are rare.
    const auto it = translations_.find(std::string(original));
    if (it == translations_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vornikel
