/*
 * Manages fee items, whose rows are keyed by a database-generated ID and named by FeeName.
 * FeeItemService checks the operator's right on kModule before each write and reports through
 * RecordResult notices. feeItemListPage gives the list page definition that remove passes to the
 * shared deleteListRecord. insert re-checks the name inside a savepoint before inserting and reads
 * back the new ID. update does not re-check uniqueness.
 */
#include "masterdata/FeeItems.h"

#include "services/ControlNames.h"

#include <QDateTime>
#include <QSqlQuery>

namespace zv::masterdata {

const QString FeeItemService::kModule = QStringLiteral("mmFeeClass");

namespace {

using Status = RecordResult::Status;

// The list shows name, operator and input time, ordered by ID, and opens frmEditFeeClass for
// editing.
ListPageDef makeFeePage() {
    ListPageDef d;
    d.formName = QStringLiteral("frmZlFeeClass");
    d.caption = feeText::kCaption;
    d.module = FeeItemService::kModule;
    d.table = QStringLiteral("ZlFeeClass");
    d.from = QStringLiteral("ZlFeeClass");
    d.key = QStringLiteral("ID");
    d.columns = {
        ListColumn{QStringLiteral("ID"), QString(), FieldKind::Integer, true, NumberFormat::None},
        ListColumn{QStringLiteral("FeeName"), QStringLiteral("费用名称"), FieldKind::Text, false,
                   NumberFormat::None},
        ListColumn{QStringLiteral("OperMan"), QStringLiteral("操作员"), FieldKind::Text, false,
                   NumberFormat::None},
        ListColumn{QStringLiteral("InputDate"), QStringLiteral("录入时间"), FieldKind::DateTime, false,
                   NumberFormat::None},
    };
    d.orderBy = QStringLiteral("ID");
    d.dialogForm = QStringLiteral("frmEditFeeClass");
    d.noRecordText = feeText::kNoRecord;
    d.deleteQuestion = feeText::kDeleteQuestion;
    return d;
}

// Insert passes 0 because no row and no ID exist yet.
RecordResult withheld(qint64 id) {
    return {Status::RightWithheld, id, Notice::warning(recordText::kRightWithheld), RecordInput::None};
}

RecordResult saveFailed(qint64 id, const Error& e) {
    return {Status::Failed, id, Notice::warning(recordText::kSaveFailed + e.message()), RecordInput::None};
}

// A blank name sends focus back to the name input.
RecordResult blank(qint64 id) {
    return {Status::Blank, id, Notice::warning(feeText::kNameBlank), RecordInput::Name};
}

}  // namespace

// Only adding looks for a duplicate name, so an edit that renames onto an existing name passes
// this check.
RecordCheck FeeItemService::checkInput(const FeeItem& r, bool adding, Prompter& p) {
    if (r.FeeName.trimmed().isEmpty()) {
        p.ShowWarning(feeText::kNameBlank, kCaptionWarning);
        return {false, RecordInput::Name, false};
    }
    // nameExists trims before comparing, so " Rent " matches a stored "Rent".
    if (adding && nameExists(r.FeeName)) {
        p.ShowWarning(feeText::kNameTaken, kCaptionWarning);
        return {false, RecordInput::Name, true};
    }
    return {};
}

RecordResult FeeItemService::insert(const Operator& op, const FeeItem& r) {
    if (!op.may(kModule, controls::btnAdd)) return withheld(0);
    if (r.FeeName.trimmed().isEmpty()) return blank(0);
    try {
        // The duplicate check and the insert share one savepoint, and only a successful insert
        // commits.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // Another workstation may have added the name since the dialog's check.
        if (nameExists(r.FeeName))
            return {Status::Taken, 0, Notice::warning(feeText::kNameTaken), RecordInput::Name};
        // The dialect's RETURNING clause hands back the generated ID, which the Done result then
        // carries.
        const qint64 id = db_.insertReturningId(
            QStringLiteral("INSERT INTO ZlFeeClass (FeeName, OperMan, InputDate) VALUES (?, ?, ?)") +
                Dialect::returning(QStringLiteral("ID")),
            {sqlv::text(r.FeeName.trimmed()), sqlv::text(op.name.trimmed()),
             sqlv::dateTime(QDateTime::currentDateTime())});
        // The new ID is announced as text so listeners receive it the same way as string keys.
        db_.announce(QStringLiteral("ZlFeeClass"), QString::number(id));
        t.commit();
        return {Status::Done, id, {}, RecordInput::None};
    } catch (const Error& e) {
        return saveFailed(0, e);
    }
}

RecordResult FeeItemService::update(const Operator& op, const FeeItem& r) {
    if (!op.may(kModule, controls::btnMod)) return withheld(r.ID);
    if (r.FeeName.trimmed().isEmpty()) return blank(r.ID);
    try {
        // OperMan becomes the current operator and InputDate is kept. A count other than 1 means
        // the ID is gone.
        if (db_.execAffected(QStringLiteral("UPDATE ZlFeeClass SET FeeName = ?, OperMan = ? WHERE ID = ?"),
                             {sqlv::text(r.FeeName.trimmed()), sqlv::text(op.name.trimmed()), r.ID}) != 1)
            return {Status::NotFound, r.ID, Notice::warning(feeText::kGone), RecordInput::None};
        db_.announce(QStringLiteral("ZlFeeClass"), QString::number(r.ID));
    } catch (const Error& e) {
        return saveFailed(r.ID, e);
    }
    return {Status::Done, r.ID, {}, RecordInput::None};
}

RecordResult FeeItemService::remove(const Operator& op, qint64 id) {
    if (!op.may(kModule, controls::btnDel)) return withheld(id);
    try {
        // Only Missing is reported as NotFound; every other result of deleteListRecord counts as
        // Done.
        if (deleteListRecord(db_, feeItemListPage(), QString::number(id), op.rights) == DeleteResult::Missing)
            return {Status::NotFound, id, Notice::warning(feeText::kGone), RecordInput::None};
    } catch (const Error& e) {
        return {Status::Failed, id, Notice::error(recordText::kDeleteFailed + e.message()),
                RecordInput::None};
    }
    return {Status::Done, id, {}, RecordInput::None};
}

std::optional<FeeItem> FeeItemService::load(qint64 id) {
    // Only ID and name are loaded; operator and input time are not part of FeeItem.
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ID, FeeName FROM ZlFeeClass WHERE ID = ?"), {id});
    if (!q.next()) return std::nullopt;
    return FeeItem{q.value(0).toLongLong(), q.value(1).toString()};
}

bool FeeItemService::nameExists(const QString& name) {
    // A single matching row answers the question, so the query stops at one.
    return db_.exists(QStringLiteral("SELECT 1 FROM ZlFeeClass WHERE FeeName = ?") + Dialect::limit(1),
                      {name.trimmed()});
}

const ListPageDef& feeItemListPage() {
    // Built once on first use and shared by the service and the list code.
    static const ListPageDef page = makeFeePage();
    return page;
}

}  // namespace zv::masterdata
