#include "app/ui/TfrmMain.h"

#include "services/Session.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zv {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    const Session& s = session();
    const QString mode = s.dbType == DbType::PostgreSQL ? QStringLiteral("网络版") : QStringLiteral("单机版");
    setWindowTitle(kAppTitle + QStringLiteral(" - [") + s.AccountSetName + QStringLiteral("]"));
    resize(900, 600);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    lblOpened_ = new QLabel(central);
    lblOpened_->setObjectName(QStringLiteral("lblOpened"));
    lblOpened_->setAlignment(Qt::AlignCenter);
    lblOpened_->setText(QStringLiteral("账套【%1】已打开（%2）。").arg(s.AccountSetName, mode));
    QFont f = lblOpened_->font();
    f.setPointSize(f.pointSize() + 4);
    lblOpened_->setFont(f);
    layout->addStretch(1);
    layout->addWidget(lblOpened_);
    layout->addStretch(1);
    setCentralWidget(central);

    statusBar()->addWidget(new QLabel(QStringLiteral("账套：") + s.AccountSetName, this));
    statusBar()->addWidget(new QLabel(mode, this));
    if (!s.CompanyName.isEmpty()) statusBar()->addWidget(new QLabel(s.CompanyName, this));
}

}  // namespace zv
