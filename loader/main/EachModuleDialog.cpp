/*
 * Shows an EachModuleRun in a dialog. The run writes into this window through ShowChangeList and
 * ShowLine, and both append to a list that keeps its last line in view. The one button stops a
 * running run, or accepts the dialog once the run has finished and the button reads Close.
 */
#include "EachModuleDialog.h"
#include "FormTranslation.h"
#include "WritePreview.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

EachModuleDialog::EachModuleDialog(ModuleStack &stack, TParameterTrees &trees, const QString &templatePath,
                                   QWidget *parent)
    : QDialog(parent), Run(stack, trees, *this, templatePath)
{
    setObjectName(QStringLiteral("EachModuleForm"));
    setWindowTitle(QStringLiteral("Each module"));
    auto *hint = new QLabel(QStringLiteral("Plug in the modules one after another. Each is written, checked and recorded."), this);
    hint->setObjectName(QStringLiteral("EachModuleHint"));
    hint->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("EachModuleList"));
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("EachModuleStopButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(list_, 1);
    layout->addWidget(stop_, 0, Qt::AlignRight);
    resize(520, 360);
    if (const LanguageRecord *lang = LanguageEngine::CurrentLanguageRecord())
        LanguageEngine::ApplyLanguage(lang->Name, {this});

    connect(stop_, &QPushButton::clicked, this, [this] {
        if (Run.Running())
            Run.Stop();
        else
            accept();
    });
    connect(&Run, &EachModuleRun::finished, this, [this] {
        stop_->setEnabled(true);
        stop_->setText(QCoreApplication::translate("QPlatformTheme", "Close"));
    });
}

void EachModuleDialog::ShowChangeList(const QString &module, const WritePreview &preview)
{
    list_->addItem(module);
    // The module name comes first, then each change row indented beneath it, with the row's cells
    // joined by two spaces.
    for (const QStringList &row : preview.TableRows())
        list_->addItem(QStringLiteral("    ") + row.join(QStringLiteral("  ")));
    list_->scrollToBottom();
}

void EachModuleDialog::ShowLine(const QString &text)
{
    list_->addItem(text);
    list_->scrollToBottom();
    // Stop shows its "stopping" line through here after stopAsked_ is set, so the button is
    // disabled while the module in hand is finished; the finished handler enables it again as
    // Close.
    if (Run.Stopping() && Run.Running())
        stop_->setEnabled(false);
}

void EachModuleDialog::reject()
{
    if (Run.Running()) {
        // While waiting, Stop finishes at once. While writing or checking it only asks, so the run
        // is still running and the dialog stays open.
        Run.Stop();
        if (Run.Running())
            return;
    }
    QDialog::reject();
}
