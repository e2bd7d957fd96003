/*
 * Tests the grid helpers: naming the workbook, writing a table view's visible contents to an xlsx
 * file, opening that file, fitting column widths, and clearing and locking a form's inputs. The
 * export tests build a QStandardItemModel with the row helper, show it through a sorting proxy and
 * a delegate with a column pattern, then read the written workbook back with readCells and compare
 * it cell by cell. The openUrl slot is registered as the handler for file URLs, so opening an
 * export records the URL in opened_ instead of starting another program.
 */
#include "WorkbookReader.h"
#include "services/Gbk.h"
#include "services/Money.h"
#include "services/Prompter.h"
#include "services/ui/GridDelegate.h"
#include "services/ui/GridTools.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The first sheet's cells: "A1" -> its text, or "#<value>|<number format>" for a number cell.
QMap<QString, QString> readCells(const QString& xlsx) {
    QMap<QString, QString> out;
    const QMap<QString, zvtest::SheetCell> cells = zvtest::readFirstSheet(xlsx);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        out.insert(it.key(), it->number ? '#' + it->value + '|' + it->numberFormat : it->value);
    return out;
}

// The five items come back in header order: code, name, note, quantity, date. The code keeps the
// variant it is given, so an int or double stays a number while a string such as "00123" stays
// text. The quantity is stored as a Money variant. The date may be a QDate, a QDateTime or an
// empty QVariant.
QList<QStandardItem*> row(const QVariant& code, const QString& name, const QString& note, zv::Money quantity,
                          const QVariant& when) {
    auto* c = new QStandardItem;
    c->setData(code, Qt::EditRole);
    auto* q = new QStandardItem;
    q->setData(QVariant::fromValue(quantity), Qt::DisplayRole);
    auto* w = new QStandardItem;
    w->setData(when, Qt::DisplayRole);
    return {c, new QStandardItem(name), new QStandardItem(note), q, w};
}

zv::Money money(const char* text) {
    // The optional is dereferenced unchecked, so only literals that parse are passed here.
    return *zv::Money::parse(QString::fromLatin1(text));
}

}  // namespace

class TestGridTools : public QObject {
    Q_OBJECT

    QList<QUrl> opened_;

public slots:
    // Each URL is appended, so the test can check that exactly one file was opened and which one.
    void openUrl(const QUrl& url) { opened_ << url; }

private slots:
    void xlsxFileName_data();
    void xlsxFileName();
    void exportFileName_data();
    void exportFileName();
    void exportWritesVisibleColumnsInViewOrder();
    void exportFailureLeavesNoFile();
    void openExportedFile();
    void fitColumns();
    void clearAndLockInputs();
};

void TestGridTools::xlsxFileName_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // ".xlsx" is appended unless the name already ends in it, in any case; an old ".xls" stays
    // inside the name ("a.xls" gives "a.xls.xlsx"), unlike exportFileName.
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

// The name an export is written to: an old-format extension is replaced, not kept inside the name.
void TestGridTools::exportFileName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix") << "list"
                               << "list.xlsx";
    QTest::newRow("old format") << "a.xls"
                                << "a.xlsx";
    QTest::newRow("old format, upper case") << "/tmp/库存.XLS"
                                            << "/tmp/库存.xlsx";
    QTest::newRow("workbook") << "list.XLSX"
                              << "list.XLSX";
    // Only an ".xls" suffix, in any case, is replaced; any other suffix is kept and ".xlsx" is
    // appended after it.
    QTest::newRow("other suffix") << "list.csv"
                                  << "list.csv.xlsx";
}

void TestGridTools::exportFileName() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(zv::exportFileName(typed), expected);
}

// The sheet holds what the grid shows, in the view's row and column order, hidden columns left out:
// numbers and money as number cells formatted as the grid shows them, everything else as the text
// shown (dates in the program's format, a numeric-looking code as typed).
void TestGridTools::exportWritesVisibleColumnsInViewOrder() {
    QTemporaryDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("商品名称"),
                                     QStringLiteral("备注"), QStringLiteral("数量"), QStringLiteral("日期")});
    const QDate day(2015, 3, 12);
    // Codes 7 and 12.5 are numbers and "00123" and "A-01" are text, so the sheet must show both
    // number cells and text that looks numeric.
    model.appendRow(row(7, QStringLiteral("铅笔"), QStringLiteral("HIDDEN_NOTE"), money("1234.5"), day));
    model.appendRow(row(12.5, QStringLiteral("橡皮"), QString(), money("3"), QDateTime(day, QTime(8, 5, 9))));
    model.appendRow(row(QStringLiteral("00123"), QStringLiteral("本子"), QString(), money("-2"),
                        QDateTime(day, QTime(0, 0))));
    model.appendRow(row(QStringLiteral("A-01"), QString(), QString(), money("0.25"), QVariant()));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    auto* delegate = new zv::GridItemDelegate(&view);
    delegate->setColumnPattern(3, QStringLiteral("0.00"));
    view.setItemDelegate(delegate);
    view.setSortingEnabled(true);
    view.sortByColumn(1, Qt::DescendingOrder);  // 铅笔, 橡皮, 本子, then the empty name
    // The note column is hidden, so HIDDEN_NOTE must appear nowhere in the workbook; the
    // shared-strings check at the end proves this.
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
    // With umask 022, a file created in the usual way gets group and other read bits, so the
    // permission check shows the export ends up with them too.
    const mode_t oldMask = ::umask(022);
    // The name is passed without a suffix and ".xlsx" is added. The entry list that follows then
    // shows one file: the old content was replaced and no temporary file was left behind.
    QVERIFY2(zv::ExportGridToXls(&view, dir.filePath(QStringLiteral("商品列表")), &error), qPrintable(error));
    ::umask(oldMask);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("商品列表.xlsx")});
    // Readable by colleagues as any file the user writes (not the temporary name's 0600).
    QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Columns follow the view: A name, B code, C quantity, D date. Row 5 holds the empty name,
    // which sorts last, so A5 and D5 are absent because an empty cell is not written. B2 gets
    // format "0" and B3 gets "0.0" to match 12.5. Quantities use the delegate's "0.00". A midnight
    // QDateTime shows as a date only (D4).
    const QMap<QString, QString> expected{
        {"A1", QStringLiteral("商品名称")},
        {"B1", QStringLiteral("编号")},
        {"C1", QStringLiteral("数量")},
        {"D1", QStringLiteral("日期")},
        {"A2", QStringLiteral("铅笔")},
        {"B2", "#7|0"},
        {"C2", "#1234.5|0.00"},
        {"D2", "2015-03-12"},
        {"A3", QStringLiteral("橡皮")},
        {"B3", "#12.5|0.0"},
        {"C3", "#3|0.00"},
        {"D3", "2015-03-12 08:05:09"},
        {"A4", QStringLiteral("本子")},
        {"B4", "00123"},
        {"C4", "#-2|0.00"},
        {"D4", "2015-03-12"},
        {"B5", "A-01"},
        {"C5", "#0.25|0.00"},
    };
    QCOMPARE(readCells(target), expected);
    QVERIFY(!zvtest::readZipEntry(target, QStringLiteral("xl/sharedStrings.xml")).contains("HIDDEN_NOTE"));
}

// Without a program for spreadsheets the user learns where the file is.
void TestGridTools::openExportedFile() {
    zv::ScriptedPrompter prompter;
    zv::PrompterGuard guard(&prompter);
    const QString file = QDir::temp().filePath(QStringLiteral("导出.xlsx"));
    // The test expects failure here, where no file handler has been registered yet.
    QVERIFY(!zv::OpenExportedFile(file));
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.last()->kind, zv::ScriptedPrompter::Kind::Warning);
    // The path is compared in native separators, the form the user sees in the warning.
    QVERIFY2(prompter.last()->text.endsWith(QDir::toNativeSeparators(file)),
             qPrintable(prompter.last()->text));

    prompter.clear();
    // Once this object is registered for the "file" scheme, QDesktopServices sends the URL to the
    // openUrl slot.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    QVERIFY(zv::OpenExportedFile(file));
    // The handler is removed straight away so that it does not stay registered after this step.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(file)});
    QVERIFY(prompter.messages.isEmpty());
}

void TestGridTools::exportFailureLeavesNoFile() {
    QTemporaryDir dir;
    QStandardItemModel model(2, 2);
    QTableView view;
    view.setModel(&model);
    QString error;
    // The parent folder does not exist, so the write must fail and report a non-empty error.
    QVERIFY(!zv::ExportGridToXls(&view, dir.filePath(QStringLiteral("缺少的文件夹/list")), &error));
    QVERIFY(!error.isEmpty());
    // The directory stays empty: neither a temporary file nor the missing folder is created.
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

    // Widths are multiples of the width of the digit '0'.
    const int cw = view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The header holds two Chinese characters, which is 4 GBK bytes, wider than "1" or "22", so
    // the width is (4 + 5).
    QCOMPARE(view.columnWidth(0), (4 + 5) * cw);   // the header is the widest
    QCOMPARE(view.columnWidth(1), (12 + 5) * cw);  // six Chinese characters
    // The current row (1) has this column empty, so it gets 10; the header counts 4 and the
    // trimmed "ab" counts 2, both below 10.
    QCOMPARE(view.columnWidth(2), (10 + 5) * cw);  // empty in the current row; "ab" trimmed is narrower
    QCOMPARE(view.columnWidth(3), (10 + 5) * cw);
    QVERIFY(view.columnWidth(1) > view.columnWidth(2));
    // Fitting must not move the current cell.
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
    // The test shows that a button named btnSave is disabled by LockInputs while btnPrint stays
    // enabled.
    save->setObjectName("btnSave");
    auto* print = new QPushButton(QStringLiteral("打印"));
    print->setObjectName("btnPrint");
    auto* box = new QGroupBox;
    auto* boxLayout = new QVBoxLayout(box);
    auto* boxEdit = new QLineEdit(QStringLiteral("甲"));
    auto* close = new QPushButton(QStringLiteral("关闭"));
    // Named in upper case, this button still stays enabled after LockInputs, as the checks below
    // show.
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

    // The date is taken before clearing, so the range check holds even if midnight passes during
    // the call.
    const QDate before = QDate::currentDate();
    // Line edits and both kinds of text edit are emptied, a date edit is set to today, a spin box
    // keeps its value and labels are left as they are.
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
    // This group box stays enabled because it holds the kept close button, while "other" holds
    // none and is disabled.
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
