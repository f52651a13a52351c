// Leaks inside the system's font and display libraries are theirs, not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libglib\n"
           "leak:libdbus\n"
           "leak:libicu\n";
}
