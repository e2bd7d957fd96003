#pragma once

#include "bills/ui/TfrmBaseDataLeftManager.h"

class QRadioButton;

namespace zv {

// The list of a purchase or sales bill kind: the bill list with the invoice radios in the group "选项"
// (btnIsFp, btnIsNoFp: choosing one keeps the audit filter, choosing an audit radio drops it) and the
// context menu's 更新发票号码 (N19), a right of its own, which works on audited bills too.
class TfrmTradeList : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    // kindCode: "CKJH", "CKTH", "SXCH" or "SXTH".
    TfrmTradeList(const QString& kindCode, const bills::BillContext& context, QWidget* parent = nullptr);

    // N19: asks for the current bill's invoice number and stores it.
    void UpdateInvoice();

    QRadioButton* btnIsFp = nullptr;
    QRadioButton* btnIsNoFp = nullptr;
    QAction* N19 = nullptr;
};

// The four lists, each its own page class of the main window.
class TfrmCKJH : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmCKJH(const bills::BillContext& c, QWidget* parent = nullptr)
        : TfrmTradeList(QStringLiteral("CKJH"), c, parent) {}
};

class TfrmCKTH : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmCKTH(const bills::BillContext& c, QWidget* parent = nullptr)
        : TfrmTradeList(QStringLiteral("CKTH"), c, parent) {}
};

class TfrmSXCH : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmSXCH(const bills::BillContext& c, QWidget* parent = nullptr)
        : TfrmTradeList(QStringLiteral("SXCH"), c, parent) {}
};

class TfrmSXTH : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmSXTH(const bills::BillContext& c, QWidget* parent = nullptr)
        : TfrmTradeList(QStringLiteral("SXTH"), c, parent) {}
};

}  // namespace zv
