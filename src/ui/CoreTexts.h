// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

namespace velmora::ui {

// The core and the command line speak English; the window shows some of the core's texts (the
// format and picture type names, the effects' names, the run's messages) in the user's language.
// Each such text is listed in CoreTexts.cpp, so that it reaches the translation files.

// The text in the user's language; a text without a translation as it is.
QString CoreText(std::string_view english);

// A core text that is a known caption followed by figures or a name ("Start point: 00:01:02"):
// the caption in the user's language, the rest as it is. Any other text as it is.
QString WithTranslatedLead(const QString& text, const char* englishLead, const char* context);
// The same for a known ending after a name.
QString WithTranslatedTail(const QString& text, const char* englishTail, const char* context);

} // namespace velmora::ui
