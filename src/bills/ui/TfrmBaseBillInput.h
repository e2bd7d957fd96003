#pragma once

#include "bills/BillContext.h"
#include "bills/EntryFlow.h"
#include "bills/EntryKinds.h"
#include "bills/ui/EntryOpener.h"
#include "masterdata/ListPage.h"
#include "printing/ui/TfrmReport.h"
#include "services/ui/TfrmBase.h"

#include <memory>

class QAction;
class QDateEdit;
class QFrame;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace zv::bills {

// The entry form of a bill kind: the header (number, business date, handler, summary, invoice number),
// the 50-line grid with the floating goods button, the scan box and the totals panel, the buttons
// 开单 / 保存 / 审核 / 打印 / 关闭 and the line menu. It shows and edits an EntryFlow, which keeps the
// bill as data and does every check, save and audit; the form adds the pickers, the keyboard and the
// window layout kept in GridDB/<form name>.ini. Kinds add their header fields in fillHeader() and
// their look-ups in the virtual hooks.
class TfrmBaseBillInput : public TfrmBase {
    Q_OBJECT
public:
    TfrmBaseBillInput(const BillContext& context, const EntryKind& kind, QWidget* parent = nullptr);
    // Where printing finds its templates; by default the Reports folder beside GridDB.
    void setReportContext(const print::ReportContext& report);
    ~TfrmBaseBillInput() override;

    // Open the form modally on a new bill, a stored draft to change, or a stored bill to view.
    // EditRecord and ViewRecord show nothing when there is no such bill.
    int AddRecord();
    int EditRecord(const QString& ABillCode);
    int ViewRecord(const QString& ABillCode);
    // Prepares the mode without showing the form (the tests show it themselves).
    bool prepare(TOpType mode, const QString& billCode);

    EntryFlow& flow() { return *flow_; }
    const EntryKind& kind() const { return *kind_; }

    QLineEdit* edtCode = nullptr;
    QDateEdit* dDate = nullptr;
    QLineEdit* edtEmp = nullptr;
    QToolButton* btnEmp = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* edtFpCode = nullptr;
    // The partner box and its picker button, on the kinds with a partner (nullptr otherwise).
    QLineEdit* edtCustomName = nullptr;
    QToolButton* btnCustom = nullptr;
    QTableWidget* strGrid = nullptr;
    QToolButton* btnSelectSP = nullptr;
    QLineEdit* edtSn = nullptr;
    QFrame* pnlSn = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSh = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pMenu = nullptr;
    QAction* mmAddSp = nullptr;
    QAction* mmPrint = nullptr;
    QAction* mmDel = nullptr;
    QAction* N2 = nullptr;
    QAction* mmAddRow = nullptr;
    QAction* mmClean = nullptr;

    // The actions of the buttons and the menu, for the keyboard and the tests.
    void btnSaveClick();
    void btnShClick();
    void btnAddClick();
    void PrintBill();
    void mmDelClick();
    void mmCleanClick();
    void N2Click();
    // Opens the picker of the kind's lines for the current row (the goods picker on every goods, the bill
    // selection, ...): the picker button, the line menu's 增加信息, a double click on the key column
    // and Enter or F2 in it all come here. The row filled last, 0 when none.
    int openLinePicker();
    // Opens the partner picker and takes its choice (cancelled: the partner stays).
    void chooseCustomer();
    // Forgets the partner (Delete has emptied its box).
    void clearCustomer();
    // Enter in the scan box: a line from the scanned barcode.
    void FillSpToGrid_SN();

    // Esc and 关闭: a changed bill that is not stored asks before it is discarded; the window layout is kept.
    void reject() override;
    // Shows the flow's header and grid again (after a change made to the flow directly).
    void refresh();

    // Where the window layout is kept.
    QString layoutFile() const;

protected:
    // The kind's header fields go into this grid (rows 2 and on; rows 0 and 1 hold the framework's).
    QGridLayout* headerGrid() const { return header_; }
    // The kind's header boxes to and from the flow's header.
    virtual void showHeader();
    virtual void readHeader();
    // Shows the totals of the lines (the kinds with a totals panel).
    virtual void showTotals();
    // Enter in a grid cell before the Enter order moves on; true when the kind handled it. By default a
    // key typed into the goods code searches the goods picker for it.
    virtual bool enterInCell(int row, int column);
    // The kind's lines from their picker (see openLinePicker): by default the goods picker on every goods.
    virtual int pickLines() { return pickGoods(); }
    // A partner was chosen in the picker (or the box emptied: an empty code): true when the form takes
    // the change (a kind may ask first).
    virtual bool partnerMayChange(const QString& code);
    // The bill's discount box, the fund account and the advance box, where the kind has them: the focus
    // after a check refused them.
    virtual void focusDiscount() {}
    virtual void focusAccount() {}
    virtual void focusType() {}
    virtual void focusAdvance() {}
    // The kind's partner box, nullptr when the kind has none.
    QWidget* partnerBox() const { return edtCustomName; }
    // The header boxes in the order Enter goes through them (after the last one: the first goods cell).
    virtual QList<QWidget*> enterChain() const;
    // The kind's boxes on the bottom panel after the scan box, in the tab order; Enter in them goes to
    // 保存.
    virtual QList<QWidget*> bottomFields() const;
    // The first input the user must fill: the empty handler, the empty partner, else the first goods
    // cell (a stored bill: the first header box).
    QWidget* firstToFill() const;
    void focusFirstToFill();
    // The cell gets the focus with its editor open when it can be typed into.
    void editCell(int row, int column);
    // F2 or Alt+Down: the key that opens a box's picker.
    static bool isChooserKey(const QKeyEvent* key);
    // The kind's boxes that are read-only in the view mode or after saving.
    virtual void setHeaderEditable(bool on);
    // Opens the goods picker on the rows the conditions select (empty: every goods), then fills lines
    // and puts the focus on the quantity; the row filled last, 0 when nothing was filled.
    int pickGoods(const Conditions& where = {});
    // A total on the bottom panel after the scan box: a right-aligned box starting at "0", read-only
    // unless editable, with its label as buddy and accessible name.
    QLineEdit* addTotalBox(const char* name, const QString& caption, bool editable = false);
    // A label and an input in the header grid.
    QLabel* addHeaderField(const QString& caption, QWidget* input, int row, int column, int span = 1);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool clickMnemonic(QWidget* focus, int key);
    void commitEditor(QWidget* w);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    PageContext pageContext() const;
    BillContext ctx_;
    const EntryKind* kind_;
    std::unique_ptr<EntryFlow> flow_;

private:
    void buildGrid();
    void showGrid();
    void showRow(int row);
    void cellEdited(int row, int column);
    void updateButtons();
    void placeSelectButton();
    void gridEnter();
    void chooseEmployee();
    void applyTabOrder();
    void enterFrom(QWidget* w);
    void leaveGrid(QWidget* from, bool forward);
    bool ownsField(const QWidget* w) const;
    void afterLinesChanged();
    void GetFormInfo();
    void SaveFormInfo();
    int currentLine() const;

    QGridLayout* header_ = nullptr;
    print::ReportContext report_;
    bool showing_ = false;  // the grid is being filled from the flow: its edits are not the user's
    bool layoutRead_ = false;
};

}  // namespace zv::bills
