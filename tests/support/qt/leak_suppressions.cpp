// Leak-checker suppressions of the Qt test programs.
// Qt 5.15's offscreen platform never deletes the screen it creates; the leak
// checker would fail every Qt test program on it at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:libqoffscreen.so\n";
}
