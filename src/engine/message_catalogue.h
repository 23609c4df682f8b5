// A gettext message catalogue (a .mo file) held in memory: the translation of a message by its
// original text. Used to give the C library's reasons for failures in Dutch whatever the locale, from
// the catalogue Debian ships, without a generated locale and without touching the process's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vornikel {

class MessageCatalogue {
public:
    MessageCatalogue() = default;
    // Parses a catalogue's bytes. Anything that is not a well-formed catalogue in UTF-8 (or ASCII)
    // gives an empty one: a translation is never read from outside the bytes or in another encoding.
    explicit MessageCatalogue(std::string_view bytes);
    // Reads and parses the catalogue at `path`; a missing or unreadable file gives an empty one.
    static MessageCatalogue Load(const std::string& path);

    // The translation of `original`, or nothing when the catalogue has none.
    std::optional<std::string_view> Find(std::string_view original) const;
    std::size_t Size() const noexcept { return translations_.size(); }

private:
    std::unordered_map<std::string, std::string> translations_;
};

// SystemReason with the given catalogue in place of the C library's Dutch one.
std::string SystemReason(int error, const MessageCatalogue& catalogue);

}  // namespace vornikel
