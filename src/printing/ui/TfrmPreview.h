#pragma once

#include "printing/Layout.h"
#include "printing/ReportKinds.h"
#include "printing/Template.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace zv::print {

// One laid-out page drawn at a zoom factor (1.0: the paper's size at the screen's resolution).
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setDocument(const Document* doc);
    void setPage(qsizetype page);
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // The page's size in pixels at zoom 1.
    QSizeF paperPixels() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Document* doc_ = nullptr;
    qsizetype page_ = 0;
    double zoom_ = 1.0;
};

// The print preview: page navigation, zoom, page set-up, printing and export. Modal.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    TfrmPreview(Template report, ReportJob job, Document doc, QWidget* parent = nullptr);

    const Document& document() const { return doc_; }
    qsizetype currentPage() const { return page_; }
    void showPage(qsizetype page);
    void fitWidth();
    void wholePage();
    void zoomBy(double factor);
    // Lays the template out again on another paper.
    void changePaper(const PageSetup& page);

    enum class ExportKind { Pdf, Png, Html, Csv, Xlsx };
    // Writes the export to file (for PNG: the prefix of the page files); shows failures.
    bool exportTo(ExportKind kind, const QString& file);

private:
    void pageSetup();
    void printAll();
    void askAndExport(ExportKind kind);
    void updateControls();
    // Applies the chosen fit (page width or whole page) to the scroll area's size.
    void refit();
    // The data for CSV and workbook export: the lines of a bill, the rows of a list.
    const Dataset& exportData() const;

    Template report_;
    ReportJob job_;
    Document doc_;
    qsizetype page_ = 0;
    bool fitToWidth_ = false;
    bool fitWhole_ = false;

    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QSpinBox* edtPage = nullptr;
    QLabel* lblPages = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace zv::print
