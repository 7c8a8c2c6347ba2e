/*
 * Prepare is called with a request before each showing, and DestinationHint is read after the
 * dialog is accepted. The accessors give direct access to the child widgets.
 */
#pragma once
// "Hint": edits the translator's hint of one row beside the source language's hint.
#include "PadPrompts.h"
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class PhraseTextEdit;

class HintDialog : public QDialog {
    Q_OBJECT
public:
    explicit HintDialog(QWidget *parent = nullptr);
    void Prepare(const PadPrompts::HintRequest &request);
    QString DestinationHint() const;

    PhraseTextEdit *DestinationMemo() const { return destMemo_; }
    QPlainTextEdit *SourceMemo() const { return srcMemo_; }
    QWidget *SourceSide() const { return srcSide_; }
    QLabel *DestinationHeading() const { return destHeading_; }
    QLabel *SourceHeading() const { return srcHeading_; }
    QPushButton *SaveButton() const { return saveButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PhraseTextEdit *destMemo_;
    QPlainTextEdit *srcMemo_;
    QWidget *srcSide_;
    QLabel *destHeading_;
    QLabel *srcHeading_;
    QSplitter *splitter_;
    QPushButton *saveButton_;
    QPushButton *cancelButton_;
    // Start and end passed to the destination memo's Select when the dialog shows; when empty, the
    // cursor goes to the end of the hint.
    std::optional<std::pair<qsizetype, qsizetype>> selection_;
};
