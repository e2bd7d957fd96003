/*
 * Builds a titled box of exclusive radios. The three audit radios are made in the order Audited,
 * Draft, All and kept in radios_ by that index, and pages may add more. Every radio emits clicked,
 * and the audit radios also emit changed with their state.
 */
#include "services/ui/AuditOptions.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zv {

AuditOptions::AuditOptions(const QString& title, const Choice& audited, const Choice& draft,
                           const Choice& all, QWidget* parent)
    : QGroupBox(title, parent) {
    new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    const AuditState states[] = {AuditState::Audited, AuditState::Draft, AuditState::All};
    const Choice* choices[] = {&audited, &draft, &all};
    for (int i = 0; i < 3; ++i) {
        radios_[i] = addRadio(choices[i]->name, choices[i]->caption);
        const AuditState state = states[i];
        connect(radios_[i], &QRadioButton::clicked, this, [this, state] { emit changed(state); });
    }
}

AuditState AuditOptions::state() const {
    // Only Audited and Draft are tested, so a checked page-added radio, or none checked, reads as
    // All.
    for (AuditState s : {AuditState::Audited, AuditState::Draft})
        if (radio(s)->isChecked()) return s;
    return AuditState::All;
}

void AuditOptions::setState(AuditState state) {
    radio(state)->setChecked(true);
}

QRadioButton* AuditOptions::radio(AuditState state) const {
    // The constructor filled index i with the i-th of Audited, Draft, All, so this lookup matches
    // only while those enum values are 0, 1 and 2.
    return radios_[static_cast<int>(state)];
}

QRadioButton* AuditOptions::addRadio(const QString& name, const QString& caption) {
    auto* radio = new QRadioButton(caption, this);
    radio->setObjectName(name);
    layout()->addWidget(radio);
    group_->addButton(radio);
    connect(radio, &QRadioButton::clicked, this, [this, radio] { emit clicked(radio); });
    return radio;
}

}  // namespace zv
