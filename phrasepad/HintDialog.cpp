/*
 * Builds the hint dialog: the editable destination hint on the left and the read-only source hint
 * on the right, in a splitter. Prepare loads a request and showEvent then places focus and the
 * cursor. The dialog is accepted by Save or by the memo's Accepted signal, after which
 * DestinationHint gives the edited text.
 */
#include "HintDialog.h"
#include "PhraseTree.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

HintDialog::HintDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormH");
    setWindowTitle("Hint");
    resize(484, 350);
    setMinimumSize(284, 300);

    auto *destSide = new QWidget;
    destHeading_ = new QLabel;
    destMemo_ = new PhraseTextEdit;
    destMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *destLayout = new QVBoxLayout(destSide);
    destLayout->setContentsMargins(0, 0, 0, 0);
    destLayout->addWidget(destHeading_);
    destLayout->addWidget(destMemo_);

    srcSide_ = new QWidget;
    srcHeading_ = new QLabel;
    srcMemo_ = new QPlainTextEdit;
    srcMemo_->setReadOnly(true);
    srcMemo_->setFrameShape(QFrame::NoFrame);
    srcMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *srcLayout = new QVBoxLayout(srcSide_);
    srcLayout->setContentsMargins(0, 0, 0, 0);
    srcLayout->addWidget(srcHeading_);
    srcLayout->addWidget(srcMemo_);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setHandleWidth(5);
    splitter_->addWidget(destSide);
    splitter_->addWidget(srcSide_);
    // Only the destination side takes extra width; the source side keeps its 185 and the
    // destination starts at 294 of the 484.
    splitter_->setStretchFactor(0, 1);
    splitter_->setSizes({484 - 185 - 5, 185});

    saveButton_ = new QPushButton("Save");
    saveButton_->setDefault(true);
    cancelButton_ = new QPushButton("Cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons);

    connect(destMemo_, &PhraseTextEdit::Accepted, this, &QDialog::accept);
    connect(saveButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void HintDialog::Prepare(const PadPrompts::HintRequest &request)
{
    destMemo_->clear();
    srcMemo_->clear();
    destHeading_->setText("Destination: " + request.DestinationName);
    srcHeading_->setText("Source: " + request.SourceName);
    destMemo_->setPlainText(request.DestinationHint);
    srcMemo_->setPlainText(request.SourceHint);
    // The selection is only stored here; showEvent applies it once the memo is visible.
    selection_ = request.Selection;
    // The splitter handle goes with the side it divides off.
    srcSide_->setVisible(!request.SourceHint.isEmpty());
}

QString HintDialog::DestinationHint() const
{
    return destMemo_->toPlainText();
}

void HintDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every showing, so Prepare has to come before show for its selection to be used.
    destMemo_->setFocus();
    if (selection_)
        destMemo_->Select(selection_->first, selection_->second);
    else
        destMemo_->moveCursor(QTextCursor::End);
}
