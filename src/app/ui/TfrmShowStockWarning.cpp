/*
 * Shows the stock alarm rows in a read-only nine-column grid: six text columns, then the lower
 * limit, the upper limit and the current count. The delegate formats those last three with the
 * session's quantity pattern. On the first show the column widths come from a saved layout in
 * gridDbDir_ or are fitted to the contents, and fitToColumns then sizes the window to those widths
 * within the screen. done saves the widths back on every close, and the export button writes the
 * grid under the window title.
 */
#include "app/ui/TfrmShowStockWarning.h"

#include "app/Connections.h"
#include "app/Session.h"
#include "services/Prompter.h"
#include "services/ui/GridDelegate.h"
#include "services/ui/GridLayout.h"
#include "services/ui/GridTools.h"
#include "services/ui/TfrmBaseManager.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

namespace zv {

namespace {

const QString kFormName = QStringLiteral("TfrmShowStockWarning");
// The columns that hold texts of any length (name, size/model, colour, brand, unit); they give way
// first when the screen is too narrow.
constexpr int kFirstTextColumn = 1;
constexpr int kLastTextColumn = 5;

// Text cells are trimmed and can't be edited.
QStandardItem* textItem(const QString& text) {
    auto* item = new QStandardItem(text.trimmed());
    item->setEditable(false);
    return item;
}

// The quantity itself, shown in the quantity pattern by the grid (and exported as a number).
QStandardItem* quantityItem(Money value) {
    auto* item = new QStandardItem;
    // The Money value itself goes into the display role rather than a string, so the delegate's
    // column pattern can format it.
    item->setData(QVariant::fromValue(value), Qt::DisplayRole);
    item->setEditable(false);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

TfrmShowStockWarning::TfrmShowStockWarning(const QList<Tdm::StockWarningRow>& rows, const QString& gridDbDir,
                                           QWidget* parent)
    : TfrmBase(parent), gridDbDir_(gridDbDir) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmShowStockWarning"));
    setWindowTitle(QStringLiteral("库存警报"));
    setModal(true);

    const QStringList titles = {
        QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
        QStringLiteral("颜色"),     QStringLiteral("品牌"),     QStringLiteral("单位"),
        QStringLiteral("库存下限"), QStringLiteral("库存上限"), QStringLiteral("当前库存数量")};
    model_ = new QStandardItemModel(0, titles.size(), this);
    model_->setHorizontalHeaderLabels(titles);
    // The current count is the last column. Its header and every one of its cells are red.
    const int countColumn = titles.size() - 1;
    model_->horizontalHeaderItem(countColumn)->setForeground(Qt::red);

    for (const Tdm::StockWarningRow& r : rows) {
        QList<QStandardItem*> line = {textItem(r.SpCode),    textItem(r.SpName),   textItem(r.SpKg),
                                      textItem(r.SpColor),   textItem(r.SpPinPai), textItem(r.SpDW),
                                      quantityItem(r.SpLow), quantityItem(r.SpHi), quantityItem(r.SpCount)};
        line.last()->setForeground(Qt::red);
        model_->appendRow(line);
    }

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model_);
    auto* delegate = new GridItemDelegate(DBGrid1);
    // Columns countColumn-2 to countColumn (6, 7 and 8 with nine titles) get the quantity pattern.
    for (int c = countColumn - 2; c <= countColumn; ++c)
        delegate->setColumnPattern(c, session().settings.CountSet);
    DBGrid1->setItemDelegate(delegate);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->verticalHeader()->hide();
    // Stretching is switched off while fitToColumns measures the columns and switched on again
    // afterwards.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    lblNote =
        new QLabel(QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: #01429a;"));
    BitBtn1 = new QPushButton(QStringLiteral("导出Excel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnYes = new QPushButton(QStringLiteral("知道了"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblNote);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(btnYes);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(bottom);

    connect(btnYes, &QPushButton::clicked, this, &TfrmShowStockWarning::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmShowStockWarning::BitBtn1Click);
}

void TfrmShowStockWarning::Execute(const QList<Tdm::StockWarningRow>& rows, const QString& gridDbDir,
                                   QWidget* parent) {
    TfrmShowStockWarning dlg(rows, gridDbDir, parent);
    dlg.exec();
}

void TfrmShowStockWarning::showEvent(QShowEvent* event) {
    // layoutRestored_ makes the restore or fit happen only on the first show, so later shows keep
    // the widths the user set.
    if (!layoutRestored_) {
        layoutRestored_ = true;
        // A saved layout wins; the first time the columns fit their contents.
        if (!gridDbDir_.isEmpty() &&
            QFileInfo::exists(QDir(gridDbDir_).filePath(kFormName + QStringLiteral(".db"))))
            GetDBGridCol(kFormName, DBGrid1, gridDbDir_);
        else
            FitGridColumns(DBGrid1);
    }
    // Only shows that the program requests resize the window. A spontaneous show, sent by the
    // window system, keeps the size the window has.
    if (!event->spontaneous()) fitToColumns();
    // Centres the window once its size is known.
    TfrmBase::showEvent(event);
}

void TfrmShowStockWarning::fitToColumns() {
    QHeaderView* header = DBGrid1->horizontalHeader();
    // The last column is measured at its own width, not stretched over the room left in the view.
    header->setStretchLastSection(false);
    const int count = model_->columnCount();
    std::vector<int> widths(count, 0);
    for (int c = 0; c < count; ++c)
        if (!header->isSectionHidden(c)) widths[c] = header->sectionSize(c);

    // Falls back to the primary screen, and to a 1024 x 768 area when there is no screen at all.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins margins = layout()->contentsMargins();
    // Room the grid needs around its columns: frame and a vertical scroll bar.
    const int gridExtra = 2 * DBGrid1->frameWidth() + DBGrid1->verticalScrollBar()->sizeHint().width();
    const int chrome = margins.left() + margins.right() + gridExtra;
    // The window may take at most 95 % of the available width, for example 1824 of 1920 pixels.
    const int maxWidth = avail.width() * 95 / 100;
    const int total = std::accumulate(widths.begin(), widths.end(), 0);

    // Each text column gives up a share of the excess in proportion to its width above its floor.
    // Example: excess 100 and two text columns 150 and 50 above their floors give spare 200, so
    // the cuts are 150*100/200 = 75 and 50*100/200 = 25. When the excess exceeds spare, take
    // equals spare and every text column drops to its floor.
    if (total + chrome > maxWidth) {
        // Too wide for the screen: the text columns give up what they have beyond their titles.
        const int excess = total + chrome - maxWidth;
        int spare = 0;
        std::vector<int> floor(count, 0);
        for (int c = kFirstTextColumn; c <= kLastTextColumn && c < count; ++c) {
            const QString title = model_->headerData(c, Qt::Horizontal).toString();
            // The floor is the title's width plus 16 pixels, but never more than the column's
            // current width, so no column grows.
            floor[c] = std::min(widths[c], header->fontMetrics().horizontalAdvance(title) + 16);
            spare += widths[c] - floor[c];
        }
        if (spare > 0) {
            const int take = std::min(excess, spare);
            for (int c = kFirstTextColumn; c <= kLastTextColumn && c < count; ++c) {
                // The qint64 product can't overflow. Integer division rounds down, so the cuts
                // together can fall a few pixels short of take.
                const int cut = static_cast<int>(static_cast<qint64>(widths[c] - floor[c]) * take / spare);
                widths[c] -= cut;
                // Hidden columns have width 0 here, so their cut is 0 and they are never resized.
                if (widths[c] > 0) header->resizeSection(c, widths[c]);
            }
        }
    }
    const int columnsWidth = std::accumulate(widths.begin(), widths.end(), 0);
    // The width is the columns plus chrome, at least the dialog's minimum size hint, and then held
    // between 480 and maxWidth.
    const int width = std::clamp(std::max(columnsWidth + chrome, minimumSizeHint().width()), 480, maxWidth);

    const int rowHeight = DBGrid1->verticalHeader()->defaultSectionSize();
    // Room for 8 to 20 rows whatever the row count: 3 rows still get room for 8, and 50 rows get
    // room for 20 and scroll.
    const int rows = std::clamp(model_->rowCount(), 8, 20);
    const int gridHeight = header->sizeHint().height() + rows * rowHeight + 2 * DBGrid1->frameWidth() +
                           DBGrid1->horizontalScrollBar()->sizeHint().height();
    // Adds the dialog's height outside the grid (its size hint minus the grid's hint), then caps
    // the total at 85 % of the available height.
    const int height =
        std::min(gridHeight + sizeHint().height() - DBGrid1->sizeHint().height(), avail.height() * 85 / 100);
    resize(width, height);
    // Stretching comes back on, so the last column fills any room left over after the resize.
    header->setStretchLastSection(true);
}

void TfrmShowStockWarning::done(int result) {
    // Saves the column widths on every close, accepted or rejected, but only when a folder is
    // given.
    if (!gridDbDir_.isEmpty()) SaveDBGridCol(kFormName, DBGrid1, gridDbDir_);
    TfrmBase::done(result);
}

void TfrmShowStockWarning::BitBtn1Click() {
    // Exports what the grid shows, titled with the trimmed window title.
    ExportGridAsked(DBGrid1, windowTitle().trimmed());
}

}  // namespace zv
