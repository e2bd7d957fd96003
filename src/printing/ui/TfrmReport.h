#pragma once

#include "printing/Layout.h"
#include "printing/ReportKinds.h"
#include "printing/Template.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QPrinter;
class QPushButton;
class QTreeWidget;

namespace zv {
class Db;
namespace settings {
class Settings;
}
}  // namespace zv

namespace zv::print {

// The parts of printing that reach the system: the installed printers, the print dialog, the printer
// itself and modal windows. The defaults use the real ones; tests replace them.
struct PrintHooks {
    std::function<QStringList()> printerNames;
    // Shows the print dialog for printer; true when the user chose to print.
    std::function<bool(QPrinter& printer, QWidget* parent)> printDialog;
    // Sends the document to the printer: an installed printer chosen in the dialog by name, or (name
    // empty) the one set up in the print dialog.
    std::function<void(QPrinter& printer, const QString& installedPrinter, const Document& doc)> print;
    // Runs a modal window (the report dialog, the preview) and returns its result.
    std::function<int(QDialog& dialog)> exec;
};
PrintHooks& printHooks();
// Puts the real hooks back.
void resetPrintHooks();

// The message for a failure while loading a template or printing.
QString printFailureText(const QString& reason);

// What a print dialog needs besides the data: where templates are and where the printer choice is kept.
struct ReportContext {
    QString reportsDir;                      // the Reports folder, ending in '/'
    settings::Settings* settings = nullptr;  // SysSet.ini: Printer; may be null (nothing saved)
    QWidget* parent = nullptr;
};

// The report dialog: choice of template, of printer, preview and direct printing.
class TfrmReport : public QDialog {
    Q_OBJECT
public:
    TfrmReport(ReportJob job, const ReportContext& context);

    // Prints a bill of the account set: reads its header and lines, then shows the dialog modally.
    // A kind without a template file says so and shows nothing. Returns the dialog's result, or -1
    // when it was not shown.
    static int ShowReport(Db& db, TBillType kind, const QString& billCode, const ReportContext& context);
    // Prints data a caller prepared (an entry form's own header and lines, a report's rows).
    static int ShowReport_2(TBillType kind, const Dataset& main, const Dataset& detail,
                            const ReportContext& context, const ReportVariables& variables = {});

    TBillType MyBillType = btCKJH;
    QString FstrReportFileName;  // the template of the selected entry
    QDate FBeginDate, FEndDate;

    // The template chosen in the list, laid out over the data; throws TemplateError, LayoutError.
    Document buildDocument(Template* loaded = nullptr) const;

private:
    void selectionChanged();
    // Fills the list with the installed printers and returns them.
    QStringList refillPrinters();
    void printerChanged(const QString& text);
    // Loads and lays out the selected template; shows the failure and returns false when it cannot.
    bool prepare(Template* loaded, Document* doc);
    void preview();
    void printDirect();

    ReportJob job_;
    ReportContext context_;
    QTreeWidget* ltvReport = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnDes = nullptr;
    QPushButton* btnExit = nullptr;
    bool filling_ = false;
};

// Checks that the template file exists; shows the message and returns false when it does not.
bool templateExists(const QString& path, bool atOutput);

}  // namespace zv::print
