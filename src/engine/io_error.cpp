#include "io_error.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "message_catalogue.h"

namespace vornikel {

namespace {
// Where the C library keeps its Dutch texts on Debian (package libc-l10n). Read directly, because the
// library translates only for a generated Dutch locale, and then only when the whole process uses it.
constexpr const char* kDutchLibcCatalogue = "/usr/share/locale/nl/LC_MESSAGES/libc.mo";
}  // namespace

std::string SystemReason(int error, const MessageCatalogue& catalogue) {
    // The untranslated description, whatever the locale: the catalogue's key.
    if (const char* english = strerrordesc_np(error)) {
        if (const auto dutch = catalogue.Find(english)) return std::string(*dutch);
    }
    return "systeemfout " + std::to_string(error);
}

std::string SystemReason(int error) {
    static const MessageCatalogue catalogue = MessageCatalogue::Load(kDutchLibcCatalogue);
    return SystemReason(error, catalogue);
}

std::string ReasonOf(const std::exception& e) {
    if (const auto* io = dynamic_cast<const IoError*>(&e)) return io->Reason();
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e)) {
        return SystemReason(ENOMEM);
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
        const std::error_category& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category()) {
            return SystemReason(system->code().value());
        }
    }
    return e.what();
}

IoError::IoError(std::string path, int error)
    : std::runtime_error(path + ": " + SystemReason(error)), path_(std::move(path)), error_(error) {}

std::string IoError::Reason() const { return SystemReason(error_); }

}  // namespace vornikel
