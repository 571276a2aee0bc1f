// The language a program speaks to its user: Turkish or English.
#pragma once

#include <string>

enum class TLanguage { English, Turkish };

// The user's language: from the first of LC_ALL, LC_MESSAGES and LANG that is set (not empty),
// Turkish when it names Turkish ("tr", "tr_TR.UTF-8"), else English ("C" included, so a script
// that sets LC_ALL=C reads English on every system). With none of them set: on Windows the
// user's display language, elsewhere English.
TLanguage UserLanguage();

// The language a locale name such as "tr_TR.UTF-8" names: Turkish when it starts with "tr"
// followed by nothing, "_", "." or "@"; else English.
TLanguage LanguageOfLocale(const std::string& name);
