#pragma once

#include <QComboBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QGridLayout;

namespace zv {

// The value box of a filter: a combo whose drop-down opens a picker (the value it returns replaces the
// text; a picker closed without a choice returns nullopt, and the box then empties or keeps its text,
// as the filter says), or, with fixed items, the usual list.
class PickerComboBox : public QComboBox {
    Q_OBJECT
public:
    using Pick = std::function<std::optional<QString>()>;
    explicit PickerComboBox(QWidget* parent = nullptr);

    void setPick(Pick pick, bool keepOnCancel) {
        pick_ = std::move(pick);
        keepOnCancel_ = keepOnCancel;
    }
    void showPopup() override;

private:
    Pick pick_;
    bool keepOnCancel_ = false;
};

// One filter of a report's left panel: a check box captioned with the filter's name (btn<name>) and
// its value box (cbb<name>), enabled while the box is ticked. The filter takes part only while it is
// ticked and its text is not blank (value()).
class FilterPair : public QObject {
    Q_OBJECT
public:
    // typing: whether the user may type a value (else it comes from the picker or the items only).
    FilterPair(const QString& name, const QString& caption, bool typing, QWidget* parent);

    // Fixed items (the audit state) instead of a picker; the first is chosen.
    void setItems(const QStringList& items);
    void setPick(PickerComboBox::Pick pick, bool keepOnCancel = false) {
        combo_->setPick(std::move(pick), keepOnCancel);
    }
    // Adds the pair as one row of a two-column grid.
    void addTo(QGridLayout* grid, int row);

    QCheckBox* check() const { return check_; }
    PickerComboBox* combo() const { return combo_; }
    QString caption() const;
    // The trimmed text while ticked; empty otherwise.
    QString value() const;
    void setValue(const QString& text);

private:
    QCheckBox* check_;
    PickerComboBox* combo_;
};

}  // namespace zv
