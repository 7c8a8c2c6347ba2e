#include "ModuleSession.h"
#include "ModuleCarLists.h"
#include "FailureText.h"
#include "InstalledData.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "PumpedWait.h"

#include <QTimer>
#include <algorithm>

ModuleSession::ModuleSession(ConsoleDialogs &dialogs, Limits limits)
    : Dialogs(dialogs), limits_(limits)
{
    // The loader reads its description from the current directory (else the installed one);
    // without it the trees stay empty and the map travels as it is.
    Trees.LoadFunctionsDescription(DataFileOrInstalled(QStringLiteral("Functions.csv")), Dialogs);
    DescriptionProblems = Dialogs.texts();

    ConnectionSupervisor &connection = Stack.Connection;
    connect(&connection, &ConnectionSupervisor::progressTitleChanged, this, [this](const QString &title) { title_ = title; });
    connect(&connection, &ConnectionSupervisor::readingSucceeded, this, [this] { outcome_ = Outcome::Succeeded; });
    connect(&connection, &ConnectionSupervisor::moduleTooOld, this, [this] { tooOld_ = true; });
    connect(&baseFlow_, &BaseLinkFlow::tooOldShown, this, [this](bool shown) { tooOld_ = shown; });

    // The tool works on the files it is given: the window's last template folder stays the window's.
    Flows.Templates.KeepFolder = false;

    // What the read-out brings besides the map.
    CollectModuleCarLists(Flows.ReadOut, this, Programs, Fn57List);

    // A send waits for the module's busy bit with the event loop running; a module that falls
    // silent keeps it waiting, and the failure box comes from inside that wait. Closing ends
    // every such wait, so the run can end with the failure.
    Dialogs.onMessage = [this](const ConsoleDialogs::Shown &m) {
        if (waiting_ && m.kind == Dialogs::Kind::Error && !IsPinRefusal(m))
            Close();
    };
    connect(&Device, &TRZ4M::OnDisconnect, this, [this] { ++disconnects_; });
    connect(&Base, &THFLatcher::OnDisconnect, this, [this] { ++disconnects_; });
    // A module's answer to a scan's ping.
    connect(&Base, &THFLatcher::OnData, this, [this] { ++moduleAnswers_; });
    readingLimit_.setSingleShot(true);
    connect(&readingLimit_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        Close();
    });
    Dialogs.openFile = [this] { return templatePath_; };
    Dialogs.saveFile = [this] { return templatePath_; };
    // The window's progress dialog: its title while it shows; a reading follows a write.
    Dialogs.onProgress = [this](bool visible) {
        if (!visible)
            title_ = WideMess(41);
        if (onProgress)
            onProgress(visible ? title_ : QString(), QString());
    };

    // Each function value read is the progress detail.
    auto valueArrived = [this](uint8_t fn, uint8_t) {
        if (onProgress)
            onProgress(title_, "FN" + QString::number(fn, 16).toUpper().rightJustified(2, u'0'));
    };
    for (ModuleLink *link : Links.All())
        connect(link, &ModuleLink::FNandNN, this, valueArrived);
}

ModuleSession::~ModuleSession()
{
    Close();
    Stack.Connection.lampTimer->stop();
    disconnect(&Device, nullptr, this, nullptr);
}

void ModuleSession::Close()
{
    Device.setClosing(true);
    Base.setClosing(true);
}

QString ModuleSession::TooOldText() const
{
    if (const LanguageRecord *lang = LanguageEngine::CurrentLanguageRecord())
        for (const FormRecord &form : lang->Forms)
            for (const ComponentRecord &c : form.Components)
                if (c.Name == "TntLabel78")
                    return AnsiToWide(c.Text, LanguageEngine::CurrentCodePage());
    return QStringLiteral("Please connect LMT2 module...");
}

bool ModuleSession::IsPinRefusal(const ConsoleDialogs::Shown &m)
{
    const QString refused = WideMess(61);
    return m.kind == Dialogs::Kind::Error && !refused.isEmpty() && m.text.startsWith(refused + QStringLiteral(" ("));
}

ModuleSession::Mark ModuleSession::Begin()
{
    outcome_ = Outcome::Running;
    waiting_ = true;
    timedOut_ = false;
    title_ = WideMess(41);
    if (onProgress)
        onProgress(title_, QString());
    LinkLost = false;
    return Mark{int(Dialogs.messages.size()), Dialogs.textQuestions, disconnects_};
}

bool ModuleSession::ConnectAndRead(QString *error)
{
    // Connecting starts the reading at once, and it may end inside the waits below.
    const Mark mark = Begin();
    const auto anyConnected = [this] {
        return std::any_of(Links.All().begin(), Links.All().end(), [](const ModuleLink *l) { return l->Connected(); });
    };
    if (!WaitUntil(anyConnected, limits_.findMs)) {
        waiting_ = false;
        *error = QStringLiteral("No module found: neither a module nor a programming base is plugged in");
        return false;
    }
    // Several may be plugged in; the link the window would use wins (a module plugged in directly
    // over the base), so one in use without a scan gets the time to show up.
    WaitUntil([this] { return Links.Active() != nullptr; }, Links.Active() ? 0 : limits_.settleMs);
    if (!Links.Active()) {
        // "Scan for another base", with the first ping at once.
        baseFlow_.ScanForAnotherBase();
        baseFlow_.RZ4MPingTimerTimer();
        if (!WaitForScan(mark, error))
            return false;
    }
    return WaitForReading(mark, error);
}

bool ModuleSession::WaitForScan(const Mark &mark, QString *error)
{
    // The window scans for as long as it is left to. Here the scan ends with the flow's verdict
    // on a base that falls silent or stays busy past its limit, or once no module has answered
    // a ping for the base's watchdog time.
    const auto over = [&] {
        return baseFlow_.moduleSelected() || tooOld_ || Device.isConnected() || !Base.isConnected() ||
               baseFlow_.scanFailure().Known() || disconnects_ != mark.disconnects;
    };
    LinkFailure failure;
    for (;;) {
        const quint64 answers = moduleAnswers_;
        if (!WaitUntil([&] { return over() || moduleAnswers_ != answers; }, THFLatcher::WatchdogMs)) {
            // A base that went silent is the cause, not the module: the flow's watch says so
            // within two of its looks.
            const bool baseSilent = WaitUntil([&] { return baseFlow_.scanFailure().Known(); }, 2 * BaseLinkFlow::ScanWatchMs);
            failure = baseSilent ? baseFlow_.scanFailure()
                                 : BaseLinkFlow::ScanFailure(LinkFailure::What::Silent, THFLatcher::WatchdogMs);
            break;
        }
        if (baseFlow_.scanFailure().Known() && !baseFlow_.moduleSelected()) {
            failure = baseFlow_.scanFailure();
            break;
        }
        if (over())
            return true;
    }
    waiting_ = false;
    *error = BaseLinkFlow::ScanFailureText(failure);
    return false;
}

bool ModuleSession::WaitForReading(const Mark &mark, QString *error)
{
    auto errorsSince = [&] {
        QStringList texts;
        for (qsizetype i = mark.messages; i < Dialogs.messages.size(); ++i)
            if (Dialogs.messages[i].kind == Dialogs::Kind::Error && !IsPinRefusal(Dialogs.messages[i]))
                texts << Dialogs.messages[i].text;
        return texts;
    };
    // A module unplugged before its reading began leaves nothing to wait for.
    auto linkLost = [&] { return disconnects_ != mark.disconnects; };
    readingLimit_.start(limits_.readingMs);
    WaitUntil([&] { return outcome_ != Outcome::Running || !errorsSince().isEmpty() || tooOld_ || timedOut_ ||
                           Dialogs.textQuestions != mark.questions || linkLost(); },
              -1);
    readingLimit_.stop();
    waiting_ = false;
    LinkLost = linkLost();
    if (onProgress)
        onProgress(QString(), QString());
    const QStringList errors = errorsSince();
    if (outcome_ == Outcome::Succeeded && errors.isEmpty() && !LinkLost)
        return true;
    if (LinkLost)
        *error = WideMess(ModuleDisconnectedMessage) + QStringLiteral("\nThe module was disconnected: the reading is incomplete");
    else if (tooOld_)
        *error = TooOldText() + " (" + Identity() + ")";
    else if (Dialogs.textQuestions != mark.questions)
        *error = WideMess(65).isEmpty() ? QStringLiteral("The module asks for its USB password")
                                        : WideMess(64) + ": " + WideMess(65);
    else if (!errors.isEmpty())
        *error = errors.join('\n');
    else
        *error = QStringLiteral("The reading did not end within %1 s").arg(limits_.readingMs / 1000);
    return false;
}

bool ModuleSession::WriteAndReadBack(const WritePlan &plan, QString *error)
{
    const Mark mark = Begin();
    Flows.Writer.Write(plan);
    LostWhileWriting = disconnects_ != mark.disconnects;
    PinRefusals.clear();
    for (qsizetype i = mark.messages; i < Dialogs.messages.size(); ++i)
        if (IsPinRefusal(Dialogs.messages[i]))
            PinRefusals << Dialogs.messages[i].text;
    return WaitForReading(mark, error);
}

bool ModuleSession::TemplateAction(void (TTemplates::*action)(), const QString &path, QString *error)
{
    const int shownBefore = int(Dialogs.messages.size());
    templatePath_ = path;
    (Flows.Templates.*action)();
    QStringList problems;
    bool done = false;
    for (qsizetype i = shownBefore; i < Dialogs.messages.size(); ++i) {
        if (Dialogs.messages[i].kind == Dialogs::Kind::Information)
            done = true;
        else
            problems << Dialogs.messages[i].text;
    }
    if (problems.isEmpty() && done)
        return true;
    *error = problems.join('\n');
    return false;
}

bool ModuleSession::LoadTemplate(const QString &path, QString *error)
{
    return TemplateAction(&TTemplates::LoadTemplate, path, error);
}

bool ModuleSession::SaveTemplate(const QString &path, QString *error)
{
    return TemplateAction(&TTemplates::SaveTemplate, path, error);
}

QString ModuleSession::Identity() const
{
    // A link that names its module says it; the module behind the base is named by the base's
    // scan (the choice of "Select base" is always the first module found).
    if (const ModuleLink *link = Links.Active(); link && !link->Identity().isEmpty())
        return link->Identity();
    return baseFlow_.Found.isEmpty() ? QString() : baseFlow_.Found.first().Caption;
}

QString ModuleSession::LinkName() const
{
    const ModuleLink *link = Links.Active();
    return link ? link->Name() : QStringLiteral("none");
}
