#pragma once
// The car page's widgets, named as the language file knows them. CarSelectionFlow drives them.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

class CarPageView : public QWidget {
    Q_OBJECT
public:
    explicit CarPageView(QWidget *parent = nullptr);

    QRadioButton *AutoRadioButton, *ManualRadioButton, *CurrentRadioButton;
    QWidget *ManualPanel;
    QLabel *MakeLabel, *ModelLabel, *YearLabel, *ProgramLabel, *Fn57Label;
    QComboBox *MakeComboBox, *ModelComboBox, *YearComboBox, *ProgramComboBox, *Fn57ComboBox;
    QCheckBox *AutoUpdateCheckBox;
    QWidget *LearnedPanel;
    QLabel *BtrLabel, *BtrValueLabel, *LearnedLabel, *CurrentFn57Label;
    QComboBox *CurrentFn57ComboBox;

    // The VST2 tree view goes below the choosers.
    void SetTreeView(QWidget *tree);

private:
    QVBoxLayout *column_;
};
