/*
 * Builds the car page: a row of three mode buttons, a manual panel of labelled choosers for make,
 * model, year, program and FN57 with an auto-update box, and a learned panel showing Btr and a
 * current FN57 chooser. Both panels and the Program and FN57 rows start hidden, so showing them is
 * left to the code that drives the page. The constructor ends the column with a stretch, and
 * SetTreeView later swaps that stretch for the tree. That order matters: SetTreeView removes
 * whatever item is last in the column.
 */
#include "CarPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same widget, so a widget can be created, named and
// stored in one expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(name);
    return w;
}

// Every chooser is built the same way: read-only, at least 180 pixels wide, and sized from a
// minimum content length rather than from its longest entry.
QComboBox *chooser(QWidget *parent, const char *name)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(false); // pick from the list, no free text
    box->setMinimumWidth(180);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

CarPageView::CarPageView(QWidget *parent)
    : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 8, 8, 8);

    auto *modes = new QHBoxLayout;
    AutoRadioButton = named(new QRadioButton("Auto", this), "AutoRadioButton");
    ManualRadioButton = named(new QRadioButton("Manual", this), "ManualRadioButton");
    CurrentRadioButton = named(new QRadioButton("Current", this), "CurrentRadioButton");
    // The flow keeps the three exclusive itself: "Current" may be hidden while checked buttons change.
    for (QRadioButton *b : {AutoRadioButton, ManualRadioButton, CurrentRadioButton}) {
        b->setAutoExclusive(false);
        modes->addWidget(b);
    }
    modes->addStretch(1);
    column_->addLayout(modes);

    ManualPanel = named(new QWidget(this), "ManualPanel");
    auto *grid = new QGridLayout(ManualPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Puts the label in column 0 and the chooser in column 1 of grid row r, storing both through
    // the given references.
    const auto row = [&](int r, QLabel *&label, const char *labelName, const char *caption, QComboBox *&box,
                         const char *boxName) {
        label = named(new QLabel(caption, ManualPanel), labelName);
        box = chooser(ManualPanel, boxName);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1);
    };
    row(0, MakeLabel, "MakeLabel", "Make", MakeComboBox, "MakeComboBox");
    row(1, ModelLabel, "ModelLabel", "Brand", ModelComboBox, "ModelComboBox");
    row(2, YearLabel, "YearLabel", "Year", YearComboBox, "YearComboBox");
    row(3, ProgramLabel, "ProgramLabel", "Programe No.", ProgramComboBox, "ProgramComboBox");
    row(4, Fn57Label, "Fn57Label", "FN57", Fn57ComboBox, "Fn57ComboBox");
    AutoUpdateCheckBox = named(new QCheckBox("Update car list automatically", ManualPanel), "AutoUpdateCheckBox");
    grid->addWidget(AutoUpdateCheckBox, 5, 0, 1, 2);
    // Column 2 holds no widget; its stretch takes the spare width, so the label and chooser
    // columns keep their natural size and stay at the left.
    grid->setColumnStretch(2, 1);
    column_->addWidget(ManualPanel);

    LearnedPanel = named(new QWidget(this), "LearnedPanel");
    auto *learned = new QGridLayout(LearnedPanel);
    learned->setContentsMargins(0, 0, 0, 0);
    BtrLabel = named(new QLabel("Btr:", LearnedPanel), "BtrLabel");
    BtrValueLabel = named(new QLabel(LearnedPanel), "BtrValueLabel");
    LearnedLabel = named(new QLabel("Learned", LearnedPanel), "LearnedLabel");
    CurrentFn57Label = named(new QLabel("FN57:", LearnedPanel), "CurrentFn57Label");
    CurrentFn57ComboBox = chooser(LearnedPanel, "CurrentFn57ComboBox");
    learned->addWidget(LearnedLabel, 0, 0);
    learned->addWidget(BtrLabel, 1, 0);
    learned->addWidget(BtrValueLabel, 1, 1);
    learned->addWidget(CurrentFn57Label, 2, 0);
    learned->addWidget(CurrentFn57ComboBox, 2, 1);
    learned->setColumnStretch(2, 1);
    column_->addWidget(LearnedPanel);
    // This stretch must stay the last item in column_, because SetTreeView takes the last item out
    // as the room for the tree.
    column_->addStretch(1);

    // The panels keep their natural height; the tree takes the rest.
    ManualPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    LearnedPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ManualPanel->hide();
    LearnedPanel->hide();
    // The Program and FN57 rows come and go with the chosen car: they keep their room, so the
    // choosers and the tree below them stay where they are.
    for (QWidget *w : {static_cast<QWidget *>(ProgramLabel), static_cast<QWidget *>(ProgramComboBox),
                       static_cast<QWidget *>(Fn57Label), static_cast<QWidget *>(Fn57ComboBox)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
}

// Expects the constructor's stretch to still be the last item in column_, so it should be called
// once, before anything else is added to the column.
void CarPageView::SetTreeView(QWidget *tree)
{
    // The tree takes the room the stretch held.
    delete column_->takeAt(column_->count() - 1);
    tree->setParent(this);
    // A stretch factor of 1 gives the tree all the height the two panels leave over.
    column_->addWidget(tree, 1);
}
