#pragma once

#include <QComboBox>

#include <functional>

namespace zv {

// A combo box that reads its list again each time the list is about to open, so that it offers what
// was added meanwhile (a new settlement method, an operator, an installed printer).
class RefillingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Runs before every opening of the list; it may clear and refill the items.
    void setRefill(std::function<void()> refill) { refill_ = std::move(refill); }

    void showPopup() override {
        if (refill_) refill_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> refill_;
};

}  // namespace zv
