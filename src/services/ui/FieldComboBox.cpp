#include "services/ui/FieldComboBox.h"

#include <QKeyEvent>

namespace zv {

FieldComboBox::FieldComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(8);
}

void FieldComboBox::showPopup() {
    // Refilled on every drop-down; the field chosen before stays chosen.
    const QVariant chosen = currentData();
    clear();
    emit aboutToDropDown();
    setCurrentIndex(chosen.isValid() ? findData(chosen) : -1);
    QComboBox::showPopup();
}

void FieldComboBox::keyPressEvent(QKeyEvent* event) {
    // Typed characters do not pick a field; the list is chosen from only.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace zv
