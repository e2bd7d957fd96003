/*
 * The base modal dialog for entering one bill. It builds header fields, a fixed-size goods grid, a
 * bottom scan/totals panel and buttons from an EntryKind, and leaves all bill state to EntryFlow.
 * Data moves in two directions. showHeader and showGrid copy the flow into the widgets while
 * showing_ is set, so the widgets' change signals are not taken as user edits. readHeader and
 * cellEdited copy the user's edits back, then recalculate and redraw. Keys are handled in
 * eventFilter: Enter walks the header order and then the grid, Tab leaves the grid, F2 or Alt+Down
 * opens pickers, and Alt mnemonics reach buttons even from inside the grid. Window size and column
 * widths are read from and written to an ini file named after the form's object name in the GridDB
 * folder.
 */
#include "bills/ui/TfrmBaseBillInput.h"

#include "masterdata/Pickers.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "printing/ReportKinds.h"
#include "schema/BillKinds.h"
#include "services/Error.h"
#include "services/IniFile.h"
#include "services/Prompter.h"
#include "services/ui/ChooserBox.h"
#include "services/ui/KeyEvents.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv::bills {

namespace {

// Sections of the layout ini file: the window size goes under FormXY, and column widths go under
// FormGrid, keyed by trimmed column title.
const QString kFormXY = QStringLiteral("FormXY");
const QString kFormGrid = QStringLiteral("FormGrid");
const QString kGridHint =
    QStringLiteral("在商品编码栏可以输入编码、名称、条码\n规格、拼音等关键字并按回车检索商品信息");
const QString kEmpHint = QStringLiteral("请选择经手人\n在基础资料【职员资料】可设置默认经手人");
const QString kPrintMissing = QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。");
const QString kPrintFailed = QStringLiteral("打印出错,读取系统表失败，错误信息：");

// The cell editors: numeric columns take digits, "-" and "." only; every editor reports its keys to
// the form, which moves on with Enter and leaves the grid with Tab. The delegate's own handling of those
// keys is left out: it would commit and close the editor a second time, queued, after the form had
// closed it and moved to another cell.
class EntryCellDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the form and keeps a reference to the kind, which the form also
    // holds for its whole life.
    EntryCellDelegate(const EntryKind& kind, QObject* form)
        : QStyledItemDelegate(form), kind_(kind), form_(form) {}

    // Returning false for these keys lets the event go on to the form's filter. The form then
    // commits the editor and moves on itself.
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    return false;  // on to the form's filter, which the editor has as well
                default:
                    break;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The validator limits which characters can be typed, not the shape of the number.
            // cellEdited still has to parse whatever text arrives.
            if (kind_.columns.value(index.column()).keys == CellKeys::Numeric)
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
            // This is how keys typed inside a cell editor reach TfrmBaseBillInput::eventFilter as
            // "in the grid": the editor is a child of the grid.
            edit->installEventFilter(form_);
        }
        return w;
    }

private:
    const EntryKind& kind_;
    QObject* form_;
};

// The FormGrid ini key for a column. Spaces inside a title are kept; only the ends are trimmed.
QString designedLayoutKey(const QString& title) {
    return title.trimmed();
}

}  // namespace

TfrmBaseBillInput::TfrmBaseBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent)
    : TfrmBase(parent), ctx_(context), kind_(&kind) {
    setObjectName(kind.formName);
    setModal(true);
    setSizeGripEnabled(true);
    // The flow owns the bill and its state. The print hook lets the flow start printing through
    // this form's PrintBill.
    flow_ = std::make_unique<EntryFlow>(ctx_, kind, prompter());
    flow_->print = [this] { PrintBill(); };
    // Reports sits beside the GridDB folder. For example, gridDbDir "/data/GridDB" gives
    // "/data/Reports/", with the trailing slash added after cleanPath.
    report_.reportsDir = QDir::cleanPath(ctx_.gridDbDir + QStringLiteral("/../Reports")) + u'/';
    report_.parent = this;

    // Header.
    header_ = newFieldGrid();
    header_->setVerticalSpacing(8);
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setReadOnly(true);
    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    edtEmp = new QLineEdit(this);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    edtEmp->setReadOnly(true);
    edtEmp->setToolTip(kEmpHint);
    btnEmp = new QToolButton(this);
    btnEmp->setObjectName(QStringLiteral("btnEmp"));
    btnEmp->setText(QStringLiteral("..."));
    QWidget* emp = ChooserBox::cell(edtEmp, btnEmp);
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtFpCode = new QLineEdit(this);
    edtFpCode->setObjectName(QStringLiteral("edtFpCode"));
    addHeaderField(QStringLiteral("单据编号"), edtCode, 0, 0);
    addHeaderField(QStringLiteral("业务日期"), dDate, 0, 1);
    QLabel* empLabel = addHeaderField(QStringLiteral("经  手  人"), emp, 0, 2);
    empLabel->setBuddy(edtEmp);
    edtEmp->setAccessibleName(QStringLiteral("经手人"));
    // F2 or Alt+Down (Enter while empty) chooses the handler, also over a chosen one; Delete empties it.
    ChooserBox* empChooser = ChooserBox::install(edtEmp, btnEmp, [this] { chooseEmployee(); });
    empChooser->setEnterChoosesWhenEmpty(true);
    empChooser->setClearable(true);
    // Clearing the handler only marks the bill changed. The empty text reaches the flow at the
    // next readHeader, at save time.
    connect(empChooser, &ChooserBox::cleared, this, [this] { flow_->changed(); });
    // The partner (row 1) from the partner picker: F2 or Alt+Down (Enter while empty) chooses, also over
    // a chosen one; Delete empties it.
    if (!kind.partnerLabel.isEmpty()) {
        edtCustomName = new QLineEdit(this);
        edtCustomName->setObjectName(QStringLiteral("edtCustomName"));
        edtCustomName->setReadOnly(true);
        btnCustom = new QToolButton(this);
        btnCustom->setObjectName(QStringLiteral("btnCustom"));
        btnCustom->setText(QStringLiteral("..."));
        QWidget* partner = ChooserBox::cell(edtCustomName, btnCustom);
        QLabel* partnerLabel = addHeaderField(kind.partnerLabel, partner, 1, 0, 2);
        partnerLabel->setBuddy(edtCustomName);
        QString accessible = kind.partnerLabel;
        // The accessible name drops the padding spaces used to align captions. remove changes the
        // local copy, not the kind's label.
        edtCustomName->setAccessibleName(accessible.remove(u' '));
        ChooserBox* partnerChooser =
            ChooserBox::install(edtCustomName, btnCustom, [this] { chooseCustomer(); });
        partnerChooser->setEnterChoosesWhenEmpty(true);
        partnerChooser->setClearable(true);
        connect(partnerChooser, &ChooserBox::cleared, this, &TfrmBaseBillInput::clearCustomer);
    }
    // The order of the rows is the order Enter goes through them: the invoice number (row 2, beside
    // a kind's order number), then the summary on a row of its own.
    QLabel* fpLabel = addHeaderField(QStringLiteral("发票号码"), edtFpCode, 2, 1);
    addHeaderField(QStringLiteral("摘要说明"), edtRemark, 3, 0, 3);
    fpLabel->setVisible(kind.showsInvoice);
    edtFpCode->setVisible(kind.showsInvoice);

    buildGrid();

    // Bottom: the scan box and the totals.
    pnlSn = new QFrame(this);
    pnlSn->setObjectName(QStringLiteral("pnlSn"));
    auto* bottom = new QHBoxLayout(pnlSn);
    bottom->setContentsMargins(0, 0, 0, 0);
    edtSn = new QLineEdit(pnlSn);
    edtSn->setObjectName(QStringLiteral("edtSn"));
    edtSn->setMinimumWidth(160);
    auto* snLabel = new QLabel(QStringLiteral("扫描条码"), pnlSn);
    snLabel->setBuddy(edtSn);
    edtSn->setAccessibleName(QStringLiteral("扫描条码"));
    bottom->addWidget(snLabel);
    bottom->addWidget(edtSn);
    bottom->addStretch();
    snLabel->setVisible(kind.showsScan);
    edtSn->setVisible(kind.showsScan);
    // The panel shows when either part is wanted. Subclasses append their totals to this layout
    // through addTotalBox.
    pnlSn->setVisible(kind.showsTotals || kind.showsScan);

    btnAdd = new QPushButton(QStringLiteral("开单(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSh = new QPushButton(QStringLiteral("审核(&Y)"), this);
    btnSh->setObjectName(QStringLiteral("btnSh"));
    btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnAdd, btnSave, btnSh, btnPrint, btnClose}) {
        // With autoDefault off, no button becomes the dialog's default, so Enter in a field is not
        // turned into a button press. eventFilter decides what Enter does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 10);
    root->setSpacing(8);
    root->addLayout(header_);
    root->addWidget(strGrid, 1);
    root->addWidget(pnlSn);
    root->addLayout(buttons);
    // The designed size, which GetFormInfo may replace on first show from the ini file.
    resize(1000, 560);

    // The line menu.
    pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("pMenu"));
    const auto action = [this](const char* name, const QString& text) {
        QAction* a = pMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mmAddSp = action("mmAddSp", QStringLiteral("增加信息"));
    mmPrint = action("mmPrint", QStringLiteral("打印单据"));
    mmDel = action("mmDel", QStringLiteral("删除选中行"));
    N2 = action("N2", QStringLiteral("复制表格信息"));
    mmAddRow = action("mmAddRow", QStringLiteral("增加表格行"));
    // The add-row action is in the menu but hidden and disabled, and nothing is connected to it.
    mmAddRow->setVisible(false);
    mmAddRow->setEnabled(false);
    mmClean = action("mmClean", QStringLiteral("清除表格数据"));
    strGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(strGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pMenu->popup(strGrid->viewport()->mapToGlobal(at)); });
    connect(mmAddSp, &QAction::triggered, this, &TfrmBaseBillInput::openLinePicker);
    connect(mmPrint, &QAction::triggered, this, &TfrmBaseBillInput::PrintBill);
    connect(mmDel, &QAction::triggered, this, &TfrmBaseBillInput::mmDelClick);
    connect(N2, &QAction::triggered, this, &TfrmBaseBillInput::N2Click);
    connect(mmClean, &QAction::triggered, this, &TfrmBaseBillInput::mmCleanClick);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBillInput::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBillInput::btnSaveClick);
    connect(btnSh, &QPushButton::clicked, this, &TfrmBaseBillInput::btnShClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmBaseBillInput::PrintBill);
    connect(btnClose, &QPushButton::clicked, this, &TfrmBaseBillInput::reject);
    // textEdited fires only for typing, not for setText, so showHeader filling these boxes does
    // not mark the bill changed.
    for (QLineEdit* e : {edtRemark, edtFpCode})
        connect(e, &QLineEdit::textEdited, this, [this] { flow_->changed(); });
    connect(dDate, &QDateEdit::dateChanged, this, [this] {
        // dateChanged also fires for setDate in showHeader, which runs with showing_ set.
        if (!showing_) flow_->changed();
    });
    edtEmp->installEventFilter(this);
    edtSn->installEventFilter(this);
    edtRemark->installEventFilter(this);
}

TfrmBaseBillInput::~TfrmBaseBillInput() = default;

void TfrmBaseBillInput::setReportContext(const print::ReportContext& report) {
    report_ = report;
    if (!report_.parent) report_.parent = this;
}

// Each logical column takes two grid columns, label then input. For example, column 1 with span 2
// puts the label at grid column 2 and the input at column 3 across 3 grid columns, ending where a
// second label/input pair would end.
QLabel* TfrmBaseBillInput::addHeaderField(const QString& caption, QWidget* input, int row, int column,
                                          int span) {
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header_->addWidget(label, row, 2 * column);
    header_->addWidget(input, row, 2 * column + 1, 1, 2 * span - 1);
    label->setBuddy(input);
    QString name = caption;
    name.remove(u' ');
    input->setAccessibleName(name);
    return label;
}

// Boxes are appended after the stretch, so totals line up at the right of the panel. This must run
// after the constructor has given pnlSn its QHBoxLayout, which the static_cast relies on.
QLineEdit* TfrmBaseBillInput::addTotalBox(const char* name, const QString& caption, bool editable) {
    auto* e = new QLineEdit(QStringLiteral("0"), pnlSn);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(!editable);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(120);
    auto* l = new QLabel(caption, pnlSn);
    l->setBuddy(e);
    QString accessible = caption;
    e->setAccessibleName(accessible.remove(u' '));
    auto* bottom = static_cast<QHBoxLayout*>(pnlSn->layout());
    bottom->addWidget(l);
    bottom->addWidget(e);
    return e;
}

void TfrmBaseBillInput::buildGrid() {
    const int columns = kind_->columnCount();
    // The grid always has EntryGrid::kLines rows. Every cell gets an item below, so item() returns
    // a non-null item for showRow and cellEdited.
    strGrid = new QTableWidget(EntryGrid::kLines, columns, this);
    strGrid->setObjectName(QStringLiteral("strGrid"));
    strGrid->setHorizontalHeaderLabels(kind_->titles());
    strGrid->verticalHeader()->setVisible(false);
    strGrid->verticalHeader()->setDefaultSectionSize(24);
    strGrid->horizontalHeader()->setFixedHeight(30);
    strGrid->horizontalHeader()->setHighlightSections(false);
    strGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed makes typing on a selected cell start editing it, replacing the text.
    strGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    strGrid->setAlternatingRowColors(true);
    // Tab leaves the grid for the next control; Enter and the arrows move inside it.
    strGrid->setTabKeyNavigation(false);
    strGrid->setAccessibleName(QStringLiteral("单据明细"));
    strGrid->setItemDelegate(new EntryCellDelegate(*kind_, this));
    strGrid->setStyleSheet(
        QStringLiteral("QTableWidget { gridline-color: rgb(215,215,215); background: rgb(245,245,245);"
                       " alternate-background-color: white; }"
                       "QTableWidget::item { padding-left: 2px; padding-right: 2px; }"
                       "QHeaderView::section { background: rgb(218,236,249); padding: 6px 8px;"
                       " border: 1px solid rgb(215,215,215); }"));
    // The search hint goes only on the goods-line kinds, chosen by billType.
    if (kind_->billType == QLatin1String("JH") || kind_->billType == QLatin1String("TH") ||
        kind_->billType == QLatin1String("SX") || kind_->billType == QLatin1String("ST") ||
        kind_->billType == QLatin1String("RK") || kind_->billType == QLatin1String("CK") ||
        kind_->billType == QLatin1String("PD"))
        strGrid->setToolTip(kGridHint);
    // Designed widths: narrow line number, code and unit columns, a wide name and bill number.
    const QList<std::pair<const char*, int>> widths = {
        {"SH", 40},       {"SpCode", 96},   {"SpName", 150},   {"SpDw", 48},    {"BusBillCode", 150},
        {"BillType", 90}, {"FeeName", 220}, {"FeeMoney", 110}, {"FeeNote", 300}};
    for (int c = 0; c < columns; ++c) {
        // The default width is 110 for the note column and 72 for any other column, unless the
        // field appears in the list. For example, a column whose field is "SpName" gets 150.
        int width = c == kind_->noteColumn ? 110 : 72;
        for (const auto& [field, w] : widths)
            if (kind_->columns.at(c).field == QLatin1String(field)) width = w;
        strGrid->setColumnWidth(c, width);
    }
    for (int r = 0; r < EntryGrid::kLines; ++r)
        for (int c = 0; c < columns; ++c) strGrid->setItem(r, c, new QTableWidgetItem);
    strGrid->installEventFilter(this);

    // The picker button lives on the viewport, so its geometry uses the same coordinates as
    // visualRect. NoFocus keeps a click on it from taking focus from an open cell editor.
    btnSelectSP = new QToolButton(strGrid->viewport());
    btnSelectSP->setObjectName(QStringLiteral("btnSelectSP"));
    btnSelectSP->setText(QStringLiteral("..."));
    btnSelectSP->setFocusPolicy(Qt::NoFocus);
    btnSelectSP->hide();
    connect(btnSelectSP, &QToolButton::clicked, this, &TfrmBaseBillInput::openLinePicker);
    connect(strGrid, &QTableWidget::currentCellChanged, this, [this] { placeSelectButton(); });
    connect(strGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // A double-click opens the picker only on columns 1 and 2 of a bill whose grid is open for
        // editing.
        if (flow_->mode() != TOpType::otView && flow_->buttons().grid && (column == 1 || column == 2))
            openLinePicker();
    });
    connect(strGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Grid rows are 0-based and flow lines are 1-based, hence the +1. showing_ keeps the
        // redraw's own setText calls from coming back here as edits.
        if (!showing_) cellEdited(item->row() + 1, item->column());
    });
    connect(strGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeSelectButton(); });
    connect(strGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeSelectButton(); });
}

PageContext TfrmBaseBillInput::pageContext() const {
    return ctx_.pageContext();
}

int TfrmBaseBillInput::currentLine() const {
    return strGrid->currentRow() < 0 ? 1 : strGrid->currentRow() + 1;
}

// ---- opening ----------------------------------------------------------------------------------------

bool TfrmBaseBillInput::prepare(TOpType mode, const QString& billCode) {
    // If opening fails, the dialog is never executed and the caller gets QDialog::Rejected.
    bool ok = false;
    switch (mode) {
        case TOpType::otAdd:
            setWindowTitle(kind_->addCaption);
            ok = flow_->newBill();
            break;
        case TOpType::otEdit:
            setWindowTitle(kind_->editCaption);
            ok = flow_->open(TOpType::otEdit, billCode);
            break;
        case TOpType::otView:
            setWindowTitle(kind_->viewCaption);
            ok = flow_->open(TOpType::otView, billCode);
            break;
    }
    if (!ok) return false;
    refresh();
    // The picker button starts over the first code cell.
    if (mode != TOpType::otView) strGrid->setCurrentCell(0, 1);
    return true;
}

int TfrmBaseBillInput::AddRecord() {
    return prepare(TOpType::otAdd, {}) ? exec() : QDialog::Rejected;
}

int TfrmBaseBillInput::EditRecord(const QString& ABillCode) {
    return prepare(TOpType::otEdit, ABillCode) ? exec() : QDialog::Rejected;
}

int TfrmBaseBillInput::ViewRecord(const QString& ABillCode) {
    return prepare(TOpType::otView, ABillCode) ? exec() : QDialog::Rejected;
}

void TfrmBaseBillInput::showEvent(QShowEvent* event) {
    // Done once, on the first show, after subclass constructors have added their widgets to the
    // chain and the bottom fields.
    if (!layoutRead_) {
        layoutRead_ = true;
        GetFormInfo();
        applyTabOrder();
        // The keyboard starts at the first input the user must fill (开单 starts there too).
        if (flow_->mode() != TOpType::otView) {
            strGrid->setCurrentCell(0, 1);
            focusFirstToFill();
        }
    }
    TfrmBase::showEvent(event);
    // Placed after the base show, when the grid has real geometry for visualRect.
    placeSelectButton();
}

// ---- the keyboard's order -------------------------------------------------------------------------

QList<QWidget*> TfrmBaseBillInput::enterChain() const {
    // The header's Enter and Tab order in this base class: handler, invoice number, then summary.
    return {edtEmp, edtFpCode, edtRemark};
}

QList<QWidget*> TfrmBaseBillInput::bottomFields() const {
    return {};
}

void TfrmBaseBillInput::applyTabOrder() {
    // Tab order: bill number, date, the Enter chain (each chooser button right after its box),
    // grid, scan box, bottom fields, then the buttons. setTabOrder links each consecutive pair.
    QList<QWidget*> order{edtCode, dDate};
    // A chooser box's button follows its box.
    for (QWidget* w : enterChain()) {
        order << w;
        if (const ChooserBox* c = ChooserBox::of(w); c && c->button()) order << c->button();
    }
    order << strGrid << edtSn << bottomFields();
    for (QPushButton* b : {btnAdd, btnSave, btnSh, btnPrint, btnClose}) order << b;
    for (int i = 1; i < order.size(); ++i) setTabOrder(order.at(i - 1), order.at(i));
}

namespace {
bool takesInput(const QWidget* w) {
    // isVisibleTo(window) rather than isVisible, so hidden-by-kind fields are skipped even while
    // the dialog itself is not shown yet.
    return w && w->isVisibleTo(w->window()) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}
}  // namespace

QWidget* TfrmBaseBillInput::firstToFill() const {
    const QList<QWidget*> chain = enterChain();
    // Only an unsaved new bill starts at the first empty required input: the handler, then the
    // partner if the kind has one and none is chosen, else the grid. Saved or opened bills start
    // at the first chain widget, or the grid when the chain is empty.
    if (flow_->mode() == TOpType::otAdd && !flow_->isSaved()) {
        if (edtEmp->text().trimmed().isEmpty()) return edtEmp;
        if (QWidget* p = partnerBox(); p && takesInput(p) && flow_->header.partner.code.isEmpty()) return p;
        return strGrid;
    }
    return chain.value(0, strGrid);
}

void TfrmBaseBillInput::focusFirstToFill() {
    QWidget* w = firstToFill();
    if (w == strGrid) {
        editCell(1, 1);
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
}

// Enter in a header box: the next box of the Enter order that takes input, after the last one the first
// goods cell. The bill number, the date and the read-only totals are not in the order.
void TfrmBaseBillInput::enterFrom(QWidget* w) {
    const QList<QWidget*> chain = enterChain();
    int at = chain.indexOf(w);
    // Widgets outside the chain, apart from the number and the date, are left alone. For those
    // two, at is -1, so the search starts at the chain's first widget.
    if (at < 0 && w != edtCode && w != dDate) return;
    // For example, with the base chain and a kind that hides the invoice number, Enter in the
    // handler box skips edtFpCode and lands in edtRemark.
    for (int i = at + 1; i < chain.size(); ++i) {
        if (takesInput(chain.at(i))) {
            chain.at(i)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    editCell(1, 1);
}

void TfrmBaseBillInput::editCell(int row, int column) {
    // row is 1-based like the flow's lines.
    strGrid->setCurrentCell(row - 1, column);
    // The cell's editor is open already: the keyboard goes there, not to the grid behind it.
    if (QWidget* open = strGrid->indexWidget(strGrid->currentIndex())) {
        open->setFocus(Qt::OtherFocusReason);
        return;
    }
    strGrid->setFocus(Qt::OtherFocusReason);
    QTableWidgetItem* item = strGrid->item(row - 1, column);
    // A read-only cell gets focus but no editor.
    if (item && (item->flags() & Qt::ItemIsEditable)) strGrid->editItem(item);
}

// Tab and Shift+Tab in the grid (an open cell editor is kept) go to the control after or before it.
void TfrmBaseBillInput::leaveGrid(QWidget* from, bool forward) {
    // The typed text is committed before focus moves so it is not lost. The grid takes focus first
    // so that focusNextPrevChild steps from the grid's place in the tab order, not the editor's.
    commitEditor(from);
    strGrid->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(forward);
}

void TfrmBaseBillInput::resizeEvent(QResizeEvent* event) {
    TfrmBase::resizeEvent(event);
    placeSelectButton();
}

// ---- showing the flow -----------------------------------------------------------------------------

void TfrmBaseBillInput::refresh() {
    // showing_ covers only the header here. showGrid sets and restores it itself, and the totals
    // and buttons do not need it.
    showing_ = true;
    showHeader();
    showing_ = false;
    showGrid();
    showTotals();
    updateButtons();
}

void TfrmBaseBillInput::showHeader() {
    const EntryHeader& h = flow_->header;
    edtCode->setText(h.billCode);
    // A bill without a date shows today. With showing_ set this does not count as a change, but
    // the next readHeader stores today's date.
    dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    edtEmp->setText(h.handler);
    edtRemark->setText(h.remark);
    edtFpCode->setText(h.fpCode);
    // The partner is not read back by readHeader. It changes only through setPartner, in
    // chooseCustomer and clearCustomer.
    if (edtCustomName) edtCustomName->setText(h.partner.display());
}

void TfrmBaseBillInput::readHeader() {
    EntryHeader& h = flow_->header;
    h.date = dDate->date();
    h.handler = edtEmp->text();
    h.remark = edtRemark->text();
    h.fpCode = edtFpCode->text();
}

// The base class has no totals to show.
void TfrmBaseBillInput::showTotals() {}

void TfrmBaseBillInput::setHeaderEditable(bool on) {
    dDate->setEnabled(on);
    btnEmp->setEnabled(on);
    edtRemark->setReadOnly(!on);
    edtFpCode->setReadOnly(!on);
    edtSn->setEnabled(on);
    // The handler and partner boxes are read-only anyway, so disabling their buttons closes them.
    // The chooser callbacks also check the flow's grid state.
    if (btnCustom) btnCustom->setEnabled(on);
}

void TfrmBaseBillInput::showRow(int row) {
    // A cell is editable only when both the flow's grid is open and the column allows editing.
    const bool editable = flow_->buttons().grid;
    for (int c = 0; c < kind_->columnCount(); ++c) {
        QTableWidgetItem* item = strGrid->item(row - 1, c);
        item->setText(flow_->grid.text(row, c));
        // Flags are rebuilt from scratch, so a row loses editability as soon as the flow closes
        // the grid.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable && kind_->columns.at(c).editable()) flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (kind_->columns.at(c).keys == CellKeys::Numeric || c == kind_->amountColumn ||
            kind_->columns.at(c).number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmBaseBillInput::showGrid() {
    const bool was = showing_;
    showing_ = true;
    // Every setText fires itemChanged. Restoring the previous value rather than clearing it lets
    // refresh call this while its own flag is set.
    for (int r = 1; r <= EntryGrid::kLines; ++r) showRow(r);
    showing_ = was;
}

void TfrmBaseBillInput::updateButtons() {
    const EntryButtons b = flow_->buttons();
    // Add, save and audit are hidden whenever the flow reports no editing. Print and close always
    // show.
    for (QPushButton* w : {btnAdd, btnSave, btnSh}) w->setVisible(b.editing);
    btnAdd->setEnabled(b.add);
    btnSave->setEnabled(b.save);
    btnSh->setEnabled(b.audit);
    mmAddSp->setEnabled(b.grid);
    mmDel->setEnabled(b.grid);
    mmClean->setEnabled(b.clean);
    btnSelectSP->setEnabled(b.grid);
    setHeaderEditable(b.grid);
    // Redrawing applies the new grid state to every cell's editable flag.
    showGrid();
    placeSelectButton();
}

void TfrmBaseBillInput::placeSelectButton() {
    const int row = strGrid->currentRow();
    const int column = strGrid->currentColumn();
    // The button is hidden when there is no current row, when the current column is not 1 or 2, or
    // when the grid is closed.
    if (row < 0 || (column != 1 && column != 2) || !flow_->buttons().grid) {
        btnSelectSP->hide();
        return;
    }
    const QRect cell = strGrid->visualRect(strGrid->model()->index(row, column));
    const int w = 22;
    // It sits flush right in the cell. For example, a cell from x 96 to 191 gives a button from x
    // 170 to 191, 22 wide.
    btnSelectSP->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    btnSelectSP->show();
    btnSelectSP->raise();
}

// ---- editing ------------------------------------------------------------------------------------

void TfrmBaseBillInput::cellEdited(int row, int column) {
    // row is 1-based; the item is non-null because buildGrid filled every cell.
    QString text = strGrid->item(row - 1, column)->text();
    // A typed price shows in the price format as a proposed one does ("24" becomes "24.00").
    if (column == kind_->priceColumn && kind_->priceSource != PriceSource::Stock)
        if (const std::optional<Money> price = Money::parse(text))
            text = patternText(*price, flow_->formats().price);
    flow_->grid.setText(row, column, text);
    // A new code in column 1 is passed to the grid before recalculating.
    if (column == 1) flow_->grid.codeEdited(row);
    flow_->changed();
    afterLinesChanged();
}

void TfrmBaseBillInput::afterLinesChanged() {
    // Recalculate, then redraw. The redraw runs with showing_ set, so rewritten cells do not loop
    // back into cellEdited.
    flow_->recalculate();
    showGrid();
    showTotals();
}

int TfrmBaseBillInput::pickGoods(const Conditions& where) {
    TfrmSelectSp picker(pageContext(), this);
    // A non-empty condition opens the picker in scan mode, limited to the matching goods.
    if (where) {
        picker.bIsSnScan = true;
        picker.setScanFilter(where);
    }
    picker.ShowSpInfo(kind_->pickerType);
    const QList<GoodsChoice> chosen = picker.chosenGoods();
    if (chosen.isEmpty()) return 0;
    // Chosen goods fill lines from the current line on, priced for this kind, the cost-price
    // setting and the partner's discount.
    const GridFill f = flow_->grid.fillFromPicker(chosen, currentLine(),
                                                  goodsPricer(*kind_, ctx_.settings.IfCosPrice, ctx_.db),
                                                  flow_->header.partner.discount);
    if (!f.warning.isEmpty()) prompter().ShowWarning(f.warning, kCaptionWarning);
    // Row 0 means nothing was filled. A warning may still have been shown.
    if (f.row == 0) return 0;
    flow_->changed();
    afterLinesChanged();
    // The keyboard goes to the quantity of the last filled line.
    editCell(f.row, kind_->quantityColumn);
    return f.row;
}

int TfrmBaseBillInput::openLinePicker() {
    if (flow_->mode() == TOpType::otView || !flow_->buttons().grid) return 0;
    // The picker takes the focus: an open cell editor keeps what was typed and closes first.
    commitEditor(focusWidget());
    const int row = pickLines();
    // Cancelled: the keyboard stays where it was.
    if (row == 0 && !strGrid->hasFocus() && isActiveWindow()) strGrid->setFocus(Qt::OtherFocusReason);
    return row;
}

void TfrmBaseBillInput::FillSpToGrid_SN() {
    const QString sn = edtSn->text().trimmed();
    // An empty scan, or a bill whose grid is closed, is ignored.
    if (sn.isEmpty() || !flow_->buttons().grid) return;
    QList<GoodsChoice> found;
    try {
        found = goodsByBarcode(*ctx_.db, sn);
    } catch (const Error& e) {
        prompter().ShowError(e.message(), kCaptionError);
        return;
    }
    if (found.isEmpty()) {
        prompter().ShowWarning(entryText::kBarcodeUnknown, kCaptionWarning);
        edtSn->setFocus();
        edtSn->selectAll();
        return;
    }
    // When several goods share the barcode, the user picks among enabled goods with that barcode.
    // Cancelling adds nothing.
    if (found.size() > 1) {
        TfrmSelectSp picker(pageContext(), this);
        picker.bIsSnScan = true;
        picker.setScanFilter([sn](Select& s) {
            s.equals(QStringLiteral("SpState"), QStringLiteral("启用"));
            s.equals(QStringLiteral("SpSn"), sn);
        });
        picker.ShowSpInfo(kind_->pickerType);
        found = picker.chosenGoods();
        if (found.isEmpty()) return;
    }
    const GridFill f =
        flow_->grid.addScanned(found.first(), goodsPricer(*kind_, ctx_.settings.IfCosPrice, ctx_.db),
                               flow_->header.partner.discount);
    if (!f.warning.isEmpty()) prompter().ShowWarning(f.warning, kCaptionWarning);
    // The bill is marked changed only when a line was filled, but totals are recalculated in every
    // case.
    if (f.row != 0) flow_->changed();
    afterLinesChanged();
    // The scan box keeps focus with its text selected, so the next scan replaces it.
    edtSn->setFocus();
    edtSn->selectAll();
}

// A cancelled picker keeps the handler.
void TfrmBaseBillInput::chooseEmployee() {
    if (!flow_->buttons().grid) return;
    const std::optional<EmployeeChoice> e = zv::chooseEmployee(pageContext(), this);
    if (!e) return;
    edtEmp->setText(e->name);
    flow_->changed();
}

// A bill's partner can be chosen again at any time before the bill is stored; a cancelled picker keeps
// the partner, Delete in the box empties it.
void TfrmBaseBillInput::chooseCustomer() {
    if (!flow_->buttons().grid) return;
    const std::optional<PartnerChoice> choice = zv::choosePartner(pageContext(), this);
    // A cancelled picker, or one refused by the partnerMayChange hook, keeps the current partner.
    if (!choice || !partnerMayChange(choice->code.trimmed())) return;
    // refresh rewrites every header box from the flow, so the boxes are read first. Otherwise a
    // remark or date typed but not yet saved would be lost.
    readHeader();
    flow_->setPartner(choice);
    refresh();
}

bool TfrmBaseBillInput::partnerMayChange(const QString&) {
    // The base form accepts every partner change, including clearing with an empty code.
    return true;
}

void TfrmBaseBillInput::clearCustomer() {
    if (!flow_->buttons().grid) return;
    if (!partnerMayChange(QString())) {
        // The chooser has already blanked the box; a refused clear puts the partner's text back.
        edtCustomName->setText(flow_->header.partner.display());
        return;
    }
    readHeader();
    flow_->setPartner(std::nullopt);
    refresh();
}

bool TfrmBaseBillInput::enterInCell(int row, int column) {
    // Enter searches only in column 1, and only when that column is the SpCode field.
    if (column != 1 || kind_->columnOfField(QStringLiteral("SpCode")) != 1) return false;
    const QString key = flow_->grid.code(row);
    if (key.isEmpty() || !flow_->buttons().grid) return false;
    // A typed key opens the picker pre-filtered by that key, for example part of a name, barcode
    // or pinyin.
    pickGoods(masterdata::goodsSearch(key));
    return true;
}

void TfrmBaseBillInput::gridEnter() {
    const int row = currentLine();
    const int column = strGrid->currentColumn();
    if (flow_->mode() == TOpType::otView) return;
    if (enterInCell(row, column)) return;
    // Where Enter goes next is decided by the kind's enter group, the current position, and
    // whether saving is possible now.
    const EnterMove mv = enterMove(kind_->enterGroup, row, column, flow_->buttons().save);
    switch (mv.kind) {
        case EnterMove::Kind::Stay:
            return;
        case EnterMove::Kind::Save:
            btnSaveClick();
            return;
        case EnterMove::Kind::Picker: {
            // The lines go to the row the picker filled (several: the last of them).
            const int filled = openLinePicker();
            // After the picker, the keyboard continues on the last filled line in the column the
            // move names.
            if (filled != 0) editCell(filled, mv.column);
            return;
        }
        case EnterMove::Kind::Cell:
            editCell(mv.row, mv.column);
            return;
    }
}

// Commits and closes the widget when it is the grid's open cell editor; anything else (the grid itself, an
// editor the grid has closed already) is left alone.
void TfrmBaseBillInput::commitEditor(QWidget* w) {
    // Only the editor on the grid's current cell counts as open.
    if (!w || w == strGrid || w != strGrid->indexWidget(strGrid->currentIndex())) return;
    auto* delegate = strGrid->itemDelegate();
    // commitData writes the editor's text into the item, which fires itemChanged and so reaches
    // cellEdited. closeEditor with NoHint closes it without moving to another cell.
    emit delegate->commitData(w);
    emit delegate->closeEditor(w, QAbstractItemDelegate::NoHint);
}

// The grid takes every key it is given for typing into its cells, so Alt with a button's mnemonic
// (保存(&S), 审核(&Y), …) pressed inside it would never reach the button: the grid hands it on.
// An open cell editor is committed first, as leaving it with the mouse would: the button acts on what
// the grid shows.
bool TfrmBaseBillInput::clickMnemonic(QWidget* focus, int key) {
    // For example, a button titled "保存(&S)" has the mnemonic Alt+S. The press is compared against
    // each visible, enabled button of the dialog.
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->isVisibleTo(this) && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed) {
            commitEditor(focus);
            b->click();
            return true;
        }
    }
    return false;
}

bool TfrmBaseBillInput::isChooserKey(const QKeyEvent* key) {
    // F2 alone or with Shift (not Alt or Ctrl), or Alt+Down.
    return (key->key() == Qt::Key_F2 && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) ||
           (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
}

bool TfrmBaseBillInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = isPlainEnter(key);
        auto* w = qobject_cast<QWidget*>(watched);
        const bool inGrid = w && (w == strGrid || strGrid->isAncestorOf(w));
        // Alt+Down is the chooser key, so it is kept out of the mnemonic search.
        if (inGrid && (key->modifiers() & Qt::AltModifier) && key->key() != Qt::Key_Down &&
            clickMnemonic(w, key->key()))
            return true;
        // Ctrl or Alt with Tab is left to Qt. Backtab, or Tab with Shift, goes backward.
        if (inGrid && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            leaveGrid(w, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // F2 (or Alt+Down) in the key cell (or the one beside it) opens the kind's line picker.
        const int column = strGrid->currentColumn();
        if (inGrid && isChooserKey(key) && (column == 1 || column == 2) && flow_->buttons().grid) {
            openLinePicker();
            return true;
        }
        // Return and Enter in the grid are handled whatever the modifiers: the editor is
        // committed, then gridEnter moves on.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (inGrid) {
                commitEditor(w);  // then move on
                gridEnter();
                return true;
            }
            // Enter in the scan box adds the scanned goods.
            if (watched == edtSn) {
                FillSpToGrid_SN();
                return true;
            }
        }
        // The remaining Enter handling applies only to plain Enter on this dialog's own widgets,
        // excluding item views.
        if (enter && w && ownsField(w)) {
            // An empty chooser box opens its chooser (its own filter, next in line).
            if (const ChooserBox* c = ChooserBox::of(w); c && c->takesEnter()) return false;
            // The header's Enter order; the totals lead to 保存; a focused button is pressed.
            if (w == edtCode || w == dDate || enterChain().contains(w)) {
                enterFrom(w);
                return true;
            }
            // Enter in a bottom field moves to 保存 when that button can be used; otherwise the key
            // is swallowed.
            if (bottomFields().contains(w)) {
                if (btnSave->isVisible() && btnSave->isEnabled()) btnSave->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled()) {
                b->click();
                return true;
            }
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

bool TfrmBaseBillInput::ownsField(const QWidget* w) const {
    // window() == this keeps out widgets that belong to other windows. Item views are left out
    // because the grid is handled before.
    return w->window() == this && !qobject_cast<const QAbstractItemView*>(w) && isAncestorOf(w);
}

// ---- buttons --------------------------------------------------------------------------------------

void TfrmBaseBillInput::btnSaveClick() {
    // Enter and access keys can reach this method while the save button is disabled, so the flow
    // is asked again.
    if (!flow_->buttons().save) return;
    // 保存 by its access key leaves a cell editor open: what it holds is part of the bill.
    commitEditor(strGrid->indexWidget(strGrid->currentIndex()));
    readHeader();
    const bool stored = flow_->save();
    if (!stored) {
        // A failed save moves the keyboard to the field the fault names. Discount, account, type
        // and advance faults go to hooks for fields this base class does not have.
        if (const std::optional<CheckFault>& fault = flow_->lastFault()) {
            switch (fault->field) {
                case CheckFault::Field::Code:
                    edtCode->setFocus();
                    break;
                case CheckFault::Field::Handler:
                    edtEmp->setFocus();
                    break;
                case CheckFault::Field::Partner:
                    if (edtCustomName) edtCustomName->setFocus();
                    break;
                case CheckFault::Field::Cell:
                    strGrid->setFocus();
                    // The fault's row is 1-based, as in the flow.
                    strGrid->setCurrentCell(fault->row - 1, fault->column);
                    break;
                case CheckFault::Field::Discount:
                    focusDiscount();
                    break;
                case CheckFault::Field::Account:
                    focusAccount();
                    break;
                case CheckFault::Field::Type:
                    focusType();
                    break;
                case CheckFault::Field::Advance:
                    focusAdvance();
                    break;
            }
        }
        return;
    }
    // The redraw shows what the flow holds after saving, including the grid and header state and
    // buttons.
    refresh();
    // The grid and the header are closed now: the keyboard goes back to the first input, from where
    // 开单 (Alt+A), 审核 and 打印 are at hand.
    if (isVisible() && flow_->mode() == TOpType::otAdd) {
        const QList<QWidget*> chain = enterChain();
        if (!chain.isEmpty()) chain.first()->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmBaseBillInput::btnShClick() {
    if (!flow_->buttons().audit) return;
    // Whatever the audit's outcome, the buttons are redrawn from the flow.
    flow_->audit();
    updateButtons();
}

void TfrmBaseBillInput::btnAddClick() {
    // If the flow refuses to start a new bill, the form stays as it was.
    if (!flow_->startNext()) return;
    setWindowTitle(kind_->addCaption);
    refresh();
    strGrid->setCurrentCell(0, 1);
    focusFirstToFill();
}

void TfrmBaseBillInput::PrintBill() {
    const schema::BillKind* k = schema::billKindByCode(kind_->code);
    const QString code = flow_->header.billCode.trimmed();
    try {
        // Printing needs the bill stored in the kind's header table. A blank bill number counts as
        // not stored, and database errors go to the catch.
        const bool stored =
            !code.isEmpty() &&
            ctx_.db->exists(QStringLiteral("SELECT 1 FROM %1 WHERE BillCode = ?").arg(k->headerTable),
                            {code});
        if (!stored) {
            prompter().ShowWarning(kPrintMissing, kCaptionWarning);
            return;
        }
        const std::optional<print::TBillType> type = print::billTypeByName(k->reportKind);
        // A kind whose report kind has no print type prints nothing, without a message.
        if (!type) return;
        print::TfrmReport::ShowReport(*ctx_.db, *type, code, report_);
    } catch (const std::exception& e) {
        prompter().ShowError(kPrintFailed + errorText(e), kCaptionError);
    }
}

void TfrmBaseBillInput::mmDelClick() {
    if (!flow_->buttons().grid) return;
    if (!prompter().AskYesNo(entryText::kDeleteRow, kCaptionQuestion)) return;
    // The user is asked before the current row is checked. With no current row, a yes still
    // deletes nothing.
    const int row = strGrid->currentRow();
    if (row < 0) return;
    flow_->grid.removeRow(row + 1);
    flow_->changed();
    afterLinesChanged();
}

void TfrmBaseBillInput::mmCleanClick() {
    if (!flow_->buttons().clean) return;
    if (!prompter().AskYesNo(entryText::kCleanGrid, kCaptionQuestion)) return;
    flow_->grid.clear();
    flow_->changed();
    afterLinesChanged();
}

void TfrmBaseBillInput::N2Click() {
    QGuiApplication::clipboard()->setText(flow_->grid.copyText());
}

void TfrmBaseBillInput::reject() {
    // The flow can keep the dialog open. Only a close that goes ahead saves the layout.
    if (!flow_->mayClose()) return;
    SaveFormInfo();
    TfrmBase::reject();
}

// ---- window layout --------------------------------------------------------------------------------

QString TfrmBaseBillInput::layoutFile() const {
    // The ini file is named after the form's object name. For example, a form named F in the
    // GridDB folder uses GridDB/F.ini.
    return QDir(ctx_.gridDbDir).filePath(objectName() + QStringLiteral(".ini"));
}

void TfrmBaseBillInput::GetFormInfo() {
    if (ctx_.gridDbDir.isEmpty() || !QFileInfo::exists(layoutFile())) return;
    const IniFile ini(layoutFile());
    // Missing size keys fall back to 862 by 530.
    resize(ini.readInteger(kFormXY, QStringLiteral("X"), 862),
           ini.readInteger(kFormXY, QStringLiteral("Y"), 530));
    // Column 0 is neither read nor written and keeps its designed width.
    for (int c = 1; c < kind_->columnCount(); ++c) {
        const QString key = designedLayoutKey(kind_->columns.at(c).title);
        // An absent key keeps the designed width. Without this check, readInteger would return its
        // default of 80 and override it.
        if (ini.readString(kFormGrid, key, QString()).isEmpty()) continue;
        strGrid->setColumnWidth(c, ini.readInteger(kFormGrid, key, 80));
    }
}

void TfrmBaseBillInput::SaveFormInfo() {
    if (ctx_.gridDbDir.isEmpty()) return;
    QList<IniFile::Entry> entries{{kFormXY, QStringLiteral("X"), QString::number(width())},
                                  {kFormXY, QStringLiteral("Y"), QString::number(height())}};
    // Uses the same trimmed-title keys that GetFormInfo reads.
    for (int c = 1; c < kind_->columnCount(); ++c)
        entries << IniFile::Entry{kFormGrid, designedLayoutKey(kind_->columns.at(c).title),
                                  QString::number(strGrid->columnWidth(c))};
    try {
        IniFile(layoutFile()).writeStrings(entries);
    } catch (const Error&) {
        // The layout is a convenience: a folder that cannot be written keeps the designed one.
    }
}

}  // namespace zv::bills
