/*
 * Forwards each TemplateCapture call of DeviceTemplateCapture to the TRZ4M, and builds the
 * settings flows over one set of trees and links, handing the capture, writer and backups to one
 * another.
 */
#include "SettingsFlows.h"
#include "ParameterTrees.h"
#include "TRZ4M.h"

bool DeviceTemplateCapture::Capturing() const
{
    return device_.templateFlag();
}

void DeviceTemplateCapture::BeginCapture()
{
    device_.BeginTemplate();
}

QByteArray DeviceTemplateCapture::CapturedImage() const
{
    const ByteVector image = device_.GetTemplate();
    return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
}

void DeviceTemplateCapture::EndCapture()
{
    device_.EndTemplate();
}

void DeviceTemplateCapture::ReplayRecord(const ByteVector &record)
{
    device_.ReplayMessage(record);
}

// Backups is built before Writer, so it can stand as Writer's write safety when writeSafety is
// null; the lambda given to Templates is what SaveTemplate runs between BeginCapture and
// EndCapture.
TSettingsFlows::TSettingsFlows(TParameterTrees &trees, Dialogs &dialogs, TRZ4M &rz4m, ModuleLinks &links,
                               WriteAllWindow &window, CarWriteStep &car, TWriteSafety *writeSafety,
                               QObject *parent)
    : QObject(parent), Capture(rz4m), ReadOut(trees, links, this),
      Backups(trees, links, dialogs, Templates, Writer, this),
      Writer(trees, links, dialogs, writeSafety ? *writeSafety : Backups, window, car, Capture, this),
      Templates(trees, dialogs, Capture, [this] { Writer.WriteAll(false); }, this)
{
    // Backups hears each read-out end, whether ok or failed.
    connect(&ReadOut, &TReadOut::finished, &Backups, &TBackupFlow::ReadingEnded);
}
