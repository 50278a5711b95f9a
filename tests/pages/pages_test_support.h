// What the page tests share: one QApplication for the test program and
// readable texts in failures.
#pragma once

#include <ostream>

#include <QApplication>
#include <QString>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void EnsurePagesApplication() {
    static int argc = 1;
    static char name[] = "test_pages";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}
