#pragma once

#include <QComboBox>

namespace zv {

// A search bar's field list: it cannot be typed into, and it fills itself each time it drops down.
class FieldComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FieldComboBox(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    // Emitted before the list drops down, once its items were removed.
    void aboutToDropDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zv
