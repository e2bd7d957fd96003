/*
 * Tests IniFile, which reads and writes settings files by section and key, and settings::Settings,
 * which puts a catalogue of typed keys with defaults on top of it. Helpers read raw bytes, file
 * modes and entries, so the tests check the exact bytes written, including quoting, layout kept on
 * rewrite and owner-only permissions. Failed writes are caused both by bad input and by a real
 * short write in a forked child under a file size limit; the old file must survive with no
 * temporary left. init gives each test function and data row a fresh temporary folder, so no test
 * sees another's file.
 */
#include "services/IniFile.h"
#include "services/SysSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zv;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads like an empty
// one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Truncate makes the content replace whatever the file held before.
void writeAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Keeps only the permission bits, so results compare directly with octal modes such as 0600.
// Returns -1 when stat fails.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The file's entries as "section/key=value", in file order; other lines are skipped.
QStringList entries(const QString& path) {
    QStringList out;
    QString section;
    for (const QByteArray& raw : readAll(path).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // The section name is the text between '[' and the first ']', e.g. "[SysSet]" gives
        // "SysSet". Keys before any section get an empty section, as in "/Stray=1".
        if (line.startsWith(u'['))
            section = line.mid(1, line.indexOf(u']') - 1);
        else if (line.contains(u'='))
            out << section + u'/' + line;
    }
    return out;
}

// Runs one write in a child process whose files may grow to at most maxFileSize bytes (as on a full
// disk, the write fails part-way; root is bound by the limit too). Returns the IniError message the
// child got, or "<no error>" when the write reported success.
QString writeInLimitedChild(const QString& path, rlim_t maxFileSize) {
    // The child's result comes back through this pipe, because an exception or variable in the
    // child is not visible to the parent.
    int fds[2];
    if (::pipe(fds) != 0) return QStringLiteral("<no pipe>");
    const pid_t pid = ::fork();
    // The child ends with _exit, so it runs none of the inherited cleanup and test teardown a
    // second time.
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead
        // Both the soft and the hard limit are set, so the child cannot raise the limit again.
        const rlimit limit{maxFileSize, maxFileSize};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Stays "<no error>" unless writeString throws IniError.
        QByteArray report = "<no error>";
        try {
            // 200 copies of a three-byte UTF-8 character make a 600-byte value, more than any
            // limit used in failedWriteKeepsOldFile.
            IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("K"), QString(200, u'新'));
        } catch (const IniError& e) {
            report = e.message().toUtf8();
        }
        (void)!::write(fds[1], report.constData(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[512];
    // Reads until end of file, which comes when the child exits. The parent closed its own write
    // end just before; otherwise this read would never end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(fds[0]);
    // Reaps the child so no zombie stays. Its exit status is not checked; the report carries the
    // result.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(report);
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // A fresh folder for every test function and data row.
    void init() {
        // Assigning a new QTemporaryDir destroys the previous one, which removes the folder and
        // everything the last test left in it.
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
    }

    void readsAndDefaults_data();
    void readsAndDefaults();
    void writeReadRoundTrip_data();
    void writeReadRoundTrip();
    void namesIgnoreCase();
    void rewriteKeepsLayout();
    void permissionsOwnerOnly();
    void writeFailures_data();
    void writeFailures();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void writeThroughSymlink();
    void notARegularFile_data();
    void notARegularFile();
    void changesAreSeen_data();
    void changesAreSeen();

    void firstRunWritesTableInOrder();
    void absentDefaults();
    void typedValues();
    void catalogueAndPassword();

private:
    QString tmpPath(const QString& name) const { return tmp_->filePath(name); }
    // Nothing is created here, so a test that writes nothing has no settings file.
    QString iniPath() const { return tmpPath(QStringLiteral("SysSet.ini")); }

    std::unique_ptr<QTemporaryDir> tmp_;
};

void TestSettings::readsAndDefaults_data() {
    QTest::addColumn<QByteArray>("content");  // a null array: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");  // readString with default "DEF"
    QTest::addColumn<int>("number");    // readInteger with default -99

    // One file covers blanks around values, signs, trailing junk, an empty value, an int overflow,
    // quotes, blanks around a key, a comment, UTF-8, a duplicate key, a key in another section and
    // a second [SysSet] section.
    const QByteArray file =
        "[SysSet]\nFontSize=  12 \nNeg=-3\nPlus=+7\nBad=12abc\nEmpty=\nBig=99999999999\n"
        "Quoted=\"  a b \"\nInner=x\"y\"\n  Spaced  =  5  \n;Commented=1\n"
        "Path=D:/账套/备份\nDup=1\nDup=2\n[Other]\nOnlyHere=1\n[SysSet]\nLater=1\n";
    QTest::newRow("no file") << QByteArray() << "SysSet"
                             << "FontSize"
                             << "DEF" << -99;
    QTest::newRow("no section") << file << "Nowhere"
                                << "FontSize"
                                << "DEF" << -99;
    QTest::newRow("no key") << file << "SysSet"
                            << "Missing"
                            << "DEF" << -99;
    QTest::newRow("key of another section") << file << "SysSet"
                                            << "OnlyHere"
                                            << "DEF" << -99;
    // Blanks around the value are dropped: "  12 " reads as "12" and as 12.
    QTest::newRow("blanks") << file << "SysSet"
                            << "FontSize"
                            << "12" << 12;
    QTest::newRow("negative") << file << "SysSet"
                              << "Neg"
                              << "-3" << -3;
    QTest::newRow("plus sign") << file << "SysSet"
                               << "Plus"
                               << "+7" << 7;
    // readInteger needs the whole value to be a number, so "12abc" gives the default while
    // readString gives the raw text.
    QTest::newRow("trailing junk") << file << "SysSet"
                                   << "Bad"
                                   << "12abc" << -99;
    // An empty value is a value for readString, not the default, but readInteger falls back to
    // -99.
    QTest::newRow("empty value") << file << "SysSet"
                                 << "Empty"
                                 << "" << -99;
    // 99999999999 does not fit in an int, so the default is returned.
    QTest::newRow("out of int range") << file << "SysSet"
                                      << "Big"
                                      << "99999999999" << -99;
    // A pair of double quotes around the whole value is removed, and the blanks inside it are
    // kept.
    QTest::newRow("quoted") << file << "SysSet"
                            << "Quoted"
                            << "  a b " << -99;
    // Quotes that do not enclose the whole value stay part of it.
    QTest::newRow("inner quotes kept") << file << "SysSet"
                                       << "Inner"
                                       << "x\"y\"" << -99;
    QTest::newRow("blanks around key") << file << "SysSet"
                                       << "Spaced"
                                       << "5" << 5;
    QTest::newRow("comment is no key") << file << "SysSet"
                                       << "Commented"
                                       << "DEF" << -99;
    QTest::newRow("utf-8") << file << "SysSet"
                           << "Path"
                           << "D:/账套/备份" << -99;
    QTest::newRow("first duplicate wins") << file << "SysSet"
                                          << "Dup"
                                          << "1" << 1;
    // Keys of a repeated [SysSet] section are not read; only the first one counts.
    QTest::newRow("only first section counts") << file << "SysSet"
                                               << "Later"
                                               << "DEF" << -99;
    // The CR of a CRLF line is not part of the value, and the comment before the first section is
    // skipped.
    QTest::newRow("crlf") << QByteArray("; c\r\n[SysSet]\r\nA=v w\r\nN=4\r\n") << "SysSet"
                          << "A"
                          << "v w" << -99;
    QTest::newRow("crlf number") << QByteArray("[SysSet]\r\nN=4\r\n") << "SysSet"
                                 << "N"
                                 << "4" << 4;
    // The UTF-8 byte order mark is skipped, and a last line without a newline is still read.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[SysSet]\nN=4") << "SysSet"
                                     << "N"
                                     << "4" << 4;
}

void TestSettings::readsAndDefaults() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, number);

    // Only a null array means no file. Every other row writes its content first.
    if (!content.isNull()) writeAll(iniPath(), content);
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString(section, key, QStringLiteral("DEF")), text);
    QCOMPARE(ini.readInteger(section, key, -99), number);
}

void TestSettings::writeReadRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");  // as stored in the file

    QTest::newRow("plain") << "127.0.0.1" << QByteArray("V=127.0.0.1");
    QTest::newRow("empty") << "" << QByteArray("V=");
    QTest::newRow("chinese path") << "/home/用户/备份" << QByteArray("V=/home/用户/备份");
    QTest::newRow("equals sign") << "a=b" << QByteArray("V=a=b");
    // A blank at either end is written inside quotes, because reading trims blanks outside quotes.
    QTest::newRow("leading blank") << " pw" << QByteArray("V=\" pw\"");
    QTest::newRow("trailing blank") << "pw " << QByteArray("V=\"pw \"");
    // A value that itself starts and ends with a quote gets one more pair, so reading strips only
    // the outer pair and returns "q" with its quotes.
    QTest::newRow("own quotes") << "\"q\"" << QByteArray("V=\"\"q\"\"");
    // A single quote does not enclose anything, so it is stored as it is.
    QTest::newRow("lone quote") << "\"" << QByteArray("V=\"");
}

void TestSettings::writeReadRoundTrip() {
    QFETCH(QString, value);
    QFETCH(QByteArray, line);

    IniFile writer(iniPath());
    QCOMPARE(writer.path(), iniPath());
    // The file does not exist yet, so the section does not either.
    QVERIFY(!writer.sectionExists(QStringLiteral("S")));
    writer.writeString(QStringLiteral("S"), QStringLiteral("V"), value);
    writer.writeInteger(QStringLiteral("S"), QStringLiteral("N"), -42);

    // A new section header, then the keys in write order, with LF line ends and a final newline.
    QCOMPARE(readAll(iniPath()), "[S]\n" + line + "\nN=-42\n");
    const IniFile reader(iniPath());  // a second object sees what the first wrote
    QVERIFY(reader.sectionExists(QStringLiteral("S")));
    QCOMPARE(reader.readString(QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("DEF")), value);
    QCOMPARE(reader.readInteger(QStringLiteral("S"), QStringLiteral("N"), 0), -42);
}

void TestSettings::namesIgnoreCase() {
    IniFile ini(iniPath());
    // The section and key are written in lower case here and read below in other spellings.
    ini.writeString(QStringLiteral("sysset"), QStringLiteral("fontsize"), QStringLiteral("9"));
    QVERIFY(ini.sectionExists(QStringLiteral("SYSSET")));
    QCOMPARE(ini.readInteger(QStringLiteral("SysSet"), QStringLiteral("FontSize"), 0), 9);

    // Another spelling updates the same line instead of adding a section or key.
    ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("FONTSIZE"), 10);
    const QByteArray content = readAll(iniPath());
    // The values "9" and "10" hold no '[' or '=', so a total of 2 means one section header and one
    // key line.
    QCOMPARE(content.count("[") + content.count("="), 2);
    QCOMPARE(ini.readInteger(QStringLiteral("sysSET"), QStringLiteral("fontSize"), 0), 10);
}

void TestSettings::rewriteKeepsLayout() {
    // CRLF input, comments, blank lines, a line that is not UTF-8 (GBK) and a key before any section.
    writeAll(iniPath(),
             "; settings\r\nStray=1\r\n\r\n[SysSet]\r\n# note\r\nFontSize = 8\r\nShowBlue=0\r\n\r\n"
             "; server follows\r\n[Servercfg]\r\n; \xD6\xD0\xCE\xC4\r\nLinkFlag=1\r\n");
    IniFile ini(iniPath());
    ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("FontSize"), 12);                // existing key
    ini.writeString(QStringLiteral("SysSet"), QStringLiteral("IME"), QStringLiteral("拼音"));  // new key
    ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("PWD"),
                    QStringLiteral("x"));  // at end of file
    ini.writeString(QStringLiteral("FloatSet"), QStringLiteral("PriceSet"), QStringLiteral("0.00"));  // new
    ini.writeString(QStringLiteral("stray"), QStringLiteral("Stray"),
                    QStringLiteral("2"));  // not the stray key

    // CRLF becomes LF. Comments, blank lines and the GBK bytes stay byte for byte. A changed key
    // is rewritten as key=value without blanks. A new key goes after the last key of its section,
    // before the blank line and comment leading into the next section. New sections are appended
    // at the end. The key before any section belongs to no section, so "stray" gets a new section
    // of its own.
    QCOMPARE(readAll(iniPath()),
             QByteArray("; settings\nStray=1\n\n[SysSet]\n# note\nFontSize=12\nShowBlue=0\nIME=拼音\n\n"
                        "; server follows\n[Servercfg]\n; \xD6\xD0\xCE\xC4\nLinkFlag=1\nPWD=x\n"
                        "[FloatSet]\nPriceSet=0.00\n[stray]\nStray=2\n"));
}

void TestSettings::permissionsOwnerOnly() {
    const QString path = tmpPath(QStringLiteral("new/folder/SysSet.ini"));
    // Both missing parent folders, new and folder, are created by the write.
    IniFile ini(path);
    ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("PWD"), QStringLiteral("secret"));
    QCOMPARE(modeOf(path), 0600);

    // A file someone made readable to all is restricted again by the next write.
    QVERIFY(QFile::setPermissions(
        path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    // Confirms the setup widened the mode before the next write is checked.
    QCOMPARE(modeOf(path), 0644);
    ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("PWD"), QStringLiteral("other"));
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(ini.readString(QStringLiteral("Servercfg"), QStringLiteral("PWD"), QString()),
             QStringLiteral("other"));
}

void TestSettings::writeFailures_data() {
    QTest::addColumn<QString>("fileName");  // relative to the temporary folder
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // A regular file where the folder would have to be: cannot be created, even by root.
    QTest::newRow("parent is a file") << "plain/SysSet.ini"
                                      << "K"
                                      << "v";
    // An existing folder stands where the file should be.
    QTest::newRow("path is a folder") << "folder"
                                      << "K"
                                      << "v";
    // A newline would split the entry into two lines, so the write is refused.
    QTest::newRow("newline in value") << "SysSet.ini"
                                      << "K"
                                      << "a\nb";
    QTest::newRow("carriage return in value") << "SysSet.ini"
                                              << "K"
                                              << "a\rb";
    // The first '=' ends the key, so "K=1" could not be read back as a key; the write is refused.
    QTest::newRow("equals sign in key") << "SysSet.ini"
                                        << "K=1"
                                        << "v";
}

void TestSettings::writeFailures() {
    QFETCH(QString, fileName);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // Every row sees the same folder: a plain file called plain, a folder called folder and a
    // valid SysSet.ini that no row may change.
    writeAll(tmpPath(QStringLiteral("plain")), "x");
    QVERIFY(QDir(tmp_->path()).mkpath(QStringLiteral("folder")));
    const QByteArray before = "[S]\nK=old\n";
    writeAll(iniPath(), before);

    const QString path = tmpPath(fileName);
    IniFile ini(path);
    try {
        ini.writeString(QStringLiteral("S"), key, value);
        // Reached only when writeString returned normally.
        QFAIL("no IniError");
    } catch (const IniError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith(QStringLiteral("无法写入配置文件 ") + path + QStringLiteral("：")),
                 qPrintable(message));
        // The prefix is 9 characters plus the closing colon, so longer than path + 10 means at
        // least one character of reason follows.
        QVERIFY(message.size() > path.size() + 10);  // a reason follows
    }
    QCOMPARE(readAll(iniPath()), before);  // nothing half-written
}

void TestSettings::failedWriteKeepsOldFile_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("maxFileSize");
    // The new content is "; kept\n[S]\nK=" + 600 bytes + "\n": 614 bytes.
    QTest::newRow("no byte fits") << true << 0;
    // 7 bytes hold only the first line "; kept\n" of the 614.
    QTest::newRow("a few bytes fit") << true << 7;
    QTest::newRow("all but the last byte fit") << true << 613;
    // With no old file, the failed write must not leave a partial new one.
    QTest::newRow("no old file") << false << 5;
}

void TestSettings::failedWriteKeepsOldFile() {
    QFETCH(bool, existing);
    QFETCH(int, maxFileSize);
    const QByteArray before = "; kept\n[S]\nK=old\n";
    if (existing) writeAll(iniPath(), before);

    // The limit is applied in a child, so the test process itself can still write its files and
    // output.
    const QString message = writeInLimitedChild(iniPath(), static_cast<rlim_t>(maxFileSize));
    QVERIFY2(message.startsWith(QStringLiteral("无法写入配置文件 ") + iniPath() + QStringLiteral("：")),
             qPrintable(message));
    // The reason comes from the file-too-large error that the ignored SIGXFSZ turns the limit
    // into.
    QVERIFY2(message.contains(QStringLiteral("文件超过系统允许的大小")), qPrintable(message));
    if (existing)
        QCOMPARE(readAll(iniPath()), before);
    else
        QVERIFY(!QFile::exists(iniPath()));
    // No temporary file is left behind.
    QCOMPARE(QDir(tmp_->path()).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{QStringLiteral("SysSet.ini")} : QStringList{});

    // Without the limit the same write succeeds.
    QCOMPARE(writeInLimitedChild(iniPath(), RLIM_INFINITY), QStringLiteral("<no error>"));
    // Read in the parent, this shows the unlimited child's write landed in full.
    QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("S"), QStringLiteral("K"), {}),
             QString(200, u'新'));
}

void TestSettings::writeThroughSymlink() {
    // A settings file kept elsewhere through a link: the write goes to the file, the link stays.
    const QString real = tmpPath(QStringLiteral("elsewhere/real.ini"));
    QVERIFY(QDir().mkpath(tmpPath(QStringLiteral("elsewhere"))));
    writeAll(real, "[S]\nK=old\n");
    // On Unix QFile::link makes a symbolic link, so iniPath is a link to real.ini.
    QVERIFY(QFile::link(real, iniPath()));
    IniFile(iniPath()).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
    // The write must not replace the link with a regular file.
    QVERIFY(QFileInfo(iniPath()).isSymLink());
    QCOMPARE(readAll(real), QByteArray("[S]\nK=new\n"));
    // Only the target remains in its folder; no temporary file was left next to it.
    QCOMPARE(QDir(tmpPath(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("real.ini")});
}

void TestSettings::notARegularFile_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder" << QStringLiteral("是一个文件夹");
    // Opening a named pipe for reading would wait for a writer for ever.
    QTest::newRow("named pipe") << "fifo" << QStringLiteral("是一个命名管道");
}

void TestSettings::notARegularFile() {
    QFETCH(QString, what);
    QFETCH(QString, kind);
    const QByteArray native = QFile::encodeName(iniPath());
    // Puts a folder or a named pipe where the settings file should be.
    QVERIFY(what == QLatin1String("folder") ? ::mkdir(native.constData(), 0700) == 0
                                            : ::mkfifo(native.constData(), 0600) == 0);

    IniFile ini(iniPath());
    // Reads give the defaults and return at once; with a named pipe they must not wait for a
    // writer.
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("DEF")),
             QStringLiteral("DEF"));
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
    QVERIFY(!ini.sectionExists(QStringLiteral("S")));

    // Empty for a regular file or a missing one; otherwise the message names the kind of file
    // found.
    const QString problem = IniFile::notRegularFileProblem(iniPath());
    QVERIFY2(problem.startsWith(QStringLiteral("配置文件 ") + iniPath() + QStringLiteral(" 不是普通文件（") +
                                kind + QStringLiteral("）")),
             qPrintable(problem));
    try {
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        QFAIL("no IniError");
    } catch (const IniError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("无法写入配置文件 ") + iniPath()),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(kind), qPrintable(e.message()));
    }
    // Left as it was.
    struct stat st {};
    // The write failed without removing or replacing what stood at the path.
    QCOMPARE(::stat(native.constData(), &st), 0);
    QVERIFY(what == QLatin1String("folder") ? S_ISDIR(st.st_mode) : S_ISFIFO(st.st_mode));

    // A regular file and a missing one are no problem.
    QVERIFY(IniFile::notRegularFileProblem(tmpPath(QStringLiteral("missing.ini"))).isEmpty());
    writeAll(tmpPath(QStringLiteral("plain.ini")), "[S]\n");
    QVERIFY(IniFile::notRegularFileProblem(tmpPath(QStringLiteral("plain.ini"))).isEmpty());
}

void TestSettings::changesAreSeen_data() {
    // How the file changes after a reader has read it. The new value always has the old one's length,
    // so that the size does not give the change away.
    QTest::addColumn<QString>("how");
    QTest::newRow("another object writes") << "object";
    QTest::newRow("rewritten in place at once") << "in place";
    QTest::newRow("replaced, old modification time") << "replaced";
    QTest::newRow("removed") << "removed";
}

void TestSettings::changesAreSeen() {
    QFETCH(QString, how);
    // Same length as "bbbb", so the file size stays the same in every row.
    writeAll(iniPath(), "[S]\nK=aaaa\n");
    // The first read happens before the change. The same object must then return the new value, so
    // anything it keeps between reads has to be checked against the file.
    const IniFile reader(iniPath());
    QCOMPARE(reader.readString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("aaaa"));

    QString expected = QStringLiteral("bbbb");
    if (how == QLatin1String("object")) {
        IniFile(iniPath()).writeString(QStringLiteral("S"), QStringLiteral("K"), expected);
    } else if (how == QLatin1String("in place")) {
        // Within the same tick of the file system's clock as the first write: same inode, size and
        // modification time.
        struct stat before {};
        // Records the times before rewriting, so they can be set back afterwards.
        QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &before), 0);
        writeAll(iniPath(), "[S]\nK=bbbb\n");
        // utimensat takes access time then modification time. Restoring both leaves inode, size
        // and modification time as the reader last saw them.
        const struct timespec same[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(iniPath()).constData(), same, 0), 0);
    } else if (how == QLatin1String("replaced")) {
        // Another program's atomic save, dated back: only the file's identity shows the change.
        const QString other = tmpPath(QStringLiteral("other.ini"));
        writeAll(other, "[S]\nK=bbbb\n");
        // A fixed time far in the past, given to both files so that the modification times match.
        const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(iniPath()).constData(), old, 0), 0);
        // Read again after dating the original back, so the reader's last known time is the old
        // one too. After the rename only the file's identity differs.
        QCOMPARE(reader.readString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("aaaa"));
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), old, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(iniPath()).constData()), 0);
    } else {
        QVERIFY(QFile::remove(iniPath()));
        // With the file gone, reads fall back to the default.
        expected = QStringLiteral("DEF");
    }
    QCOMPARE(reader.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("DEF")), expected);
    // After removal the section no longer exists; every other row still has it.
    QCOMPARE(reader.sectionExists(QStringLiteral("S")), how != QLatin1String("removed"));
}

void TestSettings::firstRunWritesTableInOrder() {
    // The second argument is the program folder. AutoDir is that folder plus "Backup": "/opt/账务/"
    // gives "/opt/账务/Backup".
    settings::Settings ini(iniPath(), QStringLiteral("/opt/账务/"));
    ini.writeFirstRun();

    // ShowZero, written last, goes to the end of its section, before [Servercfg].
    const QStringList expected = {
        "FloatSet/PriceSet=0.00",
        "FloatSet/CountSet=0.",
        "FloatSet/MoneySet=0.00",
        "SysSet/UpdataCnt=0",
        "SysSet/SavedPopPrint=0",
        "SysSet/SaveAndSh=0",
        "SysSet/DefaultEmp=",
        "SysSet/ShowBlue=0",
        "SysSet/ShowGreen=0",
        "SysSet/FontSize=8",
        "SysSet/SysTip=0",
        "SysSet/SelectPrice=1",
        "SysSet/MultiDB=326",
        "SysSet/OutIfTip=0",
        "SysSet/IfZeroStock=0",
        "SysSet/NoOutStock=0",
        "SysSet/StartWarning=0",
        "SysSet/IfLogin=0",
        "SysSet/AutoBackup=0",
        "SysSet/AutoDir=/opt/账务/Backup",
        "SysSet/IfCosPrice=0",
        "SysSet/FirstRun=0",
        "SysSet/DBType=326",
        "SysSet/AutoSpCode=1",
        "SysSet/AutoEmpCode=1",
        "SysSet/AutoCusCode=1",
        "SysSet/LastLoginUser=admin",
        "SysSet/ShowZero=0",
        "Servercfg/LinkFlag=1",
        "Servercfg/ServerIP=127.0.0.1",
        "Servercfg/LoginNetName=sa",
        "Servercfg/PWD=",
    };
    // Checks both the keys written and their order in the file, section by section.
    QCOMPARE(entries(iniPath()), expected);

    // Written first-run values win over the absent defaults where they differ.
    QCOMPARE(ini.CountSet(), QStringLiteral("0."));
    QCOMPARE(ini.ServerIP(), QStringLiteral("127.0.0.1"));
    // A Settings object with a different program folder still reads AutoDir from the file, not
    // from its own folder.
    QCOMPARE(settings::Settings(iniPath(), QStringLiteral("/elsewhere/")).AutoDir(),
             QStringLiteral("/opt/账务/Backup"));
}

void TestSettings::absentDefaults() {
    // The file exists with every section but none of the keys; a typed getter gives the catalogue's
    // value for a missing key.
    writeAll(iniPath(), "[FloatSet]\n[SysSet]\n[Servercfg]\n");
    // The file has all three sections and no keys, so every getter below falls back to the
    // catalogue default.
    const settings::Settings s(iniPath(), QStringLiteral("/home/u/zv/"));
    // Turns flags into "1"/"0" so that every case compares as a string.
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const QList<std::tuple<const char*, QString, QString>> cases = {
        {"CountSet", s.CountSet(), "0.00"},
        {"ServerIP", s.ServerIP(), ""},
        {"Printer", s.Printer(), "请选择打印机"},
        {"ServerPort", s.ServerPort(), "5432"},
        {"WEBURL", s.WEBURL(), "tavrel.zorvan.cn"},
        {"LoginNetName", s.LoginNetName(), "sa"},
        {"AutoDir", s.AutoDir(), "/home/u/zv/Backup"},
        {"AccountSetDefaultPwd", s.AccountSetDefaultPwd(), "zt-q.mvx"},
        {"FontSize", QString::number(s.FontSize()), "8"},
        {"MultiDB", QString::number(s.MultiDB()), "326"},
        {"AutoCusCode", flag(s.AutoCusCode()), "1"},
        {"LinkFlag", QString::number(s.LinkFlag()), "1"},
        {"ShowZero", flag(s.ShowZero()), "0"},
    };
    // On failure the message names the key that differed.
    for (const auto& [key, got, expected] : cases) QVERIFY2(got == expected, key);
    // A getter returning a default does not make the key count as stored.
    QVERIFY(!s.stored(settings::Key::ServerIP));
}

void TestSettings::typedValues() {
    // Keys are found whatever their case; a flag is set only by 1; a setter writes 1 / 0 and numbers.
    writeAll(iniPath(), "[sysset]\nselectprice= 5 \nIfLogin=2\nOutIfTip=1\n[servercfg]\nserverip=\n");
    settings::Settings s(iniPath(), QString());
    // " 5 " is trimmed to 5.
    QCOMPARE(s.SelectPrice(), 5);
    // A flag is true only for 1, so IfLogin=2 reads as false.
    QCOMPARE(s.IfLogin(), false);
    QCOMPARE(s.OutIfTip(), true);
    // A key present with an empty value counts as stored.
    QVERIFY(s.stored(settings::Key::ServerIP));
    QCOMPARE(s.ServerIP(), QString());

    s.setAutoBackup(true);
    s.setFontSize(11);
    s.setDefaultEmp(QStringLiteral("张三"));
    // A plain IniFile shows the bytes the setters wrote: "1" for true, and numbers as digits.
    const IniFile raw(iniPath());
    QCOMPARE(raw.readString(settings::kSysSet, QStringLiteral("AutoBackup"), {}), QStringLiteral("1"));
    QCOMPARE(raw.readInteger(settings::kSysSet, QStringLiteral("FontSize"), 0), 11);
    // Several values in one write.
    s.write(settings::Changes().setLinkFlag(2).setWanUser(QStringLiteral("李四")).setShowZero(true));
    // Each value set on the Changes chain is present after the single write.
    QCOMPARE(s.LinkFlag(), 2);
    QCOMPARE(s.WanUser(), QStringLiteral("李四"));
    QCOMPARE(s.ShowZero(), true);
    // values() returns all keys at once, including the ones written by the earlier single setters.
    const settings::Values v = s.values();
    QCOMPARE(v.DefaultEmp, QStringLiteral("张三"));
    QCOMPARE(v.AutoBackup, true);
    QCOMPARE(v.SelectPrice, 5);
}

void TestSettings::catalogueAndPassword() {
    const settings::KeyInfo& info = settings::info(settings::Key::WEBURL);
    QCOMPARE(info.key, QStringLiteral("WEBURL"));
    QCOMPARE(info.section, settings::kServercfg);
    // The catalogue holds 40 keys. Each id equals its position, so keys().at(int(id)) gives that
    // key's entry.
    QCOMPARE(settings::keys().size(), 40);
    for (int i = 0; i < settings::keys().size(); ++i)
        QCOMPARE(static_cast<int>(settings::keys().at(i).id), i);

    settings::Settings s(iniPath(), QString());
    QCOMPARE(s.AccountSetDefaultPwd(), QStringLiteral("zt-q.mvx"));
    // The setter writes the new password, and the getter returns it instead of the default.
    s.setAccountSetDefaultPwd(QStringLiteral("另一个"));
    QCOMPARE(s.AccountSetDefaultPwd(), QStringLiteral("另一个"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
