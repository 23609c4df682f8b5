#include "kept_choices.h"

#include <QSettings>

namespace vornikel::app {

namespace {

// The user's settings file of the program.
#define VORNIKEL_SETTINGS \
    QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vornikel"), QStringLiteral("vornikel")

constexpr char kLineNumbers[] = "documents/lineNumbers";

}  // namespace

KeptChoices LoadKeptChoices() {
    const QSettings settings(VORNIKEL_SETTINGS);
    KeptChoices choices;
    choices.documents.lineNumbers = settings.value(kLineNumbers, false).toBool();
    return choices;
}

void SaveKeptChoices(const KeptChoices& choices) {
    QSettings settings(VORNIKEL_SETTINGS);
    settings.setValue(kLineNumbers, choices.documents.lineNumbers);
}

}  // namespace vornikel::app
