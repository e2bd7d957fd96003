/*
 * Implements one report filter row: a check box that enables a combo, and a combo whose drop-down
 * may run a picker callback instead of opening its list. The check box's toggled signal drives the
 * combo's enabled state, and value() reads the combo only while the box is ticked.
 */
#include "services/ui/FilterPair.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace zv {

PickerComboBox::PickerComboBox(QWidget* parent) : QComboBox(parent) {}

void PickerComboBox::showPopup() {
    if (!pick_) {
        QComboBox::showPopup();
        return;
    }
    // With a picker, the list never opens; the picked text replaces the edit text, and a cancel
    // empties it unless keepOnCancel is set.
    const std::optional<QString> picked = pick_();
    if (picked)
        setEditText(*picked);
    else if (!keepOnCancel_)
        setEditText(QString());
}

FilterPair::FilterPair(const QString& name, const QString& caption, bool typing, QWidget* parent)
    : QObject(parent), check_(new QCheckBox(caption, parent)), combo_(new PickerComboBox(parent)) {
    setObjectName(name);
    check_->setObjectName(QStringLiteral("btn") + name);
    combo_->setObjectName(QStringLiteral("cbb") + name);
    // An editable combo keeps a text that is no item: the picked value. Typing is refused by a read-only
    // line edit where the value comes from the picker alone.
    combo_->setEditable(true);
    combo_->lineEdit()->setReadOnly(!typing);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setAccessibleName(caption);
    combo_->setMinimumContentsLength(10);
    combo_->setEnabled(false);
    connect(check_, &QCheckBox::toggled, combo_, &QWidget::setEnabled);
}

void FilterPair::setItems(const QStringList& items) {
    // Fixed items make the combo non-editable, so its text is always one of the items.
    combo_->setEditable(false);
    combo_->clear();
    combo_->addItems(items);
    combo_->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void FilterPair::addTo(QGridLayout* grid, int row) {
    grid->addWidget(check_, row, 0);
    grid->addWidget(combo_, row, 1);
}

QString FilterPair::caption() const {
    return check_->text();
}

QString FilterPair::value() const {
    return check_->isChecked() ? combo_->currentText().trimmed() : QString();
}

// On a fixed list, text that is not among the items gives index -1, which means no selection.
void FilterPair::setValue(const QString& text) {
    if (combo_->isEditable())
        combo_->setEditText(text);
    else
        combo_->setCurrentIndex(combo_->findText(text));
}

}  // namespace zv
