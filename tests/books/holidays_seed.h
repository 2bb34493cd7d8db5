#pragma once

// A calendar as a user typed it: days in no particular order, one without a kind, and one
// client, ООО Ромашка (10), for the tests' reports.
inline constexpr char kHolidaysSeed[] =
    "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK) VALUES (1, 'День "
    "Победы', 9, 5, 0);"
    "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK) VALUES (2, 'Новый "
    "год', 1, 1, 0);"
    "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK) VALUES (3, 'Рабочая "
    "суббота', 1, 11, 1);"
    "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK) VALUES (4, "
    "'Рождество', 7, 1, 0);"
    "INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK) VALUES (5, 'Без "
    "типа', 3, 3, NULL);"
    "INSERT INTO ORGANIZATION (ID, NAME) VALUES (10, 'ООО Ромашка');";
