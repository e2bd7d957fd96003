/*
 * Drives one entry form through a bill's life. newBill or open sets the mode and fills the public
 * header and grid. setPartner and changed mark unsaved edits. buttons derives what may be used
 * from the mode, the saved_ and audited_ flags and the operator's rights. save and audit send the
 * bill through the context's bill-actions service. The flags mode_, saved_, audited_, dirty_ and
 * lastFault_ are shared by every step, so newBill or open must come first, and audit only works
 * once save has stored the bill in this form.
 */
#include "bills/EntryFlow.h"

#include "bills/BillRights.h"
#include "bills/EntryRules.h"
#include "bills/EntrySave.h"
#include "schema/BillKinds.h"
#include "schema/Numbering.h"
#include "services/Error.h"

namespace zv::bills {

namespace {

const Money kOne = Money::fromRaw(Money::Scale);

// Picks the message box by the text's box kind: Info and Error get their own boxes, and any other
// kind falls back to a warning.
void show(Prompter& p, const schema::BillText& t, const QString& text) {
    switch (t.box) {
        case schema::BillText::Box::Info:
            p.ShowInfo(text, kCaptionInfo);
            break;
        case schema::BillText::Box::Error:
            p.ShowError(text, kCaptionError);
            break;
        default:
            p.ShowWarning(text, kCaptionWarning);
            break;
    }
}

}  // namespace

// grid is declared before ctx_ and formats_, so it is built from the context parameter's settings
// rather than from the members. Without a today function, the current date is used.
EntryFlow::EntryFlow(const BillContext& context, const EntryKind& kind, Prompter& prompter,
                     std::function<QDate()> today)
    : grid(kind, EntryFormats::of(context.settings)),
      ctx_(context),
      kind_(&kind),
      prompter_(prompter),
      today_(today ? std::move(today) : [] { return QDate::currentDate(); }),
      formats_(EntryFormats::of(context.settings)) {}

// False when the kind's code has no schema bill kind; otherwise the operator's right for that
// action decides.
bool EntryFlow::may(int action) const {
    const schema::BillKind* k = schema::billKindByCode(kind_->code);
    return k && mayActOn(ctx_.op, *k, 0, static_cast<BillAction>(action));
}

// Header and grid are reset before the number is drawn, so a failed draw leaves an empty form with
// no bill code. The bill discount starts as the text "0".
bool EntryFlow::newBill() {
    mode_ = TOpType::otAdd;
    saved_ = audited_ = dirty_ = false;
    lastFault_.reset();
    header = EntryHeader{};
    header.date = today_();
    header.handler = ctx_.handler();
    header.discountText = QStringLiteral("0");
    grid.clear();
    const schema::BillKind* k = schema::billKindByCode(kind_->code);
    try {
        // The provisional number comes from the kind's header table and BillCode column, with the
        // first prefix and the new date. The repository replaces it at save time.
        header.billCode = nextBillCode(*ctx_.db, k->headerTable, QStringLiteral("BillCode"),
                                       k->prefixes.value(0), header.date);
    } catch (const Error& e) {
        // The kind's own failure text, when it has one, goes on the line above the service's
        // message.
        prompter_.ShowError(kind_->newFailed.isEmpty() ? e.message() : kind_->newFailed + u'\n' + e.message(),
                            kCaptionError);
        return false;
    }
    return true;
}

bool EntryFlow::open(TOpType mode, const QString& billCode) {
    if (mode == TOpType::otAdd) return newBill();
    // When open fails, the previous header, grid and flags are kept, because the state is reset
    // only after the bill has loaded.
    std::optional<StoredBill> bill = ctx_.actions->repository().load(kind_->code, billCode.trimmed());
    if (!bill) {
        if (!kind_->readFailed.isEmpty()) prompter_.ShowError(kind_->readFailed, kCaptionError);
        return false;
    }
    // A bill stored with more lines than the grid holds (by another program) would lose the rest when
    // saved from here: it can be viewed, not changed.
    if (mode == TOpType::otEdit && bill->lines.size() > EntryGrid::kLines) {
        prompter_.ShowWarning(entryText::kTooManyLines.arg(EntryGrid::kLines), kCaptionWarning);
        return false;
    }
    mode_ = mode;
    saved_ = audited_ = dirty_ = false;
    lastFault_.reset();
    entryRules(*kind_).load(*ctx_.db, *kind_, *bill, formats_, header, grid);
    // Only a change recomputes the amounts under the current formats; a view shows the lines as
    // loaded.
    if (mode == TOpType::otEdit) recalculate();
    return true;
}

void EntryFlow::setPartner(const std::optional<PartnerChoice>& choice) {
    // A missing choice or a blank code empties the partner, including its discount.
    if (!choice || choice->code.trimmed().isEmpty()) {
        header.partner = EntryPartner{};
    } else {
        EntryPartner p;
        p.code = choice->code.trimmed();
        p.name = choice->name;
        p.ysMoney = choice->ysMoney;
        p.yfMoney = choice->yfMoney;
        // The stored record overrides the picker's balances. Without a record, the picker's
        // balances stay and the discount keeps its default of 1.
        if (std::optional<EntryPartner> stored = partnerInfo(*ctx_.db, p.code)) {
            p.addr = stored->addr;
            p.phone = stored->phone;
            p.man = stored->man;
            p.discount = stored->discount;
            p.ysMoney = stored->ysMoney;
            p.yfMoney = stored->yfMoney;
        }
        header.partner = p;
    }
    changed();
}

void EntryFlow::recalculate() {
    entryRules(*kind_).recalculate(grid, formats_);
}

void EntryFlow::changed() {
    // Once the bill is stored in this form, later edits no longer mark it dirty, and mayClose lets
    // the form close without asking.
    if (mode_ != TOpType::otView && !saved_) dirty_ = true;
}

EntryButtons EntryFlow::buttons() const {
    EntryButtons b;
    // The view mode offers no button; editing false also hides the picker.
    if (mode_ == TOpType::otView) {
        b.editing = false;
        return b;
    }
    const bool mayAdd = may(int(BillAction::Add));
    const bool mayAudit = may(int(BillAction::Audit));
    // A new bill needs the Add right to be saved and a stored one needs the Change right. Because
    // save is offered only before the first save, save() cannot store the bill twice.
    const bool maySave = may(int(mode_ == TOpType::otAdd ? BillAction::Add : BillAction::Change));
    if (!saved_) {
        b.save = maySave;
        b.audit = mayAudit;
        b.grid = true;
        b.clean = mode_ == TOpType::otAdd;
    } else {
        b.audit = mayAudit && !audited_;
        b.add = mode_ == TOpType::otAdd && mayAdd;
    }
    return b;
}

bool EntryFlow::auditBill() {
    const schema::BillKind* k = schema::billKindByCode(kind_->code);
    const schema::BillTexts& t = schema::textsOf(*k);
    const ActionResult r = ctx_.actions->audit(ctx_.op, kind_->code, header.billCode);
    if (r.ok()) {
        audited_ = true;
        return true;
    }
    // A missing bill shows the kind's not-saved text, and a failure shows its audit-failed text
    // with the service's detail. Any other refusal shows the service's own message, if it has one.
    if (r.status == ActionResult::Status::NotFound)
        show(prompter_, t.notSaved, t.notSaved.text);
    else if (r.status == ActionResult::Status::Failed)
        show(prompter_, t.entryAuditFailed, t.entryAuditFailed.with(r.detail));
    else if (!r.message.isEmpty())
        show(prompter_, r.message, r.text());
    return false;
}

bool EntryFlow::save() {
    lastFault_.reset();
    // The button state is checked first, so a save without the right fails silently, without
    // running any check.
    if (mode_ == TOpType::otView || !buttons().save) return false;
    // The questions are asked one by one; the first No ends the save with the focus on that line.
    const auto ask = [this](const QList<StockQuestion>& questions) {
        for (const StockQuestion& q : questions) {
            if (!prompter_.AskYesNo(q.text, kCaptionQuestion)) {
                // The focus goes to the declined row's quantity cell. The attempt then returns
                // Declined, which shows no further message.
                lastFault_ = CheckFault{CheckFault::Field::Cell, q.row, kind_->quantityColumn, q.text};
                return false;
            }
        }
        return true;
    };
    const SaveAttempt attempt =
        saveEntryBill(ctx_, *kind_, header, grid, formats_, mode_ == TOpType::otAdd, ask,
                      [this](const QString& c) { return goodsExists(*ctx_.db, c); });
    using S = SaveAttempt::Status;
    switch (attempt.status) {
        case S::Overflow: {
            const AmountFault& o = *attempt.overflow;
            // Row 0 stands for the bill's discount, so the focus goes to the discount field. Any
            // other row names its cell and the amount that went out of range.
            lastFault_ =
                o.row > 0 ? CheckFault{CheckFault::Field::Cell, o.row, o.column,
                                       QStringLiteral("第 %1 行：%2超出金额的范围，请检查数量、单价和折扣。")
                                           .arg(o.row)
                                           .arg(o.what)}
                          : CheckFault{CheckFault::Field::Discount, 0, 0,
                                       QStringLiteral("优惠金额%1超出金额的范围。").arg(o.what)};
            prompter_.ShowWarning(lastFault_->text, kCaptionWarning);
            return false;
        }
        case S::Refused:
            lastFault_ = attempt.fault;
            prompter_.ShowWarning(lastFault_->text, kCaptionWarning);
            return false;
        case S::Declined:
            return false;
        case S::Failed:
            prompter_.ShowError(attempt.error, kCaptionError);
            return false;
        case S::NotSaved: {
            const ActionResult& r = attempt.action;
            if (r.status == ActionResult::Status::Failed)
                prompter_.ShowWarning(entryText::kSaveError + r.detail, kCaptionWarning);
            else if (!r.message.isEmpty())
                show(prompter_, r.message, r.text());
            // The generic failure box always follows any warning that carries the service's
            // detail.
            prompter_.ShowError(entryText::kSaveFailed, kCaptionError);
            return false;
        }
        case S::Saved:
            break;
    }
    const ActionResult& r = attempt.action;
    // The stored number replaces the provisional one drawn at opening.
    header.billCode = r.billCode;
    saved_ = true;
    dirty_ = false;

    // Without the audit right the bill stays a draft. With SaveAndSh the audit runs at once;
    // otherwise the user is asked.
    if (!may(int(BillAction::Audit))) {
        prompter_.ShowInfo(entryText::kDraftSaved, kCaptionInfo);
    } else if (ctx_.settings.SaveAndSh) {
        if (!auditBill()) {
            prompter_.ShowError(entryText::kSaveAuditFailed, kCaptionError);
            // The bill is stored even when its audit fails, so the result is true, but the print
            // step is skipped.
            return true;
        }
        prompter_.ShowInfo(entryText::kSavedAndAudited, kCaptionInfo);
    } else if (prompter_.AskYesNo(entryText::kAskAudit, kCaptionQuestion)) {
        if (!auditBill()) {
            prompter_.ShowError(entryText::kSaveAuditFailed, kCaptionError);
            return true;
        }
        prompter_.ShowInfo(entryText::kAudited, kCaptionInfo);
    }
    // Printing happens only after a save that succeeded and any audit that worked, and only if the
    // form handed over a print function.
    if (ctx_.settings.SavedPopPrint && print) print();
    return true;
}

bool EntryFlow::audit() {
    if (mode_ == TOpType::otView || !buttons().audit) return false;
    // The audit button is offered before saving when the right allows it, so this warning explains
    // why nothing happens.
    if (!saved_) {
        prompter_.ShowWarning(entryText::kNotSavedHere, kCaptionWarning);
        return false;
    }
    if (!auditBill()) {
        prompter_.ShowError(entryText::kAuditRetry, kCaptionError);
        return false;
    }
    prompter_.ShowInfo(entryText::kAuditDone, kCaptionInfo);
    return true;
}

bool EntryFlow::startNext() {
    // The add button exists only after a new bill has been saved, so a change or view window
    // cannot start a new bill.
    if (!buttons().add) return false;
    return newBill();
}

bool EntryFlow::mayClose() {
    if (!dirty_ || saved_ || mode_ == TOpType::otView) return true;
    return prompter_.AskYesNo(entryText::kDiscardChanges, kCaptionQuestion);
}

}  // namespace zv::bills
