#pragma once

#include <QString>

#include <ostream>

// Texts in test failure messages, quoted and readable: the one printer of every test that prints a
// QString, so that tests of any folder can share a unit.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
