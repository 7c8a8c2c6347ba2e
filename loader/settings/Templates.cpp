#include "Templates.h"
#include "Logging.h"
#include "AppSettings.h"
#include "FileUtil.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "Rc4.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
constexpr int HeaderSize = 16;
constexpr uint8_t FormatVersion = 4;
constexpr uint8_t RecordSize = 63;
// The file-type text comes from the language file ("Templates (*.tpl)" in English).
QString TemplateFilter()
{
    return WideMess(48) + "|*.tpl";
}
constexpr const char *TemplateFolderKey = "TemplateFolder";

unsigned le16(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | (unsigned(uint8_t(b[at + 1])) << 8);
}
void putLe16(QByteArray &b, int at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
} // namespace

QByteArray EmptyTemplateImage()
{
    QByteArray h(HeaderSize, '\0');
    h[0] = char(FormatVersion);
    h[2] = char(RecordSize);
    return h;
}

QByteArray AppendMapToTemplate(QByteArray image, const TFnMap &map, bool savePin, bool keepCar)
{
    if (image.size() < HeaderSize)
        image = EmptyTemplateImage();
    putLe16(image, 3, unsigned(image.size()));
    putLe16(image, 5, TFnMap::Size);
    for (const TFnMapEntry &e : map.Entries) {
        const bool pinDigit = e.Fn >= 1 && e.Fn <= 4;
        const bool neverSaved = !keepCar && e.Fn >= 5 && e.Fn <= 7;
        image.append(char((neverSaved || (pinDigit && !savePin)) ? 0xFF : e.Fn));
    }
    // The PIN stays out of the file unless asked for: its digits' values go as 0xFF with their
    // numbers, since a template is handed on to other installers.
    for (const TFnMapEntry &e : map.Entries)
        image.append(char(e.Fn >= 1 && e.Fn <= 4 && !savePin ? 0xFF : e.Value));
    return image;
}

TTemplates::TTemplates(TParameterTrees &trees, Dialogs &dialogs, TemplateCapture &capture,
                       std::function<void()> capturedWrite, QObject *parent)
    : QObject(parent), trees_(trees), dialogs_(dialogs), capture_(capture), capturedWrite_(std::move(capturedWrite))
{
    Folder = GetDataFolder() + QStringLiteral("templates");
}

QString TTemplates::DialogFolder() const
{
    const QString last = ReadSetting("Settings", TemplateFolderKey, QString());
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // Made when first needed; a dialog in a folder that cannot be made starts wherever Qt picks.
    QDir().mkpath(Folder);
    return Folder;
}

void TTemplates::RememberFolder(const QString &fileName)
{
    // Only a convenience: a data folder that cannot be written just forgets it.
    if (KeepFolder)
        WriteSetting("Settings", TemplateFolderKey, QFileInfo(fileName).absolutePath());
}

void TTemplates::errorBox(const QString &text)
{
    TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Error, Dialogs::Ok);
}

void TTemplates::SaveTemplate()
{
    QString fileName = dialogs_.saveFileName(WideMess(49), DialogFolder(), TemplateFilter(), "tpl");
    if (fileName.isEmpty())
        return;
    RememberFolder(fileName);
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".tpl";

    capture_.BeginCapture();
    if (capturedWrite_)
        capturedWrite_();
    const QByteArray image = capture_.CapturedImage();
    capture_.EndCapture();

    trees_.StoreTreesToMap();
    bool savePin = savePin_;
    if (savePin && trees_.Pin().enabled) {
        if (trees_.PinValid()) {
            for (int i = 0; i < 4; ++i)
                trees_.SetMapValue(uint8_t(i + 1), uint8_t(trees_.Pin().text[i].unicode() - u'0'));
        } else {
            // Saved without the PIN: the map still holds the module's own PIN, and every module
            // this template is written to would get it.
            errorBox(WideMess(61) + " (" + trees_.Pin().text + ")");
            savePin = false;
        }
    }
    const QByteArray cipher = Rc4(TemplateKey(TemplatePassPhrase()), AppendMapToTemplate(image, trees_.FnMap(), savePin));
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString error;
    // A PIN in the file: no one else may read it.
    if (!WriteFileAtomically(fileName, cipher, &error, savePin ? FileAccess::OwnerOnly : FileAccess::Default)) {
        qCInfo(lcSettings, "template not saved as %s: %s", qUtf8Printable(fileName), qUtf8Printable(error));
        errorBox(WideMess(CouldNotWriteMessage).arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    qCInfo(lcSettings, "template saved as %s%s", qUtf8Printable(fileName), savePin ? " with the PIN" : "");
    TranslatedMessageBox(dialogs_, WideMess(53), Dialogs::Kind::Information, Dialogs::Ok);
}

QString TTemplates::PickTemplate()
{
    const QString fileName = dialogs_.openFileName(WideMess(50), DialogFolder(), TemplateFilter());
    if (!fileName.isEmpty())
        RememberFolder(fileName);
    return fileName;
}

void TTemplates::LoadTemplate()
{
    const QString fileName = PickTemplate();
    if (!fileName.isEmpty())
        LoadTemplateFile(fileName);
}

bool TTemplates::LoadTemplateFile(const QString &fileName, bool announce)
{
    QFile f(fileName);
    const auto unreadable = [&] {
        qCInfo(lcSettings, "template %s not loaded: %s", qUtf8Printable(fileName), qUtf8Printable(f.errorString()));
        errorBox(WideMess(54) + "\n" +
                 WideMess(CouldNotReadMessage).arg(QDir::toNativeSeparators(fileName), f.errorString()));
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return unreadable();
    const QByteArray cipher = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return unreadable();
    const QByteArray plain = Rc4(TemplateKey(TemplatePassPhrase()), cipher);
    // A file that will not load leaves the trees, the PIN and what is expanded as they were.
    if (const QString problem = TemplateProblem(plain); !problem.isEmpty()) {
        qCInfo(lcSettings, "template %s not loaded: not a template (or another pass phrase)", qUtf8Printable(fileName));
        errorBox(problem);
        return false;
    }
    trees_.ResetTrees();
    if (!TemplateFromBytes(plain))
        return false;
    trees_.TakeTemplateSource(fileName);
    qCInfo(lcSettings, "template %s loaded", qUtf8Printable(fileName));
    emit templateLoaded(fileName);
    if (announce)
        TranslatedMessageBox(dialogs_, WideMess(56), Dialogs::Kind::Information, Dialogs::Ok);
    return true;
}

QString TTemplates::TemplateProblem(const QByteArray &bytes)
{
    // Bytes deciphered under another pass phrase fail one of these checks, so each message says so.
    const QString passPhraseHint =
        "\n" + WideMess(OtherPassPhraseMessage).arg(QString::fromLatin1(TemplatePassPhraseKey));
    auto sizeError = [&](int n) { return WideMess(55) + " (" + QString::number(n) + ")" + passPhraseHint; };
    if (bytes.size() < HeaderSize)
        return sizeError(1);
    const int version = uint8_t(bytes[0]);
    const int count = uint8_t(bytes[1]);
    const int recordSize = uint8_t(bytes[2]);
    if (bytes.size() < HeaderSize + count * recordSize)
        return sizeError(2);
    if (version < 3)
        return WideMess(63) + passPhraseHint;
    if (bytes.size() < int(le16(bytes, 3)) + 2 * int(le16(bytes, 5)))
        return sizeError(6);
    if (version < 4)
        return WideMess(63) + passPhraseHint;
    return {};
}

bool TTemplates::TemplateFromBytes(const QByteArray &bytes)
{
    // All checks come before anything is replayed or applied: a refused file changes nothing.
    if (const QString problem = TemplateProblem(bytes); !problem.isEmpty()) {
        errorBox(problem);
        return false;
    }
    const int count = uint8_t(bytes[1]);
    const int recordSize = uint8_t(bytes[2]);

    // Each record goes to the parser one byte early, so its first byte stands where the parser
    // takes the message code; its last byte is not passed.
    if (recordSize > 0)
        for (int k = 0; k < count; ++k) {
            const int start = HeaderSize + recordSize * k - 1;
            const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData()) + start;
            capture_.ReplayRecord(ByteVector(p, p + recordSize));
        }
    const int mapOffset = int(le16(bytes, 3));
    const int mapCount = int(le16(bytes, 5));
    const auto *base = reinterpret_cast<const uint8_t *>(bytes.constData());
    trees_.FunctionListChunk(0, ByteVector(base + mapOffset, base + mapOffset + mapCount), mapCount);
    trees_.ValuesChunk(0, ByteVector(base + mapOffset + mapCount, base + mapOffset + 2 * mapCount));
    trees_.TakeTemplateSource({});
    return true;
}
