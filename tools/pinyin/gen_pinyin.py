#!/usr/bin/env python3
"""Generates src/services/PinyinTable.cpp: the Mandarin reading of every GBK double-byte code.

Run by hand when the reading data should change; the build only compiles the committed output, so a
machine that builds the program needs none of the inputs below.

    apt-get install unicode-data          # Debian: /usr/share/unicode/Unihan_Readings.txt.bz2
    python3 tools/pinyin/gen_pinyin.py    # rewrites src/services/PinyinTable.cpp
    python3 tools/pinyin/gen_pinyin.py --unihan DIR_OR_FILE --unicode-data FILE --output FILE

Inputs: the kMandarin field of Unihan (Unihan_Readings.txt, plain, .bz2 or inside Unihan.zip) and
UnicodeData.txt (canonical decompositions), both from the same Unicode version. Each GBK double-byte
code (lead 0x81-0xFE, trail 0x40-0xFE except 0x7F) is decoded with glibc iconv, the same converter the
program encodes with; a CJK compatibility ideograph is read through its canonical decomposition. The
first kMandarin reading is the common one for simplified Chinese; the few characters in OVERRIDES take
the reading named there instead. Tone marks are dropped and u-umlaut is written v.

Output: a sorted syllable list numbered from 1 and one 16-bit syllable number per GBK code at
(lead - 0x81) * 191 + (trail - 0x40), 0 for a code without a reading. The generator refuses to write
when a GB2312 ideograph (lead 0xB0-0xF7, trail 0xA1-0xFE, without the unassigned 0xD7FA-0xD7FE) has
no reading or a syllable is not 1-6 letters a-z.
"""

import argparse
import bz2
import ctypes
import io
import os
import re
import subprocess
import sys
import unicodedata
import zipfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_OUTPUT = os.path.join(ROOT, "src", "services", "PinyinTable.cpp")
UNICODE_DIR = "/usr/share/unicode"

# Characters whose first kMandarin reading is not the one a name usually has.
OVERRIDES = {
    "行": "hang",   # 银行, 商行: kMandarin gives xing first
    "重": "zhong",
    "长": "zhang",
}

LEADS = range(0x81, 0xFF)
TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]
ROW = 191  # trail bytes 0x40..0xFE, 0x7F included as an empty slot


class Iconv:
    """Decodes one GBK code at a time with glibc iconv (the program's converter)."""

    def __init__(self):
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self._open = libc.iconv_open
        self._open.restype = ctypes.c_void_p
        self._open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self._iconv = libc.iconv
        self._iconv.restype = ctypes.c_size_t
        self._iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self._close = libc.iconv_close
        self._close.argtypes = [ctypes.c_void_p]
        self._cd = self._open(b"UTF-32LE", b"GBK")
        if self._cd in (None, ctypes.c_void_p(-1).value, 2**64 - 1):
            sys.exit("glibc iconv has no GBK converter")

    def decode(self, code: bytes):
        self._iconv(self._cd, None, None, None, None)  # reset the shift state
        src = ctypes.create_string_buffer(code, len(code))
        dst = ctypes.create_string_buffer(16)
        src_p = ctypes.c_void_p(ctypes.addressof(src))
        dst_p = ctypes.c_void_p(ctypes.addressof(dst))
        src_left = ctypes.c_size_t(len(code))
        dst_left = ctypes.c_size_t(16)
        rc = self._iconv(self._cd, ctypes.byref(src_p), ctypes.byref(src_left), ctypes.byref(dst_p),
                         ctypes.byref(dst_left))
        if rc == ctypes.c_size_t(-1).value or src_left.value != 0 or 16 - dst_left.value != 4:
            return None
        return dst.raw[:4].decode("utf-32le")

    def close(self):
        self._close(self._cd)


def open_unihan(path):
    """The text of Unihan_Readings.txt from a folder, the plain or .bz2 file, or Unihan.zip."""
    if os.path.isdir(path):
        for name in ("Unihan_Readings.txt", "Unihan_Readings.txt.bz2", "Unihan.zip"):
            if os.path.exists(os.path.join(path, name)):
                return open_unihan(os.path.join(path, name))
        sys.exit(f"no Unihan_Readings.txt(.bz2) or Unihan.zip in {path}")
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8"), path
    if path.endswith(".zip"):
        z = zipfile.ZipFile(path)
        return io.TextIOWrapper(z.open("Unihan_Readings.txt"), encoding="utf-8"), path + ":Unihan_Readings.txt"
    return open(path, encoding="utf-8"), path


def read_mandarin(path):
    """kMandarin readings by code point, and the Unicode version the file names."""
    f, where = open_unihan(path)
    readings, version = {}, None
    with f:
        for line in f:
            if line.startswith("#"):
                m = re.match(r"#\s*Unicode version:\s*(\S+)", line)
                if m:
                    version = m.group(1)
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[1] == "kMandarin":
                readings[int(fields[0][2:], 16)] = fields[2].split()
    if not readings:
        sys.exit(f"no kMandarin field in {where}")
    return readings, version, where


def read_decompositions(path):
    """Canonical single-character decompositions from UnicodeData.txt (compatibility ideographs)."""
    result = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            decomposition = fields[5].split()
            if len(decomposition) == 1 and not decomposition[0].startswith("<"):
                result[int(fields[0], 16)] = int(decomposition[0], 16)
    return result


def plain_syllable(reading):
    """A pinyin reading without tone marks, u-umlaut written v: "lǜ" -> "lv", "xíng" -> "xing"."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308":  # the diaeresis of u-umlaut
            if not out or out[-1] != "u":
                sys.exit(f"unexpected diaeresis in {reading!r}")
            out[-1] = "v"
        elif unicodedata.combining(ch):
            continue  # tone marks; the circumflex of e-circumflex
        else:
            out.append(ch)
    return "".join(out)


def package_version():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "unicode-data"], capture_output=True,
                              text=True, check=True).stdout.strip() or None
    except (OSError, subprocess.CalledProcessError):
        return None


def is_gb2312_ideograph(lead, trail):
    return 0xB0 <= lead <= 0xF7 and 0xA1 <= trail <= 0xFE and not (lead == 0xD7 and trail >= 0xFA)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--unihan", default=UNICODE_DIR,
                        help="Unihan_Readings.txt, its .bz2, Unihan.zip or a folder with one of them")
    parser.add_argument("--unicode-data", default=os.path.join(UNICODE_DIR, "UnicodeData.txt"))
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()

    readings, unicode_version, unihan_where = read_mandarin(args.unihan)
    decompositions = read_decompositions(args.unicode_data)
    overrides = {ord(ch): syllable for ch, syllable in OVERRIDES.items()}

    iconv = Iconv()
    reading_of = {}  # (lead, trail) -> syllable
    decoded = set()  # every character some GBK code stands for
    disagreements = []
    for lead in LEADS:
        for trail in TRAILS:
            code = bytes([lead, trail])
            ch = iconv.decode(code)
            try:
                other = code.decode("gbk")
            except UnicodeDecodeError:
                other = None
            if other != ch:
                disagreements.append(code.hex())
            if ch is None:
                continue
            decoded.add(ch)
            cp = decompositions.get(ord(ch), ord(ch))
            if cp in overrides:
                reading_of[(lead, trail)] = overrides[cp]
            elif cp in readings:
                reading_of[(lead, trail)] = plain_syllable(readings[cp][0])
    iconv.close()

    for ch in OVERRIDES:
        if ch not in decoded:
            sys.exit(f"override {ch} is not a GBK character")
    bad = sorted({s for s in reading_of.values() if not re.fullmatch(r"[a-z]{1,6}", s)})
    if bad:
        sys.exit(f"syllables that are not 1-6 letters a-z: {bad}")
    missing = [bytes(k).hex() for k in ((l, t) for l in LEADS for t in TRAILS)
               if is_gb2312_ideograph(*k) and k not in reading_of]
    if missing:
        sys.exit(f"GB2312 ideographs without a reading: {missing}")

    syllables = sorted(set(reading_of.values()))
    number = {s: i + 1 for i, s in enumerate(syllables)}
    index = [0] * (len(LEADS) * ROW)
    for (lead, trail), s in reading_of.items():
        index[(lead - 0x81) * ROW + (trail - 0x40)] = number[s]

    package = package_version()
    source = f"Unihan {unicode_version or '(version not stated)'}, field kMandarin"
    if package:
        source += f" (Debian package unicode-data {package})"
    lines = [
        "// Generated by tools/pinyin/gen_pinyin.py; do not edit: change the generator and run it again.",
        "// Source: " + source + ";",
        "// GBK codes decoded with glibc iconv.",
        f"// {len(syllables)} syllables; {len(reading_of)} GBK codes have a reading.",
        '#include "services/PinyinTable.h"',
        "",
        "namespace zv::pinyin {",
        "",
        f"const int kSyllableCount = {len(syllables)};",
        "",
        "// clang-format off",
        "const char* const kSyllables[] = {",
        '    "",',
    ]
    row = "   "
    for s in syllables:
        item = f' "{s}",'
        if len(row) + len(item) > 110:
            lines.append(row)
            row = "   "
        row += item
    lines += [row, "};", "", "const std::uint16_t kReadingIndex[kIndexSize] = {"]
    for lead in LEADS:
        lines.append(f"    // 0x{lead:02X}")
        entries = index[(lead - 0x81) * ROW:(lead - 0x80) * ROW]
        row = "   "
        for value in entries:
            item = f" {value},"
            if len(row) + len(item) > 110:
                lines.append(row)
                row = "   "
            row += item
        lines.append(row)
    lines += ["};", "// clang-format on", "", "}  // namespace zv::pinyin", ""]
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))

    print(f"{args.output}: {len(syllables)} syllables, {len(reading_of)} codes with a reading "
          f"(from {unihan_where}, {source})")
    if disagreements:
        print(f"note: Python's gbk codec decodes {len(disagreements)} codes differently from glibc iconv; "
              f"the table follows iconv: {' '.join(disagreements[:20])}")


if __name__ == "__main__":
    main()
