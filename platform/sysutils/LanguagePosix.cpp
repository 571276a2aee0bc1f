#include "platform/sysutils/Language.h"

TLanguage SystemLanguage();

// Without LC_ALL, LC_MESSAGES or LANG a POSIX program runs in the "C" locale: English.
TLanguage SystemLanguage() { return TLanguage::English; }
