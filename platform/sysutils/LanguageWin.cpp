#include <windows.h>

#include "platform/sysutils/Language.h"

TLanguage SystemLanguage();

// The language of the user's Windows display (menus, dialogs), whatever the region's formats.
TLanguage SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_TURKISH ? TLanguage::Turkish
                                                                   : TLanguage::English;
}
