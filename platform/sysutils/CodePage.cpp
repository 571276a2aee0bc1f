#include "platform/sysutils/CodePage.h"

#include <algorithm>
#include <array>

namespace {

// 0x80 to 0x9F; 0 marks the codes that the code page leaves undefined.
constexpr std::array<char16_t, 32> kHigh1254 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178,  // 98
};

// The length of the UTF-8 sequence at s[i], 0 when it is invalid, or -1 when it is a valid
// beginning cut off by the end of s.
int SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -1;
    const unsigned char c = byte(i + k);
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
  }
  return length;
}

// Appends c (below U+10000, never a surrogate) as UTF-8.
void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::size_t ValidUtf8Length(std::string_view bytes) {
  std::size_t i = 0;
  bool multiByte = false;
  while (i < bytes.size()) {
    const int length = SequenceLength(bytes, i);
    if (length == 0) return std::string_view::npos;
    // A cut-off tail counts as UTF-8 only after a whole multi-byte sequence: a lone last
    // byte such as 0xDD is far likelier the Windows-1254 letter than half a UTF-8 one.
    if (length < 0) return multiByte ? i : std::string_view::npos;
    multiByte = multiByte || length > 1;
    i += static_cast<std::size_t>(length);
  }
  return i;
}

char16_t Windows1254ToUnicode(unsigned char byte) {
  switch (byte) {
    case 0xD0:
      return 0x011E;  // Ğ
    case 0xDD:
      return 0x0130;  // İ
    case 0xDE:
      return 0x015E;  // Ş
    case 0xF0:
      return 0x011F;  // ğ
    case 0xFD:
      return 0x0131;  // ı
    case 0xFE:
      return 0x015F;  // ş
    default:
      break;
  }
  if (byte >= 0x80 && byte <= 0x9F) {
    const char16_t c = kHigh1254[byte - 0x80];
    return c ? c : char16_t{0xFFFD};
  }
  return byte;  // the rest is Latin-1
}

std::string Windows1254ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes)
    AppendUtf8(text, Windows1254ToUnicode(static_cast<unsigned char>(byte)));
  return text;
}

std::string DisplayUtf8(std::string_view bytes) {
  const std::size_t valid = ValidUtf8Length(bytes);
  if (valid != std::string_view::npos) return std::string(bytes.substr(0, valid));
  return Windows1254ToUtf8(bytes);
}

namespace {

// The encoder's table: every character the code page holds above ASCII, by character, made
// from the decoder so that the two can never disagree.
struct TEncoding1254 {
  char16_t Char;
  unsigned char Byte;
};
using TEncodeTable = std::array<TEncoding1254, 128>;

TEncodeTable MakeEncodeTable() {
  TEncodeTable table{};
  std::size_t n = 0;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char16_t c = Windows1254ToUnicode(static_cast<unsigned char>(byte));
    table[n++] = {c, static_cast<unsigned char>(byte)};  // undefined codes sort last as U+FFFD
  }
  std::sort(table.begin(), table.end(),
            [](const TEncoding1254& a, const TEncoding1254& b) { return a.Char < b.Char; });
  return table;
}

// The character at s[i] (valid UTF-8), and i moved past it; above U+FFFF gives U+FFFD, which
// the code page has no form for either.
char16_t NextChar(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  if (lead < 0xE0) {
    const char16_t c = static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F));
    i += 2;
    return c;
  }
  if (lead < 0xF0) {
    const char16_t c = static_cast<char16_t>(((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) |
                                             (byte(i + 2) & 0x3F));
    i += 3;
    return c;
  }
  i += 4;
  return 0xFFFD;
}

}  // namespace

std::optional<unsigned char> UnicodeToWindows1254(char16_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c == 0xFFFD) return std::nullopt;  // what the undefined codes decode to
  static const TEncodeTable kEncode1254 = MakeEncodeTable();
  const auto at = std::lower_bound(kEncode1254.begin(), kEncode1254.end(), c,
                                   [](const TEncoding1254& e, char16_t x) { return e.Char < x; });
  if (at == kEncode1254.end() || at->Char != c) return std::nullopt;
  return at->Byte;
}

bool IsNonAsciiUtf8(std::string_view bytes) {
  const bool nonAscii = std::any_of(bytes.begin(), bytes.end(),
                                    [](char c) { return static_cast<unsigned char>(c) > 127; });
  return nonAscii && ValidUtf8Length(bytes) == bytes.size();
}

const char* TextEncodingName(TTextEncoding encoding) {
  return encoding == TTextEncoding::Windows1254 ? "windows-1254" : "bytes";
}

std::optional<TTextEncoding> TextEncodingByName(std::string_view name) {
  const auto is = [&](std::string_view known) {
    return std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
    });
  };
  for (const TTextEncoding encoding : {TTextEncoding::Bytes, TTextEncoding::Windows1254})
    if (is(TextEncodingName(encoding))) return encoding;
  return std::nullopt;
}

std::string_view EncodedText(TTextEncoding encoding, std::string_view value, std::string& out,
                             std::size_t* unmapped) {
  if (unmapped) *unmapped = 0;
  if (encoding == TTextEncoding::Bytes || !IsNonAsciiUtf8(value)) return value;
  out.clear();
  std::size_t missing = 0;
  for (std::size_t i = 0; i < value.size();) {
    const std::optional<unsigned char> byte = UnicodeToWindows1254(NextChar(value, i));
    missing += !byte;
    out += static_cast<char>(byte.value_or('?'));
  }
  if (unmapped) *unmapped = missing;
  return out;
}

std::string Utf8WithSingleBytes(std::string_view bytes, char16_t (*single)(unsigned char)) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (std::size_t i = 0; i < bytes.size();) {
    const int length = SequenceLength(bytes, i);
    if (length > 0) {
      text.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      AppendUtf8(text, single(static_cast<unsigned char>(bytes[i++])));
    }
  }
  return text;
}
