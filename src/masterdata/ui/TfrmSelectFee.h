#pragma once

#include "masterdata/ui/TfrmSelectBase.h"

class QPushButton;

namespace zv {

// The fee-item picker "费用项目选择": the grid of every fee item's name.
class TfrmSelectFee : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectFee(const PageContext& context, QWidget* parent = nullptr);

    // The chosen name, blanks around it removed; empty when closed without a choice.
    QString FstrFeeName;

    void choose() override;
    // "增加费用": the fee-item dialog in add mode, then the list again.
    void BitBtn1Click();

    QPushButton* btnSelect = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void FormShow() override;

private:
    void reload();
};

// Opens the fee-item picker modally and returns the chosen name; empty when closed without one.
QString chooseFee(const PageContext& context, QWidget* parent);

}  // namespace zv
