/*
 * Builds the floating reminder panel and drives it. The constructor lays out a caption, count link
 * and unit label for each entry of kRows whose kind is known, plus the never-remind and refresh
 * links. start() fills in the counts and starts Timer1, whose ticks call grow() to raise the panel
 * ten pixels at a time, while place() keeps it anchored above the parent's bottom-right corner.
 * eventFilter turns label clicks into the openModule, neverRemindRequested and refreshRequested
 * signals, and re-places the panel when the parent is resized.
 */
#include "app/ui/ReminderPanel.h"

#include "schema/BillKinds.h"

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

// Dynamic property on each count label that holds its kind's list module; eventFilter reads it
// back to emit openModule.
const char* const kModuleProperty = "zvModule";
const QColor kTitleColor(1, 66, 154);
const QColor kLinkColor(0, 0, 255);

// A count of the panel: the kind's drafts, or its audited bills not fully settled.
struct RowDef {
    const char* kind;  // nullptr: the place stays empty
    bool settlement;
};

// The counts in display order, two to a line: audit first, then settlement, per kind of bill. The
// captions and the lists the counts open come from the kinds.
const RowDef kRows[7][2] = {
    {{"SXCH", false}, {"SXTH", false}}, {{"SXCH", true}, {"SXTH", true}},
    {{"CKJH", false}, {"CKTH", false}}, {{"CKJH", true}, {"CKTH", true}},
    {{"SPRK", false}, {"SPCK", false}}, {{"KCPD", false}, {nullptr, false}},
    {{"SXSK", false}, {"JHFK", false}},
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
    // One point smaller but never under 8, so 10 becomes 9 and 8.5 becomes 8; a font sized in
    // pixels reports -1 here, which also yields 8.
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
    // Column 3 is an empty stretching gap between the left triple (columns 0 to 2) and the right
    // triple (columns 4 to 6).
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(3, 4);
    // Count labels are at least as wide as four digits, so a count that grows to four digits does
    // not shift the columns.
    const int countWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("9999"));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 2; ++c) {
            const RowDef& def = kRows[r][c];
            const schema::BillKind* kind =
                def.kind ? schema::billKindByCode(QLatin1String(def.kind)) : nullptr;
            // The empty slot next to KCPD, and any code billKindByCode does not know, leave their
            // grid cells blank and add no row.
            if (!kind) continue;
            const QString text = def.settlement ? kind->awaitingSettlement : kind->awaitingAudit;
            auto* count = makeLink(QStringLiteral("0"), body);
            // Gives names such as cnt_sxchNotAudited and cnt_sxchNotSettled, one per kind and
            // count type.
            count->setObjectName(
                QStringLiteral("cnt_") + kind->code.toLower() +
                (def.settlement ? QStringLiteral("NotSettled") : QStringLiteral("NotAudited")));
            count->setProperty(kModuleProperty, kind->listModule);
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            count->setMinimumWidth(countWidth);
            count->installEventFilter(this);
            const int col = c * 4;
            grid->addWidget(new QLabel(text, body), r, col);
            grid->addWidget(count, r, col + 1);
            grid->addWidget(new QLabel(QStringLiteral("笔"), body), r, col + 2);
            // rows_ keeps the grid's order, so start, updateCounts and shownCount walk the counts
            // in display order; shownCount returns the first row whose caption matches.
            rows_.append({text, kind->code, def.settlement, kind->listModule, count});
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
    // At 80 ms per tick and 10 pixels per step, rising from 0 to kFullHeight takes 25 steps, about
    // two seconds.
    Timer1->setInterval(80);
    connect(Timer1, &QTimer::timeout, this, &ReminderPanel::grow);

    resize(kWidth, 0);
    hide();
    // Watching the parent lets eventFilter re-place the panel when the area it floats over changes
    // size.
    parent->installEventFilter(this);
}

void ReminderPanel::start(const Session::ReminderCounts& counts, bool sysTipOff, int statusBarHeight) {
    // Stopping and shrinking to zero first makes every accepted start rise again from nothing,
    // even if the panel was already up.
    stop();
    resize(kWidth, 0);
    statusBarHeight_ = statusBarHeight;
    bool pending = false;
    for (const Row& row : rows_) pending = pending || counts.of(row.kind, row.settlement) > 0;
    // With reminders switched off or every count at zero, the panel stays hidden and its labels
    // keep their old numbers.
    if (sysTipOff || !pending) return;
    for (const Row& row : rows_) row.count->setText(QString::number(counts.of(row.kind, row.settlement)));
    place();
    show();
    raise();
    Timer1->start();
}

void ReminderPanel::updateCounts(const Session::ReminderCounts& counts) {
    if (!isVisible()) return;
    for (const Row& row : rows_) row.count->setText(QString::number(counts.of(row.kind, row.settlement)));
}

int ReminderPanel::shownCount(const QString& caption) const {
    for (const Row& row : rows_)
        if (row.caption == caption) return row.count->text().toInt();
    return -1;
}

void ReminderPanel::grow() {
    // Stops once the height reaches kFullHeight; the last step is clamped, so heights go 10, 20,
    // …, 240, 244.
    if (height() > kFullHeight - 1) {
        Timer1->stop();
        return;
    }
    resize(kWidth, std::min(height() + 10, kFullHeight));
    place();
}

void ReminderPanel::place() {
    const QWidget* area = parentWidget();
    // Anchored by its bottom-right corner. With a 1024×768 parent, a 22-pixel status bar and
    // height 100, the panel sits at (747, 606) with its bottom at 706; as the height grows, y
    // falls, so the panel rises while its bottom edge stays put.
    move(area->width() - width() - 20, area->height() - height() - statusBarHeight_ - 40);
}

void ReminderPanel::stop() {
    Timer1->stop();
    hide();
}

bool ReminderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        // A resize of the parent re-places a visible panel; returning false lets the parent handle
        // each of its events as usual.
        if (event->type() == QEvent::Resize && isVisible()) place();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Acts only on a left-button release that is still inside the label, so pressing and then
        // dragging off a link cancels the click.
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
