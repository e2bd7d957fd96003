#pragma once

#include "services/ui/TfrmBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zv {

namespace settings {
class Settings;
}

// The welcome tip of the first start: recommends the operator manual and can be switched off for good.
// However the tip is closed (either button, the close box, Escape), SysSet/FirstRun := 1 is written when
// "以后不再提示这个窗口" is ticked.
class TfrmStartTip : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmStartTip(settings::Settings& settings, QWidget* parent = nullptr);
    // Shows the tip modally; true when the user asked for the manual (the caller opens it).
    static bool Execute(settings::Settings& settings, QWidget* parent);

    bool manualRequested() const { return manualRequested_; }

    void done(int result) override;

    QLabel* lblWelcome;
    QCheckBox* chkNoTip;
    QPushButton* btnClose;
    QPushButton* btnHelp;

private:
    void finish(bool manual);

    settings::Settings& settings_;
    bool manualRequested_ = false;
};

}  // namespace zv
