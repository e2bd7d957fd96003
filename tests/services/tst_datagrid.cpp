#include "services/Money.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridDelegate.h"
#include "services/ui/GridLayout.h"

#include <QFile>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using zv::DataGrid;
using zv::Money;

namespace {

QStandardItem* cell(const QVariant& v) {
    auto* item = new QStandardItem;
    item->setData(v, Qt::DisplayRole);
    return item;
}

QVariant money(const char* text) {
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

QStringList footers(const DataGrid& grid, int columns) {
    QStringList out;
    for (int c = 0; c < columns; ++c) out << grid.footerText(c);
    return out;
}

// A model whose columns carry the given titles.
void setTitles(QStandardItemModel& model, const QStringList& titles) {
    model.setColumnCount(titles.size());
    model.setHorizontalHeaderLabels(titles);
}

// Header titles in visual order, hidden ones included.
QStringList visualTitles(const QTableView& view) {
    QStringList out;
    const QHeaderView* h = view.horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        out << view.model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    return out;
}

}  // namespace

class TestDataGrid : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    // Cells show in the program's formats: dates as 2015-03-12, date-times with the time of day (bill
    // dates at midnight as their date), whole numbers without separators, numbers in their column's
    // pattern.
    void cellTexts() {
        QStandardItemModel model;
        setTitles(model, {"日期", "时间", "数量", "编号"});
        model.appendRow({cell(QDate(2015, 3, 12)), cell(QDateTime(QDate(2015, 3, 12), QTime(8, 5, 9))),
                         cell(money("1234.5")), cell(1234567)});
        model.appendRow({cell(QDateTime(QDate(2015, 3, 12), QTime(0, 0))), cell(QTime(23, 59, 1)), cell(2.25),
                         cell(QStringLiteral("S00001"))});
        DataGrid grid;
        grid.setModel(&model);
        grid.setColumnPattern(2, QStringLiteral("0.00"));
        QStringList shown;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) shown << zv::shownText(grid.view(), grid.proxy()->index(r, c));
        QCOMPARE(shown, (QStringList{"2015-03-12", "2015-03-12 08:05:09", "1234.50", "1234567",  //
                                     "2015-03-12", "23:59:01", "2.25", "S00001"}));
        // A screen reader reads the same texts; the edit role keeps the values.
        QStringList read;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                read << grid.proxy()->index(r, c).data(Qt::AccessibleTextRole).toString();
        QCOMPARE(read, shown);
        QCOMPARE(grid.proxy()->index(0, 2).data(Qt::EditRole).value<Money>(), money("1234.5").value<Money>());
    }

    // Footer totals: exact sums of the listed columns (matched by title, case and blanks ignored), the
    // first column's "合计", nothing elsewhere.
    void sums_data() {
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("数量,金额") << "数量,金额" << QStringList{"合计", "0.30", "", "900000000000.0003", ""};
        QTest::newRow("blanks, empty items, other case")
            << " 数量 ,,AMOUNT," << QStringList{"合计", "0.30", "", "", "3.00"};
        QTest::newRow("nothing listed") << "" << QStringList{"合计", "", "", "", ""};
    }
    void sums() {
        QFETCH(QString, titles);
        QFETCH(QStringList, expected);
        QStandardItemModel model;
        setTitles(model, {"编号", "数量", "单价", "金额", "Amount"});
        // Doubles and text, money beyond double precision, whole numbers and padded text.
        model.appendRow({cell("A"), cell(0.1), cell(5), cell(money("900000000000.0001")), cell(1)});
        model.appendRow({cell("B"), cell("0.2"), cell(7), cell(money("0.0002")), cell(" 2 ")});
        model.appendRow({cell("C"), cell(QVariant()), cell("x"), cell(QVariant()), cell("")});
        DataGrid grid;
        grid.setModel(&model);
        grid.setColumnPattern(3, QStringLiteral("0.0000"));
        grid.DBGridEhSum(titles);
        QCOMPARE(footers(grid, 5), expected);
    }

    void footerFollowsTheModel() {
        QStandardItemModel model;
        setTitles(model, {"编号", "数量"});
        model.appendRow({cell("A"), cell(money("1.25"))});
        DataGrid grid;
        grid.setModel(&model);
        grid.DBGridEhSum(QStringLiteral("数量"));
        QCOMPARE(grid.footerText(1), QStringLiteral("1.25"));

        model.appendRow({cell("B"), cell(money("2"))});
        QCOMPARE(grid.footerText(1), QStringLiteral("3.25"));
        model.setData(model.index(0, 1), money("10"));
        QCOMPARE(grid.footerText(1), QStringLiteral("12.00"));
        // Money cells sort by value ("10" before "2" as text); the total does not depend on the order.
        grid.view()->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(grid.sourceRow(0), 1);
        QVERIFY(!grid.grab().isNull());
        model.removeRow(1);
        QCOMPARE(grid.footerText(1), QStringLiteral("10.00"));
        model.clear();
        setTitles(model, {"编号", "数量"});
        QCOMPARE(grid.footerText(1), QStringLiteral("0.00"));
    }

    // A layout saved from one grid comes back on another: order, widths (of hidden columns too) and
    // visibility, matched by title, whatever the new model's column order; unknown titles are ignored.
    void layoutRoundTrip() {
        QStandardItemModel before;
        setTitles(before, {"A", "B", "C", "D"});
        QTableView saved;
        saved.setModel(&before);
        QHeaderView* h = saved.horizontalHeader();
        h->moveSection(h->visualIndex(3), 0);
        saved.setColumnWidth(1, 150);
        saved.setColumnWidth(2, 77);
        saved.setColumnHidden(2, true);
        zv::SaveDBGridCol(QStringLiteral("frmTest"), &saved, tmp.path() + QStringLiteral("/GridDB/"));
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("GridDB/frmTest.db"))));

        QStandardItemModel after;
        setTitles(after, {"B", "X", "A", "C", "D"});
        QTableView restored;
        restored.setModel(&after);
        zv::GetDBGridCol(QStringLiteral("frmTest"), &restored, tmp.path() + QStringLiteral("/GridDB"));
        QCOMPARE(visualTitles(restored), (QStringList{"D", "A", "B", "C", "X"}));
        QCOMPARE(restored.columnWidth(0), 150);
        QVERIFY(restored.isColumnHidden(3));
        QVERIFY(!restored.isColumnHidden(0) && !restored.isColumnHidden(4));
        restored.setColumnHidden(3, false);
        QCOMPARE(restored.columnWidth(3), 77);
    }

    void withoutLayoutEveryColumnIs100_data() {
        QTest::addColumn<QByteArray>("fileContent");  // empty: no file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("unreadable file") << QByteArray("not a layout");
    }
    void withoutLayoutEveryColumnIs100() {
        QFETCH(QByteArray, fileContent);
        const QString dir = tmp.path() + QStringLiteral("/other/");
        if (!fileContent.isEmpty()) {
            QVERIFY(QDir().mkpath(dir));
            QFile f(dir + QStringLiteral("frmNone.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fileContent);
        }
        QStandardItemModel model;
        setTitles(model, {"A", "B", "C"});
        QTableView view;
        view.setModel(&model);
        view.setColumnWidth(1, 30);
        zv::GetDBGridCol(QStringLiteral("frmNone"), &view, dir);
        for (int c = 0; c < 3; ++c) QCOMPARE(view.columnWidth(c), 100);
    }

    // Fitting without a saved layout: a long code, bill number or name gets its full width (within the
    // cap), a column empty in every loaded row stays narrow beside it, a title wider than the content
    // counts, and a hidden column keeps its width.
    void fitShowsContentAndNarrowsEmptyColumns() {
        QStandardItemModel model;
        setTitles(model, {"单据编号", "电子邮箱", "名称", "编号", "备注"});
        const QString longName(80, u'名');
        model.appendRow({cell(QStringLiteral("JH.20261214-00001")), cell(QString()), cell(longName),
                         cell(QStringLiteral("1")), cell(QStringLiteral("x"))});
        model.appendRow({cell(QStringLiteral("JH.20261214-00002")), cell(QStringLiteral("  ")),
                         cell(QStringLiteral("茶")), cell(QStringLiteral("2")), cell(QString())});
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(4, true);
        view.setColumnWidth(4, 55);
        zv::FitDBGridCol(&view);
        const QFontMetrics fm(view.font());
        QVERIFY(view.columnWidth(0) > fm.horizontalAdvance(QStringLiteral("JH.20261214-00001")));
        QVERIFY(view.columnWidth(1) <= 72);
        QVERIFY(view.columnWidth(1) < view.columnWidth(0));
        QCOMPARE(view.columnWidth(2), 320);
        QVERIFY(view.columnWidth(3) >= view.horizontalHeader()->sectionSizeHint(3));
        view.setColumnHidden(4, false);
        QCOMPARE(view.columnWidth(4), 55);
    }

    // The keeper fits a grid without a saved layout, fits it again when its first rows arrive, and saves
    // the layout only once the operator arranged the columns; a saved layout wins over fitting.
    void keeperSavesOnlyArrangedLayouts() {
        const QString dir = tmp.path() + QStringLiteral("/kept/");
        QStandardItemModel model;
        setTitles(model, {"单据编号", "备注"});
        QTableView view;
        view.setModel(&model);
        zv::GridLayoutKeeper keeper(&view, QStringLiteral("frmKept"));
        QVERIFY(!keeper.restore(dir));
        const int empty = view.columnWidth(0);
        model.appendRow({cell(QStringLiteral("JH.20261214-00001-长长的单据编号")), cell(QString())});
        QVERIFY(view.columnWidth(0) > empty);
        keeper.save(dir);
        QVERIFY(!QFile::exists(dir + QStringLiteral("frmKept.db")));

        view.setColumnWidth(1, 140);
        QVERIFY(keeper.arranged());
        keeper.save(dir);
        QVERIFY(QFile::exists(dir + QStringLiteral("frmKept.db")));

        QTableView other;
        other.setModel(&model);
        zv::GridLayoutKeeper again(&other, QStringLiteral("frmKept"));
        QVERIFY(again.restore(dir));
        QCOMPARE(other.columnWidth(1), 140);
        // A row arriving later does not refit a restored layout.
        model.appendRow({cell(QStringLiteral("x")), cell(QString(40, u'备'))});
        QCOMPARE(other.columnWidth(1), 140);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
