#pragma once
// "Write this template to each module plugged in": a small window with the running list of the
// run (each module's change list and verdict, the summary) and "Stop". The run is EachModuleRun;
// this only shows it.
#include "EachModuleRun.h"

#include <QDialog>

class ModuleStack;
class QListWidget;
class QPushButton;
class TParameterTrees;

class EachModuleDialog : public QDialog, public EachModuleView {
    Q_OBJECT
public:
    EachModuleDialog(ModuleStack &stack, TParameterTrees &trees, const QString &templatePath, QWidget *parent = nullptr);

    EachModuleRun Run;
    QListWidget *list() const { return list_; }
    QPushButton *stopButton() const { return stop_; }

    void ShowChangeList(const QString &module, const WritePreview &preview) override;
    void ShowLine(const QString &text) override;

protected:
    // Closing while it runs is a "Stop": the module being written is finished first.
    void reject() override;

private:
    QListWidget *list_;
    QPushButton *stop_;
};
