#include "SliderEntry.h"

#include "ValueForms.h"

#include <algorithm>

int SliderPositionFromText(const QString& text, int minimum, int maximum) {
    // Clamp as a long first: "99999999999" must not wrap when it becomes an int.
    const long value = ToLong(text.toStdString());
    return static_cast<int>(std::clamp<long>(value, minimum, maximum));
}
