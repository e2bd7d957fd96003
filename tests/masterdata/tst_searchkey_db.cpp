// The goods and partner pickers search through the stored search key: the same rows as a
// case-insensitive search of each searched column on its own, never a match across two columns, and
// the key kept current by the database whoever writes the row.
#include "TestSupport.h"
#include "masterdata/Goods.h"
#include "masterdata/Partners.h"
#include "masterdata/Pickers.h"
#include "schema/Schema.h"
#include "services/Db.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::masterdata;

namespace {

const QStringList kGoodsColumns{"SpCode", "SpName", "SpKg", "SpSn", "IMCode", "SpPinPai", "SpColor"};
const QStringList kPartnerColumns{"CusCode", "CusName", "CusMan", "CusPhone", "CusAddr", "IMCode"};

struct Target {
    QString table, key, state, inUse;
    QStringList columns;
};

Target goodsTarget() {
    return {QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("SpState"),
            goodsText::kStateInUse, kGoodsColumns};
}
Target partnerTarget() {
    return {QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), QStringLiteral("CusState"),
            partnerText::kStateInUse, kPartnerColumns};
}

}  // namespace

class TestSearchKey : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;

    // One row in use: values in the order of the target's columns (the first is the code); a null
    // QString stores NULL.
    void add(const Target& t, const QStringList& values) {
        QVariantList binds;
        for (const QString& v : values) binds << (v.isNull() ? QVariant(QMetaType::fromType<QString>()) : v);
        binds << t.inUse;
        db->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4?)")
                     .arg(t.table, t.columns.mid(0, values.size()).join(u','), t.state,
                          QStringLiteral("?, ").repeated(values.size())),
                 binds);
    }

    QStringList picked(const Target& t, const QString& key) {
        Select s = t.table == QLatin1String("ZlSpInfo") ? goodsPickerSelect(db->dialect())
                                                        : partnerPickerSelect(db->dialect());
        (t.table == QLatin1String("ZlSpInfo") ? goodsSearch(key) : partnerSearch(key))(s);
        return codes(t, s);
    }

    // What a search of each column on its own finds: a case-insensitive LIKE per column.
    QStringList perColumn(const Target& t, const QString& key) {
        Select s = t.table == QLatin1String("ZlSpInfo") ? goodsPickerSelect(db->dialect())
                                                        : partnerPickerSelect(db->dialect());
        s.equals(t.state, t.inUse);
        s.containsAny(t.columns, key.trimmed());
        return codes(t, s);
    }

    QStringList codes(const Target& t, Select& s) {
        s.orderBy(t.key);
        QSqlQuery q = s.run(*db);
        QStringList out;
        while (q.next()) out << q.value(t.key).toString();
        return out;
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        for (const Target& t : {goodsTarget(), partnerTarget()}) {
            add(t, {"A1", QStringLiteral("Red Tea 红茶"), "330ML", QString(), "HC"});
            add(t, {"B2", QStringLiteral("100%纯_果汁"), "a\\b", "6901"});
            add(t, {"C3", "ab", "cd", "ef"});
            add(t, {"D4"});  // every searched column but the code NULL
            add(t, {"E5", QStringLiteral("ÄPFEL"), QString(), QString(), QStringLiteral("äpfel")});
        }
    }

    void sameRowsAsEachColumnSearched_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("code, lower case") << "a1" << QStringList{"A1"};
        QTest::newRow("code, upper case") << "A1" << QStringList{"A1"};
        QTest::newRow("name, mixed case") << "rED t" << QStringList{"A1"};
        QTest::newRow("third column, other case") << "0ml" << QStringList{"A1"};
        QTest::newRow("chinese") << QStringLiteral("红茶") << QStringList{"A1"};
        QTest::newRow("percent literal") << "0%" << QStringList{"B2"};
        QTest::newRow("percent alone") << "%" << QStringList{"B2"};
        QTest::newRow("underscore literal") << QStringLiteral("纯_") << QStringList{"B2"};
        QTest::newRow("underscore alone") << "_" << QStringList{"B2"};
        QTest::newRow("backslash literal") << "a\\b" << QStringList{"B2"};
        QTest::newRow("backslash alone") << "\\" << QStringList{"B2"};
        QTest::newRow("blanks around dropped") << "  cd " << QStringList{"C3"};
        QTest::newRow("whole column") << "EF" << QStringList{"C3"};
        QTest::newRow("across two columns") << "bc" << QStringList{};
        QTest::newRow("across three columns") << "abcdef" << QStringList{};
        QTest::newRow("end of code and start of name") << "1r" << QStringList{};
        QTest::newRow("NULL columns found by none") << "d4" << QStringList{"D4"};
        QTest::newRow("the separator itself") << QString(Dialect::kKeySeparator) << QStringList{};
        QTest::newRow("two columns with the separator")
            << QStringLiteral("ab") + Dialect::kKeySeparator + QStringLiteral("cd") << QStringList{};
        QTest::newRow("nothing") << QStringLiteral("无此") << QStringList{};
        // Non-ASCII letters fold as each engine folds them in both searches; the row is found at
        // least by the exact spelling.
        QTest::newRow("non-ASCII upper case") << QStringLiteral("ÄPF") << QStringList{"E5"};
        QTest::newRow("non-ASCII lower case") << QStringLiteral("äpf") << QStringList{"E5"};
    }
    void sameRowsAsEachColumnSearched() {
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        for (const Target& t : {goodsTarget(), partnerTarget()}) {
            const QStringList found = picked(t, key);
            QCOMPARE(found, perColumn(t, key));
            QCOMPARE(found, codes);
        }
    }

    // Every write keeps the key current: an insert, an update of each searched column (a code change
    // included), an upsert; a key written by hand is refused or corrected.
    void writesKeepTheKeyCurrent() {
        for (const Target& t : {goodsTarget(), partnerTarget()}) {
            add(t, {"W1", QStringLiteral("写入")});
            QCOMPARE(picked(t, QStringLiteral("写入")), QStringList{"W1"});
            for (const QString& column : t.columns.mid(1)) {
                const QString token = QStringLiteral("ZQ") + column;
                db->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = 'W1'").arg(t.table, column, t.key),
                         {token});
                QVERIFY2(picked(t, token.toLower()) == QStringList{"W1"}, qPrintable(column));
                db->exec(
                    QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = 'W1'").arg(t.table, column, t.key));
                QVERIFY2(picked(t, token).isEmpty(), qPrintable(column));
            }
            db->exec(QStringLiteral("UPDATE %1 SET %2 = 'W2' WHERE %2 = 'W1'").arg(t.table, t.key));
            QCOMPARE(picked(t, QStringLiteral("w1")), QStringList{});
            QCOMPARE(picked(t, QStringLiteral("w2")), QStringList{"W2"});

            db->exec(Dialect::upsert(t.table, {t.key, t.columns.at(1)}, {t.key}),
                     {QStringLiteral("W2"), QStringLiteral("Upserted")});
            QCOMPARE(picked(t, QStringLiteral("upserted")), QStringList{"W2"});

            try {
                db->exec(
                    QStringLiteral("UPDATE %1 SET SearchKey = 'stale' WHERE %2 = 'W2'").arg(t.table, t.key));
            } catch (const DbError&) {
                // refused: the database computes the key itself
            }
            QCOMPARE(picked(t, QStringLiteral("stale")), QStringList{});
            QCOMPARE(picked(t, QStringLiteral("upserted")), QStringList{"W2"});
            db->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'W2'").arg(t.table, t.key));
        }
    }
};

QTEST_GUILESS_MAIN(TestSearchKey)
#include "tst_searchkey_db.moc"
