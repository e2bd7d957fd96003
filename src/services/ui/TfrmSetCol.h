#pragma once

#include "services/ui/TfrmBase.h"

#include <QPointer>

class QPushButton;
class QTableView;
class QTableWidget;

namespace zv {

// The column chooser of a grid ("表格列设置"): every column of the grid with a check box that shows
// or hides it. Saving changes the grid at once; the page keeps the new layout when it closes.
class TfrmSetCol : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSetCol(QWidget* parent = nullptr);

    // Lists the grid's columns and shows the dialog modally; does nothing without a grid.
    void ShowMe(QTableView* grid);
    // Lists the grid's columns (in the order the grid shows them) without showing the dialog.
    void load(QTableView* grid);

    QTableWidget* lvCol = nullptr;  // columns "是否显示" and "列名"
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnSaveClick();

    QPointer<QTableView> grid_;
};

}  // namespace zv
