#pragma once

#include "bills/BillContext.h"
#include "bills/EntryBill.h"
#include "bills/EntryGrid.h"
#include "bills/EntryKinds.h"
#include "services/Prompter.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace zv::bills {

namespace entryText {
inline const QString kSaveFailed = QStringLiteral("保存失败");
inline const QString kDraftSaved = QStringLiteral("单据已成功存入草稿。");
inline const QString kSavedAndAudited = QStringLiteral("单据信息已保存并审核入账成功。");
inline const QString kAskAudit = QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？");
inline const QString kAudited = QStringLiteral("单据信息已审核入账成功。");
inline const QString kSaveAuditFailed = QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。");
inline const QString kNotSavedHere = QStringLiteral("单据未保存，不能执行审核过程。");
inline const QString kAuditDone = QStringLiteral("审核成功，本单据已生效！");
inline const QString kAuditRetry = QStringLiteral("审核失败，请关闭窗口重试。");
inline const QString kDeleteRow = QStringLiteral("是否真的要删除选中的信息行？删除后不能恢复。");
inline const QString kCleanGrid = QStringLiteral("确定要清除表格中的数据吗？");
inline const QString kDiscardChanges =
    QStringLiteral("本单据已修改但尚未保存，关闭窗口将放弃这些修改，是否关闭？");
inline const QString kSaveError = QStringLiteral("提示：");
inline const QString kTooManyLines = QStringLiteral("本单据的商品行超过%1行，不能在单据窗口中修改。");
}  // namespace entryText

// Which of the entry form's buttons can be used: each only when the bill's state and the operator's
// right both allow it.
struct EntryButtons {
    bool add = false;     // 开单
    bool save = false;    // 保存
    bool audit = false;   // 审核
    bool grid = false;    // lines can be typed, picked, deleted
    bool clean = false;   // 清除表格数据
    bool editing = true;  // 开单, 保存, 审核 and the picker are shown (false in the view mode)
};

// The headless part of a goods trade bill's entry form: header and grid as data, the bill number drawn
// at opening, the save with its checks and questions, the audit from the form, the next bill in the same
// window and the question before an unsaved change is discarded. Saves and audits go through the
// context's bill-actions service; every message goes through the prompter.
class EntryFlow {
public:
    EntryFlow(const BillContext& context, const EntryKind& kind, Prompter& prompter,
              std::function<QDate()> today = {});

    const EntryKind& kind() const { return *kind_; }
    const BillContext& context() const { return ctx_; }
    TOpType mode() const { return mode_; }
    const EntryFormats& formats() const { return formats_; }

    EntryHeader header;
    EntryGrid grid;

    // A new bill: a provisional number, today, the default handler, no partner, discount 1, empty grid.
    // False (after an error box) when the number cannot be drawn.
    bool newBill();
    // Loads a stored bill for a change or a view; false when there is none, and (after a warning) for a
    // change of a bill with more lines than the grid holds.
    bool open(TOpType mode, const QString& billCode);

    // The partner picker's choice: the partner's record data and discount; nullopt empties the partner.
    void setPartner(const std::optional<PartnerChoice>& choice);
    // Something the user typed, picked or deleted changed the bill.
    void changed();
    bool isDirty() const { return dirty_; }
    // Recomputes the lines' amounts.
    void recalculate();
    EntryGrid::Totals totals() const { return grid.totals(); }
    Money due() const { return amountDue(grid.totals().money, header.discountText); }

    // 保存: the checks (the first fault is shown and kept in lastFault), the stock questions, the save,
    // then, as the settings and the operator's audit right say, the audit and the print. True when the
    // bill was stored.
    bool save();
    // 审核.
    bool audit();
    // 开单: the next new bill in the same window.
    bool startNext();
    // Esc / 关闭: true when the form may close; a changed bill that is not stored asks first.
    bool mayClose();
    // 打印 is handed to the form (the report window); save() calls it with SavedPopPrint.
    std::function<void()> print;

    EntryButtons buttons() const;
    bool isSaved() const { return saved_; }  // stored in this form
    bool isAudited() const { return audited_; }
    const std::optional<CheckFault>& lastFault() const { return lastFault_; }

private:
    bool auditBill();
    bool may(int action) const;

    BillContext ctx_;
    const EntryKind* kind_;
    Prompter& prompter_;
    std::function<QDate()> today_;
    EntryFormats formats_;
    TOpType mode_ = TOpType::otAdd;
    bool saved_ = false;
    bool audited_ = false;
    bool dirty_ = false;
    std::optional<CheckFault> lastFault_;
};

}  // namespace zv::bills
