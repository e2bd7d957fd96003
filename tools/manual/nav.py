#!/usr/bin/env python3
"""Rewrites the <nav> line of every chapter of the operator manual from the chapter order of index.html:
contents, previous chapter, next chapter. Run it after adding a chapter to the index."""
import pathlib
import re

HELP = pathlib.Path(__file__).resolve().parents[2] / "src/app/ui/help"
index = (HELP / "index.html").read_text(encoding="utf-8")
chapters = re.findall(r'<li><a href="([^"]+\.html)">([^<]+)</a>', index)
for i, (name, _title) in enumerate(chapters):
    links = ['<a href="index.html">目录</a>']
    if i > 0:
        links.append('<a href="%s">上一章：%s</a>' % chapters[i - 1])
    if i + 1 < len(chapters):
        links.append('<a href="%s">下一章：%s</a>' % chapters[i + 1])
    path = HELP / name
    text = path.read_text(encoding="utf-8")
    new, count = re.subn(r"<nav>.*?</nav>", "<nav>%s</nav>" % "".join(links), text, count=1)
    if count != 1:
        raise SystemExit("%s has no <nav> line" % name)
    if new != text:
        path.write_text(new, encoding="utf-8")
        print("updated", name)
