/*
 * Builds the editor window around one PhraseEditor, with a source tree and a destination tree side
 * by side. Widget signals become Editor calls, and Editor signals update the selectors, the status
 * text and the file label. The two trees share a vertical scroll position and follow each other's
 * current row through the editor's row pairing. Opening another file, saving and closing all first
 * require the destination tree to finish any edit in progress.
 */
#include "FrRedakt.h"
#include "PhraseTree.h"
#include "naujLang.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QWidget *Colored(QWidget *w, const QColor &color)
{
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
    return w;
}

} // namespace

TFRForm::TFRForm(PadPrompts &prompts, const QString &languageFilePath, QWidget *parent)
    : QMainWindow(parent), Editor(prompts), prompts_(prompts)
{
    setObjectName("FRForm");
    setWindowTitle("Language editor v1.39");
    resize(879, 521);
    setMinimumSize(879, 400);

    VST2 = new PhraseTreeView(Editor, SourceSide);
    VST2->setObjectName("VST2");
    VST1 = new PhraseTreeView(Editor, DestinationSide);
    VST1->setObjectName("VST1");
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName("ComboBox3");
    TntEdit2 = new QLineEdit;
    TntEdit2->setObjectName("TntEdit2");
    TntEdit1 = new QLineEdit;
    TntEdit1->setObjectName("TntEdit1");
    UntranslatedCheck = new QCheckBox("Only show untranslated (same as English phrase)");
    UntranslatedCheck->setObjectName("CheckBox1");
    Colored(UntranslatedCheck, UntranslatedRowColor());
    auto *editedLabel = new QLabel("Edited and not saved phrases");
    Colored(editedLabel, EditedRowColor());
    NewButton = new QPushButton("New..");
    NewButton->setObjectName("Button1");
    SaveButton = new QPushButton("&Save");
    SaveButton->setObjectName("Button2");
    QFont bold = SaveButton->font();
    bold.setBold(true);
    SaveButton->setFont(bold);

    // One side: heading row, tree, filter row.
    auto side = [](const char *heading, QComboBox *selector, QWidget *extra, QTreeView *tree, QLineEdit *filter,
                   QVBoxLayout **layoutOut) {
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        auto *top = new QHBoxLayout;
        top->addWidget(new QLabel(heading));
        top->addWidget(selector, 1);
        if (extra)
            top->addWidget(extra);
        layout->addLayout(top);
        layout->addWidget(tree, 1);
        auto *filterRow = new QHBoxLayout;
        filterRow->addWidget(new QLabel("Filter:"));
        filterRow->addWidget(filter, 1);
        layout->addLayout(filterRow);
        *layoutOut = layout;
        return w;
    };
    // The lambda hands out each side's layout so the legend and the Save row can be added under
    // the right side's filter row.
    QVBoxLayout *leftLayout = nullptr, *rightLayout = nullptr;
    QWidget *left = side("Source language", ComboBox1, nullptr, VST2, TntEdit2, &leftLayout);
    QWidget *right = side("Destination language", ComboBox3, NewButton, VST1, TntEdit1, &rightLayout);
    auto *legend = new QVBoxLayout;
    legend->addWidget(UntranslatedCheck, 0, Qt::AlignLeft);
    legend->addWidget(editedLabel, 0, Qt::AlignLeft);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(legend);
    bottom->addStretch();
    bottom->addWidget(SaveButton, 0, Qt::AlignBottom);
    rightLayout->addLayout(bottom);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setHandleWidth(5);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // These sizes fill the starting width of 879: 409 for the left side, 5 for the handle and 465
    // for the right side.
    splitter->setSizes({409, 879 - 409 - 5});
    setCentralWidget(splitter);
    StatusLabel = new QLabel;
    statusBar()->addWidget(StatusLabel, 1);
    FileLabel = new QLabel;
    statusBar()->addPermanentWidget(FileLabel);

    QMenu *fileMenu = menuBar()->addMenu("&File");
    OpenAction = fileMenu->addAction("&Open...", QKeySequence::Open, this, &TFRForm::OpenClicked);
    // If the destination tree cannot finish its current edit, nothing is saved.
    SaveAction = fileMenu->addAction("&Save", QKeySequence::Save, this, [this] {
        if (VST1->FinishEditing())
            Editor.Save();
    });
    fileMenu->addSeparator();
    fileMenu->addAction("E&xit", QKeySequence::Quit, this, &QWidget::close);
    connect(&Editor, &PhraseEditor::FileOpened, this,
            [this](const QString &path) { FileLabel->setText(QDir::toNativeSeparators(path)); });

    connect(&Editor, &PhraseEditor::LanguagesChanged, this, &TFRForm::FillSelectors);
    connect(&Editor, &PhraseEditor::StatusChanged, this, [this] { StatusLabel->setText(Editor.StatusText()); });
    // Keeps the selector in step when the editor changes a side's language itself. The blocker
    // stops currentIndexChanged from calling SetSourceLanguage or SetDestinationLanguage back.
    connect(&Editor, &PhraseEditor::TextsChanged, this, [this](TSide side) {
        QComboBox *box = side == SourceSide ? ComboBox1 : ComboBox3;
        if (box->currentIndex() != Editor.Language(side)) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(Editor.Language(side));
        }
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) { Editor.SetSourceLanguage(i); });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this](int i) { Editor.SetDestinationLanguage(i); });
    connect(TntEdit2, &QLineEdit::textChanged, this, [this](const QString &t) { Editor.ApplyTextFilter(SourceSide, t); });
    connect(TntEdit1, &QLineEdit::textChanged, this,
            [this](const QString &t) { Editor.ApplyTextFilter(DestinationSide, t); });
    connect(UntranslatedCheck, &QCheckBox::clicked, this, [this](bool on) { Editor.SetOnlyUntranslated(on); });
    // The Save button goes through the same action, so it gets the same finish-editing check as
    // the menu item and shortcut.
    connect(SaveButton, &QPushButton::clicked, SaveAction, &QAction::trigger);
    connect(NewButton, &QPushButton::clicked, this, &TFRForm::NewClicked);
    connect(VST1, &PhraseTreeView::HintRequested, this, [this](int row) { Editor.EditHint(row); });

    // Each tree's vertical scroll bar drives the other's. Setting the value it already has emits
    // no valueChanged, so the mirroring stops after one step.
    for (PhraseTreeView *view : {VST2, VST1}) {
        PhraseTreeView *other = view == VST2 ? VST1 : VST2;
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, other->verticalScrollBar(), &QScrollBar::setValue);
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, view](const QModelIndex &current) { FocusedRowChanged(view->Side(), current.row()); });
    }

    if (!languageFilePath.isEmpty())
        Editor.Open(languageFilePath);
    StatusLabel->setText(Editor.StatusText());
}

// Members such as Editor are destroyed after this body and before QMainWindow deletes its
// children. Without this delete, the trees would still exist after Editor is gone.
TFRForm::~TFRForm()
{
    // The trees talk to Editor while they go, so they go first.
    delete takeCentralWidget();
}

// The boxes are blocked while they are refilled; otherwise clear() and addItems() would report
// index changes to the editor as language choices.
void TFRForm::FillSelectors()
{
    const QStringList names = Editor.LanguageNames();
    for (QComboBox *box : {ComboBox1, ComboBox3}) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(Editor.Language(box == ComboBox1 ? SourceSide : DestinationSide));
    }
}

// Moving the other tree's current row fires its own currentRowChanged. syncing_ makes that echo
// return at once instead of pairing back. A row of -1, meaning no current row, and a row without a
// partner change nothing.
void TFRForm::FocusedRowChanged(TSide side, int row)
{
    if (syncing_ || row < 0)
        return;
    PhraseTreeView *other = side == SourceSide ? VST1 : VST2;
    const int paired = Editor.PairedRow(side, row);
    if (paired < 0)
        return;
    syncing_ = true;
    other->setCurrentIndex(other->Model()->index(paired, 0));
    other->viewport()->update();
    syncing_ = false;
}

// The dialog is created once, with this window as parent, and is reused on every later call.
TNLForm *TFRForm::NLForm()
{
    if (!nlForm_)
        nlForm_ = new TNLForm(Editor, prompts_, this);
    return nlForm_;
}

void TFRForm::NewClicked()
{
    // Modal to the whole application, so the window stays out of reach while the dialog shows.
    NLForm()->setWindowModality(Qt::ApplicationModal);
    NLForm()->show();
}

void TFRForm::OpenClicked()
{
    // If the edit cannot finish, the editor is not asked; if the editor declines the close, the
    // file dialog never opens.
    if (!VST1->FinishEditing() || !Editor.CloseRequested())
        return;
    const QString current = Editor.FilePath();
    // The file dialog starts in the open file's folder, or in the process's current directory when
    // no file is open.
    if (const auto path = prompts_.AskOpenPath(current.isEmpty() ? QDir::currentPath() : QFileInfo(current).path()))
        Editor.Open(*path);
}

void TFRForm::closeEvent(QCloseEvent *event)
{
    // The same two checks as Open decide whether the window may close.
    if (VST1->FinishEditing() && Editor.CloseRequested())
        event->accept();
    else
        event->ignore();
}
