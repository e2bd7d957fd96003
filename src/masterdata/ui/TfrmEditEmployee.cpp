/*
 * Implements the employee dialog, whose inputs map onto EmployeeRecord through inputRecord and
 * showRecord. It uses the same code-box layout, mnemonic-code handler and mode methods as the
 * partner dialog. It adds the 设为默认经手人 check box. showRecord ticks it when the employee's name
 * matches the current default handler. After a successful insert or update, storeDefault writes
 * the name through the page context's callback. A failure of that write is only warned about,
 * since the employee is already saved.
 */
#include "masterdata/ui/TfrmEditEmployee.h"

#include "services/ControlNames.h"
#include "services/Permissions.h"
#include "services/Pinyin.h"
#include "services/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zv {

using masterdata::EmployeeInput;
using masterdata::EmployeeRecord;
using masterdata::EmployeeService;
namespace employeeText = masterdata::employeeText;

namespace {

// Both must equal an item of their list: a combo box that cannot be typed into only selects an
// existing item on setCurrentText.
const QString kMale = QStringLiteral("男性");
const QString kInService = QStringLiteral("在职");

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(180);
    return e;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items) {
    // A QComboBox is not editable unless made so, which keeps the sex and state to the listed
    // values.
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

void markRequired(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
}

}  // namespace

TfrmEditEmployee::TfrmEditEmployee(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), context_(context) {
    setObjectName(QStringLiteral("frmEditEmployee"));
    setWindowTitle(QStringLiteral("职员资料"));

    lblCode->setText(QStringLiteral("职员工号"));
    tieLabel(lblCode, edtCode);
    markRequired(lblCode);
    btn1 = new QPushButton(QStringLiteral("..."), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setAutoDefault(false);
    btn1->setFixedWidth(32);
    btn1->setToolTip(QStringLiteral("编码修改"));
    btn1->hide();
    auto* codeBox = new QWidget(this);
    auto* codeRow = new QHBoxLayout(codeBox);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->setSpacing(4);
    // As in the partner dialog: the code input moves into a row box with btn1, and the box takes
    // row 0, column 1.
    fieldGrid()->removeWidget(edtCode);
    edtCode->setParent(codeBox);
    codeRow->addWidget(edtCode, 1);
    codeRow->addWidget(btn1);
    fieldGrid()->addWidget(codeBox, 0, 1);

    edtName = lineEdit(this, "edtName");
    markRequired(addField(QStringLiteral("职员姓名"), edtName, 0, 1));
    // The two lists cannot be typed into.
    cbbSex = comboBox(this, "cbbSex", {kMale, QStringLiteral("女性"), QStringLiteral("未知")});
    markRequired(addField(QStringLiteral("职员性别"), cbbSex, 1, 0));
    edtPhone = lineEdit(this, "edtPhone");
    addField(QStringLiteral("联系电话"), edtPhone, 1, 1);
    // Starts at the day the dialog is built.
    dDate = new QDateEdit(QDate::currentDate(), this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addField(QStringLiteral("入职日期"), dDate, 2, 0);
    cbbState = comboBox(this, "cbbState", {kInService, QStringLiteral("离职")});
    markRequired(addField(QStringLiteral("职员状态"), cbbState, 2, 1));
    edtAddr = lineEdit(this, "edtAddr");
    addField(QStringLiteral("联系地址"), edtAddr, 3, 0, 2);
    edtIMCode = lineEdit(this, "edtIMCode");
    edtIMCode->setReadOnly(true);
    addField(QStringLiteral("拼音简码"), edtIMCode, 4, 0);
    btnDefault = new QCheckBox(QStringLiteral("设为默认经手人"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setToolTip(QStringLiteral("开单时自动填入该职员作为经手人"));
    // Placed straight into row 4, column 3, the input column of pair 1, with no label of its own.
    fieldGrid()->addWidget(btnDefault, 4, 3);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    // Tab moves on instead of typing a tab into the note; the fixed height gives the note a few
    // lines.
    mmNote->setTabChangesFocus(true);
    mmNote->setFixedHeight(64);
    // The caption is aligned to the top so it lines up with the first line of the taller note.
    addField(QStringLiteral("职员说明"), mmNote, 5, 0, 2)->setAlignment(Qt::AlignRight | Qt::AlignTop);

    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(PinyinCode(name, kPinyinMarkUnknown, 255)); });
    connect(btn1, &QPushButton::clicked, this, &TfrmEditEmployee::btn1Click);
}

TfrmEditEmployee::~TfrmEditEmployee() = default;

void TfrmEditEmployee::clearInputs() {
    // Only the two lists and the check box get defaults here; the entry date is left as it is.
    TfrmBaseBaseInfoInput::clearInputs();
    cbbSex->setCurrentText(kMale);
    cbbState->setCurrentText(kInService);
    btnDefault->setChecked(false);
}

Operator TfrmEditEmployee::currentOperator() const {
    const Permissions& rights = permissions();
    return Operator{rights.operCode(), context_.operName, rights};
}

QString TfrmEditEmployee::defaultHandler() const {
    // The context's callback wins when it is set; otherwise the DefaultEmp value of the context's
    // settings is used.
    return context_.defaultHandler ? context_.defaultHandler() : context_.settings.DefaultEmp;
}

EmployeeRecord TfrmEditEmployee::inputRecord() const {
    EmployeeRecord r;
    r.EmpCode = edtCode->text();
    r.EmpName = edtName->text();
    r.EmpSex = cbbSex->currentText();
    r.EmpPhone = edtPhone->text();
    r.EmpAddr = edtAddr->text();
    r.EmpInDate = dDate->date();
    r.EmpState = cbbState->currentText();
    r.EmpNote = mmNote->toPlainText();
    r.IMCode = edtIMCode->text();
    return r;
}

void TfrmEditEmployee::showRecord(const EmployeeRecord& r) {
    edtCode->setText(r.EmpCode);
    edtName->setText(r.EmpName);
    cbbSex->setCurrentText(r.EmpSex);
    edtPhone->setText(r.EmpPhone);
    edtAddr->setText(r.EmpAddr);
    // An invalid stored date leaves the date input showing what it showed before.
    if (r.EmpInDate.isValid()) dDate->setDate(r.EmpInDate);
    cbbState->setCurrentText(r.EmpState);
    mmNote->setPlainText(r.EmpNote);
    edtIMCode->setText(r.IMCode);
    // Recomputed from the loaded name on every show, so the box reflects the current default and
    // not a stored flag.
    btnDefault->setChecked(masterdata::isDefaultHandler(r.EmpName, defaultHandler()));
}

// Line inputs are focused only when enabled; the lists open their popups without that check.
void TfrmEditEmployee::focusInput(EmployeeInput input, bool selectAll) {
    switch (input) {
        case EmployeeInput::Code:
        case EmployeeInput::Name: {
            QLineEdit* edit = input == EmployeeInput::Code ? edtCode : edtName;
            if (!edit->isEnabled()) return;
            edit->setFocus();
            if (selectAll) edit->selectAll();
            return;
        }
        case EmployeeInput::Sex:
        case EmployeeInput::State: {
            QComboBox* list = input == EmployeeInput::Sex ? cbbSex : cbbState;
            list->setFocus();
            list->showPopup();
            return;
        }
        case EmployeeInput::None:
            return;
    }
}

bool TfrmEditEmployee::CheckInput() {
    if (FOpt() == RecordForm::View) return true;
    const bool adding = FOpt() == RecordForm::Add;
    const masterdata::EmployeeCheck check = EmployeeService(*db()).checkInput(
        inputRecord(), adding ? masterdata::EmployeeMode::Add : masterdata::EmployeeMode::Modify,
        adding && autoCode(), prompter());
    if (!check.ok) focusInput(check.focus, check.selectAll);
    return check.ok;
}

void TfrmEditEmployee::storeDefault() {
    // Unticked, or with no callback in the context, nothing is written; unticking does not clear
    // an existing default.
    if (!btnDefault->isChecked() || !context_.setDefaultHandler) return;
    try {
        // The trimmed name is stored, so "  张三 " becomes "张三".
        context_.setDefaultHandler(edtName->text().trimmed());
    } catch (const std::exception& e) {
        // The warning does not change the save's result: the caller still gets true.
        prompter().ShowWarning(QStringLiteral("职员已保存，但默认经手人未能写入系统设置：") + errorText(e),
                               kCaptionWarning);
    }
}

bool TfrmEditEmployee::InsertRecord() {
    const masterdata::EmployeeResult result =
        EmployeeService(*db()).insert(currentOperator(), inputRecord(), autoCode());
    result.notice.show(prompter());
    if (!result.ok()) {
        // Only a taken or malformed code moves the focus to the code; other failures leave it
        // where it is.
        if (result.status == masterdata::EmployeeResult::Status::CodeTaken ||
            result.status == masterdata::EmployeeResult::Status::BadInput)
            focusInput(EmployeeInput::Code, true);
        return false;
    }
    // Runs only after a successful insert, so a failed save never changes the default handler.
    storeDefault();
    return true;
}

bool TfrmEditEmployee::UpdateRecord() {
    const masterdata::EmployeeResult result = EmployeeService(*db()).update(currentOperator(), inputRecord());
    result.notice.show(prompter());
    // A failed update neither refocuses nor touches the default handler.
    if (!result.ok()) return false;
    storeDefault();
    return true;
}

void TfrmEditEmployee::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    // The generator runs only if proposeCode calls it.
    proposeCode(autoCode(), edtName, [this] { return EmployeeService(*db()).nextCode(); });
}

bool TfrmEditEmployee::fillFromStore(const QString& code) {
    return showStored(
        [&] {
            const std::optional<EmployeeRecord> r = EmployeeService(*db()).load(code);
            if (r) showRecord(*r);
            return r.has_value();
        },
        employeeText::kGone);
}

bool TfrmEditEmployee::prepareEdit(const QString& code) {
    TfrmBaseBaseInfoInput::prepareEdit(code);
    // Nothing else is prepared when the load fails.
    if (!fillFromStore(code)) return false;
    edtName->setFocus();
    // The employee module has no right of its own for the code change: it goes with modifying.
    offerCodeChange(btn1, EmployeeService::kModule, false);
    return true;
}

bool TfrmEditEmployee::prepareView(const QString& code) {
    TfrmBaseBaseInfoInput::prepareView(code);
    return fillFromStore(code);
}

void TfrmEditEmployee::btn1Click() {
    // Modify mode only; a click in any other mode does nothing.
    if (FOpt() != RecordForm::Modify) return;
    const masterdata::EmployeeResult r =
        EmployeeService(*db()).askAndChangeCode(currentOperator(), edtCode->text(), prompter());
    // A cancel or refusal returns silently, since the service has already prompted.
    if (!r.ok()) return;
    codeChanged(r.code);
}

}  // namespace zv
