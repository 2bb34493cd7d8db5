/*
 * Sets the tab's period from the first month entry of the clock's current year to the third month
 * entry of the next year.
 */
#include "tracking/schedule_tab.h"

#include "core/clock.h"
#include "widgets/spin_edit.h"

#include <QComboBox>

void ScheduleTab::startOnCurrentYear() {
    const int year = m_clock.today().year();
    CB_BuhMonth_Begin->setCurrentIndex(0);
    SE_BuhYear_Begin->setValue(year);
    CB_BuhMonth_End->setCurrentIndex(2);
    SE_BuhYear_End->setValue(year + 1);
}
