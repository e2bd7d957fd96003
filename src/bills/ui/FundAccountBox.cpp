/*
 * A non-editable combo box that refills itself from bills::fundAccounts whenever RefillingComboBox
 * calls its refill hook. Each item keeps the account id, name and code in separate item-data
 * roles, and account() rebuilds the EntryAccount from those roles. reload keeps the current choice
 * by matching all three fields. If no fetched account matches, it puts the old choice back at the
 * top, so a stored account still shows after it has changed or been removed.
 */
#include "bills/ui/FundAccountBox.h"

#include "bills/EntrySettlement.h"
#include "services/Prompter.h"

namespace zv {

namespace {

// The item's values beside its text.
constexpr int kIdRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kCodeRole = Qt::UserRole + 2;

bool same(const bills::EntryAccount& a, const bills::EntryAccount& b) {
    // Name and code are compared after trimming, so padded database values still match the stored
    // choice.
    return a.id == b.id && a.name.trimmed() == b.name.trimmed() && a.code.trimmed() == b.code.trimmed();
}

}  // namespace

FundAccountBox::FundAccountBox(Db* db, QWidget* parent) : RefillingComboBox(parent), db_(db) {
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    setRefill([this] { reload(); });
}

bills::EntryAccount FundAccountBox::account() const {
    const int i = currentIndex();
    // No current item gives a default-constructed EntryAccount.
    if (i < 0) return {};
    return bills::EntryAccount{itemData(i, kIdRole).toLongLong(), itemData(i, kNameRole).toString(),
                               itemData(i, kCodeRole).toString()};
}

void FundAccountBox::insertAccount(int at, const bills::EntryAccount& account) {
    // The id goes in as the item's user data, which is the kIdRole read back in account().
    insertItem(at, account.display(), account.id);
    setItemData(at, account.name, kNameRole);
    setItemData(at, account.code, kCodeRole);
}

void FundAccountBox::setAccount(const bills::EntryAccount& account) {
    clear();
    if (account.isEmpty()) return;
    insertAccount(0, account);
    setCurrentIndex(0);
}

void FundAccountBox::reload() {
    if (!db_) return;
    const bills::EntryAccount chosen = account();
    QList<bills::EntryAccount> accounts;
    try {
        accounts = bills::fundAccounts(*db_);
    } catch (const std::exception& e) {
        // On a failed read the box keeps its old items and current choice.
        prompter().ShowError(errorText(e), kCaptionError);
        return;
    }
    clear();
    int current = -1;
    for (const bills::EntryAccount& a : accounts) {
        // count() here is the index the next item will get, because every item is appended at the
        // end.
        if (!chosen.isEmpty() && same(a, chosen)) current = count();
        insertAccount(count(), a);
    }
    // The stored choice stays as it was stored when its account has changed or gone.
    if (!chosen.isEmpty() && current < 0) {
        // The old choice goes in at index 0 above the fetched accounts and stays selected.
        insertAccount(0, chosen);
        current = 0;
    }
    setCurrentIndex(current);
}

}  // namespace zv
