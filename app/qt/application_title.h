#pragma once

#include <QString>

namespace krt40 {

// The title that the program file's name gives: the name without its folder, cut off at its
// first full stop, with every character after the first in lower case.
QString ApplicationTitleOf(const QString& programFilePath);

// The running program's title; it captions the plain message boxes.
QString ApplicationTitle();

}  // namespace krt40
