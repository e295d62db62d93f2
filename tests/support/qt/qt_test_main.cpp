// main() of the Qt test areas: GoogleTest under a QApplication, headless
// unless the caller chose a platform (e.g. xcb under Xvfb for window tests).
#include <QApplication>

#include <gtest/gtest.h>

// Qt 5.15's offscreen platform never deletes the screen it creates; the leak
// checker would fail every Qt test program on it at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:libqoffscreen.so\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
