#pragma once

#include "app/Tdm.h"
#include "services/ui/TfrmBase.h"

#include <QList>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace zv {

// The stock alarm shown once at start: the goods whose stock lies below their lower or above their
// upper limit. The grid's column layout is kept per form in the GridDB folder. The window opens as wide
// as its columns need, within the screen; on a screen too narrow for them the text columns give way so
// that the stock column stays in sight.
class TfrmShowStockWarning : public TfrmBase {
    Q_OBJECT
public:
    // gridDbDir: where the column layout is kept (empty: not kept).
    TfrmShowStockWarning(const QList<Tdm::StockWarningRow>& rows, const QString& gridDbDir,
                         QWidget* parent = nullptr);
    static void Execute(const QList<Tdm::StockWarningRow>& rows, const QString& gridDbDir, QWidget* parent);

    QTableView* DBGrid1;
    QLabel* lblNote;
    QPushButton* btnYes;   // "知道了"
    QPushButton* BitBtn1;  // "导出Excel"

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Sizes the window to the grid's columns and rows, within the available screen area.
    void fitToColumns();

    QStandardItemModel* model_;
    QString gridDbDir_;
    bool layoutRestored_ = false;
};

}  // namespace zv
