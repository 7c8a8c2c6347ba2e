// read and write: the loader's connect-time reading and write-all without a window.
#include "RzTool.h"

int ReadCommand(const ToolArgs &, ToolIo &io)
{
    io.printError("read: not built yet\n");
    return ExitRefused;
}

int WriteCommand(const ToolArgs &, ToolIo &io)
{
    io.printError("write: not built yet\n");
    return ExitRefused;
}
