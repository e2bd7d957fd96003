/*
 * Copies the program's built-in report templates into a home's Reports folder.
 * shippedTemplateNames lists the .fr3 resources, and shippedTemplate reads one of them.
 * installMissingTemplates walks that list and compares each name, in lower case, with what the
 * folder holds. An absent template is written; a present file is read, hashed, and replaced only
 * when its SHA-256 is one of kEarlierShipped. Every write goes through QSaveFile, and each name
 * ends up in exactly one of TemplateInstall's three lists or is skipped as kept.
 */
#include "printing/ShippedTemplates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace zv::print {

namespace {

// Qt resource prefix; the trailing '/' lets a bare file name be appended directly, as
// shippedTemplate does.
const QString kResourceDir = QStringLiteral(":/zorvan/templates/");

// SHA-256 of every template text earlier versions of the program shipped. A file in a home's Reports
// folder that is exactly one of them was never edited, so it is replaced by the current version.
constexpr const char* kEarlierShipped[] = {
    "02d07c75ee8b5da868e7d98be00907fa27ebe3cd02103e069ec6b33ae2e6b9fd",
    "0436d9b982379460fbda9b58326a784663017dd459e623e7d3ffc6f9e0c53c6a",
    "061ebd523e45656951cd05e931032809b4503ffb2dbd544ff2ce0f7841a85d07",
    "0715992343eb2c46194994d7860ff646e649822cd4b34d35d2320843c3d646d5",
    "077671267f26ea081e68b97c3c9a922baeaf5ba338affa3b9ba66916dbda489e",
    "09e40c64115f0b7449061f551bf258b44d258cc696cc535738b2af29a2c14a8a",
    "0c0350cb15d2f29e18702c29fe88caf7561dac25ca3c8f2638683603fbcf615c",
    "1284e2fafdd6d3b482c6850920d42d32b2fff8ba218687df5d4ae74ad55fdf97",
    "18b83f9bf9ae886e26fc837953a16fe29fe12ed7ea4a1a40ae3c6b54258d7a17",
    "1a66f6e96020ea1c2a64eea96dcb9d660387d5e5ae722b55c203ab8f8fa51702",
    "1fd89c48b9562f82bf2f047b610f2a8afbf244fb74b3064314a8dbbac896bb75",
    "210e9d22e4a0e5758268b61ed9f5edfd923c8a57c8b2aa0aa70a195bded9616d",
    "28987f5773323f65d05d27bfb41a29d5dd6150b0589902997e97d3c4fb43c279",
    "31d34405a9775f6935dafd996b9f080d5c9fb4438f430d04a02219ed891c96fd",
    "35f9a42e446f69f9420cfa76d81e79525e521afd7598dd97eb9eb56600fa03ef",
    "41467f07cd0c3faaf64376a72f868174e4cb1ed9587eb8e25bab9ae0edc5c71f",
    "426f39c586c099d61f30837d85cb113b7b4f0188f716f0e33d4f713f8ddf89f5",
    "4ccc31b5ca47988d6ef1aca5aaa032c5383ff1fefe1742bf844ce70323a67844",
    "4ee21797675589d5f0f5361c96ea065a742ec06b5eed916c941f3558ee0302f9",
    "50f26171cdeee44810e0563f3c545fde6e7475d9cddee17f76c294c51265bda6",
    "53012d59d9b531284cb454d4626db5feacfaedc4f7f9f753f1c083a00ea74c22",
    "5c51a325e60a097f91d44be52bc8409d718491d0c35c297b743f3f64ab1b21c0",
    "5eccc68cc80ce75190cb2a97eba6da015eed7d5071e95b7fc1390c584030af06",
    "6367b39370a804c49bd48ab6e5b3ac7d56628c419ef95447b4b29357784474bb",
    "6a01e6dc6b8ed2f5423a1cc35515e59970d7fac3846357922fb30354ae2aa4f1",
    "6fb82b0609a63d94596366f108a9250f2a75503e15cf4cf25f23da69523a05f2",
    "71e121e218cdf35c28fcda4e9d7b9dce6f3d1e09b9a05f733e6a241d6cef9dfc",
    "730148a2043e79ab39a330e8f31eff2109fd9c12a64e2ff9412bb004b97af87c",
    "7437da3f394a819d982c59ac3b843337666f9dec04062649f492d2a0cc908fb8",
    "7860f851c0593cccb5414ef9595718c6f1e254a42e8a7996e979f46dd3a4f1d8",
    "7a1c437b15165b9b18413ef5f88cc999ff5887dce6bc5e9d034f7a0361acdd27",
    "7dcc865daa34e5f434b45a787c35e8a9834fc9ed32b40ac87fa826f5c9af8b0a",
    "7ed993f878785fa3bdec730b6f6d8206d3d7f8c4c9f1f5ac69cda26d2e25fd87",
    "868e4a6b824afab10368f71b0009107cc43aa9c3a1571d9121478af74078ef08",
    "8b619ac073f9bb2a8884ab81ea7fef58ed3b1278ffdf44a42b201a98b408f4e3",
    "9401598ede1f78a463c7e0042547096a46fdad63078f76db9248fb3c7aaeb810",
    "95a1a4e5a5fe8e9990fd750d84e67b4c27de4bcde6181c7a35e262c560b95d8e",
    "983974b03cb99bbe57a85bde31e7fb43ff272984d61a83c08c5052b1b4d2e0ad",
    "9be519e48877f6d25910d09a5d7547498ef89f5eeaf3cfe60a3880c9180bce88",
    "9be551b11f9484dab933472a95da675f036fc52ef733f034b8c050dba7b8555d",
    "9da51e53a51404c18d16f4d0bd4fc1a99ef2a8186d3acd6b4561625a4cba48c1",
    "a31143d5069e48918a1bfb8e7f8f2118c225911fa4db8588b132ff8e4308884a",
    "a68c1fe756b9438a197ef03dd266d2d67bda088a65e6e52e143924a4517c4cdd",
    "a88904be4ed49289ccb8068b15246df704cadce35855d875d3b2ca7d8269a254",
    "ab92ba5131e201518dfc244e19fc98017518333e8c081971d544abf9a327482a",
    "af59db9c0e3e144ea60f3ca2f81c26edc02437f0acdd7a2fe0b0da3e106645c7",
    "b9942c3336dfd718b191a9944780e09169ed47b407f1c27ba48cc99138d4bf8d",
    "c878e8ce3f9add4782c7e5d229b925fe1d5c5e6ea74bf5ef3a8c4178fa21fb83",
    "c97c193645109a1208a49e35d2f9417ecd7b59b1bfe2d7fbbd191a20f737861f",
    "d0b414611ae6b3e6552d9ebd2788318243e17973c721f7fbd20932e0d0189c38",
    "d2bf79eb032aa253d792dea88e4fce3a725bf8928619006ae0f9d8e45ae6db69",
    "dc847b8732db1cb2a10fc0265177e15aad131f8b5d80781e413d678b2d59f9e2",
    "dcc74a08eab1e4c33ee61f0d87809a43b59c05e322397bd0c6fb73729a18f959",
    "dd60572a1ae2c404f023b336938b9b2fc962613d0191892cabfdca1f98838e24",
    "e498a2884fc27c8ac963d8bb53f7fdc3691d66b984b0d0d4832a2e1b0a5a4f14",
    "eb99577dc22f4937b639d3427556af6b4dc1019e0b67c84a6bfdf17f4531072e",
    "f37f3936f5f346d75ab3194e623aceba97918c4ce37c973698a482087837cfe9",
    "f700b0f92e0ef75f7d5c1c6902e91e169c6265aac654f0b65334fbf42f6167f8",
    "f8d20bfd6f82bcdb81c05d882f25f98fb9cf254273c3903d94f1574345c16d31",
    "f93ae244c94f92994b086b79d911d74aa49c3c431e1d0e3028794e27ae524a55",
    "fd21e78cfcd728dee74b21827cb7a686db5d0444ad4eee865125430df42fc6a3",
};

bool isEarlierShipped(const QByteArray& content) {
    // toHex gives lower-case hex digits, the same form as the table, so a plain byte comparison
    // against each entry decides the match.
    const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    for (const char* h : kEarlierShipped)
        if (hash == h) return true;
    return false;
}

}  // namespace

QStringList shippedTemplateNames() {
    // Files only, sorted by name (QDir::Name); anything under the prefix that does not end in .fr3
    // is not listed.
    QStringList names = QDir(kResourceDir).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    return names;
}

QByteArray shippedTemplate(const QString& fileName) {
    // A path separator would let the name address something other than a single entry under
    // kResourceDir, so such a name gets the same empty result as an unknown one.
    if (fileName.contains(u'/') || fileName.contains(u'\\')) return {};
    QFile f(kResourceDir + fileName);
    // A name that is not among the resources fails to open here and also yields an empty array.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

TemplateInstall installMissingTemplates(const QString& reportsDir) {
    TemplateInstall result;
    QDir dir(reportsDir);
    // When the folder neither exists nor can be created, nothing can be written: every shipped
    // name is reported as failed, with the folder in the reason, and written and updated stay
    // empty.
    if (!dir.exists() && !QDir().mkpath(reportsDir)) {
        for (const QString& name : shippedTemplateNames())
            result.failed << QStringLiteral("%1：无法建立文件夹 %2").arg(name, reportsDir);
        return result;
    }
    QHash<QString, QString> present;  // lower-case name -> the file's own name
    // Hidden files are listed too, so a hidden file with a template's name counts as present and
    // is overwritten only under the same unedited-text rule.
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden)) present.insert(e.toLower(), e);
    for (const QString& name : shippedTemplateNames()) {
        QString file = name;
        // Case-insensitive match: with Foo.fr3 in the folder and foo.fr3 shipped, the existing
        // file is the one examined, and if it is replaced it keeps its own spelling (file = *it).
        if (const auto it = present.constFind(name.toLower()); it != present.constEnd()) {
            QFile existing(dir.filePath(*it));
            const QByteArray content = existing.open(QIODevice::ReadOnly) ? existing.readAll() : QByteArray();
            if (!isEarlierShipped(content)) continue;  // edited, or already the current version
            file = *it;
        }
        // The destination is the existing file's own name when one matched. After commit, the name
        // goes under written only when no file of any case was there before, and under updated
        // otherwise, even when the spelling was identical.
        QSaveFile out(dir.filePath(file));
        // QSaveFile writes to a temporary file that replaces the target only on commit, so an
        // existing template is replaced whole or not at all. Each step short-circuits: a failure
        // records the shipped name with QSaveFile's error text, and the loop moves on so one bad
        // file does not stop the rest.
        if (!out.open(QIODevice::WriteOnly) || out.write(shippedTemplate(name)) < 0 || !out.commit()) {
            result.failed << QStringLiteral("%1：%2").arg(name, out.errorString());
            continue;
        }
        (file == name && !present.contains(name.toLower()) ? result.written : result.updated) << name;
    }
    return result;
}

}  // namespace zv::print
