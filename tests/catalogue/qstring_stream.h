#pragma once

#include <QString>

#include <ostream>

// Lets a QString follow a failed expectation as its text (EXPECT_...() << text).
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << text.toStdString();
}
