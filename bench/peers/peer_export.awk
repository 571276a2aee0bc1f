# Benchmark peer: turns a PLU list into PLUDAT in the current directory, byte for byte as
# kelvaro-cli export does, written the way a shop's own awk script would be (one pass, a line
# at a time). Meant for mawk, which counts bytes; a NUL byte in the list is not looked for.
#
# Usage: awk -f peer_export.awk PLU.CSV
#
# A line ends at CR, LF or CR LF. Each field is the text between commas, after the characters
# of codes 1 to 32 in front of it; a value that opens with a double quote runs to the next
# quote followed by a comma or the line's end (what follows it up to the comma is dropped;
# with no such quote the value is the rest of the line, quote included). A field shows at most
# 65 bytes, without trailing blanks. PLUDAT then holds per record a price line and a name line
# of TAB-closed items, each closed by CR LF.

BEGIN {
  for (i = 1; i <= 32; i++) skipped = skipped sprintf("%c", i)
  out = "PLUDAT"
  printf "" > out  # an empty list still makes an empty PLUDAT
}

# Fields 1 to 8 of line into v[1..8], as the dataset splits them.
function split_line(line,   n, p, f, rest, d, q, k, closing, after) {
  for (f = 1; f <= 8; f++) v[f] = ""
  if (index(line, "\"") == 0) {
    n = split(line, parts, ",")
    for (f = 1; f <= 8 && f <= n; f++) {
      p = 1
      while (p <= length(parts[f]) && index(skipped, substr(parts[f], p, 1))) p++
      v[f] = substr(parts[f], p)
    }
    return
  }
  n = length(line)
  p = 1
  for (f = 1; f <= 8; f++) {
    while (p <= n && index(skipped, substr(line, p, 1))) p++
    if (p > n) return
    if (substr(line, p, 1) != "\"") {
      rest = substr(line, p)
      d = index(rest, ",")
      if (d == 0) { v[f] = rest; return }
      v[f] = substr(rest, 1, d - 1)
      p += d
      continue
    }
    closing = 0
    q = p + 1
    while (q <= n) {
      k = index(substr(line, q), "\"")
      if (k == 0) break
      q += k - 1
      after = substr(line, q + 1, 1)
      if (q == n || after == ",") { closing = q; break }
      q++
    }
    if (!closing) { v[f] = substr(line, p); return }
    v[f] = substr(line, p + 1, closing - p - 1)
    d = index(substr(line, closing), ",")
    if (d == 0) return
    p = closing + d
  }
}

# What the export writes of a field: at most 65 bytes, trailing blanks dropped, then trimmed
# of the characters of codes 0 to 32 at both ends.
function value(s,   a, b) {
  s = substr(s, 1, 65)
  b = length(s)
  while (b > 0 && index(skipped, substr(s, b, 1))) b--
  a = 1
  while (a <= b && index(skipped, substr(s, a, 1))) a++
  return substr(s, a, b - a + 1)
}

function record(line,   code, name) {
  split_line(line)
  code = value(v[4])
  name = substr(value(v[2]), 1, 17)
  printf "WHFA%s\tB%s\tC17\tE5\tF%s%s0000001\tG0997\tH0\tK0\tQ7400\t\r\n", code, value(v[6]), value(v[8]), code > out
  printf "WHFA%s\tB1\tC7\tD%-17s\t\r\n", code, name > out
}

{
  piece = $0
  sub(/\r$/, "", piece)  # CR LF is one line end, as is a CR that ends the text
  if (piece == "") { record(""); next }
  n = split(piece, lines, "\r")
  for (i = 1; i <= n; i++) record(lines[i])
}
