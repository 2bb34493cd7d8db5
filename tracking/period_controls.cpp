/*
 * Sets each given control's enabled state and paints its field in the style's standard base colour
 * when enabled or its button colour when disabled, writing all three palette groups so a disabled
 * box, drawn from the Disabled group, shows that colour too.
 */
#include "tracking/period_controls.h"

#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace period_controls {

void paint(const QList<QWidget*>& controls, bool enabled) {
    for (QWidget* control : controls) {
        control->setEnabled(enabled);
        QPalette p = control->palette();
        const QPalette standard = control->style()->standardPalette();
        const QColor field =
            enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, field);
            p.setColor(group, QPalette::Button, standard.color(QPalette::Button));
        }
        control->setPalette(p);
    }
}

} // namespace period_controls
