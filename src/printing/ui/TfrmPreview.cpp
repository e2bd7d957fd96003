/*
 * A modal preview dialog that owns the template, the print job and the laid-out Document, and
 * shows one page at a time in a PageView inside a scroll area. PageView turns the paper's
 * millimetres into pixels at the screen's dpi and a zoom factor. The toolbar moves between pages
 * through showPage, which clamps the page and resynchronises the controls. The fit-width and
 * whole-page modes are reapplied whenever the scroll area or dialog is resized. Page setup lays
 * the report out again on a copy of the template. Printing and the PDF, PNG and HTML exports use
 * the laid-out pages, while CSV and Excel take the detail dataset.
 */
#include "printing/ui/TfrmPreview.h"

#include "printing/Export.h"
#include "printing/Render.h"
#include "printing/ui/TfrmReport.h"

#include "services/FileDialogs.h"
#include "services/Prompter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv::print {

namespace {

// Bounds that setZoom clamps every zoom to, however it was reached.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
constexpr int kPageFrame = 16;  // pixels of grey around the page

}  // namespace

// The background is not auto-filled because paintEvent paints the whole widget grey itself.
PageView::PageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(false);
}

// Only the pointer is kept, so the Document must outlive the view. The scroll area does not resize
// its widget, so the view resizes itself to the hint for the new paper.
void PageView::setDocument(const Document* doc) {
    doc_ = doc;
    updateGeometry();
    resize(sizeHint());
    update();
}

// The page is not range-checked here; showPage clamps it before calling.
void PageView::setPage(qsizetype page) {
    page_ = page;
    update();
}

void PageView::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateGeometry();
    resize(sizeHint());
    update();
}

// Paper size in pixels at zoom 1: A4's 210 mm at 96 dpi is 210 / 25.4 × 96 ≈ 794 px. It uses 96
// dpi when the screen reports none, and is empty without a document, which fitWidth and wholePage
// take as nothing to fit.
QSizeF PageView::paperPixels() const {
    if (!doc_) return {};
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return doc_->pageSize / 25.4 * dpi;
}

// A4 at zoom 1 gives 794 + 32 by 1123 + 32, that is 826 × 1155 pixels, including the grey frame on
// each side.
QSize PageView::sizeHint() const {
    const QSizeF paper = paperPixels() * zoom_;
    return QSize(qRound(paper.width()) + 2 * kPageFrame, qRound(paper.height()) + 2 * kPageFrame);
}

// The page is centred across and sits kPageFrame below the top, with a dark shadow offset by 3
// pixels. A document without pages leaves only grey.
void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (!doc_ || doc_->pages.isEmpty()) return;
    const QSizeF paper = paperPixels() * zoom_;
    const QRectF target(QPointF((width() - paper.width()) / 2, kPageFrame), paper);
    p.fillRect(target.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.fillRect(target, Qt::white);
    renderPage(p, *doc_, page_, target);
}

TfrmPreview::TfrmPreview(Template report, ReportJob job, Document doc, QWidget* parent)
    : QDialog(parent), report_(std::move(report)), job_(std::move(job)), doc_(std::move(doc)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // Builds a flat text-only button; its tooltip falls back to the button's text.
    auto tool = [this](const char* name, const QString& text, const QString& tip = {}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip.isEmpty() ? text : tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return b;
    };
    btnFirst = tool("btnFirst", QStringLiteral("首页"));
    btnPrior = tool("btnPrior", QStringLiteral("上一页"));
    edtPage = new QSpinBox(this);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setMinimum(1);
    // valueChanged fires only when editing ends, so typing "12" does not jump to page 1 on the
    // way.
    edtPage->setKeyboardTracking(false);
    lblPages = new QLabel(this);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    btnNext = tool("btnNext", QStringLiteral("下一页"));
    btnLast = tool("btnLast", QStringLiteral("末页"));
    QToolButton* btnZoomIn = tool("btnZoomIn", QStringLiteral("放大"));
    QToolButton* btnZoomOut = tool("btnZoomOut", QStringLiteral("缩小"));
    QToolButton* btnFitWidth = tool("btnFitWidth", QStringLiteral("适合宽度"));
    QToolButton* btnWholePage = tool("btnWholePage", QStringLiteral("整页"));
    QToolButton* btnPageSetup = tool("btnPageSetup", QStringLiteral("页面设置"));
    QToolButton* btnPrint = tool("btnPrint", QStringLiteral("打印"));
    QToolButton* btnExport = tool("btnExport", QStringLiteral("导出"));
    QToolButton* btnClose = tool("btnClose", QStringLiteral("关闭(&C)"));

    // The asks table in askAndExport is indexed by the numeric value of kind, so its rows have to
    // stay in the order of ExportKind's enumerators.
    auto* menu = new QMenu(btnExport);
    menu->setObjectName(QStringLiteral("mnuExport"));
    auto addExport = [&](const char* name, const QString& text, ExportKind kind) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, kind] { askAndExport(kind); });
    };
    addExport("actPdf", QStringLiteral("PDF 文件(&P)..."), ExportKind::Pdf);
    addExport("actPng", QStringLiteral("PNG 图片(&G)..."), ExportKind::Png);
    addExport("actHtml", QStringLiteral("网页(&W)..."), ExportKind::Html);
    addExport("actCsv", QStringLiteral("逗号分隔文本 CSV(&C)..."), ExportKind::Csv);
    addExport("actXlsx", QStringLiteral("Excel 工作簿(&X)..."), ExportKind::Xlsx);
    btnExport->setMenu(menu);
    // A click opens the menu at once; the button has no action of its own.
    btnExport->setPopupMode(QToolButton::InstantPopup);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnFirst, btnPrior, edtPage, lblPages, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{btnZoomIn, btnZoomOut, btnFitWidth, btnWholePage})
        bar->addWidget(w);
    bar->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{btnPageSetup, btnPrint, btnExport}) bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(btnClose);

    // Created without a parent; setWidget gives it the scroll area as parent.
    view_ = new PageView;
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPreview"));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addLayout(bar);
    main->addWidget(scroll_, 1);

    connect(btnFirst, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { showPage(doc_.pages.size() - 1); });
    // The spin box counts from 1, while showPage counts from 0.
    connect(edtPage, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    // The two factors are inverses (1.25 × 0.8 = 1), so zooming in and then out returns to the
    // same zoom unless a bound was hit.
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { zoomBy(0.8); });
    connect(btnFitWidth, &QToolButton::clicked, this, &TfrmPreview::fitWidth);
    connect(btnWholePage, &QToolButton::clicked, this, &TfrmPreview::wholePage);
    connect(btnPageSetup, &QToolButton::clicked, this, &TfrmPreview::pageSetup);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmPreview::printAll);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);

    view_->setDocument(&doc_);
    // The page follows the scroll area's size: at the page width when the window opens (the first
    // size it gets is its final one only once it is shown) and whenever it is resized.
    scroll_->installEventFilter(this);
    // The dialog takes 90 % of the screen's free area, at most 1000 pixels wide: 1920 × 1040 gives
    // 1000 × 936.
    if (const QScreen* s = screen()) {
        const QSize avail = s->availableSize();
        resize(std::min(avail.width() * 9 / 10, 1000), avail.height() * 9 / 10);
    } else {
        resize(1000, 760);
    }
    // Only the mode is set here. The real fit happens on the scroll area's resizes, through
    // eventFilter.
    fitToWidth_ = true;
    updateControls();
}

// Does nothing without pages. Prior on the first page or Next on the last stays put through the
// clamp, and each page change starts at its top.
void TfrmPreview::showPage(qsizetype page) {
    if (doc_.pages.isEmpty()) return;
    page_ = std::clamp<qsizetype>(page, 0, doc_.pages.size() - 1);
    view_->setPage(page_);
    scroll_->verticalScrollBar()->setValue(0);
    updateControls();
}

// At least one page is counted, so the spin box maximum stays ≥ 1 and an empty document reads "/ 1
// 页". The blocker stops setValue from emitting valueChanged, which would call showPage again.
void TfrmPreview::updateControls() {
    const qsizetype pages = std::max<qsizetype>(doc_.pages.size(), 1);
    const QSignalBlocker block(edtPage);
    edtPage->setMaximum(int(pages));
    edtPage->setValue(int(page_ + 1));
    lblPages->setText(QStringLiteral(" / %1 页 ").arg(pages));
    btnFirst->setEnabled(page_ > 0);
    btnPrior->setEnabled(page_ > 0);
    btnNext->setEnabled(page_ + 1 < pages);
    btnLast->setEnabled(page_ + 1 < pages);
}

// A manual zoom leaves both fit modes, so later resizes keep it.
void TfrmPreview::zoomBy(double factor) {
    fitToWidth_ = fitWhole_ = false;
    view_->setZoom(view_->zoom() * factor);
}

// The mode is set even when there is no paper to measure, so a later refit still applies it. For
// example, a 900-pixel inside, less 32 for the frame and a 16-pixel scroll bar, leaves 852, so
// A4's 794 px gives a zoom of about 1.07.
void TfrmPreview::fitWidth() {
    fitToWidth_ = true;
    fitWhole_ = false;
    const QSizeF paper = view_->paperPixels();
    if (paper.isEmpty()) return;
    // The scroll area's inside less a vertical scroll bar, whether one shows yet or not, so that the
    // zoom does not change when the page grows long enough to need it.
    const int available = scroll_->contentsRect().width() - 2 * kPageFrame -
                          scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    view_->setZoom(available / paper.width());
}

// Takes the smaller of the two ratios so the page fits both ways. No scroll bar width is
// subtracted, since a whole page needs none.
void TfrmPreview::wholePage() {
    fitWhole_ = true;
    fitToWidth_ = false;
    const QSizeF paper = view_->paperPixels();
    if (paper.isEmpty()) return;
    const QSize available = scroll_->contentsRect().size() - QSize(2 * kPageFrame, 2 * kPageFrame);
    view_->setZoom(std::min(available.width() / paper.width(), available.height() / paper.height()));
}

// At most one branch runs, because each mode's setter clears the other flag.
void TfrmPreview::refit() {
    if (fitToWidth_) fitWidth();
    if (fitWhole_) wholePage();
}

// The event is always passed on and never consumed.
bool TfrmPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) refit();
    return QDialog::eventFilter(watched, event);
}

void TfrmPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    refit();
}

// Lays out a copy of the template, so a failed layout reports the error and leaves report_, doc_
// and the shown page as they were.
void TfrmPreview::changePaper(const PageSetup& page) {
    Template changed = report_;
    changed.setPage(page);
    try {
        Document doc = layoutReport(changed, job_.data, job_.variables);
        report_ = std::move(changed);
        doc_ = std::move(doc);
    } catch (const std::exception& e) {
        prompter().ShowError(printFailureText(errorText(e)), kCaptionError);
        return;
    }
    // Hands the view the new document so it takes the new paper size. showPage keeps the current
    // page if it still exists, or else moves to the new last page.
    view_->setDocument(&doc_);
    showPage(std::min(page_, doc_.pages.size() - 1));
    // A new paper size changes the zoom that the active fit mode needs.
    if (fitToWidth_) fitWidth();
    if (fitWhole_) wholePage();
}

// PageSetup keeps its width and height after orientation, so a landscape page is turned back for
// QPageSize. Landscape A4 stored as 297 × 210 becomes a 210 × 297 size plus Landscape. FuzzyMatch
// lets near sizes take a standard paper's name.
void TfrmPreview::pageSetup() {
    const PageSetup& now = report_.page();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(now.landscape ? now.height : now.width, now.landscape ? now.width : now.height),
                  QPageSize::Millimeter, now.paper, QPageSize::FuzzyMatch),
        now.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(now.marginLeft, now.marginTop, now.marginRight, now.marginBottom),
        QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QPageLayout layout = printer.pageLayout();
    PageSetup page;
    page.paper = layout.pageSize().name();
    // fullRect already reflects the orientation, which matches PageSetup's convention for width
    // and height.
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    page.width = full.width();
    page.height = full.height();
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    page.marginLeft = m.left();
    page.marginTop = m.top();
    page.marginRight = m.right();
    page.marginBottom = m.bottom();
    changePaper(page);
}

// Prints every page by default. The print job is named after the template's name, or its file's
// base name when the name is empty. A false result from the dialog means cancelled. Print errors
// are shown rather than thrown.
void TfrmPreview::printAll() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.name().isEmpty() ? QFileInfo(report_.fileName()).completeBaseName()
                                                : report_.name());
    printer.setFromTo(1, int(doc_.pages.size()));
    if (!printHooks().printDialog(printer, this)) return;
    try {
        printHooks().print(printer, QString(), doc_);
    } catch (const std::exception& e) {
        prompter().ShowError(printFailureText(errorText(e)), kCaptionError);
    }
}

// CSV and Excel exports write the detail rows rather than the laid-out pages.
const Dataset& TfrmPreview::exportData() const {
    return job_.data.detail;
}

// Returns false after showing the error itself, so callers only handle success. PDF, HTML and
// Excel take the template file's base name as title.
bool TfrmPreview::exportTo(ExportKind kind, const QString& file) {
    const QString title = QFileInfo(report_.fileName()).completeBaseName();
    try {
        switch (kind) {
            case ExportKind::Pdf:
                exportPdf(doc_, file, title);
                break;
            case ExportKind::Png:
                exportPngPages(doc_, file);
                break;
            case ExportKind::Html:
                exportHtml(doc_, file, title);
                break;
            case ExportKind::Csv:
                exportCsv(exportData(), file);
                break;
            case ExportKind::Xlsx:
                exportXlsx(exportData(), file, title);
                break;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("导出失败：") + errorText(e), kCaptionError);
        return false;
    }
    return true;
}

void TfrmPreview::askAndExport(ExportKind kind) {
    struct Ask {
        QString caption, suffix, filter;
    };
    static const Ask asks[] = {
        {QStringLiteral("导出为 PDF 文件"), QStringLiteral(".pdf"), QStringLiteral("PDF 文件 (*.pdf)")},
        {QStringLiteral("导出为 PNG 图片（每页一张）"), QStringLiteral(".png"),
         QStringLiteral("PNG 图片 (*.png)")},
        {QStringLiteral("导出为网页"), QStringLiteral(".html"), QStringLiteral("网页 (*.html *.htm)")},
        {QStringLiteral("导出为 CSV 文本"), QStringLiteral(".csv"), QStringLiteral("CSV 文本 (*.csv)")},
        {QStringLiteral("导出为 Excel 工作簿"), QStringLiteral(".xlsx"),
         QStringLiteral("Excel 工作簿 (*.xlsx)")},
    };
    const Ask& ask = asks[static_cast<int>(kind)];
    // A bill's printout is proposed under its number, a list's under the template's name, in the folder
    // the last printout was exported to.
    QString base;
    const Dataset& main = job_.data.main;
    const qsizetype row = job_.data.mainRow;
    // 单据编号 is tried before BillCode, and the first non-empty value wins. The bounds checks cover a
    // mainRow of -1 and rows shorter than the column list.
    for (const QString& column : {QStringLiteral("单据编号"), QStringLiteral("BillCode")}) {
        const qsizetype at = main.columnIndex(column);
        if (base.isEmpty() && at >= 0 && row >= 0 && row < main.rows.size() && at < main.rows.at(row).size())
            base = proposedFileName(main.rows.at(row).at(at).displayText(), ask.suffix);
    }
    if (base.isEmpty()) base = proposedFileName(QFileInfo(report_.fileName()).completeBaseName(), ask.suffix);
    QString file = askSaveFileName(filePurpose::kPrintExport, ask.caption, base, ask.filter);
    if (file.isEmpty()) return;
    // Other kinds get the suffix unless it is already there, in any case: "report" becomes
    // "report.pdf". For HTML, ".htm" is also accepted as it stands.
    if (kind == ExportKind::Png) {
        // The pictures are named after the chosen name: name-1.png, name-2.png, ...
        if (file.endsWith(ask.suffix, Qt::CaseInsensitive)) file.chop(ask.suffix.size());
    } else if (!file.endsWith(ask.suffix, Qt::CaseInsensitive) &&
               !(kind == ExportKind::Html && file.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))) {
        file += ask.suffix;
    }
    // Confirms only on success, because exportTo has already reported any failure.
    if (exportTo(kind, file)) prompter().ShowInfo(QStringLiteral("导出完成。"), kCaptionInfo);
}

}  // namespace zv::print
