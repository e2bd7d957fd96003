#include "schema/BillKinds.h"

namespace zv::schema {

namespace {

QString s(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A kind with a header and a line table named after its code.
BillKind linesKind(const char* code, const char* prefix, const char* handler, const char* note,
                   const char* remark, const char* lineNote, const char* module, const char* report,
                   int codeLength, const QString& settlementText = {}) {
    BillKind k;
    k.code = s(code);
    k.headerTable = k.code;
    k.lineTable = k.code + QStringLiteral("_2");
    k.prefixes = {s(prefix)};
    k.handlerColumn = s(handler);
    k.noteColumn = s(note);
    k.remarkColumn = s(remark);
    k.lineNoteColumn = s(lineNote);
    k.auditColumn = QStringLiteral("IsSH");
    k.auditorColumn = QStringLiteral("SHMan");
    k.listModule = s(module);
    k.reportKind = s(report);
    k.listForm = QStringLiteral("Tfrm") + k.code;
    k.entryForm = k.listForm + QStringLiteral("Bill");
    k.billCodeLength = codeLength;
    k.settlementText = settlementText;
    return k;
}

QList<BillKind> build() {
    QList<BillKind> kinds;
    kinds << linesKind("CKJH", "JH.", "JhMan", "JhNote", "", "SpNote", "mmCKJH", "btCKJH", 20,
                       QStringLiteral("采购入库单"));
    kinds << linesKind("CKTH", "TH.", "ThMan", "ThNote", "", "SpNote", "mmCKTH", "btCKTH", 255,
                       QStringLiteral("采购退货单"));
    kinds << linesKind("SXCH", "SX.", "SXMan", "SxNote", "", "SpNote", "mmSXCH", "btSXCH", 255,
                       QStringLiteral("销售出货单"));
    kinds << linesKind("SXTH", "ST.", "SXMan", "SxNote", "", "SpNote", "mmSXTH", "btSXTH", 255,
                       QStringLiteral("销售退货单"));
    kinds << linesKind("SPRK", "RK.", "RKMan", "RKNote", "RKRemark", "SpNote", "mmRKDJ", "btSPRK", 255);
    kinds << linesKind("SPCK", "CK.", "CKMan", "CKNote", "CKRemark", "SpNote", "mmCKDJ", "btSPCK", 255);
    kinds << linesKind("KCPD", "PD.", "PDMan", "PDNote", "PDRemark", "SpNote", "mmKCPD", "btKCPD", 255);
    kinds << linesKind("SRDJ", "SR.", "SRMan", "SRNote", "SRRemark", "FeeNote", "mmSRDJ", "btSRDJ", 255);
    kinds << linesKind("ZCDJ", "ZC.", "ZCMan", "ZCNote", "ZCRemark", "FeeNote", "mmZCDJ", "btZCDJ", 255);
    kinds << linesKind("SXSK", "SK.", "SKMan", "SKNote", "", "GetNote", "mmSXSK", "btSXSK", 255);
    kinds << linesKind("JHFK", "FK.", "FKMan", "FKNote", "", "GetNote", "mmCKFK", "btCKFK", 255);

    BillKind advance;
    advance.code = QStringLiteral("YSYF");
    advance.headerTable = QStringLiteral("YSYFMoney");
    advance.prefixes = {QStringLiteral("RS."), QStringLiteral("RF.")};
    advance.handlerColumn = QStringLiteral("yyMan");
    advance.noteColumn = QStringLiteral("yyNote");
    advance.auditColumn = QStringLiteral("ISSH");
    advance.auditorColumn = QStringLiteral("SHMan");
    advance.entryForm = QStringLiteral("TfrmYsYfMoneyBill");
    advance.billCodeLength = 50;
    advance.directions = {
        {QStringLiteral("RS."), 1, QStringLiteral("mmRs"), QStringLiteral("TfrmYsYfMoney"), {}},
        {QStringLiteral("RF."), 2, QStringLiteral("mmRf"), QStringLiteral("TfrmRfMoney"), {}},
    };
    kinds << advance;

    BillKind opening;
    opening.code = QStringLiteral("INIT");
    opening.headerTable = QStringLiteral("ZlInitMoney");
    opening.prefixes = {QStringLiteral("YS."), QStringLiteral("YF.")};
    opening.handlerColumn = QStringLiteral("InMan");
    opening.noteColumn = QStringLiteral("InNote");
    opening.auditColumn = QStringLiteral("IsSH");
    opening.auditorColumn = QStringLiteral("SHMan");
    opening.entryForm = QStringLiteral("TfrmEditInitMoney");
    opening.billCodeLength = 50;
    opening.directions = {
        {QStringLiteral("YS."), 1, QStringLiteral("mmYsInit"), QStringLiteral("TfrmYsMoney"),
         QStringLiteral("期初应收款")},
        {QStringLiteral("YF."), 2, QStringLiteral("mmYfInit"), QStringLiteral("TfrmYfMoney"),
         QStringLiteral("期初应付款")},
    };
    kinds << opening;
    return kinds;
}

// Numbers are recognised by their first two letters: every prefix is two letters and a dot.
bool startsWithPrefix(const QString& billCode, const QString& prefix) {
    return billCode.size() >= 2 &&
           QStringView(billCode).left(2).compare(QStringView(prefix).left(2), Qt::CaseInsensitive) == 0;
}

}  // namespace

const QList<BillKind>& billKinds() {
    static const QList<BillKind> kinds = build();
    return kinds;
}

const BillKind* billKindByCode(const QString& code) {
    for (const BillKind& k : billKinds())
        if (k.code.compare(code, Qt::CaseInsensitive) == 0 ||
            k.headerTable.compare(code, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

const BillKind* billKindByPrefix(const QString& billCode) {
    for (const BillKind& k : billKinds())
        for (const QString& p : k.prefixes)
            if (startsWithPrefix(billCode, p)) return &k;
    return nullptr;
}

const BillDirection* billDirectionByPrefix(const QString& billCode) {
    const BillKind* k = billKindByPrefix(billCode);
    if (!k) return nullptr;
    for (const BillDirection& d : k->directions)
        if (startsWithPrefix(billCode, d.prefix)) return &d;
    return nullptr;
}

QString settlementTextOf(const QString& billCode) {
    if (const BillDirection* d = billDirectionByPrefix(billCode)) return d->settlementText;
    const BillKind* k = billKindByPrefix(billCode);
    return k ? k->settlementText : QString();
}

const BillKind* billKindBySettlementText(const QString& text) {
    if (text.isEmpty()) return nullptr;
    for (const BillKind& k : billKinds()) {
        if (k.settlementText == text) return &k;
        for (const BillDirection& d : k.directions)
            if (d.settlementText == text) return &k;
    }
    return nullptr;
}

}  // namespace zv::schema
