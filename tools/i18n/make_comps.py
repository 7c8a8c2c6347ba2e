#!/usr/bin/env python3
"""Wrote the first data/comps.txt, the loader's language file, from the tables below. Retired.

data/comps.txt is the one source of the language texts now: translators and developers edit it
with PhrasePad (./run.sh phrasepad). This script is kept for the record and writes only a file
that does not exist yet, so it can never overwrite work done in PhrasePad.

Every language gets the same forms, components and messages in the same order: the loader
numbers messages by position and PhrasePad matches entries by position. Texts are kept here
as Unicode and stored in each language's own code page (charset 0 -> 1250, 204 -> 1251,
186 -> 1257). Lines end in CR LF and the language list line follows the version line, as
PhrasePad writes them.

Usage: tools/i18n/make_comps.py OUTPUT   (OUTPUT must not exist)
"""
import os
import sys

LANGUAGES = [
    # name, charset, device code page, Python codec
    ("English", 0, 0, "cp1250"),
    ("Russian", 204, 1, "cp1251"),
    ("Lithuanian", 186, 2, "cp1257"),
]

COMBO_CLASSES = {"tcombobox", "ttntcombobox", "tflatcombobox"}


def c(name, cls, en, ru, lt, hint=("", "", "")):
    return (name, cls, (en, ru, lt), hint)


def led(n, en, ru, lt):
    return c("VrUserLed%d" % n, "TVrLed", en, ru, lt)


# form name, captions (en, ru, lt), components
FORMS = [
    ("Form1", ("RZ4M Loader", "Загрузчик RZ4M", "RZ4M įkėlimo programa"), [
        # Status line and bottom panel. TntLabel2 has no record: it shows the module's identity or
        # message 26, and a record would overwrite the identity on every switch.
        c("TntLabel65", "TTntLabel", "(Ping TimeOut)", "(Нет ответа)", "(Neatsako)"),
        c("TntLabel68", "TTntLabel", "Scaning for bases...", "Поиск баз...", "Ieškoma bazių..."),
        c("TntLabel78", "TTntLabel", "Please connect LMT2 module...",
          "Подключите модуль LMT2...", "Prijunkite LMT2 modulį..."),
        c("ConnectPromptLabel", "TTntLabel", "Please connect LMT2 module...",
          "Подключите модуль LMT2...", "Prijunkite LMT2 modulį..."),
        c("LanguageLabel", "TTntLabel", "Language:", "Язык:", "Kalba:"),
        c("BaseHintLabel", "TTntLabel",
          "A programming base is connected: \"Scan for another base\" finds the modules within its reach.",
          "Подключена база программирования: \"Искать другую базу\" находит модули в ее досягаемости.",
          "Prijungta programavimo bazė: \"Ieškoti kitos bazės\" randa jos pasiekiamus modulius."),
        c("PasswordButton", "TTntButton", "Enter the USB password", "Ввести пароль USB", "Įvesti USB slaptažodį",
          ("The module asks for its USB password before it can be read",
           "Модуль требует пароль USB, прежде чем его можно прочитать",
           "Modulis prašo USB slaptažodžio, kad būtų galima jį nuskaityti")),
        c("Button1", "TButton", "Save", "Сохранить", "Įrašyti",
          ("Write all settings to the module", "Записать все настройки в модуль",
           "Įrašyti visus nustatymus į modulį")),
        c("Button11", "TButton", "Set default", "По умолчанию", "Numatytieji",
          ("Restore the module's factory settings", "Восстановить заводские настройки модуля",
           "Atkurti gamyklinius modulio nustatymus")),
        c("TntButton21", "TTntButton", "Scan for another base", "Искать другую базу", "Ieškoti kitos bazės",
          ("Look for modules within reach of the programming base",
           "Искать модули, доступные через базу программирования",
           "Ieškoti modulių, pasiekiamų per programavimo bazę")),
        led(34, "Monitoring", "Наблюдение", "Stebėjimas"),
        led(40, "Base", "База", "Bazė"),
        led(41, "Base busy", "База занята", "Bazė užimta"),
        led(42, "Refused", "Отказ", "Atmesta"),
        # Pages of PC1
        c("CarPage", "TTntTabSheet", "Car selection", "Автомобиль", "Automobilis"),
        c("AlarmPage", "TTntTabSheet", "Alarm system settings", "Охранная система", "Apsaugos sistema"),
        c("TemplatesPage", "TTntTabSheet", "Templates", "Шаблоны", "Šablonai"),
        c("LogPage", "TTntTabSheet", "Log", "Журнал", "Žurnalas"),
        c("EngineStartPage", "TTntTabSheet", "Automatic engine start settings", "Автозапуск двигателя",
          "Automatinis užvedimas"),
        # Car page
        c("AutoRadioButton", "TTntRadioButton", "Auto", "Авто", "Automatinis",
          ("The module recognises the car by itself", "Модуль сам определяет автомобиль",
           "Modulis pats atpažįsta automobilį")),
        c("ManualRadioButton", "TTntRadioButton", "Manual", "Вручную", "Rankinis",
          ("Choose make, model, year and program", "Выбрать марку, модель, год и программу",
           "Pasirinkti markę, modelį, metus ir programą")),
        c("CurrentRadioButton", "TTntRadioButton", "Current", "Текущий", "Esamas",
          ("Keep the car the module has learned", "Оставить автомобиль, изученный модулем",
           "Palikti modulio išmoktą automobilį")),
        c("MakeLabel", "TTntLabel", "Make", "Марка", "Markė"),
        c("ModelLabel", "TTntLabel", "Brand", "Модель", "Modelis"),
        c("YearLabel", "TTntLabel", "Year", "Год", "Metai"),
        c("ProgramLabel", "TTntLabel", "Programe No.", "Программа №", "Programos Nr."),
        c("Fn57Label", "TTntLabel", "FN57", "FN57", "FN57"),
        c("AutoUpdateCheckBox", "TTntCheckBox", "Update car list automatically",
          "Обновлять список автомобилей автоматически", "Automatiškai atnaujinti automobilių sąrašą"),
        c("LearnedLabel", "TTntLabel", "Learned", "Изучено", "Išmokta"),
        c("BtrLabel", "TTntLabel", "Btr:", "Btr:", "Btr:"),
        c("CurrentFn57Label", "TTntLabel", "FN57:", "FN57:", "FN57:"),
        # Alarm system settings page
        c("PinEdit", "TLabeledEdit", "PIN:", "PIN:", "PIN:",
          ("Four digits from 1 to 9", "Четыре цифры от 1 до 9", "Keturi skaitmenys nuo 1 iki 9")),
        c("LastEventsLabel", "TTntLabel", "Last events:", "Последние события:", "Paskutiniai įvykiai:"),
        c("ExpandCheckBox", "TTntCheckBox", "Expand", "Развернуть", "Išskleisti"),
        # Search and "Changed only" above the trees
        c("SearchEdit", "TLabeledEdit", "Search:", "Поиск:", "Paieška:",
          ("Name, hint or FN number", "Название, подсказка или номер FN", "Pavadinimas, paaiškinimas arba FN numeris")),
        c("ChangedOnlyCheckBox", "TTntCheckBox", "Changed only", "Только измененные", "Tik pakeisti",
          ("Only the settings that differ from the module's last reading",
           "Только настройки, отличающиеся от последнего чтения модуля",
           "Tik nustatymai, kurie skiriasi nuo paskutinio modulio nuskaitymo")),
        c("EditedLegendLabel", "TTntLabel", "Edited, not saved", "Изменено, не записано", "Pakeista, neįrašyta"),
        # Templates page
        c("SaveTemplateButton", "TTntButton", "Save New Template", "Сохранить шаблон", "Įrašyti šabloną"),
        c("LoadTemplateButton", "TTntButton", "Load Template", "Загрузить шаблон", "Įkelti šabloną"),
        c("SavePinCheckBox", "TTntCheckBox", "Save PIN to template", "Сохранять PIN в шаблоне",
          "Įrašyti PIN į šabloną"),
        c("TntCheckBox27", "TTntCheckBox", "Read DRW-CAN settings on connect",
          "Читать настройки DRW-CAN при подключении", "Prijungus nuskaityti DRW-CAN nustatymus"),
        # Log page
        c("StatusGroup", "TTntGroupBox", "Status", "Состояние", "Būsena"),
        c("McFlagsGroup", "TTntGroupBox", "MC55i Flags", "Флаги MC55i", "MC55i požymiai"),
        led(1, "Powered Up", "Включен", "Įjungtas"),
        led(2, "Present", "Есть", "Yra"),
        led(3, "Setted Up", "Настроен", "Nustatytas"),
        led(4, "GSM Attached", "В сети GSM", "GSM tinkle"),
        led(5, "Opening conn", "Соединение", "Jungiamasi"),
        led(6, "Connected", "Соединен", "Prisijungta"),
        led(7, "TCP Sending", "Передача TCP", "TCP siuntimas"),
        c("McControlGroup", "TTntGroupBox", "MC55i Control", "Управление MC55i", "MC55i valdymas"),
        c("RequestLabel", "TTntLabel", "Request", "Запрос", "Užklausa"),
        c("ProcessLabel", "TTntLabel", "Process", "Процесс", "Vykdymas"),
        c("CheckPresentLabel", "TTntLabel", "CheckPresent", "Проверка", "Tikrinimas"),
        c("SetupLabel", "TTntLabel", "Setup", "Настройка", "Nustatymas"),
        c("GetFlagsLabel", "TTntLabel", "GetFlags", "Флаги", "Požymiai"),
        c("ResetLabel", "TTntLabel", "Reset", "Сброс", "Atstatymas"),
        c("ConnectLabel", "TTntLabel", "Connect", "Соединить", "Prisijungti"),
        c("TcpSendLabel", "TTntLabel", "TCP send", "Передача TCP", "TCP siuntimas"),
        c("ReadDataLabel", "TTntLabel", "Read Data", "Чтение", "Skaitymas"),
        c("DisconnectLabel", "TTntLabel", "Disconnect", "Разъединить", "Atsijungti"),
        c("TcpEngineGroup", "TTntGroupBox", "TCP Engine", "TCP", "TCP"),
        led(24, "Connecting", "Соединение", "Jungiamasi"),
        led(25, "Connected", "Соединен", "Prisijungta"),
        led(26, "Sending", "Передача", "Siunčiama"),
        led(27, "MessageSent", "Отправлено", "Išsiųsta"),
        c("BuffMessLabel", "TTntLabel", "Buff mess cnt:", "В буфере:", "Buferyje:"),
        c("SentMessLabel", "TTntLabel", "Sent mess cnt:", "Отправлено:", "Išsiųsta:"),
        c("Lmt2FlagsGroup", "TTntGroupBox", "LMT2 Flags", "Флаги LMT2", "LMT2 požymiai"),
        led(28, "Busy", "Занят", "Užimtas"),
        led(29, "Monitoring", "Наблюдение", "Stebėjimas"),
        led(30, "Error", "Ошибка", "Klaida"),
        c("GsmSignalLabel", "TTntLabel", "GSM signal", "Сигнал GSM", "GSM signalas"),
        c("TntButton19", "TTntButton", "Read settings", "Прочитать настройки", "Nuskaityti nustatymus"),
        c("CheckBox1", "TCheckBox", "Lock", "Стоп", "Stabdyti"),
        c("CheckBox12", "TCheckBox", "Put Registers into LOG", "Регистры в журнал", "Registrai į žurnalą"),
        c("ClearLogButton", "TTntButton", "Clear", "Очистить", "Išvalyti"),
        # Automatic engine start settings page
        c("EngineStartNoteLabel", "TTntLabel", "Shown as the module reports them; they cannot be changed here.",
          "Показаны так, как их сообщает модуль; здесь их изменить нельзя.",
          "Rodoma taip, kaip praneša modulis; čia jų pakeisti negalima."),
        c("PeriodicCheckBox", "TTntCheckBox", "Enable periodical engine start",
          "Периодический запуск двигателя", "Periodinis variklio užvedimas"),
        c("PeriodLabel", "TTntLabel", "Period", "Период", "Periodas"),
        c("PeriodUnitLabel", "TTntLabel", "h", "ч", "val."),
        c("PeriodicDurationLabel", "TTntLabel", "Duration", "Длительность", "Trukmė"),
        c("PeriodicDurationUnitLabel", "TTntLabel", "min", "мин", "min."),
        c("TemperatureCheckBox", "TTntCheckBox", "Enable engine start  by low temperature",
          "Запуск двигателя при низкой температуре", "Variklio užvedimas esant žemai temperatūrai"),
        c("TemperatureLabel", "TTntLabel", "Temperature", "Температура", "Temperatūra"),
        c("TemperatureUnitLabel", "TTntLabel", "°C", "°C", "°C"),
        c("TemperatureDurationLabel", "TTntLabel", "Duration", "Длительность", "Trukmė"),
        c("TemperatureDurationUnitLabel", "TTntLabel", "min", "мин", "min."),
        c("VoltageCheckBox", "TTntCheckBox", "Enable engine start by low battery voltage",
          "Запуск двигателя при низком напряжении аккумулятора",
          "Variklio užvedimas esant žemai akumuliatoriaus įtampai"),
        c("VoltageLabel", "TTntLabel", "Battery voltage", "Напряжение аккумулятора", "Akumuliatoriaus įtampa"),
        c("VoltageUnitLabel", "TTntLabel", "V", "В", "V"),
        c("VoltageDurationLabel", "TTntLabel", "Duration", "Длительность", "Trukmė"),
        c("VoltageDurationUnitLabel", "TTntLabel", "min", "мин", "min."),
        c("AlarmClockCheckBox", "TTntCheckBox", "Enable engine start by alarm clock",
          "Запуск двигателя по будильнику", "Variklio užvedimas pagal žadintuvą"),
        c("MondayCheckBox", "TTntCheckBox", "Monday", "Понедельник", "Pirmadienis"),
        c("TuesdayCheckBox", "TTntCheckBox", "Tuesday", "Вторник", "Antradienis"),
        c("WednesdayCheckBox", "TTntCheckBox", "Wednesday", "Среда", "Trečiadienis"),
        c("ThursdayCheckBox", "TTntCheckBox", "Thursday", "Четверг", "Ketvirtadienis"),
        c("FridayCheckBox", "TTntCheckBox", "Friday", "Пятница", "Penktadienis"),
        c("SaturdayCheckBox", "TTntCheckBox", "Saturday", "Суббота", "Šeštadienis"),
        c("SundayCheckBox", "TTntCheckBox", "Sunday", "Воскресенье", "Sekmadienis"),
        c("AlarmClockDurationLabel", "TTntLabel", "Duration", "Длительность", "Trukmė"),
        c("AlarmClockDurationUnitLabel", "TTntLabel", "min", "мин", "min."),
    ]),
    # The progress dialog is borderless; its two lines come from messages 41/47 and 42.
    ("ProgressForm", ("Please wait", "Подождите", "Palaukite"), []),
    ("Form7", ("Select base", "Выбор базы", "Bazės pasirinkimas"), [
        c("SelectBaseHint", "TTntLabel", "Choose the module to work with:", "Выберите модуль для работы:",
          "Pasirinkite modulį, su kuriuo dirbsite:"),
        c("SelectBaseOk", "TTntButton", "OK", "OK", "Gerai"),
        c("SelectBaseCancel", "TTntButton", "Cancel", "Отмена", "Atšaukti"),
    ]),
    # The offer texts come from messages 92 and 93; the caption is the main window's.
    ("DownloadForm", ("Updates", "Обновления", "Atnaujinimai"), [
        c("LoaderDownloadButton", "TTntButton", "Download", "Скачать", "Atsisiųsti"),
        c("FirmwareDownloadButton", "TTntButton", "Download", "Скачать", "Atsisiųsti"),
        c("CancelButton", "TTntButton", "Cancel", "Отмена", "Atšaukti"),
    ]),
]

# "Last events" codes 0..18 show messages 67..85.
EVENTS = [
    ("No event", "Нет события", "Įvykių nėra"),
    ("Alarm: door opened", "Тревога: открыта дверь", "Aliarmas: atidarytos durys"),
    ("Alarm: trunk opened", "Тревога: открыт багажник", "Aliarmas: atidarytas bagažinės dangtis"),
    ("Alarm: hood opened", "Тревога: открыт капот", "Aliarmas: atidarytas variklio dangtis"),
    ("Alarm: ignition on", "Тревога: включено зажигание", "Aliarmas: įjungtas degimas"),
    ("Alarm: shock sensor", "Тревога: датчик удара", "Aliarmas: smūgio jutiklis"),
    ("Alarm: tilt sensor", "Тревога: датчик наклона", "Aliarmas: pakrypimo jutiklis"),
    ("Alarm: interior sensor", "Тревога: датчик салона", "Aliarmas: salono jutiklis"),
    ("Alarm: power cut", "Тревога: отключено питание", "Aliarmas: atjungtas maitinimas"),
    ("Panic button", "Кнопка паники", "Panikos mygtukas"),
    ("Armed", "Под охраной", "Apsauga įjungta"),
    ("Disarmed", "Охрана снята", "Apsauga išjungta"),
    ("Engine started remotely", "Двигатель запущен дистанционно", "Variklis užvestas nuotoliniu būdu"),
    ("Engine stopped", "Двигатель остановлен", "Variklis išjungtas"),
    ("Engine start failed", "Запуск двигателя не удался", "Variklio užvesti nepavyko"),
    ("Low battery voltage", "Низкое напряжение аккумулятора", "Žema akumuliatoriaus įtampa"),
    ("Service mode on", "Сервисный режим включен", "Aptarnavimo režimas įjungtas"),
    ("Service mode off", "Сервисный режим выключен", "Aptarnavimo režimas išjungtas"),
    ("GSM signal lost", "Пропал сигнал GSM", "Dingo GSM signalas"),
]

# Messages by number. Numbers the loader composes into dialogs and lists, with texts of our own
# for the numbers that nothing names (kept so that every later number stays in place).
MESSAGES = {
    1: ("Module", "Модуль", "Modulis"),
    2: ("Base", "База", "Bazė"),
    3: ("Connected", "Подключено", "Prijungta"),
    4: ("Disconnected", "Отключено", "Atjungta"),
    5: ("Reading...", "Чтение...", "Skaitoma..."),
    6: ("Writing...", "Запись...", "Rašoma..."),
    7: ("Done", "Готово", "Atlikta"),
    8: ("Failed", "Ошибка", "Nepavyko"),
    9: ("On", "Вкл.", "Įj."),
    10: ("Off", "Выкл.", "Išj."),
    11: ("Unknown", "Неизвестно", "Nežinoma"),
    12: ("Version", "Версия", "Versija"),
    13: ("Serial number", "Серийный номер", "Serijos numeris"),
    14: ("Firmware", "Прошивка", "Programinė įranga"),
    15: ("Loader", "Загрузчик", "Įkėlimo programa"),
    16: ("Car list", "Список автомобилей", "Automobilių sąrašas"),
    17: ("Settings", "Настройки", "Nustatymai"),
    18: ("Template", "Шаблон", "Šablonas"),
    # "Last events" codes 19..25 show these numbers directly.
    19: ("Towing detected", "Обнаружена эвакуация", "Aptiktas tempimas"),
    20: ("Alarm: glass break", "Тревога: разбито стекло", "Aliarmas: išdaužtas stiklas"),
    21: ("Engine blocked by immobiliser", "Двигатель заблокирован иммобилайзером",
         "Variklį užblokavo imobilaizeris"),
    22: ("Armed by SMS", "Охрана включена по SMS", "Apsauga įjungta SMS žinute"),
    23: ("Disarmed by SMS", "Охрана снята по SMS", "Apsauga išjungta SMS žinute"),
    24: ("Engine start by timer", "Запуск двигателя по таймеру", "Variklio užvedimas pagal laikmatį"),
    25: ("Engine start by temperature", "Запуск двигателя по температуре",
         "Variklio užvedimas pagal temperatūrą"),
    26: ("No Module", "Нет модуля", "Nėra modulio"),
    27: ("Restore the module's factory default settings?", "Восстановить заводские настройки модуля?",
         "Atkurti gamyklinius modulio nustatymus?"),
    28: ("Module disconnected", "Модуль отключен", "Modulis atjungtas"),
    29: ("Base connected", "База подключена", "Bazė prijungta"),
    30: ("Base disconnected", "База отключена", "Bazė atjungta"),
    31: ("Scanning for bases...", "Поиск баз...", "Ieškoma bazių..."),
    32: ("The module's firmware is too old", "Прошивка модуля устарела", "Modulio programinė įranga per sena"),
    33: ("Reading the module's settings failed. Reconnect the module and try again.",
         "Не удалось прочитать настройки модуля. Переподключите модуль и повторите.",
         "Nepavyko nuskaityti modulio nustatymų. Prijunkite modulį iš naujo ir bandykite dar kartą."),
    34: ("Error", "Ошибка", "Klaida"),
    35: ("Information", "Информация", "Informacija"),
    36: ("Confirmation", "Подтверждение", "Patvirtinimas"),
    37: ("Warning", "Предупреждение", "Įspėjimas"),
    38: ("Yes", "Да", "Taip"),
    39: ("No", "Нет", "Ne"),
    40: ("Cancel", "Отмена", "Atšaukti"),
    41: ("Reading settings", "Чтение настроек", "Nustatymai skaitomi"),
    42: ("Please wait...", "Подождите...", "Palaukite..."),
    43: ("Settings read", "Настройки прочитаны", "Nustatymai nuskaityti"),
    44: ("Settings written", "Настройки записаны", "Nustatymai įrašyti"),
    45: ("Writing stopped", "Запись прервана", "Įrašymas nutrauktas"),
    46: ("Please reconnect the module", "Переподключите модуль", "Prijunkite modulį iš naujo"),
    47: ("Writing settings", "Запись настроек", "Nustatymai įrašomi"),
    48: ("Templates (*.tpl)", "Шаблоны (*.tpl)", "Šablonai (*.tpl)"),
    49: ("Save template", "Сохранить шаблон", "Įrašyti šabloną"),
    50: ("Load template", "Загрузить шаблон", "Įkelti šabloną"),
    51: ("Template file", "Файл шаблона", "Šablono failas"),
    52: ("The template could not be encrypted", "Не удалось зашифровать шаблон", "Nepavyko užšifruoti šablono"),
    53: ("Template saved", "Шаблон сохранен", "Šablonas įrašytas"),
    54: ("The template file cannot be read", "Не удается прочитать файл шаблона",
         "Nepavyksta perskaityti šablono failo"),
    55: ("The template file is damaged", "Файл шаблона поврежден", "Šablono failas sugadintas"),
    56: ("Template loaded", "Шаблон загружен", "Šablonas įkeltas"),
    57: ("Name", "Название", "Pavadinimas"),
    58: ("Parameter 1", "Параметр 1", "Parametras 1"),
    59: ("Parameter 2", "Параметр 2", "Parametras 2"),
    60: ("Change the module's PIN to", "Изменить PIN модуля на", "Pakeisti modulio PIN į"),
    61: ("Invalid PIN", "Неверный PIN", "Neteisingas PIN"),
    62: ("Not learned", "Не изучено", "Neišmokta"),
    63: ("This template version is not supported", "Эта версия шаблона не поддерживается",
         "Ši šablono versija nepalaikoma"),
    64: ("USB password", "Пароль USB", "USB slaptažodis"),
    65: ("Enter the module's USB password:", "Введите пароль USB модуля:", "Įveskite modulio USB slaptažodį:"),
    66: ("The base stays busy: writing stopped", "База занята: запись прервана", "Bazė užimta: įrašymas nutrauktas"),
    86: ("Program No. ", "Программа № ", "Programa Nr. "),
    87: ("FN", "FN", "FN"),
    88: ("Auto", "Авто", "Automatinis"),
    89: ("Variant ", "Вариант ", "Variantas "),
    90: ("Auto", "Авто", "Automatinis"),
    91: ("Variant ", "Вариант ", "Variantas "),
    92: ("A newer loader version is available", "Доступна новая версия загрузчика",
         "Yra naujesnė įkėlimo programos versija"),
    93: ("A newer module firmware is available", "Доступна новая прошивка модуля",
         "Yra naujesnė modulio programinė įranga"),
}
for code, texts in enumerate(EVENTS):
    MESSAGES[67 + code] = texts
# "Last events" codes above 18 show the message of their own number: codes up to 255 get a text.
for n in range(94, 256):
    MESSAGES[n] = ("Event %d" % n, "Событие %d" % n, "Įvykis %d" % n)

# Messages after the "Last events" range (loader/i18n/MessageNumbers.h); %1, %2 are filled in.
MESSAGES.update({
    256: ("This language lacks %1 texts; they are shown in English",
          "В этом языке нет %1 текстов; они показаны по-английски",
          "Šioje kalboje trūksta %1 tekstų; jie rodomi angliškai"),
    257: ("The file may have been saved under another pass phrase (setting \"%1\" in Settings.ini)",
          "Возможно, файл сохранен с другой парольной фразой (параметр \"%1\" в Settings.ini)",
          "Galbūt failas įrašytas su kita slaptafraze (nustatymas \"%1\" faile Settings.ini)"),
    258: ("Could not write %1: %2", "Не удалось записать %1: %2", "Nepavyko įrašyti %1: %2"),
    259: ("Could not read %1: %2", "Не удалось прочитать %1: %2", "Nepavyko perskaityti %1: %2"),
    260: ("No settings to show: the settings description %1 was not found.",
          "Нет настроек для показа: описание настроек %1 не найдено.",
          "Nėra ką rodyti: nustatymų aprašas %1 nerastas."),
    261: ("No settings to show: the settings description %1 could not be read.",
          "Нет настроек для показа: не удалось прочитать описание настроек %1.",
          "Nėra ką rodyti: nepavyko perskaityti nustatymų aprašo %1."),
    262: ("The settings description %1 has an error in line %2: the settings after it are missing.",
          "В описании настроек %1 ошибка в строке %2: настройки после нее не показаны.",
          "Nustatymų apraše %1 klaida %2 eilutėje: toliau esantys nustatymai nerodomi."),
    263: ("The password was wrong.", "Неверный пароль.", "Neteisingas slaptažodis."),
    264: ("The module asks for its USB password: \"Enter the USB password\" enters it.",
          "Модуль запрашивает свой пароль USB: \"Ввести пароль USB\" позволяет его ввести.",
          "Modulis prašo savo USB slaptažodžio: \"Įvesti USB slaptažodį\" leidžia jį įvesti."),
})

MESSAGE_COUNT = max(MESSAGES)


def check():
    assert sorted(MESSAGES) == list(range(1, MESSAGE_COUNT + 1)), "message numbers must run 1..%d" % MESSAGE_COUNT
    for form, _, comps in FORMS:
        names = [comp[0] for comp in comps]
        assert len(names) == len(set(names)), "duplicate component in " + form
        for name, cls, _, _ in comps:
            assert len(name) <= 30 and len(cls) <= 30


def field(text):
    assert "\t" not in text and "\r" not in text and "\n" not in text, text
    return text


def build():
    check()
    lines = ["@FileVersion\t2.00", "#Languages\t" + "\t".join(l[0] for l in LANGUAGES)]
    for index, (name, charset, device_cp, _) in enumerate(LANGUAGES):
        lines.append("%%%s\t%d\t%d" % (name, charset, device_cp))
        for form, captions, comps in FORMS:
            lines.append("=%s\t%s" % (form, field(captions[index])))
            for cname, cls, texts, hints in comps:
                if cls.lower() in COMBO_CLASSES:
                    lines.append("&%s\t%s\t%s" % (cname, cls, texts[index]))
                else:
                    lines.append("&%s\t%s\t%s\t%s" % (cname, cls, field(texts[index]), field(hints[index])))
        for n in range(1, MESSAGE_COUNT + 1):
            lines.append("$" + field(MESSAGES[n][index]))
    return lines


def encode(lines):
    out = bytearray()
    codec = "ascii"
    for line in lines:
        if line.startswith("%"):
            codec = next(l[3] for l in LANGUAGES if line[1:].split("\t")[0] == l[0])
        out += line.encode(codec) + b"\r\n"
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_comps.py OUTPUT  (data/comps.txt is edited with PhrasePad now)")
    target = sys.argv[1]
    if os.path.exists(target):
        sys.exit("%s exists: not overwritten. data/comps.txt is edited with PhrasePad now." % target)
    data = encode(build())
    with open(target + ".tmp", "wb") as f:
        f.write(data)
    os.replace(target + ".tmp", target)
    print("wrote %s (%d bytes)" % (target, len(data)))


if __name__ == "__main__":
    main()
