#pragma once

#include "services/AuditState.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QString>

class QButtonGroup;

namespace zv {

// A titled group of radio buttons choosing which bills count by their audit: one radio for the audited
// bills, one for the drafts and one for all, each with the object name and caption its page gives it.
// The page may add radios of its own (an invoice filter); all radios of the group are exclusive.
//
// clicked and changed report the operator's choice; setState checks a radio without either.
class AuditOptions : public QGroupBox {
    Q_OBJECT
public:
    // The object name and caption of one radio.
    struct Choice {
        QString name;
        QString caption;
    };

    AuditOptions(const QString& title, const Choice& audited, const Choice& draft, const Choice& all,
                 QWidget* parent = nullptr);

    // The audit radio checked; All when none of the three is (no radio, or one the page added).
    AuditState state() const;
    // Checks the radio of that state.
    void setState(AuditState state);
    // The radio of that state.
    QRadioButton* radio(AuditState state) const;
    // A further radio under the others, in the same exclusive group.
    QRadioButton* addRadio(const QString& name, const QString& caption);
    // Every radio of the group, the three audit radios first.
    QButtonGroup* group() const { return group_; }

signals:
    // The operator clicked a radio of the group (an audit radio or one the page added).
    void clicked(QRadioButton* radio);
    // The operator chose the audit radio of that state.
    void changed(AuditState state);

private:
    QButtonGroup* group_ = nullptr;
    QRadioButton* radios_[3] = {};
};

}  // namespace zv
