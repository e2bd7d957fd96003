#pragma once

#include "bills/EntryBill.h"
#include "services/ui/RefillingComboBox.h"

namespace zv {

class Db;

// The fund-account box of the money bills: a list that is not typed into, read again from ZlBank each
// time it opens (an account added meanwhile is offered), each account shown as "iID)BankName)BankCode".
// The chosen account travels as the item's values (number, name, account number), never parsed back
// from the text. A bill's stored account is shown as it was stored, also when the account has since
// changed or gone, until another one is chosen.
class FundAccountBox : public RefillingComboBox {
    Q_OBJECT
public:
    explicit FundAccountBox(Db* db, QWidget* parent = nullptr);

    // The chosen account; empty (id -1) when none is.
    bills::EntryAccount account() const;
    // Shows the account as the only item (the list is read when it opens); an empty one empties the box.
    void setAccount(const bills::EntryAccount& account);
    // Reads the accounts again, keeping the chosen one chosen.
    void reload();

private:
    void insertAccount(int at, const bills::EntryAccount& account);

    Db* db_;
};

}  // namespace zv
