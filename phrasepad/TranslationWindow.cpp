/*
 * Builds the main window around one PhraseEditor: two PhraseTreeViews side by side, VST2 for the
 * source and VST1 for the destination, each with a language selector and a filter, and a second
 * page for a file that failed to open, switched through Pages. The widgets forward what the person
 * does to Editor, and Editor's signals drive the window back: FileOpened and OpenFailed pick the
 * page, LanguagesChanged refills the selectors, TextsChanged and the current row keep the Keep
 * action in step. Saving, opening another file and closing first call VST1->FinishEditing, so a
 * refused edit stops them. The two trees share scroll position and current row.
 */
#include "TranslationWindow.h"
#include "PhraseTree.h"
#include "NewLanguageDialog.h"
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
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The colours are the ones the trees paint rows with, so the legend matches the rows.
QWidget *Colored(QWidget *w, const QColor &color)
{
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
    return w;
}

// One side: heading row, tree, filter row.
QWidget *SidePanel(const char *heading, QComboBox *selector, QWidget *extra, QAbstractItemView *tree, QLineEdit *filter,
                   QVBoxLayout **layoutOut)
{
    // The layout goes back through layoutOut so the caller can add rows under the filter, as the
    // destination side does with the legend and save button.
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
}

} // namespace

// Pages are built before menus and connections, because buildMenus and connectEditor use VST1, the
// selectors and the buttons that buildEditorPage creates.
TranslationWindow::TranslationWindow(PadPrompts &prompts, const QString &languageFilePath, QWidget *parent)
    : QMainWindow(parent), Editor(prompts), prompts_(prompts)
{
    setObjectName("FRForm");
    setWindowTitle("Language editor v1.39");
    resize(879, 521);
    setMinimumSize(879, 400);

    centralSplitter_ = buildEditorPage();
    OpenFailedPage = buildOpenFailedPage();
    Pages = new QStackedWidget;
    Pages->addWidget(centralSplitter_);
    Pages->addWidget(OpenFailedPage);
    setCentralWidget(Pages);
    StatusLabel = new QLabel;
    statusBar()->addWidget(StatusLabel, 1);
    FileLabel = new QLabel;
    statusBar()->addPermanentWidget(FileLabel);

    buildMenus();
    connectEditor();

    // Open runs after connectEditor, so its FileOpened or OpenFailed signal already picks the
    // page; an empty path opens nothing and the status text is still read below.
    if (!languageFilePath.isEmpty())
        Editor.Open(languageFilePath);
    StatusLabel->setText(Editor.StatusText());
}

QWidget *TranslationWindow::buildEditorPage()
{
    VST2 = new PhraseTreeView(Editor, SourceSide);
    VST2->setObjectName("VST2");
    VST1 = new PhraseTreeView(Editor, DestinationSide);
    VST1->setObjectName("VST1");
    sourceLanguageCombo = new QComboBox;
    sourceLanguageCombo->setObjectName("ComboBox1");
    destinationLanguageCombo = new QComboBox;
    destinationLanguageCombo->setObjectName("ComboBox3");
    sourceFilterEdit = new QLineEdit;
    sourceFilterEdit->setObjectName("TntEdit2");
    destinationFilterEdit = new QLineEdit;
    destinationFilterEdit->setObjectName("TntEdit1");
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

    // SidePanel fills these; only the right one is used, to hang the legend and save button under
    // the destination filter.
    QVBoxLayout *leftLayout = nullptr, *rightLayout = nullptr;
    QWidget *left = SidePanel("Source language", sourceLanguageCombo, nullptr, VST2, sourceFilterEdit, &leftLayout);
    QWidget *right = SidePanel("Destination language", destinationLanguageCombo, NewButton, VST1, destinationFilterEdit, &rightLayout);
    auto *keptLabel = new QLabel("Kept as it is (Ctrl+K)");
    keptLabel->setToolTip("Texts that need no translation in this language, such as names, numbers and units. "
                          "They are not counted as untranslated.");
    Colored(keptLabel, KeptRowColor());
    auto *legend = new QVBoxLayout;
    legend->addWidget(UntranslatedCheck, 0, Qt::AlignLeft);
    auto *legendLine = new QHBoxLayout;
    legendLine->addWidget(editedLabel);
    legendLine->addWidget(keptLabel);
    legendLine->addStretch();
    legend->addLayout(legendLine);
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
    // 409 for the left side and 879 - 409 - 5 = 465 for the right: the starting width less the
    // left side and the 5-pixel handle; the stretch factor gives later growth to the right.
    splitter->setSizes({409, 879 - 409 - 5});
    return splitter;
}

QWidget *TranslationWindow::buildOpenFailedPage()
{
    auto *page = new QWidget;
    page->setObjectName("OpenFailedPage");
    auto *failedLayout = new QVBoxLayout(page);
    auto *failedTitle = new QLabel("The language file could not be opened");
    QFont titleFont = failedTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    failedTitle->setFont(titleFont);
    OpenFailedReason = new QLabel;
    OpenFailedReason->setWordWrap(true);
    // The reason can be selected with the mouse so it can be copied.
    OpenFailedReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *failedHelp = new QLabel("Open another language file (comps.txt), or quit and put the file in place.");
    failedHelp->setWordWrap(true);
    OpenAnotherButton = new QPushButton("&Open another file...");
    // The default button, so Enter opens another file.
    OpenAnotherButton->setDefault(true);
    auto *quitButton = new QPushButton("&Quit");
    auto *failedButtons = new QHBoxLayout;
    failedButtons->addWidget(OpenAnotherButton);
    failedButtons->addWidget(quitButton);
    failedButtons->addStretch();
    failedLayout->addStretch();
    failedLayout->addWidget(failedTitle);
    failedLayout->addSpacing(12);
    failedLayout->addWidget(OpenFailedReason);
    failedLayout->addWidget(failedHelp);
    failedLayout->addSpacing(12);
    failedLayout->addLayout(failedButtons);
    failedLayout->addStretch(2);
    failedLayout->setContentsMargins(60, 20, 60, 20);
    connect(OpenAnotherButton, &QPushButton::clicked, this, &TranslationWindow::OpenClicked);
    // Quit goes through close(), so closeEvent still finishes the edit and asks Editor before the
    // window goes.
    connect(quitButton, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

void TranslationWindow::buildMenus()
{
    QMenu *fileMenu = menuBar()->addMenu("&File");
    // Open shares OpenClicked with the failed page's button.
    OpenAction = fileMenu->addAction("&Open...", QKeySequence::Open, this, &TranslationWindow::OpenClicked);
    // Nothing is saved when the edit in progress was refused; its editor stays open instead.
    SaveAction = fileMenu->addAction("&Save", QKeySequence::Save, this, [this] {
        if (VST1->FinishEditing())
            Editor.Save();
    });
    SaveAsAction = fileMenu->addAction("Save &As...", QKeySequence::SaveAs, this, [this] {
        if (VST1->FinishEditing())
            Editor.SaveAs();
    });
    fileMenu->addSeparator();
    fileMenu->addAction("E&xit", QKeySequence::Quit, this, &QWidget::close);
    QMenu *editMenu = menuBar()->addMenu("&Edit");
    KeepAction = editMenu->addAction("&Keep as it is (needs no translation)");
    KeepAction->setCheckable(true);
    KeepAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    KeepAction->setToolTip("Names, numbers and units that stay the same in this language: "
                           "not counted as untranslated");
    // keep is the checked state after the click. The row is the editor row of the destination's
    // current index, -1 when there is none or the filters hide it. UpdateKeepAction then sets the
    // check from Editor, so a refused edit or a missing row puts the check back as Editor has it.
    connect(KeepAction, &QAction::triggered, this, [this](bool keep) {
        const int row = VST1->Model()->EditorRow(VST1->currentIndex());
        if (row >= 0 && VST1->FinishEditing())
            Editor.SetKept(row, keep);
        UpdateKeepAction();
    });
    // Right-clicking the destination tree shows the Keep action.
    VST1->setContextMenuPolicy(Qt::ActionsContextMenu);
    VST1->addAction(KeepAction);
}

void TranslationWindow::connectEditor()
{
    // Moving the current row and changing texts both can change whether the row is kept or
    // editable.
    connect(VST1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TranslationWindow::UpdateKeepAction);
    connect(&Editor, &PhraseEditor::TextsChanged, this, &TranslationWindow::UpdateKeepAction);
    // A successful open brings the tree page back after a failed one.
    connect(&Editor, &PhraseEditor::FileOpened, this, [this](const QString &path) {
        FileLabel->setText(QDir::toNativeSeparators(path));
        Pages->setCurrentWidget(centralSplitter_);
        UpdateTitle();
    });
    connect(&Editor, &PhraseEditor::OpenFailed, this, &TranslationWindow::ShowOpenFailed);
    UpdateKeepAction();

    connect(&Editor, &PhraseEditor::LanguagesChanged, this, &TranslationWindow::FillSelectors);
    connect(&Editor, &PhraseEditor::StatusChanged, this, [this] { StatusLabel->setText(Editor.StatusText()); });
    // Keeps each selector on the language Editor shows; the blocker stops the change from calling
    // SetSourceLanguage or SetDestinationLanguage back.
    connect(&Editor, &PhraseEditor::TextsChanged, this, [this](TSide side) {
        QComboBox *box = side == SourceSide ? sourceLanguageCombo : destinationLanguageCombo;
        if (box->currentIndex() != Editor.Language(side)) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(Editor.Language(side));
        }
    });
    connect(sourceLanguageCombo, &QComboBox::currentIndexChanged, this, [this](int i) { Editor.SetSourceLanguage(i); });
    connect(destinationLanguageCombo, &QComboBox::currentIndexChanged, this, [this](int i) { Editor.SetDestinationLanguage(i); });
    // Each keystroke filters again; Editor does the work, the trees follow its signals.
    connect(sourceFilterEdit, &QLineEdit::textChanged, this, [this](const QString &t) { Editor.ApplyTextFilter(SourceSide, t); });
    connect(destinationFilterEdit, &QLineEdit::textChanged, this,
            [this](const QString &t) { Editor.ApplyTextFilter(DestinationSide, t); });
    // clicked, not toggled, so only the person's click changes Editor, not a setChecked from code.
    connect(UntranslatedCheck, &QCheckBox::clicked, this, [this](bool on) { Editor.SetOnlyUntranslated(on); });
    // The button triggers SaveAction, so both share the FinishEditing check.
    connect(SaveButton, &QPushButton::clicked, SaveAction, &QAction::trigger);
    connect(NewButton, &QPushButton::clicked, this, &TranslationWindow::NewClicked);
    connect(VST1, &PhraseTreeView::HintRequested, this, [this](int row) { Editor.EditHint(row); });

    // Each tree follows the other's scroll value and current row. setValue with the value already
    // held emits nothing, so the scroll link does not bounce back and forth.
    for (PhraseTreeView *view : {VST2, VST1}) {
        PhraseTreeView *other = view == VST2 ? VST1 : VST2;
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, other->verticalScrollBar(), &QScrollBar::setValue);
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, view](const QModelIndex &current) {
                    // current.row() is the view row, -1 when the current index became invalid.
                    FocusedRowChanged(view->Side(), current.row());
                });
    }
}

void TranslationWindow::ShowOpenFailed(const QString &path, const QString &why)
{
    // The file label keeps the path that failed, so the person sees which file it was.
    OpenFailedReason->setText(why);
    FileLabel->setText(QDir::toNativeSeparators(path));
    Pages->setCurrentWidget(OpenFailedPage);
    OpenAnotherButton->setFocus();
}

void TranslationWindow::UpdateTitle()
{
    QString title = QStringLiteral("Language editor v1.39");
    // The title tells the person they are editing their own copy.
    if (Editor.IsUserCopy())
        title += QStringLiteral(" \u2013 your own copy of comps.txt (the installed one cannot be changed)");
    setWindowTitle(title);
}

void TranslationWindow::UpdateKeepAction()
{
    // row is -1 with no current index; CanEdit and IsKept are asked with that -1 as well.
    const int row = VST1->Model()->EditorRow(VST1->currentIndex());
    KeepAction->setEnabled(Editor.CanEdit(row));
    // The blocker keeps setChecked from signalling anything listening to the action.
    const QSignalBlocker block(KeepAction);
    KeepAction->setChecked(Editor.IsKept(row));
}

// Members such as Editor are destroyed after this body but before the base class's destructor,
// which would otherwise delete the central widget; taking and deleting it here ends the trees
// while Editor still exists.
TranslationWindow::~TranslationWindow()
{
    // The trees talk to Editor while they go, so they go first.
    delete takeCentralWidget();
}

// Clearing a box moves its index to -1; the blocker stops that and the refill from reaching
// Editor, and the index is then set from Editor directly.
void TranslationWindow::FillSelectors()
{
    const QStringList names = Editor.LanguageNames();
    for (QComboBox *box : {sourceLanguageCombo, destinationLanguageCombo}) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(Editor.Language(box == sourceLanguageCombo ? SourceSide : DestinationSide));
    }
}

void TranslationWindow::FocusedRowChanged(TSide side, int viewRow)
{
    // syncing_ stops the other tree's currentRowChanged, raised by setCurrentIndex below, from
    // coming back here.
    if (syncing_ || viewRow < 0)
        return;
    // The trees hold the visible rows only: the row at the same position among the other tree's
    // visible rows is the one at the same place in its model.
    PhraseTreeView *other = side == SourceSide ? VST1 : VST2;
    // Invalid when the other tree shows fewer rows, say row 40 against 30 shown: its current row
    // then stays where it was.
    const QModelIndex paired = other->Model()->index(viewRow, 0);
    if (!paired.isValid())
        return;
    syncing_ = true;
    other->setCurrentIndex(paired);
    other->viewport()->update();
    syncing_ = false;
}

// Made on first use and kept; parented to the window, so it goes with it.
NewLanguageDialog *TranslationWindow::NewLanguageForm()
{
    if (!newLanguageDialog_)
        newLanguageDialog_ = new NewLanguageDialog(Editor, prompts_, this);
    return newLanguageDialog_;
}

void TranslationWindow::NewClicked()
{
    // Modal to the whole application, so the window stays out of reach while the dialog shows.
    NewLanguageForm()->setWindowModality(Qt::ApplicationModal);
    // show returns at once; the dialog goes on working with Editor after this call.
    NewLanguageForm()->show();
}

void TranslationWindow::OpenClicked()
{
    // Stops unless the edit in progress is accepted and Editor agrees to let the current file go.
    if (!VST1->FinishEditing() || !Editor.CloseRequested())
        return;
    const QString current = Editor.FilePath();
    // Starts in the current file's folder, or the working folder when no file is open; a cancelled
    // picker opens nothing.
    if (const auto path = prompts_.AskOpenPath(current.isEmpty() ? QDir::currentPath() : QFileInfo(current).path()))
        Editor.Open(*path);
}

void TranslationWindow::closeEvent(QCloseEvent *event)
{
    // An ignored event keeps the window open.
    if (VST1->FinishEditing() && Editor.CloseRequested())
        event->accept();
    else
        event->ignore();
}
