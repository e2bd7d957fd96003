#pragma once

#include <QByteArray>
#include <QString>

namespace zv {

// Text in the GBK code page (the Chinese ANSI code page): a Chinese character takes two bytes.
// Characters GBK cannot hold become "?".
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// Length of the text in GBK bytes.
int gbkLength(const QString& text);

}  // namespace zv
