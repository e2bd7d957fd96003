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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchChildren();
};

}  // namespace zv
