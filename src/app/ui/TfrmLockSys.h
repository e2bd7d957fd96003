#pragma once

#include "services/ui/TfrmBase.h"

class QLineEdit;
class QPushButton;

namespace zv {

// The lock window: blocks the program until the password typed at login is entered again (letter case
// does not matter), or the user ends the program.
class TfrmLockSys : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLockSys(QWidget* parent = nullptr);
    // Shows the window modally; when the user chose to end the program, the application is told to
    // quit once the window has closed.
    static void Execute(QWidget* parent);

    // True once the window may close (unlocked, or the program is ending).
    bool IfLocal() const { return FIfLocal; }
    // True when the user chose to end the program.
    bool exitRequested() const { return exitRequested_; }

    QLineEdit* edtPWD = nullptr;
    QPushButton* BitBtn1 = nullptr;  // unlock
    QPushButton* BitBtn2 = nullptr;  // end the program

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    // Every other way of closing (close box, Alt+F4, Escape) is refused while locked.
    void reject() override;

private:
    bool FIfLocal = false;
    bool exitRequested_ = false;
};

}  // namespace zv
