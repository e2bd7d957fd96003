/*
 * Builds the partner page: the base list page gains a type tree on its left and a mnemonic-code
 * button beside search. Choosing a node reruns the listing, filtered on CusType by the node's
 * stored type, or unfiltered for the root; a new partner starts with that type. Delete checks
 * whether the current partner is in use, asks, removes it through PartnerService and refreshes
 * with the current conditions.
 */
#include "masterdata/ui/TfrmZlCustom.h"

#include "masterdata/Partners.h"
#include "masterdata/Recode.h"
#include "masterdata/ui/TfrmEditCustom.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zv {

namespace {

// The partner type a node lists, kept on the node; the root keeps none.
constexpr int kTypeRole = Qt::UserRole + 1;

}  // namespace

TfrmZlCustom::TfrmZlCustom(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoLeftManager(partnerListPage(), context, parent) {
    // A new partner starts with the type of the node chosen in the tree.
    setRecordDialog([this, ctx = context](QWidget* p) {
        auto* dialog = new TfrmEditCustom(ctx, p);
        if (const QTreeWidgetItem* item = tvType->currentItem())
            dialog->setProposedType(item->data(0, kTypeRole).toString());
        return dialog;
    });

    // Import comes with the spreadsheet import; until then the button is shown but does nothing.
    btnPrint->setVisible(true);
    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setIconText(QStringLiteral("导入"));
    btnPrint->setEnabled(false);
    btnPrint->setToolTip(QStringLiteral("该功能尚未提供。"));

    tvType = new QTreeWidget(this);
    tvType->setObjectName(QStringLiteral("tvType"));
    tvType->setHeaderHidden(true);
    tvType->setAccessibleName(QStringLiteral("往来单位类型"));
    tvType->setMinimumWidth(140);
    // Each child node stores its partner type under kTypeRole; typeChanged treats a node without
    // one as listing all partners.
    auto* root = new QTreeWidgetItem(tvType, {QStringLiteral("所有分类")});
    namespace txt = masterdata::partnerText;
    for (const auto& [caption, type] : {std::pair{QStringLiteral("我的客户"), txt::kTypeCustomer},
                                        std::pair{QStringLiteral("我的供应商"), txt::kTypeSupplier},
                                        std::pair{QStringLiteral("其它往来单位"), txt::kTypeOther}}) {
        auto* node = new QTreeWidgetItem(root, {caption});
        node->setData(0, kTypeRole, type);
    }
    tvType->expandAll();
    // The root is made current before the signal is connected, so building the tree lists nothing;
    // LoadData gives the first listing.
    tvType->setCurrentItem(root);
    connect(tvType, &QTreeWidget::currentItemChanged, this, [this] { typeChanged(); });

    BitBtn1 = new QPushButton(QStringLiteral("生成拼音简码"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmZlCustom::BitBtn1Click);
    // The button joins the search row only when that row's layout is a QHBoxLayout; otherwise it
    // has no layout to sit in.
    if (auto* row = qobject_cast<QHBoxLayout*>(btnSearch->parentWidget()->layout())) row->addWidget(BitBtn1);

    // The grid is taken out of the body and put back at the same index inside the splitter, so the
    // widgets around it keep their order.
    const int gridAt = body()->indexOf(DBGrid);
    body()->removeWidget(DBGrid);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tvType);
    splitter->addWidget(DBGrid);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 820});
    body()->insertWidget(gridAt, splitter, 1);
}

void TfrmZlCustom::LoadData() {
    tvType->expandAll();
    RefreshRecord();
}

void TfrmZlCustom::typeChanged() {
    const QTreeWidgetItem* item = tvType->currentItem();
    const QString type = item ? item->data(0, kTypeRole).toString() : QString();
    if (type.isEmpty()) {
        RefreshRecord();
        return;
    }
    // For example, the 我的供应商 node lists only rows whose CusType equals txt::kTypeSupplier.
    RefreshRecord([type](Select& s) { s.equals(QStringLiteral("CusType"), type); });
}

void TfrmZlCustom::DelRecord() {
    namespace txt = masterdata::partnerText;
    if (!model()->isActive() || model()->rowCount() == 0) {
        prompter().ShowWarning(txt::kNoRecord, kCaptionWarning);
        return;
    }
    const QString code = currentKey();
    if (code.isEmpty()) return;
    const Permissions& rights = permissions();
    const Operator op{rights.operCode(), context().operName, rights};
    masterdata::PartnerService partners(*context().db);
    try {
        // A partner a bill names, or one holding advance money, stays; the service tests again when it
        // deletes, in case a bill named it while the question was open.
        if (partners.inUse(code)) {
            prompter().ShowWarning(txt::kInUse, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        // A failed in-use check shows kDeleteFailed with the error text and deletes nothing.
        prompter().ShowError(txt::kDeleteFailed + errorText(e), kCaptionError);
        return;
    }
    if (!prompter().AskYesNo(txt::kDeleteQuestion, kCaptionQuestion)) return;
    const masterdata::PartnerResult result = partners.remove(op, code);
    result.notice.show(prompter());
    // NotFound also refreshes, since the partner is gone from the table either way.
    if (result.ok() || result.status == masterdata::PartnerResult::Status::NotFound)
        RefreshRecord(currentConditions());
}

void TfrmZlCustom::BitBtn1Click() {
    // recodeShown recomputes codes for the partners listed; the two texts are its messages for no
    // records and for a withheld right.
    recodeShown(masterdata::RecodeSet::Partners, masterdata::partnerText::kNoRecordRecode,
                masterdata::partnerText::kRightWithheld);
}

}  // namespace zv
