#pragma once
// Ready page contents for the main window: the "Alarm system settings" page (panel with the PIN
// field, "Last events:" and "Expand" above the tree VT) and the "Templates" page.
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ParamTreeView;
class TParameterTrees;

class AlarmSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmSettingsPage(TParameterTrees &trees, QWidget *parent = nullptr);
    ParamTreeView *tree() const { return tree_; }
    QLineEdit *pinEdit() const { return pin_; }
    QCheckBox *expandBox() const { return expand_; }
    QLabel *lastEventLabel(int i) const { return lastEvents_[size_t(i)]; }

private:
    void showPinField();
    TParameterTrees &trees_;
    ParamTreeView *tree_;
    QLineEdit *pin_;
    QCheckBox *expand_;
    std::array<QLabel *, 3> lastEvents_{};
};

// Above the trees: the search field and "Changed only", which filter both trees, and the
// legend of the edited rows' colour.
class TreeSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit TreeSearchBar(TParameterTrees &trees, QWidget *parent = nullptr);
    QLineEdit *searchEdit() const { return search_; }
    QCheckBox *changedOnlyBox() const { return changedOnly_; }
    QLabel *editedLegend() const { return legend_; }
    QPushButton *undoAllButton() const { return undoAll_; }
    QLabel *languageNote() const { return languageNote_; }

private:
    void apply();
    void showEdits();
    QLabel *legend_;
    QPushButton *undoAll_;
    QLabel *languageNote_;
    TParameterTrees &trees_;
    QLineEdit *search_;
    QCheckBox *changedOnly_;
};

class TemplatesPage : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesPage(TParameterTrees &trees, QWidget *parent = nullptr);
    QPushButton *saveButton() const { return save_; }
    QPushButton *loadButton() const { return load_; }
    QCheckBox *savePinBox() const { return savePin_; }
    QPushButton *restoreButton() const { return restore_; }
    QPushButton *historyButton() const { return history_; }
    QCheckBox *changedOnlyBox() const { return changedOnly_; }
    QPushButton *eachModuleButton() const { return eachModule_; }

signals:
    void saveTemplateClicked();
    void loadTemplateClicked();
    void restoreBackupClicked();
    void historyClicked();
    void eachModuleClicked();

private:
    QPushButton *save_;
    QPushButton *load_;
    QPushButton *restore_;
    QPushButton *history_;
    QCheckBox *savePin_;
    QCheckBox *changedOnly_;
    QPushButton *eachModule_;
};
