#pragma once

#include "services/Db.h"
#include "services/Permissions.h"

#include <QString>
#include <QStringList>

namespace zv::masterdata {

// The records that carry a mnemonic code (IMCode) computed from their name.
enum class RecodeSet { Goods, Partners, Employees };

// Where a set keeps its codes, and the right that allows recomputing them: the list page's module and
// its "生成拼音简码" button (BitBtn1).
struct RecodeTable {
    QString table;       // ZlSpInfo, ZlCustom, ZlEmployee
    QString keyColumn;   // SpCode, CusCode, EmpCode
    QString nameColumn;  // SpName, CusName, EmpName
    QString module;      // mmSpInfo, mmCustom, mmEmp
};
const RecodeTable& recodeTable(RecodeSet set);

// The mnemonic code of a record's name, as the dialogs show it and the recode stores it (cut to the
// column's 20 characters when written): PinyinCode with "?" for a character without a reading.
QString mnemonicCode(const QString& name);

struct RecodeResult {
    enum class Status {
        Done,
        RightWithheld,  // the operator may not use the page's "生成拼音简码" button
    };
    Status status = Status::Done;
    int rows = 0;  // rows whose code was written

    bool ok() const { return status == Status::Done; }
};

// Recomputes IMCode from the name of every row of the set, in one transaction (the caller's when one is
// open): all rows get their new code or, when a statement fails, none. The operator needs the page's
// module and its button. A row whose name another connection changes meanwhile keeps the code written
// with that change.
RecodeResult recodeAll(Db& db, const Operator& op, RecodeSet set);
// The same for the rows with these codes (the rows a list shows); a code without a row is passed over.
RecodeResult recodeCodes(Db& db, const Operator& op, RecodeSet set, const QStringList& codes);

}  // namespace zv::masterdata
