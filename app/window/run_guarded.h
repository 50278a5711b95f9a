// Runs the program's start-up and message loop so that no exception leaves
// the entry: a standard exception is shown with its message, anything else
// with an empty message. The exit code is 0 in every case.
#pragma once

#include <functional>

int RunGuarded(const std::function<void()>& body);
