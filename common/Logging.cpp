#include "Logging.h"

Q_LOGGING_CATEGORY(lcHid, "rz4m.hid", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "rz4m.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBase, "rz4m.base", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "rz4m.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCars, "rz4m.cars", QtInfoMsg)
Q_LOGGING_CATEGORY(lcI18n, "rz4m.i18n", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "rz4m.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMain, "rz4m.main", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStart, "rz4m.start", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhrasePad, "rz4m.phrasepad", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTool, "rz4m.tool", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "rz4m.history", QtInfoMsg)
