/*
 * Lays out the left query page of a report window from the report's declaration and turns what the
 * user sets there into the filter state the base window runs with. The constructor builds, top to
 * bottom, the period boxes, the quick period choices, the shape selector, one filter pair per
 * declared filter, the audit radios and the run button. It then moves the base window's result
 * area into a splitter beside the page. today() anchors both the default period and every quick
 * choice. filterState() adds the chosen shape, the non-empty filter values and the audit state to
 * the base period.
 */
#include "reports/ui/TfrmBaseQueryLeftManager.h"

#include "masterdata/ui/TfrmEditSpClass.h"
#include "masterdata/ui/TfrmSelectCustom.h"
#include "masterdata/ui/TfrmSelectEmp.h"
#include "masterdata/ui/TfrmSelectSp.h"
#include "reports/Periods.h"
#include "services/ui/AuditOptions.h"
#include "services/ui/FilterPair.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zv {

namespace {

// The caption goes only into the accessible name, because the visible label is added separately by
// the caller and made the box's buddy.
QDateEdit* dateBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setAccessibleName(caption);
    return box;
}

// What the goods picker gives for a goods filter: the code, or the chosen goods' name, model or colour.
QString goodsField(reports::FilterKind kind, const GoodsChoice& g) {
    // Any kind other than the three named here, goods code included, gets the code.
    switch (kind) {
        case reports::FilterKind::GoodsName:
            return g.name;
        case reports::FilterKind::GoodsModel:
            return g.kg;
        case reports::FilterKind::GoodsColor:
            return g.color;
        default:
            return g.code;
    }
}

}  // namespace

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(const reports::Report& report,
                                                   const bills::BillContext& context,
                                                   const print::ReportContext& printing, QWidget* parent)
    : TfrmBaseQueryManager(report, context, printing, parent) {
    // The page is a tab holding a resizable scroll area whose panel carries the column layout, so
    // a long filter list scrolls instead of stretching the window.
    pgLeft = new QTabWidget(this);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tsLeft"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* panel = new QWidget;
    scroll->setWidget(panel);
    pgLeft->addTab(scroll, QStringLiteral("查询信息"));
    auto* column = new QVBoxLayout(panel);

    // The period.
    auto* dates = new QGridLayout;
    // Both boxes exist before the label loop so each label can take its box as buddy.
    dDate1 = dateBox(panel, "dDate1", QStringLiteral("开始日期"));
    dDate2 = dateBox(panel, "dDate2", QStringLiteral("结束日期"));
    int row = 0;
    // row keeps counting after the loop, so a month or year combo lands on the third grid row,
    // under the two dates.
    for (const auto& [label, box] :
         {std::pair{QStringLiteral("开始日期"), dDate1}, std::pair{QStringLiteral("结束日期"), dDate2}}) {
        auto* l = new QLabel(label, panel);
        l->setBuddy(box);
        dates->addWidget(l, row, 0);
        dates->addWidget(box, row++, 1);
    }
    // The choices are computed once and serve either as combo items or as quick radio captions.
    const QStringList choices = reports::periodChoices(this->report().periods);
    if (this->report().periods == reports::PeriodChoices::Months ||
        this->report().periods == reports::PeriodChoices::Years) {
        const bool months = this->report().periods == reports::PeriodChoices::Months;
        // A reference to the member pointer, so the new combo is stored in cbbMonth or cbbYear and
        // the other stays null.
        QComboBox*& box = months ? cbbMonth : cbbYear;
        box = new QComboBox(panel);
        box->setObjectName(months ? QStringLiteral("cbbMonth") : QStringLiteral("cbbYear"));
        box->addItems(choices);
        auto* l = new QLabel(QStringLiteral("统计期间"), panel);
        l->setBuddy(box);
        box->setAccessibleName(l->text());
        dates->addWidget(l, row, 0);
        dates->addWidget(box, row++, 1);
        // textActivated fires on a user's choice, even of the item already shown, so picking it
        // again reapplies the period after the dates were edited.
        connect(box, &QComboBox::textActivated, this, &TfrmBaseQueryLeftManager::choosePeriod);
    }
    column->addLayout(dates);
    if (this->report().periods == reports::PeriodChoices::Quick) {
        grpQuick = new QGroupBox(QStringLiteral("快速选项"), panel);
        grpQuick->setObjectName(QStringLiteral("grpQuick"));
        auto* quick = new QVBoxLayout(grpQuick);
        for (const QString& choice : choices) {
            auto* radio = new QRadioButton(choice, grpQuick);
            quick->addWidget(radio);
            // The choice is captured by value. clicked, unlike toggled, fires only on a user's
            // click.
            connect(radio, &QRadioButton::clicked, this, [this, choice] { choosePeriod(choice); });
        }
        column->addWidget(grpQuick);
    }

    // The shapes.
    const reports::Report& r = this->report();
    // A report with a single shape gets neither a combo nor radios, so filterState() then sets no
    // shape.
    if (r.shapes.size() > 1 && r.shapeChoice == reports::ShapeChoice::Combo) {
        auto* line = new QGridLayout;
        cbbType = new QComboBox(panel);
        cbbType->setObjectName(QStringLiteral("cbbType"));
        for (const reports::Shape& s : r.shapes) cbbType->addItem(s.name);
        auto* l = new QLabel(r.shapeTitle, panel);
        l->setBuddy(cbbType);
        cbbType->setAccessibleName(r.shapeTitle);
        line->addWidget(l, 0, 0);
        line->addWidget(cbbType, 0, 1);
        column->addLayout(line);
    } else if (r.shapes.size() > 1) {
        grpType = new QGroupBox(r.shapeTitle, panel);
        grpType->setObjectName(QStringLiteral("grpType"));
        types = new QButtonGroup(grpType);
        auto* box = new QVBoxLayout(grpType);
        for (const reports::Shape& s : r.shapes) {
            auto* radio = new QRadioButton(s.name, grpType);
            radio->setObjectName(s.radioName);
            types->addButton(radio);
            box->addWidget(radio);
        }
        // With at least two radios the first exists; checking it means filterState() always finds
        // a checked button.
        types->buttons().first()->setChecked(true);
        column->addWidget(grpType);
    }

    // The filters, each a check box and its value box.
    if (!r.filters.isEmpty()) {
        auto* grid = new QGridLayout;
        // In the month and year reports every value comes from a picker or a list.
        const bool typing =
            r.periods != reports::PeriodChoices::Months && r.periods != reports::PeriodChoices::Years;
        int line = 0;
        for (const reports::Filter& f : r.filters) {
            const bool listed =
                f.kind == reports::FilterKind::AuditState || f.kind == reports::FilterKind::GoodsClass;
            auto* pair = new FilterPair(f.name, f.label, typing && !listed, panel);
            // The page context is taken once per filter and copied into that filter's picker.
            const PageContext page = context.pageContext();
            switch (f.kind) {
                case reports::FilterKind::AuditState:
                    pair->setItems({QStringLiteral("未审核"), QStringLiteral("已审核")});
                    break;
                case reports::FilterKind::Partner:
                    // The value is shown as code, ")" and name, e.g. code C001 with name Acme
                    // gives "C001)Acme". filterValue() takes the text before the first ")", so the
                    // filter compares C001.
                    pair->setPick([this, page]() -> std::optional<QString> {
                        const std::optional<PartnerChoice> c = choosePartner(page, this);
                        if (!c) return std::nullopt;
                        return c->code + u')' + c->name;
                    });
                    break;
                case reports::FilterKind::Handler:
                    // A handler is shown and filtered by name alone.
                    pair->setPick([this, page]() -> std::optional<QString> {
                        const std::optional<EmployeeChoice> c = chooseEmployee(page, this);
                        if (!c) return std::nullopt;
                        return c->name;
                    });
                    break;
                case reports::FilterKind::GoodsClass:
                    // The class window closed without a choice keeps the class shown.
                    pair->setPick(
                        [this, db = context.db]() -> std::optional<QString> {
                            TfrmEditSpClass dlg(*db, this);
                            dlg.ShowME();
                            if (dlg.FClassName.isEmpty()) return std::nullopt;
                            return dlg.FClassName;
                        },
                        true);
                    break;
                default:
                    // The kind is copied so each goods filter returns its own field. Only the
                    // first of several chosen goods is used.
                    pair->setPick([this, page, kind = f.kind]() -> std::optional<QString> {
                        const QList<GoodsChoice> chosen = chooseGoods(page, this, QStringLiteral("JH"));
                        if (chosen.isEmpty()) return std::nullopt;
                        return goodsField(kind, chosen.first());
                    });
                    break;
            }
            // The pairs keep declaration order; filterPair() and filterState() walk them in that
            // order.
            pair->addTo(grid, line++);
            filters_ << pair;
        }
        column->addLayout(grid);
    }

    if (r.audit == reports::AuditChoice::Radios) {
        audit = new AuditOptions(QStringLiteral("状态选项"),
                                 {QStringLiteral("RadioButton1"), QStringLiteral("统计已审核单据")},
                                 {QStringLiteral("RadioButton2"), QStringLiteral("统计未审核单据")},
                                 {QStringLiteral("RadioButton3"), QStringLiteral("统计全部单据")}, panel);
        // Audited is preselected, and each click on a radio reruns the report at once.
        audit->setState(AuditState::Audited);
        column->addWidget(audit);
        connect(audit, &AuditOptions::clicked, this, [this] { RefreshRecord(); });
    }

    btnCount = new QPushButton(QStringLiteral("生成报表"), panel);
    btnCount->setObjectName(QStringLiteral("btnCount"));
    connect(btnCount, &QPushButton::clicked, this, [this] { RefreshRecord(); });
    column->addWidget(btnCount);
    column->addStretch(1);

    // The dates are set only after every widget exists; choices made before the first run start
    // from this default.
    const reports::Period period = reports::defaultPeriod(r, today());
    dDate1->setDate(period.first);
    dDate2->setDate(period.second);

    // The left page beside the grid.
    body()->removeWidget(resultArea());
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(pgLeft);
    splitter->addWidget(resultArea());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    body()->addWidget(splitter, 1);
}

// Resets both dates to the default period for the new day, replacing any dates the user picked.
void TfrmBaseQueryLeftManager::setToday(const QDate& day) {
    today_ = day;
    const reports::Period period = reports::defaultPeriod(report(), today());
    dDate1->setDate(period.first);
    dDate2->setDate(period.second);
}

QDate TfrmBaseQueryLeftManager::today() const {
    // An unset day is invalid, so each call then reads the clock again.
    return today_.isValid() ? today_ : QDate::currentDate();
}

void TfrmBaseQueryLeftManager::choosePeriod(const QString& choice) {
    // The current end date goes to periodOf() as well. An unrecognised choice yields no period and
    // leaves both dates unchanged.
    const std::optional<reports::Period> p =
        reports::periodOf(report().periods, choice, today(), dDate2->date());
    if (!p) return;
    dDate1->setDate(p->first);
    dDate2->setDate(p->second);
}

FilterPair* TfrmBaseQueryLeftManager::filterPair(const QString& label) const {
    // The first pair whose caption matches wins; nullptr when none does.
    for (FilterPair* p : filters_)
        if (p->caption() == label) return p;
    return nullptr;
}

QDate TfrmBaseQueryLeftManager::beginDate() const {
    return dDate1->date();
}

QDate TfrmBaseQueryLeftManager::endDate() const {
    return dDate2->date();
}

reports::FilterState TfrmBaseQueryLeftManager::filterState() const {
    reports::FilterState s = TfrmBaseQueryManager::filterState();
    // At most one of cbbType and types exists, since the constructor builds only one shape
    // selector.
    if (cbbType) s.shape = cbbType->currentText();
    if (types && types->checkedButton()) s.shape = types->checkedButton()->text();
    for (const FilterPair* p : filters_) {
        const QString value = p->value();
        // Empty values are left out, so an unset filter puts no key in the state and does not
        // narrow the run.
        if (!value.isEmpty()) s.values.insert(p->caption(), value);
    }
    if (audit) s.audit = audit->state();
    return s;
}

void TfrmBaseQueryLeftManager::FormShow() {
    // The first result, then the saved column layout over it.
    openReport();
    TfrmBaseQueryManager::FormShow();
}

}  // namespace zv
