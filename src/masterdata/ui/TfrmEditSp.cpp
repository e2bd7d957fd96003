/*
 * Builds and runs the goods dialog. The constructor lays out the code with its change button, the
 * name, barcode, class and four attribute boxes with chooser buttons, prices, stock limits, state,
 * mnemonic code and note. Checks, loads, writes and code changes each build a GoodsService on the
 * spot from *db(). CheckInput lets the service judge the inputs and name the input to focus;
 * InsertRecord and UpdateRecord then parse the four numbers through recordToWrite before writing.
 * The class box holds text that inputRecord turns back into a class number, and typing the name
 * refills the mnemonic code.
 */
#include "masterdata/ui/TfrmEditSp.h"

#include "masterdata/ui/TfrmEditSpClass.h"
#include "masterdata/ui/TfrmGroup.h"
#include "services/ControlNames.h"
#include "services/Permissions.h"
#include "services/Pinyin.h"
#include "services/Prompter.h"
#include "services/ui/ChooserBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace zv {

using masterdata::GoodsInput;
using masterdata::GoodsRecord;
using masterdata::GoodsService;
namespace goodsText = masterdata::goodsText;

namespace {

// A named line edit with the goods dialog's 180-pixel minimum width.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(180);
    return e;
}

// Marks a required input by colouring its caption red. Only the text colour of the label's palette
// changes.
void markRequired(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
}

}  // namespace

TfrmEditSp::TfrmEditSp(const PageContext& context, QWidget* parent)
    : TfrmBaseBaseInfoInput(context.db, context.settings, parent), context_(context) {
    setObjectName(QStringLiteral("frmEditSp"));
    setWindowTitle(QStringLiteral("商品资料"));

    // The code with its change button beside it.
    lblCode->setText(QStringLiteral("商品编号"));
    tieLabel(lblCode, edtCode);
    markRequired(lblCode);
    // btn1 starts hidden. prepareEdit passes it to offerCodeChange, and btn1Click acts only in
    // modify mode.
    btn1 = new QPushButton(QStringLiteral("..."), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setAutoDefault(false);
    btn1->setFixedWidth(32);
    btn1->setToolTip(goodsText::kCodeChangeTitle);
    btn1->hide();
    auto* codeBox = new QWidget(this);
    auto* codeRow = new QHBoxLayout(codeBox);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->setSpacing(4);
    // edtCode is moved out of the grid into codeBox beside btn1, and codeBox then takes the cell
    // at row 0, column 1. The label tied above still points at edtCode.
    fieldGrid()->removeWidget(edtCode);
    edtCode->setParent(codeBox);
    codeRow->addWidget(edtCode, 1);
    codeRow->addWidget(btn1);
    fieldGrid()->addWidget(codeBox, 0, 1);

    edtName = lineEdit(this, "edtName");
    markRequired(addField(QStringLiteral("商品名称"), edtName, 0, 1));
    edtSn = lineEdit(this, "edtSn");
    addField(QStringLiteral("商品条码"), edtSn, 1, 0);
    // Class and attributes are chosen with the button beside each box, or with F2 in the box; the
    // attributes can be typed too.
    cbbCls = lineEdit(this, "cbbCls");
    // Read-only, so the class comes only from the class dialog, whose text inputRecord can read as
    // a number.
    cbbCls->setReadOnly(true);
    btnCls = chooser("btnCls", cbbCls, QStringLiteral("所属类别"), 1, 1, [this] { chooseClass(); });
    cbbPinPai = lineEdit(this, "cbbPinPai");
    // Each attribute button opens the attribute-list dialog with the table type given in its
    // lambda. The box receives the name that was chosen.
    btnPinPai = chooser("btnPinPai", cbbPinPai, QStringLiteral("商品品牌"), 2, 0,
                        [this] { chooseAttribute(cbbPinPai, 2); });
    edtKG = lineEdit(this, "edtKG");
    btnKG = chooser("btnKG", edtKG, QStringLiteral("商品规格"), 2, 1, [this] { chooseAttribute(edtKG, 3); });
    cbbColor = lineEdit(this, "cbbColor");
    btnColor = chooser("btnColor", cbbColor, QStringLiteral("商品颜色"), 3, 0,
                       [this] { chooseAttribute(cbbColor, 1); });
    edtDW = lineEdit(this, "edtDW");
    btnDW = chooser("btnDW", edtDW, QStringLiteral("计量单位"), 3, 1, [this] { chooseAttribute(edtDW, 6); });

    // Prices and limits take digits and one decimal point; Backspace and Enter work as everywhere.
    const auto* number =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), this);
    edtPrices = lineEdit(this, "edtPrices");
    markRequired(addField(QStringLiteral("预设进价"), edtPrices, 4, 0));
    edtOutPrice = lineEdit(this, "edtOutPrice");
    markRequired(addField(QStringLiteral("预设售价"), edtOutPrice, 4, 1));
    edtLow = lineEdit(this, "edtLow");
    addField(QStringLiteral("库存下限"), edtLow, 5, 0);
    edtHi = lineEdit(this, "edtHi");
    addField(QStringLiteral("库存上限"), edtHi, 5, 1);
    // All four number inputs share one validator. It is parented to the dialog rather than to any
    // one input. Text it accepts, such as "3.", still passes through moneyInput before it is
    // stored.
    for (QLineEdit* e : {edtPrices, edtOutPrice, edtLow, edtHi}) e->setValidator(number);

    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    // The state texts are stored as SpState exactly as shown, and a new article starts in use.
    cbbState->addItems({goodsText::kStateStopped, goodsText::kStateInUse});
    cbbState->setCurrentText(goodsText::kStateInUse);
    addField(QStringLiteral("使用状态 "), cbbState, 6, 0);
    edtIMCode = lineEdit(this, "edtIMCode");
    // Read-only. The connection below fills it from the name, and showRecord fills it from the
    // stored code.
    edtIMCode->setReadOnly(true);
    addField(QStringLiteral("拼音简码"), edtIMCode, 6, 1);
    edtRemark = lineEdit(this, "edtRemark");
    addField(QStringLiteral("备注说明"), edtRemark, 7, 0, 2);

    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(PinyinCode(name, kPinyinMarkUnknown, 255)); });
    connect(btn1, &QPushButton::clicked, this, &TfrmEditSp::btn1Click);
}

TfrmEditSp::~TfrmEditSp() = default;

// Creates the button, places the box and the button as one labelled cell, ties the label to the
// box and installs the F2 chooser. The caller keeps the returned button in the matching member.
QToolButton* TfrmEditSp::chooser(const char* name, QLineEdit* input, const QString& caption, int row,
                                 int pair, std::function<void()> choose) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    tieLabel(addField(caption, ChooserBox::cell(input, b), row, pair), input);
    ChooserBox::install(input, b, std::move(choose));
    return b;
}

Operator TfrmEditSp::currentOperator() const {
    const Permissions& rights = permissions();
    return Operator{rights.operCode(), context_.operName, rights};
}

GoodsRecord TfrmEditSp::inputRecord() const {
    GoodsRecord r;
    r.SpCode = edtCode->text();
    r.SpName = edtName->text();
    r.SpSn = edtSn->text();
    // classNumberOf reads the class number out of the box text. When it cannot, the class is 0,
    // which showRecord displays as an empty box.
    r.SpClass = masterdata::classNumberOf(cbbCls->text()).value_or(0);
    r.SpPinPai = cbbPinPai->text();
    r.SpKg = edtKG->text();
    r.SpColor = cbbColor->text();
    r.SpDw = edtDW->text();
    r.SpNote = edtRemark->text();
    r.SpState = cbbState->currentText();
    r.IMCode = edtIMCode->text();
    return r;
}

void TfrmEditSp::showRecord(const GoodsRecord& r) {
    edtCode->setText(r.SpCode);
    // Setting the name fires the mnemonic connection. The stored code, set last in this method,
    // overwrites what that connection computed.
    edtName->setText(r.SpName);
    edtSn->setText(r.SpSn);
    // A class of 0 or below shows empty without a database read. A positive class is looked up
    // anew each time.
    cbbCls->setText(r.SpClass > 0 ? GoodsService(*db()).GetClass(r.SpClass) : QString());
    cbbPinPai->setText(r.SpPinPai);
    edtKG->setText(r.SpKg);
    cbbColor->setText(r.SpColor);
    edtDW->setText(r.SpDw);
    // Plain numbers, as they are typed.
    edtPrices->setText(r.SpPrice.toString());
    edtOutPrice->setText(r.SpOutPrice.toString());
    edtLow->setText(r.SpLow.toString());
    edtHi->setText(r.SpHi.toString());
    edtRemark->setText(r.SpNote);
    cbbState->setCurrentText(r.SpState);
    // The stored code, which may differ from the one the name gives now.
    edtIMCode->setText(r.IMCode);
}

void TfrmEditSp::focusInput(GoodsInput input, bool selectAll) {
    QLineEdit* edit = nullptr;
    switch (input) {
        case GoodsInput::Code:
            edit = edtCode;
            break;
        case GoodsInput::Name:
            edit = edtName;
            break;
        case GoodsInput::Barcode:
            edit = edtSn;
            break;
        case GoodsInput::Class:
            cbbCls->setFocus();
            return;
        // The list is opened so the operator sees the allowed states at once.
        case GoodsInput::State:
            cbbState->setFocus();
            cbbState->showPopup();
            return;
        case GoodsInput::None:
            return;
    }
    // Only the line-edit cases reach this point, so edit is never null here. A disabled input does
    // not receive focus.
    if (!edit->isEnabled()) return;
    edit->setFocus();
    if (selectAll) edit->selectAll();
}

bool TfrmEditSp::CheckInput() {
    // Nothing is saved in view mode; the save sequence says so without asking about the input first.
    if (FOpt() == RecordForm::View) return true;
    const GoodsRecord r = inputRecord();
    // The automatic-code setting counts only when adding. A modify always passes false, together
    // with prompter() for the service's use.
    const bool adding = FOpt() == RecordForm::Add;
    const masterdata::GoodsCheck check =
        GoodsService(*db()).checkInput(r, adding ? masterdata::GoodsMode::Add : masterdata::GoodsMode::Modify,
                                       adding && autoCode(), prompter());
    if (!check.ok) {
        focusInput(check.focus, check.selectAll);
        return false;
    }
    // Blank prices and limits are stored as 0.
    for (QLineEdit* e : {edtPrices, edtOutPrice, edtLow, edtHi})
        if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
    // Blank boxes now read "0", so recordToWrite parses them as zero.
    return true;
}

std::optional<GoodsRecord> TfrmEditSp::recordToWrite() {
    GoodsRecord r = inputRecord();
    // Each number input is paired with the field it fills, so one loop parses all four.
    const std::pair<QLineEdit*, Money*> numbers[] = {
        {edtPrices, &r.SpPrice}, {edtOutPrice, &r.SpOutPrice}, {edtLow, &r.SpLow}, {edtHi, &r.SpHi}};
    for (const auto& [edit, value] : numbers) {
        const std::optional<Money> m = masterdata::moneyInput(edit->text());
        // The first text that is not a number stops the write. It is named in the warning and
        // selected for retyping, and the inputs after it are not read.
        if (!m) {
            prompter().ShowWarning(
                goodsText::kSaveFailed + QStringLiteral("“%1”不是有效的数字。").arg(edit->text()),
                kCaptionWarning);
            edit->setFocus();
            edit->selectAll();
            return std::nullopt;
        }
        *value = *m;
    }
    return r;
}

bool TfrmEditSp::InsertRecord() {
    const std::optional<GoodsRecord> r = recordToWrite();
    if (!r) return false;
    // Insert also takes the automatic-code setting. A refusal focuses the named input with its
    // text selected.
    const masterdata::GoodsResult result = GoodsService(*db()).insert(currentOperator(), *r, autoCode());
    result.notice.show(prompter());
    if (!result.ok()) {
        focusInput(result.focus, true);
        return false;
    }
    return true;
}

bool TfrmEditSp::UpdateRecord() {
    const std::optional<GoodsRecord> r = recordToWrite();
    if (!r) return false;
    const masterdata::GoodsResult result = GoodsService(*db()).update(currentOperator(), *r);
    result.notice.show(prompter());
    return result.ok();
}

void TfrmEditSp::setProposedClass(int classNo) {
    // Zero or a negative number means no proposed class; for example, -3 is kept as 0.
    proposedClass_ = classNo > 0 ? classNo : 0;
}

void TfrmEditSp::clearInputs() {
    TfrmBaseBaseInfoInput::clearInputs();
    cbbState->setCurrentText(goodsText::kStateInUse);
    // Without a proposed class, the class box stays as the base's clearing left it.
    if (proposedClass_ <= 0) return;
    try {
        // The proposed class's text is read again at every clearing, so each new article in the
        // dialog starts with it.
        cbbCls->setText(GoodsService(*db()).GetClass(proposedClass_));
    } catch (const std::exception&) {
        // A class that cannot be read is not proposed; the operator chooses one.
    }
}

void TfrmEditSp::prepareAdd() {
    TfrmBaseBaseInfoInput::prepareAdd();
    // The next-code lambda builds its own GoodsService when proposeCode calls it.
    proposeCode(autoCode(), edtName, [this] { return GoodsService(*db()).nextCode(); });
}

bool TfrmEditSp::fillFromStore(const QString& code) {
    return showStored(
        [&] {
            const std::optional<GoodsRecord> r = GoodsService(*db()).load(code);
            if (r) showRecord(*r);
            return r.has_value();
        },
        goodsText::kGone);
}

bool TfrmEditSp::prepareEdit(const QString& code) {
    TfrmBaseBaseInfoInput::prepareEdit(code);
    if (!fillFromStore(code)) return false;
    // Editing starts at the name; the code can be changed only through btn1.
    edtName->setFocus();
    offerCodeChange(btn1, GoodsService::kModule, true);
    return true;
}

bool TfrmEditSp::prepareView(const QString& code) {
    TfrmBaseBaseInfoInput::prepareView(code);
    return fillFromStore(code);
}

void TfrmEditSp::btn1Click() {
    // A code change is offered only while modifying a stored article.
    if (FOpt() != RecordForm::Modify) return;
    const masterdata::GoodsResult r =
        GoodsService(*db()).askAndChangeCode(currentOperator(), edtCode->text(), prompter());
    // A cancelled or refused change leaves the dialog as it is. On success, the new code is passed
    // to codeChanged.
    if (!r.ok()) return;
    codeChanged(r.code);
}

void TfrmEditSp::chooseClass() {
    // The class dialog runs modally on the same database. Its FClassName is cleared when it opens
    // and set only by a choice, so closing it without choosing leaves the box unchanged.
    TfrmEditSpClass dlg(*db(), this);
    dlg.ShowME();
    if (!dlg.FClassName.isEmpty()) cbbCls->setText(dlg.FClassName);
}

void TfrmEditSp::chooseAttribute(QLineEdit* input, int tableType) {
    TfrmGroup dlg(*db(), this);
    // An empty answer from the attribute-list dialog keeps the input's current text.
    dlg.ShowME(tableType);
    if (!dlg.FClassName.isEmpty()) input->setText(dlg.FClassName);
}

}  // namespace zv
