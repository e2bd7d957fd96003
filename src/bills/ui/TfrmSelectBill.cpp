/*
 * Runs the modal open-bill picker over the rows that openBillsSelect returns for one settlement
 * side and partner, keyed by BillCode and dated by dDate. The constructor builds the filter row,
 * the grid and the buttons. FormShow runs search at once, and search reloads the model either
 * unfiltered or limited to a dDate period. choose turns the marked keys, or else the current row,
 * into OpenBill values kept in chosen_. chooseOpenBills returns them only after an accepted exec.
 */
#include "bills/ui/TfrmSelectBill.h"

#include "bills/ListPeriod.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zv::bills {

namespace {
const QString kNoBills = QStringLiteral("当前没有业务单据信息。");
}  // namespace

TfrmSelectBill::TfrmSelectBill(const PageContext& context, const schema::SettlementSide& side,
                               const QString& partner, QWidget* parent)
    : TfrmSelectBase(context, QStringLiteral("frmSelectBill"),
                     openBillsSelect(context.db->dialect(), side, partner, std::nullopt), openBillColumns(),
                     QStringLiteral("BillCode"), QStringLiteral("dDate"), parent) {
    setWindowTitle(QStringLiteral("单据选择"));
    gdGrid->view()->setAccessibleName(windowTitle());
    gdGrid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdGrid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    keepMarks();

    btnCheck = new QCheckBox(QStringLiteral("过滤"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    // Both date boxes start on the current month, from its first to its last day, and stay
    // disabled until 过滤 is ticked.
    const ListPeriod month = monthOf(QDate::currentDate());
    const auto dateBox = [this](const char* name, const QDate& date) {
        auto* d = new QDateEdit(date, this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setEnabled(false);
        return d;
    };
    dDate1 = dateBox("dDate1", month.from);
    dDate2 = dateBox("dDate2", month.lastDay());
    auto* l1 = new QLabel(QStringLiteral("开始日期"), this);
    auto* l2 = new QLabel(QStringLiteral("结束日期"), this);
    l1->setBuddy(dDate1);
    l2->setBuddy(dDate2);
    dDate1->setAccessibleName(l1->text());
    dDate2->setAccessibleName(l2->text());
    btnSearch = button(this, "btnSearch", QStringLiteral("搜索(&F)"));
    btnSelect = button(this, "btnSelect", QStringLiteral("确认选择"));
    btnOut = button(this, "btnOut", QStringLiteral("取消(&E)"));
    // Ticking 过滤 only enables or disables the dates; the list reloads only when 搜索 is pressed.
    connect(btnCheck, &QCheckBox::toggled, this, [this](bool on) {
        dDate1->setEnabled(on);
        dDate2->setEnabled(on);
    });
    connect(btnSearch, &QPushButton::clicked, this, &TfrmSelectBill::search);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectBill::choose);
    connect(btnOut, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(btnCheck);
    top->addSpacing(12);
    top->addWidget(l1);
    top->addWidget(dDate1);
    top->addWidget(l2);
    top->addWidget(dDate2);
    top->addWidget(btnSearch);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnOut);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gdGrid, 1);
    layout->addLayout(bottom);
    resize(960, 480);
}

void TfrmSelectBill::FormShow() {
    search();
}

void TfrmSelectBill::search() {
    // When 过滤 is unticked the dates are ignored, even if they were changed, and the full list is
    // loaded.
    if (!btnCheck->isChecked()) {
        load({});
        return;
    }
    const QDate from = dDate1->date(), to = dDate2->date();
    // The dates are captured by value, so the filter holds the values read at this click rather
    // than reading the widgets later.
    load([from, to](Select& s) { s.period(QStringLiteral("dDate"), from, to); });
}

OpenBill TfrmSelectBill::billAt(int row) const {
    // Builds an OpenBill from one model row by handing openBillOf a reader that fetches each named
    // field of that row.
    return openBillOf([this, row](const QString& field) { return model()->value(row, field); });
}

void TfrmSelectBill::choose() {
    if (model()->rowCount() == 0) {
        prompter().ShowInfo(kNoBills, kCaptionInfo);
        return;
    }
    QList<OpenBill> rows;
    // Marked keys whose row is no longer in the model, where rowOfKey gives a negative value, are
    // skipped; the rest keep the order marks() returns.
    for (const QString& key : marks())
        if (const int r = model()->rowOfKey(key); r >= 0) rows << billAt(r);
    if (rows.isEmpty()) {
        // With nothing marked, the current row is taken, or row 0 when there is none. The
        // empty-model case returned above, so row 0 exists here.
        const int current = currentRow() >= 0 ? currentRow() : 0;
        rows << billAt(current);
    }
    chosen_ = rows;
    accept();
}

QList<OpenBill> chooseOpenBills(const PageContext& context, const schema::SettlementSide& side,
                                const QString& partner, QWidget* parent) {
    TfrmSelectBill dialog(context, side, partner, parent);
    dialog.exec();
    // Anything but acceptance, such as 取消 or closing the window, returns an empty list.
    return dialog.result() == QDialog::Accepted ? dialog.chosenBills() : QList<OpenBill>{};
}

}  // namespace zv::bills
