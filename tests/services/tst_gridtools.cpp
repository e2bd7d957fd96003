#include "services/Gbk.h"
#include "services/ui/GridTools.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QByteArray unzipEntry(const QString& zip, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), zip, entry});
    if (!p.waitForFinished() || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// The first sheet's cells as "A1" -> text; number cells as "#<value>".
QMap<QString, QString> readCells(const QString& xlsx) {
    QStringList shared;
    const QString sst = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    static const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    for (const auto& m : si.globalMatch(sst)) shared << m.captured(1);

    QMap<QString, QString> cells;
    const QString sheet = QString::fromUtf8(unzipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>([^<]*)</v></c>"));
    for (const auto& m : cell.globalMatch(sheet)) {
        const bool isString = m.captured(2).contains(QLatin1String("t=\"s\""));
        cells.insert(m.captured(1), isString ? shared.value(m.captured(3).toInt()) : '#' + m.captured(3));
    }
    return cells;
}

QList<QStandardItem*> row(const QVariant& code, const QString& name, const QString& note) {
    auto* c = new QStandardItem;
    c->setData(code, Qt::EditRole);
    return {c, new QStandardItem(name), new QStandardItem(note)};
}

}  // namespace

class TestGridTools : public QObject {
    Q_OBJECT

private slots:
    void xlsxFileName_data();
    void xlsxFileName();
    void exportWritesVisibleColumnsInViewOrder();
    void exportFailureLeavesNoFile();
    void fitColumns();
    void clearAndLockInputs();
};

void TestGridTools::xlsxFileName_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix") << "list"
                               << "list.xlsx";
    QTest::newRow("upper case") << "list.XLSX"
                                << "list.XLSX";
    QTest::newRow("old format") << "a.xls"
                                << "a.xls.xlsx";
    QTest::newRow("path") << "/tmp/库存/明细"
                          << "/tmp/库存/明细.xlsx";
}

void TestGridTools::xlsxFileName() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QCOMPARE(zv::xlsxFileName(given), expected);
}

void TestGridTools::exportWritesVisibleColumnsInViewOrder() {
    QTemporaryDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels(
        {QStringLiteral("编号"), QStringLiteral("商品名称"), QStringLiteral("备注")});
    model.appendRow(row(7, QStringLiteral("铅笔"), QStringLiteral("HIDDEN_NOTE")));
    model.appendRow(row(12.5, QStringLiteral("橡皮"), QString()));
    model.appendRow(row(QStringLiteral("A-01"), QString(), QString()));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    view.setSortingEnabled(true);
    view.sortByColumn(1, Qt::DescendingOrder);  // 铅笔, 橡皮, then the empty name
    view.setColumnHidden(2, true);
    view.horizontalHeader()->moveSection(1, 0);  // name first

    // An existing file is replaced.
    const QString target = dir.filePath(QStringLiteral("商品列表.xlsx"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString error;
    QVERIFY2(zv::ExportGridToXls(&view, dir.filePath(QStringLiteral("商品列表")), &error), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("商品列表.xlsx")});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2), QByteArray("PK"));

    if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
        QSKIP("unzip is not installed; contents not checked");
    const QMap<QString, QString> expected{
        {"A1", QStringLiteral("商品名称")},
        {"B1", QStringLiteral("编号")},  //
        {"A2", QStringLiteral("铅笔")},
        {"B2", "#7"},  //
        {"A3", QStringLiteral("橡皮")},
        {"B3", "#12.5"},  //
        {"B4", "A-01"},
    };
    QCOMPARE(readCells(target), expected);
    QVERIFY(!unzipEntry(target, QStringLiteral("xl/sharedStrings.xml")).contains("HIDDEN_NOTE"));
}

void TestGridTools::exportFailureLeavesNoFile() {
    QTemporaryDir dir;
    QStandardItemModel model(2, 2);
    QTableView view;
    view.setModel(&model);
    QString error;
    QVERIFY(!zv::ExportGridToXls(&view, dir.filePath(QStringLiteral("缺少的文件夹/list")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Widths are counted in GBK bytes (a Chinese character is two) plus five characters; a column whose
// cell in the current row is empty gets at least ten.
void TestGridTools::fitColumns() {
    QStandardItemModel model;
    model.setHorizontalHeaderLabels(
        {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("备注")});
    model.appendRow({new QStandardItem("1"), new QStandardItem(QStringLiteral("商品名称很长")),
                     new QStandardItem("  ab  "), new QStandardItem()});
    model.appendRow(
        {new QStandardItem("22"), new QStandardItem("x"), new QStandardItem(), new QStandardItem()});
    QTableView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(1, 1));

    zv::FitGridColumns(&view);

    const int cw = view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QCOMPARE(view.columnWidth(0), (4 + 5) * cw);   // the header is the widest
    QCOMPARE(view.columnWidth(1), (12 + 5) * cw);  // six Chinese characters
    QCOMPARE(view.columnWidth(2), (10 + 5) * cw);  // empty in the current row; "ab" trimmed is narrower
    QCOMPARE(view.columnWidth(3), (10 + 5) * cw);
    QVERIFY(view.columnWidth(1) > view.columnWidth(2));
    QCOMPARE(view.currentIndex(), model.index(1, 1));
}

void TestGridTools::clearAndLockInputs() {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(QStringLiteral("名称"));
    auto* name = new QLineEdit(QStringLiteral("铅笔"));
    auto* memo = new QTextEdit(QStringLiteral("备注"));
    auto* plain = new QPlainTextEdit(QStringLiteral("说明"));
    auto* date = new QDateEdit(QDate(2001, 2, 3));
    auto* count = new QSpinBox;
    count->setValue(5);
    auto* save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName("btnSave");
    auto* print = new QPushButton(QStringLiteral("打印"));
    print->setObjectName("btnPrint");
    auto* box = new QGroupBox;
    auto* boxLayout = new QVBoxLayout(box);
    auto* boxEdit = new QLineEdit(QStringLiteral("甲"));
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName("BTNCLOSE");
    boxLayout->addWidget(boxEdit);
    boxLayout->addWidget(close);
    auto* other = new QGroupBox;  // holds no kept button
    auto* otherLayout = new QVBoxLayout(other);
    auto* otherLabel = new QLabel(QStringLiteral("乙"));
    otherLayout->addWidget(otherLabel);
    for (QWidget* w :
         {static_cast<QWidget*>(label), static_cast<QWidget*>(name), static_cast<QWidget*>(memo),
          static_cast<QWidget*>(plain), static_cast<QWidget*>(date), static_cast<QWidget*>(count),
          static_cast<QWidget*>(save), static_cast<QWidget*>(print), static_cast<QWidget*>(box),
          static_cast<QWidget*>(other)})
        layout->addWidget(w);

    const QDate before = QDate::currentDate();
    zv::ClearInputs(&form);
    QVERIFY(name->text().isEmpty());
    QVERIFY(boxEdit->text().isEmpty());
    QVERIFY(memo->toPlainText().isEmpty());
    QVERIFY(plain->toPlainText().isEmpty());
    QVERIFY(date->date() >= before && date->date() <= QDate::currentDate());
    QCOMPARE(count->text(), QStringLiteral("5"));  // a spin box keeps showing its value
    QCOMPARE(label->text(), QStringLiteral("名称"));

    zv::LockInputs(&form);
    QVERIFY(form.isEnabled());
    QVERIFY(close->isEnabled());
    QVERIFY(print->isEnabled());
    QVERIFY(box->isEnabled());
    for (QWidget* w :
         {static_cast<QWidget*>(label), static_cast<QWidget*>(name), static_cast<QWidget*>(memo),
          static_cast<QWidget*>(plain), static_cast<QWidget*>(date), static_cast<QWidget*>(count),
          static_cast<QWidget*>(save), static_cast<QWidget*>(boxEdit), static_cast<QWidget*>(other),
          static_cast<QWidget*>(otherLabel)})
        QVERIFY2(!w->isEnabled(), w->metaObject()->className());
}

QTEST_MAIN(TestGridTools)
#include "tst_gridtools.moc"
