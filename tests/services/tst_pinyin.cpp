// Mnemonic codes: readings, the special rows, flags, length, malformed GBK, and the reading table.
#include "services/Gbk.h"
#include "services/Pinyin.h"
#include "services/PinyinTable.h"

#include <QRegularExpression>
#include <QtTest>

#include <cstring>

using namespace zv;

class TestPinyin : public QObject {
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void malformedGbk_data();
    void malformedGbk();
    void everyGb2312IdeographHasAReading();
    void syllableList();
};

void TestPinyin::codes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    // 兙 is a GBK ideograph without a Mandarin reading.
    const auto row = [](const char* name, const char* text, int flags, int max, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(text) << flags << max << QString::fromUtf8(expected);
    };
    row("ideographs", "商品资料", 2, 255, "SPZL");
    row("letters, digits, others dropped", "ABC-12 型号", 2, 255, "ABC12XH");
    row("small ASCII letters upper-cased", "abc xyz", 2, 255, "ABCXYZ");
    row("full-width one", "１号", 2, 255, "1H");
    row("no reading, flag 2", "甲兙乙", 2, 255, "J?Y");
    row("no reading, no flag", "甲兙乙", 0, 255, "JY");
    row("Latin letter in GBK, flag 2", "Café", 2, 255, "CAF?");
    row("Latin letter in GBK, no flag", "Café", 0, 255, "CAF");
    row("ideographic punctuation", "商品，资料。", 2, 255, "SPZL?");
    row("outside GBK", "A😀B", 2, 255, "AB");
    row("empty", "", 2, 255, "");

    // Full-width ASCII: its ASCII character, small letters stay small.
    row("full-width letters and digits", "ＡＢｃｚ０９", 2, 255, "ABcz09");
    row("full-width sign dropped", "＃Ａ＋", 2, 255, "A");
    row("full-width sign kept, flag 4", "＃ａ＋", 4, 255, "#a+");

    // Row A2: the number each sign shows.
    row("small Roman numerals", "ⅰⅹ", 2, 255, "110");
    row("numbers with full stop", "⒈⒛", 2, 255, "120");
    row("numbers in brackets", "⑴⒇", 2, 255, "120");
    row("circled numbers", "①⑩", 2, 255, "110");
    row("bracketed ideographic numbers", "㈠㈩", 2, 255, "110");
    row("Roman numerals", "ⅠⅫ", 2, 255, "112");
    row("numbered name", "第①号", 2, 255, "D1H");

    // Row A6: Greek letters, capitals and small ones alike, in upper case.
    row("Greek capitals", "ΑΒΓΔΘΩ", 2, 255, "ABGDTHO");
    row("Greek small letters", "αβγθφχψω", 2, 255, "ABGTHPHKHPSO");
    row("Greek needs no flag", "Ψ", 0, 255, "PS");

    // Flags.
    row("flag 1 whole syllables", "商品资料", 1, 255, "SHANGPINZILIAO");
    row("flag 1 without flag 2", "商兙", 1, 255, "SHANG");
    row("flags 1+2", "商兙", 3, 255, "SHANG?");
    row("flag 4 keeps signs, upper-cases", "a-b c.1", 4, 255, "A-B C.1");
    row("flags 2+4", "a-兙", 6, 255, "A-?");
    row("flags 1+2+4", "x 行兙", 7, 255, "X HANG?");
    row("ü written v", "绿女", 1, 255, "LVNV");
    row("negative flags", "商品", -1, 255, "");
    row("negative flags, other bits", "商品", -3, 255, "");

    // Length.
    row("cut to max", "商品资料", 2, 3, "SPZ");
    row("cut inside a syllable", "商品", 1, 4, "SHAN");
    row("max 0", "商品", 2, 0, "");
    row("negative max", "商品", 2, -1, "");
    QTest::newRow("300 ideographs") << QString(300, QChar(u'商')) << 2 << 255 << QString(255, u'S');

    // Characters with several readings take the common one.
    row("行 as in 银行", "银行", 1, 255, "YINHANG");
    row("重", "重", 1, 255, "ZHONG");
    row("长", "长", 1, 255, "ZHANG");
}

void TestPinyin::codes() {
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(PinyinCode(text, flags, maxLength), expected);
}

void TestPinyin::malformedGbk_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* name, const char* bytes, int flags, const char* expected) {
        QTest::newRow(name) << QByteArray(bytes, qsizetype(std::strlen(bytes))) << flags
                            << QString::fromUtf8(expected);
    };
    row("well-formed", "\xC9\xCC\xC6\xB7", 2, "SP");
    row("lead byte at the end", "A\xC9", 2, "A");
    row("lead byte at the end, flag 4", "A\xC9", 6, "A?");
    row("lead byte before a digit",
        "\xC9"
        "1",
        2, "1");
    row("trail 0xFF in the last row", "\xFE\xFF", 2, "?");
    row("trail 0xFF, no flag",
        "\xFE\xFF"
        "B",
        0, "B");
    row("lead 0xFF", "\xFF\xA1", 2, "?");
    row("trail 0x7F",
        "\xB0\x7F"
        "C",
        2, "?C");
    row("row A2 below its signs", "\xA2\x50", 2, "?");
    row("row A2 trail 0xFF", "\xA2\xFF", 2, "?");
    row("row A3 below full-width ASCII", "\xA3\x50", 6, "?");
    row("row A3 trail 0xFF", "\xA3\xFF", 6, "?");
    row("row A6 outside the Greek letters", "\xA6\xE0", 2, "?");
}

void TestPinyin::malformedGbk() {
    QFETCH(QByteArray, gbk);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    // Read from a buffer of exactly this size, so that a read past the end shows under a sanitizer.
    QCOMPARE(PinyinCodeOfGbk(QByteArray(gbk.constData(), gbk.size()), flags, 255), expected);
}

// Lead bytes B0-F7 with trail bytes A1-FE hold the 6,763 ideographs of GB2312 (D7FA-D7FE unassigned):
// each has a syllable, also when the character goes through the conversion to GBK.
void TestPinyin::everyGb2312IdeographHasAReading() {
    const QRegularExpression syllable(QStringLiteral("^[A-Z]{1,6}$"));
    int checked = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) continue;
            QByteArray code;
            code.append(char(lead)).append(char(trail));
            const QString whole = PinyinCodeOfGbk(code, kPinyinWholeSyllables, 255);
            QVERIFY2(syllable.match(whole).hasMatch(), code.toHex().constData());
            const QString ch = fromGbk(code);
            QCOMPARE(ch.size(), 1);
            QCOMPARE(PinyinCode(ch, kPinyinWholeSyllables, 255), whole);
            QCOMPARE(PinyinCode(ch, kPinyinMarkUnknown, 255), whole.left(1));
            ++checked;
        }
    QCOMPARE(checked, 6763);
}

// The syllables are distinct, in order, and each 1-6 letters; every index entry names one of them.
void TestPinyin::syllableList() {
    QCOMPARE(QByteArray(pinyin::kSyllables[0]), QByteArray());
    const QRegularExpression letters(QStringLiteral("^[a-z]{1,6}$"));
    for (int i = 1; i <= pinyin::kSyllableCount; ++i) {
        const QString s = QString::fromLatin1(pinyin::kSyllables[i]);
        QVERIFY2(letters.match(s).hasMatch(), qPrintable(s));
        if (i > 1) QVERIFY2(QString::fromLatin1(pinyin::kSyllables[i - 1]) < s, qPrintable(s));
    }
    for (int i = 0; i < pinyin::kIndexSize; ++i) QVERIFY(pinyin::kReadingIndex[i] <= pinyin::kSyllableCount);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
