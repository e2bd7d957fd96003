/*
 * Builds the left search page of a bill list and drives every list read from one remembered
 * search, shown_. Clicks on the year and month lists, the field search and the option radios each
 * copy shown_, change one part and pass the copy to SearchRecord. SearchRecord replaces the main
 * model's statement and stores the copy as shown_ only when that succeeds; showPeriodSelection
 * then marks the list items and radios that match shown_, with signals blocked. The record hooks
 * check bills::listGuard, act through the entry opener or the bill-actions service, and end in
 * reload. The detail grid, built only for kinds with line columns, follows currentBillChanged.
 */
#include "bills/ui/TfrmBaseDataLeftManager.h"

#include "printing/ReportKinds.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/AuditOptions.h"
#include "services/ui/DataGrid.h"
#include "services/ui/FieldComboBox.h"
#include "services/ui/GridLayout.h"
#include "services/ui/KeyEvents.h"
#include "services/ui/TfrmProcess.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

namespace {

// Builds a fixed-size list with no scroll bars that lays its items left to right in rows of
// kColumns cells. Each cell is as wide as the widest text plus 24 pixels, so three cells fill the
// width set below.
QListWidget* itemList(QWidget* parent, const char* name, const QStringList& items) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Three items a row, every item in sight without a scroll bar.
    constexpr int kColumns = 3;
    int cellWidth = 0;
    for (const QString& text : items)
        cellWidth = std::max(cellWidth, list->fontMetrics().horizontalAdvance(text));
    cellWidth += 24;
    list->setTextElideMode(Qt::ElideNone);
    // The row height is the first row's own hint plus 4 pixels of gap, measured before the grid
    // size is set.
    const int rowHeight = list->sizeHintForRow(0) + 4;
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setGridSize(QSize(cellWidth, rowHeight));
    // Each item gets the same size as a grid cell, so wrapping fits kColumns cells into the fixed
    // width computed below.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(cellWidth, rowHeight));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ceiling division: 7 items give (7 + 2) / 3 = 3 rows. The fixed height then holds every row,
    // which is why both scroll bars can stay off.
    const int rows = (static_cast<int>(items.size()) + kColumns - 1) / kColumns;
    list->setFixedSize(cellWidth * kColumns + 2 * list->frameWidth() + 4,
                       rowHeight * rows + 2 * list->frameWidth() + 4);
    return list;
}

}  // namespace

// The order matters: the search sheet, its signal connections, the field list, the optional detail
// grid, then the splitters. shown_ is set and shown last because showPeriodSelection reads the
// lists and the radios built before it.
TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(const schema::BillKind& kind,
                                                 const bills::BillContext& context, QWidget* parent)
    : TfrmBaseDataManager(kind, context, parent) {
    // "TfrmCKJH" is the page class, "frmCKJH" the form's name (and its saved layout).
    setObjectName(kind.listForm.mid(1));
    setWindowTitle(kind.listCaption);
    DBGridMain->view()->setAccessibleName(kind.listCaption);
    pgLeft = new QTabWidget(this);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    // The sheet scrolls when the page is lower than the lists and the search need.
    auto* scroll = new QScrollArea(pgLeft);
    scroll->setObjectName(QStringLiteral("tsSearch"));
    // The sheet grows to the area's size. The horizontal bar is off because pgLeft's width is
    // fixed further down to fit the sheet.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sheet = new QWidget(scroll);
    pgLeft->addTab(scroll, QStringLiteral("查询信息"));

    lsbYear = itemList(sheet, "lsbYear", bills::yearItemTexts());
    lsbMonth = itemList(sheet, "lsbMonth", bills::monthItemTexts());
    lsbYear->setAccessibleName(QStringLiteral("年份"));
    lsbMonth->setAccessibleName(QStringLiteral("月份"));
    auto* lblField = new QLabel(QStringLiteral("查询字段"), sheet);
    cbbField = new FieldComboBox(sheet);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* lblKey = new QLabel(QStringLiteral("查询内容"), sheet);
    edtKey = new QLineEdit(sheet);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    lblField->setBuddy(cbbField);
    lblKey->setBuddy(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("确精查询"), sheet);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), sheet);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);

    grpOptions = new AuditOptions(QStringLiteral("选项"),
                                  {QStringLiteral("btnShed"), QStringLiteral("查看已审核单据")},
                                  {QStringLiteral("btnNotSh"), QStringLiteral("查看未审核单据")},
                                  {QStringLiteral("btnAll"), QStringLiteral("查看全部单据")}, sheet);
    grpOptions->setObjectName(QStringLiteral("grpOptions"));
    // options keeps the group's button group. The three named radios are looked up by their audit
    // state.
    options = grpOptions->group();
    btnShed = grpOptions->radio(AuditState::Audited);
    btnNotSh = grpOptions->radio(AuditState::Draft);
    btnAll = grpOptions->radio(AuditState::All);
    // Each loop pass captures its own state by value. A click on a radio therefore sets only that
    // radio's audit state on a copy of shown_.
    for (const AuditState state : {AuditState::Audited, AuditState::Draft, AuditState::All})
        bindOption(grpOptions->radio(state), [state](bills::BillSearch& s) { s.chooseAudit(state); });

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    column->addWidget(lsbYear);
    column->addWidget(lsbMonth);
    column->addSpacing(6);
    column->addWidget(lblField);
    column->addWidget(cbbField);
    column->addWidget(lblKey);
    column->addWidget(edtKey);
    column->addWidget(cbxLike);
    column->addWidget(btnSearch);
    column->addSpacing(6);
    column->addWidget(grpOptions);
    // The stretch keeps the widgets packed at the top when the scroll area is taller than the
    // sheet.
    column->addStretch(1);
    scroll->setWidget(sheet);
    // The width is the sheet's preferred width plus a vertical scroll bar's width and 8 pixels,
    // and never under 170. This leaves room for the vertical bar on a short window.
    pgLeft->setFixedWidth(
        std::max(170, sheet->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 8));

    // The clicked signal passes the row, which yearClicked and monthClicked check against their
    // item ranges.
    connect(lsbYear, &QListWidget::clicked, this, [this](const QModelIndex& i) { yearClicked(i.row()); });
    connect(lsbMonth, &QListWidget::clicked, this, [this](const QModelIndex& i) { monthClicked(i.row()); });
    // Each drop-down calls FillComboBoxField, a virtual that a page may override to offer other
    // fields.
    connect(cbbField, &FieldComboBox::aboutToDropDown, this, [this] { FillComboBoxField(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    // The first field is chosen, so that Enter on a typed value searches at once.
    FillComboBoxField();
    // With no search fields the index is -1, and btnSearchClick then refuses because the text is
    // empty.
    cbbField->setCurrentIndex(cbbField->count() > 0 ? 0 : -1);

    // The lines of the current bill under the bills.
    if (!kind.lineColumns.isEmpty()) {
        // The detail model starts with lineSelect for an empty bill code, ordered by SH.
        // loadDetail later swaps in the statement for the current bill.
        detailModel = new SqlListModel(*context.db, bills::lineSelect(context.db->dialect(), kind, QString()),
                                       kind.lineColumns, QStringLiteral("SH"), this);
        detailModel->setDefaultOrder(QStringLiteral("SH"));
        DBGridDetail = new DataGrid(this);
        DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
        DBGridDetail->setModel(detailModel);
        formatGrid(DBGridDetail, kind.lineColumns, context.settings);
        DBGridDetail->view()->setSortingEnabled(false);
        DBGridDetail->view()->setAccessibleName(QStringLiteral("单据明细"));
        // This is connected only when the grid exists; loadDetail also returns early without
        // detailModel.
        connect(this, &TfrmBaseDataManager::currentBillChanged, this, [this] { loadDetail(); });
    }

    grids_ = new QSplitter(Qt::Vertical, this);
    grids_->setObjectName(QStringLiteral("splGrids"));
    grids_->addWidget(DBGridMain);
    if (DBGridDetail) grids_->addWidget(DBGridDetail);
    // When the detail grid exists, extra height is shared 3:1 between the bills and the lines, and
    // neither pane can collapse to nothing.
    grids_->setStretchFactor(0, 3);
    grids_->setStretchFactor(1, 1);
    grids_->setChildrenCollapsible(false);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splMain"));
    split->addWidget(pgLeft);
    split->addWidget(grids_);
    // Only the grids take extra width; pgLeft keeps its fixed width.
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    body()->addWidget(split, 1);

    // shown_ starts as the month of today(), which may be a day set by setToday. The lists and
    // radios therefore show a selection before FormShow's first search, while the base class built
    // the model with QDate::currentDate.
    shown_ = bills::BillSearch::monthOf(today());
    showPeriodSelection();
}

// Lists the month of today, then selects with an empty code, so selectBill reads no further rows
// before moving. The base class then applies rights and the saved grid layout.
void TfrmBaseDataLeftManager::FormShow() {
    SearchRecord(bills::BillSearch::monthOf(today()));
    selectBill(QString());
    TfrmBaseDataManager::FormShow();
}

// The new radio is bound like the three built-in ones. showPeriodSelection therefore also checks
// it when its choose leaves the shown audit and invoice filters unchanged.
QRadioButton* TfrmBaseDataLeftManager::addOption(const char* name, const QString& caption,
                                                 const std::function<void(bills::BillSearch&)>& choose) {
    QRadioButton* radio = grpOptions->addRadio(QString::fromLatin1(name), caption);
    bindOption(radio, choose);
    return radio;
}

// choices_ keeps the pair for showPeriodSelection. The handler copies shown_ at click time, so the
// radio changes only what choose sets and keeps the shown period and field search.
void TfrmBaseDataLeftManager::bindOption(QRadioButton* radio,
                                         const std::function<void(bills::BillSearch&)>& choose) {
    choices_ << qMakePair(radio, choose);
    connect(radio, &QRadioButton::clicked, this, [this, choose] {
        bills::BillSearch search = shown_;
        choose(search);
        SearchRecord(search);
    });
}

void TfrmBaseDataLeftManager::FillComboBoxField() {
    // Appends each search field's caption with its column as item data; btnSearchClick reads that
    // data as the field to search.
    for (const Field& f : kind().searchFields) cbbField->addItem(f.caption, f.column);
}

// Builds the whole statement for the search from the kind. If building it throws, the model keeps
// its old statement and the marks are redrawn from the unchanged shown_, so a clicked item that
// failed loses its mark. A warning from the builder is shown only after a successful read.
bool TfrmBaseDataLeftManager::SearchRecord(const bills::BillSearch& search) {
    std::optional<QString> warning;
    try {
        const Select select = bills::BillListQuery(kind()).select(context().db->dialect(), search, &warning);
        // The kind's statement with the search's conditions replaces the list's statement as a whole.
        model()->setConditionsKeeping([select](Select& s) { s = select; });
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        // The lists and radios name what is still shown.
        showPeriodSelection();
        return false;
    }
    shown_ = search;
    showPeriodSelection();
    if (warning) prompter().ShowWarning(*warning, kCaptionWarning);
    return true;
}

void TfrmBaseDataLeftManager::showPeriodSelection() {
    // selectionOf maps the shown period to one item index per list. A negative index leaves that
    // list with no selection and no current item.
    const bills::ListSelection sel = bills::selectionOf(shown_.period, today());
    for (const auto& [list, item] : {std::pair{lsbYear, sel.yearItem}, std::pair{lsbMonth, sel.monthItem}}) {
        // Blocking keeps the marking from emitting anything to other listeners.
        const QSignalBlocker block(list);
        list->clearSelection();
        list->setCurrentRow(item, QItemSelectionModel::ClearAndSelect);
        if (item < 0) list->setCurrentItem(nullptr);
    }
    // A radio names the filters when choosing it again would change nothing.
    for (const auto& [radio, choose] : std::as_const(choices_)) {
        bills::BillSearch again = shown_;
        choose(again);
        // Only audit and invoice are compared, so the period and the field search never affect
        // which radio is checked. Example: after btnNotSh, the Draft choose leaves audit as it is,
        // so btnNotSh is checked.
        if (again.audit == shown_.audit && again.invoice == shown_.invoice) {
            const QSignalBlocker block(radio);
            radio->setChecked(true);
        }
    }
}

void TfrmBaseDataLeftManager::yearClicked(int item) {
    // Rows outside the year items are ignored. yearItemPeriod gets today and the shown period, so
    // the new period may depend on both.
    if (item < 0 || item >= bills::yearItemTexts().size()) return;
    bills::BillSearch search = shown_;
    search.period = bills::yearItemPeriod(static_cast<bills::YearItem>(item), today(), shown_.period);
    SearchRecord(search);
}

void TfrmBaseDataLeftManager::monthClicked(int item) {
    // Rows at or past kMonthItems are ignored; the month item is applied to the shown period.
    if (item < 0 || item >= bills::kMonthItems) return;
    bills::BillSearch search = shown_;
    search.period = bills::monthItemPeriod(item, shown_.period);
    SearchRecord(search);
}

void TfrmBaseDataLeftManager::btnSearchClick() {
    // An empty field caption stops the search and opens the field list instead.
    if (cbbField->currentText().trimmed().isEmpty()) {
        say(kind().texts.noSearchField);
        cbbField->showPopup();
        return;
    }
    // The search keeps the shown period and filters and sets only field, value and exact. A ticked
    // cbxLike means an exact match, and an empty value is passed as it is.
    bills::BillSearch search = shown_;
    search.field = cbbField->currentData().toString().trimmed();
    search.value = edtKey->text().trimmed();
    search.exact = cbxLike->isChecked();
    SearchRecord(search);
}

bool TfrmBaseDataLeftManager::eventFilter(QObject* watched, QEvent* event) {
    // Only plain Enter presses on these two widgets are handled here. Returning true consumes
    // them, and every other event goes to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == cbbField || watched == edtKey) &&
        isPlainEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == cbbField)
            edtKey->setFocus();
        else
            btnSearchClick();
        return true;
    }
    return TfrmBaseDataManager::eventFilter(watched, event);
}

void TfrmBaseDataLeftManager::reload(const QString& billCode) {
    // The row is read before the search resets the model.
    const int row = currentRow();
    SearchRecord(shown_);
    // The bill is selected when it is still listed or when no row was current. Otherwise the same
    // row index is selected, clamped to the last row: a bill on row 8 of 9 that is deleted leaves
    // 8 rows, and min(8, 7) selects row 7. With no rows nothing is selected.
    if (model()->rowOfKey(billCode.trimmed()) >= 0 || row < 0)
        selectBill(billCode);
    else if (model()->rowCount() > 0)
        // The bill is gone (deleted, or no longer in the search): the row where it was.
        selectBill(model()->keyAt(std::min(row, model()->rowCount() - 1)));
}

void TfrmBaseDataLeftManager::loadDetail() {
    if (!detailModel) return;
    const std::optional<bills::ListedBill> bill = currentBill();
    // With no current bill, or one with an empty code, the detail model is closed so no lines of
    // an earlier bill stay shown.
    if (!bill || bill->billCode.isEmpty()) {
        detailModel->close();
        return;
    }
    try {
        const Select lines = bills::lineSelect(context().db->dialect(), kind(), bill->billCode);
        detailModel->setConditions([lines](Select& s) { s = lines; });
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), kCaptionError);
        // After a statement error the message has been shown and the columns are not refitted.
        return;
    }
    FitDBGridCol(DBGridDetail->view());
}

void TfrmBaseDataLeftManager::AddRecord() {
    const std::optional<bills::ListedBill> before = currentBill();
    openEntry(bills::TOpType::otAdd, QString());
    // After the entry form returns, the list reselects the bill that was current before, or the
    // first row when there was none.
    reload(before ? before->billCode : QString());
}

void TfrmBaseDataLeftManager::EditRecord() {
    const std::optional<bills::ListedBill> bill = currentBill();
    // listGuard decides from the kind, the command and the possibly empty current bill. bill is
    // dereferenced only after the guard allows the command.
    const bills::ListGuard guard = bills::listGuard(kind(), bills::ListCommand::Edit, bill);
    if (!guard.allowed) {
        say(guard.refusal);
        return;
    }
    openEntry(bills::TOpType::otEdit, bill->billCode);
    reload(bill->billCode);
}

void TfrmBaseDataLeftManager::ViewRecord() {
    const std::optional<bills::ListedBill> bill = currentBill();
    const bills::ListGuard guard = bills::listGuard(kind(), bills::ListCommand::View, bill);
    if (!guard.allowed) {
        say(guard.refusal);
        return;
    }
    openEntry(bills::TOpType::otView, bill->billCode);
    reload(bill->billCode);
}

void TfrmBaseDataLeftManager::DelRecord() {
    const std::optional<bills::ListedBill> bill = currentBill();
    const bills::ListGuard guard = bills::listGuard(kind(), bills::ListCommand::Delete, bill);
    if (!guard.allowed) {
        say(guard.refusal);
        // The list may have shown a state another workstation has changed since.
        if (bill) reload(bill->billCode);
        return;
    }
    const schema::BillText& question = kind().texts.deleteQuestion;
    // Answering No leaves the list untouched. Otherwise the service's message is shown whatever
    // the result, and reload moves to the same row index when the bill is gone.
    if (!prompter().AskYesNo(question.text, question.caption())) return;
    const bills::ActionResult r = context().actions->remove(context().op, kind().code, bill->billCode);
    say(r.message, r.detail);
    reload(bill->billCode);
}

void TfrmBaseDataLeftManager::RefreshRecord() {
    const std::optional<bills::ListedBill> before = currentBill();
    // The wait cursor is set outside the progress scope and restored after the scope ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ProgressScope wait(QStringLiteral("下载数据"));
        // The value box no longer suggests a field search that is not applied.
        if (SearchRecord(bills::BillSearch::monthOf(today()))) edtKey->clear();
    }
    QApplication::restoreOverrideCursor();
    // Reselects the bill that was current before the refresh, or the first row when it is no
    // longer listed.
    selectBill(before ? before->billCode : QString());
}

void TfrmBaseDataLeftManager::PrintRecord() {
    const std::optional<bills::ListedBill> bill = currentBill();
    const bills::ListGuard guard = bills::listGuard(kind(), bills::ListCommand::Print, bill);
    if (!guard.allowed) {
        say(guard.refusal);
        return;
    }
    const std::optional<print::TBillType> type = print::billTypeByName(kind().reportKind);
    // A report name with no bill type returns without a message.
    if (!type) return;
    print::ReportContext report = reportContext();
    // The page itself becomes the report's parent when the context names none.
    if (!report.parent) report.parent = this;
    print::TfrmReport::ShowReport(*context().db, *type, bill->billCode, report);
}

void TfrmBaseDataLeftManager::ConfirRecord() {
    const std::optional<bills::ListedBill> bill = currentBill();
    const bills::ListGuard guard = bills::listGuard(kind(), bills::ListCommand::Audit, bill);
    if (!guard.allowed) {
        say(guard.refusal);
        // As in DelRecord, a refusal still reloads so the list shows the bill's present state.
        if (bill) reload(bill->billCode);
        return;
    }
    const bills::ActionResult r = context().actions->audit(context().op, kind().code, bill->billCode);
    say(r.message, r.detail);
    reload(bill->billCode);
}

void TfrmBaseDataLeftManager::CancelRecord() {
    const std::optional<bills::ListedBill> bill = currentBill();
    const bills::ListGuard guard = bills::listGuard(kind(), bills::ListCommand::Reverse, bill);
    if (!guard.allowed) {
        say(guard.refusal);
        // A refusal reloads here too, as in ConfirRecord.
        if (bill) reload(bill->billCode);
        return;
    }
    const bills::ActionResult r = context().actions->reverse(context().op, kind().code, bill->billCode);
    say(r.message, r.detail);
    reload(bill->billCode);
}

}  // namespace zv
