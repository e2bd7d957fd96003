#pragma once

#include "services/ui/TfrmBase.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {

namespace settings {
class Settings;
}

// Where the database server is: on the local network (by address) or reached through the internet
// address service (by service account). Reads and writes section "Servercfg" of the settings file.
// The port and database login fields sit in a lower part that "更多(&M)..." reveals.
class TfrmNetConfig : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int kCollapsedHeight = 285;
    static constexpr int kExpandedHeight = 446;

    explicit TfrmNetConfig(settings::Settings& ini, QWidget* parent = nullptr);

    // Fills the fields from the settings file (called by the constructor).
    void loadSettings();

private:
    void updateMode();
    void toggleMore();
    void setExpanded(bool expanded);
    void save();
    // Warns, reveals the field if it lies in the hidden lower part, and puts the focus on it.
    void refuse(QLineEdit* field, const QString& text);

    settings::Settings& ini_;
    QRadioButton* btnLan_;
    QRadioButton* btnWan_;
    QLabel* lblIP_;
    QLineEdit* edtIP_;
    QLabel* lblWanUser_;
    QLineEdit* edtWanUser_;
    QLabel* lblWanPSW_;
    QLineEdit* edtWanPSW_;
    QLineEdit* edtPort_;
    QLineEdit* edtName_;
    QLineEdit* edtPwd_;
    QPushButton* btnYes_;
    QPushButton* btnNo_;
    QPushButton* btnMore_;
    QList<QWidget*> lower_;  // widgets of the part below the collapsed height
};

}  // namespace zv
