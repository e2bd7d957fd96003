#pragma once

#include "services/ui/TfrmBase.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QTabWidget;
class QToolButton;

namespace zv {

// The home page: tabs of large buttons that repeat the main menu. A button clicks its menu item when
// the item is enabled (the operator's rights reach the home page through the menu), otherwise it tells
// the operator that the right is missing. An item flagged with the property "zvUnavailable" (a function
// not built yet), or one the main window does not know, leaves its button disabled.
// The page lives as long as the main window and refuses to be closed.
class TfrmUI : public TfrmBase {
    Q_OBJECT
public:
    // menuAction: the main window's menu item of a name (e.g. "mmSXCH"), or nullptr.
    explicit TfrmUI(std::function<QAction*(const QString&)> menuAction, QWidget* parent = nullptr);

    QTabWidget* uipage;

public slots:
    void reject() override {}  // Escape does not close the home page either

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Looks the menu items up again and enables or disables the buttons accordingly.
    void refreshButtons();

private:
    struct Button {
        QString item;  // the menu item it clicks
        QToolButton* button;
        QPointer<QAction> action;
    };

    void addTab(const QString& caption, const QList<QPair<QString, QString>>& buttons);
    void clickItem(const Button& b);

    std::function<QAction*(const QString&)> menuAction_;
    QList<Button> buttons_;
};

}  // namespace zv
