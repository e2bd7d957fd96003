/*
 * Defines the six name lists as one static table, and a service that reads and changes one of them
 * through Db. attributeList finds a table entry by its type number, and the service keeps a
 * reference to that entry, which the function-local static keeps alive. names builds its SELECT
 * from the entry's table and column. add, rename and remove turn a database Error into a Failed
 * result instead of throwing. They announce the table and name only after a write succeeds.
 */
#include "masterdata/AttributeLists.h"

#include <QSqlQuery>

#include <stdexcept>
#include <string>

namespace zv::masterdata {

namespace {

using Status = AttributeResult::Status;

// Captions and prompts come from UTF-16 literals because they hold Chinese text. Table, column and
// module names are plain identifiers, so Latin-1 is enough for them.
AttributeList entry(int type, const char16_t* caption, const char* table, const char* column,
                    const char16_t* addPrompt, const char16_t* modifyPrompt, const char* module) {
    return {type,
            QString::fromUtf16(caption),
            QString::fromLatin1(table),
            QString::fromLatin1(column),
            QString::fromUtf16(addPrompt),
            QString::fromUtf16(modifyPrompt),
            QString::fromLatin1(module)};
}

// Keeps the name the caller passed and shows the database's message as an error notice.
AttributeResult failed(const QString& name, const Error& e) {
    return {Status::Failed, name, Notice::error(e.message())};
}

}  // namespace

const QList<AttributeList>& attributeLists() {
    // Built on the first call and never rebuilt, so the references handed out by attributeList
    // stay valid.
    static const QList<AttributeList> lists{
        entry(1, u"商品颜色管理", "ZlSpColor", "SpColor", u"新增商品颜色", u"输入新的商品颜色", "mmColor"),
        entry(2, u"商品品牌管理", "ZlSpPinPai", "SpPinPai", u"新增商品品牌", u"输入新的商品品牌", "mmPinPai"),
        entry(3, u"商品规格管理", "ZlSpKg", "SpKg", u"新增商品规格", u"输入新的商品规格", "mmKg"),
        entry(4, u"出入库类型管理", "ZlInOutType", "ClassName", u"新增出入库类型", u"输入新的出入库类型",
              "mmInOutType"),
        entry(5, u"结算方式管理", "ZlMoneyType", "MoneyType", u"新增结算方式", u"输入新的结算方式",
              "mmMoneyType"),
        entry(6, u"计量单位管理", "ZlDW", "DWName", u"新增计量单位", u"输入新的计量单位", "mmDW"),
    };
    return lists;
}

const AttributeList& attributeList(int tableType) {
    for (const AttributeList& l : attributeLists())
        if (l.tableType == tableType) return l;
    // Any number outside the table, such as 0 or 7, ends here.
    throw std::invalid_argument("no attribute list of type " + std::to_string(tableType));
}

AttributeListService::AttributeListService(Db& db, int tableType)
    : db_(db), list_(attributeList(tableType)) {}

QStringList AttributeListService::names() {
    QStringList out;
    // Table and column come from the fixed table above, never from input, which is why they are
    // spliced in with arg rather than bound.
    QSqlQuery q = db_.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(list_.column, list_.table, db_.dialect().bytewise(list_.column)));
    while (q.next()) out << q.value(0).toString();
    return out;
}

AttributeResult AttributeListService::add(const QString& name) {
    const QString n = name.trimmed();
    // A blank or all-space name returns before any database access, carrying the empty trimmed
    // name.
    if (n.isEmpty()) return {Status::Nothing, n, {}};
    try {
        // The name is the key: a name stored meanwhile by another workstation makes the insert change
        // nothing, and is refused like one found in the list.
        if (db_.execAffected(QStringLiteral("INSERT INTO %1 (%2) VALUES (?) ON CONFLICT (%2) DO NOTHING")
                                 .arg(list_.table, list_.column),
                             {n}) != 1)
            return {Status::Exists, n, Notice::error(attributeText::kExists)};
        // Reached only when exactly one row was inserted.
        db_.announce(list_.table, n);
    } catch (const Error& e) {
        return failed(n, e);
    }
    return {Status::Done, n, {}};
}

AttributeResult AttributeListService::rename(const QString& oldName, const QString& newName) {
    const QString to = newName.trimmed();
    // oldName is compared untrimmed, so it must be the stored name exactly. Renaming "Red" to "
    // Red " trims to "Red" and does nothing.
    if (to.isEmpty() || to == oldName) return {Status::Nothing, oldName, {}};
    try {
        // The existence check and the update belong to one savepoint. Each early return leaves
        // before commit.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // Because to differs from oldName, a hit here is always another row.
        if (db_.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(list_.table, list_.column), {to}))
            return {Status::Exists, oldName, Notice::error(attributeText::kExists)};
        // Zero affected rows means no row holds oldName any more.
        if (db_.execAffected(
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(list_.table, list_.column),
                {to, oldName}) != 1)
            return {Status::NotFound, oldName, Notice::warning(attributeText::kGone)};
        db_.announce(list_.table, to);
        t.commit();
    } catch (const Error& e) {
        return failed(oldName, e);
    }
    // On success the result carries the new trimmed name, not the old one.
    return {Status::Done, to, {}};
}

// The name is not trimmed; it must match the stored name byte for byte.
AttributeResult AttributeListService::remove(const QString& name) {
    try {
        if (db_.execAffected(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(list_.table, list_.column),
                             {name}) != 1)
            return {Status::NotFound, name, Notice::warning(attributeText::kGone)};
        db_.announce(list_.table, name);
    } catch (const Error& e) {
        return failed(name, e);
    }
    return {Status::Done, name, {}};
}

}  // namespace zv::masterdata
