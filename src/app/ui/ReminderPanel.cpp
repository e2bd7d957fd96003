#include "app/ui/ReminderPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

using Counts = Session::ReminderCounts;

const char* const kModuleProperty = "zvModule";
const QColor kTitleColor(1, 66, 154);
const QColor kLinkColor(0, 0, 255);

struct RowDef {
    const char* caption;
    int Counts::*field;
    const char* module;
    const char* name;
};

// The counts in display order, two to a line: audit first, then settlement, per kind of bill.
// A null caption leaves its place empty.
const RowDef kRows[7][2] = {
    {{"待审核销售单", &Counts::sxchNotAudited, "mmSXCH", "sxchNotAudited"},
     {"待审核销退单", &Counts::sxthNotAudited, "mmSXTH", "sxthNotAudited"}},
    {{"待结算销售单", &Counts::sxchNotSettled, "mmSXCH", "sxchNotSettled"},
     {"待结算销退单", &Counts::sxthNotSettled, "mmSXTH", "sxthNotSettled"}},
    {{"待审核采购单", &Counts::ckjhNotAudited, "mmCKJH", "ckjhNotAudited"},
     {"待审核退货单", &Counts::ckthNotAudited, "mmCKTH", "ckthNotAudited"}},
    {{"待结算采购单", &Counts::ckjhNotSettled, "mmCKJH", "ckjhNotSettled"},
     {"待结算退货单", &Counts::ckthNotSettled, "mmCKTH", "ckthNotSettled"}},
    {{"待审核入库单", &Counts::sprkNotAudited, "mmRKDJ", "sprkNotAudited"},
     {"待审核出库单", &Counts::spckNotAudited, "mmCKDJ", "spckNotAudited"}},
    {{"待审核盘点单", &Counts::kcpdNotAudited, "mmKCPD", "kcpdNotAudited"},
     {nullptr, nullptr, nullptr, nullptr}},
    {{"待审核收款单", &Counts::sxskNotAudited, "mmSXSK", "sxskNotAudited"},
     {"待审核付款单", &Counts::jhfkNotAudited, "mmCKFK", "jhfkNotAudited"}},
};

QLabel* makeLink(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kLinkColor);
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

ReminderPanel::ReminderPanel(QWidget* parent) : QFrame(parent), Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    // The contents keep their full size while the panel grows, so that rising reveals them from the
    // top instead of squeezing them.
    auto* body = new QWidget(this);
    body->setGeometry(1, 1, kWidth - 2, kFullHeight - 2);
    // Two columns of six-character captions only fit the narrow panel in a slightly smaller type.
    QFont small = font();
    small.setPointSizeF(std::max(8.0, small.pointSizeF() - 1));
    body->setFont(small);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QWidget(body);
    title->setAutoFillBackground(true);
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, kTitleColor);
    tp.setColor(QPalette::WindowText, Qt::white);
    tp.setColor(QPalette::ButtonText, Qt::white);
    title->setPalette(tp);
    title->setFixedHeight(26);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 0, 2, 0);
    auto* caption = new QLabel(QStringLiteral("系统提醒"), title);
    caption->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = font();
    bold.setBold(true);
    caption->setFont(bold);
    titleRow->addWidget(caption);
    titleRow->addStretch();
    auto* close = new QToolButton(title);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setText(QStringLiteral("X"));
    close->setAutoRaise(true);
    close->setFixedSize(22, 22);
    close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(close);
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(6, 8, 6, 6);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(3, 4);
    const int countWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("9999"));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 2; ++c) {
            const RowDef& def = kRows[r][c];
            if (!def.caption) continue;
            const QString text = QString::fromUtf8(def.caption);
            auto* count = makeLink(QStringLiteral("0"), body);
            count->setObjectName(QStringLiteral("cnt_") + QLatin1String(def.name));
            count->setProperty(kModuleProperty, QString::fromLatin1(def.module));
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            count->setMinimumWidth(countWidth);
            count->installEventFilter(this);
            const int col = c * 4;
            grid->addWidget(new QLabel(text, body), r, col);
            grid->addWidget(count, r, col + 1);
            grid->addWidget(new QLabel(QStringLiteral("笔"), body), r, col + 2);
            rows_.append({text, def.field, QString::fromLatin1(def.module), count});
        }
    }
    auto* never = makeLink(QStringLiteral("不再提醒"), body);
    never->setObjectName(QStringLiteral("lnkNeverRemind"));
    never->installEventFilter(this);
    auto* refresh = makeLink(QStringLiteral("刷新"), body);
    refresh->setObjectName(QStringLiteral("lnkRefresh"));
    refresh->installEventFilter(this);
    grid->addWidget(never, 7, 0, 1, 3);
    grid->addWidget(refresh, 7, 4, 1, 3);
    column->addLayout(grid);
    column->addStretch();

    connect(close, &QToolButton::clicked, this, &ReminderPanel::stop);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(80);
    connect(Timer1, &QTimer::timeout, this, &ReminderPanel::grow);

    resize(kWidth, 0);
    hide();
    parent->installEventFilter(this);
}

void ReminderPanel::start(const Session::ReminderCounts& counts, bool sysTipOff, int statusBarHeight) {
    stop();
    resize(kWidth, 0);
    statusBarHeight_ = statusBarHeight;
    bool pending = false;
    for (const Row& row : rows_) pending = pending || counts.*row.field > 0;
    if (sysTipOff || !pending) return;
    for (const Row& row : rows_) row.count->setText(QString::number(counts.*row.field));
    place();
    show();
    raise();
    Timer1->start();
}

void ReminderPanel::updateCounts(const Session::ReminderCounts& counts) {
    if (!isVisible()) return;
    for (const Row& row : rows_) row.count->setText(QString::number(counts.*row.field));
}

int ReminderPanel::shownCount(const QString& caption) const {
    for (const Row& row : rows_)
        if (row.caption == caption) return row.count->text().toInt();
    return -1;
}

void ReminderPanel::grow() {
    if (height() > kFullHeight - 1) {
        Timer1->stop();
        return;
    }
    resize(kWidth, std::min(height() + 10, kFullHeight));
    place();
}

void ReminderPanel::place() {
    const QWidget* area = parentWidget();
    move(area->width() - width() - 20, area->height() - height() - statusBarHeight_ - 40);
}

void ReminderPanel::stop() {
    Timer1->stop();
    hide();
}

bool ReminderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && isVisible()) place();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!label || mouse->button() != Qt::LeftButton ||
            !label->rect().contains(mouse->position().toPoint()))
            return false;
        if (label->objectName() == QLatin1String("lnkNeverRemind")) {
            stop();
            emit neverRemindRequested();
        } else if (label->objectName() == QLatin1String("lnkRefresh")) {
            emit refreshRequested();
        } else {
            emit openModule(label->property(kModuleProperty).toString());
        }
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace zv
