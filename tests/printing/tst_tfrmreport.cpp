// The report dialog as a user meets it: the template list, the printer choice, preview, direct
// printing and every message, with the system's printers and dialogs replaced by scripted ones.
#include "printing/ui/TfrmPreview.h"
#include "printing/ui/TfrmReport.h"

#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zv;
using namespace zv::print;

namespace {

// A one-band template printing its own label and the number of lines.
QByteArray templateText(const QString& label) {
    // %1 is replaced by the label. [RecordCount] then prints the number of detail rows, so the two
    // rows of lines() print as "label 2".
    return QStringLiteral(R"(<report version="1">
  <page paper="A5"/>
  <band type="summary" height="20"><text x="0" y="0" width="120" height="10">%1 [RecordCount]</text></band>
</report>)")
        .arg(label)
        .toUtf8();
}

// Two detail rows in one text column. Tests that show a report use it as the detail data.
Dataset lines() {
    Dataset d;
    d.columns = {QStringLiteral("商品名称")};
    d.types = {Value::Type::Text};
    d.rows = {{Value::text(QStringLiteral("螺丝"))}, {Value::text(QStringLiteral("螺母"))}};
    return d;
}

// Collects the text of every drawn item on every page in page order, so a preview can be compared
// as a list of strings.
QStringList texts(const Document& doc) {
    QStringList out;
    for (const LaidOutPage& p : doc.pages)
        for (const DrawItem& d : p.items) out << d.text;
    return out;
}

}  // namespace

class TestTfrmReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Keeps a trailing slash, because write() and the removal in templateProblems join it directly
    // with a file name.
    QString reports;
    ScriptedPrompter script;
    // Holds the scripted prompter installed for the whole test case, so every message box lands in
    // script instead of on screen.
    std::unique_ptr<PrompterGuard> guard;
    std::unique_ptr<settings::Settings> ini;

    // What the scripted system saw.
    QStringList installed;
    int printDialogs = 0;
    bool printDialogAnswer = false;
    QStringList printedTo;
    QStringList previewed;
    // Runs inside the scripted exec hook while the report dialog is shown. Null means the dialog
    // is closed with whatever result it already has.
    std::function<void(TfrmReport&)> user;  // what the user does in the report dialog

    // Truncates existing files, so a test can replace a template and write it back afterwards.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(reports + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    ReportContext context() { return ReportContext{reports, ini.get(), nullptr}; }

    // Shows the report dialog for a bill kind with an empty master dataset and the two-line
    // detail. The dialog result is returned, or -1 when no dialog was shown.
    int show(TBillType kind) { return TfrmReport::ShowReport_2(kind, Dataset{}, lines(), context()); }

private slots:
    // Writes the four templates and replaces the printer list, the print dialog, printing and
    // dialog execution with hooks that only record what they saw.
    void initTestCase() {
        reports = dir.filePath(QStringLiteral("Reports/"));
        QVERIFY(QDir().mkpath(reports));
        guard = std::make_unique<PrompterGuard>(&script);
        for (const char* name : {"销售出货", "销售出货单二", "销售出货单三", "销售退货"})
            write(QString::fromUtf8(name) + QStringLiteral(".fr3"), templateText(QString::fromUtf8(name)));
        PrintHooks& h = printHooks();
        h.printerNames = [this] { return installed; };
        h.printDialog = [this](QPrinter&, QWidget*) {
            ++printDialogs;
            return printDialogAnswer;
        };
        h.print = [this](QPrinter&, const QString& installedPrinter, const Document& doc) {
            // An empty printer name means printing went through the print dialog, which is
            // recorded as a fixed marker.
            printedTo << (installedPrinter.isEmpty() ? QStringLiteral("(对话框)") : installedPrinter);
            QVERIFY(!doc.pages.isEmpty());
        };
        // Preview dialogs are recorded by their laid-out texts and accepted. Every other dialog is
        // treated as the report dialog, the scripted user acts on it, and its current result is
        // returned without a modal loop.
        h.exec = [this](QDialog& dialog) {
            if (auto* preview = qobject_cast<TfrmPreview*>(&dialog)) {
                previewed << texts(preview->document());
                return int(QDialog::Accepted);
            }
            auto& report = static_cast<TfrmReport&>(dialog);
            if (user) user(report);
            return report.result();
        };
    }
    // The first Settings only supplies the file path. After the file is removed, a fresh instance
    // starts each test with nothing stored.
    void init() {
        script.clear();
        ini = std::make_unique<settings::Settings>(dir.filePath(QStringLiteral("SysSet.ini")),
                                                   dir.path() + u'/');
        QFile::remove(ini->path());
        ini = std::make_unique<settings::Settings>(dir.filePath(QStringLiteral("SysSet.ini")),
                                                   dir.path() + u'/');
        installed.clear();
        printDialogs = 0;
        printDialogAnswer = false;
        printedTo.clear();
        previewed.clear();
        user = nullptr;
    }
    // Restores the real printing hooks once all tests are done.
    void cleanupTestCase() { resetPrintHooks(); }

    // Sales-out bills offer three layouts, the first chosen; the one picked is the file printed.
    void salesOutOffersThreeLayouts_data() {
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("printed");
        // -1 leaves the default selection, which must be the first layout. Each printed text is
        // the template's label plus the row count 2.
        QTest::newRow("first") << -1 << "销售出货 2";
        QTest::newRow("second") << 1 << "销售出货单二 2";
        QTest::newRow("third") << 2 << "销售出货单三 2";
    }
    void salesOutOffersThreeLayouts() {
        QFETCH(int, pick);
        QFETCH(QString, printed);
        QStringList entries;
        user = [&](TfrmReport& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("报表输出"));
            auto* list = d.findChild<QTreeWidget*>(QStringLiteral("ltvReport"));
            QCOMPARE(list->headerItem()->text(0), QStringLiteral("报表名称"));
            for (int i = 0; i < list->topLevelItemCount(); ++i) entries << list->topLevelItem(i)->text(0);
            QCOMPARE(list->currentItem(), list->topLevelItem(0));
            if (pick >= 0) list->setCurrentItem(list->topLevelItem(pick));
            d.findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
        };
        QCOMPARE(show(btSXCH), int(QDialog::Accepted));
        QCOMPARE(entries, QStringList({"销售出货", "销售出货单二", "销售出货单三"}));
        QCOMPARE(previewed, QStringList{printed});
        QVERIFY(script.messages.isEmpty());
    }

    // Without a template file nothing is shown but the message; at output the message names the
    // maker's site; a broken template fails through the print-failure text with its reason.
    void templateProblems() {
        // These two bill kinds have no template file, so each call shows the error and returns -1
        // without opening the dialog.
        QCOMPARE(show(btSKCount), -1);
        QCOMPARE(show(btStockView), -1);
        QCOMPARE(script.transcript(), QStringList({"error|错误提示|报表文件不存在，请联系软件开发商。",
                                                   "error|错误提示|报表文件不存在，请联系软件开发商。"}));
        QVERIFY(previewed.isEmpty());

        script.clear();
        // The band type is invalid, so the first output attempt fails with the loader's reason
        // inside the print-failure message.
        write(QStringLiteral("销售退货.fr3"), "<report version=\"1\"><band type=\"nonsense\"/></report>");
        user = [&](TfrmReport& d) {
            d.findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
            // Removing the file between the two clicks makes the second attempt report a missing
            // file instead.
            QFile::remove(reports + QStringLiteral("销售退货.fr3"));
            d.findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
        };
        QCOMPARE(show(btSXTH), int(QDialog::Rejected));  // stays open after each error
        QCOMPARE(script.messages.size(), 2);
        const QString failure = script.messages.at(0).text;
        QVERIFY2(failure.startsWith(QStringLiteral("打印失败，调用打印进程出错，错误信息：")),
                 qPrintable(failure));
        QVERIFY2(
            failure.contains(QStringLiteral("销售退货.fr3")) && failure.contains(QStringLiteral("nonsense")),
            qPrintable(failure));
        QVERIFY(failure.endsWith(QStringLiteral("; 请与软件开发商联系。(官网www.zorvan.cn)")));
        QCOMPARE(
            script.transcript().at(1),
            QStringLiteral("error|错误提示|报表文件不存在，请与软件开发商联系。(官方网站www.zorvan.cn)"));
        QVERIFY(previewed.isEmpty());
        // Puts a valid template back, because later tests also print the 销售退货 bill.
        write(QStringLiteral("销售退货.fr3"), templateText(QStringLiteral("销售退货")));
    }

    // 直接打印: a blank choice warns; the untouched default or a printer that is not installed opens the
    // print dialog; an installed printer prints without asking.
    void directPrinting_data() {
        // A stored blank printer warns and shows no dialog. No stored value shows the placeholder
        // and asks through the print dialog. A printer that is no longer installed also goes
        // through the dialog. An installed printer prints directly. The result is 1 only when
        // something was printed.
        QTest::addColumn<QString>("stored");  // "-": nothing stored
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<bool>("dialogAnswer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<int>("result");
        const QStringList none;
        QTest::newRow("blank") << "" << QStringList{"P1"} << true
                               << QStringList{"warning|系统警告|请选择打印机。"} << 0 << none << 0;
        QTest::newRow("default, cancelled") << "-" << QStringList{"P1"} << false << none << 1 << none << 0;
        QTest::newRow("default, printed") << "-" << none << true << none << 1 << QStringList{"(对话框)"} << 1;
        QTest::newRow("gone") << "旧打印机" << QStringList{"P1"} << false << none << 1 << none << 0;
        QTest::newRow("installed") << "P1" << QStringList{"P0", "P1"} << false << none << 0
                                   << QStringList{"P1"} << 1;
    }
    void directPrinting() {
        QFETCH(QString, stored);
        QFETCH(QStringList, printers);
        QFETCH(bool, dialogAnswer);
        QFETCH(QStringList, messages);
        QFETCH(int, dialogs);
        QFETCH(QStringList, printed);
        QFETCH(int, result);
        // "-" leaves the settings untouched, so the combo shows its placeholder text instead of a
        // stored name.
        if (stored != QLatin1String("-")) ini->setPrinter(stored);
        installed = printers;
        printDialogAnswer = dialogAnswer;
        QString shown;
        user = [&](TfrmReport& d) {
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            QVERIFY(!combo->isEditable());
            shown = combo->currentText();
            d.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
            combo->hidePopup();
        };
        QCOMPARE(show(btSXTH), result);
        // The combo must show the stored value unchanged, even a printer that is no longer
        // installed.
        QCOMPARE(shown, stored == QLatin1String("-") ? QStringLiteral("请选择打印机") : stored);
        QCOMPARE(script.transcript(), messages);
        QCOMPARE(printDialogs, dialogs);
        QCOMPARE(printedTo, printed);
    }

    // The preview pages through a long list, lays it out again on other paper and exports through the
    // file dialog (the PNG name is taken as the prefix of the pages).
    void previewPagesAndExports() {
        // One detail row is 20 mm tall, so the 22 rows built below need more than two A5 pages.
        const Template t = Template::fromXml(R"(<report version="1">
  <page paper="A5"/>
  <band type="detailData" height="20"><text x="0" y="0" width="100" height="20">[从表.商品名称]</text></band>
</report>)",
                                             QStringLiteral("清单.fr3"));
        Dataset many = lines();
        // Rows starting with "=" let the test see the CSV export neutralise formula-like cells
        // with a leading apostrophe.
        for (int i = 0; i < 20; ++i) many.rows << QList<Value>{Value::text(QStringLiteral("=第%1行").arg(i))};
        const ReportJob job = preparePrint2(btStockView, many, many);
        TfrmPreview preview(t, job, layoutReport(t, job.data, job.variables));
        const qsizetype pages = preview.document().pages.size();
        QVERIFY(pages > 2);
        auto press = [&](const char* name) { preview.findChild<QToolButton*>(QLatin1String(name))->click(); };
        auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("edtPage"));
        press("btnNext");
        QCOMPARE(preview.currentPage(), 1);
        press("btnLast");
        QCOMPARE(preview.currentPage(), pages - 1);
        // The page box counts from 1 while currentPage() counts from 0, so the last page shows as
        // the page count.
        QCOMPARE(pageBox->value(), int(pages));
        QVERIFY(!preview.findChild<QToolButton*>(QStringLiteral("btnNext"))->isEnabled());
        pageBox->setValue(2);
        QCOMPARE(preview.currentPage(), 1);
        press("btnFirst");
        QCOMPARE(preview.currentPage(), 0);

        PageSetup a4 = t.page();
        a4.width = 210;
        a4.height = 297;
        // A4 is taller than A5, so laying out again fits more rows per page and gives fewer pages.
        preview.changePaper(a4);
        QCOMPARE(preview.document().pageSize, QSizeF(210, 297));
        QVERIFY(preview.document().pages.size() < pages);

        // The scripted file dialog answers in order: the CSV export gets a name without an
        // extension, and the PNG export gets one whose extension is dropped before the page number
        // is added.
        script.files = {dir.filePath(QStringLiteral("清单")), dir.filePath(QStringLiteral("页.png"))};
        preview.findChild<QAction*>(QStringLiteral("actCsv"))->trigger();
        preview.findChild<QAction*>(QStringLiteral("actPng"))->trigger();
        QFile csv(dir.filePath(QStringLiteral("清单.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().contains("\"'=第0行\""));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("页-1.png"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("页.png-1.png"))));
        QCOMPARE(script.transcript().filter(QStringLiteral("info|")),
                 QStringList({"info|友情提示|导出完成。", "info|友情提示|导出完成。"}));
    }

    // The preview opens with the page as wide as the window allows and keeps it so when resized.
    void previewOpensAtThePageWidth() {
        const Template t = Template::fromXml(R"(<report version="1">
  <page paper="A4"/>
  <band type="detailData" height="20"><text x="0" y="0" width="100" height="20">[从表.商品名称]</text></band>
</report>)",
                                             QStringLiteral("清单.fr3"));
        const ReportJob job = preparePrint2(btStockView, lines(), lines());
        TfrmPreview preview(t, job, layoutReport(t, job.data, job.variables));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto* scroll = preview.findChild<QScrollArea*>(QStringLiteral("scrPreview"));
        auto* view = preview.findChild<QWidget*>(QStringLiteral("pageView"));
        // The page view counts as filling the width when it fits inside the scroll area and is at
        // most 40 pixels narrower.
        auto fillsWidth = [&] {
            const int inside = scroll->contentsRect().width();
            return view->width() <= inside && view->width() >= inside - 40;
        };
        QVERIFY2(fillsWidth(),
                 qPrintable(QStringLiteral("%1 in %2").arg(view->width()).arg(scroll->width())));
        preview.resize(preview.width() - 200, preview.height());
        // Waits until the resize has been handled and the page width recomputed.
        QTRY_VERIFY(fillsWidth());
    }

    // Opening the list fills it with the installed printers; choosing one stores it.
    void printerChoiceIsStored() {
        installed = {QStringLiteral("P0"), QStringLiteral("P1")};
        user = [&](TfrmReport& d) {
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            // Opening the popup is what fills the list with installed printers. P1, the last of
            // them, must be the combo's last entry.
            combo->showPopup();
            combo->hidePopup();
            QCOMPARE(combo->findText(QStringLiteral("P1")), combo->count() - 1);
            combo->setCurrentIndex(combo->findText(QStringLiteral("P1")));
            // Leaving with btnDes closes the dialog as rejected, yet the chosen printer must still
            // have been stored.
            d.findChild<QPushButton*>(QStringLiteral("btnDes"))->click();
        };
        QCOMPARE(show(btSXTH), int(QDialog::Rejected));
        // A new Settings opened over the same file reads the printer back, proving the choice was
        // written to disk.
        QCOMPARE(settings::Settings(ini->path(), dir.path() + u'/').Printer(), QStringLiteral("P1"));
    }
};

QTEST_MAIN(TestTfrmReport)
#include "tst_tfrmreport.moc"
