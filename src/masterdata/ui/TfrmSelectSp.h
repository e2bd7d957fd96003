#pragma once

#include "masterdata/Choices.h"
#include "masterdata/ui/TfrmSelectBase.h"

#include <QItemSelection>
#include <QList>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zv {

// The goods picker "商品选择": the class tree tvClass, the search edit edtSpKey and the grid gdGrid of
// the goods in use. Rows can be marked (whole rows, several at once); the marks are kept in the order
// the user made them, and a bill takes one line from each marked article in that order. The reference
// price columns follow the bill type the picker was opened for.
class TfrmSelectSp : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectSp(const PageContext& context, QWidget* parent = nullptr);

    // Opens the picker for the bill type ("JH", "SX", …; empty for stock-taking) modally; the chosen
    // code, empty after a cancel.
    QString ShowSpInfo(const QString& billType);
    // The bill type without showing the picker (shown with show() or exec() afterwards).
    void setBillType(const QString& billType) { FBillType = billType; }
    const QString& billType() const { return FBillType; }

    // Set by a caller that uses the picker's list for a barcode scan: opening then lists the rows of
    // the scan filter instead of the tree's selection.
    bool bIsSnScan = false;
    void setScanFilter(Conditions where) { scanFilter_ = std::move(where); }

    // The chosen code (the current row's), empty after a cancel.
    QString GetSpCode() const { return FstrSpCode; }
    // The chosen articles in the order they were marked (the current row alone when none was marked);
    // empty after a cancel.
    const QList<GoodsChoice>& chosenGoods() const { return chosen_; }
    // The codes of the marked rows in marking order.
    const QStringList& markedCodes() const { return marks(); }

    void choose() override;
    // Lists the goods of the tree's current class (every article in use for the root).
    void classChanged();
    void btnAddSpClick();

    QTreeWidget* tvClass = nullptr;
    QLineEdit* edtSpKey = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnOut = nullptr;
    QPushButton* btnAddSp = nullptr;

protected:
    void search() override;
    void FormShow() override;
    void afterLayout() override;
    void gridEnter() override;

private:
    GoodsChoice rowChoice(int row) const;

    QString FBillType;
    QString FstrSpCode;
    Conditions scanFilter_;
    QList<GoodsChoice> chosen_;
};

// Opens the goods picker for the bill type and returns the chosen articles in marking order; empty
// when cancelled.
QList<GoodsChoice> chooseGoods(const PageContext& context, QWidget* parent, const QString& billType);

}  // namespace zv
