/*
 * Adds or strips a "(&X)" access-key suffix on captions, trying the caption's pinyin initials,
 * then A–Z, then 1–9, and recording each letter taken in the menu's used set.
 */
#include "services/ui/AccessKeys.h"

#include "services/Pinyin.h"

#include <QKeySequence>
#include <QRegularExpression>

namespace zv {

QString withAccessKey(const QString& caption, QSet<QChar>& used) {
    const QKeySequence existing = QKeySequence::mnemonic(caption);
    if (!existing.isEmpty()) {
        // PortableText gives text such as "Alt+S"; the part after the last '+' is the key.
        const QString key = existing.toString(QKeySequence::PortableText).section(u'+', -1);
        if (!key.isEmpty()) used.insert(key.at(0).toUpper());
        return caption;
    }
    QString candidates = PinyinCode(caption, 0, 255).toUpper();
    candidates += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");
    for (const QChar c : std::as_const(candidates)) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'1' && c <= u'9')) || used.contains(c)) continue;
        used.insert(c);
        return caption + QStringLiteral("(&") + c + u')';
    }
    return caption;
}

QString withoutAccessKey(const QString& text) {
    // Anchored at the end and limited to upper-case letters and digits, as withAccessKey adds
    // them: "文件(&F)" loses its suffix, "文件(&f)" keeps it.
    static const QRegularExpression addedKey(QStringLiteral("\\(&[A-Z0-9]\\)$"));
    QString caption = text;
    caption.remove(addedKey);
    return caption;
}

}  // namespace zv
