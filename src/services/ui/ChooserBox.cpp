/*
 * Attaches a chooser to a line edit. install creates a ChooserBox as the box's child, filters the
 * box's keys and wires the optional button. F2, Alt+Down, the button and, when enabled, Enter on
 * an empty box all call the same choose function. A dynamic property marks the button as belonging
 * to a chooser, and a fixed object name lets of() find the chooser on the box again.
 */
#include "services/ui/ChooserBox.h"

#include "services/ui/KeyEvents.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace zv {

namespace {

// Dynamic property set on the button and holding its chooser; isChooserButton only tests that it
// is non-null.
constexpr const char* kChooserOfButton = "zvChooserOfButton";

}  // namespace

ChooserBox::ChooserBox(QLineEdit* box, QAbstractButton* button, Choose choose)
    : QObject(box), box_(box), button_(button), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("zvChooserBox"));
}

ChooserBox* ChooserBox::install(QLineEdit* box, QAbstractButton* button, Choose choose) {
    if (!box) return nullptr;
    // Installing again replaces the earlier chooser, and deleting it also removes it as an event
    // filter, so a box never carries two.
    if (ChooserBox* old = of(box)) delete old;
    auto* chooser = new ChooserBox(box, button, std::move(choose));
    box->installEventFilter(chooser);
    box->setFocusPolicy(Qt::StrongFocus);
    if (button) {
        button->setProperty(kChooserOfButton, QVariant::fromValue(static_cast<QObject*>(chooser)));
        // Reached with Tab after its box; a click leaves the focus where it is.
        button->setFocusPolicy(Qt::TabFocus);
        // Without this, a push button in a dialog would become the default on focus and catch
        // Enter meant for the form.
        if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
        // QWidget::setTabOrder needs both widgets in the same window, hence the check.
        if (box->window() == button->window()) QWidget::setTabOrder(box, button);
        QObject::connect(button, &QAbstractButton::clicked, chooser, [chooser] { chooser->choose(); });
    }
    if (!box->accessibleName().isEmpty()) chooser->nameButton();
    return chooser;
}

ChooserBox* ChooserBox::of(const QObject* w) {
    return w ? w->findChild<ChooserBox*>(QStringLiteral("zvChooserBox"), Qt::FindDirectChildrenOnly)
             : nullptr;
}

bool ChooserBox::isChooserButton(const QObject* w) {
    return w && w->property(kChooserOfButton).value<QObject*>() != nullptr;
}

QWidget* ChooserBox::cell(QLineEdit* box, QAbstractButton* button) {
    auto* cell = new QWidget(box->parentWidget());
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(box, 1);
    if (button) row->addWidget(button);
    return cell;
}

void ChooserBox::nameButton(const QString& what) {
    if (!button_) return;
    const QString name = what.isEmpty() ? box_->accessibleName() : what;
    if (name.isEmpty()) return;
    button_->setAccessibleName(QStringLiteral("选择") + name);
    if (button_->toolTip().isEmpty())
        button_->setToolTip(QStringLiteral("选择") + name + QStringLiteral("（F2）"));
}

bool ChooserBox::usable() const {
    // button_ is a QPointer, so a button deleted elsewhere counts as absent and no longer blocks
    // choosing.
    return box_->isEnabled() && (!button_ || button_->isEnabled());
}

bool ChooserBox::takesEnter() const {
    return enterChoosesWhenEmpty_ && box_->text().isEmpty() && usable();
}

void ChooserBox::choose() {
    if (!usable() || !choose_) return;
    choose_();
}

bool ChooserBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out so that keys reported with it, such as keypad Enter or arrows,
    // match the plain checks below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool f2 = key->key() == Qt::Key_F2 && mods == Qt::NoModifier;
    const bool altDown = key->key() == Qt::Key_Down && mods == Qt::AltModifier;
    if (f2 || altDown || (isPlainEnter(key) && takesEnter())) {
        choose();
        return true;
    }
    const bool erase =
        (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && mods == Qt::NoModifier;
    // Only a read-only box is cleared this way; an editable box keeps its normal Delete and
    // Backspace editing.
    if (erase && clearable_ && box_->isReadOnly() && usable() && !box_->text().isEmpty()) {
        box_->clear();
        emit cleared();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zv
