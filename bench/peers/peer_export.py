#!/usr/bin/env python3
"""Benchmark peer: turns a PLU list into PLUDAT in the current directory, byte for byte as
kelvaro-cli export does, written the way a shop's own script would be (whole file in memory,
one pass, no library beyond the standard one).

Usage: python3 peer_export.py PLU.CSV

The list is read as Kelvaro's delimited dataset reads it: bytes from the first NUL on are not
read; a line ends at CR, LF or CR LF; each of the 21 fields is the text between commas, after
the characters of codes 1 to 32 in front of it, and a value that opens with a double quote
runs to the next quote followed by a comma or the line's end (what follows it up to the comma
is dropped; with no such quote the value is the rest of the line, quote included). A field
shows at most 65 bytes, without trailing blanks. PLUDAT then holds per record a price line
and a name line of TAB-closed items, each closed by CR LF.
"""
import re
import sys

FIELDS = 21
SHOWN = 65  # the size of the list's string fields
SKIPPED = bytes(range(1, 33))
TRIMMED = bytes(range(0, 33))
LINE_END = re.compile(rb"\r\n|\r|\n")


def lines_of(data):
    nul = data.find(b"\0")
    if nul >= 0:
        data = data[:nul]
    lines = LINE_END.split(data)
    if lines[-1] == b"":
        lines.pop()  # after the last line end (or in an empty text) there is no line
    return lines


def fields_of(line):
    if b'"' not in line:  # most lines: the values between the commas
        values = [v.lstrip(SKIPPED) for v in line.split(b",", FIELDS)[:FIELDS]]
        return values + [b""] * (FIELDS - len(values))
    values = [b""] * FIELDS
    p, n = 0, len(line)
    for f in range(FIELDS):
        while p < n and 1 <= line[p] <= 32:
            p += 1
        if p == n:
            break
        if line[p] != 0x22:
            d = line.find(b",", p)
            end = n if d < 0 else d
            values[f] = line[p:end]
            p = end
        else:
            q = p + 1
            close = -1
            while True:
                q = line.find(b'"', q)
                if q < 0:
                    break
                if q + 1 == n or line[q + 1] in b",\r\n":
                    close = q
                    break
                q += 1
            if close < 0:
                values[f] = line[p:]
                break
            values[f] = line[p + 1:close]
            d = line.find(b",", close)
            p = n if d < 0 else d
        if p == n:
            break
        p += 1
    return values


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    out = []
    for line in lines_of(data):
        v = fields_of(line)
        name, code, price, flag = (v[i][:SHOWN].rstrip(b" ").strip(TRIMMED) for i in (1, 3, 5, 7))
        out.append(b"WHFA%s\tB%s\tC17\tE5\tF%s%s0000001\tG0997\tH0\tK0\tQ7400\t\r\n"
                   % (code, price, flag, code))
        out.append(b"WHFA%s\tB1\tC7\tD%s\t\r\n" % (code, name[:17].ljust(17)))
    with open("PLUDAT", "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: peer_export.py PLU.CSV")
    main(sys.argv[1])
