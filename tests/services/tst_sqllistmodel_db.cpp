#include "TestSupport.h"
#include "masterdata/ListPage.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/SqlListModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using zv::Money;
using zv::SqlListModel;

namespace {

constexpr int kGoods = 5000;

// The goods page's statement and columns, without its limit.
std::unique_ptr<SqlListModel> goodsModel(zv::Db& db, int chunk = SqlListModel::kDefaultChunkSize) {
    const zv::ListPageDef& page = zv::goodsListPage();
    auto m = std::make_unique<SqlListModel>(db, page.select(db.dialect()), page.columns, page.key);
    m->setChunkSize(chunk);
    m->setDefaultOrder(page.orderBy, page.order);
    return m;
}

int col(const SqlListModel& m, const char* field) {
    return m.columnOf(QString::fromLatin1(field));
}

// A price that varies in magnitude and digits, so that text order and value order differ, with
// repeats so that the tie-breaker matters.
Money priceOf(int i) {
    return Money::fromRaw((static_cast<qint64>(i % 97) * 7919 % 100003) * (i % 3 == 0 ? 10000 : 37) - 50000);
}

}  // namespace

class TestSqlListModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<zv::Db> db_;

private slots:
    void initTestCase() {
        db_ = zvtest::openFreshDb(dir_);
        zv::schema::createAccountSet(*db_);
        zv::WriteTransaction tx(*db_);
        for (int i = 1; i <= kGoods; ++i) {
            const QString name =
                i % 10 == 0 ? QStringLiteral("绿茶%1").arg(i) : QStringLiteral("商品%1").arg(i);
            db_->exec(
                QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, SpCount, InputDate, SpState) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')), name, zv::sqlv::money(priceOf(i)),
                 zv::sqlv::money(Money::fromRaw(i * 12345LL)),
                 zv::sqlv::dateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addDays(i % 300)),
                 QStringLiteral("启用")});
        }
        tx.commit();
    }

    // The first screen reads one chunk; the rest comes as the view asks, in key order, until the end.
    void fetchesInChunks() {
        auto m = goodsModel(*db_, 400);
        QCOMPARE(m->rowCount(), 0);
        m->reload();
        QCOMPARE(m->rowCount(), 400);
        QVERIFY(m->canFetchMore(QModelIndex()));
        m->fetchMore(QModelIndex());
        QCOMPARE(m->rowCount(), 800);
        QCOMPARE(m->totalRows(), std::optional<qint64>(kGoods));
        m->fetchAll();
        QCOMPARE(m->rowCount(), kGoods);
        QVERIFY(!m->canFetchMore(QModelIndex()));
        for (int r = 0; r < kGoods; r += 997)
            QCOMPARE(m->keyAt(r), QStringLiteral("S%1").arg(r + 1, 5, 10, QChar('0')));
        QCOMPARE(m->keyAt(kGoods - 1), QStringLiteral("S05000"));
        // Typed cells: money as zv::Money, dates as date-times.
        const QVariant price = m->data(m->index(2, col(*m, "SpPrice")), Qt::EditRole);
        QCOMPARE(price.metaType(), QMetaType::fromType<Money>());
        QCOMPARE(price.value<Money>(), priceOf(3));
        QCOMPARE(m->data(m->index(0, col(*m, "InputDate")), Qt::EditRole).toDateTime(),
                 QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
    }

    // Each chunk is read after the last row of the one before it, and only a window of chunks keeps its
    // cells: read through a small window in every order of a column with repeats and NULLs, forwards and
    // backwards, the rows and cells are exactly those of one read of the whole ordered list.
    void cursorChunksMatchOneRead_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("order");
        for (const char* f : {"SpPrice", "InputDate", "SpName", "SpCode"}) {
            QTest::addRow("%s ascending", f) << QString::fromLatin1(f) << int(Qt::AscendingOrder);
            QTest::addRow("%s descending", f) << QString::fromLatin1(f) << int(Qt::DescendingOrder);
        }
    }
    void cursorChunksMatchOneRead() {
        QFETCH(QString, field);
        QFETCH(int, order);
        QTemporaryDir dir;
        constexpr int kRows = 61;
        auto db = zvtest::openFreshDb(dir);
        {
            zv::schema::createAccountSet(*db);
            zv::WriteTransaction tx(*db);
            for (int i = 0; i < kRows; ++i) {
                // Few distinct values, so that the key decides within long runs of equals; every fifth
                // date and name NULL (money columns are never NULL).
                const QVariant price = zv::sqlv::money(Money::fromRaw((i % 4) * 10000 - 10000));
                const QVariant at =
                    i % 5 == 1 ? QVariant()
                               : zv::sqlv::dateTime(QDateTime(QDate(2025, 1, 1 + i % 3), QTime(9, 0)));
                const QVariant name = i % 5 == 2 ? QVariant() : QVariant(QStringLiteral("品%1").arg(i % 3));
                db->exec(
                    QStringLiteral(
                        "INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, InputDate) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("C%1").arg((i * 37) % kRows, 3, 10, QLatin1Char('0')), name, price, at});
            }
            tx.commit();
        }
        const auto dir_ = Qt::SortOrder(order);
        auto whole = goodsModel(*db, 1000);
        whole->reload();
        whole->sort(col(*whole, qPrintable(field)), dir_);
        QCOMPARE(whole->rowCount(), kRows);
        QCOMPARE(whole->canFetchMore(QModelIndex()), false);

        auto m = goodsModel(*db, 7);
        m->setMaxResidentRows(14);
        m->reload();
        m->sort(col(*m, qPrintable(field)), dir_);
        m->fetchAll();
        QCOMPARE(m->rowCount(), kRows);
        QVERIFY2(m->residentRows() <= 14, qPrintable(QString::number(m->residentRows())));
        const auto sameRow = [&](int r) {
            QCOMPARE(m->keyAt(r), whole->keyAt(r));
            for (int c = 0; c < m->columnCount(); ++c)
                QCOMPARE(m->data(m->index(r, c), Qt::EditRole),
                         whole->data(whole->index(r, c), Qt::EditRole));
        };
        for (int r = 0; r < kRows; ++r) sameRow(r);
        for (int r = kRows - 1; r >= 0; --r) sameRow(r);
        QVERIFY(m->residentRows() <= 14);
        QVERIFY(m->lastError().isEmpty());
        // Every key once, and found without reading.
        QCOMPARE(m->rowOfKey(whole->keyAt(kRows - 1)), kRows - 1);
        QCOMPARE(m->rowOfKey(QStringLiteral("nope")), -1);
        // A record deleted from the middle of a dropped chunk: the rest keep their places and cells,
        // read again from the cursors.
        const QString gone = m->keyAt(3);
        db->exec(QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = ?"), {gone});
        m->removeLoadedRow(3);
        QCOMPARE(m->rowCount(), kRows - 1);
        QCOMPARE(m->rowOfKey(gone), -1);
        QCOMPARE(m->rowOfKey(whole->keyAt(kRows - 1)), kRows - 2);
        for (int r = kRows - 2; r >= 0; --r) {
            const int was = r < 3 ? r : r + 1;
            QCOMPARE(m->keyAt(r), whole->keyAt(was));
            QCOMPARE(m->value(r, QStringLiteral("SpCode")).toString().trimmed(), whole->keyAt(was));
        }
    }

    // Screen and screen reader get the text shown (the price in its pattern, a date-time as the program
    // writes it), numbers right-aligned; the edit role keeps the value.
    void displayAndAccessibleTextAreTheShownText() {
        auto m = goodsModel(*db_);
        m->reload();
        m->setColumnPattern(col(*m, "SpPrice"), QStringLiteral("0.00"));
        const QModelIndex price = m->index(2, col(*m, "SpPrice"));
        const QModelIndex date = m->index(0, col(*m, "InputDate"));
        const QModelIndex name = m->index(0, col(*m, "SpName"));
        for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole)}) {
            QCOMPARE(m->data(price, role).toString(), QStringLiteral("23752.00"));
            QCOMPARE(m->data(date, role).toString(), QStringLiteral("2024-01-02 08:00:00"));
            QCOMPARE(m->data(name, role).toString(), QStringLiteral("商品1"));
        }
        QCOMPARE(m->data(price, Qt::EditRole).value<Money>(), priceOf(3));
        QCOMPARE(m->data(price, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!m->data(name, Qt::TextAlignmentRole).isValid());
    }

    // Sorting runs the statement again, ordered by the column's value (not its text), the key breaking
    // ties; the first rows are the smallest of all, not of the loaded ones.
    void sortsByValueInTheDatabase_data() {
        QTest::addColumn<int>("order");
        QTest::newRow("ascending") << int(Qt::AscendingOrder);
        QTest::newRow("descending") << int(Qt::DescendingOrder);
    }
    void sortsByValueInTheDatabase() {
        QFETCH(int, order);
        const auto dir = Qt::SortOrder(order);
        auto m = goodsModel(*db_, 300);
        m->reload();
        QSignalSpy resets(m.get(), &QAbstractItemModel::modelReset);
        const int price = col(*m, "SpPrice");
        m->sort(price, dir);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m->sortColumn(), price);
        QCOMPARE(m->rowCount(), 300);
        m->fetchMore(QModelIndex());
        const Money extreme = zv::sqlv::toMoney(
            db_->scalar(dir == Qt::AscendingOrder ? QStringLiteral("SELECT MIN(SpPrice) FROM ZlSpInfo")
                                                  : QStringLiteral("SELECT MAX(SpPrice) FROM ZlSpInfo")));
        QCOMPARE(m->data(m->index(0, price), Qt::EditRole).value<Money>(), extreme);
        for (int r = 1; r < m->rowCount(); ++r) {
            const Money a = m->data(m->index(r - 1, price), Qt::EditRole).value<Money>();
            const Money b = m->data(m->index(r, price), Qt::EditRole).value<Money>();
            QVERIFY2(dir == Qt::AscendingOrder ? a <= b : b <= a, qPrintable(QString::number(r)));
            if (a == b) QVERIFY(m->keyAt(r - 1) < m->keyAt(r));
        }
        // -1 brings back the default order.
        m->sort(-1);
        QCOMPARE(m->keyAt(0), QStringLiteral("S00001"));
    }

    // Footer sums come from the database over the list's conditions, exactly, whatever is loaded; a
    // limited list sums the rows it shows.
    void sumsAreTheDatabasesOverTheConditions() {
        auto m = goodsModel(*db_, 50);
        m->setSumFields({QStringLiteral("SpPrice"), QStringLiteral("SpCount")});
        m->setConditions([](zv::Select& s) {
            zv::applySearch(s, QStringLiteral("SpName"), QStringLiteral("绿茶"), false);
        });
        QCOMPARE(m->rowCount(), 50);
        QVERIFY(m->canFetchMore(QModelIndex()));
        const QVariant rawPrice =
            db_->scalar(QStringLiteral("SELECT SUM(SpPrice) FROM ZlSpInfo WHERE SpName LIKE ?"),
                        {QStringLiteral("%绿茶%")});
        const QVariant rawCount =
            db_->scalar(QStringLiteral("SELECT SUM(SpCount) FROM ZlSpInfo WHERE SpName LIKE ?"),
                        {QStringLiteral("%绿茶%")});
        QCOMPARE(m->columnSum(col(*m, "SpPrice")), std::optional<Money>(zv::sqlv::toMoney(rawPrice)));
        QCOMPARE(m->columnSum(col(*m, "SpCount")), std::optional<Money>(zv::sqlv::toMoney(rawCount)));
        QCOMPARE(m->rowCount(), 50);  // nothing was loaded for the sums
        QCOMPARE(m->totalRows(), std::optional<qint64>(kGoods / 10));
        QCOMPARE(m->columnSum(col(*m, "SpName")), std::nullopt);

        m->setRowLimit(7);
        m->reload();
        Money shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown += m->data(m->index(r, col(*m, "SpCount")), Qt::EditRole).value<Money>();
        QCOMPARE(m->rowCount(), 7);
        QCOMPARE(m->columnSum(col(*m, "SpCount")), std::optional<Money>(shown));
        QCOMPARE(m->totalRows(), std::optional<qint64>(7));
    }

    // A limit keeps the first rows of whatever order is asked: the goods page's 50.
    void limitIsPartOfEveryStatement() {
        auto m = goodsModel(*db_);
        m->setRowLimit(50);
        m->reload();
        QCOMPARE(m->rowCount(), 50);
        QVERIFY(!m->canFetchMore(QModelIndex()));
        QCOMPARE(m->keyAt(49), QStringLiteral("S00050"));
        m->sort(col(*m, "SpCount"), Qt::DescendingOrder);
        QCOMPARE(m->rowCount(), 50);
        QCOMPARE(m->keyAt(0), QStringLiteral("S05000"));
        QCOMPARE(m->keyAt(49), QStringLiteral("S04951"));
    }

    // Searches over values that SQL would read as wildcards or quotes, and a day search over a row
    // stored in the afternoon.
    void searches_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("quote, % and _ match themselves") << "SpName"
                                                         << "'b%c_" << false << QStringList{"T1"};
        QTest::newRow("contains ignores case") << "SpName"
                                               << "A'B" << false << QStringList{"T1", "T2", "T3"};
        QTest::newRow("exact is the whole text") << "SpName"
                                                 << "a'bXc_d" << true << QStringList{"T2"};
        QTest::newRow("a day finds the afternoon row") << "InputDate"
                                                       << "2031-03-05" << true << QStringList{"T2"};
        QTest::newRow("a day as typed with one digit") << "InputDate"
                                                       << "2031-3-6" << false << QStringList{"T3"};
    }
    void searches() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, keys);
        QTemporaryDir dir;
        auto db = zvtest::openFreshDb(dir);
        zv::schema::createAccountSet(*db);
        const QList<std::tuple<QString, QString, QDateTime>> rows{
            {"T1", "xa'b%c_d", QDateTime(QDate(2031, 3, 4), QTime(23, 59, 59))},
            {"T2", "a'bXc_d", QDateTime(QDate(2031, 3, 5), QTime(15, 30))},
            {"T3", "A'Bc", QDateTime(QDate(2031, 3, 6), QTime(0, 0))},
            {"T4", "abc", QDateTime(QDate(2031, 3, 7), QTime(0, 0))},
        };
        for (const auto& [code, name, at] : rows)
            db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, InputDate) VALUES (?, ?, ?)"),
                     {code, name, zv::sqlv::dateTime(at)});
        auto m = goodsModel(*db);
        m->setConditions([&](zv::Select& s) { QVERIFY(!zv::applySearch(s, field, value, exact)); });
        QStringList found;
        for (int r = 0; r < m->rowCount(); ++r) found << m->keyAt(r);
        QCOMPARE(found, keys);
        if (keys == QStringList{"T2"})
            QCOMPARE(m->value(0, QStringLiteral("InputDate")).toDateTime().time(), QTime(15, 30));
    }

    // A failing statement empties the list and throws to the caller; a failing fetch cannot throw
    // through the view, so it stops the list and says why.
    void errors() {
        QTemporaryDir dir;
        auto db = zvtest::openFreshDb(dir);
        zv::schema::createAccountSet(*db);
        for (int i = 0; i < 5; ++i)
            db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, ?)"),
                     {QStringLiteral("E%1").arg(i), QStringLiteral("x")});
        auto m = goodsModel(*db, 2);
        m->reload();
        QCOMPARE(m->rowCount(), 2);
        QSignalSpy failed(m.get(), &SqlListModel::failed);
        db->exec(QStringLiteral("DROP TABLE ZlSpInfo"));
        m->fetchMore(QModelIndex());
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m->canFetchMore(QModelIndex()));
        QCOMPARE(m->rowCount(), 2);
        QVERIFY_THROWS_EXCEPTION(zv::DbError, m->reload());
        QCOMPARE(m->rowCount(), 0);
    }

    // New conditions that the database refuses leave the rows, the conditions and the order as they
    // were; a sort on a column left unsorted changes nothing.
    void keepingRowsAndUnsortedColumns() {
        QTemporaryDir dir;
        auto db = zvtest::openFreshDb(dir);
        zv::schema::createAccountSet(*db);
        for (int i = 0; i < 3; ++i)
            db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice) VALUES (?, ?, ?)"),
                     {QStringLiteral("K%1").arg(i), QStringLiteral("x"), zv::sqlv::money(Money::fromRaw(i))});
        auto m = goodsModel(*db);
        m->setUnsortedFields({QStringLiteral("SpPrice")});
        m->setConditionsKeeping(
            [](zv::Select& s) { s.equals(QStringLiteral("SpCode"), QStringLiteral("K1")); });
        QCOMPARE(m->keyAt(0), QStringLiteral("K1"));
        QCOMPARE(m->rowCount(), 1);
        QVERIFY_THROWS_EXCEPTION(zv::DbError, m->setConditionsKeeping([](zv::Select& s) {
            s.where(QStringLiteral("no_such_column = 1"));
        }));
        QCOMPARE(m->rowCount(), 1);
        m->reload();
        QCOMPARE(m->keyAt(0), QStringLiteral("K1"));

        m->setConditions({});
        m->sort(col(*m, "SpCode"), Qt::DescendingOrder);
        QCOMPARE(m->keyAt(0), QStringLiteral("K2"));
        QVERIFY(m->isUnsorted(col(*m, "SpPrice")));
        m->sort(col(*m, "SpPrice"), Qt::AscendingOrder);
        QCOMPARE(m->sortColumn(), col(*m, "SpCode"));
        QCOMPARE(m->keyAt(0), QStringLiteral("K2"));
    }
};

QTEST_GUILESS_MAIN(TestSqlListModel)
#include "tst_sqllistmodel_db.moc"
