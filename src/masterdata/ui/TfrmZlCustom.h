#pragma once

#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"

class QSplitter;
class QTreeWidget;

namespace zv {

// The partner page: the partner list with the type tree tvType on its left. The root lists every
// partner; "我的客户", "我的供应商" and "其它往来单位" list the partners of their type. BitBtn1
// recomputes the mnemonic codes of the partners shown.
class TfrmZlCustom : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlCustom(const PageContext& context, QWidget* parent = nullptr);

    // Lists the partners of the current node's type.
    void typeChanged();
    // "生成拼音简码".
    void BitBtn1Click();
    // Deletes the current partner after asking, unless a bill names it or it holds advance money.
    void DelRecord() override;

    QSplitter* splitter = nullptr;
    QTreeWidget* tvType = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void LoadData() override;
};

}  // namespace zv
