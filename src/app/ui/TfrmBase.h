#pragma once

#include <QDialog>

namespace zv {

// Root of every form: Enter (and the keypad's Enter) moves the focus to the next field, as Tab does;
// the background colour is the program's form colour. Push buttons keep Enter for themselves.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);

protected:
    // When set, Enter also leaves multi-line editors instead of starting a new line.
    void setEnterLeavesMemos(bool on) { enterLeavesMemos_ = on; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchChildren();
    bool enterLeavesMemos_ = false;
};

}  // namespace zv
