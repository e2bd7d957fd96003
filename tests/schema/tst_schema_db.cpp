#include "TestSupport.h"
#include "schema/BillKinds.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Money.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using zv::Money;
using zv::schema::BillKind;
using zv::schema::Column;
using zv::schema::Table;
using zv::schema::Type;

namespace {

// ---- what the database says about a table ---------------------------------------------------------

struct FoundColumn {
    QString name;       // lower case
    QString typeClass;  // text, integer, bigint, real, timestamp
    bool notNull = false;
    // Stays -1 on SQLite, and on PostgreSQL whenever character_maximum_length is NULL, as for
    // unlimited text and for non-character columns.
    int length = -1;  // PostgreSQL only
    // Already passed through plainDefault, so casts and surrounding quotes are gone; empty when
    // the column has no default.
    QString defaultValue;
};

// One index with its columns in index order; on PostgreSQL the primary key's own index is left out
// by the query.
struct FoundIndex {
    QStringList columns;  // lower case
    bool unique = false;
};

// One entry per referencing column; onDelete is upper-cased so the comparison with "CASCADE" does
// not depend on how the engine spells the rule.
struct FoundForeignKey {
    QString column, refTable, refColumn, onDelete;  // names lower case, rule upper case
};

// The picture of one table as the engine reports it, filled by inspectSqlite or inspectPg and
// compared field by field with a zv::schema::Table.
struct FoundTable {
    QList<FoundColumn> columns;
    QStringList primaryKey;  // lower case, in key order
    QList<FoundIndex> indexes;
    QList<FoundForeignKey> foreignKeys;
};

// Compares case-insensitively; a declaration outside the four known ones comes back upper-cased,
// e.g. "varchar(50)" becomes "VARCHAR(50)", which then fails the class check and shows up in its
// message.
QString sqliteTypeClass(const QString& declared) {
    const QString t = declared.toUpper();
    if (t == QLatin1String("BIGINT")) return QStringLiteral("bigint");
    if (t == QLatin1String("INTEGER")) return QStringLiteral("integer");
    if (t == QLatin1String("REAL")) return QStringLiteral("real");
    if (t == QLatin1String("TEXT")) return QStringLiteral("text");
    return t;
}

// Takes information_schema's data_type text; smallint folds into integer, and the prefix test
// catches both timestamp variants such as "timestamp without time zone". Anything else is returned
// unchanged so a mismatch names the real type.
QString pgTypeClass(const QString& dataType) {
    if (dataType == QLatin1String("character varying")) return QStringLiteral("text");
    if (dataType == QLatin1String("integer") || dataType == QLatin1String("smallint"))
        return QStringLiteral("integer");
    if (dataType == QLatin1String("bigint")) return QStringLiteral("bigint");
    if (dataType == QLatin1String("double precision")) return QStringLiteral("real");
    if (dataType.startsWith(QLatin1String("timestamp"))) return QStringLiteral("timestamp");
    return dataType;
}

// "'0'::smallint" and "0" are the same default.
QString plainDefault(QString d) {
    // Keeps the part before the first "::", dropping a cast: "'0'::smallint" becomes "'0'".
    d = d.section(QStringLiteral("::"), 0, 0).trimmed();
    // Strips one pair of enclosing quotes, so "'0'" becomes "0"; the size check stops a lone quote
    // character from being cut with a negative length.
    if (d.startsWith(u'\'') && d.endsWith(u'\'') && d.size() >= 2) d = d.mid(1, d.size() - 2);
    return d;
}

// All rows of a statement, read to the end before the next statement runs (on PostgreSQL a
// forward-only query still being read loses its rows when another one starts).
QList<QVariantList> rows(zv::Db& db, const QString& sql, const QVariantList& binds = {}) {
    QList<QVariantList> out;
    QSqlQuery q = db.exec(sql, binds);
    // The column count is read once from the record; each row is then copied by position into its
    // own list.
    const int n = q.record().count();
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < n; ++i) r << q.value(i);
        out << r;
    }
    return out;
}

FoundTable inspectSqlite(zv::Db& db, const QString& table) {
    FoundTable f;
    // Keyed by the 1-based key position, so values() yields the key in key order even when columns
    // are declared in another order: pk 2 on A and pk 1 on B gives [b, a].
    QMap<int, QString> key;
    for (const QVariantList& r : rows(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        FoundColumn c;
        c.name = r[1].toString().toLower();
        c.typeClass = sqliteTypeClass(r[2].toString());
        c.notNull = r[3].toInt() != 0;
        c.defaultValue = r[4].isNull() ? QString() : plainDefault(r[4].toString());
        // A pk value of 0 means the column is not part of the primary key.
        if (r[5].toInt() > 0) key.insert(r[5].toInt(), c.name);
        f.columns << c;
    }
    f.primaryKey = key.values();
    // index_list gives the index name at 1 and the unique flag at 2; index_info then gives each
    // indexed column's name at 2, in index order.
    for (const QVariantList& r : rows(db, QStringLiteral("PRAGMA index_list(%1)").arg(table))) {
        FoundIndex ix;
        ix.unique = r[2].toInt() != 0;
        // Running rows() again inside this loop works because the outer statement's rows were
        // already read into a list.
        for (const QVariantList& c : rows(db, QStringLiteral("PRAGMA index_info(%1)").arg(r[1].toString())))
            ix.columns << c[2].toString().toLower();
        f.indexes << ix;
    }
    // foreign_key_list gives referenced table at 2, local column at 3, referenced column at 4 and
    // the ON DELETE rule at 6; a key over several columns yields one entry per column pair.
    for (const QVariantList& r : rows(db, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table)))
        f.foreignKeys << FoundForeignKey{r[3].toString().toLower(), r[2].toString().toLower(),
                                         r[4].toString().toLower(), r[6].toString().toUpper()};
    return f;
}

FoundTable inspectPg(zv::Db& db, const QString& table) {
    FoundTable f;
    const QString t = table.toLower();  // unquoted names are folded to lower case
    for (const QVariantList& r :
         rows(db,
              QStringLiteral(
                  "SELECT column_name, data_type, is_nullable, character_maximum_length, column_default "
                  "FROM information_schema.columns WHERE table_schema = current_schema() "
                  "AND table_name = ? ORDER BY ordinal_position"),
              {t})) {
        FoundColumn c;
        c.name = r[0].toString().toLower();
        c.typeClass = pgTypeClass(r[1].toString());
        // information_schema reports is_nullable as the text "YES" or "NO".
        c.notNull = r[2].toString() == QLatin1String("NO");
        c.length = r[3].isNull() ? -1 : r[3].toInt();
        c.defaultValue = r[4].isNull() ? QString() : plainDefault(r[4].toString());
        f.columns << c;
    }
    // Primary-key columns ordered by ordinal_position, so the list follows key order and compares
    // directly with the definition's key.
    for (const QVariantList& r :
         rows(db,
              QStringLiteral(
                  "SELECT kcu.column_name FROM information_schema.table_constraints tc "
                  "JOIN information_schema.key_column_usage kcu ON kcu.constraint_name = tc.constraint_name "
                  "AND kcu.table_schema = tc.table_schema AND kcu.table_name = tc.table_name "
                  "WHERE tc.table_schema = current_schema() AND tc.table_name = ? "
                  "AND tc.constraint_type = 'PRIMARY KEY' ORDER BY kcu.ordinal_position"),
              {t}))
        f.primaryKey << r[0].toString().toLower();
    // Name of the index whose columns are being collected; rows arrive sorted by index name and
    // then column number, so a change of name starts a new FoundIndex.
    QString current;
    // One row per key column of each non-primary index on the table: generate_series numbers the
    // columns 1..indnatts, and pg_get_indexdef with a column number returns just that column's
    // text.
    for (const QVariantList& r :
         rows(db,
              QStringLiteral(
                  "SELECT c.relname, ix.indisunique, pg_get_indexdef(ix.indexrelid, k.n, true) "
                  "FROM pg_index ix JOIN pg_class c ON c.oid = ix.indexrelid "
                  "JOIN pg_class tb ON tb.oid = ix.indrelid "
                  "JOIN pg_namespace ns ON ns.oid = tb.relnamespace AND ns.nspname = current_schema() "
                  "CROSS JOIN LATERAL generate_series(1, ix.indnatts) AS k(n) "
                  "WHERE tb.relname = ? AND NOT ix.indisprimary ORDER BY c.relname, k.n"),
              {t})) {
        if (r[0].toString() != current) {
            current = r[0].toString();
            // The unique flag is taken from the first row of each index's group.
            f.indexes << FoundIndex{{}, r[1].toBool()};
        }
        f.indexes.last().columns << r[2].toString().toLower();
    }
    // Joins each referential constraint to its local columns (key_column_usage) and referenced
    // columns (constraint_column_usage) by constraint name and schema, keeping only keys of this
    // table.
    for (const QVariantList& r :
         rows(db,
              QStringLiteral(
                  "SELECT kcu.column_name, ccu.table_name, ccu.column_name, rc.delete_rule "
                  "FROM information_schema.referential_constraints rc "
                  "JOIN information_schema.key_column_usage kcu ON kcu.constraint_name = rc.constraint_name "
                  "AND kcu.constraint_schema = rc.constraint_schema "
                  "JOIN information_schema.constraint_column_usage ccu "
                  "ON ccu.constraint_name = rc.constraint_name "
                  "AND ccu.constraint_schema = rc.constraint_schema "
                  "WHERE kcu.table_schema = current_schema() AND kcu.table_name = ?"),
              {t}))
        f.foreignKeys << FoundForeignKey{r[0].toString().toLower(), r[1].toString().toLower(),
                                         r[2].toString().toLower(), r[3].toString().toUpper()};
    return f;
}

// The type class a logical type must arrive as on the engine under test.
QString expectedClass(Type type, zv::DbType engine) {
    switch (type) {
        case Type::Text:
        case Type::Code20:
            return QStringLiteral("text");
        case Type::Money:
            return QStringLiteral("bigint");
        case Type::Double:
            return QStringLiteral("real");
        case Type::Integer:
        case Type::AutoNumber:
        case Type::Boolean:
            return QStringLiteral("integer");
        case Type::DateTime:
            // SQLite has no date type: date-times are kept as "yyyy-MM-dd HH:mm:ss" text.
            return engine == zv::DbType::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("text");
    }
    // Reached only for a value outside the listed cases; the empty class then fails the
    // comparison.
    return {};
}

// Lower-cases each name so definition lists compare with the lower-case names the inspectors
// return.
QStringList lower(const QStringList& l) {
    QStringList out;
    for (const QString& s : l) out << s.toLower();
    return out;
}

// A hand-written column list: "Name:Type" tokens, Type T<n> (text), C (Code20), M, D (Double), I, A
// (AutoNumber), B, DT, K(a,b,...) (a search key over those columns).
QString typeToken(const Column& c) {
    // A search-key column gives K(...) whatever its type, because keyOf is checked before the
    // switch.
    if (!c.keyOf.isEmpty()) return QStringLiteral("K(%1)").arg(c.keyOf.join(u','));
    switch (c.type) {
        case Type::Text:
            // A Text column of length 50 gives "T50".
            return QStringLiteral("T%1").arg(c.length);
        case Type::Code20:
            return QStringLiteral("C");
        case Type::Money:
            return QStringLiteral("M");
        case Type::Double:
            return QStringLiteral("D");
        case Type::Integer:
            return QStringLiteral("I");
        case Type::AutoNumber:
            return QStringLiteral("A");
        case Type::Boolean:
            return QStringLiteral("B");
        case Type::DateTime:
            return QStringLiteral("DT");
    }
    return {};
}

}  // namespace

// Data-driven Qt test: each _data slot adds rows, and the matching slot runs once per row with
// QFETCH reading that row's values.
class TestSchemaDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void tablesMatchDefinition_data();
    void tablesMatchDefinition();
    void definitionMatchesHandWrittenColumns_data();
    void definitionMatchesHandWrittenColumns();
    void everyTableIsDefined();
    void billKindsNameExistingColumns_data();
    void billKindsNameExistingColumns();
    void billKindLookup_data();
    void billKindLookup();

    void linesBelongToTheirHeader_data();
    void linesBelongToTheirHeader();
    void linesOrderNumerically();
    void moneyRoundTrip_data();
    void moneyRoundTrip();
    void settlementComparisonIsExact();
    void overlongTextRefused_data();
    void overlongTextRefused();
    void duplicateKeyRefused_data();
    void duplicateKeyRefused();

private:
    // Holds the database that openFreshDb creates; QTemporaryDir removes it when the test object
    // is destroyed.
    QTemporaryDir dir_;
    // The single connection every test uses, so rows inserted by one case stay visible to later
    // ones.
    std::unique_ptr<zv::Db> db_;
    // Counter behind fresh keys; the prefixes M, L and D keep keys from different tests apart, and
    // each row increments it so no key repeats.
    int serial_ = 0;
};

// Runs once before any test: creates every account-set table that the structure and behaviour
// tests then inspect or fill.
void TestSchemaDb::initTestCase() {
    QVERIFY(dir_.isValid());
    db_ = zvtest::openFreshDb(dir_);
    zv::schema::createAccountSet(*db_);
}

// ---- structure ---------------------------------------------------------------------------------------

void TestSchemaDb::tablesMatchDefinition_data() {
    QTest::addColumn<QString>("table");
    // One data row per defined table, named after the table.
    for (const Table& t : zv::schema::accountSetTables()) QTest::newRow(qPrintable(t.name)) << t.name;
}

void TestSchemaDb::tablesMatchDefinition() {
    QFETCH(QString, table);
    const Table& def = *zv::schema::findTable(table);
    const bool pg = db_->type() == zv::DbType::PostgreSQL;
    const FoundTable found = pg ? inspectPg(*db_, table) : inspectSqlite(*db_, table);

    QStringList defNames, foundNames;
    for (const Column& c : def.columns) defNames << c.name.toLower();
    for (const FoundColumn& c : found.columns) foundNames << c.name;
    // Comparing whole lists checks both names and order; the loop below relies on this to pair
    // definition and found columns by index.
    QCOMPARE(foundNames, defNames);

    for (int i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        const FoundColumn& f = found.columns[i];
        const QByteArray where = (table + u'.' + c.name).toUtf8();
        // Quantities are summed and compared exactly like amounts: no stored column is floating point.
        QVERIFY2(c.type != Type::Double, where + " is floating point");
        QVERIFY2(f.typeClass == expectedClass(c.type, db_->type()), where + " is " + f.typeClass.toUtf8());
        // SQLite's INTEGER PRIMARY KEY is the row id: never NULL, though not declared NOT NULL.
        const bool rowId = !pg && c.type == Type::AutoNumber && def.primaryKey == QStringList{c.name};
        QVERIFY2((f.notNull || rowId) == c.notNull, where + " NOT NULL differs");
        QVERIFY2(f.defaultValue == c.defaultValue, where + " default is '" + f.defaultValue.toUtf8() + "'");
        if (pg && (c.type == Type::Text || c.type == Type::Code20)) {
            // Length 0: text without a limit.
            const int n = c.type == Type::Code20 ? 20 : c.length > 0 ? c.length : -1;
            QVERIFY2(f.length == n, where + " length " + QByteArray::number(f.length));
        }
    }
    // Key columns must match in order, not just as a set.
    QCOMPARE(found.primaryKey, lower(def.primaryKey));

    // Each defined index must match some found index on columns and uniqueness; extra found
    // indexes are not reported.
    for (const zv::schema::Index& ix : def.indexes) {
        bool present = false;
        for (const FoundIndex& f : found.indexes)
            present = present || (f.columns == lower(ix.columns) && f.unique == ix.unique);
        QVERIFY2(present, qPrintable(QStringLiteral("index on %1(%2)").arg(table, ix.columns.join(u','))));
    }
    // Counts must agree; each defined key is then matched on its first column and referenced
    // column only, and must cascade on delete.
    QCOMPARE(found.foreignKeys.size(), def.foreignKeys.size());
    for (const zv::schema::ForeignKey& fk : def.foreignKeys) {
        bool present = false;
        for (const FoundForeignKey& f : found.foreignKeys)
            present =
                present || (f.column == fk.columns.first().toLower() && f.refTable == fk.refTable.toLower() &&
                            f.refColumn == fk.refColumns.first().toLower() && f.onDelete == "CASCADE");
        QVERIFY2(present, qPrintable(table + QStringLiteral(" foreign key with ON DELETE CASCADE")));
    }
}

void TestSchemaDb::definitionMatchesHandWrittenColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    // Tokens follow typeToken's spelling, separated by single spaces, in column order.
    QTest::newRow("ZlSpInfo")
        << "ZlSpInfo"
        << "SpCode:T50 SpName:T50 SpPinPai:T50 SpColor:T50 SpKg:T50 SpSn:T50 SpClass:I "
           "SpDw:T255 SpPrice:M SpOutPrice:M SpNote:T255 SpCount:M InputDate:DT "
           "LastModDate:DT OperMan:T255 SpState:T255 SpCosPrice:M SpCosQty:M SpLow:M SpHi:M "
           "IMCode:C SearchKey:K(SpCode,SpName,SpKg,SpSn,IMCode,SpPinPai,SpColor)";
    QTest::newRow("ZlCustom")
        << "ZlCustom"
        << "CusCode:T50 CusName:T50 CusMan:T50 CusAddr:T50 CusPhone:T50 CusEmail:T50 "
           "CusUrl:T50 CusFax:T50 CusNote:T50 CusBank:T255 CusAccNo:T255 CusTaxNo:T255 "
           "CusType:T50 CusState:T255 InputDate:DT LastModDate:DT OperMan:T255 YsMoney:M "
           "YfMoney:M CusPrice:M IMCode:C SearchKey:K(CusCode,CusName,CusMan,CusPhone,CusAddr,IMCode)";
    QTest::newRow("ZlUserInfo") << "ZlUserInfo"
                                << "UserCode:T10 UserName:T20 UserPassWord:T255 UserNote:T255 UseState:I "
                                   "UserWenTi:T50 UserDaan:T255";
    QTest::newRow("ZlCompany")
        << "ZlCompany"
        << "CompanyName:T100 CompanyMan:T50 CompanyAddr:T255 CompanyPhone:T50 "
           "CompanyEMail:T100 CompanyNote:T255 CompanyUrl:T100 CompanyFax:T50 CompanyYB:T20";
    QTest::newRow("CKJH")
        << "CKJH"
        << "BillCode:T20 dDate:DT JhMan:T255 UnitCode:T255 TheUnit:T255 UnitAddr:T255 "
           "UnitPhone:T255 UnitMan:T255 DBillCode:T255 BillMoney:M NotGetMoney:M GetedMoney:M "
           "JhNote:T255 IsSH:B SHMan:T50 IsOver:B IsPrint:B OperMan:T255 InputDate:DT "
           "LastDate:DT IsFp:B FpCode:T50 MoneyType:T50 BillQty:M";
    QTest::newRow("SXCH")
        << "SXCH"
        << "BillCode:T255 dDate:DT SXMan:T255 UnitCode:T255 TheUnit:T255 UnitAddr:T255 "
           "UnitPhone:T255 UnitMan:T255 DBillCode:T255 BillMoney:M NotGetMoney:M GetedMoney:M "
           "SxNote:T255 IsSH:B SHMan:T50 IsOver:B IsPrint:B OperMan:T255 InputDate:DT "
           "LastDate:DT IsFp:B FpCode:T50 MoneyType:T50 BillQty:M";
    QTest::newRow("SXCH_2") << "SXCH_2"
                            << "BillCode:T255 SH:I SpCode:T255 SpName:T255 SpColor:T50 SpKg:T255 SpDw:T255 "
                               "SpQty:M SpPrice:M JK:M JKPrice:M SpMoney:M SpNote:T255";
    QTest::newRow("SPRK")
        << "SPRK"
        << "BillCode:T255 dDate:DT RKMan:T255 RKNote:T255 RKRemark:T255 InOutType:T50 "
           "BillMoney:M BillQty:M IsSH:B SHMan:T50 IsPrint:B OperMan:T255 InputDate:DT LastDate:DT";
    QTest::newRow("SPCK_2") << "SPCK_2"
                            << "BillCode:T255 SH:I SpCode:T255 SpName:T255 SpColor:T50 SpKg:T255 SpDw:T255 "
                               "SpQty:M SpPrice:M SpMoney:M SpNote:T255";
    QTest::newRow("KCPD_2") << "KCPD_2"
                            << "BillCode:T255 SH:I SpCode:T255 SpName:T255 SpColor:T50 SpKg:T255 SpDw:T255 "
                               "SpNote:T255 SpPdQty:M SpSysQty:M SpQty:M";
    QTest::newRow("ZCDJ")
        << "ZCDJ"
        << "BillCode:T255 dDate:DT ZCMan:T255 BillMoney:M ZCNote:T255 ZCRemark:T255 BankID:I "
           "BankName:T50 BankCode:T50 IsSH:B SHMan:T50 IsPrint:B OperMan:T255 InputDate:DT "
           "LastDate:DT";
    QTest::newRow("JHFK")
        << "JHFK"
        << "BillCode:T255 dDate:DT FKMan:T255 UnitCode:T255 TheUnit:T255 FKNote:T255 "
           "GetedMoney:M FKMoney:M BankID:I BankName:T50 BankCode:T50 IFYF:B IsSH:B SHMan:T50 "
           "OperMan:T255 InputDate:DT LastDate:DT";
    QTest::newRow("SXSK_2") << "SXSK_2"
                            << "BillCode:T255 SH:I BusBillCode:T255 BillType:T255 ThisGet:M GetNote:T255 "
                               "BillMoney:M GetedMoney:M";
    QTest::newRow("YSYFMoney")
        << "YSYFMoney"
        << "BillCode:T50 BillType:I dDate:DT yyMan:T50 CusCode:T50 CusName:T50 yyMoney:M "
           "BankID:I BankCode:T50 BankName:T50 yyNote:T50 ISSH:B SHMan:T50 OperMan:T50";
    QTest::newRow("ZlInitMoney") << "ZlInitMoney"
                                 << "BillCode:T50 BillType:I dDate:DT InMan:T50 UnitCode:T50 TheUnit:T50 "
                                    "BillMoney:M GetedMoney:M InNote:T50 IsSH:B SHMan:T50 OperMan:T50 "
                                    "InputDate:DT LastDate:DT";
}

// Names are compared with their exact spelling: other code quotes them as written here.
void TestSchemaDb::definitionMatchesHandWrittenColumns() {
    QFETCH(QString, table);
    QFETCH(QString, columns);
    // Looks the table up, then the name comparison catches a definition whose spelling differs
    // from the requested one.
    const Table* def = zv::schema::findTable(table);
    QVERIFY(def);
    QCOMPARE(def->name, table);
    QStringList actual;
    for (const Column& c : def->columns) actual << c.name + u':' + typeToken(c);
    // Splitting on single spaces requires exactly one space between tokens and none at either end
    // of the data string.
    QCOMPARE(actual, columns.split(u' '));
}

// The list comparison also fixes the order in which accountSetTables returns the tables.
void TestSchemaDb::everyTableIsDefined() {
    const QStringList expected =
        QStringLiteral(
            "ZlSpInfo ZlSpClass ZlSpColor ZlSpPinPai ZlSpKg ZlInOutType ZlMoneyType ZlDW "
            "ZlCustom ZlEmployee ZlBank ZlFeeClass ZlUserInfo ZlFunModule ZlUserModule "
            "ZlCompany SysLog CKJH CKJH_2 CKTH CKTH_2 SXCH SXCH_2 SXTH SXTH_2 SPRK SPRK_2 "
            "SPCK SPCK_2 KCPD KCPD_2 SRDJ SRDJ_2 ZCDJ ZCDJ_2 SXSK SXSK_2 JHFK JHFK_2 "
            "YSYFMoney ZlInitMoney")
            .split(u' ');
    QStringList defined;
    for (const Table& t : zv::schema::accountSetTables()) defined << t.name;
    QCOMPARE(defined, expected);
}

void TestSchemaDb::billKindsNameExistingColumns_data() {
    QTest::addColumn<QString>("code");
    // One data row per bill kind, named after its code.
    for (const BillKind& k : zv::schema::billKinds()) QTest::newRow(qPrintable(k.code)) << k.code;
}

// Every name a kind gives must be a column of its tables, spelled as the table defines it.
void TestSchemaDb::billKindsNameExistingColumns() {
    QFETCH(QString, code);
    const BillKind* k = zv::schema::billKindByCode(code);
    QVERIFY(k);
    const Table* header = zv::schema::findTable(k->headerTable);
    QVERIFY(header);
    QCOMPARE(header->name, k->headerTable);
    // Looks the column up, then requires the exact spelling, so a lookup that ignores case still
    // fails for a differently spelt name.
    const auto has = [](const Table* t, const QString& column) {
        const Column* c = t->column(column);
        return c && c->name == column;
    };
    QVERIFY(has(header, QStringLiteral("BillCode")));
    // The header's BillCode length must equal what the kind reports; for CKJH both are 20, the
    // length the overlong-text test also uses.
    QCOMPARE(header->column(QStringLiteral("BillCode"))->length, k->billCodeLength);
    QVERIFY2(has(header, k->handlerColumn), qPrintable(k->handlerColumn));
    QVERIFY2(has(header, k->noteColumn), qPrintable(k->noteColumn));
    if (!k->remarkColumn.isEmpty()) QVERIFY2(has(header, k->remarkColumn), qPrintable(k->remarkColumn));
    QVERIFY2(has(header, k->auditColumn), qPrintable(k->auditColumn));
    QVERIFY(has(header, k->auditorColumn));
    // A kind has line rows exactly when it names a line note column.
    QCOMPARE(k->hasLines(), !k->lineNoteColumn.isEmpty());
    if (k->hasLines()) {
        const Table* lines = zv::schema::findTable(k->lineTable);
        QVERIFY(lines);
        QCOMPARE(lines->name, k->lineTable);
        QVERIFY2(has(lines, k->lineNoteColumn), qPrintable(k->lineNoteColumn));
        // Line tables are keyed by bill number plus line number SH, in that order.
        QCOMPARE(lines->primaryKey, (QStringList{QStringLiteral("BillCode"), QStringLiteral("SH")}));
    } else {
        // A kind without lines must not have a table named after its header with "_2" added.
        QVERIFY(!zv::schema::findTable(k->headerTable + QStringLiteral("_2")));
    }
    QVERIFY(!k->prefixes.isEmpty());
    for (const QString& p : k->prefixes)
        QCOMPARE(zv::schema::billKindByPrefix(p + QStringLiteral("20150301-00001")), k);
    // Directions are either absent or given one per prefix.
    QVERIFY(k->directions.isEmpty() || k->directions.size() == k->prefixes.size());
    QVERIFY(!k->entryForm.isEmpty());
    // A kind has a list module exactly when it has no directions.
    QCOMPARE(k->listModule.isEmpty(), !k->directions.isEmpty());
}

void TestSchemaDb::billKindLookup_data() {
    QTest::addColumn<QString>("billCode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("billType");  // 0: not a two-direction kind
    QTest::addColumn<QString>("settlementText");
    // Rows cover case-insensitive prefixes ("st." finds SXTH), kinds with two directions where YS
    // gives billType 1 and YF gives 2, kinds with no settlement text, and codes that match
    // nothing, including one too short to hold a prefix.
    QTest::newRow("sales-out") << "SX.20150312-00001"
                               << "SXCH" << 0 << QStringLiteral("销售出货单");
    QTest::newRow("lower case") << "st.20150312-00001"
                                << "SXTH" << 0 << QStringLiteral("销售退货单");
    QTest::newRow("purchase-in") << "JH.20150301-00001"
                                 << "CKJH" << 0 << QStringLiteral("采购入库单");
    QTest::newRow("purchase return") << "TH.20150301-00001"
                                     << "CKTH" << 0 << QStringLiteral("采购退货单");
    QTest::newRow("other stock-out") << "CK.20150301-00001"
                                     << "SPCK" << 0 << QString();
    QTest::newRow("opening receivable") << "YS.20150301-00001"
                                        << "INIT" << 1 << QStringLiteral("期初应收款");
    QTest::newRow("opening payable") << "YF.20150301-00001"
                                     << "INIT" << 2 << QStringLiteral("期初应付款");
    QTest::newRow("advance payment") << "RF.20150301-00001"
                                     << "YSYF" << 2 << QString();
    QTest::newRow("unknown") << "XX.20150301-00001" << QString() << 0 << QString();
    QTest::newRow("one letter") << "S" << QString() << 0 << QString();
}

void TestSchemaDb::billKindLookup() {
    QFETCH(QString, billCode);
    QFETCH(QString, kind);
    QFETCH(int, billType);
    QFETCH(QString, settlementText);
    // Each lookup is checked on the same code; billType falls back to 0 and the kind code to an
    // empty string when nothing matches.
    const BillKind* k = zv::schema::billKindByPrefix(billCode);
    QCOMPARE(k ? k->code : QString(), kind);
    const zv::schema::BillDirection* d = zv::schema::billDirectionByPrefix(billCode);
    QCOMPARE(d ? d->billType : 0, billType);
    QCOMPARE(zv::schema::settlementTextOf(billCode), settlementText);
    // With a settlement text, the reverse lookup must return the same kind object that the prefix
    // found.
    if (!settlementText.isEmpty()) QCOMPARE(zv::schema::billKindBySettlementText(settlementText), k);
}

// ---- behaviour ---------------------------------------------------------------------------------------

void TestSchemaDb::linesBelongToTheirHeader_data() {
    QTest::addColumn<QString>("code");
    // Only kinds with a line table get a row.
    for (const BillKind& k : zv::schema::billKinds())
        if (k.hasLines()) QTest::newRow(qPrintable(k.code)) << k.code;
}

// A deleted bill takes its lines with it, so that a later bill given the same number starts empty.
void TestSchemaDb::linesBelongToTheirHeader() {
    QFETCH(QString, code);
    const BillKind& k = *zv::schema::billKindByCode(code);
    // Two bill numbers of this kind from its first prefix, differing only in the serial at the
    // end.
    const QString bill = k.prefixes.first() + QStringLiteral("20150301-00001");
    const QString other = k.prefixes.first() + QStringLiteral("20150301-00002");
    const QString insertHeader = QStringLiteral("INSERT INTO %1 (BillCode) VALUES (?)").arg(k.headerTable);
    const QString insertLine = QStringLiteral("INSERT INTO %1 (BillCode, SH) VALUES (?, ?)").arg(k.lineTable);
    const QString countLines = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = ?").arg(k.lineTable);

    db_->exec(insertHeader, {bill});
    db_->exec(insertHeader, {other});
    db_->exec(insertLine, {bill, 1});
    db_->exec(insertLine, {bill, 2});
    db_->exec(insertLine, {other, 1});
    QVERIFY_THROWS_EXCEPTION(zv::DbError, db_->exec(insertLine, {bill, 2}));
    QVERIFY_THROWS_EXCEPTION(zv::DbError, db_->exec(insertLine, {QStringLiteral("ZZ.NO-HEADER"), 1}));

    // Deleting the header affects exactly one row; its lines must go with it while the other bill
    // keeps its own.
    QCOMPARE(
        db_->execAffected(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(k.headerTable), {bill}), 1);
    QCOMPARE(db_->scalar(countLines, {bill}).toInt(), 0);
    QCOMPARE(db_->scalar(countLines, {other}).toInt(), 1);

    // The number can be used again and starts without lines.
    db_->exec(insertHeader, {bill});
    QCOMPARE(db_->scalar(countLines, {bill}).toInt(), 0);
}

// SH is stored as a number: lines inserted as 10, 2, 1, 9 must come back as 1, 2, 9, 10, where
// text ordering would give 1, 10, 2, 9.
void TestSchemaDb::linesOrderNumerically() {
    const QString bill = QStringLiteral("SX.20150302-00001");
    db_->exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES (?)"), {bill});
    for (int sh : {10, 2, 1, 9})
        db_->exec(QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH, SpCode) VALUES (?, ?, ?)"),
                  {bill, sh, QStringLiteral("S00001")});
    QSqlQuery q =
        db_->exec(QStringLiteral("SELECT SH FROM SXCH_2 WHERE BillCode = ? ORDER BY SH ASC"), {bill});
    QList<int> order;
    while (q.next()) order << q.value(0).toInt();
    QCOMPARE(order, (QList<int>{1, 2, 9, 10}));
}

void TestSchemaDb::moneyRoundTrip_data() {
    // Raw values are in units of 0.0001, as the row names show: raw 12345678 is 1234.5678 and raw
    // -1 is -0.0001; max and min check that the extremes survive the bigint column.
    QTest::addColumn<qint64>("raw");
    QTest::newRow("1234.5678") << qint64(12345678);
    QTest::newRow("-0.0001") << qint64(-1);
    QTest::newRow("max") << qint64(Money::max().raw());
    QTest::newRow("min") << qint64(Money::min().raw());
}

void TestSchemaDb::moneyRoundTrip() {
    QFETCH(qint64, raw);
    const Money value = Money::fromRaw(raw);
    // Fresh goods code per data row, e.g. M1, M2, so the insert never meets an existing key.
    const QString code = QStringLiteral("M%1").arg(++serial_);
    db_->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpCount, SpCosPrice) VALUES (?, ?, ?)"),
              {code, zv::sqlv::money(value), zv::sqlv::money(value)});
    QSqlQuery q = db_->exec(
        QStringLiteral("SELECT SpCount, SpCosPrice, SpCosQty FROM ZlSpInfo WHERE SpCode = ?"), {code});
    QVERIFY(q.next());
    QCOMPARE(zv::sqlv::toMoney(q.value(0)).raw(), raw);
    QCOMPARE(zv::sqlv::toMoney(q.value(1)).raw(), raw);
    QCOMPARE(zv::sqlv::toMoney(q.value(2)).raw(), qint64(0));  // not written: the column's default
}

// A bill is settled when GetedMoney equals BillMoney - NotGetMoney; with binary floating point
// 0.30 - 0.10 would differ from 0.20 and a settled bill would stay open.
void TestSchemaDb::settlementComparisonIsExact() {
    // Parses decimal text into Money and converts it to the value bound in SQL.
    const auto m = [](const char* text) { return zv::sqlv::money(*Money::parse(QString::fromLatin1(text))); };
    const QString settled = QStringLiteral("SX.20150303-00001");
    const QString open = QStringLiteral("SX.20150303-00002");
    const QString insert =
        QStringLiteral("INSERT INTO SXCH (BillCode, BillMoney, NotGetMoney, GetedMoney) VALUES (?, ?, ?, ?)");
    db_->exec(insert, {settled, m("0.30"), m("0.10"), m("0.20")});
    db_->exec(insert, {open, m("0.30"), m("0.10"), m("0.19")});
    // 0.30 - 0.10 equals 0.20 for the settled bill, so only the open one (0.19) passes the
    // inequality; the IN list ignores SXCH rows other tests inserted.
    QSqlQuery q =
        db_->exec(QStringLiteral("SELECT BillCode FROM SXCH WHERE GetedMoney<>(BillMoney-NotGetMoney) "
                                 "AND BillCode IN (?, ?)"),
                  {settled, open});
    QStringList selected;
    while (q.next()) selected << q.value(0).toString();
    QCOMPARE(selected, QStringList{open});
}

void TestSchemaDb::overlongTextRefused_data() {
    QTest::addColumn<QString>("sql");  // the value is the last parameter; a first one is a fresh key
    QTest::addColumn<int>("length");
    QTest::newRow("goods name") << "INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, ?)" << 50;
    QTest::newRow("goods mnemonic (Code20)") << "INSERT INTO ZlSpInfo (SpCode, IMCode) VALUES (?, ?)" << 20;
    QTest::newRow("operator code") << "INSERT INTO ZlUserInfo (UserCode) VALUES (?)" << 10;
    QTest::newRow("password hash") << "INSERT INTO ZlUserInfo (UserCode, UserPassWord) VALUES (?, ?)" << 255;
    QTest::newRow("purchase-in number") << "INSERT INTO CKJH (BillCode) VALUES (?)" << 20;
    QTest::newRow("advance note") << "INSERT INTO YSYFMoney (BillCode, yyNote) VALUES (?, ?)" << 50;
}

// Lengths count characters, not bytes: n Chinese characters fit a column of n.
void TestSchemaDb::overlongTextRefused() {
    QFETCH(QString, sql);
    QFETCH(int, length);
    // With two placeholders the first gets a fresh key such as L7 and the second the value; with
    // one placeholder the value itself is the key column.
    const auto binds = [&](const QString& value) {
        QVariantList b;
        if (sql.count(u'?') == 2) b << QStringLiteral("L%1").arg(++serial_);
        b << value;
        return b;
    };
    // A value of exactly length characters must be accepted, and one character more must throw
    // DbError.
    db_->exec(sql, binds(QString(length, QChar(0x6C49))));
    QVERIFY_THROWS_EXCEPTION(zv::DbError, db_->exec(sql, binds(QString(length + 1, QChar(0x5B57)))));
}

void TestSchemaDb::duplicateKeyRefused_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("SpCode") << "INSERT INTO ZlSpInfo (SpCode) VALUES (?)";
    QTest::newRow("CusCode") << "INSERT INTO ZlCustom (CusCode) VALUES (?)";
    QTest::newRow("EmpCode") << "INSERT INTO ZlEmployee (EmpCode) VALUES (?)";
    QTest::newRow("UserCode") << "INSERT INTO ZlUserInfo (UserCode) VALUES (?)";
    QTest::newRow("bill number") << "INSERT INTO JHFK (BillCode) VALUES (?)";
    QTest::newRow("advance number") << "INSERT INTO YSYFMoney (BillCode) VALUES (?)";
}

void TestSchemaDb::duplicateKeyRefused() {
    QFETCH(QString, sql);
    // Fresh key per data row, e.g. D12; the first insert must succeed and repeating it must throw
    // DbError.
    const QString key = QStringLiteral("D%1").arg(++serial_);
    db_->exec(sql, {key});
    QVERIFY_THROWS_EXCEPTION(zv::DbError, db_->exec(sql, {key}));
}

// Generates main() running the test object without a GUI application.
QTEST_GUILESS_MAIN(TestSchemaDb)
#include "tst_schema_db.moc"
