#include "services/ui/TfrmBase.h"

#include "services/Common.h"
#include "services/ui/ChooserBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The program's main window: the visible top-level QMainWindow, if any.
QWidget* mainWindow(const QWidget* except) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

constexpr const char* kFormatSet = "zvFormatSet";

// A date, time or date-time edit shows the program's format, unless its form set one of its own (its
// format is then not the locale's default any more). Each edit is looked at once.
void useProgramFormat(QDateTimeEdit* edit) {
    if (edit->property(kFormatSet).toBool()) return;
    edit->setProperty(kFormatSet, true);
    const QLocale locale = edit->locale();
    QString localeDefault;
    QString ours;
    if (qobject_cast<QTimeEdit*>(edit)) {
        localeDefault = locale.timeFormat(QLocale::ShortFormat);
        ours = kTimeFormat;
    } else if (qobject_cast<QDateEdit*>(edit)) {
        localeDefault = locale.dateFormat(QLocale::ShortFormat);
        ours = kDateFormat;
    } else {
        localeDefault = locale.dateTimeFormat(QLocale::ShortFormat);
        ours = kDateTimeFormat;
    }
    if (edit->displayFormat() == localeDefault) edit->setDisplayFormat(ours);
}

// A widget that takes input and is reached with Tab; buttons are not fields.
bool isField(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
           !qobject_cast<const QAbstractButton*>(w);
}

// The date and time edits o is or holds.
void useProgramFormats(QObject* o) {
    if (auto* edit = qobject_cast<QDateTimeEdit*>(o)) useProgramFormat(edit);
    for (QDateTimeEdit* edit : o->findChildren<QDateTimeEdit*>()) useProgramFormat(edit);
}

}  // namespace

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, formColor());
    setPalette(p);
    setAutoFillBackground(true);
}

void TfrmBase::childEvent(QChildEvent* event) {
    QDialog::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    // A widget is complete once polished (ChildAdded comes from inside its constructor).
    if (event->polished()) useProgramFormats(event->child());
}

void TfrmBase::showEvent(QShowEvent* event) {
    watchChildren();
    if (tabOrderByLayout_ && !event->spontaneous()) orderTabsByLayout();
    // A page inside the main window is announced by its caption, as a window is by its title.
    if (!isWindow() && accessibleName().isEmpty() && !windowTitle().isEmpty())
        setAccessibleName(windowTitle());
    // Runs before the window reaches the screen, so the window appears in its final place.
    if (isWindow() && !event->spontaneous()) centreOnHost();
    QDialog::showEvent(event);
}

void TfrmBase::centreOnHost() {
    const QWidget* host = mainWindow(this);
    const QScreen* screen = host ? host->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!host && !screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(host ? host->frameGeometry().center() : screen->availableGeometry().center());
    // Keep the title bar reachable on the screen.
    if (screen) {
        const QRect avail = screen->availableGeometry();
        frame.moveLeft(
            std::clamp(frame.left(), avail.left(), std::max(avail.left(), avail.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), avail.top(), std::max(avail.top(), avail.bottom() - frame.height())));
    }
    move(frame.topLeft());
}

QString TfrmBase::nameOfCaption(const QString& caption) {
    QString name = caption;
    name.remove(u'&');
    name = name.simplified();
    if (name.endsWith(u'：') || name.endsWith(u':')) name.chop(1);
    name = name.trimmed();
    // Blanks between two Chinese characters only pad the caption to the width of its neighbours.
    for (qsizetype i = name.size() - 2; i > 0; --i)
        if (name.at(i) == u' ' && name.at(i - 1).unicode() >= 0x2E80 && name.at(i + 1).unicode() >= 0x2E80)
            name.remove(i, 1);
    return name;
}

void TfrmBase::tieLabel(QLabel* label, QWidget* input) {
    if (!label || !input) return;
    label->setBuddy(input);
    input->setAccessibleName(nameOfCaption(label->text()));
}

QLabel* TfrmBase::tiedLabel(const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, this);
    tieLabel(label, input);
    return label;
}

void TfrmBase::nameInputsByLabels() {
    for (QLabel* label : findChildren<QLabel*>()) {
        QWidget* input = label->buddy();
        if (input && input->accessibleName().isEmpty() && !label->text().isEmpty())
            input->setAccessibleName(nameOfCaption(label->text()));
    }
}

void TfrmBase::watchChildren() {
    useProgramFormats(this);
    nameInputsByLabels();
    for (QWidget* w : findChildren<QWidget*>()) {
        // Tab leaves lists and grids for the next control; the arrows move inside them.
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->setTabKeyNavigation(false);
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool TfrmBase::ownsWidget(const QWidget* w) const {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const TfrmBase*>(p)) return p == this;
        if (p->isWindow()) return false;
    }
    return false;
}

bool TfrmBase::isLastField(QWidget* w) const {
    // The tab order is the window's focus chain; this form's part of it ends at the form itself (a
    // window) or at the first widget outside the form (a form embedded as a page).
    for (QWidget* next = w->nextInFocusChain(); next && next != w && next != this;
         next = next->nextInFocusChain()) {
        if (!isAncestorOf(next)) break;
        if (ownsWidget(next) && isField(next)) return false;
    }
    return true;
}

void TfrmBase::focusNextField() {
    // The button beside a chooser box is for Tab and the mouse; Enter goes on to the next field.
    QWidget* start = QApplication::focusWidget();
    focusNextChild();
    for (QWidget* w = QApplication::focusWidget(); w && w != start && ChooserBox::isChooserButton(w);
         w = QApplication::focusWidget()) {
        QWidget* before = w;
        focusNextChild();
        if (QApplication::focusWidget() == before) break;
    }
}

void TfrmBase::orderTabsByLayout() {
    if (QLayout* l = layout()) l->activate();
    struct Stop {
        QWidget* widget;
        QRect rect;  // in the form's coordinates
    };
    QList<Stop> stops;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisibleTo(this) || !ownsWidget(w))
            continue;
        stops.append({w, QRect(w->mapTo(this, QPoint(0, 0)), w->size())});
    }
    if (stops.size() < 2) return;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.rect.top() < b.rect.top(); });
    // Rows: a widget joins the row whose first widget it overlaps vertically by half its own height or
    // half the other's, whichever is less.
    QList<QList<Stop>> rows;
    for (const Stop& stop : std::as_const(stops)) {
        bool placed = false;
        if (!rows.isEmpty()) {
            const QRect& anchor = rows.last().first().rect;
            const int overlap = std::min(anchor.bottom(), stop.rect.bottom()) - stop.rect.top();
            if (overlap * 2 >= std::min(anchor.height(), stop.rect.height())) {
                rows.last().append(stop);
                placed = true;
            }
        }
        if (!placed) rows.append({stop});
    }
    QWidget* previous = nullptr;
    for (QList<Stop>& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const Stop& a, const Stop& b) { return a.rect.left() < b.rect.left(); });
        for (const Stop& stop : std::as_const(row)) {
            if (previous) setTabOrder(previous, stop.widget);
            previous = stop.widget;
        }
    }
}

TfrmBase::~TfrmBase() {
    // The lists are children, destroyed after this part of the form: they must not reach the table then.
    for (const EnterChoice& c : std::as_const(enterChooses_)) disconnect(c.gone);
}

void TfrmBase::setEnterChooses(QAbstractItemView* list, std::function<void()> choose) {
    const QMetaObject::Connection gone =
        connect(list, &QObject::destroyed, this, [this, list] { enterChooses_.remove(list); });
    enterChooses_.insert(list, EnterChoice{std::move(choose), gone});
}

QPushButton* TfrmBase::usableDefaultButton() const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible() && b->isEnabled() && ownsWidget(b)) return b;
    return nullptr;
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event) {
    // Widgets added to the form's containers after it was shown.
    if (event->type() == QEvent::ChildPolished) useProgramFormats(static_cast<QChildEvent*>(event)->child());
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        // Buttons act on Enter; multi-line editors take Enter as a new line.
        const bool memo = qobject_cast<QTextEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched);
        // An empty chooser box opens its chooser on Enter (its own filter does it).
        const ChooserBox* chooser = ChooserBox::of(watched);
        if (enter && plain && enterChooses_.contains(watched)) {
            enterChooses_.value(watched).choose();
            return true;
        }
        if (enter && plain && widget && ownsWidget(widget) && !qobject_cast<QAbstractButton*>(watched) &&
            (!memo || enterLeavesMemos_) && !(chooser && chooser->takesEnter())) {
            QWidget* current = QApplication::focusWidget();
            if (!current || !ownsWidget(current)) current = widget;
            if (isLastField(current)) {
                if (QPushButton* button = usableDefaultButton()) {
                    button->click();
                    return true;
                }
            }
            focusNextField();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QGridLayout* TfrmBase::newFieldGrid() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    return grid;
}

void TfrmBase::layOutFieldsAndButtons(QGridLayout* grid, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 18);
    root->setSpacing(18);
    root->addLayout(grid);
    root->addLayout(row);
    root->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace zv
