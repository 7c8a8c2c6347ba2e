#pragma once
// What the settings flows need from around them, by role. The module itself they reach through
// the link in use (ModuleLinks); the read-out only announces, through its signals.
#include "ByteHelpers.h"
#include "WritePlan.h"

#include <QByteArray>
#include <QString>

// The window around a write: locked while it sends, the progress box's title, and the
// connect-time reading (connectReadTimer) that follows a write that went through.
class WriteAllWindow {
public:
    virtual void SetWindowEnabled(bool enabled) = 0;
    // Set before the progress dialog is shown (messages 41 and 47).
    virtual void SetProgressTitle(const QString &title) = 0;
    virtual void StartConnectReading() = 0;

protected:
    ~WriteAllWindow() = default;
};

// The car page's part in a write: the choice as the person left it. The write plan decides
// what it sends.
class CarWriteStep {
public:
    virtual CarChoice Choice() const = 0;

protected:
    ~CarWriteStep() = default;
};

// The device component's template capture: while it captures, the long-form commands a write
// sends are recorded instead of sent, and a template's records go back through its parser.
class TemplateCapture {
public:
    virtual bool Capturing() const = 0;
    virtual void BeginCapture() = 0;
    // The image recorded since BeginCapture: header and records.
    virtual QByteArray CapturedImage() const = 0;
    virtual void EndCapture() = 0;
    // Hands a record to the message parser as if the module had sent it.
    virtual void ReplayRecord(const ByteVector &record) = 0;

protected:
    ~TemplateCapture() = default;
};
