#pragma once

#include <QList>

class QWidget;

// The month and year boxes of a schedule window's period: enabled with a white field, or
// disabled with the field in the colour of a button, so that "all dates" reads at a glance.
namespace period_controls {

void paint(const QList<QWidget*>& controls, bool enabled);

} // namespace period_controls
