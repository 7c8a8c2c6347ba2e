// Program entry of the loader: one instance, the main window and the windows after it,
// and the message loop. "--simulate [profile]" runs it on virtual devices.
#include "Main.h"
#include "ProgressDialog.h"
#include "SingleInstance.h"
#include "WindowDialogs.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RZ4M"));

    const QStringList args = QApplication::arguments();
    const int simulate = int(args.indexOf(QStringLiteral("--simulate")));

    SingleInstance instance(SingleInstance::DefaultKey());
    if (!instance.Acquire())
        return 0;

    WindowDialogs dialogs;
    TForm1 form(dialogs);
    dialogs.SetParentWindow(&form);
    dialogs.SetProgressDialog(form.Progress);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &form, [&form] {
        form.showNormal();
        form.raise();
        form.activateWindow();
    });
    Q_UNUSED(simulate);
    form.show();
    return app.exec();
}
