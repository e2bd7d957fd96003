/*
 * Runs the report dialog for one bill kind: a list of that kind's templates, a printer combo whose
 * choice is saved to the settings, and buttons that load the selected template, lay it over the
 * job's data, and then either preview it or send it to a printer. Everything that reaches the
 * system (the printer list, the print dialog, printing and running modal windows) goes through the
 * shared hook set from printHooks(). That set starts out as the Qt-backed one and can be replaced
 * field by field, then restored with resetPrintHooks(). Preview and direct printing both go
 * through prepare, which re-reads the selection and turns any load or layout exception into a
 * message.
 */
#include "printing/ui/TfrmReport.h"

#include "printing/Export.h"
#include "printing/PdfText.h"
#include "printing/ui/TfrmPreview.h"

#include "services/Common.h"
#include "services/IniFile.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"
#include "services/ui/RefillingComboBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zv::print {

namespace {

// Hooks backed by Qt's printer list, QPrintDialog and QPrinter; printHooks copies them once and
// resetPrintHooks copies them again.
PrintHooks realHooks() {
    PrintHooks h;
    h.printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    h.printDialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    h.print = [](QPrinter& printer, const QString& installedPrinter, const Document& doc) {
        // An empty name leaves the printer exactly as the print dialog set it up.
        if (!installedPrinter.isEmpty()) printer.setPrinterName(installedPrinter);
        printer.setFullPage(true);
        // The dialog's page range is 1-based, with 0 meaning no range; it becomes 0-based indices.
        // Pages 2 to 3 give from 1 and to 2, while no range gives from 0 and to -1.
        const qsizetype from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
        const qsizetype to = printer.toPage() > 0 ? printer.toPage() - 1 : -1;
        paintDocument(printer, doc, from, to);
        // Printing to a PDF file: its text layer as exportPdf writes it.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            mendPdfTextFile(printer.outputFileName(), doc);
        // A printer error is only seen after painting; it leaves as ExportError, which printDirect
        // catches and shows.
        if (printer.printerState() == QPrinter::Error)
            throw ExportError(QStringLiteral("打印机“%1”报告了错误。").arg(printer.printerName()));
    };
    // Returns the dialog's result code, which ShowReport and ShowReport_2 pass on to their
    // callers.
    h.exec = [](QDialog& dialog) { return dialog.exec(); };
    return h;
}

}  // namespace

// A function-local static, created on the first call and shared by every caller; tests assign its
// fields through the returned reference.
PrintHooks& printHooks() {
    static PrintHooks hooks = realHooks();
    return hooks;
}

// Replaces every hook at once, so a partly replaced set is undone as a whole.
void resetPrintHooks() {
    printHooks() = realHooks();
}

QString printFailureText(const QString& reason) {
    return QStringLiteral("打印失败，调用打印进程出错，错误信息：") + reason +
           QStringLiteral("; 请与软件开发商联系。(官网") + kMakerWebAddress + u')';
}

// An empty path or a path naming a directory counts as missing. atOutput is true when a print is
// being attempted and false before the dialog opens; each case gets its own message.
bool templateExists(const QString& path, bool atOutput) {
    if (!path.isEmpty() && QFileInfo(path).isFile()) return true;
    prompter().ShowError(
        atOutput ? QStringLiteral("报表文件不存在，请与软件开发商联系。(官方网站") + kMakerWebAddress + u')'
                 : QStringLiteral("报表文件不存在，请联系软件开发商。"),
        kCaptionError);
    return false;
}

namespace {

QString templatePath(const ReportContext& context, TBillType kind, const QString& choice) {
    return templateFilePath(context.reportsDir, kind, choice);
}

}  // namespace

TfrmReport::TfrmReport(ReportJob job, const ReportContext& context)
    : QDialog(context.parent), MyBillType(job.kind), job_(std::move(job)), context_(context) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("报表输出"));
    FBeginDate = job_.variables.beginDate;
    FEndDate = job_.variables.endDate;

    ltvReport = new QTreeWidget(this);
    ltvReport->setObjectName(QStringLiteral("ltvReport"));
    ltvReport->setHeaderLabels({QStringLiteral("报表名称")});
    ltvReport->setRootIsDecorated(false);
    ltvReport->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The first entry is made current, so FstrReportFileName already names a template before any
    // click; with no choices, topLevelItem(0) is null and nothing is current.
    for (const QString& choice : templateChoices(MyBillType))
        ltvReport->addTopLevelItem(new QTreeWidgetItem(QStringList{choice}));
    ltvReport->setCurrentItem(ltvReport->topLevelItem(0));

    auto* combo = new RefillingComboBox(this);
    ComboBox1 = combo;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(240);
    // The combo fills itself with the installed printers through this callback.
    combo->setRefill([this] { refillPrinters(); });
    // At first only the saved name is shown. filling_ keeps printerChanged from writing that name
    // straight back, and without settings the key's absent value is shown instead.
    const QString saved =
        context_.settings ? context_.settings->Printer() : settings::info(settings::Key::Printer).absent;
    filling_ = true;
    ComboBox1->addItem(saved);
    filling_ = false;
    auto* label = new QLabel(QStringLiteral("选择打印机 "), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setBuddy(ComboBox1);

    btnYes = new QPushButton(QStringLiteral("打印预览"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnPrint = new QPushButton(QStringLiteral("直接打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnDes = new QPushButton(QStringLiteral("设计单据"), this);
    btnDes->setObjectName(QStringLiteral("btnDes"));
    btnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnYes->setDefault(true);

    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(label);
    printerRow->addWidget(ComboBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYes);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnDes);
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ltvReport, 1);
    main->addLayout(printerRow);
    main->addLayout(buttons);
    resize(440, 300);

    connect(ltvReport, &QTreeWidget::currentItemChanged, this, [this] { selectionChanged(); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TfrmReport::printerChanged);
    connect(btnYes, &QPushButton::clicked, this, &TfrmReport::preview);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReport::printDirect);
    // There is no designer of its own: the templates are edited as text (see the manual).
    connect(btnDes, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the template path for the initially selected entry.
    selectionChanged();
}

void TfrmReport::selectionChanged() {
    const QTreeWidgetItem* item = ltvReport->currentItem();
    // With no current item, the path is built from an empty choice.
    FstrReportFileName = templatePath(context_, MyBillType, item ? item->text(0) : QString());
}

// On failure it shows the error, returns an empty list and leaves the combo untouched. Otherwise
// the current text stays chosen: it is re-selected if installed, or inserted at the top if not.
QStringList TfrmReport::refillPrinters() {
    QStringList names;
    try {
        names = printHooks().printerNames();
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("获取打印机失败：") + errorText(e), kCaptionError);
        return {};
    }
    const QString current = ComboBox1->currentText();
    // clear and addItems change the current text, and without filling_ each intermediate name
    // would be saved as the printer.
    filling_ = true;
    ComboBox1->clear();
    ComboBox1->addItems(names);
    const int at = ComboBox1->findText(current);
    if (at >= 0) {
        ComboBox1->setCurrentIndex(at);
    } else {
        // The choice stays shown until another one is made.
        ComboBox1->insertItem(0, current);
        ComboBox1->setCurrentIndex(0);
    }
    filling_ = false;
    return names;
}

void TfrmReport::printerChanged(const QString& text) {
    // Skips changes made while refilling, blank names, and contexts without settings; a failed
    // save only shows a message.
    if (filling_ || text.trimmed().isEmpty() || !context_.settings) return;
    try {
        context_.settings->setPrinter(text);
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
    }
}

// Throws from load, checkFields or layoutReport; the template is handed to the caller only after
// layout has succeeded.
Document TfrmReport::buildDocument(Template* loaded) const {
    Template t = Template::load(FstrReportFileName);
    checkFields(t, job_.data);
    Document doc = layoutReport(t, job_.data, job_.variables);
    if (loaded) *loaded = std::move(t);
    return doc;
}

bool TfrmReport::prepare(Template* loaded, Document* doc) {
    // Re-reads the selection so the path matches the entry chosen right now.
    selectionChanged();
    if (!templateExists(FstrReportFileName, true)) return false;
    try {
        *doc = buildDocument(loaded);
        return true;
    } catch (const std::exception& e) {
        prompter().ShowError(printFailureText(errorText(e)), kCaptionError);
        return false;
    }
}

void TfrmReport::preview() {
    Template t;
    Document doc;
    // prepare has already shown the failure, so the dialog stays open for another choice.
    if (!prepare(&t, &doc)) return;
    // The document is moved into the preview; whatever the preview returns, this dialog then
    // closes as accepted.
    TfrmPreview view(t, job_, std::move(doc), this);
    printHooks().exec(view);
    accept();
}

void TfrmReport::printDirect() {
    const QString chosen = ComboBox1->currentText().trimmed();
    if (chosen.isEmpty()) {
        prompter().ShowWarning(QStringLiteral("请选择打印机。"), kCaptionWarning);
        ComboBox1->showPopup();
        return;
    }
    Document doc;
    if (!prepare(nullptr, &doc)) return;
    // Refreshing also updates the combo. A chosen name that is not installed falls back to the
    // print dialog, and an empty name tells the print hook to keep the dialog's printer.
    const bool installed = refillPrinters().contains(chosen);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(FstrReportFileName).completeBaseName());
    if (!installed && !printHooks().printDialog(printer, this))
        return;  // cancelled: the dialog stays open for another choice
    try {
        printHooks().print(printer, installed ? chosen : QString(), doc);
    } catch (const std::exception& e) {
        prompter().ShowError(printFailureText(errorText(e)), kCaptionError);
        return;
    }
    // Only a print that succeeds closes the dialog; a failure leaves it open.
    accept();
}

int TfrmReport::ShowReport(Db& db, TBillType kind, const QString& billCode, const ReportContext& context) {
    // The kind's first template is checked before any bill data is read; if it is missing, the
    // result is -1.
    if (!templateExists(templatePath(context, kind, templateChoices(kind).value(0)), false)) return -1;
    ReportJob job;
    try {
        // A failure while reading the bill is shown, and -1 is returned without opening the
        // dialog.
        job = preparePrint(db, kind, billCode);
    } catch (const std::exception& e) {
        prompter().ShowError(printFailureText(errorText(e)), kCaptionError);
        return -1;
    }
    TfrmReport dialog(std::move(job), context);
    return printHooks().exec(dialog);
}

int TfrmReport::ShowReport_2(TBillType kind, const Dataset& main, const Dataset& detail,
                             const ReportContext& context, const ReportVariables& variables) {
    if (!templateExists(templatePath(context, kind, templateChoices(kind).value(0)), false)) return -1;
    // preparePrint2 is outside any try, so its exceptions reach the caller.
    TfrmReport dialog(preparePrint2(kind, main, detail, variables), context);
    return printHooks().exec(dialog);
}

}  // namespace zv::print
