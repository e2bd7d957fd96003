#pragma once

#include <QMainWindow>

class QLabel;

namespace zv {

// The main window. For now it shows which account set is open and in which mode; the menus, pages
// and the login that precedes it are added by later work.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

private:
    QLabel* lblOpened_;
};

}  // namespace zv
