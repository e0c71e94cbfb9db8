#pragma once

#include "kit/widgets/text_style.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace zyn {

// The stateless layout pieces of settings screens.

// A wrapping label in the style and colour (the texts of the pieces below).
QLabel* makeFormLabel(const QString& value, const kit::TextStyle& style, QColor color, QWidget* parent = nullptr);

// Title (h2), description, and a link "<text> ↗" in blue that calls onLinkTap.
QWidget* makeFormTabHeader(const QString& title, const QString& description, const QString& linkText,
                           std::function<void()> onLinkTap, QWidget* parent = nullptr);
// A `fillSubtle` box of radius 20 (padding 12 left and right, 24 above and below) stacking its
// children with `spacing` between them.
QWidget* makeFormSection(const std::vector<QWidget*>& children, double spacing = 0, QWidget* parent = nullptr);
// Title (h4) and an optional description, and the trailing component 24 to the right.
QWidget* makeFormGroupHeader(const QString& title, const QString& description, QWidget* trailing,
                             QWidget* parent = nullptr);
// Title and description (controlsMulti) beside a trailing control, vertically centred.
QWidget* makeFormInputRow(const QString& title, const QString& description, QWidget* trailing,
                          QWidget* parent = nullptr);

}  // namespace zyn
