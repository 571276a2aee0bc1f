// The text of a grid cell for the screen. A dataset's text is bytes in the list file's own
// code page; the window shows it as UTF-8 when the bytes are valid UTF-8, and as Windows-1254
// (the Turkish 8-bit code page) otherwise. Only the display converts: exports keep the bytes.
// The byte-level rule lives in platform/sysutils/CodePage.h, shared with kelvaro-cli.
#pragma once

#include <QString>
#include <string_view>

#include "platform/sysutils/CodePage.h"

// bytes as DisplayUtf8 reads them: UTF-8 when they are valid UTF-8 (an incomplete sequence at
// the very end, as a field's cut to its size leaves, is dropped when a whole multi-byte
// sequence comes before it), else as Windows-1254, byte for byte. The five codes that
// Windows-1254 leaves undefined show as U+FFFD.
QString DecodeCellText(std::string_view bytes);
