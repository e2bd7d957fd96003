#pragma once

#include <QSet>
#include <QString>

namespace zv {

// Access keys (Alt+letter in a menu bar, the letter alone in an open menu) for captions that the
// program shows exactly as they are: the caption keeps its text and gains "(&X)" after it. The letter is
// the first pinyin initial of the caption that no other caption of the same menu uses yet, else the
// first free letter A–Z, else a digit; used collects the letters (upper case) given so far in that menu.
// A caption that has an access key already is returned unchanged (its letter is added to used).
QString withAccessKey(const QString& caption, QSet<QChar>& used);

// The caption without an access key added by withAccessKey ("商品资料管理(&S)" → "商品资料管理").
QString withoutAccessKey(const QString& text);

}  // namespace zv
