// Program entry of the loader: one instance, the main window and the windows after it,
// and the message loop. "--simulate [profile]" runs it on virtual devices.
#include "DeferredDialogs.h"
#include "Main.h"
#include "ProgressDialog.h"
#include "SingleInstance.h"
#include "QtDialogs.h"
#include "Simulation.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RZ4M"));

    const QStringList args = QApplication::arguments();
    const qsizetype simulate = args.indexOf(QStringLiteral("--simulate"));

    SingleInstance instance(SingleInstance::DefaultKey());
    if (!instance.Acquire()) {
        // A second start ends here; it says so rather than vanish without a word.
        if (instance.RaisedRunning()) {
            std::fprintf(stderr, "RZ4M is already running: its window was raised.\n");
            return 0;
        }
        std::fprintf(stderr, "RZ4M is already running but did not answer; close it or end it first.\n");
        return 1;
    }

    // The virtual devices must be on the bus before the device component is created.
    if (simulate >= 0) {
        const QString profile = simulate + 1 < args.size() ? args[simulate + 1] : QString();
        QString error;
        if (!StartSimulation(profile, &error)) {
            QMessageBox::critical(nullptr, QStringLiteral("RZ4M"), error);
            return 1;
        }
    }

    DeferredDialogs late;
    TForm1 form(late);
    QtDialogs dialogs(&form);
    late.setTarget(&dialogs);
    dialogs.setProgressHandler([&form](bool visible) {
        if (visible)
            form.Progress->ShowProgress();
        else
            form.Progress->HideProgress();
    });
    QObject::connect(&instance, &SingleInstance::raiseRequested, &form, [&form] {
        form.showNormal();
        form.raise();
        form.activateWindow();
    });
    form.show();
    // What start-up had to say (a faulty Functions.csv) appears over the window, once it is up.
    QTimer::singleShot(0, &form, [&late] { late.showPending(); });
    return app.exec();
}
