/*
 * Builds the home page: eight tabs of large picture buttons, each standing for a menu item named
 * by a key such as mmSpInfo. A click triggers the QAction that menuAction_ returns for that key.
 * refreshButtons looks the actions up again and enables a button only when its action exists and
 * lacks the zvUnavailable property. It also subscribes to each action's changes and property
 * events so that the page follows the menu. The user can't close the page, and every icon is drawn
 * in code from a pictogram chosen by key or by caption.
 */
#include "app/ui/TfrmUI.h"

#include "services/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHash>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Dynamic property read from a QAction. When true, the matching home button is disabled and shows
// the not-yet-provided tip.
const char* const kUnavailableProperty = "zvUnavailable";
const QColor kNormalColor(1, 66, 154);
const QColor kHoverColor(254, 83, 1);

// Tabs of a fixed size, so that the eight captions line up evenly.
class HomeTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Every tab is 125 x 30 whatever its caption. The minimum equals this hint, so tabs never
    // shrink.
    QSize tabSizeHint(int) const override { return QSize(125, 30); }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

class HomeTabWidget : public QTabWidget {
public:
    explicit HomeTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new HomeTabBar(this)); }
};

// A large button whose caption takes the highlight colour while the mouse is over it.
class HomeButton : public QToolButton {
public:
    // Starts in the normal colour. The enter and leave events switch between this colour and the
    // hover colour.
    explicit HomeButton(QWidget* parent) : QToolButton(parent) { setTextColor(kNormalColor); }

protected:
    void enterEvent(QEnterEvent* event) override {
        setTextColor(kHoverColor);
        QToolButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        setTextColor(kNormalColor);
        QToolButton::leaveEvent(event);
    }

private:
    // Only the Active and Inactive groups are set, so a disabled button keeps the palette's
    // disabled text colour.
    void setTextColor(const QColor& c) {
        QPalette p = palette();
        p.setColor(QPalette::Active, QPalette::ButtonText, c);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, c);
        setPalette(p);
    }
};

// The home page's font: the preferred Windows UI font where installed, else the application font.
QFont homeFont() {
    const QString preferred = QStringLiteral("微软雅黑");
    QFont f = QApplication::font();
    if (QFontDatabase::hasFamily(preferred)) f.setFamily(preferred);
    return f;
}

// The pictures of the buttons: a white pictogram on a coloured tile.
enum class Picture {
    Bill,
    Chart,
    List,
    Ledger,
    Warehouse,
    Goods,
    People,
    Tag,
    Ruler,
    Palette,
    Card,
    Settings,
    Key,
    Backup,
    Restore,
    Power,
    Reset,
    Database
};

// Several pictures share a colour. Settings, Key, Backup, Restore, Reset and Database have no case
// and get the dark default.
QColor tileColor(Picture p) {
    switch (p) {
        case Picture::Bill:
            return QColor(41, 128, 185);
        case Picture::Chart:
            return QColor(39, 174, 96);
        case Picture::List:
            return QColor(22, 160, 133);
        case Picture::Ledger:
            return QColor(142, 68, 173);
        case Picture::Warehouse:
        case Picture::Goods:
            return QColor(230, 126, 34);
        case Picture::People:
            return QColor(52, 152, 219);
        case Picture::Tag:
        case Picture::Ruler:
        case Picture::Palette:
            return QColor(211, 84, 0);
        case Picture::Card:
            return QColor(22, 160, 133);
        case Picture::Power:
            return QColor(192, 57, 43);
        default:
            return QColor(52, 73, 94);
    }
}

// Draws the pictogram on a 40 x 40 grid.
void drawPictogram(QPainter& g, Picture p, const QColor& tile) {
    // Coordinates are in the 40 x 40 logical space that pictogram sets up. Strokes are white, 2.4
    // wide and round-capped, and the cases that fill set the brush themselves.
    const QColor white(Qt::white);
    g.setPen(QPen(white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    auto line = [&g](double x1, double y1, double x2, double y2) {
        g.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    auto poly = [&g](std::initializer_list<QPointF> pts, bool closed) {
        const QPolygonF pg(pts);
        // Closed outlines join the last point back to the first; open ones stop at the last point.
        closed ? g.drawPolygon(pg) : g.drawPolyline(pg);
    };
    switch (p) {
        case Picture::Bill:
            poly({{12, 8}, {23, 8}, {28, 13}, {28, 32}, {12, 32}}, true);
            for (double y : {17.0, 22.0, 27.0}) line(16, y, 24, y);
            break;
        case Picture::Chart:
            g.setBrush(white);
            g.drawRect(QRectF(11, 21, 4, 10));
            g.drawRect(QRectF(18, 15, 4, 16));
            g.drawRect(QRectF(25, 9, 4, 22));
            break;
        case Picture::List:
            for (double y : {12.0, 20.0, 28.0}) {
                g.drawPoint(QPointF(12, y));
                line(17, y, 29, y);
            }
            break;
        case Picture::Ledger:
            g.drawRoundedRect(QRectF(11, 8, 18, 24), 2, 2);
            line(15, 8, 15, 32);
            line(19, 15, 25, 15);
            line(19, 20, 25, 20);
            break;
        case Picture::Warehouse:
            poly({{8, 18}, {20, 9}, {32, 18}}, false);
            poly({{11, 17}, {11, 31}, {29, 31}, {29, 17}}, false);
            g.drawRect(QRectF(17, 24, 6, 7));
            break;
        case Picture::Goods:
            poly({{20, 8}, {31, 13}, {31, 27}, {20, 32}, {9, 27}, {9, 13}}, true);
            poly({{9, 13}, {20, 18}, {31, 13}}, false);
            line(20, 18, 20, 32);
            break;
        case Picture::People:
            g.setPen(Qt::NoPen);
            g.setBrush(white);
            g.drawEllipse(QPointF(20, 14), 5.5, 5.5);
            // Qt angles are in sixteenths of a degree. 180 * 16 from 0 is the upper half of the
            // rectangle, which draws the shoulders under the head.
            g.drawPie(QRectF(9, 22, 22, 20), 0, 180 * 16);
            break;
        case Picture::Tag:
            poly({{9, 20}, {19, 10}, {30, 10}, {30, 21}, {20, 31}}, true);
            g.setBrush(white);
            g.drawEllipse(QPointF(25, 15), 1.5, 1.5);
            break;
        case Picture::Ruler:
            g.drawRect(QRectF(8, 14, 24, 12));
            for (double x : {12.0, 16.0, 20.0, 24.0, 28.0}) line(x, 14, x, x == 20.0 ? 21 : 18);
            break;
        case Picture::Palette:
            g.drawEllipse(QPointF(16, 16), 6, 6);
            g.drawEllipse(QPointF(24, 16), 6, 6);
            g.drawEllipse(QPointF(20, 24), 6, 6);
            break;
        case Picture::Card:
            g.drawRoundedRect(QRectF(8, 12, 24, 17), 2, 2);
            line(8, 17, 32, 17);
            line(12, 24, 18, 24);
            break;
        case Picture::Settings:
            // Each knob is filled with the tile colour so it covers the line behind it. The brush
            // is then cleared for the next line.
            for (auto [y, x] : {std::pair{12.0, 15.0}, {20.0, 25.0}, {28.0, 18.0}}) {
                line(9, y, 31, y);
                g.setBrush(tile);
                g.drawEllipse(QPointF(x, y), 3, 3);
                g.setBrush(Qt::NoBrush);
            }
            break;
        case Picture::Key:
            g.drawEllipse(QPointF(14, 20), 5, 5);
            poly({{19, 20}, {31, 20}, {31, 25}}, false);
            line(26, 20, 26, 24);
            break;
        case Picture::Backup:
        case Picture::Restore:
            poly({{9, 24}, {9, 31}, {31, 31}, {31, 24}}, false);
            line(20, 8, 20, 25);
            if (p == Picture::Backup)
                poly({{14, 19}, {20, 25}, {26, 19}}, false);
            else
                poly({{14, 14}, {20, 8}, {26, 14}}, false);
            break;
        case Picture::Power:
            // The arc runs from 125 degrees over 290, ending at 55, which leaves a 70-degree gap
            // centred at the top where the vertical stroke goes.
            g.drawArc(QRectF(10, 11, 20, 20), 125 * 16, 290 * 16);
            line(20, 8, 20, 19);
            break;
        case Picture::Reset:
            // The arc runs from the top (90 degrees) over 270 to the right side, leaving the upper
            // right open. The arrowhead sits at the arc's top end.
            g.drawArc(QRectF(10, 10, 20, 20), 90 * 16, 270 * 16);
            poly({{16, 6}, {20, 10}, {16, 14}}, false);
            break;
        case Picture::Database:
            g.drawEllipse(QRectF(11, 8, 18, 7));
            line(11, 11.5, 11, 28.5);
            line(29, 11.5, 29, 28.5);
            // Arcs from 180 degrees over 180 are the lower halves of ellipses: here the bottom
            // rim, and in the next line a middle band.
            g.drawArc(QRectF(11, 25, 18, 7), 180 * 16, 180 * 16);
            g.drawArc(QRectF(11, 17, 18, 7), 180 * 16, 180 * 16);
            break;
    }
}

// Renders 40 * dpr device pixels and marks the pixmap with that ratio, so it lays out as 40 x 40
// yet stays sharp. For example, dpr 1.5 gives a 60 x 60 pixmap.
QIcon pictogram(Picture p, qreal dpr) {
    QPixmap pm(QSize(40, 40) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor tile = tileColor(p);
    g.setPen(Qt::NoPen);
    g.setBrush(tile);
    g.drawRoundedRect(QRectF(0, 0, 40, 40), 8, 8);
    drawPictogram(g, p, tile);
    return QIcon(pm);
}

// The picture of a menu item's button: a page for bills, a chart for statistics and so on.
Picture pictureFor(const QString& item, const QString& caption) {
    // Keys listed here win outright. Any other key falls through to the caption rules below.
    static const QHash<QString, Picture> fixed = {
        {QStringLiteral("mmCustom"), Picture::People},
        {QStringLiteral("mmEmp"), Picture::People},
        {QStringLiteral("mmSpInfo"), Picture::Goods},
        {QStringLiteral("mmPinPai"), Picture::Tag},
        {QStringLiteral("mmKg"), Picture::Ruler},
        {QStringLiteral("mmColor"), Picture::Palette},
        {QStringLiteral("mmBank"), Picture::Card},
        {QStringLiteral("mmMoneyType"), Picture::Card},
        {QStringLiteral("mmViewStock"), Picture::Warehouse},
        {QStringLiteral("N21"), Picture::Chart},
        {QStringLiteral("mmSysSet"), Picture::Settings},
        {QStringLiteral("mmOperMan"), Picture::People},
        {QStringLiteral("mmModPas"), Picture::Key},
        {QStringLiteral("mmBackup"), Picture::Backup},
        {QStringLiteral("mmRest"), Picture::Restore},
        {QStringLiteral("mmOut"), Picture::Power},
        {QStringLiteral("mmClean"), Picture::Reset},
        {QStringLiteral("mmReBuildData"), Picture::Database},
    };
    if (auto it = fixed.constFind(item); it != fixed.constEnd()) return *it;
    // The caption rules are tried in order, and the first match wins. 采购入库明细表 contains 明细, so it
    // gets List rather than Chart; 应付款总帐 gets Ledger; 每日销售状况表 ends in 表 and gets Chart; anything
    // else is a Bill.
    if (caption.contains(QStringLiteral("明细")) || caption.contains(QStringLiteral("对账")))
        return Picture::List;
    if (caption.contains(QStringLiteral("总帐")) || caption.contains(QStringLiteral("总账")) ||
        caption.contains(QStringLiteral("余额")))
        return Picture::Ledger;
    if (caption.endsWith(QStringLiteral("表")) || caption.contains(QStringLiteral("利润")))
        return Picture::Chart;
    return Picture::Bill;
}

}  // namespace

// menuAction_ maps a key to its menu QAction and may be empty. In that case refreshButtons finds
// no action and disables every button.
TfrmUI::TfrmUI(std::function<QAction*(const QString&)> menuAction, QWidget* parent)
    : TfrmBase(parent), menuAction_(std::move(menuAction)) {
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(QStringLiteral("软件首页"));

    uipage = new HomeTabWidget(this);
    uipage->setObjectName(QStringLiteral("uipage"));
    uipage->setFont(homeFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(uipage);

    // Turns the UTF-8 literals below into QString.
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    addTab(s(" 基础资料 "), {{s("客户供应商资料"), s("mmCustom")},
                             {s("公司职员档案"), s("mmEmp")},
                             {s("商品资料"), s("mmSpInfo")},
                             {s("品牌设置"), s("mmPinPai")},
                             {s("规格型号"), s("mmKg")},
                             {s("商品颜色"), s("mmColor")},
                             {s("结算帐户"), s("mmBank")},
                             {s("结算方式"), s("mmMoneyType")}});
    addTab(s(" 进货管理 "), {{s("采购入库单"), s("mmCKJH")},
                             {s("采购退货单"), s("mmCKTH")},
                             {s("采购付款单"), s("mmCKFK")},
                             {s("应付款总帐"), s("mmYfSum")},
                             {s("应付款明细"), s("mmYfCount")},
                             {s("查看库存"), s("mmViewStock")}});
    addTab(s(" 销售管理 "), {{s("销售开单"), s("mmSXCH")},
                             {s("销售退货单"), s("mmSXTH")},
                             {s("销售收款单"), s("mmSXSK")},
                             {s("应收款总账"), s("mmYsSum")},
                             {s("应收款明细"), s("mmYSCount")},
                             {s("查看库存"), s("mmViewStock")}});
    addTab(s(" 仓库管理 "), {{s("商品进出存汇总"), s("N21")},
                             {s("其它方式入库单"), s("mmRKDJ")},
                             {s("其它方式出库单"), s("mmCKDJ")},
                             {s("查看库存"), s("mmViewStock")},
                             {s("出入库明细"), s("mmInOutDetail")},
                             {s("库存盘点开单"), s("mmKCPD")}});
    addTab(s(" 财务管理 "), {{s("销售收款单"), s("mmSXSK")},
                             {s("采购付款单"), s("mmCKFK")},
                             {s("预收款单"), s("mmRs")},
                             {s("预付款单"), s("mmRf")},
                             {s("应付款总帐"), s("mmYfSum")},
                             {s("帐户收支明细表"), s("mmBankDetail")},
                             {s("日常费用支出单"), s("mmZCDJ")},
                             {s("应收款对账单"), s("mmYSCount")},
                             {s("日常费用收入单"), s("mmSRDJ")},
                             {s("应付款对账单"), s("mmYfCount")},
                             {s("应收款总帐"), s("mmYsSum")},
                             {s("收户余额表"), s("mmBankView")}});
    addTab(s(" 明细报表 "), {{s("采购入库明细表"), s("mmCKJHDetail")},
                             {s("采购退货明细表"), s("mmCKTHDetail")},
                             {s("销售出库明细表"), s("mmSXCHDetail")},
                             {s("销售退货明细表"), s("mmSXTHDetail")},
                             {s("其它出库明细表"), s("mmSPCKDetail")},
                             {s("其它入库明细表"), s("mmSPRKDetail")},
                             {s("采购付款明细表"), s("mmFKDetail")},
                             {s("销售收款明细表"), s("mmSKDetail")},
                             {s("库存盘点明细表"), s("mmKCPDDetail")},
                             {s("日常收入明细表"), s("mmSRDJDetail")},
                             {s("日常支出明细表"), s("mmZCDJDetail")}});
    addTab(s(" 统计报表 "), {{s("每日销售状况表"), s("mmDaySaleReport")},
                             {s("每月销售状况表"), s("mmMonthSaleReport")},
                             {s("年终销售状况表"), s("mmYearSaleReport")},
                             {s("按商品统计利润"), s("mmSpCos")},
                             {s("销售退货统计表"), s("mmSXTHCount")},
                             {s("采购退货统计表"), s("mmCKTHCount")},
                             {s("销售出库统计表"), s("mmSXCHCount")},
                             {s("采购入库统计表"), s("mmCKJHCount")},
                             {s("其它入库统计表"), s("mmSPRKCount")},
                             {s("其它出库统计表"), s("mmSPCKCount")},
                             {s("销售收款统计表"), s("mmSXSKCount")},
                             {s("采购付款统计表"), s("mmJHFKCount")}});
    addTab(s(" 系统管理 "), {{s("系统设置"), s("mmSysSet")},
                             {s("操作员管理"), s("mmOperMan")},
                             {s("修改密码"), s("mmModPas")},
                             {s("备份数据"), s("mmBackup")},
                             {s("退出系统"), s("mmOut")},
                             {s("系统初始化"), s("mmClean")},
                             {s("优化数据"), s("mmReBuildData")},
                             {s("恢复旧数据"), s("mmRest")}});

    uipage->setCurrentIndex(2);  // sales, the most used part
    // Looks the actions up at once; showEvent repeats the lookup on every show.
    refreshButtons();
}

void TfrmUI::addTab(const QString& caption, const QList<QPair<QString, QString>>& buttons) {
    // Buttons fill a four-column grid row by row, so the sixth button (i = 5) lands in row 1,
    // column 1.
    constexpr int kColumns = 4;
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(24);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(16, 36, 16, 16);
    auto* row = new QHBoxLayout;
    // The stretches on both sides keep the grid centred at its natural width.
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();

    QFont big = homeFont();
    big.setPointSizeF(big.pointSizeF() + 2);
    // Counts keys within this tab only. A key repeated on one tab gives btn_key, then btn_key2.
    // Because the count restarts on each tab, the same key on two tabs gives the same object name
    // on both.
    QHash<QString, int> seen;
    for (int i = 0; i < buttons.size(); ++i) {
        const auto& [text, item] = buttons.at(i);
        auto* b = new HomeButton(page);
        const int n = ++seen[item];
        b->setObjectName(QStringLiteral("btn_") + item + (n > 1 ? QString::number(n) : QString()));
        b->setText(text);
        b->setFont(big);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(pictogram(pictureFor(item, text), devicePixelRatioF()));
        b->setIconSize(QSize(40, 40));
        b->setFixedSize(160, 96);
        b->setCursor(Qt::PointingHandCursor);
        grid->addWidget(b, i / kColumns, i % kColumns);
        // Each button is recorded with no action yet; refreshButtons fills the action in.
        buttons_.append({item, b, nullptr});
        const int index = buttons_.size() - 1;
        // The lambda captures the index, not a reference, because buttons_ can reallocate as later
        // tabs append. It reads the current entry, whose action refreshButtons may have replaced.
        connect(b, &QToolButton::clicked, this, [this, index] { clickItem(buttons_.at(index)); });
    }
    uipage->addTab(page, caption);
}

void TfrmUI::refreshButtons() {
    for (Button& b : buttons_) {
        QAction* a = menuAction_ ? menuAction_(b.item) : nullptr;
        // Subscribes only when the action differs from the one stored. UniqueConnection avoids
        // duplicate change connections, and removing the filter first keeps a single copy of it on
        // the action.
        if (a && a != b.action) {
            connect(a, &QAction::changed, this, &TfrmUI::refreshButtons, Qt::UniqueConnection);
            a->removeEventFilter(this);
            a->installEventFilter(this);
        }
        b.action = a;
        // A missing action or a set flag disables the button and adds the not-yet-provided tip;
        // otherwise the button is enabled with no tip. A disabled action still leaves its button
        // enabled, and clickItem handles that case.
        const bool unavailable = !a || a->property(kUnavailableProperty).toBool();
        b.button->setEnabled(!unavailable);
        b.button->setToolTip(unavailable ? QStringLiteral("该功能尚未提供。") : QString());
    }
}

// A button with no action does nothing. A disabled action shows the message about missing rights
// instead of being triggered.
void TfrmUI::clickItem(const Button& b) {
    if (!b.action) return;
    if (b.action->isEnabled())
        b.action->trigger();
    else
        prompter().ShowInfo(QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。"),
                            QStringLiteral("友情提示"));
}

void TfrmUI::closeEvent(QCloseEvent* event) {
    // Every close request is ignored, so the page can't be closed from its close box.
    event->ignore();
}

void TfrmUI::showEvent(QShowEvent* event) {
    // Refreshes before showing, so the buttons match actions that were created or changed while
    // the page was hidden.
    refreshButtons();
    TfrmBase::showEvent(event);
}

bool TfrmUI::eventFilter(QObject* watched, QEvent* event) {
    // Setting or clearing the unavailable flag on a menu item takes effect at once.
    if (event->type() == QEvent::DynamicPropertyChange && qobject_cast<QAction*>(watched)) {
        // Only a change to the zvUnavailable property refreshes. Returning false lets every
        // property event on an action go on unfiltered.
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kUnavailableProperty)
            refreshButtons();
        return false;
    }
    // Events that aren't action property changes go to the base class's filter.
    return TfrmBase::eventFilter(watched, event);
}

}  // namespace zv
