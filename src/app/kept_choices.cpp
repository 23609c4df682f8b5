#include "kept_choices.h"

#include <QSettings>

#include <string_view>

namespace vornikel::app {

namespace {

// The user's settings file of the program.
#define VORNIKEL_SETTINGS \
    QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vornikel"), QStringLiteral("vornikel")

constexpr char kLineNumbers[] = "documents/lineNumbers";
constexpr char kPascal[] = "documents/pascal";
constexpr char kDialect[] = "documents/dialect";
constexpr char kOutputFolder[] = "output/folder";
constexpr char kFont[] = "look/font";
constexpr char kHalfPoints[] = "look/halfPoints";
constexpr char kStyle[] = "look/style";

}  // namespace

KeptChoices LoadKeptChoices() {
    const QSettings settings(VORNIKEL_SETTINGS);
    KeptChoices choices;
    choices.documents.lineNumbers = settings.value(kLineNumbers, false).toBool();
    if (settings.value(kPascal, false).toBool()) choices.documents.highlighting = Highlighting::kPascal;
    // A dialect by the compiler's name for it; anything else (an edited file) keeps the default.
    const QByteArray dialect = settings.value(kDialect).toString().toLatin1();
    for (const auto& [value, name] : kPascalDialects) {
        if (std::string_view(dialect.constData(), static_cast<std::size_t>(dialect.size())) == name) {
            choices.documents.dialect = value;
        }
    }
    // Kept as the file system's bytes, so that any folder name comes back as it was.
    choices.outputFolder = settings.value(kOutputFolder).toByteArray().toStdString();
    // Taken as they are: the window checks the look before it uses it, as it checks the user's choices.
    choices.documents.look.font = settings.value(kFont).toString().toStdString();
    choices.documents.look.halfPoints = settings.value(kHalfPoints, Look{}.halfPoints).toInt();
    choices.documents.look.style =
        settings.value(kStyle, QString::fromStdString(Look{}.style)).toByteArray().toStdString();
    return choices;
}

void SaveKeptChoices(const KeptChoices& choices) {
    QSettings settings(VORNIKEL_SETTINGS);
    settings.setValue(kLineNumbers, choices.documents.lineNumbers);
    settings.setValue(kOutputFolder, QByteArray::fromStdString(choices.outputFolder));
    settings.setValue(kFont, QString::fromStdString(choices.documents.look.font));
    settings.setValue(kHalfPoints, choices.documents.look.halfPoints);
    settings.setValue(kStyle, QByteArray::fromStdString(choices.documents.look.style));
    settings.setValue(kPascal, choices.documents.highlighting == Highlighting::kPascal);
    for (const auto& [value, name] : kPascalDialects) {
        if (value == choices.documents.dialect) {
            settings.setValue(kDialect, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        }
    }
}

}  // namespace vornikel::app
